/*
 * Runs the program's entry function inside the test process, several times over, and checks what
 * each run leaves in memory, on disk and in the debug log. runProgram passes the arguments and a
 * hook to kovaMain; the hook copies the state of the live window into an SRunResult and then
 * queues the window's closing. initTestCase makes the first run, and many tests just inspect its
 * stored result and files. Later tests start further runs on the same user folder, so their order
 * matters: the next logged run replaces the first run's log. The user folder is chosen through the
 * install registry before a run starts.
 */
#include "app/appstyle.h"
#include "app/hub/managerslotsignal.h"
#include "app/kovamain.h"
#include "app/mainwindow.h"
#include "cluster/workedindex.h"
#include "config/dlgquorvelconfig.h"
#include "config/settings.h"
#include "modehost/portaudiosession.h"
#include "modehost/sounddevices.h"
#include "platform/folders.h"
#include "platform/installregistry.h"
#include "platform/scriptedprompt.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonDocument>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTimer>
#include <QTranslator>
#include <QtTest>

#include <sqlite3.h>

// Runs the program's whole start-up and teardown in this process, closing
// the main window from a timer as soon as the event loop runs.
namespace {
// Holds copies, because the window, the application object and the globals they come from are gone
// or reset once the run has ended. The defaults stand for failure, so a hook that was not called
// shows up in the checks.
struct SRunResult
{
    int iExitCode = -1;
    // What SQLite counts of its memory while the window runs (the logbook
    // open and read).
    qint64 llSqliteMemory = -1;
    QPalette palette;
    QString stStyleSheet;
    QString stQtTranslatorFile;
    QString stProgramTranslatorFile;
    bool bWindowPublished = false;
    // True only if the global pointer, the accessor and the window's child are one and the same
    // hub.
    bool bHubOfWindow = false;
    bool bHubGoneAfterRun = false;
    // The registry meant here is g_pSoundDevices, not the InstallRegistry that holds the user
    // folder.
    bool bRegistryDuringRun = false;
    bool bPortAudioDuringRun = false;
    bool bRegistryGoneAfterRun = false;
    // Also true when PortAudio was not initialised at all; bPortAudioDuringRun tells the two cases
    // apart.
    bool bPortAudioGoneAfterRun = false;
    QString stOrganisation;
    QString stDomain;
    QString stVersion;
    QString stSettingsFile;
    QStringList lstLibraryPaths;
    QIcon icon;
    // Counts information boxes as well as critical ones.
    int iCriticals = 0;
    int iWarnings = 0; // warning boxes
    bool bBandClicked = false; // a band button of the CAT panel was there and clicked
    int iPersonalDataPrompts = 0; // configuration dialogs that opened (and were cancelled)
};

// fnWhileRunning, when given, acts on the running window before it closes.
SRunResult runProgram(const QStringList &lstArgs, const QString &stMarker,
                      const std::function<void(MainWindow *)> &fnWhileRunning = {})
{
    SRunResult r;
    QList<QByteArray> args;
    // Stands in the place of the program name, so the real arguments start at index 1.
    args << QByteArray("Kova4");
    for (const QString &st : lstArgs)
        args << st.toLocal8Bit();
    // The pointers lead into the byte arrays of args, so args must neither change nor go out of
    // scope before kovaMain returns. The loop takes each array by non-const reference to get
    // writable storage, as a main function expects.
    std::vector<char *> argv;
    for (QByteArray &ba : args)
        argv.push_back(ba.data());
    // The closing null is not counted in argc: for {"-log"} argc is 2 and argv has three entries.
    argv.push_back(nullptr);
    int argc = static_cast<int>(args.size());

    // Declared outside the hook and before the run, so its entries can still be counted after the
    // window has gone.
    ScriptedUserPrompt prompt;
    SKovaRunHooks hooks;
    hooks.pPrompt = &prompt;
    // Called from within kovaMain while the window is up. It captures by reference, which holds
    // because runProgram does not return before kovaMain does.
    hooks.onRunning = [&](MainWindow *pWindow) {
        // In a logged run the marker ends up in the debug log, where it tells the lines of one run
        // from those of another.
        qInfo("%s", qPrintable(stMarker));
        r.palette = QApplication::palette();
        r.stStyleSheet = qApp->styleSheet();
        r.llSqliteMemory = sqlite3_memory_used();
        r.bWindowPublished = MainWindow::instance() == pWindow && pWindow->isVisible();
        r.bHubOfWindow =
            m_pManagerSS && m_pManagerSS->parent() == pWindow && CManagerSlotSignal::instance() == m_pManagerSS;
        // An empty path means that the window has no such translator or that it loaded no file.
        r.stQtTranslatorFile = pWindow->qtTranslator() ? pWindow->qtTranslator()->filePath() : QString();
        r.stProgramTranslatorFile = pWindow->programTranslator() ? pWindow->programTranslator()->filePath() : QString();
        r.stOrganisation = QCoreApplication::organizationName();
        r.stDomain = QCoreApplication::organizationDomain();
        r.stVersion = QCoreApplication::applicationVersion();
        r.stSettingsFile = g_stSettingsFile;
        r.lstLibraryPaths = QCoreApplication::libraryPaths();
        r.icon = pWindow->windowIcon();
        r.bRegistryDuringRun = g_pSoundDevices != nullptr;
        // PortAudio answers its queries with paNotInitialized unless initialised.
        r.bPortAudioDuringRun = Pa_GetDeviceCount() != paNotInitialized;
        // The operator's first band click reads the base band plan.
        if (auto *pBand = pWindow->findChild<QAbstractButton *>(QStringLiteral("m_btn20m"))) {
            pBand->click();
            r.bBandClicked = true;
        }
        if (fnWhileRunning)
            fnWhileRunning(pWindow);
        // Closing is queued, not done here, so the hook returns to a window that still exists.
        // With the window as context the timer is dropped if the window goes first.
        QTimer::singleShot(0, pWindow, &QWidget::close);
    };
    // A hub made through the accessor before the window exists is replaced
    // by the window's own.
    CManagerSlotSignal::instance();
    // Teardown is complete when this returns, so the lines below see the globals as the program
    // left them.
    r.iExitCode = kovaMain(argc, argv.data(), hooks);
    r.bHubGoneAfterRun = m_pManagerSS == nullptr;
    r.bRegistryGoneAfterRun = g_pSoundDevices == nullptr;
    r.bPortAudioGoneAfterRun = Pa_GetDeviceCount() == paNotInitialized;
    r.iCriticals = prompt.count(QStringLiteral("critical")) + prompt.count(QStringLiteral("information"));
    r.iWarnings = prompt.count(QStringLiteral("warning"));
    // The comparison adds 1 for each matching entry and 0 for the others.
    for (const ScriptedUserPrompt::Entry &e : prompt.m_lEntries)
        r.iPersonalDataPrompts += e.stKind == QLatin1String("dialog") && e.stTitle == QLatin1String("dlgQuorvelConfig");
    return r;
}

// A file that cannot be opened gives an empty list, the same as an empty file. Tests that look for
// the absence of a line therefore need another check that the log was read.
QStringList readLines(const QString &stPath)
{
    QFile file(stPath);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    return QString::fromLocal8Bit(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// An empty but valid translation file for language "xx".
const char kEmptyQm[] = "\x3c\xb8\x64\x18\xca\xef\x9c\x95\xcd\x21\x1c\xbf\x60\xa1\xbd\xdd"
                        "\xa7\x00\x00\x00\x02xx";
} // namespace

// The slots run in the order of their declaration, and some depend on it. The tests that read the
// first run's log must stay ahead of secondLoggedRunKeepsOnlyItsOwnLines, and the preload test
// writes into the logbook that the first run created.
class TstKovaMain : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void firstRunCreatesTheUserFiles();
    void logLinesAreFormattedAndOrdered();
    void identityAndPaths();
    void palette_data();
    void palette();
    void styleSheet_data();
    void styleSheet();
    void styleSheetPicturesExist();
    void translatorsLookInTheTranslationsFolder();
    void secondLoggedRunKeepsOnlyItsOwnLines();
    void tcpHostReachesTheDebugLog();
    void preloadFillsTheWorkedIndex();
    void noLogWithoutTheSwitch();
    void qslPasswordsStayOutOfTheLogAndComeBack();

private:
    void useUserData(const QString &stPath);

    QTemporaryDir m_dir;
    QString m_stData;
    // Name of the band around 14025 kHz, read from the logbook's own table by the preload test.
    QString m_stBand20;
    SRunResult m_first;
};

void TstKovaMain::useUserData(const QString &stPath)
{
    // The value is set before the cache is dropped, so the next folder look-up finds the new path
    // and not the remembered one.
    InstallRegistry::setValue(QStringLiteral("Kova4"), QStringLiteral("UserData"), stPath);
    resetFolderCache();
}

void TstKovaMain::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_stData = m_dir.filePath(QStringLiteral("user"));
    // Must come before the first run, which takes its folder from here.
    useUserData(m_stData);
    // The language of the translators, and one translation file per name.
    QDir().mkpath(m_stData + "/translations");
    {
        // The block ends the life of this QSettings, which writes the file to disk before the
        // program reads it.
        QSettings ini(m_stData + "/Kova4.ini", QSettings::IniFormat);
        ini.setValue("language", "xx_YY");
    }
    for (const char *szName : {"qt_xx.qm", "kova4_xx.qm"}) {
        QFile f(m_stData + "/translations/" + szName);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // The length comes from sizeof, less the zero that ends the literal; strlen would stop at
        // the first zero byte within the data.
        f.write(kEmptyQm, sizeof(kEmptyQm) - 1);
    }
    m_first = runProgram({"-log", "-bd;1;128"}, QStringLiteral("first run marker"));
    // A failure here makes Qt Test skip all the test functions, so none of them works on a
    // half-finished m_first.
    QCOMPARE(m_first.iExitCode, 0);
}

void TstKovaMain::firstRunCreatesTheUserFiles()
{
    for (const char *szFolder : {"Macros", "KovPlugins", "RxLog", "AudioLog", "JS", "translations", "Data", "CWT",
                                 "Contests", "ecards", "Contests/Macros", "Contests/Cabrillo"})
        QVERIFY2(QDir(m_stData + "/" + szFolder).exists(), szFolder);
    QVERIFY(QFile::exists(m_stData + "/quorvel.db3"));
    QVERIFY(QFile::exists(m_stData + "/Kova4.ini"));
    QSettings ini(m_stData + "/Kova4.ini", QSettings::IniFormat);
    // contains() is needed next to the comparison below: a missing key would read as an empty
    // string too.
    QVERIFY(ini.contains("Contest/CurrentContest"));
    QCOMPARE(ini.value("Contest/CurrentContest").toString(), QString());
    // A missing key would give 0, so this shows that the first run wrote the port.
    QCOMPARE(ini.value("KovSettings data/m_iPortUDPServer").toInt(), 2333);
    QCOMPARE(InstallRegistry::value("Kova4", "FirstInstallation"), QString("0"));
    QVERIFY(m_first.bWindowPublished);
    QVERIFY(m_first.bHubOfWindow);
    QVERIFY(m_first.bHubGoneAfterRun);
    // No call yet: the personal data page was offered once, by the loop.
    QCOMPARE(m_first.iPersonalDataPrompts, 1);
    QVERIFY(m_first.bRegistryDuringRun);
    // PortAudio is initialised for the run only when a JACK server answers
    // (its JACK probes without one have crashed the process).
    QCOMPARE(m_first.bPortAudioDuringRun, PortAudioSession::jackServerAnswers());
    QVERIFY(m_first.bRegistryGoneAfterRun);
    // SQLite keeps no count of its memory (a process-wide lock at every
    // allocation): the program set that before its first use of SQLite.
    QCOMPARE(m_first.llSqliteMemory, qint64(0));
    QVERIFY(m_first.bPortAudioGoneAfterRun);
    QCOMPARE(m_first.iCriticals, 0);
    // The band click found the shipped band plan: no box stopped it.
    QVERIFY(m_first.bBandClicked);
    QCOMPARE(m_first.iWarnings, 0);
    QVERIFY(QFile::exists(m_stData + "/bands.dat"));
    // The CAT list starts empty: the CAT panel's look-up at the first start
    // found no file and warned on the terminal.
    QFile catList(m_stData + "/CatList.json");
    QVERIFY(catList.open(QIODevice::ReadOnly));
    // Text that is not valid JSON gives a null document, which is no array and fails as well.
    QVERIFY(QJsonDocument::fromJson(catList.readAll()).isArray());
    // With an unreadable log this loop would check nothing; the next test makes sure that the log
    // has lines.
    for (const QString &st : readLines(m_stData + "/kova4-debug.log"))
        QVERIFY2(!st.contains("CatList.json"), qPrintable(st));
    // The default contest macro sets a new contest is given a copy of.
    for (const char *psz : {"CW.json", "SSB.json", "DIGI.json"})
        QVERIFY2(QFile::exists(m_stData + "/Contests/Macros/" + QLatin1String(psz)), psz);
}

void TstKovaMain::logLinesAreFormattedAndOrdered()
{
    const QStringList lines = readLines(m_stData + "/kova4-debug.log");
    QVERIFY(!lines.isEmpty());
    // A line is a time with milliseconds, the level, the text and, last, the source file in
    // brackets. The time and the blank after it, as in "12:34:56.789 ", take 13 characters, which
    // is the 13 that mid() cuts off below.
    const QRegularExpression re("^\\d\\d:\\d\\d:\\d\\d\\.\\d{3} (Debug|Info|Warning|Critical|Fatal): .* \\((.*)\\)$");
    for (const QString &st : lines)
        QVERIFY2(re.match(st).hasMatch(), qPrintable(st));

    // The start-up and teardown messages, in this order, each naming its file.
    const QStringList expected {
        "Info: first run marker (",
        "Info: Kova4 done! (",
        "Info: MainWindow::~MainWindow() (",
        "Info: MainWindow::~MainWindow() - delete m_pManagerSS ... (",
        "Info: MainWindow::~MainWindow() - killTimer(m_tmID) ... (",
        "Info: MainWindow::~MainWindow() - delete pCallBookData ... (",
        "Info: MainWindow::~MainWindow() - delete g_pSoundDevices ... (",
        "Info: MainWindow::~MainWindow() - delete statusPaneTime ... (",
        "Info: MainWindow::~MainWindow() - delete statusPaneDate ... (",
        "Info: MainWindow::~MainWindow() - Pa_Terminate() ... (",
        "Info: MainWindow::~MainWindow() - Done! (",
    };
    int iFrom = 0;
    for (const QString &stWant : expected) {
        int i = iFrom;
        // Lines in between are allowed, so only the order of the expected ones is fixed. The " ("
        // at the end of each expected text matters: without it "MainWindow::~MainWindow()" would
        // also match the lines that go on with " - delete".
        while (i < lines.size() && !lines.at(i).mid(13).startsWith(stWant))
            ++i;
        QVERIFY2(i < lines.size(), qPrintable("missing in order: " + stWant));
        QVERIFY2(lines.at(i).endsWith(".cpp)"), qPrintable(lines.at(i)));
        // The search goes on behind the match, so one line cannot serve two entries and a message
        // that comes too early is not found.
        iFrom = i + 1;
    }
    // first() needs a list that is not empty; the loop above has made sure of that.
    QVERIFY(lines.filter("Kova4 done!").first().endsWith("kovamain.cpp)"));
    QVERIFY(lines.filter("- Done!").first().endsWith("mainwindow.cpp)"));
    // The window's own teardown ends with "Done!"; the objects it owns as
    // children (the global settings, the UDP service) are destroyed after it
    // and log last.
    QVERIFY(lines.filter("MainWindow::~MainWindow()").last().contains("MainWindow::~MainWindow() - Done!"));
    // The whole line, time included, is looked up to find where the window's own teardown ends.
    const int iDone = lines.indexOf(lines.filter("MainWindow::~MainWindow() - Done!").last());
    QStringList lAfter = lines.mid(iDone + 1);
    for (QString &stLine : lAfter)
        stLine = stLine.mid(13);
    // Compares the complete rest of the log, so one more line after "Done!" or the two in another
    // order fails. An object that starts to log in its destructor after the window's has to be
    // added here.
    QCOMPARE(lAfter, (QStringList {"Info: CGlobalSettings::~CGlobalSettings() (contest/globalsettings.cpp)",
                                   "Info: CUdpService::~CUdpService() (services/udpservice.cpp)"}));
}

void TstKovaMain::identityAndPaths()
{
    QCOMPARE(m_first.stOrganisation, QString("Pelmark"));
    QCOMPARE(m_first.stDomain, QString("pelmark.example"));
    QCOMPARE(m_first.stVersion, QString("1.4.2"));
    QCOMPARE(m_first.stSettingsFile, m_stData + "/Kova4.ini");
    // The program's own folder comes last, behind the paths that Qt supplies.
    QCOMPARE(m_first.lstLibraryPaths.last(), QDir(qtPathDir()).absolutePath());
    // Every size of the window icon comes from the resources.
    QCOMPARE(m_first.icon.availableSizes().size(), 7);
}

void TstKovaMain::palette_data()
{
    // The role travels as a plain int and is cast back to QPalette::ColorRole in palette().
    QTest::addColumn<int>("role");
    QTest::addColumn<QColor>("colour");
    QTest::newRow("Window") << int(QPalette::Window) << QColor(79, 79, 79);
    QTest::newRow("Button") << int(QPalette::Button) << QColor(89, 89, 89);
    QTest::newRow("Dark") << int(QPalette::Dark) << QColor(59, 59, 59);
    QTest::newRow("Light") << int(QPalette::Light) << QColor(119, 119, 119);
    QTest::newRow("Midlight") << int(QPalette::Midlight) << QColor(104, 104, 104);
    QTest::newRow("WindowText") << int(QPalette::WindowText) << QColor(180, 205, 229);
    QTest::newRow("Text") << int(QPalette::Text) << QColor(180, 205, 229);
    QTest::newRow("ButtonText") << int(QPalette::ButtonText) << QColor(180, 205, 229);
    QTest::newRow("Highlight") << int(QPalette::Highlight) << QColor(79, 99, 79);
    QTest::newRow("HighlightedText") << int(QPalette::HighlightedText) << QColor(198, 225, 250);
    QTest::newRow("Mid") << int(QPalette::Mid) << QColor(0, 229, 205);
    QTest::newRow("AlternateBase") << int(QPalette::AlternateBase) << QColor(99, 99, 99);
    QTest::newRow("Base") << int(QPalette::Base) << QColor(79, 79, 79);
    QTest::newRow("Link") << int(QPalette::Link) << QColor(179, 209, 255);
    QTest::newRow("LinkVisited") << int(QPalette::LinkVisited) << QColor(179, 209, 255);
    QTest::newRow("BrightText") << int(QPalette::BrightText) << QColor(255, 0, 0);
}

void TstKovaMain::palette()
{
    QFETCH(int, role);
    QFETCH(QColor, colour);
    // Looks at the active colour group alone; the disabled and inactive colours are not covered.
    QCOMPARE(m_first.palette.color(QPalette::Active, QPalette::ColorRole(role)), colour);
}

void TstKovaMain::styleSheet_data()
{
    // Each row is a literal piece of the sheet, found with contains(), so even a changed blank or
    // another order of properties in the program's sheet fails the row.
    QTest::addColumn<QString>("rule");
    QTest::newRow("progress bar") << "QProgressBar { border: 2px solid grey; border-radius: 5px; text-align: center; }";
    QTest::newRow("chunk gradient") << "stop: 0 rgb(109, 189, 109), stop: 1 rgb(29, 39, 29)";
    QTest::newRow("scroll bar") << "QScrollBar { background: white; }";
    QTest::newRow("separator hover") << "QMainWindow::separator:hover { background: lightgray; }";
    QTest::newRow("main window") << "QMainWindow { background-color: rgba(79, 79, 79, 255); font: 75 14px "
                                    "\"MS Shell Dlg 2\"; color: rgba(180, 205, 229, 255); }";
    QTest::newRow("combo popup") << "QComboBox { combobox-popup: 0; color: white; }";
    QTest::newRow("combo arrow") << "image: url(:/res/16x16/navigate_close.png)";
    QTest::newRow("unchecked") << "image: url(:/res/checkbox_unchecked24x24.png)";
    QTest::newRow("checked") << "image: url(:/res/checkbox24x24.png)";
    QTest::newRow("indeterminate") << "image: url(:/res/16x16/bullet_square_grey.png)";
    QTest::newRow("menu selected") << "QMenu::item:selected { background-color: rgb(79, 99, 79); }";
    QTest::newRow("tool tip") << "QToolTip { border: 2px solid darkkhaki; background-color: #ffffbf; color: "
                                 "#000000; border-radius: 4px; opacity: 220; }";
    // Left open after the padding, so further properties may follow in the rule.
    QTest::newRow("spin boxes")
        << "QDoubleSpinBox, QSpinBox { border: 1px solid black; border-radius: 4px; padding: 0 4px;";
    QTest::newRow("spin up") << "image: url(:/res/16x16/navigate_open.png); width: 16px; height: 12px;";
    QTest::newRow("tab selected")
        << "QTabBar::tab:selected { font: 100 14px \"MS Shell Dlg 2\"; color: rgb(255, 255, 140); }";
}

void TstKovaMain::styleSheet()
{
    QFETCH(QString, rule);
    QVERIFY2(m_first.stStyleSheet.contains(rule), qPrintable(rule));
}

void TstKovaMain::styleSheetPicturesExist()
{
    // Every picture the style sheets name is in the program's resources
    // (the program's run has registered them).
    const QString stSheets = kovaStyleSheet() + kovaMainWindowStyleSheet();
    // Captures the resource path between the brackets: "url(:/res/checkbox24x24.png)" gives
    // ":/res/checkbox24x24.png".
    QRegularExpression re(QStringLiteral("url\\((:/[^)]+)\\)"));
    int n = 0;
    // n counts the pictures as the loop advances.
    for (auto it = re.globalMatch(stSheets); it.hasNext(); ++n) {
        const QString stPath = it.next().captured(1);
        // The image is null both when the path is missing and when the data cannot be decoded.
        QVERIFY2(!QImage(stPath).isNull(), qPrintable(stPath));
    }
    // Without this the test would pass if the pattern stopped matching and no picture was looked
    // at.
    QVERIFY(n > 0);
}

void TstKovaMain::translatorsLookInTheTranslationsFolder()
{
    // "xx_YY" is shortened at "_" until "qt_xx.qm" and "kova4_xx.qm" are found.
    QCOMPARE(m_first.stQtTranslatorFile, QDir(m_stData + "/translations").absoluteFilePath("qt_xx.qm"));
    QCOMPARE(m_first.stProgramTranslatorFile, QDir(m_stData + "/translations").absoluteFilePath("kova4_xx.qm"));

    QTranslator a;
    QTranslator b;
    // The folder has no file for this language under any shortened name, so nothing is loaded and
    // the translator keeps an empty path.
    QCOMPARE(loadTranslators(a, b, "zz_ZZ", m_stData + "/translations"), 0);
    QVERIFY(a.filePath().isEmpty());
}

void TstKovaMain::secondLoggedRunKeepsOnlyItsOwnLines()
{
    // Uses the same user folder as the first run, so both write to the same log file.
    const SRunResult second = runProgram({"-log"}, QStringLiteral("second run marker"));
    QCOMPARE(second.iExitCode, 0);
    const QStringList lines = readLines(m_stData + "/kova4-debug.log");
    QCOMPARE(lines.filter("second run marker").size(), 1);
    // The first run's lines are lost from here on; tests that need them have to run earlier.
    QCOMPARE(lines.filter("first run marker").size(), 0);
    QCOMPARE(lines.filter("Kova4 done!").size(), 1);
}

void TstKovaMain::tcpHostReachesTheDebugLog()
{
    // The command line is read before the log file exists; its own line
    // must still reach the file. A server of the test's own on loopback.
    QTcpServer server;
    // No port is given, so the system picks a free one and the test does not collide with a
    // service on the machine. The number can be read only after listen().
    QVERIFY(server.listen(QHostAddress::LocalHost));
    const QString stPort = QString::number(server.serverPort());
    const SRunResult run = runProgram({"-log", "/server=127.0.0.1:" + stPort}, QStringLiteral("tcp run marker"));
    QCOMPARE(run.iExitCode, 0);
    const QStringList lines = readLines(m_stData + "/kova4-debug.log").filter("TCP host:");
    QCOMPARE(lines.size(), 1);
    // Qt's debug stream puts quotes around a string but not around a number. The " (" behind the
    // port makes sure that the whole number is matched and not just its beginning.
    QVERIFY2(lines.first().contains("Info: TCP host: \"127.0.0.1\" " + stPort + " ("), qPrintable(lines.first()));
}

void TstKovaMain::preloadFillsTheWorkedIndex()
{
    // The index is one object for the whole process and outlives the runs, so it is emptied to
    // make sure that the counts below come from the next run.
    CWorkedIndex::instance().clear();
    {
        // A connection name of its own keeps this apart from the program's connections. The block
        // matters too: the database and query objects must be gone before removeDatabase() below,
        // or Qt warns that the connection is still in use.
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "seed");
        db.setDatabaseName(m_stData + "/quorvel.db3");
        QVERIFY(db.open());
        QSqlQuery q(db);
        QVERIFY(q.prepare("INSERT INTO tbl_logQSO (recId, stCall, stMode, dxPfx, frTx) VALUES (?, ?, ?, ?, ?)"));
        // The first two rows differ in frequency but lie in one band. The last one, at 123 Hz,
        // belongs to no band.
        const struct
        {
            int id;
            const char *call;
            const char *mode;
            int pfx;
            int hz;
        } rows[] = {{1, "DL1AA", "CW", 230, 14025000},
                    {2, "DL1AA", "CW", 230, 14026000},
                    {3, "EA8AA", "BPSK", 29, 7035000},
                    {4, "XX9XX", "CW", 77, 123}};
        for (const auto &row : rows) {
            // Values are bound by position, so the order has to follow the column list of the
            // INSERT.
            q.addBindValue(row.id);
            q.addBindValue(row.call);
            q.addBindValue(row.mode);
            q.addBindValue(row.pfx);
            q.addBindValue(row.hz);
            QVERIFY2(q.exec(), qPrintable(q.lastError().text()));
        }
        QSqlQuery bands(db);
        // The band table is asked in kHz while frTx holds Hz: 14025 here is the 14025000 of the
        // first row. Reading the name saves the test from fixing what the shipped table calls this
        // band.
        QVERIFY(bands.exec("SELECT bandName FROM tbl_bandsList WHERE ModeName = 'ALL' AND startFq <= 14025 AND "
                           "endFq >= 14025"));
        QVERIFY(bands.next());
        m_stBand20 = bands.value(0).toString();
        db.close();
    }
    QSqlDatabase::removeDatabase("seed");

    // Starts without "-log", so the index is filled in an unlogged run too.
    QCOMPARE(runProgram({}, QStringLiteral("third run")).iExitCode, 0);
    const CWorkedIndex &w = CWorkedIndex::instance();
    // DISTINCT rows: DL1AA once, EA8AA once; the QSO outside every band is not read.
    QCOMPARE(w.callCount(), 2);
    QCOMPARE(int(w.qsoState("DL1AA", "CW", m_stBand20, 230)), 0);
    // The only row with 77 was skipped, so neither the call nor the prefix number is in the index,
    // and the answer is 101.
    QCOMPARE(int(w.qsoState("XX9XX", "CW", m_stBand20, 77)), 101);
    // EA8BB itself was not seeded, but its prefix number 29 came in with EA8AA on another band;
    // that gives 1 and not 101.
    QCOMPARE(int(w.qsoState("EA8BB", "PSK", m_stBand20, 29)), 1);
}

void TstKovaMain::noLogWithoutTheSwitch()
{
    // Lives until the end of the function, so the folder is still there when the user data is
    // switched back.
    QTemporaryDir other;
    useUserData(other.path());
    QCOMPARE(runProgram({"-cty", "/tmp/some.adi"}, QStringLiteral("quiet run")).iExitCode, 0);
    // The files that do exist prove that the run used this folder; otherwise the missing log would
    // mean nothing.
    QVERIFY(QFile::exists(other.filePath("quorvel.db3")));
    QVERIFY(QFile::exists(other.filePath("Kova4.ini")));
    QVERIFY(!QFile::exists(other.filePath("kova4-debug.log")));
    QVERIFY(QDir(other.filePath("Contests/Cabrillo")).exists());
    // The next test works in the shared folder again.
    useUserData(m_stData);
}

void TstKovaMain::qslPasswordsStayOutOfTheLogAndComeBack()
{
    const QStringList passwords = {QStringLiteral("eqsl-Pw1"), QStringLiteral("club-Pw2"), QStringLiteral("lotw-Pw3")};
    // In the order of passwords, since both lists are walked with the same index.
    const char *const edits[] = {"pwdEQSL", "pwdClubLog", "pwdLoTW"};
    // A logged run in which the operator types the three passwords on the
    // QSL page of the configuration dialog and saves.
    bool bSaved = false;
    const SRunResult first = runProgram({"-log"}, QStringLiteral("qsl run marker"), [&](MainWindow *pWindow) {
        // Opened on another page than the one that holds the fields; findChild reaches widgets on
        // a page that is not showing.
        CDlgQuorvelConfig dialog(pWindow, CDlgQuorvelConfig::AboutPage);
        // click() toggles, so this relies on the three boxes being unticked in the user data at
        // this point.
        for (const char *pszBox : {"chkUseQSL", "chkUseClubLog", "chkUseLoTW"})
            dialog.findChild<QAbstractButton *>(QLatin1String(pszBox))->click();
        for (int i = 0; i < 3; ++i) {
            auto *pEdit = dialog.findChild<QLineEdit *>(QLatin1String(edits[i]));
            QTest::keyClicks(pEdit, passwords.at(i));
        }
        dialog.findChild<QPushButton *>(QStringLiteral("btnSave"))->click();
        // The dialog is not run with exec(), so result() is where its acceptance shows.
        bSaved = dialog.result() == QDialog::Accepted;
    });
    QCOMPARE(first.iExitCode, 0);
    QVERIFY(bSaved);
    const QStringList lines = readLines(m_stData + "/kova4-debug.log");
    // Proves that the log was read and belongs to this run, without which the search for passwords
    // would pass on an empty list.
    QCOMPARE(lines.filter("qsl run marker").size(), 1);
    for (const QString &stPassword : passwords)
        QVERIFY2(lines.filter(stPassword).isEmpty(), qPrintable(stPassword));

    // The next start reads every password back.
    QStringList shown;
    // A second start in the same folder, so the values can come only from what the first one
    // stored.
    QCOMPARE(runProgram({}, QStringLiteral("qsl second run"),
                        [&](MainWindow *pWindow) {
                            CDlgQuorvelConfig dialog(pWindow, CDlgQuorvelConfig::AboutPage);
                            // text() returns the real content even if the field shows dots, and
                            // walking edits again keeps the order equal to passwords.
                            for (const char *pszEdit : edits)
                                shown << dialog.findChild<QLineEdit *>(QLatin1String(pszEdit))->text();
                        })
                 .iExitCode,
             0);
    QCOMPARE(shown, passwords);
}

// No application object is made here, because kovaMain brings its own for every run and Qt allows
// just one at a time.
QTEST_APPLESS_MAIN(TstKovaMain)
#include "tst_kovamain.moc"
