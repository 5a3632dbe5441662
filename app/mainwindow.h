#pragma once

#include "app/hub/mainservices.h"
#include "app/kovmainwindow.h"
#include "cluster/kovdxdata.h"
#include "config/generalsettings.h"
#include "config/personaldata.h"
#include "macros/macro.h"
#include "modehost/portaudiosession.h"
#include "services/extentioncheck.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QList>
#include <QMap>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>

class CBandsWidget;
class CConfigurationPage;
class CConfigDialogHost;
class CDlgQuorvelConfig;
class MainSpectrumHost;
class CCatTitleBar;
class CKovDxDataContainer;
class CMacroEngine;
class ControlBarEx;
class CMacrosManager;
class CMainMacroHost;
class CQsoStatisticBar;
class CRxView;
class CdxClusterBar;
class CSpotContestAdapter;
class EarthView;
class GlobalKeySource;
class LogBar;
class QSettings;
class SpectrumWidget;
class CMainStatusBar;
class CSearchCallBookData;
class CUdpService;
class StatusPaneTime;
class CContestMode;
class CSessionExtention;
class CReminderBoxes;
class Scheduler;
class CGlobalSettings;
class QDockWidget;
class QScrollArea;
class QQuickView;
class QTranslator;
class Settings;

// The program's main window and the owner of the running system. The entry
// point constructs exactly one (an automatic object without a parent); the
// constructor publishes it, and everything else reaches it through
// instance(). The destructor tears down in a fixed, logged order (a table
// of steps in mainwindow_teardown.cpp).
//
// Threading: GUI thread only.
class MainWindow : public CKovMainWindow, public CMainServices
{
    Q_OBJECT
public:
    explicit MainWindow(QWidget *parent = nullptr);
    ~MainWindow() override;

    // The published main window. When none exists yet, creates one on the
    // heap (in the running program the entry point's window is always
    // published first, so this never makes a second one).
    static MainWindow *instance();
    // Deletes a window that instance() created on the heap; nothing for
    // the entry point's own window.
    static void destroyInstance();

    // The entry point's translators, reloaded by the language switch.
    void setTranslators(QTranslator *pQtTranslator, QTranslator *pProgramTranslator);
    QTranslator *qtTranslator() const { return m_pQtTranslator; }
    QTranslator *programTranslator() const { return m_pProgramTranslator; }

    const SGeneralSettings &generalSettings() const override { return m_generalSettings; }
    const PersonalData &personalData() const { return m_personalData; }
    bool isFirstInstallation() const { return m_bFirstInstallation; }

    // The own call: the contest's "YourCall" while a contest runs (engine
    // loaded and the log bar on its contest page), else the personal data's.
    QString myCall() const override;
    QString currentModeName() const override { return m_stCurrentModeName; }
    QString myLocator() const override { return m_personalData.stLocator; }
    bool shiftTxEnabled() const override { return m_generalSettings.m_bShiftTxEnabled; }
    double shiftTxOptimalAudioFq() const override { return m_generalSettings.m_dShiftTxOptimalAudioFq; }
    // A contest runs while its engine is loaded and the log bar shows its
    // contest page; an engine left from a restore that did not start does
    // not count (mainwindow_contest.cpp).
    bool isContestRunning() const override { return runningContest() != nullptr; }
    bool isSearchAndPounce() const override { return m_bSP; }
    // Emits signalSetSP with the new state.
    void setSearchAndPounce(bool bOn) override;
    void runMacroByName(const QString &stName) override { slotRunMacroByName(stName); }
    void keyDelActivated() override { emit signalKeyDelActivated(); }
    void showContestCallQsos(QObject *pSender, const QList<QsoData> &qsos) override;
    QObject *currentTxView() const override;
    // The band of the log bar's QSO (empty without a log bar).
    QString currentQsoBand() const override;
    const QsoData *logBarQso() const override;
    // A module's mode data: the last mode name told, the log bar QSO's band
    // and frequencies.
    void slotQmlGetModeData(CQmlModeData *modeData) override;
    // The QSO dialog on a copy of the logged QSO; true when it stored a change.
    bool editQso(const QsoData &qso) override;
    CContestMode *contestMode() const override { return runningContest(); }
    // The engine loaded, running or not (null outside a contest).
    CContestMode *loadedContest() const { return m_pContestMode; }
    // The running engine, or null.
    CContestMode *runningContest() const;
    // At start-up, once the window is shown: the contest that ran when the
    // program last closed ("Contest"/"CurrentContest") starts again.
    void restoreContest();
    // The window title: application name, " X64 ", " <own call> " and the
    // running contest's name.
    void updateWindowTitle();
    // The clock's time source (tests inject a fixed moment); the current
    // time when unset.
    void setClock(std::function<QDateTime()> fnNow);
    // The scheduler thread and the add-on checker (null until made).
    Scheduler *schedulerThread() const { return scheduler; }
    CSessionExtention *extentionChecker() const { return m_pCheckExtention; }
    const QList<CExtentionData> &updateList() const { return m_lUpdates; }
    void addWorkedContestQso(const QsoData &qso) override;
    bool logBarSaveFailed() const override { return m_bLogBarSaveFailed; }
    QMap<uint, int> getQsoStates(const QList<QsoData> &list) override;
    void addQsoSpot(const QsoData &qso, int iState, int iSource) override;
    bool isExchValid(const QString &stExchange) override;
    double myLongitude() const override { return m_personalData.longitude; }
    double myLatitude() const override { return m_personalData.latitude; }
    // Activates the log bar and puts the cursor into its first field.
    void focusLogBar() override;
    void statusMessage(const QString &stText) override;
    void lastingStatusMessage(const QString &stText) override;
    // One command tag of a macro that the transmit window did not take
    // (the macro engine acts).
    void runSingleMacro(const QString &stTag) override;
    void setModeMacros(const QString &stModeName) override;
    // With a CW mode in the active receive window: the mode's cut numbers.
    void applyCutNumbers(QString &stText) const;

    // A new receive window in a dock of its own at the top (an empty name
    // takes the current mode name); never null. The binding to a spectrum
    // window comes with the spectrum windows.
    QDockWidget *createRxView(const QString &stModeName, bool bDeleteOnClose, QObject *pSpectrum);
    // The common dock builder: the content in a scroll area ("Sroll_" + the
    // dock's name) in a CKovDockWidget, added to the area; null and nothing
    // added without content.
    QDockWidget *createDock(const QString &stObjectName, const QString &stTitle, Qt::DockWidgetArea area,
                            QWidget *pContent, bool bDeleteOnClose, bool bClosable = true);
    // A parent to make a dock's content in: the viewport of the scroll area
    // of a dock made ahead (closable as told), which createDock of the same
    // name then takes, so that the content is never moved.
    QWidget *dockContentParent(const QString &stObjectName, bool bClosable = true);
    // The fixed panels, each in its dock (see mainwindow_docks.cpp).
    LogBar *createLogBarDock();
    CdxClusterBar *createDxClusterDock();
    CQsoStatisticBar *createQsoStatisticDock();
    EarthView *createEarthMapDock();
    // The contest engine's and the QML plug-in host's docks (a
    // CDlgContestStat frame each; see CMainServices).
    QObject *createContestStatDock(QQuickView *pView, bool bMainContest, const QString &stTitle) override;
    QObject *createPluginDock(QQuickView *pView, const QString &stTitle) override;
    QObject *mainWindowObject() const override;
    QObject *earthViewObject() const override;
    QObject *createProgressWindow() override;
    QByteArray dockGeometry(QObject *pDock) const override;
    void restoreDockGeometry(QObject *pDock, const QByteArray &baGeometry) override;
    // A spectrum window for an input device id (999: the KiwiSDR window);
    // a normal one gets a CAT bar built from the settings' current group.
    QDockWidget *createSpectrumDock(int iInputDeviceId, QSettings *pSettings);
    // A CAT dock for the CAT name from its group of the settings' current
    // group; registered under the name.
    void createCatDock(QSettings *pSettings, const QString &stCatName);
    // Joins the spectrum window and the KiwiSDR window; runs any number of
    // times, leaving one connection of each pair.
    void connectSpectrumWiring();

    // The CAT bar registry: the bar of the name, else the first by name,
    // null when empty; the VFO panel of a CAT dock titled like the widget.
    CCatTitleBar *catTitleBar(const QString &stName) const;
    CBandsWidget *catBandsPanelFor(QWidget *pWidget) const;
    void renameCatTitleBar(const QString &stOldName, const QString &stNewName) override;
    int catBarCount() const { return m_mapCatBars.size(); }

    // The panels at start and at close (see mainwindow_panels.cpp).
    void restorePanels();
    void restoreCatBars();
    void applyFirstStartLayout();
    // The window's size at a first start on a screen with this free area:
    // most of it, so the docks get room for their contents.
    static QSize firstStartSize(const QSize &available);
    // The saved geometry and arrangement; false where none was saved.
    bool restorePanelGeometry();
    // The panels' pass with the window's real size, run once at its first
    // expose, before the first frame.
    void arrangeShownPanels();
    void focusFirstRxView();
    void savePanels();
    void toggleKiwiSpectrum() override;
    void showNoSoundDeviceMessage(QWidget *pParent);
    static int noSoundDeviceDelayMs();
    LogBar *logBar() const { return m_pLogBar; }

    CMainStatusBar *mainStatusBar() const { return m_pStatusBar; }
    StatusPaneTime *timePane() const { return statusPaneTime; }
    CUdpService *udpService() const { return m_pUdpService; }
    QDockWidget *logBarDock() const { return m_pLogBarDock; }
    // The log bar's own wiring, once its dock is built.
    void wireLogBar();
    // A receive window's grabbed call, reports and locator go to the log bar.
    void connectRxViewToLogBar(CRxView *pView);
    CSearchCallBookData *callBookData() const { return pCallBookData; }
    // The world map ("earthView"), in the right dock area; null once its
    // dock is gone.
    EarthView *earthView() const;

    // One step of the ordered teardown: its log line (null for a silent
    // step), whether it applies now, and what it does.
    struct STeardownStep
    {
        const char *pszLog;
        bool (MainWindow::*pApplies)() const;
        void (MainWindow::*pRun)(Settings &settings);
    };

    // Macros (the engine in macros/; these hand over to it).
    CMacrosManager *macrosManager() const override { return m_pMacrosManager.get(); }
    QList<SMacroPart> executeMacro(const SMacro &macro);
    QList<SMacroPart> prepareMacroText(const QString &stText);
    QString expandMacroReferences(const QString &stText);
    QList<SMacroPart> splitMacroText(const QString &stText);
    bool substituteMacroVariable(QString &stText);
    // The contest log bar's keys.
    void runContestKeyMacro(int iKey, int iModifiers);
    // The smart macro's choice for the log bar's QSO.
    QList<SMacroPart> runSmartMacro();
    // The cluster's switch of the focused receive window to a spot's mode
    // (a registered mode name only).
    void switchToSpotMode(const QString &stSpotMode) override;
    // The macro button bar in its dock "ControlBar" (mainwindow_macros.cpp).
    ControlBarEx *createControlBar();
    ControlBarEx *controlBar() const;

    // QSO saving, spot tuning and the general settings (mainwindow_qso.cpp).
    // The general settings' transmit echo.
    bool echoTxEnabled() const { return m_generalSettings.m_bEchoTX; }
    // The dial frequency (kHz) at which a spot (kHz) shows at the audio
    // frequency (Hz): unchanged for "CW", "SSB", "AM", "FM" and the FT and
    // JT modes, else spot + audio on LSB and spot - audio on USB.
    static double dxFrequencyToDial(double dSpotKHz, double dAudioHz, bool bLsb, const QString &stMode);
    // Takes a new record (the configuration dialog's), re-binds the UDP
    // service and hands the record to the log bar; the argument, a copy,
    // writes the record to the ini file as it goes.
    void setGeneralSettings(SGeneralSettings settings);
    // The UDP service closed, set to the general settings' host and port,
    // and bound again only when it is switched on.
    void applyUdpService();

signals:
    // After every rebuild of the active macro list, with all its slots.
    void signalMacrosLoaded(const QList<SMacro> &list);
    // After one active macro was edited and saved.
    void signalMacroChanged(const SMacro &macro);
    void signalAudioFqChanged(QObject *sender, double rxFq);
    void signalSetFocusTxView(QObject *sender);
    void signalStopFocusTxView(QObject *sender);
    void signalClearFocusTxView(QObject *sender);
    void signalOnAFC(QObject *sender, bool state);
    void signalChangeReversePaddle(QObject *sender);
    // Queued: the personal data page opens once the event loop runs.
    void signalShowPersonalDataDialog();
    void signalShowImport32Dialog();
    // The search-and-pounce state changed (and once when the log bar is made).
    void signalSetSP(QObject *sender, bool sp);
    void signalSendSpotDlg(QObject *sender, CKovDxData dxData);
    // A macro's raw CAT command (hexadecimal text when bHex) for the driver
    // of every CAT bar.
    void signalCatSendCatCommand(QString stCommand, bool bHex);
    // Tunes the station to a spot (the spectrum windows take its
    // frequency).
    void signalDxFqChanged(CKovDxData spot);
    // Delete in a field of the contest log bar; twice within a second
    // clears the QSO being entered.
    void signalKeyDelActivated();

public slots:
    // The hub's contest switch (mainwindow_contest.cpp): on cleans up any
    // contest, then asks for one in the contest list; off cleans up and
    // restores the layout from before.
    void slotSetContestMode(QObject *sender, bool bOn);
    // The main contest's dock went: its contest ends, the layout stays.
    void contestDockClosed();
    // Clock, language, scheduler and update notices
    // (mainwindow_notices.cpp).
    void switchLanguage(const QString &stLocale);
    // A reminder of task uiTask: its box, or a count in its open box.
    void schedulerMessage(const QString &stMessage, quint64 uiTask);
    // A scheduler task's macro text for the active receive window.
    void schedulerMacro(const QString &stMacro);
    void schedulerGetExtentions();
    void slotCheckExtFinished(QList<CExtentionData> result);
    // A macro button or function key by slot number.
    void slotControlBar(int iMacro);
    // The active macro of that name, else the name as macro text.
    void slotRunMacroByName(const QString &stName);
    void slotEditMacro(int iIdx);
    // Outside contests the per-mode macros follow the mode.
    void slotSetModeToMacros(const QString &stMode, const QString &stSubMode);
    // The configuration dialog at its personal data page; on a first
    // installation the import of the older edition's logs is offered next.
    void slotShowPersonalDataDialog();
    // On a first installation: offers the older edition's logs for import
    // (mainwindow_dialogs.cpp); the first-installation mark ends here.
    void slotShowImport32Dialog();
    // The settings table viewer, modal, on the logbook database.
    void slotQuorvelSettings();
    // Takes new personal data and moves the map's centre and the home
    // position to it.
    void slotPersonalData(const PersonalData &data);
    // The log bar's QSO: its active page cleared, or saved (an empty call
    // only clears).
    void clearQSO() override;
    void saveQSO(bool bWithEQsl) override;
    // Stores a QSO the log bar saved (through the hub, directly connected):
    // band from the band plan, then the logbook; a stored QSO or a
    // duplicate clears the log bar, a refused one leaves it. Only the log
    // bar's own save clears it: a QSO of the UDP service or a plug-in
    // leaves what the operator typed.
    void slotLogBarSaveQSO(QObject *sender, QsoData &qso);
    // Stores a list of QSOs the UDP service received, in one transaction of
    // the logbook (a record the log holds already is refused, and so is the
    // list when the logbook fails; the service logs each refusal), then
    // announces the stored ones through the hub as saved QSOs.
    void storeUdpQsos(QObject *pSender, QList<QsoData> lQsos);
    // A spot chosen on the map: tunes to it (the frequency follows the
    // active receive window's mode once receive windows have spectra).
    void slotDxSelected(CKovDxData spot);
    // A further spectrum window, from the first one's saved group.
    void slotAddSpectrum();
    // The current mode name.
    void slotModeChanged(const QString &stMode);

    // The status bar's commands; their windows come with their areas.
    void slotCreateRxView(const QString &stModeName, QWidget *pSpectrum);
    void slotShowExtentions();
    // The window's menu of docks and tool bars at the mouse.
    void slotView();
    // The configuration dialog at its first page; the log bar has the focus
    // afterwards.
    void slotShowConfigDialog();
    void searchLog();
    void statistics();
    // Layout files (app/layouts/layoutfiles.h); an empty name asks for the
    // file, or resets to "panels.ini".
    void onLoadLayout(const QString &name);
    void onSaveLayout(const QString &name);
    void onResetLayout(const QString &name);
    void onLoadLayout();
    void onSaveLayout();
    void onResetLayout();

    // The keyboard (mainwindow_keys.cpp): Escape asks the transmit windows
    // to stop, twice within a second to clear; Insert takes the grabbed
    // call; Pause switches the active receive window's transmission.
    void slotEscape();
    void slotDblEscape();
    void slotDel();
    void slotInsert();
    void slotPause();
    void slotTab();
    void slotDebugAlgorithm();
    void slotRestoreLayoutRight();
    void slotRestoreLayoutLeft();
    // A key-down anywhere on the desktop (the global key source's): with
    // "m_bEnableHook" on, Escape while no window of the program is active
    // brings the window to the front with the cursor in the log bar.
    void onGlobalKeyDown(quint32 uiVirtualKey);

    // Country data (mainwindow_country.cpp). Reads the prefix files of the
    // data folder again and mirrors a changed entity list into the logbook;
    // with false it shows the progress dialog and rebuilds the mirror
    // tables too. A call while one runs returns at once.
    void updateCty(bool bSkipInitCtyData);
    // The quiet start-up form: updateCty(true).
    void initCty();
    // Re-checks the countries of the logged QSOs behind the scan's own
    // progress dialog; false in any case.
    bool makeDxCC();

    // Commands (mainwindow_dialogs.cpp): each fixed dock shown when hidden,
    // hidden when shown; the end of the program after a question; a
    // message in the status line for 3 s.
    void slotShowDXCluster();
    void slotShowEarhMap();
    void slotQSOStatistics();
    void slotOnExit(bool bChecked);
    // Slots that other parts connect to by signature text; no action.
    void slotSoundCardConfiguration();
    void slotCallBookSettings();
    void slotQSLServiceSettings();
    void showViewMenu();
    void getTxChar(quint32 &uiChar);
    void slotRxFqNotified(double dFq);
    void slotTxFqNotified(double dFq);
    void inTextChanged();
    void OnCallChanged(QObject *sender, QString stCall);
    void slotTXEcho(bool bOn);
    void slotRunDebugAction();

public:
    // The callbook settings' test: starts a look-up of the call and returns
    // an empty text, or "Callbook is not initialized" without a client.
    QString lookupCallbook(const QString &stCall) override;
    // The debug prompt's value (empty at start, kept for the run).
    QString debugValue() const { return m_stDebugValue; }
    GlobalKeySource *globalKeySource() const { return m_pGlobalKeySource.get(); }

protected:
    bool eventFilter(QObject *pWatched, QEvent *pEvent) override;
    void timerEvent(QTimerEvent *pEvent) override;
    void closeEvent(QCloseEvent *pEvent) override;
    void showEvent(QShowEvent *pEvent) override;
    void changeEvent(QEvent *pEvent) override;

private:
    static constexpr int kMacroDockMinHeight = 22;
    // The window's minimum height, counting the docks added to the top
    // area in this pass that show at the next.
    int minimumHeightWithNewDocks() const;
    // A receive window just added as a row of its own goes beside the newest
    // receive window, or as a tab in front of it, where its row would make
    // the window taller than it is. Gives the dock it is placed by, or null.
    QDockWidget *placeBesideReceiveWindow(QDockWidget *pDock);
    // Once laid out: the new one of a tab pair in front, the width of a row
    // of two shared out.
    void shareRowWidth(QDockWidget *pLeft, QDockWidget *pRight);
    // The widest other dock in the row of this one (mainwindow_panels.cpp).
    QDockWidget *widestRowMate(QDockWidget *pDock) const;
    // The height an upright dock title bar needs for its captions (0 for
    // a title bar across the top), and the pass that gives it to each
    // docked dock as far as the others can spare it.
    static int uprightTitleHeight(const QDockWidget *pDock);
    // The size a dock's scrolled page needs, with the area's frame.
    static QSize pageNeed(const QScrollArea *pArea);
    void keepUprightTitles();
    // Grows a docked dock to that height with room from the other areas.
    void growDockHeight(QDockWidget *pShort, int iHeight);
    // The docks of the other areas that can give pShort height, each with
    // how much, until iMissing is covered.
    QList<QPair<QDockWidget *, int>> heightDonors(QDockWidget *pShort, int iMissing) const;
    // Grows a dock by iMissing where the other areas can spare all of it;
    // false (and nothing changed) where they cannot.
    bool growToPage(QDockWidget *pDock, int iMissing);
    // The first-start arrangement's own step, without the passes that
    // settle it.
    void placeFirstStartDocks();
    // The posted layout requests handled and the window's layout applied.
    void settleLayout();
    // Docked and in sight: not hidden, floating or tabbed behind another.
    bool shownInWindow(const QDockWidget *pDock) const;
    // Widens each dock to its width (at most the window's), taking the
    // width from the widest dock beside it.
    void widenDocks(const QList<QDockWidget *> &lDocks, const QList<int> &lWidths);
    // The docks whose scrolled page is wider than their area get that
    // width, as far as the dock beside them can spare it.
    void fitPagesInRows();
    // The log dock gets at least the size the log bar's page needs: its
    // scroll area asks for none, so a taller page was cut.
    void fitLogDockToPage();
    // Construction, in order (mainwindow.cpp).
    void createServices();
    void connectHub();
    void createSoundDevices();
    void loadProgramData();
    void setUpWindow();
    void createStatusBar();
    void createMacros(); // mainwindow_macros.cpp
    void createScheduler(); // mainwindow_notices.cpp

    // Contest switches (mainwindow_contest.cpp).
    // Back to idle: the contest's dock and engine go (deleted later), the
    // contest macro set is removed.
    void cleanUpContest();
    // Hands the engine its "contestName", starts it and, when it started,
    // enters the running state; false when it did not start.
    bool startLoadedContest();
    void enterRunningState();
    // Without a saved contest layout: the contest's own dock goes into the
    // top row beside the macros' neighbour instead of floating over them.
    void dockContestStatDock();
    void showNormalLogPage();
    void setLogDockTitle(const QString &stTitle);
    // Forgets the engine at once and deletes it once control is back in
    // the event loop.
    void dropContestEngine();
    // Opens the add-on and update dialog when the stored list holds an
    // "sql" entry.
    void checkCriticalUpdates();
    // The import prompt on the "*.log" files of the older edition's user
    // data folder, when there are any (mainwindow_dialogs.cpp).
    void importOlderEditionLogs();

    // Teardown steps (mainwindow_teardown.cpp).
    static const STeardownStep *teardownSteps(int *pCount);
    bool always() const { return true; }
    bool hasScheduler() const { return scheduler != nullptr; }
    bool hasExtentionChecker() const { return m_pCheckExtention != nullptr; }
    void deleteScheduler(Settings &settings);
    void deleteExtentionChecker(Settings &settings);
    void deleteHub(Settings &settings);
    void killClock(Settings &settings);
    void saveContest(Settings &settings);
    void removeRxViewDocks(Settings &settings);
    void stopOpenInputDevices(Settings &settings);
    void removeAllDocks(Settings &settings);
    void deleteSoundDevices(Settings &settings);
    void terminatePortAudio(Settings &settings);
    bool hasCallBook() const { return pCallBookData != nullptr; }
    bool hasTimePane() const { return statusPaneTime != nullptr; }
    bool hasDatePane() const { return statusPaneDate != nullptr; }
    void deleteCallBook(Settings &settings);
    void deleteTimePane(Settings &settings);
    void deleteDatePane(Settings &settings);
    void logDone(Settings &settings);
    QDockWidget *firstRxViewDock() const;
    void clearPanelPointers(Settings &settings);

    // The keyboard (mainwindow_keys.cpp).
    void createShortcuts();
    void installGlobalKeySource();
    void removeGlobalKeySource();
    // Logs once per run that the global Escape is on without a source.
    void noteMissingKeySource();

    // Runs the configuration dialog at a page.
    bool runConfigDialog(int iStartPage);
    // Every configuration dialog, whoever opens it: seeded with the general
    // settings; on Save they are taken between the pages' saves, and the
    // callbook and receive windows follow once it is accepted.
    void prepareConfigDialog(CDlgQuorvelConfig *pDialog);
    void configSaved();
    // The Settings page asks the main window for its layout, the country
    // files and the report builder.
    void connectConfigurationPage(CConfigurationPage *pPage);
    void toggleDock(const char *pszName);

    // Whether a QSO to store came from the log bar or one of its pages.
    bool isLogBarSender(const QObject *pSender) const;

    // Docks (mainwindow_docks.cpp).
    QWidget *lastDockChild(const QString &stName) const;
    void connectRxViewToSpectrum(CRxView *pView, SpectrumWidget *pSpectrum);

    QTranslator *m_pQtTranslator = nullptr;
    QTranslator *m_pProgramTranslator = nullptr;
    CMainStatusBar *m_pStatusBar = nullptr;
    CSearchCallBookData *pCallBookData = nullptr;
    CUdpService *m_pUdpService = nullptr;
    QWidget *statusPaneDate = nullptr;
    StatusPaneTime *statusPaneTime = nullptr;
    QString m_stCurrentModeName;
    PersonalData m_personalData;
    SGeneralSettings m_generalSettings;
    CKovDxDataContainer *m_pDxDataContainer = nullptr;
    CGlobalSettings *m_pGlobalSettings = nullptr;
    CContestMode *m_pContestMode = nullptr; // the running contest; null outside one
    std::unique_ptr<CSpotContestAdapter> m_pSpotContest; // installed for the spot side
    std::unique_ptr<CConfigDialogHost> m_pConfigHost; // installed for the configuration dialog
    QPointer<QDockWidget> m_pContestStatDock; // the main contest's dock
    LogBar *m_pLogBar = nullptr;
    QDockWidget *m_pLogBarDock = nullptr;
    CdxClusterBar *m_pDxClusterBar = nullptr;
    CQsoStatisticBar *m_pQsoStatisticBar = nullptr;
    QMap<QString, QPointer<CCatTitleBar>> m_mapCatBars;
    bool m_bFirstInstallation = false;
    bool m_bSP = false; // search-and-pounce operation
    bool m_bLogBarSaveFailed = false;
    bool m_bAnnouncingStoredQsos = false; // storeUdpQsos tells the hub of QSOs it stored
    int m_tmID = 0;
    std::function<QDateTime()> m_fnNow;
    bool m_bConstructed = false; // the constructor has returned its last step
    bool m_bShownOnce = false; // its first show has been handled
    Scheduler *scheduler = nullptr;
    CReminderBoxes *m_pReminderBoxes = nullptr; // made with the scheduler
    CSessionExtention *m_pCheckExtention = nullptr; // made by the first scheduled check
    QList<CExtentionData> m_lUpdates; // the last check's result
    // Initialised before the sound device registry is built, terminated
    // after it is deleted.
    PortAudioSession m_portAudio;
    // The spectrum windows' way up to this window (registered while it
    // lives).
    std::unique_ptr<MainSpectrumHost> m_pSpectrumHost;
    // Loaded once the mode plug-ins are known; the manager writes its
    // default file name when the window goes.
    std::unique_ptr<CMacrosManager> m_pMacrosManager;
    std::unique_ptr<CMainMacroHost> m_pMacroHost;
    std::unique_ptr<CMacroEngine> m_pMacroEngine;
    QPointer<ControlBarEx> m_pControlBar; // goes with its dock

    // The first press of a double press (Escape, Escape in the log bar,
    // Delete), timed from that press so that a busy event loop cannot
    // stretch the time it allows; the debug prompt's value and the
    // desktop-wide key source (null where the session has none).
    struct SPress
    {
        QElapsedTimer since;
        int iWithinMs = 0;
        // True when this press follows an armed one in time: the pair is
        // then used up; otherwise this press is armed for iMs.
        bool secondOf(int iMs);
    };
    SPress m_escapePress;
    SPress m_delPress;
    QString m_stDebugValue;
    std::unique_ptr<GlobalKeySource> m_pGlobalKeySource;
    // A country data refresh is running (it processes events).
    bool m_bCountryRefreshRunning = false;
};
