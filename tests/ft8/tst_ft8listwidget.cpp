// The FT8 main window's decode list, offscreen: rows and colour records
// kept aligned through trimming and clearing, the mouse holding the list
// still, a focused list keeping its place, the painted row and call
// segments read back from a grab, the hover frame and the font.

#include "plugins/weaksignal/ui/ft8listwidget.h"

#include "tests/common/messagerecorder.h"
#include "tests/ft8/ft8displayfont.h"

#include <QApplication>
#include <QScrollBar>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

using namespace ft8test;

namespace {

// A record that names its row by its row colour.
FT8V2_RowColours recordOf(int row)
{
    // The index is spread over red and green, so rows up to 65535 get distinct colours. Row 500
    // gives (244, 1, 7) and row 520 gives (8, 2, 7).
    FT8V2_RowColours r;
    r.fillRow = 1;
    r.rowColour = QColor(row % 256, row / 256, 7);
    return r;
}

void enter(QWidget *w)
{
    // sendEvent delivers the event before it returns, so a test can check the list's state on the
    // next line. No real pointer has to move.
    QEvent e(QEvent::Enter);
    QApplication::sendEvent(w, &e);
}

void leave(QWidget *w)
{
    QEvent e(QEvent::Leave);
    QApplication::sendEvent(w, &e);
}

// The row's colour record matches its text "row N".
bool aligned(const FT8V2_ListWidget &list)
{
    // Comparing the sizes first keeps the loop's index valid for both containers. It also catches
    // a record left behind after its row was removed.
    if (list.count() != list.delegate->rowRecords.size())
        return false;
    for (int i = 0; i < list.count(); ++i) {
        // Skips the four characters of "row " and reads the number, so the check follows the row's
        // text and not its present index. After trimming, index 0 may hold "row 21".
        const int n = list.item(i)->text().mid(4).toInt();
        if (list.delegate->rowRecords.at(i).rowColour != recordOf(n).rowColour)
            return false;
    }
    return true;
}

// Adds the half-open range from, to: addRows(list, 500, 520) appends rows 500 to 519. The text and
// the record come from the same number, which is what aligned() relies on.
void addRows(FT8V2_ListWidget &list, int from, int to)
{
    for (int i = from; i < to; ++i)
        list.AddRow(QStringLiteral("row %1").arg(i), recordOf(i));
}

} // namespace

// Qt Test runs the private slots as tests in declaration order. The three named initTestCase,
// cleanupTestCase and cleanup are its hooks and frame the others.
class TestFt8ListWidget : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();
    void defaults();
    void trimOutside();
    void mouseHoldsTheList();
    void focusKeepsPosition();
    void rowColours();
    void paintedSegments();
    void clearDropsRecords();
    void hoverFrame();
    void pressPosition();
    void sameFontTouchesNothing();

private:
    // Lives from initTestCase to cleanupTestCase, so one recorder serves the whole run.
    std::unique_ptr<kovatest::MessageRecorder> m_recorder;
};

void TestFt8ListWidget::initTestCase()
{
    m_recorder = std::make_unique<kovatest::MessageRecorder>();
    // A failure here makes Qt Test skip the test functions. Those that measure or paint text with
    // displayFont() therefore do not run without the font.
    QVERIFY(!loadDisplayFontFamily().isEmpty());
}

void TestFt8ListWidget::cleanupTestCase()
{
    m_recorder.reset();
}

void TestFt8ListWidget::cleanup()
{
    // Qt Test calls cleanup after each test function, so whatever the check reports is tied to the
    // test that has just run.
    m_recorder->check();
}

void TestFt8ListWidget::defaults()
{
    FT8V2_ListWidget list;
    QCOMPARE(list.maxRows, 500);
    QVERIFY(list.autoScroll);
    // A transparent colour is a valid QColor, unlike the text and background colours below, which
    // start out unset.
    QCOMPARE(list.frameColour, QColor(Qt::transparent));
    QVERIFY(!list.textColour.isValid() && !list.backgroundColour.isValid());
    QVERIFY(!list.mouseInside);
    QCOMPARE(list.lastPress, QPoint(0, 0));
    // The delegate that holds the records must be the one installed in the view. Otherwise the
    // rows would be painted without them.
    QCOMPARE(list.itemDelegate(), list.delegate);
    QVERIFY(list.delegate->paintEnabled);
    QVERIFY(list.delegate->rowRecords.isEmpty());
}

void TestFt8ListWidget::trimOutside()
{
    FT8V2_ListWidget list;
    // Exactly maxRows rows: the limit itself is allowed, and trimming starts with the row after
    // it.
    addRows(list, 0, 500);
    QCOMPARE(list.count(), 500);
    QVERIFY(aligned(list));
    // The 501st row drops row 0 and its record; the rest keep their own.
    list.AddRow(QStringLiteral("row 500"), recordOf(500));
    QCOMPARE(list.count(), 500);
    QCOMPARE(list.item(0)->text(), QStringLiteral("row 1"));
    QCOMPARE(list.item(499)->text(), QStringLiteral("row 500"));
    QVERIFY(aligned(list));
    // aligned() ties records to texts; this checks directly that the oldest record went and not
    // the newest.
    QCOMPARE(list.delegate->rowRecords.first().rowColour, recordOf(1).rowColour);
}

void TestFt8ListWidget::mouseHoldsTheList()
{
    FT8V2_ListWidget list;
    list.resize(300, 200);
    addRows(list, 0, 500);
    // A position away from both ends, so that a jump to the top or the bottom would show.
    list.verticalScrollBar()->setValue(3);
    QSignalSpy entered(&list, &FT8V2_ListWidget::OnMouseEnter);
    QSignalSpy left(&list, &FT8V2_ListWidget::OnMouseLeave);
    enter(&list);
    // The rows added next depend on this flag, which the enter event sets and the leave event
    // clears.
    QVERIFY(list.mouseInside);
    QCOMPARE(entered.count(), 1);
    // Neither trimmed nor scrolled while the mouse is over it.
    addRows(list, 500, 520);
    QCOMPARE(list.count(), 520);
    QCOMPARE(list.verticalScrollBar()->value(), 3);
    QVERIFY(aligned(list));
    leave(&list);
    QVERIFY(!list.mouseInside);
    QCOMPARE(left.count(), 1);
    // Leaving alone trims nothing; the next row trims all beyond 500 at once.
    QCOMPARE(list.count(), 520);
    // This is the 521st row, so 21 rows go at once (row 0 to row 20) and "row 21" becomes the
    // first.
    list.AddRow(QStringLiteral("row 520"), recordOf(520));
    QCOMPARE(list.count(), 500);
    QCOMPARE(list.item(0)->text(), QStringLiteral("row 21"));
    QVERIFY(aligned(list));
    // With the mouse gone and no focus on the list, the added row scrolls it to the end again.
    QCOMPARE(list.verticalScrollBar()->value(), list.verticalScrollBar()->maximum());
}

void TestFt8ListWidget::focusKeepsPosition()
{
    FT8V2_ListWidget list;
    list.resize(300, 200);
    list.show();
    // A widget reports hasFocus() only in the active window, so the checks below need this wait to
    // succeed.
    QVERIFY(QTest::qWaitForWindowActive(&list));
    // The window's activation gave the list the focus.
    list.clearFocus();
    addRows(list, 0, 50);
    QScrollBar *bar = list.verticalScrollBar();
    // Without a scroll range, value and maximum would both be 0 and the position checks would
    // prove nothing.
    QVERIFY(bar->maximum() > 0);
    QCOMPARE(bar->value(), bar->maximum());
    list.setFocus();
    QVERIFY(list.hasFocus());
    // Near the top, well away from the maximum, so following the ten new rows would change the
    // value.
    bar->setValue(2);
    addRows(list, 50, 60);
    QCOMPARE(bar->value(), 2);
    // Auto scroll off: no list follows.
    list.clearFocus();
    // The focus was removed first, so the switched-off autoScroll alone must hold the position at
    // 2.
    list.autoScroll = false;
    addRows(list, 60, 70);
    QCOMPARE(bar->value(), 2);
    list.autoScroll = true;
    // A single added row is enough to bring the list from position 2 to the end.
    addRows(list, 70, 71);
    QCOMPARE(bar->value(), bar->maximum());
}

void TestFt8ListWidget::rowColours()
{
    FT8V2_ListWidget list;
    QFont font = displayFont(11);
    // The font is set before the rows are added, and the new items are expected to carry it.
    list.SetFont(font);
    list.textColour = Qt::black;
    list.backgroundColour = Qt::white;
    list.AddPlainRow(QStringLiteral("---- separator"));
    // Changing the colours between the two rows shows that they are taken when a row is added: row
    // 0 must stay black on white.
    list.textColour = Qt::darkBlue;
    list.backgroundColour = Qt::transparent;
    list.AddRow(QStringLiteral("row 1"), recordOf(1));
    QCOMPARE(list.item(0)->foreground().color(), QColor(Qt::black));
    QCOMPARE(list.item(0)->background().color(), QColor(Qt::white));
    QCOMPARE(list.item(1)->foreground().color(), QColor(Qt::darkBlue));
    QCOMPARE(list.item(1)->background().color(), QColor(Qt::transparent));
    QCOMPARE(list.item(1)->font().family(), font.family());
    QCOMPARE(list.item(1)->font().pointSize(), 11);
    // A plain row carries the default record; the caller's record is copied.
    QCOMPARE(list.delegate->rowRecords.at(0).fillRow, 0);
    QCOMPARE(list.delegate->rowRecords.at(0).rowColour, QColor(Qt::transparent));
    QCOMPARE(list.delegate->rowRecords.at(1).rowColour, recordOf(1).rowColour);
}

void TestFt8ListWidget::paintedSegments()
{
    FT8V2_ListWidget list;
    list.resize(400, 120);
    list.SetFont(displayFont(12));
    list.textColour = Qt::black;
    list.backgroundColour = Qt::transparent;
    FT8V2_RowColours record;
    record.fillRow = 1;
    record.rowColour = QColor(255, 102, 102);
    // Each pair is a left edge and a right edge, the right one exclusive: {40, 90} covers the
    // pixels 40 to 89.
    const int edges[3][2] = {{40, 90}, {120, 150}, {200, 260}};
    const QColor colours[3] = {QColor(0, 255, 255), QColor(255, 0, 255), QColor(0, 127, 255)};
    for (int s = 0; s < 3; ++s) {
        record.segments[s].segmentOn = s != 2 ? 1 : 0; // the third stays off
        record.segments[s].segmentLeft = edges[s][0];
        record.segments[s].segmentRight = edges[s][1];
        record.segments[s].segmentColour = colours[s];
    }
    list.AddRow(QStringLiteral("ab"), record);
    FT8V2_RowColours bare;
    // Edges and a colour are set, but segmentOn and fillRow keep their defaults. Green at x = 60
    // would mean that the switch is ignored.
    bare.segments[0].segmentLeft = 40;
    bare.segments[0].segmentRight = 90;
    bare.segments[0].segmentColour = Qt::green;
    list.AddRow(QStringLiteral("ab"), bare);
    // grab() renders the viewport without the list being shown. The image and visualItemRect()
    // both use viewport coordinates, so no offset is needed.
    const QImage image = list.viewport()->grab().toImage();
    const QRect first = list.visualItemRect(list.item(0));
    const QRect second = list.visualItemRect(list.item(1));
    QVERIFY(first.height() > 4 && second.top() > first.top());
    // Top, middle and bottom of the row, so a segment or fill that misses part of the height is
    // noticed.
    for (const int y : {first.top(), first.center().y(), first.bottom()}) {
        for (int s = 0; s < 2; ++s) {
            // For the first segment this reads pixels 40 and 89 in its colour, then 39 and 90 in
            // the row colour, which fixes both edges to the pixel.
            QCOMPARE(image.pixelColor(edges[s][0], y), colours[s]);
            QCOMPARE(image.pixelColor(edges[s][1] - 1, y), colours[s]);
            QCOMPARE(image.pixelColor(edges[s][0] - 1, y), record.rowColour);
            QCOMPARE(image.pixelColor(edges[s][1], y), record.rowColour);
        }
        // The segment that is off shows the row colour.
        QCOMPARE(image.pixelColor(230, y), record.rowColour);
        QCOMPARE(image.pixelColor(390, y), record.rowColour);
    }
    // The text is drawn over the row: some dark pixel where "ab" stands.
    bool dark = false;
    // The search stays left of x = 40, where the first segment starts. The row colour there has a
    // lightness of about 178, so a value below 60 can only come from the text.
    for (int x = 0; x < 30 && !dark; ++x)
        for (int y = first.top(); y <= first.bottom() && !dark; ++y)
            dark = image.pixelColor(x, y).lightness() < 60;
    QVERIFY(dark);
    // No fill, no segment on: only the item background (the list's base).
    const QColor base = list.palette().color(QPalette::Base);
    // x = 60 lies inside the edges of the segment that is off, and x = 300 lies outside them.
    QCOMPARE(image.pixelColor(60, second.center().y()), base);
    QCOMPARE(image.pixelColor(300, second.center().y()), base);
}

void TestFt8ListWidget::clearDropsRecords()
{
    FT8V2_ListWidget list;
    list.resize(300, 100);
    FT8V2_RowColours red;
    red.fillRow = 1;
    red.rowColour = Qt::red;
    list.AddRow(QStringLiteral("old"), red);
    list.AddRow(QStringLiteral("old"), red);
    list.Clear();
    QCOMPARE(list.count(), 0);
    QVERIFY(list.delegate->rowRecords.isEmpty());
    FT8V2_RowColours blue;
    blue.fillRow = 1;
    blue.rowColour = Qt::blue;
    // This row takes index 0, which had a red record before Clear(). A record left over would
    // paint it red.
    list.AddPlainRow(QStringLiteral("new"));
    list.AddRow(QStringLiteral("new"), blue);
    QCOMPARE(list.delegate->rowRecords.size(), 2);
    const QImage image = list.viewport()->grab().toImage();
    // x = 200 is far to the right of the short text, so the pixel shows the row's background.
    QCOMPARE(image.pixelColor(200, list.visualItemRect(list.item(0)).center().y()),
             list.palette().color(QPalette::Base));
    QCOMPARE(image.pixelColor(200, list.visualItemRect(list.item(1)).center().y()), QColor(Qt::blue));
}

void TestFt8ListWidget::hoverFrame()
{
    FT8V2_ListWidget list;
    list.resize(300, 100);
    enter(&list);
    QCOMPARE(list.frameColour, QColor(Qt::red));
    QCOMPARE(list.cursor().shape(), Qt::PointingHandCursor);
    QImage image = list.viewport()->grab().toImage();
    const QRect r = list.viewport()->rect();
    // The middle of each of the four sides, on the outermost pixels of the viewport.
    for (const QPoint p : {QPoint(0, r.height() / 2), QPoint(r.width() - 1, r.height() / 2), QPoint(r.width() / 2, 0),
                           QPoint(r.width() / 2, r.height() - 1)})
        QCOMPARE(image.pixelColor(p), QColor(Qt::red));
    // The centre must not be red, or a filled viewport would pass as a frame.
    QVERIFY(image.pixelColor(r.width() / 2, r.height() / 2) != QColor(Qt::red));
    leave(&list);
    QCOMPARE(list.frameColour, QColor(Qt::transparent));
    QCOMPARE(list.cursor().shape(), Qt::ArrowCursor);
    image = list.viewport()->grab().toImage();
    QVERIFY(image.pixelColor(0, r.height() / 2) != QColor(Qt::red));
}

void TestFt8ListWidget::pressPosition()
{
    FT8V2_ListWidget list;
    list.resize(300, 100);
    list.AddPlainRow(QStringLiteral("row 0"));
    int clicked = 0;
    connect(&list, &QListWidget::itemClicked, this, [&clicked]() { ++clicked; });
    // Shifted 17 pixels from the centre, so the stored point can't match by being the row's centre
    // or the initial (0, 0).
    const QPoint at = list.visualItemRect(list.item(0)).center() + QPoint(17, 0);
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, at);
    QCOMPARE(list.lastPress, at);
    // The ordinary handling still runs.
    QCOMPARE(clicked, 1);
}

void TestFt8ListWidget::sameFontTouchesNothing()
{
    FT8V2_ListWidget list;
    const QFont font = displayFont(12);
    list.SetFont(font);
    addRows(list, 0, 3);
    QFont bold = list.item(1)->font();
    // Bold marks the row: a SetFont that wrote the fonts again would wipe it out.
    bold.setBold(true);
    list.item(1)->setFont(bold);
    // The spy is created after the bold font is set, so that change isn't counted.
    QSignalSpy changed(list.model(), &QAbstractItemModel::dataChanged);
    // A newly built but equal QFont, so the list has to compare by value to see that nothing
    // changed.
    list.SetFont(displayFont(12));
    QCOMPARE(changed.count(), 0);
    QVERIFY(list.item(1)->font().bold());
    // Another font goes to every row and to the list.
    const QFont larger = displayFont(14);
    list.SetFont(larger);
    // One dataChanged for each of the three rows. The bold one is included, and its own font is
    // replaced.
    QCOMPARE(changed.count(), 3);
    QCOMPARE(list.item(1)->font(), larger);
    QCOMPARE(list.font().family(), larger.family());
    QCOMPARE(list.font().pointSize(), 14);
    QCOMPARE(list.rowFont, larger);
}

// QTEST_MAIN creates the QApplication that widgets need. The class with Q_OBJECT is declared in
// this source file, so the generated .moc has to be included after it.
QTEST_MAIN(TestFt8ListWidget)
#include "tst_ft8listwidget.moc"
