#pragma once

#include "app/kovmainwindow.h"
#include "config/generalsettings.h"
#include "modehost/portaudiosession.h"

#include <QString>

class CKovDxDataContainer;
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
class MainWindow : public CKovMainWindow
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

    const SGeneralSettings &generalSettings() const { return m_generalSettings; }
    bool isFirstInstallation() const { return m_bFirstInstallation; }
    QString currentModeName() const { return m_stCurrentModeName; }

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

protected:
    bool eventFilter(QObject *pWatched, QEvent *pEvent) override;
    void timerEvent(QTimerEvent *pEvent) override;

private:
    // Construction, in order (mainwindow.cpp).
    void createServices();
    void connectHub();
    void createSoundDevices();
    void loadProgramData();
    void setUpWindow();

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
    void logDone(Settings &settings);
    QDockWidget *firstRxViewDock() const;

    QTranslator *m_pQtTranslator = nullptr;
    QTranslator *m_pProgramTranslator = nullptr;
    QString m_stCurrentModeName;
    SGeneralSettings m_generalSettings;
    CKovDxDataContainer *m_pDxDataContainer = nullptr;
    CGlobalSettings *m_pGlobalSettings = nullptr;
    bool m_bFirstInstallation = false;
    int m_tmID = 0;
    // Initialised before the sound device registry is built, terminated
    // after it is deleted.
    PortAudioSession m_portAudio;
};
