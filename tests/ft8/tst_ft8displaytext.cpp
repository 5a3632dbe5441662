// The decoded-text view of the six-row QSO panel, offscreen: lines and
// coloured runs, the first line in the first block, default colours, the
// slot-at-top scrolling with the mouse over the view, clicks, the font and
// the newest lines kept.

#include "plugins/ft8/ft8displaytext.h"

#include <QScrollBar>
#include <QSignalSpy>
#include <QTextBlock>
#include <QtTest>

class TestFt8DisplayText : public QObject
{
    Q_OBJECT

private slots:
    void lines();
    void colouredRuns();
    void slotAtTop();
    void slotAtTopClear();
    void longLineBeforeTheFirstShow();
    void clicks();
    void font();
    void newestLinesKept();
};

namespace {

void fill(FT8V2_DisplayText &v, int n)
{
    for (int i = 0; i < n; ++i)
        v.AddLine(QStringLiteral("12:00:%1  -05 ~  1200 CQ K1ABC FN42").arg(i % 60, 2, 10, QLatin1Char('0')), Qt::black,
                  QColor());
}

// The end of the text is in view.
bool endVisible(FT8V2_DisplayText &v)
{
    QTextCursor c(v.document());
    c.movePosition(QTextCursor::End);
    return v.viewport()->rect().contains(v.cursorRect(c));
}

void sendEvent(QWidget *w, QEvent::Type type)
{
    QEvent e(type);
    QCoreApplication::sendEvent(w, &e);
}

} // namespace

void TestFt8DisplayText::lines()
{
    FT8V2_DisplayText v;
    QVERIFY(v.isReadOnly());
    QCOMPARE(v.lineWrapMode(), QTextEdit::NoWrap);
    QCOMPARE(v.TextFont.family(), QStringLiteral("Courier New"));
    QCOMPARE(v.TextFont.pixelSize(), 14);
    v.AddLine(QStringLiteral("first"), Qt::red, Qt::yellow);
    // The first line goes into the existing block: no empty line on top.
    QCOMPARE(v.document()->blockCount(), 1);
    QCOMPARE(v.document()->firstBlock().text(), QStringLiteral("first"));
    QCOMPARE(v.document()->firstBlock().blockFormat().background().color(), QColor(Qt::yellow));
    v.AddLine(QStringLiteral("second"), QColor(), QColor());
    QCOMPARE(v.document()->blockCount(), 2);
    const QTextBlock second = v.document()->lastBlock();
    QCOMPARE(second.text(), QStringLiteral("second"));
    // Invalid colours: the defaults, not the previous line's.
    QCOMPARE(second.blockFormat().background().style(), Qt::NoBrush);
    QTextCursor c(second);
    c.movePosition(QTextCursor::EndOfBlock);
    QCOMPARE(c.charFormat().foreground().style(), Qt::NoBrush);
    QCOMPARE(c.charFormat().font().family(), QStringLiteral("Courier New"));
}

void TestFt8DisplayText::colouredRuns()
{
    FT8V2_DisplayText v;
    v.AddColoredLine({{QStringLiteral("12:00:14  -05 ~  1200 CQ "), Qt::black, Qt::transparent},
                      {QStringLiteral("K1ABC"), Qt::black, Qt::cyan},
                      {QStringLiteral(" FN42"), Qt::black, Qt::transparent}},
                     Qt::green);
    QCOMPARE(v.LastColoredLine, QStringLiteral("12:00:14  -05 ~  1200 CQ K1ABC FN42"));
    const QTextBlock b = v.document()->firstBlock();
    QCOMPARE(b.text(), v.LastColoredLine);
    QCOMPARE(b.blockFormat().background().color(), QColor(Qt::green));
    QTextCursor c(b);
    c.setPosition(b.position() + 28);
    QCOMPARE(c.charFormat().background().color(), QColor(Qt::cyan));
    c.setPosition(b.position() + 33);
    QCOMPARE(c.charFormat().background().color(), QColor(Qt::transparent));
    // A plain line leaves the last coloured one.
    v.AddLine(QStringLiteral("---- separator"), Qt::black, Qt::white);
    QCOMPARE(v.LastColoredLine, QStringLiteral("12:00:14  -05 ~  1200 CQ K1ABC FN42"));
}

// Decodes that arrive before the window is first shown: the first show
// does not scroll to the end of the last, long line.
void TestFt8DisplayText::longLineBeforeTheFirstShow()
{
    FT8V2_DisplayText v;
    v.resize(200, 120);
    v.AddLine(QStringLiteral("14:01:20  -09 ~  1000 K1ABC W9XYZ EN37 and more text past the edge"), Qt::black,
              QColor());
    v.show();
    QVERIFY(QTest::qWaitForWindowExposed(&v));
    QVERIFY(v.horizontalScrollBar()->maximum() > 0);
    QCOMPARE(v.horizontalScrollBar()->value(), 0);
}

void TestFt8DisplayText::slotAtTop()
{
    FT8V2_DisplayText v;
    v.resize(400, 200);
    v.show();
    QVERIFY(QTest::qWaitForWindowExposed(&v));
    QVERIFY(v.SlotAtTop);
    fill(v, 40);
    QScrollBar *bar = v.verticalScrollBar();
    QVERIFY(bar->maximum() > 0);
    QVERIFY(endVisible(v));
    // A line wider than the view: still read from its start.
    v.AddLine(QString(200, QLatin1Char('X')), Qt::black, QColor());
    QCOMPARE(v.horizontalScrollBar()->value(), 0);
    QVERIFY(v.horizontalScrollBar()->maximum() > 0);
    // A new slot: a viewport of room below the last line.
    const int plain = bar->maximum();
    v.StartSlotAtTop();
    QVERIFY(bar->maximum() > plain);
    QCOMPARE(bar->value(), bar->maximum());
    const int extended = v.ExtendedMaximum;
    v.AdjustScrollRange(bar->minimum(), extended);
    QCOMPARE(bar->maximum(), extended);

    // The mouse over the view: appends do not move it.
    bar->setValue(0);
    sendEvent(&v, QEvent::Enter);
    QVERIFY(v.MouseInside);
    fill(v, 10);
    QCOMPARE(bar->value(), 0);
    sendEvent(&v, QEvent::Leave);
    QVERIFY(!v.MouseInside);
    QCOMPARE(bar->value(), 0);
    fill(v, 1);
    QVERIFY(bar->value() > 0);
    QVERIFY(endVisible(v));
}

void TestFt8DisplayText::slotAtTopClear()
{
    FT8V2_DisplayText v;
    v.SlotAtTop = false;
    v.resize(400, 200);
    v.show();
    QVERIFY(QTest::qWaitForWindowExposed(&v));
    fill(v, 40);
    QScrollBar *bar = v.verticalScrollBar();
    const int plain = bar->maximum();
    v.StartSlotAtTop();
    QCOMPARE(bar->maximum(), plain);
    // The mouse inside does not hold the view; leaving goes to the end.
    sendEvent(&v, QEvent::Enter);
    bar->setValue(0);
    fill(v, 1);
    QVERIFY(bar->value() > 0);
    QVERIFY(endVisible(v));
    QTextCursor c = v.textCursor();
    c.movePosition(QTextCursor::Start);
    v.setTextCursor(c);
    sendEvent(&v, QEvent::Leave);
    QVERIFY(v.textCursor().atEnd());
}

void TestFt8DisplayText::clicks()
{
    FT8V2_DisplayText v;
    v.resize(500, 200);
    v.show();
    QVERIFY(QTest::qWaitForWindowExposed(&v));
    v.AddLine(QStringLiteral("12:00:14  -05 ~  1200 CQ K1ABC FN42"), Qt::black, QColor());
    v.AddLine(QStringLiteral("12:00:29  +03 ~  1500 K1ABC W9XYZ EN52"), Qt::black, QColor());
    QSignalSpy clicked(&v, &FT8V2_DisplayText::signalLineClicked);
    QSignalSpy doubled(&v, &FT8V2_DisplayText::signalLineDoubleClicked);
    // On "W9XYZ" of the second line.
    QTextCursor c(v.document()->lastBlock());
    c.setPosition(v.document()->lastBlock().position() + 29);
    const QPoint at = v.cursorRect(c).center();
    QTest::mouseClick(v.viewport(), Qt::LeftButton, {}, at);
    QCOMPARE(clicked.size(), 1);
    QCOMPARE(clicked.at(0).at(0).toString(), QStringLiteral("12:00:29  +03 ~  1500 K1ABC W9XYZ EN52"));
    QCOMPARE(clicked.at(0).at(1).toString(), QStringLiteral("W9XYZ"));
    // No caret or selection of the plain view.
    QVERIFY(!v.textCursor().hasSelection());
    QTest::mouseClick(v.viewport(), Qt::RightButton, {}, at);
    QCOMPARE(clicked.size(), 2);
    QCOMPARE(clicked.at(1).at(0).toString(), QString());
    QCOMPARE(clicked.at(1).at(1).toString(), QString());
    QTest::mouseDClick(v.viewport(), Qt::LeftButton, {}, at);
    QCOMPARE(doubled.size(), 1);
    QCOMPARE(doubled.at(0).at(0).toString(), QStringLiteral("12:00:29  +03 ~  1500 K1ABC W9XYZ EN52"));
}

void TestFt8DisplayText::font()
{
    FT8V2_DisplayText v;
    fill(v, 5);
    QTextCursor c = v.textCursor();
    c.setPosition(3);
    v.setTextCursor(c);
    // The same font: nothing, not even the cursor, moves.
    v.SetTextFont(v.TextFont);
    QCOMPARE(v.textCursor().position(), 3);
    QFont big = v.TextFont;
    big.setPixelSize(20);
    v.SetTextFont(big);
    QCOMPARE(v.TextFont.pixelSize(), 20);
    QTextCursor first(v.document()->firstBlock());
    first.movePosition(QTextCursor::NextCharacter);
    QCOMPARE(first.charFormat().font().pixelSize(), 20);
    // The cursor at the start of the line before the last.
    QCOMPARE(v.textCursor().block().blockNumber(), 3);
    QCOMPARE(v.textCursor().positionInBlock(), 0);
}

void TestFt8DisplayText::newestLinesKept()
{
    FT8V2_DisplayText v;
    v.SetMaxLines(1000);
    fill(v, 1005);
    QCOMPARE(v.document()->blockCount(), 1000);
    QCOMPARE(v.document()->lastBlock().text().left(8), QStringLiteral("12:00:44"));
    QCOMPARE(v.document()->firstBlock().text().left(8), QStringLiteral("12:00:05"));
}

QTEST_MAIN(TestFt8DisplayText)
#include "tst_ft8displaytext.moc"
