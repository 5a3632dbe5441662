#pragma once

#include "config/generalsettings.h"
#include "config/personaldata.h"
#include "config/schedulertask.h"

#include <QDialog>
#include <QVector>

class CBandMapPage;
class CDlgQuorvelConfig;
class CConfigurationPage;
class CDlgPluginSettings;
class CDlgTextSettings;
class CSchedulerLst;
class PersonalDataDlg;
class QListWidget;
class QListWidgetItem;
class QStackedWidget;

// What the configuration dialog asks of the program around it: the pages
// of libraries above this one (macros, callbook, QSL) and the scheduler's
// task list. The main window installs one; without one those pages are
// empty and the scheduler list starts empty and goes nowhere.
class IConfigDialogHost
{
public:
    virtual ~IConfigDialogHost() = default;
    // The page widget of a page number, made with the given parent, or null
    // for the dialog's own page (an empty page where it has none). Asked
    // once for every page, in the order the dialog builds them.
    virtual QWidget *createPage(int iPage, QWidget *pParent) = 0;
    // A copy of the scheduler's list, taken under its mutex.
    virtual QVector<SSchedulerTask> schedulerTasks() = 0;
    // Hands back the list edited from the copy vecOpened, merged by
    // identity under the scheduler's mutex.
    virtual void applySchedulerTasks(const QVector<SSchedulerTask> &vecOpened,
                                     const QVector<SSchedulerTask> &vecEdited) = 0;
    // Called at the end of every dialog's construction, whoever builds it:
    // seeds the general settings and connects the dialog's signals.
    virtual void prepareDialog(CDlgQuorvelConfig *pDialog) { Q_UNUSED(pDialog) }
};

// The configuration dialog: eleven pages in a stack, chosen from a column
// of large icons on the left, Save and Cancel below. Save calls the pages'
// own save operations in a fixed order: personal data (then
// signalPersonalData), macros, sound card (then
// signalSoundCardConfiguration), the scheduler list, callbook, QSL, general
// settings (then signalGeneralSettings), plug-ins; then the dialog is
// accepted. About, Band map and Text settings store through their own
// buttons. A page number in the process-wide pending-page set must be shown
// before Save or Cancel closes the dialog: they step to the smallest one
// first.
//
// Its geometry is kept in the ini file, group "QuorvelConfig", key
// "geometry", as lower-case hexadecimal text: read when built, written when
// destroyed (not while the no-save flag is set). GUI thread only.
class CDlgQuorvelConfig : public QDialog
{
    Q_OBJECT
public:
    // The pages in list order.
    enum Page {
        AboutPage = 0,
        PersonalDataPage = 1,
        SettingsPage = 2,
        MacrosPage = 3,
        SoundCardPage = 4,
        CallbookPage = 5,
        QslSettingsPage = 6,
        SchedulerPage = 7,
        BandMapPage = 8,
        TextSettingsPage = 9,
        PluginSettingsPage = 10,
        PageCount = 11
    };

    // iStartPage: the page shown first unless the pending-page set holds
    // one.
    CDlgQuorvelConfig(QWidget *parent, int iStartPage);
    ~CDlgQuorvelConfig() override;

    // Not owned; nullptr removes it.
    static void setHost(IConfigDialogHost *pHost);
    static void addPendingPage(int iPage);
    static QList<int> pendingPages();

    int currentPage() const;
    // The page names shown in the list, in order (the hidden one too).
    QStringList pageNames() const;
    QWidget *page(int iPage) const;

    // The general settings record the Settings page edits; the caller seeds
    // it (the page is built again on the given record) and Save hands the
    // saved record on (signalGeneralSettings).
    void setGeneralSettings(const SGeneralSettings &settings);
    const SGeneralSettings &generalSettings() const { return m_generalSettings; }
    // The Settings page, for the main window's connections (its layout, the
    // country files, the report builder); it is built again by
    // setGeneralSettings, so connect after seeding. Null when the host made
    // that page.
    CConfigurationPage *configurationPage() const;
    // The personal data page's record (what Save announces).
    PersonalData personalData() const;
    CDlgPluginSettings *pluginSettingsPage() const;

signals:
    void signalPersonalData(const PersonalData &data);
    void signalSoundCardConfiguration();
    void signalGeneralSettings(const SGeneralSettings &settings);

public slots:
    void changePage(QListWidgetItem *pCurrent, QListWidgetItem *pPrevious);
    void slotAccept();
    void slotCancel();

protected:
    bool event(QEvent *pEvent) override;
    void changeEvent(QEvent *pEvent) override;

private:
    QWidget *makePage(int iPage);
    void fillPageList();
    // Shows the smallest pending page and takes it out; false when none.
    bool stepToPendingPage();
    void loadGeometry();
    void saveGeometry();
    // Calls a page's slot by name when it has one.
    static void callPage(QWidget *pPage, const char *pszSlot);

    QListWidget *m_pPages = nullptr;
    QStackedWidget *m_pStack = nullptr;
    QWidget *m_apPages[PageCount] = {};
    QVector<SSchedulerTask> m_vecOpenedTasks;
    SGeneralSettings m_generalSettings;
};
