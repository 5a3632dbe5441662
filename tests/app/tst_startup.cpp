/*
 * Checks the start-up helpers: how arguments become settings and then globals, the sine table, the
 * debug log's lines and handler, the terminal's logging rules and the first-frame message. Much of
 * what is tested is process-wide state (globals, the installed message handler, logging rules), so
 * a test that swaps the handler puts the earlier one back before it reads results. One message
 * recorder lives from the first test to the last; it is checked after each test and also serves as
 * the source of the first-frame messages.
 */
#include "app/startup.h"

#include "tests/common/messagerecorder.h"

#include <QFile>
#include <QLabel>
#include <QLoggingCategory>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <memory>
#include <vector>

class TstStartup : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();
    void commandLine_data();
    void commandLine();
    void applyResetsToDefaults();
    void sineTable_data();
    void sineTable();
    void levelNames_data();
    void levelNames();
    void logLineFormat();
    void logLineWithoutContext();
    void handlerAppendsWholeLinesFromManyThreads();
    void handlerLosesLineWhenFileCannotOpen();
    void plainRunKeepsTracingOffTheTerminal();
    void firstFrameLoggedOnceWhenPainted();

private:
    // Fails a test on Qt's warnings. The debug-log handler under test takes
    // its place while a test installs it, and hands it back.
    std::unique_ptr<kovatest::MessageRecorder> m_pRecorder;
};

// The recorder has to exist before the first test, since cleanup() uses the pointer without a null
// check.
void TstStartup::initTestCase()
{
    m_pRecorder = std::make_unique<kovatest::MessageRecorder>();
}

void TstStartup::cleanupTestCase()
{
    m_pRecorder.reset();
}

// Qt Test calls this after each data row too, so a stray warning is pinned to the row that caused
// it.
void TstStartup::cleanup()
{
    m_pRecorder->check();
}

void TstStartup::commandLine_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<bool>("log");
    QTest::addColumn<int>("mask");
    QTest::addColumn<QString>("host");
    QTest::addColumn<int>("port");
    const QString prog = QStringLiteral("/usr/bin/Kova4");
    QTest::newRow("nothing") << QStringList {prog} << false << 0 << "" << 0;
    QTest::newRow("-log") << QStringList {prog, "-log"} << true << 0 << "" << 0;
    QTest::newRow("-logfile contains -log") << QStringList {prog, "-logfile"} << true << 0 << "" << 0;
    QTest::newRow("x-log-y contains -log") << QStringList {prog, "x-log-y"} << true << 0 << "" << 0;
    QTest::newRow("-LOG is case-sensitive") << QStringList {prog, "-LOG"} << false << 0 << "" << 0;
    // The parts after the semicolons are bits of one mask: 1 | 128 = 129.
    QTest::newRow("-bd;1;128") << QStringList {prog, "-bd;1;128"} << false << 129 << "" << 0;
    // Without a semicolon there is no number part, so the 128 is not picked up.
    QTest::newRow("-bd128") << QStringList {prog, "-bd128"} << false << 0 << "" << 0;
    QTest::newRow("-bd alone") << QStringList {prog, "-bd"} << false << 0 << "" << 0;
    QTest::newRow("-bd with empty and bad parts") << QStringList {prog, "-bd;;x;4;"} << false << 4 << "" << 0;
    // Repeated bits tell OR from addition: 1 | 2 | 1 is 3, where a sum would give 4.
    QTest::newRow("two -bd arguments OR") << QStringList {prog, "-bd;1", "-bd;2;1"} << false << 3 << "" << 0;
    // The two checks are independent: "-log" may stand anywhere in the argument, while the mask
    // still comes from the part after the semicolon.
    QTest::newRow("-bd-log matches both") << QStringList {prog, "-bd-log;8"} << true << 8 << "" << 0;
    QTest::newRow("server") << QStringList {prog, "/server=192.168.1.5:7000"} << false << 0 << "192.168.1.5" << 7000;
    // Cut at the colons, "::1:7000" gives four pieces ("", "", "1", "7000") instead of a host and
    // a port.
    QTest::newRow("server ipv6 splits into too many pieces")
        << QStringList {prog, "/server=::1:7000"} << false << 0 << "" << 0;
    // A name is refused even with a valid port, and the port then stays 0 as well: host and port
    // are taken together or not at all.
    QTest::newRow("server host name") << QStringList {prog, "/server=localhost:7000"} << false << 0 << "" << 0;
    QTest::newRow("server missing port") << QStringList {prog, "/server=192.168.1.5"} << false << 0 << "" << 0;
    QTest::newRow("server port x") << QStringList {prog, "/server=192.168.1.5:x"} << false << 0 << "" << 0;
    QTest::newRow("server ;anything") << QStringList {prog, "/server=10.0.0.2:7000;anything"} << false << 0
                                      << "10.0.0.2" << 7000;
    // The port piece here is "/server=7000", so 7000 can only come out if the prefix is dropped
    // there too, not just at the front.
    QTest::newRow("server prefix repeated")
        << QStringList {prog, "/server=10.0.0.2:/server=7000"} << false << 0 << "10.0.0.2" << 7000;
    QTest::newRow("server not at start") << QStringList {prog, "x/server=10.0.0.2:7000"} << false << 0 << "" << 0;
    // The path holds "log" but not "-log", so a file name like this does not switch logging on.
    QTest::newRow("unknown and a file name")
        << QStringList {prog, "--help", "/tmp/log.adi", "-cty"} << false << 0 << "" << 0;
}

// Every row compares all four fields, which also proves that an option leaves the others at their
// defaults.
void TstStartup::commandLine()
{
    QFETCH(QStringList, args);
    QFETCH(bool, log);
    QFETCH(int, mask);
    QFETCH(QString, host);
    QFETCH(int, port);
    const SCommandLine cmd = parseCommandLine(args);
    QCOMPARE(cmd.bDebugLog, log);
    QCOMPARE(cmd.iDebugMask, mask);
    QCOMPARE(cmd.stTcpHost, host);
    QCOMPARE(cmd.iTcpPort, port);
}

void TstStartup::applyResetsToDefaults()
{
    applyCommandLine(parseCommandLine({"Kova4", "-log", "-bd;128", "/server=192.168.1.5:7000"}));
    QCOMPARE(g_bDebugLog, true);
    QCOMPARE(g_iDebugMask, 128);
    QCOMPARE(g_stTcpHost, QString("192.168.1.5"));
    QCOMPARE(g_iTcpPort, 7000);
    // The second call names no options, so each global must be written back to its default; a
    // version that only set what it found would leave the mask at 128.
    applyCommandLine(parseCommandLine({"Kova4"}));
    QCOMPARE(g_bDebugLog, false);
    QCOMPARE(g_iDebugMask, 0);
    QVERIFY(g_stTcpHost.isEmpty());
    QCOMPARE(g_iTcpPort, 0);
}

// A full turn is 65536 steps, so 16384 is 90 degrees. The five values fit 32767 * sin + 0.5 cut
// toward zero: the bottom gives -32766.5 and so -32766, and 45 degrees gives 23170.27 and so
// 23170. Plain rounding would give -32767 at the bottom.
void TstStartup::sineTable_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("value");
    QTest::newRow("0") << 0 << 0;
    QTest::newRow("16384 (top)") << 16384 << 32767;
    QTest::newRow("32768 (zero crossing)") << 32768 << 0;
    QTest::newRow("49152 (bottom, truncated toward zero)") << 49152 << -32766;
    QTest::newRow("8192 (45 degrees)") << 8192 << 23170;
}

void TstStartup::sineTable()
{
    QFETCH(int, index);
    QFETCH(int, value);
    QCOMPARE(g_iSinTable[index], value);
}

void TstStartup::levelNames_data()
{
    // The level travels as an int, so the enum needs no meta-type of its own; levelNames() casts
    // it back. QtInfoMsg is numerically the last level, after QtFatalMsg, so the numbers do not
    // follow severity.
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("name");
    QTest::newRow("debug") << int(QtDebugMsg) << "Debug";
    QTest::newRow("info") << int(QtInfoMsg) << "Info";
    QTest::newRow("warning") << int(QtWarningMsg) << "Warning";
    QTest::newRow("critical") << int(QtCriticalMsg) << "Critical";
    QTest::newRow("fatal") << int(QtFatalMsg) << "Fatal";
}

void TstStartup::levelNames()
{
    QFETCH(int, type);
    QFETCH(QString, name);
    QCOMPARE(debugLevelName(QtMsgType(type)), name);
}

void TstStartup::logLineFormat()
{
    // Single digits show the zero padding: hour 9 becomes 09 and 42 ms becomes 042.
    QCOMPARE(formatDebugLogLine(QtInfoMsg, "app/kovamain.cpp", "Kova4 done!", QTime(9, 5, 7, 42)),
             QString("09:05:07.042 Info: Kova4 done! (app/kovamain.cpp)"));
}

void TstStartup::logLineWithoutContext()
{
    // Qt passes a null file name when a build carries no message context, so the formatter must
    // accept it and leave the parentheses empty.
    QCOMPARE(formatDebugLogLine(QtWarningMsg, nullptr, "x", QTime(23, 59, 59, 999)),
             QString("23:59:59.999 Warning: x ()"));
}

void TstStartup::handlerAppendsWholeLinesFromManyThreads()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // The path is set before the handler goes in, so the first message already lands in the
    // temporary folder.
    g_stDebugLogFile = dir.filePath("kova4-debug.log");
    QtMessageHandler previous = qInstallMessageHandler(messageHandler);
    constexpr int kThreads = 8;
    constexpr int kLines = 200;
    std::vector<QThread *> threads;
    for (int t = 0; t < kThreads; ++t) {
        // t is captured by value because the loop changes it while earlier threads are still
        // running.
        threads.push_back(QThread::create([t] {
            for (int i = 0; i < kLines; ++i)
                qInfo("thread %d line %d %s", t, i, "padding-padding-padding-padding-padding");
        }));
        threads.back()->start();
    }
    // All threads are joined before the old handler returns; a thread still logging after that
    // would send its lines there and the count would fall short.
    for (QThread *p : threads) {
        QVERIFY(p->wait(60000));
        delete p;
    }
    qInstallMessageHandler(previous);

    QFile file(g_stDebugLogFile);
    QVERIFY(file.open(QIODevice::ReadOnly | QIODevice::Text));
    const QStringList lines = QString::fromLocal8Bit(file.readAll()).split('\n', Qt::SkipEmptyParts);
    // 8 * 200 = 1600 lines: a lost line lowers the count, and a line broken in two raises it.
    QCOMPARE(lines.size(), kThreads * kLines);
    // Anchored at both ends, so two messages run together on one line fail. The single \d for the
    // thread holds for up to ten threads, and the file name at the end needs a build with message
    // context.
    const QRegularExpression re("^\\d\\d:\\d\\d:\\d\\d\\.\\d{3} Info: thread \\d line \\d+ "
                                "padding-padding-padding-padding-padding \\(.*tst_startup\\.cpp\\)$");
    for (const QString &st : lines)
        QVERIFY2(re.match(st).hasMatch(), qPrintable(st));
}

void TstStartup::handlerLosesLineWhenFileCannotOpen()
{
    QTemporaryDir dir;
    // The parent folder does not exist, so opening the file fails; the handler must return
    // normally and not create the folder.
    g_stDebugLogFile = dir.filePath("missing-folder/kova4-debug.log");
    QtMessageHandler previous = qInstallMessageHandler(messageHandler);
    qInfo("lost");
    qInstallMessageHandler(previous);
    QVERIFY(!QFile::exists(g_stDebugLogFile));
}

void TstStartup::plainRunKeepsTracingOffTheTerminal()
{
    // Both categories exist before the rules change, so the test also shows that the rules reach
    // categories already in use. The default category stands for plain qDebug() and qInfo() calls.
    QLoggingCategory ours("kova.ft8");
    QLoggingCategory theirs("qt.network");
    QLoggingCategory *pPlain = QLoggingCategory::defaultCategory();
    applyTerminalRules(false);
    QVERIFY(!ours.isDebugEnabled());
    QVERIFY(!ours.isInfoEnabled());
    QVERIFY(ours.isWarningEnabled());
    QVERIFY(!pPlain->isDebugEnabled());
    QVERIFY(!pPlain->isInfoEnabled());
    QVERIFY(pPlain->isWarningEnabled());
    QVERIFY(theirs.isWarningEnabled());
    // A "-log" run writes everything to its file again.
    applyTerminalRules(true);
    QVERIFY(ours.isDebugEnabled());
    QVERIFY(ours.isInfoEnabled());
    QVERIFY(pPlain->isDebugEnabled());
}

// The phase "first frame" comes once the window's first paint is out, not
// for another window's paint, not again for later ones, and not at all
// while the phases are not logged.
void TstStartup::firstFrameLoggedOnceWhenPainted()
{
    const auto frames = [this] {
        return m_pRecorder->texts("kova.startup.phases").filter(QStringLiteral("start-up phase first frame at "));
    };
    QWidget quiet;
    logFirstFrame(&quiet); // phases off: nothing watches
    // Switched on after the call for quiet and before the one for window: whether to watch is
    // settled when logFirstFrame() is called, so quiet stays unwatched though it is painted later.
    QLoggingCategory::setFilterRules(QStringLiteral("kova.startup.phases.info=true"));
    QWidget window;
    auto *pLabel = new QLabel(QStringLiteral("Kova4"), &window);
    logFirstFrame(&window);
    QLabel other(QStringLiteral("splash"));
    other.show();
    QVERIFY(QTest::qWaitForWindowExposed(&other));
    // Gives a wrongly logged frame time to arrive before the count of 0 is checked.
    QTest::qWait(50);
    QCOMPARE(frames().size(), 0);
    quiet.show();
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // Exposure can come before the message, so this polls; exactly 1 also proves that quiet, shown
    // just before, added nothing.
    QTRY_COMPARE(frames().size(), 1);
    // Two causes for a later paint, a changed child and a forced repaint, and neither may log a
    // second first frame.
    pLabel->setText(QStringLiteral("again"));
    window.repaint();
    QTest::qWait(50);
    QCOMPARE(frames().size(), 1);
    // Filter rules hold for the whole process, so this test's rule is taken back.
    QLoggingCategory::setFilterRules(QString());
}

QTEST_MAIN(TstStartup)
#include "tst_startup.moc"
