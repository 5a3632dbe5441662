// The receive window hosting the test modes: binding order and trace,
// switching and its refusals, the two sample paths with the transmit lock,
// the kind flags, station parameters, CAT settings, the receive text
// pipeline over a scripted main window, the call check and the weak-signal
// QSO data.

#include "app/hub/managerslotsignal.h"
#include "logbook/bandplan.h"
#include "modehost/kovmode.h"
#include "modehost/rxviewcontract.h"
#include "modehost/sounddevice.h"
#include "modehost/sounddevices.h"
#include "platform/qtuserprompt.h"
#include "platform/scriptedprompt.h"
#include "textviews/rxview.h"
#include "textviews/rxviewdock.h"
#include "textviews/rxviewtextedit.h"
#include "textviews/txview.h"

#include "tests/common/fakemainservices.h"
#include "tests/common/messagerecorder.h"
#include "tests/sound/fakesoundbackend.h"
#include "tests/textviews/rxviewfixture.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLibrary>
#include <QPointer>
#include <QSignalSpy>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFragment>
#include <QtTest>

#include <atomic>
#include <memory>
#include <thread>

namespace {

// Emits the mode's PTT signal shape from an object that is not the mode.
class Stranger : public QObject
{
    Q_OBJECT
signals:
    // The signatures fit slotModePTTChanged and slotModeTxChanged. The mode is named in the first
    // argument while Qt still sees the stranger as the sender, so a slot that went by the argument
    // alone would give itself away.
    void ptt(QObject *pMode, bool bState);
    void tx(QObject *pMode, bool bState);
    void changed(CKovMode *pMode);
    void ch(QChar c);
};

// One colour per span class, so the classes read back from the document.
const char *const kClassColors[][2] = {
    {"classQsoBefore", "#100000"},  {"classNewCall", "#200000"},    {"classNewMult", "#300000"},
    {"classNewCountry", "#400000"}, {"classNotAllowed", "#500000"}, {"classYourCall", "#600000"},
};

// Gives the document one CSS rule per span class. Qt applies a default style sheet to HTML
// inserted afterwards and leaves existing text as it is, so this has to run before any received
// character is drawn.
void setClassStyles(QTextDocument *pDoc)
{
    QString st;
    for (const auto &row : kClassColors)
        st += QStringLiteral(".%1 { color: %2; }\n").arg(QLatin1String(row[0]), QLatin1String(row[1]));
    // This replaces the document's whole default style sheet, so the class colours seen by spansOf
    // are the ones from the table above.
    pDoc->setDefaultStyleSheet(st);
}

// "text=class" of every fragment drawn in a class colour, in order.
QStringList spansOf(const QTextDocument *pDoc)
{
    QStringList l;
    // A fragment is a run of characters in one format. Two equal calls therefore give two entries
    // as long as something uncoloured, such as the blank between them, separates them.
    for (QTextBlock b = pDoc->begin(); b.isValid(); b = b.next()) {
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            // QColor::name() gives "#rrggbb", the same form as the table, so plain text comparison
            // works. Text without a foreground brush reads as black, "#000000", which is not in
            // the table.
            const QString stColor = it.fragment().charFormat().foreground().color().name();
            for (const auto &row : kClassColors) {
                if (stColor == QLatin1String(row[1]))
                    l << it.fragment().text() + QLatin1Char('=') + QLatin1String(row[0]);
            }
        }
    }
    return l;
}

// Returns the entries added after a count taken earlier. It relies on the trace only growing
// between the two readings: when a line end moves the trace into the log buffer, the old count no
// longer fits.
QStringList since(const QStringList &l, int iFrom)
{
    return l.mid(iFrom);
}

} // namespace

// Each test builds its own view, as a rule on a mode from the prepared plug-in folder, and drives
// it through direct slot calls, the test mode's command codes or a fake device. Results are read
// back from the mode's operation list, the view's trace, the document and the lists kept by the
// fake main window. The plug-ins are loaded once for the whole run; the fakes are new for each
// test.
class TestRxView : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void bindingOrderOfWeakSignalMode();
    void switchTraceAndOrder();
    void sameNameChangesNothingButPauses();
    void libraryWithoutInitHostsNothing();
    void corruptLibraryShowsInfo();
    void switchRefusedWhileReceiving();
    void kindFlags_data();
    void kindFlags();
    void receivedBlocks_data();
    void receivedBlocks();
    void dialFrequencyAndBand();
    void catSettingsCommandsInOrder();
    void deleteModeRestoresTextView();
    void slotsIgnoreEverySenderButTheMode();
    void pttStaysOnUntilTheOutputHasPlayed();
    void transmitSupplySurvivesSwitchesAndTune();
    void contractSlotsDeclared();

    void repeatedBindingConnectsOnce();
    void temporaryFeedSurvivesRebinding();
    void createInputDeviceTitles_data();
    void createInputDeviceTitles();
    void releasedDeviceLeavesNone();

    void receivedText_data();
    void receivedText();
    void receivedMarkupStaysText();
    void statusMarkers_data();
    void statusMarkers();
    void logBufferFoldsLineEnds();
    void sentTextIsBold();
    void exchangePieces_data();
    void exchangePieces();

    void checkCall_data();
    void checkCall();
    void weakSignalLogData_data();
    void weakSignalLogData();
    void modeMacrosFollowTheWindowsMode();

private:
    // Holds the "user" and "plugins" folders. It lives as long as the test object, because mode
    // settings are written into it and libraries are loaded from it during the tests.
    QTemporaryDir m_scratch;
    // Lives from initTestCase to cleanupTestCase, and is asked for its verdict after each test.
    std::unique_ptr<kovatest::MessageRecorder> m_pRecorder;
    // Made anew for each test, so its recorded spots, queries, commands and macro requests start
    // out empty.
    std::unique_ptr<FakeMainServices> m_pMain;
    std::unique_ptr<ScriptedUserPrompt> m_pPrompt;
};

void TestRxView::initTestCase()
{
    // QSignalSpy stores each argument as a QVariant, which needs the type known under its name.
    // The sample blocks carry a short*, and libraryWithoutInitHostsNothing spies on such a signal.
    qRegisterMetaType<short *>("short*");
    m_pRecorder = std::make_unique<kovatest::MessageRecorder>();
    QVERIFY(m_scratch.isValid());
    // This must come before the first view: it sets the user data folder, registers the modes, and
    // then swaps the NOINIT and CORRUPT files behind the registry's back.
    const QString stProblem = rxtest::preparePlugins(m_scratch);
    QVERIFY2(stProblem.isEmpty(), qPrintable(stProblem));
    // SetMode pauses by this time. With 100 switches in transmitSupplySurvivesSwitchesAndTune
    // alone, any real pause would add up; sameNameChangesNothingButPauses sets its own value for a
    // moment.
    CRxView::setModeSwitchPauseMs(0);
    // The band list is replaced by a single 20 m record from 14000 to 14350 kHz. The 14074000 Hz
    // used by checkCall lies inside it, as 14074 kHz.
    BandRecord r20;
    r20.bandName = QStringLiteral("20m");
    r20.modeName = QStringLiteral("ALL");
    r20.startFq = 14000;
    r20.endFq = 14350;
    allBandsList = {r20};
}

// Runs before each test, so both fakes are in place by the time a test builds its first view.
void TestRxView::init()
{
    m_pMain = std::make_unique<FakeMainServices>();
    m_pPrompt = std::make_unique<ScriptedUserPrompt>();
}

// The views are locals of the test functions and are gone by now, so the fakes outlive them. The
// message check comes last and so also covers what was logged while the fakes were taken down.
void TestRxView::cleanup()
{
    m_pPrompt.reset();
    m_pMain.reset();
    m_pRecorder->check();
}

void TestRxView::cleanupTestCase()
{
    m_pRecorder.reset();
}

// Compares the complete list of 18 operations, so a call too many, one missing or two swapped all
// fail. On a failure the recorded codes are printed as numbers.
void TestRxView::bindingOrderOfWeakSignalMode()
{
    CRxView view(nullptr, QStringLiteral("FT8"));
    CKovMode *pMode = view.mode();
    QVERIFY(pMode);
    // No settings file yet and no input device: no loadSettings, no rates
    // (the settings load names the mode in its debug line). The last call is
    // the construction's drain of the receive queue.
    // The description twice: the settings load's debug line and its trace line.
    // The styles that follow the load hand over shift, state colours and
    // station parameters once more.
    const QList<int> expected {TestOp::Description,
                               TestOp::Description,
                               TestOp::InstallControls,
                               TestOp::SetShiftTxEnabled,
                               TestOp::SetShiftTxOptimalAudioFq,
                               TestOp::SetParameter,
                               TestOp::SetParameter,
                               TestOp::SetParameter,
                               TestOp::SetStateColors,
                               TestOp::SubModeName,
                               TestOp::InstallControls,
                               TestOp::SetShiftTxEnabled,
                               TestOp::SetShiftTxOptimalAudioFq,
                               TestOp::SetStateColors,
                               TestOp::SetParameter,
                               TestOp::SetParameter,
                               TestOp::SetParameter,
                               TestOp::IsTxOn};
    // Reading the list also empties it: these are the operations since the mode was created.
    const QList<int> ops = rxtest::takeOps(pMode);
    QStringList stOps;
    for (int i : ops)
        stOps << QString::number(i);
    QVERIFY2(ops == expected, qPrintable(stOps.join(QLatin1Char(' '))));
    QCOMPARE(pMode->m_bShiftTxEnabled, true);
    QCOMPARE(pMode->m_dShiftTxOptimalAudioFq, 1500.0);
    QCOMPARE(view.windowTitle(), QStringLiteral("FT8"));
    QVERIFY(view.isWeakSignal());
    // Own call, locator and band, in that order; the band is still empty.
    QCOMPARE(rxtest::lastParameter(pMode), QString());
    QCOMPARE(pMode->onCommand(TestCmd::LastParameterKind, 0, 0, 0), qint64(KovModeParam::BandName));
    // The construction's line end moved the trace into the log buffer.
    QCOMPARE(view.trace(), QString());
    // The start of the trace has to be read from the log, since view.trace() is already empty.
    // traceLines drops the time: "12:34:56 - InitMode [Mode = FT8]" loses its first 11 characters.
    // Only the first three entries are compared; what follows them is left open.
    const QStringList trace = rxtest::traceLines(rxtest::loggedText(view));
    QCOMPARE(trace.mid(0, 3), (QStringList {QStringLiteral("RxView created [Mode=FT8]"),
                                            QStringLiteral("LoadModeSettings [RxModeFT8 test mode]"),
                                            QStringLiteral("InitMode [Mode = FT8]")}));
}

// Follows one switch from PSK to CW from end to end: the old mode destroyed, names and titles
// updated, the transmit window rebound, and the trace lines in the order in which the steps ran.
void TestRxView::switchTraceAndOrder()
{
    CRxViewDock dock;
    // Created on the heap because the dock becomes the view's parent and deletes it.
    auto *pView = new CRxView(&dock, QStringLiteral("PSK"));
    dock.setWidget(pView);
    // Attached after construction, so the single request counted below is the one made by the
    // switch.
    QSignalSpy cat(pView, &CRxView::signalRXGetCatSettings);
    // A QPointer turns null when its object is destroyed. That proves the old mode was really
    // deleted and not merely unhooked from the view.
    QPointer<CKovMode> pOld = pView->mode();
    QVERIFY(pOld);
    const int iFrom = rxtest::traceLines(pView->trace()).size();
    pView->SetMode(QStringLiteral("CW"));
    QVERIFY(pOld.isNull());
    QVERIFY(pView->mode());
    QVERIFY(pView->isCW());
    QCOMPARE(pView->modeName(), QStringLiteral("CW"));
    QCOMPARE(pView->windowTitle(), QStringLiteral("CW"));
    // The switch activates the window: its dock is marked.
    QCOMPARE(dock.windowTitle(), QStringLiteral("* Rx: CW"));
    QCOMPARE(cat.count(), 1);
    // The transmit window keeps its own pointer to the mode. It has to be the new one, as the old
    // object no longer exists.
    QCOMPARE(pView->txView()->mode(), pView->mode());
    QCOMPARE(since(rxtest::traceLines(pView->trace()), iFrom),
             (QStringList {QStringLiteral("SetMode [Mode = CW]"), QStringLiteral("DeleteMode [Mode = PSK]"),
                           QStringLiteral("Clear"), QStringLiteral("LoadModeSettings [RxModeCW test mode]"),
                           QStringLiteral("InitMode [Mode = CW]")}));
    // The old mode's settings were written when it went.
    QVERIFY(QFile::exists(m_scratch.filePath(QStringLiteral("user/RxModePSK.JSON"))));
    // The dock is the active receive dock after the switch.
    QCOMPARE(g_pFocusedRxDock, &dock);
}

void TestRxView::sameNameChangesNothingButPauses()
{
    CRxView view(nullptr, QStringLiteral("PSK"));
    CKovMode *pMode = view.mode();
    // Throws away the operations of the construction, so that the empty list expected later speaks
    // for SetMode alone.
    rxtest::takeOps(pMode);
    const int iFrom = rxtest::traceLines(view.trace()).size();
    // A pause long enough to measure: the elapsed time shows that SetMode waits even when the name
    // stays the same.
    CRxView::setModeSwitchPauseMs(60);
    QElapsedTimer timer;
    timer.start();
    view.SetMode(QStringLiteral("PSK"));
    const qint64 iElapsed = timer.elapsed();
    // Set back before the first check, because a failing check leaves the function at once and the
    // 60 ms would then slow down the tests that follow.
    CRxView::setModeSwitchPauseMs(0);
    QVERIFY2(iElapsed >= 60, qPrintable(QString::number(iElapsed)));
    QCOMPARE(view.mode(), pMode);
    QCOMPARE(rxtest::takeOps(pMode), QList<int>());
    QCOMPARE(since(rxtest::traceLines(view.trace()), iFrom), QStringList {QStringLiteral("SetMode [Mode = PSK]")});
    // An unregistered name is treated alike.
    view.SetMode(QStringLiteral("NOSUCHMODE"));
    QCOMPARE(view.mode(), pMode);
    QCOMPARE(view.modeName(), QStringLiteral("PSK"));
}

// The library loads but offers no Init, so the old mode goes and none takes its place. The new
// name and the loaded library stay, no message is shown, and the view has to cope with having no
// mode.
void TestRxView::libraryWithoutInitHostsNothing()
{
    CRxView view(nullptr, QStringLiteral("PSK"));
    // Blocks are filtered by channel, so the view is put on the channel of the block sent below.
    view.setChannel(1);
    QPointer<CKovMode> pOld = view.mode();
    view.SetMode(QStringLiteral("NOINIT"));
    QVERIFY(pOld.isNull());
    QCOMPARE(view.mode(), nullptr);
    QCOMPARE(view.modeName(), QStringLiteral("NOINIT"));
    QVERIFY(view.library() && view.library()->isLoaded());
    QCOMPARE(m_pPrompt->m_lEntries.size(), 0);
    QSignalSpy blocks(&view, &CRxView::inputReady);
    short aBlock[4] = {1, 2, 3, 4};
    view.slotRxViewInputReady(1, aBlock, 4, 0);
    // The block is still passed on through inputReady without a mode. Argument 2 of the signal is
    // the sample count, here 4.
    QCOMPARE(blocks.count(), 1);
    QCOMPARE(blocks.at(0).at(2).toInt(), 4);
    // No mode: no transmit samples, which ends the output.
    QCOMPARE(view.getTxSamples(aBlock, 4), 0);
}

// Here loading itself fails. The view ends up with neither mode nor library, its title still reads
// PSK, and one information box lists the search paths followed by the loader's error.
void TestRxView::corruptLibraryShowsInfo()
{
    CRxView view(nullptr, QStringLiteral("PSK"));
    view.SetMode(QStringLiteral("CORRUPT"));
    QCOMPARE(view.mode(), nullptr);
    QCOMPARE(view.library(), nullptr);
    QCOMPARE(view.windowTitle(), QStringLiteral("PSK"));
    QCOMPARE(m_pPrompt->m_lEntries.size(), 1);
    const ScriptedUserPrompt::Entry &e = m_pPrompt->m_lEntries.first();
    QCOMPARE(e.stKind, QStringLiteral("information"));
    QCOMPARE(e.stTitle, QStringLiteral("Info"));
    // Rebuilds the fixed part of the message: each library path on its own line, the program's
    // folder, then "ERROR:". The loader's wording depends on the platform, so the message is
    // checked only for this beginning and for the file name.
    QString stExpected;
    for (const QString &st : QCoreApplication::libraryPaths())
        stExpected += st + QStringLiteral("\r\n");
    stExpected += QCoreApplication::applicationDirPath() + QStringLiteral("\r\nERROR:\r\n");
    QVERIFY2(e.stText.startsWith(stExpected), qPrintable(e.stText));
    QVERIFY(e.stText.size() > stExpected.size()); // the loader's own text follows
    QVERIFY(e.stText.contains(QStringLiteral("CORRUPT.so")));
}

// A second thread holds the receive lock while this one delivers a block and asks for a switch.
// Both calls have to give up instead of waiting: the lock is released only after they return, so a
// blocking call would hang the test.
void TestRxView::switchRefusedWhileReceiving()
{
    CRxView view(nullptr, QStringLiteral("PSK"));
    CKovMode *pMode = view.mode();
    std::atomic<bool> bLocked {false};
    std::atomic<bool> bRelease {false};
    std::thread holder([&] {
        view.receiveLock().lock();
        bLocked = true;
        while (!bRelease)
            std::this_thread::yield();
        view.receiveLock().unlock();
    });
    // Without this wait the calls below could run before the holder has the lock, and they would
    // then simply succeed.
    while (!bLocked)
        std::this_thread::yield();
    const int iFrom = rxtest::traceLines(view.trace()).size();
    // A received block meanwhile is dropped.
    view.setChannel(1);
    short aBlock[2] = {5, 6};
    rxtest::takeOps(pMode);
    // The mode's sample total is compared before and after, so even a single sample getting
    // through would show.
    const qint64 iBefore = pMode->onCommand(TestCmd::RxSamples, 0, 0, 0);
    view.slotRxViewInputReady(1, aBlock, 2, 0);
    QCOMPARE(pMode->onCommand(TestCmd::RxSamples, 0, 0, 0), iBefore);
    view.SetMode(QStringLiteral("CW"));
    // The holder works on a lock that belongs to the view, so it must let go and be joined before
    // the view is destroyed.
    bRelease = true;
    holder.join();
    QCOMPARE(view.mode(), pMode);
    QCOMPARE(view.modeName(), QStringLiteral("PSK"));
    // The request is traced first and the refusal second, with no DeleteMode line between or after
    // them: the switch stopped before it touched the old mode.
    QCOMPARE(since(rxtest::traceLines(view.trace()), iFrom),
             (QStringList {QStringLiteral("SetMode [Mode = CW]"), QStringLiteral("SetMode [ Not allowed!]")}));
}

void TestRxView::kindFlags_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<bool>("cw");
    QTest::addColumn<bool>("voice");
    QTest::addColumn<bool>("weak");
    QTest::addColumn<bool>("hell");
    QTest::addColumn<bool>("txDockClosed");
    QTest::newRow("CW") << "CW" << true << false << false << false << false;
    QTest::newRow("PSK") << "PSK" << false << false << false << false << false;
    QTest::newRow("FT8") << "FT8" << false << false << true << false << true;
    // Kinds compare case-insensitively, the transmit dock by substring.
    QTest::newRow("ft8") << "ft8" << false << false << true << false << false;
    QTest::newRow("HELL") << "HELL" << false << false << false << true << false;
    QTest::newRow("SSB") << "SSB" << false << true << false << false << true;
    QTest::newRow("unregistered") << "XYZ" << false << false << false << false << false;
}

// Builds a window per mode name and reads its kind flags. The transmit dock, its view and the
// object names must be there even for XYZ, a name with no mode behind it.
void TestRxView::kindFlags()
{
    QFETCH(QString, mode);
    QFETCH(bool, cw);
    QFETCH(bool, voice);
    QFETCH(bool, weak);
    QFETCH(bool, hell);
    QFETCH(bool, txDockClosed);
    CRxView view(nullptr, mode);
    QCOMPARE(view.isCW(), cw);
    QCOMPARE(view.isVoice(), voice);
    QCOMPARE(view.isWeakSignal(), weak);
    QCOMPARE(view.isHell(), hell);
    QVERIFY(view.txDock());
    // The window is not shown in this test, so isVisible() would be false for every mode.
    // isHidden() tells a closed dock from one that merely waits for its window.
    QCOMPARE(view.txDock()->isHidden(), txDockClosed);
    QCOMPARE(view.txDock()->objectName(), QStringLiteral("TxViewDockWidget"));
    QCOMPARE(view.txView()->objectName(), QStringLiteral("TXView"));
    QCOMPARE(view.objectName(), QStringLiteral("rxView"));
}

// Two rules decide whether a block reaches the mode. The channel must be the view's own, whatever
// dock is active; and data type 1, the replay, also needs the view's dock to be the active one.
// Type 2 shows that other types do not depend on the active dock.
void TestRxView::receivedBlocks_data()
{
    QTest::addColumn<int>("channel");
    QTest::addColumn<int>("dataType");
    QTest::addColumn<bool>("active");
    QTest::addColumn<bool>("reaches");
    QTest::newRow("own channel") << 1 << 0 << false << true;
    QTest::newRow("other channel") << 2 << 0 << true << false;
    QTest::newRow("replay, inactive") << 1 << 1 << false << false;
    QTest::newRow("replay, active") << 1 << 1 << true << true;
    QTest::newRow("other type, inactive") << 1 << 2 << false << true;
}

void TestRxView::receivedBlocks()
{
    QFETCH(int, channel);
    QFETCH(int, dataType);
    QFETCH(bool, active);
    QFETCH(bool, reaches);
    CRxViewDock dock;
    auto *pView = new CRxView(&dock, QStringLiteral("PSK"));
    dock.setWidget(pView);
    pView->setChannel(1);
    // The active dock is set through the global pointer, so the test needs no visible window and
    // no keyboard focus.
    g_pFocusedRxDock = active ? &dock : nullptr;
    CKovMode *pMode = pView->mode();
    short aBlock[8] = {};
    const qint64 iBefore = pMode->onCommand(TestCmd::RxSamples, 0, 0, 0);
    pView->slotRxViewInputReady(channel, aBlock, 8, dataType);
    // The mode keeps a running total, hence the difference: a block counts with all of its 8
    // samples or not at all.
    QCOMPARE(pMode->onCommand(TestCmd::RxSamples, 0, 0, 0) - iBefore, reaches ? 8 : 0);
}

void TestRxView::dialFrequencyAndBand()
{
    CRxView view(nullptr, QStringLiteral("PSK"));
    CKovMode *pMode = view.mode();
    view.SetDialFrequency(14074.5);
    QCOMPARE(rxtest::lastParameter(pMode), QStringLiteral("14074.5"));
    QCOMPARE(pMode->onCommand(TestCmd::LastParameterKind, 0, 0, 0), qint64(KovModeParam::DialFrequencyKHz));
    QVERIFY(view.trace().contains(QStringLiteral("SetDialFrequency [SetDialFrequency = 14074.5]")));
    // A change of exactly 1 kHz is no change.
    rxtest::takeOps(pMode);
    // The step from 14074.5 to 14075.5 is exactly 1.0, which is not more than the threshold. The
    // mode hears nothing and the view keeps 14074.5 as its frequency.
    view.SetDialFrequency(14075.5);
    QCOMPARE(rxtest::takeOps(pMode), QList<int>());
    QCOMPARE(view.dialFrequency(), 14074.5);
    view.SetDialFrequency(1296000.0);
    // The text has six significant digits in general format. 14074.5 just fits, while 1296000 has
    // seven digits before the point and so turns into exponent form.
    QCOMPARE(rxtest::lastParameter(pMode), QStringLiteral("1.296e+06"));

    view.SetBand(QStringLiteral("20m"));
    QCOMPARE(rxtest::lastParameter(pMode), QStringLiteral("20m"));
    QCOMPARE(pMode->onCommand(TestCmd::LastParameterKind, 0, 0, 0), qint64(KovModeParam::BandName));
    rxtest::takeOps(pMode);
    // The whole trace is compared, so a repeated band may leave neither a trace line nor a call on
    // the mode.
    const QString stTrace = view.trace();
    view.SetBand(QStringLiteral("20m"));
    QCOMPARE(view.trace(), stTrace);
    QCOMPARE(rxtest::takeOps(pMode), QList<int>());
}

// Hands over a pitch of 650 with the lower sideband chosen and checks which commands reach the
// mode, and in what order. Entries of 1000 and above are onCommand calls: 1000 plus the command
// code.
void TestRxView::catSettingsCommandsInOrder()
{
    CCatSettings settings;
    settings.m_iCwPitch = 650;
    settings.m_bCwInLSB = true;
    {
        CRxView view(nullptr, QStringLiteral("CW"));
        // Empties the list of operations left by the construction, so that the next reading holds
        // just those caused by the settings.
        rxtest::takeOps(view.mode());
        view.slotRXSetCatSettings(nullptr, settings);
        QCOMPARE(rxtest::takeOps(view.mode()),
                 (QList<int> {1000 + int(KovModeCmd::CwPitch), 1000 + int(KovModeCmd::CwLowerSideband),
                              1000 + int(KovModeCmd::CwUpperSideband),
                              // the transmit window passes the sideband on once more
                              1000 + int(KovModeCmd::CwLowerSideband)}));
        QCOMPARE(view.mode()->onCommand(TestCmd::CwPitch, 0, 0, 0), 650);
    }
    // Without a mode nothing happens, not even for the transmit window.
    CRxView none(nullptr, QStringLiteral("NOINIT"));
    none.slotRXSetCatSettings(&none, settings);
    QCOMPARE(none.txView()->mode(), nullptr);
}

// After the mode is deleted the window must show an empty receive text again, even though the mode
// had replaced the central widget with one of its own.
void TestRxView::deleteModeRestoresTextView()
{
    CRxView view(nullptr, QStringLiteral("PSK"));
    // A mode that put its own window in the centre takes it along.
    auto *pOwn = new QWidget;
    // QMainWindow owns its central widget and disposes of the previous one here. The text view
    // found at the end must therefore be a newly made one.
    view.setCentralWidget(pOwn);
    // The widget is also the connection's context object. If the window deletes it first, the
    // connection goes with it and the lambda cannot delete it a second time.
    connect(view.mode(), &QObject::destroyed, pOwn, [pOwn] { delete pOwn; });
    view.DeleteMode(true);
    QCOMPARE(view.mode(), nullptr);
    // qobject_cast gives null for any other kind of widget, so this also checks the type of what
    // is now in the centre.
    auto *pText = qobject_cast<CRxViewTextEdit *>(view.centralWidget());
    QVERIFY(pText);
    QVERIFY(pText->document()->isEmpty());
}

// The slots go by who sent the signal, not by which mode the arguments name. First a foreign
// object and a direct call are tried and must leave no mark; then the hosted mode itself must get
// through.
void TestRxView::slotsIgnoreEverySenderButTheMode()
{
    CRxView view(nullptr, QStringLiteral("PSK"));
    // The hub is one instance shared by the whole program, so a state relayed by this view shows
    // up in this spy.
    QSignalSpy sendState(CManagerSlotSignal::instance(), &CManagerSlotSignal::signalSSSendState);
    Stranger stranger;
    connect(&stranger, &Stranger::ptt, &view, &CRxView::slotModePTTChanged);
    connect(&stranger, &Stranger::tx, &view, &CRxView::slotModeTxChanged);
    connect(&stranger, &Stranger::ch, &view, &CRxView::slotCharReceived);
    const QString stTrace = view.trace();
    // The stranger names the hosted mode, but is not it.
    emit stranger.ptt(view.mode(), true);
    emit stranger.tx(view.mode(), true);
    emit stranger.ch(QLatin1Char('#'));
    // Received characters wait in a queue. Without this call a wrongly accepted '#' would still be
    // sitting there and the check below would prove nothing.
    view.processRxQueues();
    QCOMPARE(view.trace(), stTrace);
    QCOMPARE(sendState.count(), 0);
    QVERIFY(!rxtest::loggedText(view).contains(QLatin1Char('#')));
    // A direct call is no mode either.
    view.slotModePTTChanged(view.mode(), true);
    // In a direct call Qt's sender() is null, so the slot does nothing even though the mode passed
    // in is the right one.
    QCOMPARE(view.trace(), stTrace);

    // The mode itself: PTT and transmit state, relayed to the hub.
    view.setModeTx(1);
    QVERIFY(view.IsModeTransmitting());
    QVERIFY(view.trace().endsWith(QStringLiteral(" - SetPTT [State = On]\r\n")));
    QCOMPARE(sendState.count(), 1);
    QCOMPARE(sendState.at(0).at(1).toBool(), true);
    view.setModeTx(0);
    // The trace spells the off state "Of". The releases counter in
    // pttStaysOnUntilTheOutputHasPlayed looks for the same text.
    QVERIFY(view.trace().endsWith(QStringLiteral(" - SetPTT [State = Of]\r\n")));
    QCOMPARE(sendState.count(), 2);
}

// When the mode ends a transmission, the last sound still sits in the device's buffer. The radio
// must stay keyed until it has been played and be released soon after. The cases cover a plain
// end, a new keying that cancels the waiting release, and a mode that goes away meanwhile.
void TestRxView::pttStaysOnUntilTheOutputHasPlayed()
{
    // A device that holds a quarter of a second, as a sound server does.
    FakeFactoryScope fake;
    FakeCard &card = fake.factory.card;
    // At 48 kHz, mono and two bytes a sample, the card plays 96000 bytes a second. A period of
    // 1920 bytes is 20 ms, and the buffer of 24000 bytes is 250 ms.
    card.periodBytes = 1920;
    card.bufferBytes = 24000;
    SoundDevices reg({}, {rxtest::monoOutputCard()});
    SoundDeviceInfo *pOut = rxtest::outputAt48k(reg);
    QVERIFY(pOut);
    CRxView view(nullptr, QStringLiteral("PSK"));
    // The first argument is the input device, and there is none here: only the output is opened.
    view.SetOutputDevice(nullptr, pOut);
    QVERIFY(view.audioOut()->isRunning());
    // Counts the releases in the whole trace so far, so the checks compare it with a count taken
    // just before instead of expecting a fixed number.
    const auto releases = [&view] { return view.trace().count(QStringLiteral(" - SetPTT [State = Of]")); };
    // A few characters sent; once the mode has handed over the last of them
    // (three blocks of silence after), the time their last sample leaves the
    // device, still a good part of its buffer ahead.
    const auto send = [&card, &view](const QString &stText) {
        const double dBefore = card.lastSoundPlayedAt();
        view.txView()->AddTxText(stText);
        // Waits for the new text to become audible to the card. After 5 seconds without sound the
        // result is 0, which the caller's loop treats as a failed try.
        if (!QTest::qWaitFor([&] { return card.lastSoundPlayedAt() > dBefore; }, 5000))
            return 0.0;
        double dLast = 0;
        // Reads the time of the last sound until it stays the same for 60 ms, which is three
        // periods of the card. By then the mode has nothing more to send but silence.
        while (card.lastSoundPlayedAt() != dLast) {
            dLast = card.lastSoundPlayedAt();
            QTest::qWait(60);
        }
        return dLast;
    };

    struct Case
    {
        const char *name;
        bool bKeyAgain; // keyed again while the release waits
        bool bModeGoes; // the mode unbound while the release waits
    };
    // The last one unbinds the mode.
    const Case cases[] = {{"the end of a transmission", false, false},
                          {"keyed again before the release", true, false},
                          {"the mode goes before the release", false, true}};
    for (const Case &c : cases) {
        view.setModeTx(1);
        // The mode ends while its last sound is still in the device (sent
        // again when a late test loop let the device play it first).
        double dLastSound = 0;
        // The end must still lie more than 50 ms ahead, or there would be nothing left to wait for
        // and the case would test nothing. The text is sent up to five times to get there.
        for (int iTry = 0; iTry < 5 && !(dLastSound > steadyMsNow() + 50.0); ++iTry)
            dLastSound = send(QStringLiteral("CQ"));
        const int nBefore = releases();
        // Taken before the mode is switched off, so the delay measured from here includes the
        // whole of setModeTx.
        const double dOff = steadyMsNow();
        QVERIFY2(dLastSound > dOff + 50.0, c.name);
        view.setModeTx(0);
        // The device still plays what the mode handed it.
        QVERIFY2(releases() == nBefore, c.name);
        if (c.bModeGoes) {
            // The radio is never left keyed by a mode that has gone.
            view.DeleteMode(true);
            // Checked without any wait: DeleteMode has to release the radio itself, because no
            // mode is left to end the transmission later.
            QVERIFY2(releases() == nBefore + 1, c.name);
            continue;
        }
        if (c.bKeyAgain) {
            view.setModeTx(1);
            // 400 ms is longer than the 250 ms the device can hold, so a release still pending
            // from the first switch-off would have shown up by now.
            QTest::qWait(400);
            QVERIFY2(releases() == nBefore, c.name);
            // The radio still keyed: the last PTT line is the keying (the
            // window also notes the turn of each minute in its trace).
            const QString stTrace = view.trace();
            const int iLast = stTrace.lastIndexOf(QStringLiteral(" - SetPTT ["));
            QVERIFY2(iLast >= 0 && stTrace.midRef(iLast).startsWith(QStringLiteral(" - SetPTT [State = On]")), c.name);
            view.setModeTx(0);
        }
        QElapsedTimer waited;
        waited.start();
        // Polls in steps of 1 ms to keep the measured release time close to the real one. If
        // nothing comes within 2 seconds the loop ends and the count below fails.
        while (releases() == nBefore && waited.elapsed() < 2000)
            QTest::qWait(1);
        const double dReleased = steadyMsNow();
        QVERIFY2(releases() == nBefore + 1, c.name);
        // Not before the last sample has been played (to the millisecond the
        // output counts in), nor for much longer than the device can hold
        // (a quarter of a second; as long again for a late timer).
        qInfo("%s: released %.1f ms after the last sound, %.1f ms after the mode's off", c.name, dReleased - dLastSound,
              dReleased - dOff);
        QVERIFY2(dReleased >= dLastSound - 3.0, c.name);
        // After a second keying this span would include the 400 ms wait above, so the upper limit
        // is not applied to that case.
        if (!c.bKeyAgain)
            QVERIFY2(dReleased - dOff <= 2 * 250.0, c.name);
    }
}

// One thread keeps asking for transmit samples as a sound output would, while the main thread
// switches modes and turns the tuning carrier on and off. The test is about the two sides getting
// along: no crash, no deadlock, and the right state at the end.
void TestRxView::transmitSupplySurvivesSwitchesAndTune()
{
    CRxView view(nullptr, QStringLiteral("PSK"));
    std::atomic<bool> bStop {false};
    std::atomic<int> iPulls {0};
    std::thread playback([&] {
        short aBuffer[256];
        while (!bStop) {
            view.getTxSamples(aBuffer, 256);
            ++iPulls;
        }
    });
    int nTunes = 0;
    for (int i = 0; i < 100; ++i) {
        // The view starts on PSK, and even rounds ask for CW, odd ones for PSK. Every round is
        // thus a real switch, and the last one, 99, ends on PSK.
        view.SetMode(i % 2 ? QStringLiteral("PSK") : QStringLiteral("CW"));
        // Of every five rounds, the first turns the carrier on and the third turns it off. It
        // therefore stays on through the switches of the second and third rounds.
        if (i % 5 == 0) {
            view.slotStartTune(true); // the carrier on across a switch ...
            nTunes += view.isTuning() ? 1 : 0;
        } else if (i % 5 == 2) {
            view.slotStartTune(true); // ... and off again
            QVERIFY(!view.isTuning());
        }
    }
    // Gives a playback thread that started late the chance to make at least ten calls, so the test
    // cannot finish without samples having been asked for.
    while (iPulls.load() < 10)
        std::this_thread::yield();
    // The thread uses the view, so it has to be stopped and joined before the view goes out of
    // scope.
    bStop = true;
    playback.join();
    // Rounds 0, 5, 10 up to 95 make 20 attempts, and each of them must have found the carrier on
    // afterwards.
    QCOMPARE(nTunes, 20);
    QCOMPARE(view.modeName(), QStringLiteral("PSK"));
}

void TestRxView::contractSlotsDeclared()
{
    // Works on the class's static meta object, so no view is needed. An empty list means that none
    // of the slots required by the contract is missing.
    QCOMPARE(rxViewMissingSlots(CRxView::staticMetaObject), QStringList());
    // The plug-in's Init connects its QSO data to the real window.
    CRxView view(nullptr, QStringLiteral("FT8"));
    QSignalSpy calls(&view, &CRxView::signalLogCallChanged);
    // The command takes its arguments as integers, so the texts travel as pointers cast to
    // quint64. Kind 5 is the one that reports a call, as the table in weakSignalLogData_data
    // shows.
    view.mode()->onCommand(TestCmd::EmitLogData, 5, quint64(quintptr("DL1ABC")), quint64(quintptr("")));
    QCOMPARE(calls.count(), 1);
    QCOMPARE(calls.at(0).at(0).toString(), QStringLiteral("DL1ABC"));
}

// ---- sound-device binding -----------------------------------------------

namespace {

// Describes an input device without going through a registry. The key is made from the name and
// "_audio_in", which is what soundInfoKey() is compared with later.
SoundDeviceInfo inputInfo(const QString &stName, int iId, int iChannel, double dRate)
{
    SoundDeviceInfo info;
    info.input = true;
    info.deviceId = iId;
    info.name = stName;
    info.key = stName + QStringLiteral("_audio_in");
    info.channel = iChannel;
    info.sampleRate = dRate;
    return info;
}

// A running total since the mode was created, so callers take the difference between two readings.
qint64 rxSamples(CKovMode *pMode)
{
    return pMode->onCommand(TestCmd::RxSamples, 0, 0, 0);
}

} // namespace

void TestRxView::repeatedBindingConnectsOnce()
{
    CRxView view(nullptr, QStringLiteral("PSK"));
    // The rate has a fraction on purpose: view, mode and trace must all show 12000, with the half
    // dropped.
    SoundDevice device(inputInfo(QStringLiteral("Card"), 3, 1, 12000.5));
    view.SetOutputDevice(&device, nullptr);
    view.SetOutputDevice(&device, nullptr);
    QCOMPARE(view.channel(), 1);
    QCOMPARE(view.deviceIndex(), 3);
    QCOMPARE(view.sampleRate(), 12000);
    QCOMPARE(view.soundInfoKey(), QStringLiteral("Card_audio_in"));
    QCOMPARE(view.mode()->m_iInputDevice, 3);
    QCOMPARE(view.mode()->m_iInputChannel, 1);
    QCOMPARE(view.mode()->onCommand(TestCmd::RxRate, 0, 0, 0), 12000);
    QVERIFY(
        view.trace().contains(QStringLiteral("SetInputDevice [Device = Card; Index = 3; Channel = 1; Rate = 12000]")));
    short aBlock[16] = {};
    const qint64 iBefore = rxSamples(view.mode());
    // One block of 16 samples is sent after two bindings of the same device. Had the second
    // binding connected the signal again, the mode would have counted 32.
    emit device.signalInputReady(1, aBlock, 16, 0);
    QCOMPARE(rxSamples(view.mode()) - iBefore, 16);
}

// The second argument of setInputDevice marks a temporary feed. While one is active, binding
// another device of the view's own changes what ownInputDevice() gives but not where the samples
// come from.
void TestRxView::temporaryFeedSurvivesRebinding()
{
    CRxView view(nullptr, QStringLiteral("PSK"));
    SoundDevice own(inputInfo(QStringLiteral("Own"), 1, 1, 12000));
    SoundDevice kiwi(inputInfo(QStringLiteral("Kiwi"), 2, 1, 12000));
    SoundDevice other(inputInfo(QStringLiteral("Other"), 4, 1, 12000));
    view.setInputDevice(&own, false);
    view.setInputDevice(&kiwi, true);
    QCOMPARE(view.ownInputDevice(), &own);
    QCOMPARE(view.inputDevice(), &kiwi);
    view.setInputDevice(&other, false);
    QCOMPARE(view.ownInputDevice(), &other);
    QCOMPARE(view.inputDevice(), &kiwi);
    short aBlock[8] = {};
    const qint64 iBefore = rxSamples(view.mode());
    // All three devices send on channel 1, which is also the view's channel. So it is the missing
    // connection that keeps these two blocks out, not the channel filter.
    emit own.signalInputReady(1, aBlock, 8, 0);
    emit other.signalInputReady(1, aBlock, 8, 0);
    QCOMPARE(rxSamples(view.mode()), iBefore);
    emit kiwi.signalInputReady(1, aBlock, 8, 0);
    QCOMPARE(rxSamples(view.mode()) - iBefore, 8);
}

// The dock title is cut at its first colon, unless that is the very first character, and then gets
// ": " and the mode name. "2: RTTY" becomes "2" and then "2: PSK", while ":x" stays whole and
// becomes ":x: PSK".
void TestRxView::createInputDeviceTitles_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("expected");
    QTest::newRow("cut at the colon") << "2: RTTY"
                                      << "2: PSK";
    QTest::newRow("leading colon stays") << ":x"
                                         << ":x: PSK";
    QTest::newRow("no colon") << "Rx"
                              << "Rx: PSK";
}

void TestRxView::createInputDeviceTitles()
{
    QFETCH(QString, title);
    QFETCH(QString, expected);
    SoundDevices devices(std::vector<SoundCardEntry> {}, std::vector<SoundCardEntry> {});
    // The global registry is swapped for an empty one and put back at the end. The inner block
    // makes sure the view is gone before that happens.
    SoundDevices *pSaved = g_pSoundDevices;
    g_pSoundDevices = &devices;
    {
        CRxViewDock dock;
        auto *pView = new CRxView(&dock, QStringLiteral("PSK"));
        dock.setWidget(pView);
        // Set after the view has been placed in the dock, so that CreateInputDevice starts from
        // exactly this title.
        dock.setWindowTitle(title);
        // No registry entry of that id: nothing opened, no device in the trace.
        pView->CreateInputDevice(0, 2);
        QCOMPARE(dock.windowTitle(), expected);
        QCOMPARE(pView->ownInputDevice(), nullptr);
        QCOMPARE(pView->channel(), 2);
        QCOMPARE(pView->mode()->m_iInputChannel, 2);
        QVERIFY(pView->trace().contains(
            QStringLiteral("CreateInputDevice [Device = ; Index = 0; Channel = 2; Rate = 12000]")));
        // A negative id changes nothing.
        pView->CreateInputDevice(-1, 5);
        // The call above asked for channel 5 with a device id of -1, and the channel is still 2:
        // the id is looked at before anything is stored.
        QCOMPARE(pView->channel(), 2);
    }
    g_pSoundDevices = pSaved;
}

// Releasing the device clears both the own and the current input. The title "1: PSK" is cut back
// to "1", the tool tip with the card's name goes, and deviceReleased is sent once.
void TestRxView::releasedDeviceLeavesNone()
{
    CRxViewDock dock;
    auto *pView = new CRxView(&dock, QStringLiteral("PSK"));
    dock.setWidget(pView);
    dock.setWindowTitle(QStringLiteral("1: PSK"));
    dock.setToolTip(QStringLiteral("Card"));
    SoundDevice device(inputInfo(QStringLiteral("Card"), 3, 1, 12000));
    pView->setInputDevice(&device, false);
    QSignalSpy released(pView, &CRxView::deviceReleased);
    pView->slotDeviceReleased();
    QCOMPARE(released.count(), 1);
    QCOMPARE(pView->ownInputDevice(), nullptr);
    QCOMPARE(pView->inputDevice(), nullptr);
    QCOMPARE(dock.windowTitle(), QStringLiteral("1"));
    QCOMPARE(dock.toolTip(), QString());
    // Nothing to save without an own device, and no message.
    pView->slotSaveAudioHistory();
    QCOMPARE(m_pMain->m_lCommands, QStringList());
}

// ---- receive text ---------------------------------------------------------

void TestRxView::receivedText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("sp");
    QTest::addColumn<bool>("contest");
    QTest::addColumn<QStringList>("spots"); // calls grabbed as spots
    QTest::addColumn<QString>("grabCall");
    QTest::addColumn<QStringList>("reports");
    QTest::addColumn<QStringList>("exchanges");
    QTest::addColumn<QStringList>("spans"); // "word=class" of every call span, in order

    // Shared by the rows that expect no spots, reports, exchanges or spans.
    const QStringList none;
    QTest::newRow("CQ DX X, s&p") << "CQ DX K1ABC " << true << false << QStringList {"K1ABC"} << "K1ABC" << none << none
                                  << QStringList {"K1ABC=classNewCall"};
    QTest::newRow("CQ X X, s&p") << "CQ K1ABC K1ABC " << true << false << QStringList {"K1ABC", "K1ABC"} << "K1ABC"
                                 << none << none << QStringList {"K1ABC=classNewCall", "K1ABC=classNewCall"};
    // Without s&p the call is still coloured and grabbed for the log; what is missing compared
    // with the first row is the spot.
    QTest::newRow("CQ DX X, no s&p") << "CQ DX K1ABC " << false << false << none << "K1ABC" << none << none
                                     << QStringList {"K1ABC=classNewCall"};
    QTest::newRow("TU X, s&p") << "TU K1ABC " << true << false << QStringList {"K1ABC"} << "K1ABC" << none << none
                               << QStringList {"K1ABC=classNewCall"};
    QTest::newRow("X TEST, s&p") << "K1ABC TEST " << true << false << QStringList {"K1ABC"} << "K1ABC" << none << none
                                 << QStringList {"K1ABC=classNewCall"};
    QTest::newRow("call with CQ is a keyword") << "K1CQ " << true << false << none << "" << none << none << none;
    QTest::newRow("comma stays on grab") << "CQ K1ABC, " << true << false << QStringList {"K1ABC,"} << "K1ABC," << none
                                         << none << QStringList {"K1ABC,=classNewCall"};
    // The line is looked at again at each blank. "5NN K1ABC " has two, and the report stands in
    // the line both times, so 599 is sent twice.
    QTest::newRow("5NN at every blank") << "5NN K1ABC " << false << false << none << "K1ABC"
                                        << QStringList {"599", "599"} << none << QStringList {"K1ABC=classNewCall"};
    QTest::newRow("599-001 outside contest")
        << "599-001 " << false << false << none << "" << QStringList {"599"} << none << none;
    QTest::newRow("599-001 in contest") << "599-001 " << false << true << none << "" << none << none << none;
    // Four blanks give four reports. The first finds no exchange yet, the second and third find
    // 12, and the fourth finds 14, because the last exchange in the line wins.
    QTest::newRow("contest exchange, last wins")
        << "599 12 599 14 " << false << true << none << "" << QStringList {"599", "599", "599", "599"}
        << QStringList {"12", "12", "14"} << none;
    QTest::newRow("worked before and new country")
        << "G4AAA K1ABC " << false << false << none << "K1ABC" << none << none
        << QStringList {"G4AAA=classQsoBefore", "K1ABC=classNewCall"};
    QTest::newRow("own call alone") << "DL9XYZ " << false << false << none << "" << none << none
                                    << QStringList {"DL9XYZ=classYourCall"};
    // This call is missing from the fake's state table, yet it is coloured like one worked before.
    QTest::newRow("unknown state") << "VK2QQ " << false << false << none << "VK2QQ" << none << none
                                   << QStringList {"VK2QQ=classQsoBefore"};
    QTest::newRow("locator is no call") << "JO62 " << false << false << none << "" << none << none << none;
}

// Feeds the text character by character as a mode would, then compares the spots, grabbed call,
// log signals, queries and coloured spans with the row.
void TestRxView::receivedText()
{
    QFETCH(QString, text);
    QFETCH(bool, sp);
    QFETCH(bool, contest);
    QFETCH(QStringList, spots);
    QFETCH(QString, grabCall);
    QFETCH(QStringList, reports);
    QFETCH(QStringList, exchanges);
    QFETCH(QStringList, spans);
    m_pMain->m_bSP = sp;
    m_pMain->m_bContest = contest;
    // State 1 shows as classNewCall and state 0 as classQsoBefore.
    m_pMain->m_states = {{QStringLiteral("K1ABC"), 1}, {QStringLiteral("G4AAA"), 0}};
    CRxView view(nullptr, QStringLiteral("RTTYX")); // no mode: the text comes from the test
    QSignalSpy rst(&view, &CRxView::signalLogRstChanged);
    QSignalSpy exch(&view, &CRxView::signalLogExchChanged);
    auto *pText = qobject_cast<CRxViewTextEdit *>(view.centralWidget());
    QVERIFY(pText);
    setClassStyles(pText->document());
    // A new view already has some text in its document, so the received part is compared from this
    // position on.
    const int iDocStart = pText->toPlainText().size();
    for (const QChar ch : text)
        view.slotCharReceived(ch);
    view.processRxQueues();

    QStringList got;
    for (const QString &st : qAsConst(m_pMain->m_lSpots))
        got << st.section(QLatin1Char('|'), 0, 0);
    QCOMPARE(got, spots);
    // A spot is recorded as fields separated by '|'. The call and the fields 1, 2, 4 and 5 are
    // compared; field 3 is left out.
    for (const QString &st : qAsConst(m_pMain->m_lSpots)) {
        QCOMPARE(st.section(QLatin1Char('|'), 1, 2), QStringLiteral("1|5"));
        QCOMPARE(st.section(QLatin1Char('|'), 4, 5), QStringLiteral("20m|RTTYX"));
    }
    QCOMPARE(view.grabCall(), grabCall);
    QStringList gotRst;
    for (const QList<QVariant> &args : qAsConst(rst))
        gotRst << args.at(0).toString();
    QCOMPARE(gotRst, reports);
    QStringList gotExch;
    for (const QList<QVariant> &args : qAsConst(exch))
        gotExch << args.at(0).toString();
    QCOMPARE(gotExch, exchanges);
    // Every query made for a call must carry the special record id, the own call and the band.
    // Rows that cause no query pass this loop without a check.
    for (const QsoData &q : qAsConst(m_pMain->m_lQueries)) {
        QCOMPARE(q.uiRecId, CRxView::kQsoStateQueryRecIdU);
        QCOMPARE(q.stMyCall, QStringLiteral("DL9XYZ"));
        QCOMPARE(q.stBand, QStringLiteral("20m"));
    }

    // The text reads back as received; every call span shows as its class.
    QCOMPARE(pText->toPlainText().mid(iDocStart), text);
    QCOMPARE(spansOf(pText->document()), spans);
}

// If received text reached the document as HTML, the tags would disappear, "&amp;" would read as
// "&", and the call would turn bold. Both the text and the font weights are therefore checked.
void TestRxView::receivedMarkupStaysText()
{
    CRxView view(nullptr, QStringLiteral("RTTYX"));
    auto *pText = qobject_cast<CRxViewTextEdit *>(view.centralWidget());
    const int iDocStart = pText->toPlainText().size();
    const QString stReceived = QStringLiteral("<b>K1ABC</b> &amp; ");
    for (const QChar ch : stReceived)
        view.slotCharReceived(ch);
    view.processRxQueues();
    QCOMPARE(pText->toPlainText().mid(iDocStart), stReceived);
    for (QTextBlock b = pText->document()->begin(); b.isValid(); b = b.next()) {
        for (auto it = b.begin(); !it.atEnd(); ++it)
            QVERIFY2(it.fragment().charFormat().fontWeight() <= QFont::Normal, qPrintable(it.fragment().text()));
    }
}

// Bit 1 puts a <SOM> line and bit 2 an <EOM> line into the text; with both set, the end wins. Bit
// 4 clears the line. The marker goes before a letter that carries it, but after a blank, as
// "marker after a word" shows. The leading line end in most rows is what a new view already holds.
void TestRxView::statusMarkers_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("statusAt"); // index of the character with the status
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("shown"); // the document's text afterwards
    QTest::addColumn<bool>("clearNote");
    QTest::newRow("start of message") << "AB" << 1 << 1 << "\nA\n<SOM>\nB" << false;
    QTest::newRow("end of message") << "AB" << 1 << 2 << "\nA\n<EOM>\nB" << false;
    QTest::newRow("both: end only") << "AB" << 1 << 3 << "\nA\n<EOM>\nB" << false;
    QTest::newRow("marker after a word") << "A " << 1 << 1 << "\nA \n<SOM>\n" << false;
    // The blank at index 5 carries the clear bit, so the call before it is gone and only the blank
    // itself remains.
    QTest::newRow("clear on a blank") << "K1ABC " << 5 << 4 << " " << true;
    QTest::newRow("other bits ignored") << "AB" << 1 << 8 << "\nAB" << false;
    // The empty character a mode starts a message with has no glyph.
    QTest::newRow("empty character starts a message")
        << QString(QChar(0)) + QStringLiteral("AB") << 0 << 1 << "\n\n<SOM>\nAB" << false;
    QTest::newRow("empty character inside a word")
        << QStringLiteral("A") + QChar(0) + QStringLiteral("B") << -1 << 0 << "\nAB" << false;
}

void TestRxView::statusMarkers()
{
    QFETCH(QString, text);
    QFETCH(int, statusAt);
    QFETCH(int, status);
    QFETCH(QString, shown);
    QFETCH(bool, clearNote);
    m_pMain->m_states = {{QStringLiteral("K1ABC"), 1}};
    CRxView view(nullptr, QStringLiteral("RTTYX"));
    auto *pText = qobject_cast<CRxViewTextEdit *>(view.centralWidget());
    setClassStyles(pText->document());
    // Just the character at statusAt carries the status bits. A statusAt of -1 matches no index,
    // so all of them get 0.
    for (int i = 0; i < text.size(); ++i)
        view.slotModeDataReceived(text.at(i).unicode(), i == statusAt ? uint32_t(status) : 0u);
    view.processRxQueues();
    QCOMPARE(pText->toPlainText(), shown);
    QCOMPARE(view.trace().contains(QStringLiteral(" - Clear Rx\r\n")), clearNote);
    // A cleared line has no call left to wrap.
    if (clearNote)
        QCOMPARE(spansOf(pText->document()), QStringList());
}

void TestRxView::logBufferFoldsLineEnds()
{
    CRxView view(nullptr, QStringLiteral("RTTYX"));
    const QString stStart = rxtest::loggedText(view);
    // The note waits in the trace until the next line end moves it to the log, which is how it
    // ends up between "AB" and "C".
    view.addLogNote(QStringLiteral("Note"), QStringLiteral("x"));
    // The log keeps seven bits of each character: 0xE9 & 0x7F is 0x69, the letter 'i'. The four
    // line end characters in the middle are folded into one CR LF in the log.
    for (const QChar ch : QStringLiteral("AB\r\n\r\nC\xe9"))
        view.slotCharReceived(ch);
    view.slotCharReceived(QChar(0xC1)); // 0xC1 & 0x7f is 'A'
    view.processRxQueues();
    const QString stAdded = rxtest::loggedText(view).mid(stStart.size());
    QVERIFY2(stAdded.startsWith(QStringLiteral("AB\r\n")), qPrintable(stAdded));
    // One line end for the run, then the trace, then C with the top bits cleared.
    QVERIFY(stAdded.contains(QStringLiteral(" - Note [x]\r\n\r\nCiA")));
    // One line end after "AB" and two after the note.
    QCOMPARE(stAdded.count(QStringLiteral("\r\n")), 3);
    QCOMPARE(view.trace(), QString());
    // The view shows every line end: a CR LF pair leaves an empty line.
    auto *pText = qobject_cast<CRxViewTextEdit *>(view.centralWidget());
    QVERIFY(pText->toPlainText().endsWith(QStringLiteral("AB\n\n\n\nCiA")));
}

void TestRxView::sentTextIsBold()
{
    CRxView view(nullptr, QStringLiteral("PSK"));
    view.setModeTx(1);
    view.slotEchoCharReceived(QLatin1Char('Q'));
    view.processRxQueues();
    auto *pText = qobject_cast<CRxViewTextEdit *>(view.centralWidget());
    QTextCursor c(pText->document());
    // At the end of the document charFormat() describes the character before the cursor, which is
    // the echoed 'Q'.
    c.movePosition(QTextCursor::End);
    QCOMPARE(pText->toPlainText().right(1), QStringLiteral("Q"));
    QCOMPARE(c.charFormat().fontWeight(), int(QFont::Bold));
    QCOMPARE(c.charFormat().foreground().color(), QColor(QStringLiteral("#008080")));
    view.setModeTx(0);
}

// The exchange is split at the dashes and the piece that occurs most often wins. In
// "5NN-12-12-5NN" both come twice, and "12" sorts before "5NN". "--7" splits into two empty pieces
// and "7", so the empty one wins.
void TestRxView::exchangePieces_data()
{
    QTest::addColumn<QString>("exchange");
    QTest::addColumn<QString>("piece");
    QTest::newRow("serial twice") << "001-5NN-001"
                                  << "001";
    QTest::newRow("tie, smallest") << "5NN-12-12-5NN"
                                   << "12";
    QTest::newRow("no dash") << "14"
                             << "14";
    QTest::newRow("empty pieces") << "--7"
                                  << "";
}

void TestRxView::exchangePieces()
{
    QFETCH(QString, exchange);
    QFETCH(QString, piece);
    QCOMPARE(CRxView::mostFrequentPiece(exchange), piece);
}

// ---- call check and weak-signal QSO data ---------------------------------

void TestRxView::checkCall_data()
{
    QTest::addColumn<bool>("showBookMarks");
    QTest::addColumn<QStringList>("spots");
    QTest::newRow("without bookmarks") << false << QStringList();
    QTest::newRow("with bookmarks") << true << QStringList {"DL1ABC|4|6|14074000|20m|FT8"};
}

// The mode asks the window about a call and gets the state back as the return value of its signal.
// The query must hold the frequency in Hz, the band found for it and the mode; a spot is recorded
// just when bookmarks are asked for.
void TestRxView::checkCall()
{
    QFETCH(bool, showBookMarks);
    QFETCH(QStringList, spots);
    m_pMain->m_states = {{QStringLiteral("DL1ABC"), 101}};
    CRxView view(nullptr, QStringLiteral("FT8"));
    const qint64 iResult =
        view.mode()->onCommand(TestCmd::EmitCheckCall, quint64(quintptr("DL1ABC")), 14074000, showBookMarks ? 1 : 0);
    QCOMPARE(iResult, 101);
    QCOMPARE(m_pMain->m_lQueries.size(), 1);
    const QsoData &q = m_pMain->m_lQueries.first();
    QCOMPARE(q.uiFqRx, 14074000u);
    QCOMPARE(q.stBand, QStringLiteral("20m"));
    QCOMPARE(q.stMode, QStringLiteral("FT8"));
    QCOMPARE(q.uiRecId, CRxView::kQsoStateQueryRecIdU);
    // The same record id seen from its signed side: as a 32-bit number it is -20000.
    QCOMPARE(int(q.uiRecId), -20000);
    QVERIFY(q.stateFlags & 2u);
    QCOMPARE(m_pMain->m_lSpots, spots);
    // A call the main window cannot place: state 0.
    QCOMPARE(view.mode()->onCommand(TestCmd::EmitCheckCall, quint64(quintptr("ZZ9ZZ")), 14074000, 0), 0);
}

// Kinds 1 to 3 all set the received report, while 0 and 9 lie outside the known kinds and must
// have no effect. Kinds 7 and 8 act on the main window instead of sending a signal from the view.
void TestRxView::weakSignalLogData_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("effect");
    QTest::newRow("0") << 0 << "";
    QTest::newRow("1") << 1 << "rx -12";
    QTest::newRow("2") << 2 << "rx -12";
    QTest::newRow("3") << 3 << "rx -12";
    QTest::newRow("4") << 4 << "tx -12";
    QTest::newRow("5") << 5 << "call -12";
    QTest::newRow("6") << 6 << "locator -12";
    QTest::newRow("7") << 7 << "clear";
    QTest::newRow("8") << 8 << "save 0";
    QTest::newRow("9") << 9 << "";
}

// The four signals and the main window's commands are collected in a single list, so an effect too
// many fails just like a wrong one.
void TestRxView::weakSignalLogData()
{
    QFETCH(int, kind);
    QFETCH(QString, effect);
    CRxView view(nullptr, QStringLiteral("FT8"));
    QStringList got;
    connect(&view, &CRxView::signalRxRstChanged, this, [&](QString st) { got << QStringLiteral("rx ") + st; });
    connect(&view, &CRxView::signalTxRstChanged, this, [&](QString st) { got << QStringLiteral("tx ") + st; });
    connect(&view, &CRxView::signalLogCallChanged, this, [&](QString st) { got << QStringLiteral("call ") + st; });
    connect(&view, &CRxView::signalLogLocatorChanged, this,
            [&](QString st) { got << QStringLiteral("locator ") + st; });
    view.mode()->onCommand(TestCmd::EmitLogData, quint64(qint64(kind)), quint64(quintptr("-12")),
                           quint64(quintptr("info")));
    // Added after the mode's command has returned, so any entries from the signals come first.
    got << m_pMain->m_lCommands;
    QCOMPARE(got, effect.isEmpty() ? QStringList() : QStringList {effect});
}

// The active macros follow the window's mode: at construction, on a
// switch and when the log bar changes the contest mode; a name the macro
// set list does not know asks for nothing.
void TestRxView::modeMacrosFollowTheWindowsMode()
{
    {
        CRxView view(nullptr, QStringLiteral("CW"));
        QCOMPARE(m_pMain->m_lModeMacros, QStringList {QStringLiteral("CW")});
        view.SetMode(QStringLiteral("PSK"));
        QCOMPARE(m_pMain->m_lModeMacros, (QStringList {QStringLiteral("CW"), QStringLiteral("PSK")}));
        // Changing the contest mode asks for the macros of the current mode again, which makes a
        // third request although the mode is still PSK.
        view.slotSetContestMode(true);
        QCOMPARE(m_pMain->m_lModeMacros.last(), QStringLiteral("PSK"));
        QCOMPARE(m_pMain->m_lModeMacros.size(), 3);
    }
    // Forgets the requests of the first view, so the empty list below speaks for the unknown mode
    // name alone.
    m_pMain->m_lModeMacros.clear();
    CRxView unknown(nullptr, QStringLiteral("NOTAMODE"));
    QVERIFY(m_pMain->m_lModeMacros.isEmpty());
}

// The views are widgets and need the QApplication this macro creates. The .moc include below is
// needed because Stranger and TestRxView declare Q_OBJECT inside a .cpp file.
QTEST_MAIN(TestRxView)
#include "tst_rxview.moc"
