#pragma once

#include "app/hub/mainservices.h"
#include "app/kovmainwindow.h"
#include "cluster/kovdxdata.h"
#include "config/generalsettings.h"
#include "config/personaldata.h"
#include "modehost/portaudiosession.h"

#include <QMap>
#include <QPointer>
#include <QString>

class CBandsWidget;
class CCatTitleBar;
class CKovDxDataContainer;
class CQsoStatisticBar;
class CRxView;
class CdxClusterBar;
class EarthView;
class LogBar;
class QSettings;
class SpectrumWidget;
class CMainStatusBar;
class CSearchCallBookData;
class CUdpService;
class StatusPaneTime;
class CContestMode;
class CGlobalSettings;
class QDockWidget;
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
    // No contest engine runs in the main window yet.
    const PersonalData &personalData() const { return m_personalData; }
    bool isFirstInstallation() const { return m_bFirstInstallation; }

    // The own call: the personal data's (a running contest's call joins it
    // with the contest engine).
    QString myCall() const override { return m_personalData.call; }
    QString currentModeName() const override { return m_stCurrentModeName; }
    QString myLocator() const override { return m_personalData.stLocator; }
    bool shiftTxEnabled() const override { return m_generalSettings.m_bShiftTxEnabled; }
    double shiftTxOptimalAudioFq() const override { return m_generalSettings.m_dShiftTxOptimalAudioFq; }
    // A contest runs while its engine exists.
    bool isContestRunning() const override { return m_pContestMode != nullptr; }
    bool isSearchAndPounce() const override { return m_bSP; }
    void setSearchAndPounce(bool bOn) { m_bSP = bOn; }
    // No log bar yet: no band.
    QString currentQsoBand() const override { return QString(); }
    QMap<uint, int> getQsoStates(const QList<QsoData> &list) override;
    void addQsoSpot(const QsoData &qso, int iState, int iSource) override;
    bool isExchValid(const QString &stExchange) override;
    double myLongitude() const override { return m_personalData.longitude; }
    double myLatitude() const override { return m_personalData.latitude; }
    // No log bar yet: nothing to focus.
    void focusLogBar() override {}
    void statusMessage(const QString &stText) override;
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
    // The fixed panels, each in its dock (see mainwindow_docks.cpp).
    LogBar *createLogBarDock();
    CdxClusterBar *createDxClusterDock();
    CQsoStatisticBar *createQsoStatisticDock();
    EarthView *createEarthMapDock();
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
    void restorePanelGeometry();
    void focusFirstRxView();
    void savePanels();
    void toggleKiwiSpectrum() override;
    void showNoSoundDeviceMessage(QWidget *pParent);
    static int noSoundDeviceDelayMs();
    // Tests open several windows in one process; each may have its first
    // show.
    static void resetFirstShowForTest();
    LogBar *logBar() const { return m_pLogBar; }

    CMainStatusBar *mainStatusBar() const { return m_pStatusBar; }
    CUdpService *udpService() const { return m_pUdpService; }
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

signals:
    void signalAudioFqChanged(QObject *sender, double rxFq);
    void signalSetFocusTxView(QObject *sender);
    void signalStopFocusTxView(QObject *sender);
    void signalClearFocusTxView(QObject *sender);
    void signalOnAFC(QObject *sender, bool state);
    void signalChangeReversePaddle(QObject *sender);
    // Queued: the personal data page opens once the event loop runs.
    void signalShowPersonalDataDialog();
    void signalShowImport32Dialog();
    void signalSendSpotDlg(QObject *sender, CKovDxData dxData);
    // Tunes the station to a spot.
    void signalDxFqChanged(CKovDxData spot);

public slots:
    // Runs the personal data page; on a first installation the import of
    // the older edition's logs is offered next.
    void slotShowPersonalDataDialog();
    // On a first installation: offers the older edition's logs for import
    // (mainwindow_dialogs.cpp); the first-installation mark ends here.
    void slotShowImport32Dialog();
    // The settings table viewer, modal, on the logbook database.
    void slotQuorvelSettings();
    // Takes new personal data and moves the map's centre and the home
    // position to it.
    void slotPersonalData(const PersonalData &data);
    // A spot chosen on the map: tunes to it (the frequency follows the
    // active receive window's mode once receive windows have spectra).
    void slotDxSelected(CKovDxData spot);
    // A further spectrum window, from the first one's saved group.
    void slotAddSpectrum();
    // The log bar's QSO; nothing until the log bar exists.
    void clearQSO() override {}
    void saveQSO(bool) override {}

    // The status bar's commands; their windows come with their areas.
    void slotCreateRxView(const QString &stModeName, QWidget *pSpectrum);
    void slotShowExtentions();
    void slotView();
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

protected:
    bool eventFilter(QObject *pWatched, QEvent *pEvent) override;
    void timerEvent(QTimerEvent *pEvent) override;
    void closeEvent(QCloseEvent *pEvent) override;
    void showEvent(QShowEvent *pEvent) override;

private:
    // Construction, in order (mainwindow.cpp).
    void createServices();
    void logPendingSqlUpdates();
    void connectHub();
    void createSoundDevices();
    void loadProgramData();
    void setUpWindow();
    void createStatusBar();
    // The import prompt on the "*.log" files of the older edition's user
    // data folder, when there are any (mainwindow_dialogs.cpp).
    void importOlderEditionLogs();

    // Teardown steps (mainwindow_teardown.cpp).
    static const STeardownStep *teardownSteps(int *pCount);
    bool always() const { return true; }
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

    // Docks (mainwindow_docks.cpp).
    QWidget *lastDockChild(const QString &stName) const;
    void connectRxViewToSpectrum(CRxView *pView, SpectrumWidget *pSpectrum);
    QList<SpectrumWidget *> spectraShowing(CRxView *pView) const;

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
    LogBar *m_pLogBar = nullptr;
    QDockWidget *m_pLogBarDock = nullptr;
    CdxClusterBar *m_pDxClusterBar = nullptr;
    CQsoStatisticBar *m_pQsoStatisticBar = nullptr;
    QMap<QString, QPointer<CCatTitleBar>> m_mapCatBars;
    bool m_bFirstInstallation = false;
    bool m_bSP = false; // search-and-pounce operation
    int m_tmID = 0;
    // Initialised before the sound device registry is built, terminated
    // after it is deleted.
    PortAudioSession m_portAudio;
};
