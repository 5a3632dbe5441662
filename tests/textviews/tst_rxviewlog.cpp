// The receive-text log files: one per window and UTC day in the receive-log
// folder, appended in Latin-1 from the window's log buffer, under a fixed
// clock.

#include "platform/folders.h"
#include "platform/installregistry.h"
#include "textviews/rxview.h"

#include "tests/common/fakemainservices.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

QDateTime g_now;

QDateTime utcAt(int iDay, const QTime &time)
{
    return QDateTime(QDate(2024, 5, iDay), time, Qt::UTC);
}

QByteArray fileBytes(const QString &stName)
{
    QFile file(rxLogDir() + QLatin1Char('/') + stName);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QString logName(const CRxView &view, int iDay)
{
    return QStringLiteral("Kova4.Rx%1.2024.05.%2.txt").arg(view.viewNumber()).arg(iDay, 2, 10, QLatin1Char('0'));
}

void receive(CRxView &view, const QString &stText)
{
    for (const QChar ch : stText)
        view.slotEchoCharReceived(ch);
    view.processRxQueues();
}

} // namespace

class TestRxViewLog : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void windowsWriteTheirOwnFiles();
    void eventsFollowTheLineEnd();
    void emptyCharactersStayOutOfTheFile();
    void loggingOffDropsTheBuffer();
    void unwritableFolderKeepsTheBuffer();
    void dateIsTakenAtWriteTime();
    void newMinuteWrites();

private:
    QTemporaryDir m_scratch;
    std::unique_ptr<FakeMainServices> m_pMain;
};

void TestRxViewLog::initTestCase()
{
    QVERIFY(m_scratch.isValid());
    InstallRegistry::setValue(QStringLiteral("Kova4"), QStringLiteral("UserData"),
                              m_scratch.filePath(QStringLiteral("user")));
    resetFolderCache();
    CRxView::setUtcClock([]() { return g_now; });
}

void TestRxViewLog::init()
{
    g_now = utcAt(17, QTime(11, 59, 30));
    m_pMain = std::make_unique<FakeMainServices>();
    QDir(rxLogDir()).removeRecursively();
    QFile::remove(rxLogDir());
}

void TestRxViewLog::cleanup()
{
    m_pMain.reset();
}

void TestRxViewLog::cleanupTestCase()
{
    CRxView::setUtcClock({});
}

void TestRxViewLog::windowsWriteTheirOwnFiles()
{
    // The first windows of the process are numbered 0 and 1.
    CRxView first(nullptr, QStringLiteral("RTTYX"));
    CRxView second(nullptr, QStringLiteral("RTTYX"));
    QCOMPARE(first.viewNumber(), 0);
    QCOMPARE(second.viewNumber(), 1);
    // The construction wrote its event block and left nothing behind.
    QCOMPARE(first.rxLog(), QString());
    const QByteArray baFirst = fileBytes(QStringLiteral("Kova4.Rx0.2024.05.17.txt"));
    QVERIFY2(baFirst.startsWith("\r\n\n11:59:30 - RxView created [Mode=RTTYX]\r\n"), baFirst.constData());
    QVERIFY(fileBytes(QStringLiteral("Kova4.Rx1.2024.05.17.txt")).contains("RxView created"));

    receive(first, QStringLiteral("ONE\r"));
    receive(second, QStringLiteral("TWO\r"));
    first.writeRxLog();
    second.writeRxLog();
    QVERIFY(fileBytes(QStringLiteral("Kova4.Rx0.2024.05.17.txt")).endsWith("ONE\r\n"));
    QVERIFY(fileBytes(QStringLiteral("Kova4.Rx1.2024.05.17.txt")).endsWith("TWO\r\n"));
    QVERIFY(!fileBytes(QStringLiteral("Kova4.Rx0.2024.05.17.txt")).contains("TWO"));
    QCOMPARE(QDir(rxLogDir()).entryList(QDir::Files).size(), 2);
}

void TestRxViewLog::eventsFollowTheLineEnd()
{
    CRxView view(nullptr, QStringLiteral("RTTYX"));
    const QString stName = logName(view, 17);
    const int iStart = fileBytes(stName).size();
    QVERIFY(iStart > 0);
    g_now = utcAt(17, QTime(12, 0, 0));
    view.clearReceiver();
    receive(view, QStringLiteral("AB\r\n\r\nC"));
    view.writeRxLog();
    QCOMPARE(fileBytes(stName).mid(iStart), QByteArray("AB\r\n12:00:00 - Clear\r\n\r\nC"));
    QCOMPARE(view.rxLog(), QString());

    // Event texts keep their own characters, as Latin-1 bytes; received
    // ones are cut to seven bits.
    view.addLogNote(QStringLiteral("Note"), QString(QChar(0xe9)));
    receive(view, QString(QChar(0xc1)) + QLatin1Char('\n'));
    view.writeRxLog();
    QVERIFY2(fileBytes(stName).endsWith("CA\r\n12:00:00 - Note [\xe9]\r\n\r\n"), fileBytes(stName).constData());
}

void TestRxViewLog::emptyCharactersStayOutOfTheFile()
{
    // A mode marks a message's start with an empty character; the log is a
    // text file, so neither it nor a code that is empty in seven bits goes
    // in, and the line end after it still folds with the one before.
    CRxView view(nullptr, QStringLiteral("RTTYX"));
    const QString stName = logName(view, 17);
    const int iStart = fileBytes(stName).size();
    receive(view, QString(QChar(0)) + QStringLiteral("CQ") + QChar(0) + QChar(0x80) + QStringLiteral(" K\r") + QChar(0)
                      + QStringLiteral("\n"));
    view.writeRxLog();
    QCOMPARE(fileBytes(stName).mid(iStart), QByteArray("CQ K\r\n"));
}

void TestRxViewLog::loggingOffDropsTheBuffer()
{
    CRxView view(nullptr, QStringLiteral("RTTYX"));
    const QByteArray baBefore = fileBytes(logName(view, 17));
    view.setRxViewLogEnabled(false);
    receive(view, QStringLiteral("QUIET\r"));
    QVERIFY(!view.rxLog().isEmpty());
    view.writeRxLog();
    QCOMPARE(view.rxLog(), QString());
    QCOMPARE(fileBytes(logName(view, 17)), baBefore);
}

void TestRxViewLog::unwritableFolderKeepsTheBuffer()
{
    // A plain file where the folder belongs: the folder cannot be made.
    QVERIFY(QDir().mkpath(userDataDir()));
    QFile blocker(rxLogDir());
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    CRxView view(nullptr, QStringLiteral("RTTYX"));
    receive(view, QStringLiteral("KEPT\r"));
    view.writeRxLog();
    QVERIFY(view.rxLog().contains(QStringLiteral("RxView created")));
    QVERIFY(view.rxLog().contains(QStringLiteral("KEPT\r\n")));

    // Once the folder can be made, the next write takes all of it.
    QVERIFY(QFile::remove(rxLogDir()));
    view.writeRxLog();
    QCOMPARE(view.rxLog(), QString());
    const QByteArray ba = fileBytes(logName(view, 17));
    QVERIFY(ba.contains("RxView created"));
    QVERIFY(ba.endsWith("KEPT\r\n"));
}

void TestRxViewLog::dateIsTakenAtWriteTime()
{
    g_now = utcAt(17, QTime(23, 59, 50));
    CRxView view(nullptr, QStringLiteral("RTTYX"));
    receive(view, QStringLiteral("LATE\r"));
    g_now = utcAt(18, QTime(0, 0, 1));
    view.writeRxLog();
    QVERIFY(!fileBytes(logName(view, 17)).contains("LATE"));
    QVERIFY(fileBytes(logName(view, 18)).endsWith("LATE\r\n"));
}

void TestRxViewLog::newMinuteWrites()
{
    g_now = utcAt(17, QTime(12, 0, 58));
    CRxView view(nullptr, QStringLiteral("RTTYX"));
    view.onTimerTick();
    receive(view, QStringLiteral("TICK\r"));
    g_now = utcAt(17, QTime(12, 0, 59));
    view.onTimerTick();
    QVERIFY(!fileBytes(logName(view, 17)).contains("TICK"));
    // The first tick of a new minute writes; its note waits for a line end.
    g_now = utcAt(17, QTime(12, 1, 0));
    view.onTimerTick();
    QVERIFY(fileBytes(logName(view, 17)).endsWith("TICK\r\n"));
    QCOMPARE(view.rxLog(), QString());
    QVERIFY(view.trace().endsWith(QStringLiteral("12:01:00 - Updale log\r\n")));
}

QTEST_MAIN(TestRxViewLog)
#include "tst_rxviewlog.moc"
