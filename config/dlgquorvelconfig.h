#pragma once

#include "config/generalsettings.h"
#include "config/personaldata.h"

#include <QDialog>

class CAboutDlg;
class CBandMapPage;
class CConfigurationPage;
class CDlgPluginSettings;
class CDlgSoundDevice;
class CQSLSettingsDlg;
class CSchedulerLst;
class PersonalDataDlg;
class QListWidget;
class QStackedWidget;

// The configuration dialog: a list of pages on the left and the chosen page
// on the right, Save and Cancel below. The pages so far: About, Personal
// data, Sound devices, QSL settings, Scheduler (its task table, on an
// empty list until the dialog is given the scheduler's) and Plugin settings
// (the plug-in table, filled when first shown, written back on Save) and
// Settings (the general settings record, CConfigurationPage) and Band map
// (the band plan, written by its own buttons, not by Save). Save
// lets the pages take what was typed (the personal data page's accept, the
// sound device page's accept, the QSL page's accept), announces
// the new personal data and the sound card configuration through the two
// signals, and accepts the dialog; the caller then takes the general
// settings record it holds (generalSettings) into the main window. Cancel
// leaves everything as it was.
//
// Its geometry is kept in the ini file, group "QuorvelConfig", key
// "geometry": read when built, written when destroyed. GUI thread only.
class CDlgQuorvelConfig : public QDialog
{
    Q_OBJECT
public:
    // The pages in list order.
    enum Page {
        AboutPage = 0,
        PersonalDataPage = 1,
        SoundDevicesPage = 2,
        QslSettingsPage = 3,
        SchedulerPage = 4,
        PluginSettingsPage = 5,
        SettingsPage = 6,
        BandMapPage = 7
    };

    // iStartPage: 0 the first page, 1 personal data, 3 the QSL settings (any
    // other value: the first page).
    CDlgQuorvelConfig(QWidget *parent, int iStartPage);
    ~CDlgQuorvelConfig() override;

    int currentPage() const;
    // The page names shown in the list, in order.
    QStringList pageNames() const;

    // The general settings record the Settings page edits; the caller seeds
    // it (the page is built again on the given record) and reads it back
    // after Save.
    void setGeneralSettings(const SGeneralSettings &settings);
    const SGeneralSettings &generalSettings() const { return m_generalSettings; }
    // The Settings page, for the main window's connections (its layout, the
    // country files, the report builder); it is built again by
    // setGeneralSettings, so connect after seeding.
    CConfigurationPage *configurationPage() const { return m_pConfiguration; }
    // The personal data page's record (what Save announces).
    PersonalData personalData() const;
    CDlgPluginSettings *pluginSettingsPage() const { return m_pPluginSettings; }

signals:
    void signalPersonalData(const PersonalData &data);
    void signalSoundCardConfiguration();

public slots:
    void slotSave();

private:
    QListWidget *m_pPages = nullptr;
    QStackedWidget *m_pStack = nullptr;
    CAboutDlg *m_pAbout = nullptr;
    PersonalDataDlg *m_pPersonalData = nullptr;
    CDlgSoundDevice *m_pSoundDevices = nullptr;
    CQSLSettingsDlg *m_pQslSettings = nullptr;
    CSchedulerLst *m_pScheduler = nullptr;
    CDlgPluginSettings *m_pPluginSettings = nullptr;
    CConfigurationPage *m_pConfiguration = nullptr;
    CBandMapPage *m_pBandMap = nullptr;
    SGeneralSettings m_generalSettings;
};
