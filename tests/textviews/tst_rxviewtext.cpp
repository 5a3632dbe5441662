// The receive text's look and behaviour: the styles from the settings (span
// classes, pause length, block limit, log switch, state colours to the
// mode, the font), the pause under the pointer with its icon and frame, the
// overlay, the Hellschreiber raster in the view, the double click and the
// context menu into the log bar.

#include "config/generalsettings.h"
#include "contest/globalsettings.h"
#include "logbar/logbar.h"
#include "logbar/logbarbasewidget.h"
#include "logbook/qsodata.h"
#include "modehost/kovmode.h"
#include "platform/scriptedprompt.h"
#include "textviews/rxview.h"
#include "textviews/rxviewdock.h"
#include "textviews/rxviewtextedit.h"

#include "tests/common/fakemainservices.h"
#include "tests/common/messagerecorder.h"
#include "tests/textviews/rxviewfixture.h"

#include <QMainWindow>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFragment>
#include <QtTest>

#include <memory>

namespace {

// A log bar page that keeps what the receive window hands it.
class RecordingPage : public CLogbarBaseWidget
{
public:
    // Hands out the stored record itself, so an edit made through this pointer changes m_qso
    // without raising m_iSets.
    QsoData *currentQso() override { return &m_qso; }
    // Keeps only the last record but counts the calls, so a test can tell one handover from two
    // that carry the same data.
    void setQsoData(const QsoData &qso) override
    {
        m_qso = qso;
        ++m_iSets;
    }
    // The ids are collected in a list, so a repeated focus call shows up in the comparison as well
    // as a wrong one.
    void setFocusField(int iId) override { m_lFocus << iId; }
    // The fixed answer 7 differs from the ids 0, 4 and 15 that other rows of doubleClick_data()
    // expect, so a 7 in m_lFocus matches the field this page reported.
    int curentfocusField() override { return 7; }

    QsoData m_qso;
    int m_iSets = 0;
    QList<int> m_lFocus;
};

// Relies on the text edit being the central widget, as qobject_cast gives null for another class.
// The view owns the result, so use it only while the view lives.
CRxViewTextEdit *textOf(CRxView &view)
{
    return qobject_cast<CRxViewTextEdit *>(view.centralWidget());
}

// The colours of the text's fragments that carry a span class.
QStringList classColours(QTextDocument *pDoc)
{
    QStringList l;
    // A fragment is a run of characters with one format, so each classed span gives one entry such
    // as "K1ABC=#008080", in document order.
    for (QTextBlock b = pDoc->begin(); b.isValid(); b = b.next()) {
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat f = it.fragment().charFormat();
            // Plain text lacks the property; the invalid variant turns into an empty string and
            // the fragment is skipped.
            const QString stClass = f.property(CRxView::kSpanClassProperty).toString();
            if (!stClass.isEmpty())
                l << it.fragment().text().trimmed() + QLatin1Char('=') + f.foreground().color().name();
        }
    }
    return l;
}

// The point of the text view's viewport at the middle of a word.
QPoint pointOf(CRxViewTextEdit *pText, const QString &stWord)
{
    // Takes the first occurrence. Plain text has one character for each block break, so its index
    // is also a document position. For "K1ABC" in "xx K1ABC yy" that is 3 + 5 / 2 = 5, inside the
    // word.
    const int iAt = pText->document()->toPlainText().indexOf(stWord);
    QTextCursor cursor(pText->document());
    cursor.setPosition(iAt + int(stWord.size()) / 2);
    return pText->cursorRect(cursor).center();
}

// Shows the window at 400 x 300 and waits until it is on screen.
bool shown(CRxView &view)
{
    // The fixed size matters to the pixel probes and to the scroll bar test, which needs its lines
    // to overflow the height.
    view.resize(400, 300);
    view.show();
    return QTest::qWaitForWindowExposed(&view);
}

// The log bar's active page: the stand-in.
RecordingPage *addPage(LogBar &logBar)
{
    auto *pPage = new RecordingPage;
    logBar.addWidget(pPage);
    logBar.setCurrentWidget(pPage);
    return pPage;
}

bool isRed(QRgb rgb)
{
    // Limits instead of an exact value leave room for blending: pure red passes, while white and
    // grey fail because their green and blue are as high as their red.
    return qRed(rgb) > 200 && qGreen(rgb) < 60 && qBlue(rgb) < 60;
}

} // namespace

// QtTest runs the private slots in the order declared here. init() and cleanup() surround each
// test, so settings, fake services and prompt are fresh every time, while the colour table, the
// recorder and the plugin directory last for the whole run.
class TestRxViewText : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void defaultStyleSheet();
    void settingsGiveLimits_data();
    void settingsGiveLimits();
    void nonWeakModeGetsOnlyTheShift();
    void weakModeGetsStateColoursTwiceAtLoad();
    void colourChangeRecoloursShownSpans();
    void fontFromTheDialog();

    void stillPointerResumes();
    void pauseSignNeedsAScrollBar();
    void overlayNamesModeAndNumber();
    void hellColumnsReachTheRaster();
    void clearEmptiesTextAndRaster();

    void doubleClick_data();
    void doubleClick();
    void menuEntriesInOrder();
    void menuChoiceFillsTheLogBar();

private:
    QTemporaryDir m_scratch;
    std::unique_ptr<kovatest::MessageRecorder> m_pRecorder;
    std::unique_ptr<FakeMainServices> m_pMain;
    std::unique_ptr<ScriptedUserPrompt> m_pPrompt;
    std::unique_ptr<CGlobalSettings> m_pGlobal;
    // m_pMain holds a pointer to this object, so a test changes the settings a view reads by
    // writing here.
    SGeneralSettings m_settings;
};

void TestRxViewText::initTestCase()
{
    // Made once, before the recorder: its sound snapshot may warn about a
    // missing sound server.
    m_pGlobal = std::make_unique<CGlobalSettings>();
    globalSettings = m_pGlobal.get();
    m_pRecorder = std::make_unique<kovatest::MessageRecorder>();
    QVERIFY(m_scratch.isValid());
    // The result is a description of the problem; an empty one means success, and otherwise it
    // becomes the failure message.
    const QString stProblem = rxtest::preparePlugins(m_scratch);
    QVERIFY2(stProblem.isEmpty(), qPrintable(stProblem));
    // The value is static, so this one call holds for every view of the run.
    CRxView::setModeSwitchPauseMs(0);
}

void TestRxViewText::init()
{
    // Undoes what settingsGiveLimits() wrote, so that no test depends on an earlier one.
    m_settings = SGeneralSettings();
    m_pMain = std::make_unique<FakeMainServices>();
    m_pMain->m_pSettings = &m_settings;
    m_pPrompt = std::make_unique<ScriptedUserPrompt>();
    // The colour table outlives the single test, so the entries changed by other tests (3 and 4)
    // must return to their defaults here. One notice after the loop covers all twelve.
    for (int iKind = 0; iKind < 12; ++iKind)
        m_pGlobal->setTextColor(iKind, CGlobalSettings::defaultTextColor(iKind));
    m_pGlobal->notifyChanged();
}

void TestRxViewText::cleanup()
{
    m_pPrompt.reset();
    m_pMain.reset();
    // Checked last, when the test's views and the fakes are already gone, so messages from their
    // destruction count too.
    m_pRecorder->check();
}

void TestRxViewText::cleanupTestCase()
{
    m_pRecorder.reset();
    m_pGlobal.reset();
}

void TestRxViewText::defaultStyleSheet()
{
    CRxView view(nullptr, QStringLiteral("PSK"));
    // The whole string is compared, so the order of the classes and the trailing space are part of
    // the expectation. The colours are the defaults that init() restored.
    QCOMPARE(textOf(view)->document()->defaultStyleSheet(),
             QStringLiteral(".classNewCall{ color:#008080; font-weight: bold; } "
                            ".classQsoBefore{ color:#800000; font-weight: bold; } "
                            ".classNewMult{ color:#008000; font-weight: bold; } "
                            ".classNewCountry{ color:#808000; font-weight: bold; } "
                            ".classNotAllowed{ color:#808080; font-weight: bold; } "
                            ".classSentText{ color:#008080; font-weight: bold; } "));
}

void TestRxViewText::settingsGiveLimits_data()
{
    QTest::addColumn<int>("freeze");
    QTest::addColumn<int>("blocks");
    QTest::addColumn<bool>("log");
    QTest::addColumn<int>("seconds");
    // The rows cover both ends of the pause range and a value inside it: 0 is raised to 1, 100 is
    // cut to 60 and 7 stays. The block limit is passed on unchanged, and for QTextDocument a limit
    // of 0 means no limit.
    QTest::newRow("0 s is 1 s") << 0 << 500 << true << 1;
    QTest::newRow("100 s is 60 s") << 100 << 0 << false << 60;
    QTest::newRow("7 s") << 7 << 20 << true << 7;
}

void TestRxViewText::settingsGiveLimits()
{
    QFETCH(int, freeze);
    QFETCH(int, blocks);
    QFETCH(bool, log);
    QFETCH(int, seconds);
    CRxView view(nullptr, QStringLiteral("PSK"));
    CRxViewTextEdit *pText = textOf(view);
    // Until the styles: five seconds and ten blocks; the construction ran
    // them with the defaults.
    QCOMPARE(pText->m_iFreezeSeconds, 5);
    QCOMPARE(pText->document()->maximumBlockCount(), 500);
    // Writing the settings alone does not touch the view; the new values arrive with
    // applyTextStyles().
    m_settings.m_iRxViewFreezeFor_sec = freeze;
    m_settings.m_iTextBlockAmount = quint32(blocks);
    m_settings.m_bRxViewLogEnabled = log;
    view.applyTextStyles();
    QCOMPARE(pText->m_iFreezeSeconds, seconds);
    QCOMPARE(pText->document()->maximumBlockCount(), blocks);
    QCOMPARE(view.rxViewLogEnabled(), log);

    // Only the view's own timer counts idle ticks.
    const int iTicks = pText->idleTicks();
    // No running timer has the id -1, so the handler has to ignore the event. sendEvent() delivers
    // directly without running the event loop, so the view's own timer cannot tick between the two
    // readings.
    QTimerEvent foreign(-1);
    QCoreApplication::sendEvent(pText, &foreign);
    QCOMPARE(pText->idleTicks(), iTicks);
}

void TestRxViewText::nonWeakModeGetsOnlyTheShift()
{
    CRxView view(nullptr, QStringLiteral("PSK"));
    // Discards the operations recorded during construction, so the next list holds only what
    // applyTextStyles() sends.
    rxtest::takeOps(view.mode());
    view.applyTextStyles();
    // The exact list also proves that no SetStateColors was sent. The parentheses are needed
    // because the macro would otherwise split its arguments at the comma inside the braces.
    QCOMPARE(rxtest::takeOps(view.mode()), (QList<int> {TestOp::SetShiftTxEnabled, TestOp::SetShiftTxOptimalAudioFq}));
}

void TestRxViewText::weakModeGetsStateColoursTwiceAtLoad()
{
    CRxView view(nullptr, QStringLiteral("PSK"));
    view.SetMode(QStringLiteral("FT8"));
    QVERIFY(view.isWeakSignal());
    // Taken right after the load and without an own applyTextStyles(), so both colour commands
    // come from creating the view and switching its mode.
    const QList<int> ops = rxtest::takeOps(view.mode());
    QCOMPARE(ops.count(TestOp::SetStateColors), 2);
    QString stJson;
    // The address of the local string travels as an integer and the mode fills the string during
    // the call, so it must stay alive until onCommand() returns.
    view.mode()->onCommand(TestCmd::LastStateColors, quint64(quintptr(&stJson)), 0, 0);
    QCOMPARE(stJson, QStringLiteral("{\"CallStateColors\":{\"NewCall\":\"#008080\",\"NewCountry\":\"#808000\","
                                    "\"NewMult\":\"#008000\",\"NewWpx\":\"#800080\",\"QSOBefore\":\"#800000\","
                                    "\"QSONotAllowed\":\"#808080\",\"YourCall\":\"#000000\"},"
                                    "\"QsoStateColors\":{\"QsoColorBefore\":\"#800000\",\"QsoColorNew\":\"#008080\","
                                    "\"QsoColorNewDxcc\":\"#c1c100\",\"QsoColorNewMult\":\"#008000\","
                                    "\"QsoColorNotAllowed\":\"#808080\",\"QsoColorUnknow\":\"#888888\"}}"));
    // A changed colour reaches the mode with the next styles.
    m_pGlobal->setTextColor(3, QColor(QStringLiteral("#102030")));
    view.applyTextStyles();
    view.mode()->onCommand(TestCmd::LastStateColors, quint64(quintptr(&stJson)), 0, 0);
    // Colour index 3 feeds "YourCall", which was #000000 in the full text above.
    QVERIFY(stJson.contains(QStringLiteral("\"YourCall\":\"#102030\"")));
}

void TestRxViewText::colourChangeRecoloursShownSpans()
{
    // The states have to be known before the text arrives: here 1 leads to the new call colour and
    // 0 to the colour for a call worked before.
    m_pMain->m_states.insert(QStringLiteral("K1ABC"), 1);
    m_pMain->m_states.insert(QStringLiteral("DL2XYZ"), 0);
    CRxView view(nullptr, QStringLiteral("PSK"));
    // The text arrives one character at a time, as from a mode; the blank after DL2XYZ closes the
    // second call.
    for (const QChar ch : QStringLiteral("CQ K1ABC DL2XYZ \r"))
        view.slotEchoCharReceived(ch);
    // Called directly, so the test does not have to wait for the queued characters to be shown.
    view.processRxQueues();
    QCOMPARE(classColours(textOf(view)->document()),
             (QStringList {QStringLiteral("K1ABC=#008080"), QStringLiteral("DL2XYZ=#800000")}));
    // The colour table's notice restyles the window: new spans and old.
    m_pGlobal->setTextColor(4, QColor(QStringLiteral("#ff0000")));
    // setTextColor() only stores the value; this notice is what restyles the view, with no
    // applyTextStyles() in the test. Index 4 belongs to classNewCall, so K1ABC changes and DL2XYZ
    // keeps its colour.
    m_pGlobal->notifyChanged();
    QCOMPARE(classColours(textOf(view)->document()),
             (QStringList {QStringLiteral("K1ABC=#ff0000"), QStringLiteral("DL2XYZ=#800000")}));
    QVERIFY(textOf(view)->document()->defaultStyleSheet().startsWith(
        QStringLiteral(".classNewCall{ color:#ff0000; font-weight: bold; } ")));
}

void TestRxViewText::fontFromTheDialog()
{
    CRxView view(nullptr, QStringLiteral("PSK"));
    // Cancelled: nothing changes.
    view.slotSelectFont();
    // With no font queued the scripted prompt answers as if cancelled, but the question is still
    // counted.
    QCOMPARE(m_pPrompt->count(QStringLiteral("font")), 1);
    QCOMPARE(view.font(), QString());
    // The recorded entry holds the font the dialog was opened with, which is the text's current
    // one.
    QCOMPARE(m_pPrompt->m_lEntries.last().stText, textOf(view)->font().toString());

    QFont chosen(QStringLiteral("DejaVu Sans"), 12);
    chosen.setBold(true);
    chosen.setItalic(true);
    // The answer is queued before the call because the prompt is asked, and answered, inside
    // slotSelectFont().
    m_pPrompt->m_qFonts.enqueue(chosen.toString());
    view.slotSelectFont();
    QCOMPARE(view.font(), QStringLiteral("font-family:'DejaVu Sans'; font-size:12pt; font-weight:bold; "
                                         "font-style:italic;"));
    // font() returns only the declarations; the style sheet wraps them in a QTextEdit rule,
    // through which the font reaches the text.
    QCOMPARE(view.styleSheet(), QStringLiteral("QTextEdit{ ") + view.font() + QStringLiteral(" }"));
    // QFont::family() gives the requested name, so this holds even where the font is not
    // installed.
    QCOMPARE(textOf(view)->font().family(), QStringLiteral("DejaVu Sans"));
    QVERIFY(textOf(view)->font().bold());
}

void TestRxViewText::stillPointerResumes()
{
    CRxView view(nullptr, QStringLiteral("PSK"));
    QVERIFY(shown(view));
    CRxViewTextEdit *pText = textOf(view);
    // The shortest pause. The default of five seconds would outlast the three second wait below.
    pText->m_iFreezeSeconds = 1;
    QTest::mouseMove(pText->viewport(), QPoint(50, 50));
    QTRY_VERIFY(pText->m_bPaused);
    QCOMPARE(pText->viewport()->cursor().shape(), Qt::PointingHandCursor);
    // Ten idle ticks end the pause although the pointer stays.
    QTRY_VERIFY_WITH_TIMEOUT(!pText->m_bPaused, 3000);
    QVERIFY(pText->idleTicks() >= 10);
    QCOMPARE(pText->viewport()->cursor().shape(), Qt::ArrowCursor);
    // Moving again pauses again.
    QTest::mouseMove(pText->viewport(), QPoint(60, 60));
    QTRY_VERIFY(pText->m_bPaused);
    // An open menu keeps the pause through the leave.
    pText->m_bMenuOpen = true;
    // The event is sent by hand, so the pointer does not really leave. The same event is used
    // twice, and only m_bMenuOpen differs between the two deliveries.
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(pText, &leave);
    QVERIFY(pText->m_bPaused);
    pText->m_bMenuOpen = false;
    QCoreApplication::sendEvent(pText, &leave);
    QVERIFY(!pText->m_bPaused);
}

void TestRxViewText::pauseSignNeedsAScrollBar()
{
    CRxView view(nullptr, QStringLiteral("PSK"));
    QVERIFY(shown(view));
    CRxViewTextEdit *pText = textOf(view);
    // Set by hand because only the painting is tested here, not the pointer handling.
    pText->m_bPaused = true;
    // The frame's left edge, away from the overlay text.
    const QPoint edge = pText->viewport()->mapTo(pText, QPoint(0, pText->viewport()->height() / 2));
    QVERIFY(!pText->verticalScrollBar()->isVisible());
    QVERIFY(!isRed(pText->grab().toImage().pixel(edge)));

    // A hundred lines are far too many for a window 300 pixels high, yet stay below the default
    // limit of 500 blocks, so none is dropped.
    for (int i = 0; i < 100; ++i)
        pText->append(QStringLiteral("line %1").arg(i));
    QTRY_VERIFY(pText->verticalScrollBar()->isVisible());
    // Worked out again because the viewport may have changed its geometry when the scroll bar
    // appeared.
    const QPoint edge2 = pText->viewport()->mapTo(pText, QPoint(0, pText->viewport()->height() / 2));
    QImage image = pText->grab().toImage();
    QVERIFY(isRed(image.pixel(edge2)));
    // The half transparent icon darkens the middle of the view.
    const QRgb mid = image.pixel(pText->width() / 2, pText->height() / 2);
    QVERIFY2(qGray(mid) < 200, qPrintable(QString::number(qGray(mid))));

    pText->m_bPaused = false;
    // grab() renders the widget anew, so the cleared flag takes effect without an update() call.
    image = pText->grab().toImage();
    QVERIFY(!isRed(image.pixel(edge2)));
    QVERIFY(qGray(image.pixel(pText->width() / 2, pText->height() / 2)) > 200);
}

void TestRxViewText::overlayNamesModeAndNumber()
{
    CRxView view(nullptr, QStringLiteral("PSK"));
    QVERIFY(shown(view));
    CRxViewTextEdit *pText = textOf(view);
    // The first line holds the mode and the view number in angle brackets, which is -1 until
    // setViewNumber() is called.
    QCOMPARE(pText->overlayText().section(QStringLiteral("\r\n"), 0, 0), QStringLiteral("PSK<-1>"));
    // section() without an end takes all the rest, so a description with line breaks of its own
    // still compares whole.
    QCOMPARE(pText->overlayText().section(QStringLiteral("\r\n"), 1), view.mode()->description());
    view.setViewNumber(1);
    QCOMPARE(pText->overlayText().section(QStringLiteral("\r\n"), 0, 0), QStringLiteral("PSK<1>"));
    QCOMPARE(view.spectrumNumber(), 1);

    // The text is drawn in green at the top right, not at the top left.
    const QImage image = pText->grab().toImage();
    const QRect r(pText->viewport()->mapTo(pText, QPoint(0, 0)), pText->viewport()->size());
    // Counts pixels whose green exceeds both red and blue by more than 40. White, grey and black
    // have equal channels and do not count, while softened letter edges still can.
    auto greenIn = [&](const QRect &area) {
        int n = 0;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x) {
                const QRgb p = image.pixel(x, y);
                n += qGreen(p) > qRed(p) + 40 && qGreen(p) > qBlue(p) + 40 ? 1 : 0;
            }
        return n;
    };
    // The strip is 95 pixels wide and ends just short of the right edge. A handful of pixels is
    // enough, so the check does not depend on the exact glyphs.
    QVERIFY(greenIn(QRect(r.right() - 100, r.top(), 95, 20)) > 5);
    QCOMPARE(greenIn(QRect(r.left(), r.top(), 100, 20)), 0);
}

void TestRxViewText::hellColumnsReachTheRaster()
{
    CRxView view(nullptr, QStringLiteral("HELL"));
    QVERIFY(view.isHell());
    QVERIFY(shown(view));
    CRxViewTextEdit *pText = textOf(view);
    CKovMode *pMode = view.mode();
    QVERIFY(pMode);
    // Values from another sender than the mode are dropped.
    view.slotModeDataReceived(255, 0);
    // The plain call above has no signal behind it, so sender() is null in the slot; the values
    // emitted by pMode below are the ones that count.
    QCOMPARE(pText->columnFill(), 0);
    // A white column: the 28th value completes it, the repaint draws it.
    for (int j = 0; j < 27; ++j)
        emit pMode->signalDataReceived(255, 0);
    QCOMPARE(pText->columnFill(), 27);
    QCOMPARE(pText->raster().x(), 0);
    emit pMode->signalDataReceived(255, 0);
    // Checked without running the event loop, so the completed column must be drawn within the
    // emit itself. The fill starts again at 0 and the write position moves on by 2.
    QCOMPARE(pText->columnFill(), 0);
    QCOMPARE(pText->raster().x(), 2);
    QCOMPARE(pText->raster().pixel(0, 0), 0xffffffffu);
    // 28 values fill rows 0 to 55, two rows for each value, so this is the bottom of the column. x
    // = 3 lies beyond the step of 2, so a column is painted wider than the position advances.
    QCOMPARE(pText->raster().pixel(3, 55), 0xffffffffu);
    // The picture is what the view shows: white top left, black beside it.
    const QImage image = pText->grab().toImage();
    const QPoint origin = pText->viewport()->mapTo(pText, QPoint(0, 0));
    // x = 1 lies inside the white column; x = 20 is well past it, where the raster still has its
    // black ground.
    QCOMPARE(qGray(image.pixel(origin + QPoint(1, 10))), 255);
    QCOMPARE(qGray(image.pixel(origin + QPoint(20, 10))), 0);
    // A repaint draws no further column.
    pText->viewport()->repaint();
    QCOMPARE(pText->raster().x(), 2);
}

void TestRxViewText::clearEmptiesTextAndRaster()
{
    CRxView view(nullptr, QStringLiteral("HELL"));
    CRxViewTextEdit *pText = textOf(view);
    // Hidden: the column waits for the next paint.
    for (int j = 0; j < 28; ++j)
        pText->addColumnValue(200);
    // Without a paint event the complete column is only marked as ready, so the write position has
    // not moved yet.
    QVERIFY(pText->columnReady());
    QCOMPARE(pText->raster().x(), 0);
    QVERIFY(shown(view));
    QTRY_COMPARE(pText->raster().x(), 2);
    QVERIFY(!pText->columnReady());
    // An unfinished column, to show that clear() also drops values that have not reached the
    // raster.
    for (int j = 0; j < 5; ++j)
        pText->addColumnValue(200);
    QCOMPARE(pText->columnFill(), 5);
    pText->append(QStringLiteral("text"));
    // QTextEdit::clear() is not virtual, so the raster is reset only when the call goes through a
    // CRxViewTextEdit pointer, as here.
    pText->clear();
    QCOMPARE(pText->raster().x(), 0);
    QCOMPARE(pText->columnFill(), 0);
    QCOMPARE(pText->raster().pixel(0, 0), 0xff000000u);
    QCOMPARE(pText->toPlainText(), QString());
}

void TestRxViewText::doubleClick_data()
{
    QTest::addColumn<QString>("word");
    QTest::addColumn<bool>("contest");
    QTest::addColumn<QString>("field"); // "name=value" of the QSO handed over
    QTest::addColumn<int>("focus");
    QTest::addColumn<bool>("menu");
    QTest::addColumn<QString>("spot");
    // The expected focus 7 is the page's own curentfocusField(), so with a locator the focus stays
    // where it was.
    QTest::newRow("locator") << "JO62QM" << false << "stLoc=JO62QM" << 7 << false << "";
    QTest::newRow("report") << "599" << false << "stRstRcvd=599" << 4 << false << "";
    QTest::newRow("call") << "K1ABC" << false << "stCall=K1ABC" << 0 << false << "K1ABC|1|4";
    // Here both happen: the word goes into the exchange field and the menu opens too.
    QTest::newRow("exchange in a contest") << "001" << true << "stExchgRcvd=001" << 15 << true << "";
    // The empty field skips the property check, but one record with the mode set is still
    // expected.
    QTest::newRow("nothing recognised") << "HELLO" << false << "" << 7 << true << "";
}

void TestRxViewText::doubleClick()
{
    QFETCH(QString, word);
    QFETCH(bool, contest);
    QFETCH(QString, field);
    QFETCH(int, focus);
    QFETCH(bool, menu);
    QFETCH(QString, spot);
    m_pMain->m_bContest = contest;
    m_pMain->m_states.insert(QStringLiteral("K1ABC"), 1);
    // Declared before the view, so it is destroyed after it and the view's link to the log bar
    // stays valid to the end.
    LogBar logBar;
    RecordingPage *pPage = addPage(logBar);
    CRxView view(nullptr, QStringLiteral("PSK"));
    view.connectModeSignals(nullptr, &logBar);
    QVERIFY(shown(view));
    CRxViewTextEdit *pText = textOf(view);
    // The blanks set the word apart, so the double click picks exactly this word and not its
    // neighbours.
    pText->append(QStringLiteral("xx ") + word + QStringLiteral(" yy"));
    QTest::mouseDClick(pText->viewport(), Qt::LeftButton, Qt::NoModifier, pointOf(pText, word));

    QCOMPARE(m_pPrompt->count(QStringLiteral("menu")), menu ? 1 : 0);
    // Exactly one handover, even in the rows with a menu: no choice is queued, so closing the menu
    // adds no second one.
    QCOMPARE(pPage->m_iSets, 1);
    QCOMPARE(pPage->m_lFocus, QList<int> {focus});
    QCOMPARE(pPage->m_qso.stMode, view.subModeName());
    QVERIFY(!view.subModeName().isEmpty());
    if (!field.isEmpty()) {
        // Splits at the equals sign: "stCall=K1ABC" gives the property name stCall and the
        // expected value K1ABC.
        const QString stName = field.section(QLatin1Char('='), 0, 0);
        QCOMPARE(pPage->m_qso.property(stName.toLatin1().constData()).toString(), field.section(QLatin1Char('='), 1));
        QVERIFY(view.trace().contains(QStringLiteral(" - SetQsoData [")));
    }
    // Holds in both directions: a row without a spot fails if one was sent.
    QCOMPARE(m_pMain->m_lSpots.isEmpty(), spot.isEmpty());
    if (!spot.isEmpty())
        QVERIFY2(m_pMain->m_lSpots.first().startsWith(spot), qPrintable(m_pMain->m_lSpots.first()));
}

void TestRxViewText::menuEntriesInOrder()
{
    LogBar logBar;
    addPage(logBar);
    CRxView view(nullptr, QStringLiteral("PSK"));
    CRxViewTextEdit *pText = textOf(view);
    QVERIFY(shown(view));
    pText->append(QStringLiteral("xx K1ABC yy"));
    const QPoint at = pointOf(pText, QStringLiteral("K1ABC"));
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, pText->viewport()->mapToGlobal(at));

    // Without a log bar: no word entries.
    view.contextMenuEvent(&event);
    // The last entry depends on whether the TX dock is visible, so the expected label is worked
    // out from the view's present state.
    const QString stTx = view.txDock() && view.txDock()->isVisible() ? QStringLiteral("Hide TX controls")
                                                                     : QStringLiteral("Show TX controls");
    // The two separators in a row enclose the place of the word entries, which is empty here.
    const QString stTail = QStringLiteral("Clear\n-\n-\nSelect font...\nMode settings...\n") + stTx;
    QVERIFY2(m_pPrompt->m_lEntries.last().stText.endsWith(stTail), qPrintable(m_pPrompt->m_lEntries.last().stText));

    view.connectModeSignals(nullptr, &logBar);
    // The cursor now stands at "xx", so K1ABC in the entries must come from the pointer position
    // in the event.
    pText->moveCursor(QTextCursor::Start);
    view.contextMenuEvent(&event);
    QVERIFY2(m_pPrompt->m_lEntries.last().stText.endsWith(
                 QStringLiteral("Clear\n-\nK1ABC - Callsign\nK1ABC - RST\nK1ABC - QTH\nK1ABC - Name\n"
                                "K1ABC - Locator\nK1ABC - IOTA\nK1ABC - Notes\nK1ABC - QSL via\n-\n"
                                "Select font...\nMode settings...\n")
                 + stTx),
             qPrintable(m_pPrompt->m_lEntries.last().stText));
    // The standard entries come first.
    QVERIFY(m_pPrompt->m_lEntries.last().stText.contains(QStringLiteral("&Copy")));
    QVERIFY(m_pPrompt->m_lEntries.last().stText.indexOf(QStringLiteral("&Copy"))
            < m_pPrompt->m_lEntries.last().stText.indexOf(QStringLiteral("Clear")));

    // The flag is changed on a view that already exists, so the menu has to ask for the contest
    // state each time it is built.
    m_pMain->m_bContest = true;
    view.contextMenuEvent(&event);
    QVERIFY2(m_pPrompt->m_lEntries.last().stText.contains(
                 QStringLiteral("K1ABC - Callsign\nK1ABC - RST\nK1ABC - EXCH\n-\nSelect font...")),
             qPrintable(m_pPrompt->m_lEntries.last().stText));
    // From the text itself: the same menu, and the mark of an open menu is
    // gone once it closed.
    const int iMenus = m_pPrompt->count(QStringLiteral("menu"));
    QContextMenuEvent fromText(QContextMenuEvent::Mouse, at, pText->viewport()->mapToGlobal(at));
    QCoreApplication::sendEvent(pText->viewport(), &fromText);
    // One more and not two: the text edit and the view must not both open a menu for the same
    // event.
    QCOMPARE(m_pPrompt->count(QStringLiteral("menu")), iMenus + 1);
    QVERIFY(!pText->m_bMenuOpen);
}

void TestRxViewText::menuChoiceFillsTheLogBar()
{
    LogBar logBar;
    RecordingPage *pPage = addPage(logBar);
    CRxView view(nullptr, QStringLiteral("PSK"));
    view.connectModeSignals(nullptr, &logBar);
    CRxViewTextEdit *pText = textOf(view);
    QVERIFY(shown(view));
    pText->append(QStringLiteral("op HANS qth"));
    const QPoint at = pointOf(pText, QStringLiteral("HANS"));
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, pText->viewport()->mapToGlobal(at));

    // A choice names the entry by its label and must be queued first, because the menu is answered
    // inside contextMenuEvent().
    m_pPrompt->m_qMenuChoices.enqueue(QStringLiteral("HANS - Name"));
    view.contextMenuEvent(&event);
    QCOMPARE(pPage->m_qso.stName, QStringLiteral("HANS"));
    QCOMPARE(pPage->m_lFocus, QList<int> {0});

    // The standard Copy (offered with a selection only) also gives the
    // call field the focus.
    pText->setTextCursor(pText->document()->find(QStringLiteral("qth")));
    QVERIFY(pText->textCursor().hasSelection());
    m_pPrompt->m_qMenuChoices.enqueue(QStringLiteral("edit-copy"));
    view.contextMenuEvent(&event);
    QCOMPARE(pPage->m_lFocus, (QList<int> {0, 0}));
    // Copy hands the record over a second time, after the one from the name entry.
    QCOMPARE(pPage->m_iSets, 2);

    // Select all only selects.
    pText->moveCursor(QTextCursor::Start);
    // "select-all", like "edit-copy" above, is the object name of Qt's standard action, not its
    // visible label.
    m_pPrompt->m_qMenuChoices.enqueue(QStringLiteral("select-all"));
    view.contextMenuEvent(&event);
    // selectedText() separates blocks with U+2029 where toPlainText() uses a line feed, so the two
    // are made alike first.
    QCOMPARE(pText->textCursor().selectedText().replace(QChar(0x2029), QLatin1Char('\n')), pText->toPlainText());
    QCOMPARE(pPage->m_iSets, 2);

    // Clear empties the text.
    pText->moveCursor(QTextCursor::Start);
    m_pPrompt->m_qMenuChoices.enqueue(QStringLiteral("Clear"));
    view.contextMenuEvent(&event);
    QCOMPARE(pText->toPlainText(), QString());

    // The font entry opens the font dialog.
    m_pPrompt->m_qMenuChoices.enqueue(QStringLiteral("Select font..."));
    view.contextMenuEvent(&event);
    // init() makes a new prompt for each test, so the one font question counted here comes from
    // this menu choice.
    QCOMPARE(m_pPrompt->count(QStringLiteral("font")), 1);
}

// Creates the QApplication that the widgets need. The moc file is included below because the
// Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestRxViewText)
#include "tst_rxviewtext.moc"
