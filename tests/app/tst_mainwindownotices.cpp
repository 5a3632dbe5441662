// The main window's periodic and notification duties, offscreen: the clock
// at an injected moment in UTC and local time, the window title, the
// language switch with translations built by lrelease (and a locale change
// in a child process under a French locale), the scheduler's reminders and
// macros from schedule.txt, and the update notice after add-on checks
// against a local HTTPS server.

#include "../common/messagerecorder.h"
#include "../common/testhttpsserver.h"
#include "app/mainwindow.h"
#include "app/statusbar/mainstatusbar.h"
#include "app/statusbar/statuspanetime.h"
#include "config/personaldatadlg.h"
#include "config/scheduler.h"
#include "config/schedulertask.h"
#include "config/settings.h"
#include "modehost/kovmode.h"
#include "platform/folders.h"
#include "platform/userprompt.h"
#include "services/extentioncheck.h"
#include "services/serviceaddresses.h"
#include "services/servicenetwork.h"
#include "tests/textviews/rxviewfixture.h"
#include "textviews/rxview.h"
#include "textviews/rxviewdock.h"

#include <QApplication>
#include <QDir>
#include <QDockWidget>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTranslator>
#include <QtTest>

#include <memory>
#include <vector>

namespace {

// The parent test puts the path of the child's settings file in this variable. Its presence is
// also what tells localeChangeChild that it runs in the child; without it that test skips.
const char kChildEnv[] = "KOVA_NOTICES_LOCALE_CHILD";

// Compared character by character with the first recorded question in updateNotices, so the \r\n
// line ends and the quotation marks count too.
const QString kUpdatesText = QStringLiteral(
    "New updates available.\r\nYou can install these from \"New Updates\" form.\r\n\r\nDo you want to check new "
    "updates?");

// Records what the window asks and shows; questions get bYes.
class NoticePrompt final : public UserPrompt
{
public:
    // Registers itself as the one prompt instance, and the destructor clears that place without
    // looking who holds it. Two of these must therefore not overlap; init() and cleanup() keep
    // them strictly one after the other.
    NoticePrompt() { setInstance(this); }
    ~NoticePrompt() override { setInstance(nullptr); }
    // Each entry has the form kind|title|text, so that count() and QStringList::filter() can pick
    // entries by their beginning.
    void information(const QString &t, const QString &s) override { lShown << "information|" + t + '|' + s; }
    void warning(const QString &t, const QString &s) override
    {
        lShown << "warning|" + t + '|' + s;
        // Whether a main window was built and shown when the box came.
        bool bShown = false;
        // The "built" property is set by a test after the constructor has returned. A warning
        // raised inside the constructor finds no such property and records false, and so does a
        // warning in a test that never sets it.
        for (QWidget *p : QApplication::topLevelWidgets())
            bShown = bShown || (qobject_cast<MainWindow *>(p) && p->isVisible() && p->property("built").toBool());
        // One entry for each warning, not for each entry of lShown, so the two lists do not share
        // indexes.
        lWindowShown << bShown;
    }
    void critical(const QString &t, const QString &s) override { lShown << "critical|" + t + '|' + s; }
    bool question(const QString &t, const QString &s) override
    {
        lShown << "question|" + t + '|' + s;
        return bYes;
    }
    // A null name reads as a cancelled file dialog, so nothing is opened or saved during a test.
    QString getOpenFileName(const QString &, const QString &, const QString &) override { return {}; }
    QString getSaveFileName(const QString &, const QString &, const QString &) override { return {}; }
    QString getFileName(const QString &, const QString &, const QString &) override { return {}; }
    // Records the dialog instead of running it and returns at once. A modal loop would wait for a
    // user who is not there and hang the test.
    bool runDialog(QObject *pDialog) override
    {
        // A message box the window built (a reminder) reads as a warning.
        if (auto *pBox = qobject_cast<QMessageBox *>(pDialog)) {
            // Such a box leaves one "warning|" entry and no "dialog|" entry. Message boxes with
            // another icon fall through and are recorded by class name, as "dialog|QMessageBox".
            if (pBox->icon() == QMessageBox::Warning) {
                warning(pBox->windowTitle(), pBox->text());
                return false;
            }
        }
        // The class name comes from the meta object, so a test can count one kind of dialog, as
        // with "dialog|CDlgListExtentions". A null pointer leaves just "dialog|".
        lShown << "dialog|" + QString::fromLatin1(pDialog ? pDialog->metaObject()->className() : "");
        return false;
    }
    int count(const QString &stStart) const
    {
        int n = 0;
        for (const QString &st : lShown)
            n += st.startsWith(stStart) ? 1 : 0;
        return n;
    }

    // In order of the calls, across all kinds; updateNotices relies on this when it takes the
    // first entry.
    QStringList lShown;
    QList<bool> lWindowShown;
    bool bYes = false;
};

// A translation source of one message, built into a .qm file by lrelease.
QString buildTranslation(const QString &stBaseName, const QString &stContext, const QString &stSource,
                         const QString &stTranslation)
{
    // QFile does not create missing directories; mkpath also succeeds when the path is already
    // there.
    QDir().mkpath(translationsDir());
    const QString stTs = QDir(translationsDir()).filePath(stBaseName + QStringLiteral(".ts"));
    QFile ts(stTs);
    if (!ts.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return QStringLiteral("cannot write ") + stTs;
    // The texts are escaped because a bare ampersand would make the XML invalid: "&Call" is
    // written as "&amp;Call" and read back as "&Call". All three go into one arg() call, so a "%1"
    // inside a text would not be replaced a second time.
    ts.write(QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<!DOCTYPE TS>\n<TS version=\"2.1\">\n"
                            "<context><name>%1</name><message><source>%2</source>"
                            "<translation>%3</translation></message></context>\n</TS>\n")
                 .arg(stContext, stSource.toHtmlEscaped(), stTranslation.toHtmlEscaped())
                 .toUtf8());
    // Closing flushes the buffer, so lrelease finds the whole text when it opens the file.
    ts.close();
    QProcess p;
    // lrelease is looked up through PATH. If it cannot be started, waitForFinished() returns false
    // and the caller gets an error text; an empty return means success.
    p.start(QStringLiteral("lrelease"),
            {stTs, QStringLiteral("-qm"), QDir(translationsDir()).filePath(stBaseName + QStringLiteral(".qm"))});
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        return QStringLiteral("lrelease failed: ") + QString::fromUtf8(p.readAllStandardError());
    return QString();
}

// Replaces the whole schedule with the given tasks, one line each. The tests call it before they
// build the main window, so that the file is in place when the scheduler starts.
void writeSchedule(const QVector<SSchedulerTask> &tasks)
{
    QDir().mkpath(dataDir());
    QFile file(Scheduler::filePath());
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    for (const SSchedulerTask &task : tasks)
        file.write(task.toText().toUtf8() + '\n');
}

// The time passed to the constructor lies 30 s back and the finish an hour ahead. Made at
// 12:00:00, the task runs from 11:59:30 to 13:00:00 and is due at once.
SSchedulerTask dueTask(int iType, const QString &stText)
{
    SSchedulerTask task(QDateTime::currentDateTime().addSecs(-30));
    task.m_iType = iType;
    task.m_stLabel = QStringLiteral("fixture");
    task.m_stText = stText;
    task.m_dtFinish = QDateTime::currentDateTime().addSecs(3600);
    return task;
}

// A list of one entry in which only the type varies. The type matters: updateNotices expects one
// dialog more for "sql" than for "other".
QByteArray updateList(const QString &stType)
{
    return QStringLiteral("[{\"type\":\"%1\",\"md5\":\"ab\",\"file\":\"https://127.0.0.1/f.zip\","
                          "\"description\":\"tbl_fixture\"}]")
        .arg(stType)
        .toUtf8();
}

// The entry point's two translators, installed for one test and handed to
// the window; taken back before the window goes.
struct InstalledTranslators
{
    // Qt asks the translator installed last first, so a text found in the program's translation
    // wins over one in Qt's own.
    InstalledTranslators()
    {
        QCoreApplication::installTranslator(&qt);
        QCoreApplication::installTranslator(&program);
    }
    ~InstalledTranslators()
    {
        QCoreApplication::removeTranslator(&program);
        QCoreApplication::removeTranslator(&qt);
    }
    // Both stay empty until the window's language switch loads a file into them, which is why the
    // tests can judge a load by isEmpty().
    QTranslator qt;
    QTranslator program;
};

} // namespace

// Qt Test runs the private slots in the order declared here, with init() before and cleanup()
// after each one. The recorder and the prompt are made anew for each test, while the temporary
// directory and the settings path are shared by all of them.
class TstMainWindowNotices : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void clockShowsTheInjectedMoment();
    void titleKeepsTheCallUntilTheNextSwitch();
    void switchLanguageLoadsBothTranslations();
    void damagedTranslationLeavesTextsUntranslated();
    void localeChangeSwitchesToTheLanguage();
    void localeChangeChild();
    void dueReminderWarnsOnce();
    void macroTaskReachesTheActiveReceiveWindow();
    void macroTaskWithoutReceiveWindowSendsNothing();
    void updateNotices_data();
    void updateNotices();
    void threeChecksGiveAtMostThreeNotices();
    void closingDuringAStalledCheckEndsCleanly();

private:
    // The update list's address on a local HTTPS server the checker trusts.
    void startUpdateServer();

    // Holds the settings file, the plugins and the child's settings file, and is deleted together
    // with the test object.
    QTemporaryDir m_dir;
    std::unique_ptr<kovatest::MessageRecorder> m_pRecorder;
    std::unique_ptr<NoticePrompt> m_pPrompt;
    // Null unless the test has called startUpdateServer() and the server came up.
    std::unique_ptr<kovatest::TestHttpsServer> m_pServer;
};

void TstMainWindowNotices::initTestCase()
{
    QCoreApplication::setApplicationName(QStringLiteral("Kova4"));
    QVERIFY(m_dir.isValid());
    // Returns an error text, empty on success. The macro test later loads its modes from the
    // "plugins" directory in the same place.
    const QString stError = rxtest::preparePlugins(m_dir);
    QVERIFY2(stError.isEmpty(), qPrintable(stError));
    // Points the settings into the temporary directory, so that the tests do not touch those of
    // the user who runs them.
    setSettingsFile(m_dir.filePath(QStringLiteral("Kova4.ini")));
}

void TstMainWindowNotices::init()
{
    // The file is written afresh so that nothing carries over. The language tests, for one, leave
    // "de" or "xx" under the language key. QSettings escapes a space in a key, so this group is
    // "Personal data".
    QFile ini(m_dir.filePath(QStringLiteral("Kova4.ini")));
    QVERIFY(ini.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ini.write("[Personal%20data]\ncall=DL1ABC\n");
    ini.close();
    // QSettings keeps file contents cached within the process; sync() makes it read the file that
    // was just written behind its back.
    Settings().sync();
    // A task left by an earlier test would otherwise fire in the next one and add to its prompts.
    QFile::remove(Scheduler::filePath());
    m_pRecorder = std::make_unique<kovatest::MessageRecorder>();
    // These two messages are let through in every test. The first comes from PulseAudio and
    // depends on whether the machine has a sound server.
    m_pRecorder->allowAlways(QStringLiteral("pa_context_connect() failed"));
    m_pRecorder->allowAlways(QStringLiteral("QSqlQuery::exec: database not open"));
    m_pPrompt = std::make_unique<NoticePrompt>();
}

void TstMainWindowNotices::startUpdateServer()
{
    auto pServer = std::make_unique<kovatest::TestHttpsServer>();
    QVERIFY2(pServer->start(), qPrintable(pServer->errorString()));
    // The certificate is made known before any check starts; without it the TLS handshake with
    // this server would be refused.
    ServiceNetwork::addTestCaCertificates({pServer->certificate()});
    ServiceAddresses::setAddress(ServiceAddresses::Service::UpdateList, pServer->url("/u.php").toString());
    // Stored last, so m_pServer stays null if anything above failed. A failing QVERIFY leaves only
    // this function, not the test that called it, so each caller checks the pointer itself.
    m_pServer = std::move(pServer);
}

// Qt Test also runs this after a failed test, so neither the addresses nor the prompt can leak
// into the next one.
void TstMainWindowNotices::cleanup()
{
    m_pServer.reset();
    ServiceAddresses::setAddress(ServiceAddresses::Service::AddOnList, QString());
    ServiceAddresses::setAddress(ServiceAddresses::Service::UpdateList, QString());
    m_pPrompt.reset();
    m_pRecorder.reset();
}

void TstMainWindowNotices::clockShowsTheInjectedMoment()
{
    // A winter date, so that Berlin is exactly one hour ahead of UTC: 10:15 becomes 11:15.
    const QDateTime moment(QDate(2026, 12, 17), QTime(10, 15), Qt::UTC);
    MainWindow window;
    // The clock returns the same moment on each call, so the text can be compared to the second
    // however long the test takes.
    window.setClock([moment] { return moment; });
    StatusPaneTime *pPane = window.timePane();
    QVERIFY(pPane);
    pPane->slotUTC(true);
    // The tests run under the C locale, whose short format this is.
    QTRY_COMPARE_WITH_TIMEOUT(pPane->text(), QStringLiteral("17 Dec 2026 10:15:00"), 3000);
    // The literal above pins the text itself; this one ties it to the system locale's short
    // format, which the local time check below builds on.
    QCOMPARE(pPane->text(), QLocale::system().toString(moment, QLocale::ShortFormat));
    // The flag flipped shows at the next tick, in the zone of the run
    // (Europe/Berlin in the second run: an hour ahead).
    pPane->slotLocal(true);
    // In a run whose zone is UTC this equals the text already shown, so the wait ends at once.
    // Only the Berlin run proves that the flag changes anything, hence the fixed text for that
    // zone.
    const QString stLocal = QLocale::system().toString(moment.toLocalTime(), QLocale::ShortFormat);
    QTRY_COMPARE_WITH_TIMEOUT(pPane->text(), stLocal, 3000);
    if (qgetenv("TZ") == "Europe/Berlin")
        QCOMPARE(pPane->text(), QStringLiteral("17 Dec 2026 11:15:00"));
    QVERIFY(m_pRecorder->check());
}

void TstMainWindowNotices::titleKeepsTheCallUntilTheNextSwitch()
{
    MainWindow window;
    // The call comes from the settings file written by init(). The two spaces before it and the
    // one after it belong to the title.
    QCOMPARE(window.windowTitle(), QStringLiteral("Kova4 X64  DL1ABC "));
    PersonalData data = window.personalData();
    data.call = QStringLiteral("DL2XYZ");
    // The new call takes effect in myCall() at once, while the title stays as it was; the two are
    // meant to differ until the switch below.
    window.slotPersonalData(data);
    QCOMPARE(window.myCall(), QStringLiteral("DL2XYZ"));
    QCOMPARE(window.windowTitle(), QStringLiteral("Kova4 X64  DL1ABC "));
    // A contest switch (here: off, no contest) takes the new call.
    window.slotSetContestMode(nullptr, false);
    QCOMPARE(window.windowTitle(), QStringLiteral("Kova4 X64  DL2XYZ "));
    QVERIFY(m_pRecorder->check());
}

void TstMainWindowNotices::switchLanguageLoadsBothTranslations()
{
    // Context and source text must match the dialog's own exactly, or the lookup finds nothing and
    // the label stays as it is. The ending "_de" is the name later given to switchLanguage().
    QString stError = buildTranslation(QStringLiteral("kova4_de"), QStringLiteral("PersonalDataDialog"),
                                       QStringLiteral("&Call"), QStringLiteral("&Rufzeichen"));
    QVERIFY2(stError.isEmpty(), qPrintable(stError));
    stError = buildTranslation(QStringLiteral("qt_de"), QStringLiteral("QPlatformTheme"), QStringLiteral("Cancel"),
                               QStringLiteral("Abbrechen"));
    QVERIFY2(stError.isEmpty(), qPrintable(stError));

    InstalledTranslators translators;
    QTranslator &qtTranslator = translators.qt;
    QTranslator &programTranslator = translators.program;
    {
        MainWindow window;
        window.setTranslators(&qtTranslator, &programTranslator);
        // The page is a child of the window, yet both live on the stack. Declared after the
        // window, it is destroyed first and leaves its parent; in the other order the window would
        // delete a stack object.
        PersonalDataDlg page(window.personalData(), &window);
        page.show();
        auto *pLabel = page.findChild<QLabel *>(QStringLiteral("labelCall"));
        auto *pCall = page.findChild<QLineEdit *>(QStringLiteral("lineEditCall"));
        QVERIFY(pLabel && pCall);
        QCOMPARE(pLabel->text(), QStringLiteral("&Call"));
        // Typed but not saved. It must survive the switch, which shows that the page changes its
        // labels without reloading its fields.
        pCall->setText(QStringLiteral("DL9TYP"));

        window.switchLanguage(QStringLiteral("de"));
        QCoreApplication::processEvents();
        QVERIFY(!programTranslator.isEmpty());
        QVERIFY(!qtTranslator.isEmpty());
        // Asks the translator directly, since no widget of this test shows the Qt text.
        QCOMPARE(qtTranslator.translate("QPlatformTheme", "Cancel"), QStringLiteral("Abbrechen"));
        QTRY_COMPARE(pLabel->text(), QStringLiteral("&Rufzeichen"));
        QCOMPARE(pCall->text(), QStringLiteral("DL9TYP"));
        QCOMPARE(Settings().value(QStringLiteral("language")).toString(), QStringLiteral("de"));
        // The window lets go of the translators before it is destroyed. They are declared outside
        // the block and outlive it.
        window.setTranslators(nullptr, nullptr);
    }
    QVERIFY(m_pRecorder->check());
}

void TstMainWindowNotices::damagedTranslationLeavesTextsUntranslated()
{
    QDir().mkpath(translationsDir());
    QFile damaged(QDir(translationsDir()).filePath(QStringLiteral("kova4_xx.qm")));
    QVERIFY(damaged.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // The first four bytes of a translation file's mark, then text.
    const QByteArray bytes = QByteArrayLiteral("\x3c\xb8\x64\x18 this is no translation");
    QCOMPARE(damaged.write(bytes), qint64(bytes.size()));
    damaged.close();

    InstalledTranslators translators;
    QTranslator &qtTranslator = translators.qt;
    QTranslator &programTranslator = translators.program;
    {
        MainWindow window;
        window.setTranslators(&qtTranslator, &programTranslator);
        PersonalDataDlg page(window.personalData(), &window);
        auto *pLabel = page.findChild<QLabel *>(QStringLiteral("labelCall"));
        QVERIFY(pLabel);
        // Drops what the window's construction logged, so that the count below covers the switch
        // alone.
        m_pRecorder->clear();
        window.switchLanguage(QStringLiteral("xx"));
        QCoreApplication::processEvents();
        // A failed load leaves the translator empty, so lookups fall back to the source text
        // "&Call".
        QVERIFY(programTranslator.isEmpty());
        QCOMPARE(pLabel->text(), QStringLiteral("&Call"));
        QCOMPARE(m_pRecorder->texts("kova.app.language").size(), 1);
        // The chosen language is stored even though its file could not be loaded.
        QCOMPARE(Settings().value(QStringLiteral("language")).toString(), QStringLiteral("xx"));
        window.setTranslators(nullptr, nullptr);
    }
    QVERIFY(m_pRecorder->check());
}

void TstMainWindowNotices::localeChangeSwitchesToTheLanguage()
{
    QProcess child;
    // The system locale is taken from the environment of the process, so the French locale needs a
    // fresh process. The rest of the environment is passed on unchanged.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // LC_ALL overrides LANG and the other LC_ variables, whatever the calling machine has set.
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("fr_CA.UTF-8"));
    env.insert(QLatin1String(kChildEnv), m_dir.filePath(QStringLiteral("child.ini")));
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    // Named on the command line, only that one test runs in the child, along with initTestCase(),
    // init() and cleanup(). This test is not among them, so the child starts no child of its own.
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("localeChangeChild")});
    QVERIFY(child.waitForFinished(60000));
    const QString stOutput = QString::fromUtf8(child.readAll());
    QVERIFY2(child.exitCode() == 0, qPrintable(stOutput.right(2000)));
    // The exit code is 0 for a skipped test as well, so the PASS line is needed to prove that the
    // body ran.
    QVERIFY2(stOutput.contains(QLatin1String("PASS   : TstMainWindowNotices::localeChangeChild()")),
             qPrintable(stOutput.right(2000)));
    QSettings childIni(m_dir.filePath(QStringLiteral("child.ini")), QSettings::IniFormat);
    QCOMPARE(childIni.value(QStringLiteral("language")).toString(), QStringLiteral("fr"));
}

// Run by localeChangeSwitchesToTheLanguage in a process of its own.
void TstMainWindowNotices::localeChangeChild()
{
    const QString stIni = qEnvironmentVariable(kChildEnv);
    if (stIni.isEmpty())
        QSKIP("runs in the child process of localeChangeSwitchesToTheLanguage");
    // A locale with a territory, so the test also shows that "fr_CA" is stored as plain "fr". If
    // the locale is not installed on the machine, the test may stop here.
    QCOMPARE(QLocale::system().name(), QStringLiteral("fr_CA"));
    // initTestCase() has pointed the child at its own temporary directory, which goes when the
    // child ends. The parent can only read a file in its own directory.
    setSettingsFile(stIni);
    {
        MainWindow window;
        QEvent change(QEvent::LocaleChange);
        // sendEvent() delivers the event before it returns, so the result can be checked on the
        // next line without an event loop.
        QApplication::sendEvent(&window, &change);
        QCOMPARE(Settings().value(QStringLiteral("language")).toString(), QStringLiteral("fr"));
    }
    // Writes pending changes to disk before the process ends, for the parent to read.
    Settings().sync();
}

void TstMainWindowNotices::dueReminderWarnsOnce()
{
    writeSchedule({dueTask(SSchedulerTask::Reminder, QStringLiteral("Check the antenna"))});
    MainWindow window;
    // Set only once the constructor has returned; NoticePrompt::warning() reads it to tell a
    // reminder from the running window from one raised during construction.
    window.setProperty("built", true);
    QTRY_COMPARE_WITH_TIMEOUT(m_pPrompt->count(QStringLiteral("warning|")), 1, 5000);
    // Not inside the window's construction: it had been built and shown.
    QCOMPARE(m_pPrompt->lWindowShown, QList<bool> {true});
    QCOMPARE(m_pPrompt->lShown.filter(QStringLiteral("warning|")),
             QStringList {QStringLiteral("warning|Scheduler reminder|Check the antenna")});
    // Run once: it does not come back.
    QTest::qWait(1500);
    QCOMPARE(m_pPrompt->count(QStringLiteral("warning|")), 1);
    QVERIFY(m_pRecorder->check());
}

void TstMainWindowNotices::macroTaskReachesTheActiveReceiveWindow()
{
    // A macro task of the file, made due once the receive window is there
    // (as the scheduler dialog puts an edited start back): a start fixed in
    // advance came before the window on a slow machine.
    SSchedulerTask task = dueTask(SSchedulerTask::Macro, QStringLiteral("CQ TEST DE <MYCALL>"));
    task.m_dtStart = QDateTime::currentDateTime().addSecs(3600);
    writeSchedule({task});
    MainWindow window;
    // The modes must be loaded before the receive window is created, as it is asked for "CW" by
    // name.
    loadModePlugins(m_dir.filePath(QStringLiteral("plugins")));
    auto *pDock = qobject_cast<CRxViewDock *>(window.createRxView(QStringLiteral("CW"), true, nullptr));
    QVERIFY(pDock);
    pDock->onVisibilityChanged(true, false);
    CRxView *pRx = pDock->findChild<CRxView *>();
    QVERIFY(pRx && pRx->mode());
    // The list also holds the scheduler's built-in check, so the loop below moves the macro tasks
    // alone. The unedited copy is kept because applyEdits() takes the lists from before and after
    // the edit.
    const QVector<SSchedulerTask> vecOpened = window.schedulerThread()->tasks();
    QVector<SSchedulerTask> vecEdited = vecOpened;
    int iMacros = 0;
    for (SSchedulerTask &edited : vecEdited) {
        if (edited.m_iType == SSchedulerTask::Macro) {
            edited.m_dtStart = QDateTime::currentDateTime();
            ++iMacros;
        }
    }
    QCOMPARE(iMacros, 1);
    window.schedulerThread()->applyEdits(vecOpened, vecEdited);
    QString stPulled;
    // The test mode sends one character per block: block[0] holds kTestTxMarker and block[1] the
    // character code, for example 67 for "C".
    std::vector<qint16> block(64);
    QElapsedTimer timer;
    timer.start();
    const QString stExpected = QStringLiteral("CQ TEST DE DL1ABC");
    // <MYCALL> has become the call from the settings, so 17 characters are due. The time limit
    // ends the loop if the macro never arrives, and the comparison below then shows how far it
    // got.
    while (stPulled.size() < stExpected.size() && timer.elapsed() < 10000) {
        // The test pulls the samples itself, in place of a sound card. Both values are read only
        // when at least two samples came back.
        const int iGot = pRx->getTxSamples(block.data(), static_cast<int>(block.size()));
        if (iGot > 1 && block[0] == kTestTxMarker)
            stPulled += QChar(static_cast<ushort>(block[1]));
        // The scheduler's work reaches the window through the event loop, so without this call the
        // macro would never be sent while the loop spins.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    QCOMPARE(stPulled, stExpected);
    QCOMPARE(window.schedulerThread()->tasks().size(), 1); // run once: gone
    QCOMPARE(m_pPrompt->lShown, QStringList());
    QVERIFY(m_pRecorder->check());
}

void TstMainWindowNotices::macroTaskWithoutReceiveWindowSendsNothing()
{
    writeSchedule({dueTask(SSchedulerTask::Macro, QStringLiteral("CQ TEST"))});
    MainWindow window;
    // The task fires on the scheduler's first passes; nothing is shown.
    QTest::qWait(2500);
    QVERIFY(window.schedulerThread());
    QCOMPARE(window.schedulerThread()->tasks().size(), 1); // the built-in check alone is left
    QCOMPARE(m_pPrompt->lShown, QStringList());
    QVERIFY(m_pRecorder->check());
}

void TstMainWindowNotices::updateNotices_data()
{
    // The columns are the server's answer, the reply to the question, and then the expected state
    // of the button and the numbers of questions and dialogs.
    QTest::addColumn<QByteArray>("list");
    QTest::addColumn<bool>("yes");
    QTest::addColumn<bool>("indicator");
    QTest::addColumn<int>("questions");
    QTest::addColumn<int>("dialogs");
    QTest::newRow("empty") << QByteArray("[]") << true << false << 0 << 0;
    QTest::newRow("entry, Yes") << updateList(QStringLiteral("other")) << true << true << 1 << 1;
    QTest::newRow("entry, No") << updateList(QStringLiteral("other")) << false << true << 1 << 0;
    QTest::newRow("sql entry, No") << updateList(QStringLiteral("sql")) << false << true << 1 << 1;
    // Two dialogs: one comes with the "sql" type whatever the reply, as the row above shows with
    // No, and one comes from answering Yes, as in the row "entry, Yes".
    QTest::newRow("sql entry, Yes") << updateList(QStringLiteral("sql")) << true << true << 1 << 2;
}

void TstMainWindowNotices::updateNotices()
{
    QFETCH(QByteArray, list);
    QFETCH(bool, yes);
    QFETCH(bool, indicator);
    QFETCH(int, questions);
    QFETCH(int, dialogs);
    startUpdateServer();
    QVERIFY(m_pServer);
    m_pServer->addAnswer({200, {}, list});
    m_pPrompt->bYes = yes;

    MainWindow window;
    QPushButton *pIndicator = window.mainStatusBar()->updatesButton();
    QVERIFY(pIndicator);
    // Set to the opposite of what is expected, so that the window itself has to bring the button
    // into the right state.
    pIndicator->setVisible(!indicator);
    window.schedulerGetExtentions();
    QTRY_VERIFY_WITH_TIMEOUT(!window.extentionChecker()->isRunning(), 20000);
    QTRY_COMPARE(pIndicator->isVisible(), indicator);
    // Leaves a moment for prompts that arrive after the check has ended, so that one too many is
    // counted as well.
    QTest::qWait(50);
    QCOMPARE(m_pPrompt->count(QStringLiteral("question|")), questions);
    // The question has to be the very first entry, so no dialog may come before it.
    if (questions)
        QCOMPARE(m_pPrompt->lShown.first(), QStringLiteral("question|Updates|") + kUpdatesText);
    QCOMPARE(m_pPrompt->count(QStringLiteral("dialog|CDlgListExtentions")), dialogs);
    QCOMPARE(window.updateList().size(), list == "[]" ? 0 : 1);
    QCOMPARE(m_pServer->requests().size(), 1);
    QVERIFY(m_pRecorder->check());
}

void TstMainWindowNotices::threeChecksGiveAtMostThreeNotices()
{
    startUpdateServer();
    QVERIFY(m_pServer);
    // The default answer serves any number of requests; how many the three calls lead to is left
    // open here.
    m_pServer->setDefaultAnswer({200, {}, updateList(QStringLiteral("other"))});
    MainWindow window;
    // The calls follow one another without running the event loop, so a later one can meet a check
    // still under way. The test therefore accepts one to three notices rather than a fixed number.
    for (int i = 0; i < 3; ++i)
        window.schedulerGetExtentions();
    QTRY_VERIFY_WITH_TIMEOUT(!window.extentionChecker()->isRunning(), 20000);
    QTest::qWait(200);
    const int iNotices = m_pPrompt->count(QStringLiteral("question|Updates"));
    QVERIFY2(iNotices >= 1 && iNotices <= 3, qPrintable(QString::number(iNotices)));
    // Each notice must rest on a request of its own; one answer may not be announced twice.
    QVERIFY(iNotices <= m_pServer->requests().size());
    QVERIFY(m_pRecorder->check());
}

void TstMainWindowNotices::closingDuringAStalledCheckEndsCleanly()
{
    startUpdateServer();
    QVERIFY(m_pServer);
    kovatest::TestHttpsServer::Answer silent;
    // The server takes the request and does not reply, so the check stays busy for as long as the
    // test needs.
    silent.bSilent = true;
    m_pServer->addAnswer(silent);
    QStringList lTeardown;
    {
        // The inner block makes the window's destructor run while the check is still waiting.
        MainWindow window;
        window.schedulerGetExtentions();
        // Waits until the request has reached the server, so that the window closes in the middle
        // of an exchange and not before it began.
        QVERIFY(m_pServer->waitForRequests(1));
        QVERIFY(window.extentionChecker()->isRunning());
        // From here on only messages from the teardown are recorded, which the two lookups below
        // need.
        m_pRecorder->clear();
    }
    // Runs events still queued after the window has gone, so that a late prompt or message would
    // show up in the checks below.
    QCoreApplication::processEvents();
    QVERIFY(m_pRecorder->texts().contains(QStringLiteral("MainWindow::~MainWindow() - delete m_pCheckExtention ...")));
    QVERIFY(m_pRecorder->texts().contains(QStringLiteral("MainWindow::~MainWindow() - Done!")));
    QCOMPARE(m_pPrompt->lShown, QStringList());
    QVERIFY(m_pRecorder->check());
}

// Supplies main() with the application object and runs the slots. The moc include has to follow
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TstMainWindowNotices)
#include "tst_mainwindownotices.moc"
