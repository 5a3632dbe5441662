// The main window's macro operations: they hand over to the macro engine,
// the active list's rebuilds come out as the window's signal, the file of
// the default set is remembered when the window goes, and "<SAVE_WAV>"
// reaches every spectrum window by name.

#include "../common/messagerecorder.h"
#include "../common/peertools.h"
#include "../common/pluginfiles.h"
#include "../common/typingprompt.h"
#include "app/mainmacrohost.h"
#include "app/mainwindow.h"
#include "config/settings.h"
#include "contest/globalsettings.h"
#include "logbar/logbar.h"
#include "macros/controlbarex.h"
#include "macros/editmacrodlg.h"
#include "macros/macroengine.h"
#include "macros/macroset.h"
#include "macros/macrosmanager.h"
#include "platform/folders.h"
#include "platform/scriptedprompt.h"
#include "textviews/rxview.h"
#include "textviews/rxviewdock.h"
#include "textviews/txview.h"

#include <QComboBox>
#include <QDockWidget>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QQuickItem>
#include <QQuickView>
#include <QScrollArea>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Stands in for a spectrum window: counts the saves asked of it.
class FakeSpectrum : public QWidget
{
    Q_OBJECT
public:
    using QWidget::QWidget;
    int iSaves = 0;
    Q_INVOKABLE void saveAudioHistoryWav() { ++iSaves; }
};

FakeSpectrum *addSpectrumDock(MainWindow &window, const QString &stName)
{
    auto *pDock = new QDockWidget(stName, &window);
    pDock->setObjectName(QStringLiteral("SpectrumDock"));
    auto *pSpectrum = new FakeSpectrum(pDock);
    pSpectrum->setObjectName(stName);
    pDock->setWidget(pSpectrum);
    window.addDockWidget(Qt::BottomDockWidgetArea, pDock);
    return pSpectrum;
}

// A main window without a logbook or a sound server says so; the test
// watches for everything else.
void allowBareWindow(kovatest::MessageRecorder &recorder)
{
    recorder.allow(QStringLiteral("QSqlQuery::exec: database not open"));
    recorder.allow(QStringLiteral("pa_context_connect() failed"));
}

} // namespace

class TstMainWindowMacros : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void openedMacroFileShowsAfterRebuild();
    void operationsHandOverToTheEngine();
    void controlBarReachesTheFocusedTransmitWindow();
    void modeMacrosFollowTheModeOutsideContests();
    void saveWavReachesEverySpectrum();
    void defaultFileRememberedAtDestruction();
    void macrosReadTheRealLogBar();
    void commandTagsReachTheWindowsSignals();
    void macroBarInItsDock();
    void rightClickEditsABarButton();
    void pluginTagReachesTheRegistry();

private:
    QTemporaryDir m_dir;
};

void TstMainWindowMacros::initTestCase()
{
    QVERIFY(m_dir.isValid());
    setSettingsFile(m_dir.filePath(QStringLiteral("Kova4.ini")));
    Settings settings;
    settings.setValue(QStringLiteral("Personal data/call"), QStringLiteral("DL1TST"));
}

void TstMainWindowMacros::openedMacroFileShowsAfterRebuild()
{
    kovatest::MessageRecorder recorder;
    allowBareWindow(recorder);
    ScriptedUserPrompt prompt;
    MainWindow window;
    QVERIFY(window.macrosManager());
    QCOMPARE(window.macrosManager()->activeMacros().size(), 65);
    QVERIFY(QFile::exists(macrosDir() + QStringLiteral("/Macros.json")));
    QVERIFY(QFile::exists(macrosDir() + QStringLiteral("/smart-input.json")));
    QVERIFY(g_pSmartMacroSet);

    QJsonArray a {QJsonObject {
        {QStringLiteral("Macros_1"), QJsonObject {{QStringLiteral("label"), QStringLiteral("Picked")},
                                                  {QStringLiteral("text"), QStringLiteral("picked text")}}}}};
    const QString stFile = m_dir.filePath(QStringLiteral("picked.json"));
    QFile f(stFile);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(QJsonDocument(a).toJson());
    f.close();

    // What the configuration page's "open macros" does, then the rebuild its
    // callers make.
    QSignalSpy loaded(&window, &MainWindow::signalMacrosLoaded);
    window.macrosManager()->loadMacroSet(stFile, MacroSetDefault);
    QCOMPARE(loaded.count(), 0);
    window.macrosManager()->rebuildActiveMacros();
    QCOMPARE(loaded.count(), 1);
    const auto list = loaded.at(0).at(0).value<QList<SMacro>>();
    QCOMPARE(list.size(), 65);
    QCOMPARE(list.at(0).m_stLabel, QStringLiteral("Picked"));
    QCOMPARE(window.macrosManager()->defaultSet()->fileName(), QStringLiteral("Macros.json"));
    QCOMPARE(prompt.m_lEntries.size(), 0);
}

void TstMainWindowMacros::operationsHandOverToTheEngine()
{
    ScriptedUserPrompt prompt;
    MainWindow window;
    QString st = QStringLiteral("<MYCALL>");
    QVERIFY(window.substituteMacroVariable(st));
    QCOMPARE(st, QStringLiteral("DL1TST"));
    const QList<SMacroPart> parts = window.prepareMacroText(QStringLiteral("cq de <MYCALL><TX>"));
    QCOMPARE(parts.size(), 2);
    QCOMPARE(parts.at(0).text, QStringLiteral("<TX>"));
    QCOMPARE(parts.at(1).text, QStringLiteral("cq de DL1TST") + QChar(26));
    window.macrosManager()->activeMacros()[4].m_stName = QStringLiteral("SIG");
    window.macrosManager()->activeMacros()[4].m_stText = QStringLiteral("73");
    QCOMPARE(window.expandMacroReferences(QStringLiteral("tu <SIG>")), QStringLiteral("tu 73"));
    QCOMPARE(window.splitMacroText(QStringLiteral("<RX>")).at(0).text, QString(QChar(174)));
    QCOMPARE(window.executeMacro(window.macrosManager()->activeMacros().at(4)).at(0).text, QStringLiteral("73"));
    // Without a focused receive window the entries drop what they expand.
    window.slotControlBar(4);
    window.slotRunMacroByName(QStringLiteral("SIG"));
    window.schedulerMacro(QStringLiteral("<TX>"));
    window.runContestKeyMacro(Qt::Key_Asterisk, 0);
    // Until the edit dialog exists nothing is edited.
    QSignalSpy changed(&window, &MainWindow::signalMacroChanged);
    window.slotEditMacro(4);
    QCOMPARE(changed.count(), 0);
}

// A macro button's text reaches the transmit window of the focused receive
// window as its parts; a log-bar value holding tags stays text there.
void TstMainWindowMacros::controlBarReachesTheFocusedTransmitWindow()
{
    ScriptedUserPrompt prompt;
    MainWindow window;
    QDockWidget *pDock = window.createRxView(QStringLiteral("CW"), true, nullptr);
    auto *pRxDock = qobject_cast<CRxViewDock *>(pDock);
    QVERIFY(pRxDock);
    pRxDock->onVisibilityChanged(true, false);
    QCOMPARE(g_pFocusedRxDock, pRxDock);
    CTxView *pTx = pDock->findChild<CRxView *>()->txView();
    QVERIFY(pTx);
    window.logBar()->slotLogCallChanged(QStringLiteral("F5ABC"));
    window.macrosManager()->activeMacros()[7].m_stText = QStringLiteral("<CALL> de <MYCALL> <TX>");
    window.slotControlBar(7);
    // The command waits for the text before it; the text is in the window.
    QTRY_VERIFY(pTx->pendingText().join(QString()).contains(QStringLiteral("F5ABC de DL1TST")));
    // A name from the log bar that looks like a tag is sent as typed and
    // clears nothing.
    window.logBar()->currentQso()->stName = QStringLiteral("<CLEARTX>");
    window.macrosManager()->activeMacros()[8].m_stText = QStringLiteral("op <NAME> tu");
    window.slotControlBar(8);
    QTRY_VERIFY(pTx->pendingText().join(QString()).contains(QStringLiteral("op <CLEARTX> tu")));
    QVERIFY(!pTx->isClearPending());
}

void TstMainWindowMacros::modeMacrosFollowTheModeOutsideContests()
{
    ScriptedUserPrompt prompt;
    MainWindow window;
    QSignalSpy loaded(&window, &MainWindow::signalMacrosLoaded);
    QVERIFY(!window.macrosManager()->modeSet());
    window.slotSetModeToMacros(QStringLiteral("NoSuchMode"), QStringLiteral("sub"));
    QCOMPARE(loaded.count(), 1);
    QVERIFY(window.macrosManager()->modeSet());
    QCOMPARE(window.macrosManager()->modeSet()->fileName(), QStringLiteral("Dummy"));
}

void TstMainWindowMacros::saveWavReachesEverySpectrum()
{
    kovatest::MessageRecorder recorder;
    allowBareWindow(recorder);
    ScriptedUserPrompt prompt;
    MainWindow window;
    FakeSpectrum *pFirst = addSpectrumDock(window, QStringLiteral("SpectrumWidget"));
    FakeSpectrum *pSecond = addSpectrumDock(window, QStringLiteral("SpectrumWidget"));
    FakeSpectrum *pKiwi = addSpectrumDock(window, QStringLiteral("SpectrumWidgetKiwiSDR"));
    QString st = QStringLiteral("<SAVE_WAV>");
    QVERIFY(window.substituteMacroVariable(st));
    QCOMPARE(st, QString());
    QCOMPARE(pFirst->iSaves, 1);
    QCOMPARE(pSecond->iSaves, 1);
    QCOMPARE(pKiwi->iSaves, 0);
    // The window's own spectrum windows are asked as well: they have the
    // slot, so none is logged as missing it.
    int iSpectra = 0;
    for (QWidget *p : window.findChildren<QWidget *>(QStringLiteral("SpectrumWidget")))
        iSpectra += qobject_cast<FakeSpectrum *>(p) ? 0 : 1;
    QVERIFY(iSpectra > 0);
    auto logged = [&] { return recorder.texts("kova.macros").filter(QStringLiteral("no saveAudioHistoryWav")).size(); };
    QCOMPARE(logged(), 0);
    // A widget under that name without the slot is logged, once per save.
    auto *pDock = new QDockWidget(&window);
    auto *pBare = new QWidget(pDock);
    pBare->setObjectName(QStringLiteral("SpectrumWidget"));
    pDock->setWidget(pBare);
    window.addDockWidget(Qt::BottomDockWidgetArea, pDock);
    st = QStringLiteral("<SAVE_WAV>");
    QVERIFY(window.substituteMacroVariable(st));
    QCOMPARE(logged(), 1);
    QCOMPARE(pFirst->iSaves, 2);
}

void TstMainWindowMacros::defaultFileRememberedAtDestruction()
{
    {
        Settings settings;
        settings.remove(QStringLiteral("Macros"));
    }
    {
        ScriptedUserPrompt prompt;
        MainWindow window;
    }
    QCOMPARE(Settings().value(QStringLiteral("Macros/currentMacros")).toString(), QStringLiteral("Macros.json"));
    QVERIFY(!g_pSmartMacroSet);
}

void TstMainWindowMacros::macrosReadTheRealLogBar()
{
    ScriptedUserPrompt prompt;
    MainWindow window;
    auto *pBar = new LogBar;
    CMainMacroHost host(window);
    CMacrosManager manager;
    CMacroEngine engine(manager, host);
    // The window's own log bar answers until another is given.
    QVERIFY(window.logBar());
    QCOMPARE(host.macroLogBar()->currentQso(), window.logBar()->currentQso());
    window.logBar()->currentQso()->stCall = QStringLiteral("OWN");
    QCOMPARE(engine.prepareMacroText(QStringLiteral("<CALL>x")).at(0).text, QStringLiteral("OWNx"));
    window.logBar()->currentQso()->stCall.clear();
    host.setLogBar(pBar);
    QCOMPARE(host.macroLogBar()->currentQso(), pBar->currentQso());
    // The bar's live record is read and, for reports, written.
    pBar->currentQso()->stCall = QStringLiteral("F5ABC");
    pBar->currentQso()->stName = QStringLiteral("<TX><CLEARTX>");
    QList<SMacroPart> parts = engine.prepareMacroText(QStringLiteral("<CALL> de <MYCALL><TX><NAME> <RSTS>"));
    QCOMPARE(parts.size(), 3);
    QCOMPARE(parts.at(1).text, QStringLiteral("F5ABC de DL1TST") + QChar(26));
    // The name is a value: unscannable on its way, as typed once sent.
    QVERIFY(!parts.at(2).text.contains(QLatin1Char('<')));
    QCOMPARE(MacroValue::plain(parts.at(2).text), QStringLiteral("<TX><CLEARTX> 599"));
    QCOMPARE(pBar->currentQso()->stRstSent, QStringLiteral("599"));
    // The bar's default report outside contests.
    QCOMPARE(host.macroLogBar()->defaultRst(QStringLiteral("CW")), pBar->defaultRst(QStringLiteral("CW")));
    QCOMPARE(host.macroLogBar()->isContestActive(), false);
    QCOMPARE(host.macroLogBar()->currentCallState(), -1);
    // A given log bar that goes away leaves the window's.
    delete pBar;
    QCOMPARE(host.macroLogBar()->currentQso(), window.logBar()->currentQso());
    QCOMPARE(engine.prepareMacroText(QStringLiteral("<CALL>x")).at(0).text, QStringLiteral("x"));
}

// The command tags act through the window's signals and its log bar.
void TstMainWindowMacros::commandTagsReachTheWindowsSignals()
{
    ScriptedUserPrompt prompt;
    MainWindow window;
    QList<bool> sp, afc;
    QStringList cat;
    QList<CKovDxData> spots;
    connect(&window, &MainWindow::signalSetSP, this, [&](QObject *pSender, bool b) {
        QCOMPARE(pSender, &window);
        sp << b;
    });
    connect(&window, &MainWindow::signalOnAFC, this, [&](QObject *pSender, bool b) {
        QCOMPARE(pSender, &window);
        afc << b;
    });
    connect(&window, &MainWindow::signalCatSendCatCommand, this,
            [&](QString st, bool bHex) { cat << st + (bHex ? QStringLiteral("/hex") : QStringLiteral("/text")); });
    connect(&window, &MainWindow::signalSendSpotDlg, this, [&](QObject *, CKovDxData d) { spots << d; });

    window.runSingleMacro(QStringLiteral("<SP1>"));
    QVERIFY(window.isSearchAndPounce());
    window.runSingleMacro(QStringLiteral("<S/P>"));
    QVERIFY(!window.isSearchAndPounce());
    QCOMPARE(sp, (QList<bool> {true, false}));
    window.runSingleMacro(QStringLiteral("<AFCOFF>"));
    QCOMPARE(afc, QList<bool> {false});
    window.runSingleMacro(QStringLiteral("<CATCMDHEX:0A3F>"));
    QCOMPARE(cat, QStringList {QStringLiteral("0A3F/hex")});

    window.logBar()->slotLogCallChanged(QStringLiteral("F5ABC"));
    window.logBar()->currentQso()->uiFqRx = 14074500;
    window.runSingleMacro(QStringLiteral("<SENDSPOT>"));
    QCOMPARE(spots.size(), 1);
    QVERIFY(spots.at(0).isValid());
    QCOMPARE(spots.at(0).m_stCall, QStringLiteral("F5ABC"));
    QCOMPARE(spots.at(0).m_iFq, 14074.5);
    QCOMPARE(spots.at(0).spotters().at(0).m_stCallSpotter, QStringLiteral("DL1TST"));
    QCOMPARE(spots.at(0).spotters().at(0).m_stInfo, QStringLiteral("TNX 73"));

    window.runSingleMacro(QStringLiteral("<CLEARQSO>"));
    QVERIFY(window.logBar()->currentQso()->stCall.isEmpty());
    // Without a receive window, a mode or a spectrum the window's tags do
    // nothing, and a spot's mode switches nothing either.
    for (const char *pszTag : {"<AUDIOFQ:1500>", "<SHIFTTOAUDIOFQ:1000>", "<FQ:14070>", "<MODE:PSK63>",
                               "<MODESETTINGS>", "<CLEARRX>", "<WPM:+2>", "<LOCKTX>", "<PLG:Rotor 90>", "<FOO>"})
        window.runSingleMacro(QLatin1String(pszTag));
    window.switchToSpotMode(QStringLiteral("x><SHIFTTOAUDIOFQ:100"));
    QCOMPARE(prompt.m_lEntries.size(), 0);
    // Run style with an empty call: the CQ step.
    const QList<SMacroPart> smart = window.runSmartMacro();
    QVERIFY(!smart.isEmpty());
    QVERIFY(smart.at(0).text == QLatin1String("<INTCQ>") || smart.at(0).text == QLatin1String("<TX>"));
}

// The bar is docked as "ControlBar" and shows the active list; its clicks
// run the macros.
void TstMainWindowMacros::macroBarInItsDock()
{
    ScriptedUserPrompt prompt;
    MainWindow window;
    ControlBarEx *pBar = window.controlBar();
    QVERIFY(pBar);
    auto *pDock = window.findChild<QDockWidget *>(QStringLiteral("ControlBar"));
    QVERIFY(pDock);
    QCOMPARE(pDock->windowTitle(), QStringLiteral("Macros"));
    QCOMPARE(window.dockWidgetArea(pDock), Qt::TopDockWidgetArea);
    auto *pArea = pDock->findChild<QScrollArea *>(QStringLiteral("Sroll_ControlBar"));
    QVERIFY(pArea);
    QCOMPARE(pArea->widget(), pBar);
    QCOMPARE(pBar->macros().size(), 65);
    window.show();
    QTRY_VERIFY(pBar->button(1));
    QCOMPARE(pBar->button(1)->text(), window.macrosManager()->activeMacros().at(0).m_stLabel);

    QSignalSpy loaded(&window, &MainWindow::signalMacrosLoaded);
    window.macrosManager()->defaultSet()->macros()[2].m_stLabel = QStringLiteral("Fresh");
    window.macrosManager()->rebuildActiveMacros();
    QCOMPARE(loaded.count(), 1);
    QCOMPARE(pBar->button(3)->text(), QStringLiteral("Fresh"));

    QDockWidget *pRx = window.createRxView(QStringLiteral("CW"), true, nullptr);
    qobject_cast<CRxViewDock *>(pRx)->onVisibilityChanged(true, false);
    CTxView *pTx = pRx->findChild<CRxView *>()->txView();
    QVERIFY(pTx);
    window.macrosManager()->activeMacros()[13].m_stText = QStringLiteral("clicked <MYCALL>");
    QTest::mouseClick(pBar->button(14), Qt::LeftButton);
    QTRY_VERIFY(pTx->pendingText().join(QString()).contains(QStringLiteral("clicked DL1TST")));
}

// A right click on a bar button opens the edit dialog on the real main
// window; the saved macro reaches the button, the active list and the
// default set's file; a removed one empties the button.
void TstMainWindowMacros::rightClickEditsABarButton()
{
    kovatest::MessageRecorder recorder;
    allowBareWindow(recorder);
    TypingPrompt prompt;
    MainWindow window;
    ControlBarEx *pBar = window.controlBar();
    window.show();
    QTRY_VERIFY(pBar->button(2));
    QSignalSpy changed(&window, &MainWindow::signalMacroChanged);
    QString stCaption;
    bool bComboShown = false;
    prompt.m_fnDialog = [&](QDialog *pDlg) {
        stCaption = pDlg->findChild<QLabel *>(QStringLiteral("label"))->text();
        auto *pScope = pDlg->findChild<QComboBox *>(QStringLiteral("cmbMacroType"));
        bComboShown = !pScope->isHidden();
        // An empty slot: the operator puts it into the default set.
        pScope->setCurrentIndex(pScope->findText(QStringLiteral("Default, for all modes")));
        pDlg->findChild<QLineEdit *>(QStringLiteral("lineEdit"))->setText(QStringLiteral("Edited"));
        pDlg->findChild<QPlainTextEdit *>(QStringLiteral("plainTextEdit"))->setPlainText(QStringLiteral("<TX>edited"));
        QTest::mouseClick(pDlg->findChild<QPushButton *>(QStringLiteral("btnSave")), Qt::LeftButton);
    };
    QTest::mouseClick(pBar->button(2), Qt::RightButton);
    QCOMPARE(stCaption, QStringLiteral("Label for F2"));
    QVERIFY(bComboShown);
    QCOMPARE(pBar->button(2)->text(), QStringLiteral("Edited"));
    QCOMPARE(window.macrosManager()->activeMacros().at(1).m_stText, QStringLiteral("<TX>edited"));
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.at(0).at(0).value<SMacro>().m_iId, 1);
    const QString stFile = macrosDir() + QStringLiteral("/Macros.json");
    QCOMPARE(peer::run(QStringLiteral("jq"), {QStringLiteral("-r"), QStringLiteral(".[1].Macros_2.label"), stFile})
                 .trimmed(),
             QStringLiteral("Edited"));

    // Closed: nothing changes.
    prompt.m_fnDialog = [](QDialog *pDlg) { pDlg->reject(); };
    QTest::mouseClick(pBar->button(2), Qt::RightButton);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(pBar->button(2)->text(), QStringLiteral("Edited"));

    // Removed and confirmed: an empty button.
    prompt.m_bAnswer = true;
    prompt.m_fnDialog = [](QDialog *pDlg) { static_cast<EditMacroDlg *>(pDlg)->slotRemoveCommand(); };
    QTest::mouseClick(pBar->button(2), Qt::RightButton);
    QCOMPARE(changed.count(), 2);
    QCOMPARE(pBar->button(2)->text(), QString());
    QCOMPARE(peer::run(QStringLiteral("jq"), {QStringLiteral("-r"), QStringLiteral(".[1].Macros_2.label"), stFile})
                 .trimmed(),
             QString());
}

// "<PLG:...>" through the real macro engine and the window's macro host
// reaches the plug-in registry of the global settings with the tag's text.
void TstMainWindowMacros::pluginTagReachesTheRegistry()
{
    kovatest::MessageRecorder recorder;
    allowBareWindow(recorder);
    ScriptedUserPrompt prompt;
    // A window without a logbook: the registry cannot store the record,
    // and keeps it all the same.
    recorder.allow(QStringLiteral("QSqlQuery::prepare: database not open"));
    MainWindow window;
    SPluginRecord record;
    record.stPathFileName = kovatest::writePlugin(QStringLiteral("rotor.qml"),
                                                  "// Plugin for Kova4\n//Name:Rotor\nimport QtQuick 2.5\nItem {\n"
                                                  "  objectName: 'rotor'\n  property string last: ''\n"
                                                  "  function runCmd(text) { last = text; return true }\n}\n");
    QVERIFY(globalSettings->checkPluginFile(record));
    record.stAliasName = QStringLiteral("Rotor");
    globalSettings->updatePlugin(record);
    // The first tag starts the plug-in, the second reaches its runCmd with
    // the tag's whole text.
    window.runSingleMacro(QStringLiteral("cq <PLG:Rotor 90 10> de"));
    const SPluginRecord *pRecord = globalSettings->pluginRecord(QStringLiteral("Rotor"));
    QVERIFY(pRecord && pRecord->bLoaded && pRecord->pView);
    window.runSingleMacro(QStringLiteral("cq <PLG:Rotor 90 10> de"));
    QObject *pItem = pRecord->pView->rootObject()->findChild<QObject *>(QStringLiteral("rotor"));
    QVERIFY(pItem);
    QCOMPARE(pItem->property("last").toString(), QStringLiteral("Rotor 90 10"));
    QCOMPARE(window.findChildren<QDockWidget *>(QStringLiteral("pluging_window")).size(), 1);
    QCOMPARE(prompt.m_lEntries.size(), 0);
}

QTEST_MAIN(TstMainWindowMacros)
#include "tst_mainwindowmacros.moc"
