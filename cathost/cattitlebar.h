#pragma once

#include "cathost/catbarsupport.h"
#include "macros/macro.h"
#include "spectrum/spectrumtitlebar.h"

#include <QList>
#include <QMap>
#include <QPointer>
#include <QString>

class CBandsWidget;
class CManagerSlotSignal;
class QComboBox;
class QDockWidget;
class QGridLayout;
class QLibrary;
class QSettings;
class QSignalMapper;
class QThread;
class QToolButton;
class SpectrumWidget;

// The CAT bar: the title bar of a CAT dock and of every spectrum dock that
// shows a sound device.
//
// In a CAT dock (no spectrum) it runs one configured CAT: it loads the
// CAT's driver library (the library object lives in a thread of its own
// that only runs its event loop; the exports are called here, in the GUI
// thread), creates one driver instance through CatConnect and is that
// instance's host object: the driver connects to the host signals and
// slots of the base by signature text. It shows the driver's state, offers
// the mode buttons and the user CAT commands (kept as "CatCommands" in the
// driver's settings file) and picks default modes for the program's
// operating mode.
//
// In a spectrum dock it never loads a driver: it shows which CAT the
// spectrum is bound to, the VFO the spectrum follows, the audio or RF
// frequency display and the sound device choice.
//
// Its own settings live in its group ("dllCatName", "Stage", "titleColor",
// "geometry" beside the base's state); the destructor writes them while
// the save-on-destroy flag is set.
//
// Threading: GUI thread only; the driver's signals arrive directly.
class CCatTitleBar : public CSpectrumTitleBar
{
    Q_OBJECT
public:
    CCatTitleBar(QSettings *pSettings, QDockWidget *pDock, SpectrumWidget *pSpectrum = nullptr);
    ~CCatTitleBar() override;

    void setHighlighted(bool bOn) override;
    void updateLayout() override;
    void connectSpectrum(QObject *pSpectrum) override;
    // Finds this bar's CAT panel through the main window and connects it.
    void bindCatPanel() override;
    void setSaveSettingsOnDestroy(bool bSave) override;
    void setSaveOnDestroy(bool bSave) { setSaveSettingsOnDestroy(bSave); }

    // The bar's own values in its settings group.
    virtual void restoreBarSettings(QSettings *pSettings);
    virtual void saveBarSettings();

    // The user CAT commands from and into the driver's settings file (a
    // name relative to the user data folder).
    virtual void loadSettings(QString stFile, QString stCatName);
    virtual void saveSettings(QString stFile, QString stCatName);

    // The driver of this bar's CAT: loaded (after unloading what was),
    // released. The library object lives in a thread of its own (highest
    // priority) that runs only its event loop; the exports, the driver
    // instance and every host-driver connection live in the GUI thread.
    // Unloading waits for that thread to end (past 1000 ms it logs and
    // waits on), so it is never destroyed while it runs.
    void loadCatDriver();
    void unloadCatDriver();
    bool isDriverLoaded() const;
    quint32 driverHandle() const { return m_uHandle; }

    // Shows the CAT mode on the buttons and announces it.
    void applyCatMode();
    // The CAT mode the program's operating mode asks for, from the default
    // modes.
    void applyDefaultMode();
    const SCatDefaultModes &defaultModes() const { return m_defModes; }

    // Looks the CAT panel up again and links its frequency to the hub.
    void refreshPanelBinding();
    CBandsWidget *bandsPanel() const { return m_pBands; }

    // The name of the configured CAT: the dock's title and object name.
    void setCatName(const QString &stName);
    QString catName() const { return m_stCatName; }
    SpectrumWidget *spectrum() const { return m_pSpectrum; }
    int stage() const { return m_iStage; }
    QLabel *nameLabel() const { return m_pLblName; }
    QString settingsGroup() const { return m_stSettingsGroup; }

    // The user CAT commands and their buttons, in button order.
    const QList<SMacro> &catMacros() const { return m_listCatMacros; }
    const QList<QPushButton *> &catCommandButtons() const { return m_listCatCmdButtons; }
    void createCatCommandButtons(const SMacro &macro);
    void styleCatCommandButton(int n);

    // The spectrum panel's lists (null for a CAT bar).
    QComboBox *catList() const { return m_pCmbCat; }
    QComboBox *vfoList() const { return m_pCmbVfo; }
    QToolButton *audioButton() const { return m_pBtnAudio; }

    // The window titles of the CAT docks under the main window.
    QStringList catDockTitles() const;

    // Every CAT name a bar has read, with whether its driver is connected.
    static const QMap<QString, bool> &catsInUse();

    // Takes the spectrum out of the CAT bars' map (the base keeps it).
    static void unbindSpectrum(SpectrumWidget *pSpectrum);

signals:
    // The operator chose the CAT of this bar.
    void signalBindCatChanged(QObject *sender, QString catName);
    // The driver reported a mode (code and the driver's name of it).
    void signalCatModeChaged(uint type, QString modeName);

public slots:
    void slotSelectBaseColor(bool bChecked) override;
    void slotCatError(int ErrCode) override;
    void slotModeChanged(uint uiMode, const QString &stName) override;
    void slotVFOchanged(int idx) override;
    void slotBindCatChanged(QObject *sender, QString catName) override;
    void slotCatCmdClicked(QString stButtonName) override;
    // A frequency the CAT panel set for one of its VFOs.
    void slotPanelFqChanged(uint uiFq, int iVfo);
    void slotCatBarBandChanged(QObject *sender, double dStartFq);
    void slotGlobalModeChanged();
    void slotCatMode1(bool);
    void slotCatMode2(bool);
    void slotCatMode3(bool);
    void slotCatMode4(bool);
    void slotCatMode5(bool);
    void slotCatMode6(bool);
    void slotCatMode7(bool);
    void slotCatStage();
    void slotMacroStage();
    void slotShowCat();
    void slotAddCatCommand();
    void slotComboBindCatChanged(int iIndex);
    void slotZeroBeat(bool bOn);
    void slotShowHideKiwi(bool bFlag);
    void slotSpectrunSettings(bool bChecked);

protected:
    bool eventFilter(QObject *pWatched, QEvent *pEvent) override;

private:
    void buildModePage();
    void buildCommandPage();
    void buildSpectrumPanel();
    void setCatModeAndApply(int iCode);
    void showStage();
    void invokeOnDock(const char *pszMethod, const QString &stArgument);
    // The driver's settings file of this bar's CAT, empty without a usable
    // library.
    QString commandsFile() const;
    void clearCatCommands();
    void editCatCommand(int n);
    CBandsWidget *lookUpPanel();
    void connectPanel();
    void disconnectPanel();

    SpectrumWidget *m_pSpectrum = nullptr;
    int m_iStage = 1;
    bool m_bSaveSettings = true;
    CBandsWidget *m_pBands = nullptr;
    QPointer<CManagerSlotSignal> m_pLinkedHub;
    QLabel *m_pLblName = nullptr;

    // The pages.
    QWidget *m_pModePage = nullptr;
    QWidget *m_pCommandPage = nullptr;
    QWidget *m_pSpectrumPanel = nullptr;
    QWidget *m_pCommandWidget = nullptr;
    QGridLayout *m_pCommandGrid = nullptr;
    QSignalMapper *m_pCommandMapper = nullptr;
    QComboBox *m_pCmbCat = nullptr;
    QComboBox *m_pCmbVfo = nullptr;
    QToolButton *m_pBtnAudio = nullptr;
    QList<SMacro> m_listCatMacros;

    // The driver.
    QString m_stLibFile;
    QString m_stLibBase;
    quint32 m_uHandle = 0;
    PFN_getShortName m_pfnShortName = nullptr;
    PFN_getVersionInfo m_pfnVersionInfo = nullptr;
    PFN_getDescription m_pfnDescription = nullptr;
    PFN_CatConnect m_pfnConnect = nullptr;
    PFN_CatDisonnect m_pfnDisconnect = nullptr;
    PFN_CatSetup m_pfnSetup = nullptr;
    QLibrary *m_pLibrary = nullptr;
    QThread *m_pDriverThread = nullptr;
    SCatDefaultModes m_defModes;

    static QMap<QString, bool> s_mapCatsInUse;
};
