// The configuration dialog offscreen: its eleven pages and start page, the
// pending pages that Save and Cancel step through, the save order (pages
// made by a recording host), the personal data typed and saved, Cancel,
// the plug-in table built once, the scheduler list handed back, and its
// geometry in the ini file.

#include "config/configurationpage.h"
#include "config/dlgpluginsettings.h"
#include "config/dlgquorvelconfig.h"
#include "config/schedulerlst.h"
#include "config/settings.h"
#include "logbook/cdbquorvel.h"
#include "tests/common/messagerecorder.h"

#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QSignalSpy>
#include <QSpinBox>
#include <QStackedWidget>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QtTest>

// A page that writes its name into the log when it is saved.
class RecordingPage : public QWidget
{
    Q_OBJECT
public:
    // The log is borrowed, not owned: it must outlive the page. The tests ensure this by declaring
    // the host, which holds the log, before the dialog that owns the pages.
    RecordingPage(const QString &stName, QStringList *pLog, QWidget *parent)
        : QWidget(parent), m_stName(stName), m_pLog(pLog)
    {
        setObjectName(stName);
    }
public slots:
    // Both slots write the same line, so a page can be saved through either name. A dialog that
    // called both would put the name in the log twice, and saveOrder() would fail.
    void accept() { *m_pLog << m_stName; }
    void saveSettings() { *m_pLog << m_stName; }

private:
    // The line written to the log; the constructor also uses it as object name.
    QString m_stName;
    QStringList *m_pLog;
};

// Makes recording pages for the page numbers it is given and keeps a
// scheduler list of its own.
class RecordingHost : public IConfigDialogHost
{
public:
    // The number is noted even when no page is made, so the list of requests shows the full build
    // order. A page that is made belongs to its Qt parent.
    QWidget *createPage(int iPage, QWidget *pParent) override
    {
        m_lstAsked << iPage;
        // Null means the host has no page for this number; the dialog then puts in one of its own
        // or an empty widget.
        if (!m_mapNames.contains(iPage))
            return nullptr;
        return new RecordingPage(m_mapNames.value(iPage), &m_lstLog, pParent);
    }
    // Returns a copy, so edits in the dialog cannot reach the host's list before it is handed
    // back. The log line shows when the dialog asks for it.
    QVector<SSchedulerTask> schedulerTasks() override
    {
        m_lstLog << QStringLiteral("scheduler copy");
        return m_vecTasks;
    }
    // Keeps both lists apart, the one the dialog was opened with and the one after editing, so
    // that a test can compare them.
    void applySchedulerTasks(const QVector<SSchedulerTask> &vecOpened,
                             const QVector<SSchedulerTask> &vecEdited) override
    {
        m_lstLog << QStringLiteral("scheduler list");
        m_vecOpened = vecOpened;
        m_vecEdited = vecEdited;
    }

    // Page number to page name; a number not listed here gets no recording page.
    QMap<int, QString> m_mapNames;
    // Separate from the log below, so that building the pages adds nothing to the save order.
    QList<int> m_lstAsked;
    QStringList m_lstLog;
    QVector<SSchedulerTask> m_vecTasks, m_vecOpened, m_vecEdited;
};

// The host and the pending pages are static in the dialog class and outlive any single dialog.
// Tests therefore set them before constructing the dialog, and cleanup() puts them back. Most
// tests then press Save or Cancel with the mouse and look at the result, the signals and the ini
// file.
class TstDlgQuorvelConfig : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void pagesAndStartPage_data();
    void pagesAndStartPage();
    void pageDelegateGoesWithDialog();
    void pendingPages_data();
    void pendingPages();
    void clickedPageLeavesTheSet();
    void saveOrder();
    void pluginTableBuiltOnce();
    void schedulerListGoesBackOnSaveOnly();
    void geometryNotWrittenWithoutSaving();
    void saveAnnouncesThePersonalData();
    void cancelKeepsEverything();
    void saveTakesTheSettingsPage();
    void geometryIsKept();
    void firstOpenFitsTheScreen();

private:
    static QLineEdit *edit(CDlgQuorvelConfig &dlg, const char *pszName)
    {
        return dlg.findChild<QLineEdit *>(QLatin1String(pszName));
    }
    static QPushButton *button(CDlgQuorvelConfig &dlg, const char *pszName)
    {
        return dlg.findChild<QPushButton *>(QLatin1String(pszName));
    }
    QTemporaryDir m_dir;
    // Made anew in init() and checked and deleted in cleanup(), so messages are counted for one
    // test run at a time.
    kovatest::MessageRecorder *m_pRecorder = nullptr;
};

// The settings file and the database both live in the temporary directory. They have to be in
// place before the first dialog, because its constructor builds the pages and these read their
// values then.
void TstDlgQuorvelConfig::initTestCase()
{
    QVERIFY(m_dir.isValid());
    setSettingsFile(m_dir.filePath(QStringLiteral("Kova4.ini")));
    // The QSL page reads its logins from the logbook's settings table.
    QVERIFY(CDBQuorvel::instance()->openFile(m_dir.filePath(QStringLiteral("quorvel.db3"))));
}

// Leaves exactly one known entry in the personal data group. Tests tell from this old call whether
// a Save wrote something or a Cancel left it alone.
void TstDlgQuorvelConfig::init()
{
    m_pRecorder = new kovatest::MessageRecorder;
    Settings settings;
    settings.remove(QStringLiteral("Personal data"));
    settings.setValue(QStringLiteral("Personal data/call"), QStringLiteral("DL1OLD"));
}

// Runs after each data row and undoes what is kept outside the dialog objects.
void TstDlgQuorvelConfig::cleanup()
{
    // The hosts are local variables of the tests and are gone by now, so the static pointer to
    // them must be dropped before another dialog is built.
    CDlgQuorvelConfig::setHost(nullptr);
    Settings::setSavingDisabled(false);
    // A page left in the set would decide the start page of the next test, so each test has to use
    // up the pages it added.
    QCOMPARE(CDlgQuorvelConfig::pendingPages(), QList<int>());
    m_pRecorder->check();
    delete m_pRecorder;
    m_pRecorder = nullptr;
}

// A start number without a page, such as 42, opens page 0.
void TstDlgQuorvelConfig::pagesAndStartPage_data()
{
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("page");
    QTest::newRow("first page") << 0 << 0;
    QTest::newRow("personal data") << 1 << 1;
    QTest::newRow("scheduler") << 7 << 7;
    QTest::newRow("no such page") << 42 << 0;
}

// The host makes one page, number 3, so the test covers all three sources: a page from the host,
// the dialog's own pages, and empty widgets for those without either.
void TstDlgQuorvelConfig::pagesAndStartPage()
{
    QFETCH(int, start);
    QFETCH(int, page);
    RecordingHost host;
    host.m_mapNames = {{3, QStringLiteral("macros")}};
    CDlgQuorvelConfig::setHost(&host);
    CDlgQuorvelConfig dlg(nullptr, start);
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    QCOMPARE(dlg.objectName(), QStringLiteral("dlgQuorvelConfig"));
    QCOMPARE(dlg.windowTitle(), QStringLiteral("Config Dialog"));
    QCOMPARE(dlg.pageNames(),
             (QStringList {"About", "Personal data", "Settings", "Macros", "Sound card", "Callbook settings",
                           "QSL settings", "Scheduler", "Band map", "Text settings", "Plugin settings"}));
    // The host is asked for every page once, in the order they are built.
    QCOMPARE(host.m_lstAsked, (QList<int> {0, 4, 1, 3, 2, 5, 6, 7, 8, 9, 10}));
    QCOMPARE(dlg.currentPage(), page);
    auto *pList = dlg.findChild<QListWidget *>(QStringLiteral("listPages"));
    auto *pStack = dlg.findChild<QStackedWidget *>(QStringLiteral("stackPages"));
    QVERIFY(pList && pStack);
    QCOMPARE(pList->currentRow(), page);
    QVERIFY(pList->width() >= 132);
    QCOMPARE(pList->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    const QStringList lstClasses = {
        "CAboutDlg", "PersonalDataDlg", "CConfigurationPage", "RecordingPage",    "CDlgSoundDevice",   "QWidget",
        "QWidget",   "CSchedulerLst",   "CBandMapPage",       "CDlgTextSettings", "CDlgPluginSettings"};
    for (int i = 0; i < lstClasses.size(); ++i) {
        // Compares class names in stack order. This is the order of the page numbers, not the
        // order of building, in which page 4 comes second.
        QCOMPARE(QLatin1String(pStack->widget(i)->metaObject()->className()), lstClasses.at(i));
        QCOMPARE(dlg.page(i), pStack->widget(i));
    }
    // Without pages of their own, callbook and QSL are left empty.
    QCOMPARE(pStack->widget(5)->objectName(), QStringLiteral("emptyPage"));
    QCOMPARE(pStack->widget(0)->parentWidget(), pStack); // re-parented by the stack
    // The sound card page keeps its row and its number although it is hidden; removing the row
    // would shift the numbers of all pages behind it.
    QVERIFY(pList->item(4)->isHidden());
    QVERIFY(!pList->item(10)->isHidden());
    QCOMPARE(pList->item(5)->toolTip(), QStringLiteral("Callbook data settings "));
    QCOMPARE(pList->item(8)->toolTip(), QString());
    // The exact set of flags matters: it leaves out editing and dragging, which list items have
    // partly by default.
    QCOMPARE(pList->item(2)->flags(), Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    QCOMPARE(pList->item(0)->sizeHint(), pList->item(9)->sizeHint());
    QVERIFY(pList->itemDelegate()->inherits("CListDelegate"));
    // The rectangle is in viewport coordinates, which is why the click goes to the viewport and
    // not to the list itself.
    const QRect rect = pList->visualItemRect(pList->item(2));
    QTest::mouseClick(pList->viewport(), Qt::LeftButton, Qt::NoModifier, rect.center());
    QCOMPARE(dlg.currentPage(), 2);
    QVERIFY(pStack->widget(2)->isVisible());
    // Enter is to mean Save. Cancel also has autoDefault off, since a dialog would otherwise make
    // it the default button as soon as it gets the focus.
    QVERIFY(button(dlg, "btnSave")->isDefault());
    QVERIFY(!button(dlg, "btnClose")->isDefault() && !button(dlg, "btnClose")->autoDefault());
}

// The page list's delegate goes with the dialog: before, it had no owner,
// and every opening of the settings left it behind.
void TstDlgQuorvelConfig::pageDelegateGoesWithDialog()
{
    RecordingHost host;
    CDlgQuorvelConfig::setHost(&host);
    auto *pDlg = new CDlgQuorvelConfig(nullptr, 0);
    // QPointer becomes null when its object is destroyed, so it can still be asked after the
    // dialog is deleted. It has to be taken while the dialog exists.
    QPointer<QAbstractItemDelegate> pDelegate =
        pDlg->findChild<QListWidget *>(QStringLiteral("listPages"))->itemDelegate();
    QVERIFY(pDelegate && pDelegate->inherits("CListDelegate"));
    delete pDlg;
    QVERIFY(pDelegate.isNull());
}

// Pending pages come up in ascending order and take precedence over the start argument. With 5 and
// 9 pending and start 2, the dialog opens on 5, the first press leads to 9 and the second closes
// it.
void TstDlgQuorvelConfig::pendingPages_data()
{
    QTest::addColumn<QList<int>>("pending");
    QTest::addColumn<int>("start");
    QTest::addColumn<bool>("save");
    QTest::addColumn<QList<int>>("shown"); // the page after each press but the last
    QTest::newRow("none, page 1") << QList<int> {} << 1 << true << QList<int> {1};
    QTest::newRow("9, argument 0") << QList<int> {9} << 0 << true << QList<int> {9};
    QTest::newRow("5 and 9 take two Saves") << QList<int> {9, 5} << 0 << true << QList<int> {5, 9};
    QTest::newRow("5 and 9 take two Cancels") << QList<int> {5, 9} << 2 << false << QList<int> {5, 9};
    // Page 0 is both start page and pending. It must be shown once: the first Save leads to 3, the
    // second accepts.
    QTest::newRow("the start page pending") << QList<int> {3, 0} << 0 << true << QList<int> {0, 3};
}

// As long as pages are pending, Save and Cancel step to the next one instead of closing. The same
// button is pressed throughout, once for each page expected.
void TstDlgQuorvelConfig::pendingPages()
{
    QFETCH(QList<int>, pending);
    QFETCH(int, start);
    QFETCH(bool, save);
    QFETCH(QList<int>, shown);
    for (int iPage : pending + pending) // a page added twice is held once
        CDlgQuorvelConfig::addPendingPage(iPage);
    // The pages are added in the order of the row, for example 9 then 5, while the set is reported
    // as 5, 9.
    QList<int> lstSorted = pending;
    std::sort(lstSorted.begin(), lstSorted.end());
    QCOMPARE(CDlgQuorvelConfig::pendingPages(), lstSorted);
    CDlgQuorvelConfig dlg(nullptr, start);
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    int iAnnounced = 0;
    // Counts over the whole sequence: two presses of Save still announce the data once, at the
    // press that closes, and Cancel never does.
    connect(&dlg, &CDlgQuorvelConfig::signalPersonalData, this, [&iAnnounced] { ++iAnnounced; });
    for (int i = 0; i < shown.size(); ++i) {
        QCOMPARE(dlg.currentPage(), shown.at(i));
        QCOMPARE(dlg.result(), 0);
        QTest::mouseClick(button(dlg, save ? "btnSave" : "btnClose"), Qt::LeftButton);
    }
    QCOMPARE(dlg.result(), int(save ? QDialog::Accepted : QDialog::Rejected));
    QCOMPARE(iAnnounced, save ? 1 : 0);
}

// A page counts as seen however the operator gets to it. Without this, Save would lead back to a
// page already visited by a click.
void TstDlgQuorvelConfig::clickedPageLeavesTheSet()
{
    CDlgQuorvelConfig::addPendingPage(5);
    CDlgQuorvelConfig::addPendingPage(9);
    CDlgQuorvelConfig dlg(nullptr, 0);
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    QCOMPARE(dlg.currentPage(), 5);
    // Opening on page 5 has already taken it out of the set, so just 9 is left to visit.
    QCOMPARE(CDlgQuorvelConfig::pendingPages(), QList<int> {9});
    auto *pList = dlg.findChild<QListWidget *>(QStringLiteral("listPages"));
    QTest::mouseClick(pList->viewport(), Qt::LeftButton, Qt::NoModifier,
                      pList->visualItemRect(pList->item(9)).center());
    QCOMPARE(dlg.currentPage(), 9);
    QVERIFY(CDlgQuorvelConfig::pendingPages().isEmpty());
    QTest::mouseClick(button(dlg, "btnSave"), Qt::LeftButton);
    QCOMPARE(dlg.result(), int(QDialog::Accepted));
}

// Pages, signals and host calls all write into one log, so their order can be compared as a single
// list. Receivers of a signal may rely on the page before it having been saved.
void TstDlgQuorvelConfig::saveOrder()
{
    RecordingHost host;
    // Pages 0, 7, 8 and 9 are left out and do not appear in the log by name; the scheduler still
    // shows up through the host call that takes its list back.
    host.m_mapNames = {{1, QStringLiteral("personal data")}, {2, QStringLiteral("general")},
                       {3, QStringLiteral("macros")},        {4, QStringLiteral("sound")},
                       {5, QStringLiteral("callbook")},      {6, QStringLiteral("QSL")},
                       {10, QStringLiteral("plug-ins")}};
    CDlgQuorvelConfig::setHost(&host);
    CDlgQuorvelConfig dlg(nullptr, 0);
    // A reference, so that lines written later by the pages and the host appear here too. The copy
    // made while opening is checked and cleared first, leaving just the lines of the Save.
    QStringList &log = host.m_lstLog;
    QCOMPARE(log, QStringList {"scheduler copy"});
    log.clear();
    connect(&dlg, &CDlgQuorvelConfig::signalPersonalData, this,
            [&log] { log << QStringLiteral("signalPersonalData"); });
    connect(&dlg, &CDlgQuorvelConfig::signalSoundCardConfiguration, this,
            [&log] { log << QStringLiteral("signalSoundCardConfiguration"); });
    connect(&dlg, &CDlgQuorvelConfig::signalGeneralSettings, this,
            [&log] { log << QStringLiteral("setGeneralSettings"); });
    // Comes last in the expected list: whoever waits for the dialog finds everything saved. The
    // general page has number 2 but is saved after 6, so the order does not follow the page
    // numbers.
    connect(&dlg, &QDialog::accepted, this, [&log] { log << QStringLiteral("Accepted"); });
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    QTest::mouseClick(button(dlg, "btnSave"), Qt::LeftButton);
    // The hidden sound page is saved like the others.
    QCOMPARE(log, (QStringList {"personal data", "signalPersonalData", "macros", "sound",
                                "signalSoundCardConfiguration", "scheduler list", "callbook", "QSL", "general",
                                "setGeneralSettings", "plug-ins", "Accepted"}));
}

// The table is built when its page is first shown, not with the dialog, so opening the settings
// does not pay for it.
void TstDlgQuorvelConfig::pluginTableBuiltOnce()
{
    CDlgQuorvelConfig dlg(nullptr, 0);
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    CDlgPluginSettings *pPlugins = dlg.pluginSettingsPage();
    QVERIFY(pPlugins);
    QVERIFY(!pPlugins->model());
    auto *pList = dlg.findChild<QListWidget *>(QStringLiteral("listPages"));
    // Changing the row from code switches the page just as a click would, and this first visit
    // creates the model.
    pList->setCurrentRow(CDlgQuorvelConfig::PluginSettingsPage);
    QStandardItemModel *pModel = pPlugins->model();
    QVERIFY(pModel);
    pList->setCurrentRow(CDlgQuorvelConfig::BandMapPage);
    pList->setCurrentRow(CDlgQuorvelConfig::PluginSettingsPage);
    QCOMPARE(pPlugins->model(), pModel);
    // The same pointer alone would not rule out a second model made and left behind, so the
    // children are counted as well.
    QCOMPARE(pPlugins->findChildren<QStandardItemModel *>().size(), 1);
}

// The ids 1 and 2 identify the tasks after the round trip, and the order of the list must be kept.
void TstDlgQuorvelConfig::schedulerListGoesBackOnSaveOnly()
{
    RecordingHost host;
    SSchedulerTask first;
    first.m_stLabel = QStringLiteral("first");
    first.m_uiId = 1;
    SSchedulerTask second;
    second.m_stLabel = QStringLiteral("second");
    second.m_uiId = 2;
    host.m_vecTasks = {first, second};
    CDlgQuorvelConfig::setHost(&host);
    {
        // Cancelled in a block of its own, so this dialog is gone before the second one asks the
        // host for its copy.
        CDlgQuorvelConfig dlg(nullptr, CDlgQuorvelConfig::SchedulerPage);
        QTest::mouseClick(button(dlg, "btnClose"), Qt::LeftButton);
    }
    QVERIFY(!host.m_lstLog.contains(QStringLiteral("scheduler list")));
    CDlgQuorvelConfig dlg(nullptr, CDlgQuorvelConfig::SchedulerPage);
    auto *pPage = qobject_cast<CSchedulerLst *>(dlg.page(CDlgQuorvelConfig::SchedulerPage));
    QVERIFY(pPage);
    QCOMPARE(pPage->tasks().size(), 2);
    QCOMPARE(pPage->tasks().at(1).m_stLabel, QStringLiteral("second"));
    QTest::mouseClick(button(dlg, "btnSave"), Qt::LeftButton);
    QCOMPARE(host.m_lstLog.count(QStringLiteral("scheduler list")), 1);
    // Nothing was edited, so both lists hold the same two tasks. The host is called even then and
    // has to compare them itself if it wants to know about changes.
    QCOMPARE(host.m_vecOpened.size(), 2);
    QCOMPARE(host.m_vecOpened.at(0).m_uiId, quint64(1));
    QCOMPARE(host.m_vecEdited.size(), 2);
    QCOMPARE(host.m_vecEdited.at(1).m_uiId, quint64(2));
}

// The dialog must respect the switch that disables saving. cleanup() turns saving on again for the
// tests that follow.
void TstDlgQuorvelConfig::geometryNotWrittenWithoutSaving()
{
    // Removed while saving is still enabled. A geometry left by an earlier test would make the
    // last check fail.
    Settings().remove(QStringLiteral("QuorvelConfig"));
    Settings::setSavingDisabled(true);
    {
        CDlgQuorvelConfig dlg(nullptr, 0);
        dlg.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    }
    QVERIFY(!Settings().contains(QStringLiteral("QuorvelConfig/geometry")));
}

// Announcing and storing are checked separately: the signal carries the new record to the
// listeners, and the ini file keeps it for the next start.
void TstDlgQuorvelConfig::saveAnnouncesThePersonalData()
{
    CDlgQuorvelConfig dlg(nullptr, 1);
    // A port set through the dialog must pass through the settings page and come back unchanged,
    // as Save replaces the dialog's record with that of the page.
    SGeneralSettings settings;
    settings.m_iPortUDPServer = 4321;
    dlg.setGeneralSettings(settings);
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    QStringList personal; // the calls announced
    connect(&dlg, &CDlgQuorvelConfig::signalPersonalData, this,
            [&personal](const PersonalData &data) { personal << data.call; });
    QSignalSpy sound(&dlg, &CDlgQuorvelConfig::signalSoundCardConfiguration);
    QLineEdit *pCall = edit(dlg, "lineEditCall");
    QVERIFY(pCall);
    QCOMPARE(pCall->text(), QStringLiteral("DL1OLD"));
    pCall->clear();
    // Typed in small letters on purpose: the call is expected in capitals both in the signal and
    // in the ini file.
    QTest::keyClicks(pCall, QStringLiteral("dl2new"));
    QTest::mouseClick(button(dlg, "btnSave"), Qt::LeftButton);
    QCOMPARE(dlg.result(), int(QDialog::Accepted));
    QCOMPARE(personal, QStringList {"DL2NEW"});
    QCOMPARE(sound.size(), 1);
    QCOMPARE(dlg.generalSettings().m_iPortUDPServer, 4321);
    // The page saved the record.
    QCOMPARE(Settings().value(QStringLiteral("Personal data/call")).toString(), QStringLiteral("DL2NEW"));
}

// Same typing as for Save, then Cancel: nothing is announced and the old call from init() is still
// stored.
void TstDlgQuorvelConfig::cancelKeepsEverything()
{
    {
        CDlgQuorvelConfig dlg(nullptr, 1);
        dlg.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dlg));
        int iAnnounced = 0;
        connect(&dlg, &CDlgQuorvelConfig::signalPersonalData, this, [&iAnnounced] { ++iAnnounced; });
        QLineEdit *pCall = edit(dlg, "lineEditCall");
        pCall->clear();
        QTest::keyClicks(pCall, QStringLiteral("DL9XX"));
        QTest::mouseClick(button(dlg, "btnClose"), Qt::LeftButton);
        QCOMPARE(dlg.result(), int(QDialog::Rejected));
        QCOMPARE(iAnnounced, 0);
    }
    QCOMPARE(Settings().value(QStringLiteral("Personal data/call")).toString(), QStringLiteral("DL1OLD"));
}

// Follows one value through dialog and page: 5000 goes from the dialog's record into the spin box,
// and 6000 comes back at Save. The dialog stays on page 0, so a page that was never opened is
// saved too.
void TstDlgQuorvelConfig::saveTakesTheSettingsPage()
{
    CDlgQuorvelConfig dlg(nullptr, 0);
    SGeneralSettings settings;
    settings.m_iPortUDPServer = 5000;
    dlg.setGeneralSettings(settings);
    CConfigurationPage *pPage = dlg.configurationPage();
    QVERIFY(pPage);
    auto *pPort = pPage->findChild<QSpinBox *>(QStringLiteral("spinUdpPort"));
    QVERIFY(pPort);
    QCOMPARE(pPort->value(), 5000);
    pPort->setValue(6000);
    // Until Save the dialog's record keeps 5000; the 6000 exists in the spin box alone.
    QCOMPARE(dlg.generalSettings().m_iPortUDPServer, 5000);
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    QTest::mouseClick(button(dlg, "btnSave"), Qt::LeftButton);
    QCOMPARE(dlg.generalSettings().m_iPortUDPServer, 6000);
    QCOMPARE(Settings().value(SGeneralSettings::groupName() + QStringLiteral("/m_iPortUDPServer")).toInt(), 6000);
}

// The first dialog has to be destroyed before the ini file is read, since its geometry is written
// when it goes away.
void TstDlgQuorvelConfig::geometryIsKept()
{
    {
        CDlgQuorvelConfig dlg(nullptr, 0);
        dlg.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dlg));
        // Differs from the first size and fits the 800x600 test screen, so the second dialog can
        // take it over without being cut down.
        dlg.resize(700, 500);
    }
    const QString stGeometry = Settings().value(QStringLiteral("QuorvelConfig/geometry")).toString();
    QVERIFY(!stGeometry.isEmpty());
    // Lower-case hexadecimal text.
    QVERIFY(QRegularExpression(QStringLiteral("^[0-9a-f]+$")).match(stGeometry).hasMatch());
    CDlgQuorvelConfig again(nullptr, 0);
    QCOMPARE(again.size(), QSize(700, 500));
}

void TstDlgQuorvelConfig::firstOpenFitsTheScreen()
{
    // Nothing saved: the first size, on the test platform's 800x600 screen,
    // which is smaller than the dialog's own first size.
    Settings().remove(QStringLiteral("QuorvelConfig/geometry"));
    // Built after the saved geometry is removed, as the second dialog in geometryIsKept() shows
    // that a stored size is taken over in the constructor.
    CDlgQuorvelConfig dlg(nullptr, 0);
    const QSize available = dlg.screen()->availableGeometry().size();
    // A condition of the test itself: with 640 or more pixels of height the dialog would fit
    // without any adjustment, so the test fails with this message instead of passing without
    // having tested anything.
    QVERIFY2(available.height() < 640, "the screen is large enough to hold the dialog's first size anyway");
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    // Checked after showing, when the layout has applied its minimum sizes and could have made the
    // window larger than it was set. The message gives both sizes.
    QVERIFY2(dlg.height() <= available.height() && dlg.width() <= available.width(),
             qPrintable(QStringLiteral("%1x%2 on %3x%4")
                            .arg(dlg.width())
                            .arg(dlg.height())
                            .arg(available.width())
                            .arg(available.height())));
    // Save and Cancel are on the screen.
    for (const char *pszName : {"btnSave", "btnClose"}) {
        QPushButton *pButton = button(dlg, pszName);
        QVERIFY2(pButton, pszName);
        // Maps the lower edge of the button into dialog coordinates. A layout squeezed into too
        // little height could push the button row past the lower edge while the window itself
        // fits.
        QVERIFY2(pButton->mapTo(&dlg, QPoint(0, pButton->height())).y() <= dlg.height(), pszName);
    }
}

// Runs all slots in one process and in the order declared, which is why state outside the dialogs
// has to be reset between them.
QTEST_MAIN(TstDlgQuorvelConfig)
#include "tst_dlgquorvelconfig.moc"
