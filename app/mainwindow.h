#pragma once

#include "app/kovmainwindow.h"
#include "config/generalsettings.h"
#include "modehost/portaudiosession.h"

#include <QString>

class CKovDxDataContainer;
class QTranslator;

// The program's main window and the owner of the running system. The entry
// point constructs exactly one (an automatic object without a parent); the
// constructor publishes it, and everything else reaches it through
// instance(). The destructor tears down in a fixed, logged order.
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

signals:
    void signalAudioFqChanged(QObject *sender, double rxFq);
    void signalSetFocusTxView(QObject *sender);
    void signalStopFocusTxView(QObject *sender);
    void signalClearFocusTxView(QObject *sender);
    void signalOnAFC(QObject *sender, bool state);
    void signalChangeReversePaddle(QObject *sender);

protected:
    void timerEvent(QTimerEvent *pEvent) override;

private:
    void removeAllDocks();
    void stopOpenInputDevices();

    QTranslator *m_pQtTranslator = nullptr;
    QTranslator *m_pProgramTranslator = nullptr;
    QString m_stCurrentModeName;
    SGeneralSettings m_generalSettings;
    CKovDxDataContainer *m_pDxDataContainer = nullptr;
    bool m_bFirstInstallation = false;
    int m_tmID = 0;
    // Initialised before the sound device registry is built, terminated
    // after it is deleted.
    PortAudioSession m_portAudio;
};
