// Two starts of the whole program on one home: while one station runs, a
// second start on the same user data folder is told that the station is
// already running and ends without changing a file there; a lock left by a
// station that was killed is taken over by the next start. Every station
// runs as a child of this test through the program's entry point (this
// executable with --station or --second), all of them on the test's
// temporary home.

#include "app/kovamain.h"
#include "app/mainwindow.h"
#include "platform/folders.h"
#include "platform/scriptedprompt.h"
#include "tests/common/programargs.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>
#include <QtTest>

#include <csignal>
#include <cstdio>

namespace {

const char kStationFlag[] = "--station";
const char kSecondFlag[] = "--second";

// A station that runs until the file stQuit appears.
int runStation(const QString &stQuit)
{
    ProgramArgs args;
    ScriptedUserPrompt prompt;
    SKovaRunHooks hooks;
    hooks.pPrompt = &prompt;
    hooks.onRunning = [stQuit](MainWindow *pWindow) {
        std::printf("running %lld\n", QCoreApplication::applicationPid());
        std::fflush(stdout);
        auto *pTimer = new QTimer(pWindow);
        QObject::connect(pTimer, &QTimer::timeout, pWindow, [pWindow, stQuit] {
            if (QFile::exists(stQuit)) {
                pWindow->close();
                QCoreApplication::quit();
            }
        });
        pTimer->start(100);
    };
    const int iResult = kovaMain(args.argc, args.argv(), hooks);
    std::printf("ended %d\n", iResult);
    std::fflush(stdout);
    return 0;
}

// A second start: ends at once should it ever run; prints every message it
// gave and its result.
int runSecond()
{
    ProgramArgs args;
    ScriptedUserPrompt prompt;
    SKovaRunHooks hooks;
    hooks.pPrompt = &prompt;
    hooks.onRunning = [](MainWindow *pWindow) {
        std::printf("running\n");
        std::fflush(stdout);
        QTimer::singleShot(0, pWindow, [pWindow] {
            pWindow->close();
            QCoreApplication::quit();
        });
    };
    const int iResult = kovaMain(args.argc, args.argv(), hooks);
    for (const ScriptedUserPrompt::Entry &e : prompt.m_lEntries) {
        QString stText = e.stText;
        stText.replace(QLatin1Char('\n'), QLatin1Char(' '));
        std::printf("prompt %s|%s|%s\n", qPrintable(e.stKind), qPrintable(e.stTitle), qPrintable(stText));
    }
    std::printf("ended %d\n", iResult);
    std::fflush(stdout);
    return 0;
}

// Every file under the folder with its size, time and content digest.
void addFolderState(const QString &stFolder, QMap<QString, QString> &state)
{
    QDirIterator it(stFolder, QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString stPath = it.next();
        const QFileInfo fi(stPath);
        QFile file(stPath);
        QByteArray baDigest;
        if (file.open(QIODevice::ReadOnly))
            baDigest = QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256).toHex();
        state.insert(stPath, QStringLiteral("%1 %2 %3")
                                 .arg(fi.size())
                                 .arg(fi.lastModified().toMSecsSinceEpoch())
                                 .arg(QString::fromLatin1(baDigest)));
    }
}

// The program's files: the user data folder, the installation record and
// the cache.
QMap<QString, QString> programFiles()
{
    QMap<QString, QString> state;
    for (const QString &stFolder :
         {userDataDir(), QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation),
          QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation)})
        addFolderState(stFolder, state);
    return state;
}

QString lockFile()
{
    return userDataDir() + QStringLiteral("/Kova4.lock");
}

} // namespace

class TstTwoInstances : public QObject
{
    Q_OBJECT
private slots:
    void init() { QFile::remove(quitFile()); }

    void secondStartIsToldAndChangesNothing()
    {
        QProcess station;
        startStation(station);
        QVERIFY(QFile::exists(lockFile()));
        // What the running station has written, as the second start finds it.
        const QMap<QString, QString> before = programFiles();

        QProcess second;
        second.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        second.start(QCoreApplication::applicationFilePath(), {QLatin1String(kSecondFlag)});
        QVERIFY(second.waitForFinished(60000));
        const QStringList lOut = QString::fromUtf8(second.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
        QVERIFY2(!lOut.contains(QStringLiteral("running")), qPrintable(lOut.join('\n')));
        QCOMPARE(lOut.last(), QStringLiteral("ended 1"));
        QCOMPARE(lOut.size(), 2);
        const QStringList lPrompt = lOut.first().split('|');
        QCOMPARE(lPrompt.value(0), QStringLiteral("prompt critical"));
        QCOMPARE(lPrompt.value(1), QStringLiteral("Kova4"));
        QVERIFY2(lPrompt.value(2).startsWith(
                     QStringLiteral("The station is already running (process %1 on ").arg(station.processId())),
                 qPrintable(lPrompt.value(2)));
        QVERIFY2(lPrompt.value(2).contains(userDataDir()), qPrintable(lPrompt.value(2)));

        // Not a file of the program's changed, the lock included.
        const QMap<QString, QString> after = programFiles();
        QCOMPARE(after.keys(), before.keys());
        for (auto it = before.cbegin(); it != before.cend(); ++it)
            QVERIFY2(after.value(it.key()) == it.value(), qPrintable(it.key()));

        // The station ran on, undisturbed, and gives the lock back.
        QCOMPARE(station.state(), QProcess::Running);
        stopStation(station);
        QVERIFY(!QFile::exists(lockFile()));
    }

    void lockOfAKilledStationIsTakenOver()
    {
        QProcess killed;
        startStation(killed);
        ::kill(pid_t(killed.processId()), SIGKILL);
        QVERIFY(killed.waitForFinished(30000));
        QVERIFY(QFile::exists(lockFile()));

        QProcess next;
        startStation(next);
        stopStation(next);
        QVERIFY(!QFile::exists(lockFile()));
    }

private:
    QString quitFile() const { return QDir::temp().filePath(QStringLiteral("quit-station")); }

    void startStation(QProcess &station)
    {
        station.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        station.start(QCoreApplication::applicationFilePath(), {QLatin1String(kStationFlag), quitFile()});
        QVERIFY(station.waitForStarted(10000));
        QByteArray baOut;
        while (!baOut.contains('\n') && station.waitForReadyRead(60000))
            baOut += station.readAllStandardOutput();
        QVERIFY2(baOut.startsWith("running "), baOut.constData());
    }

    void stopStation(QProcess &station)
    {
        QFile quit(quitFile());
        QVERIFY(quit.open(QIODevice::WriteOnly));
        quit.close();
        QVERIFY(station.waitForFinished(60000));
        QCOMPARE(station.exitStatus(), QProcess::NormalExit);
        QVERIFY(QString::fromUtf8(station.readAllStandardOutput()).contains(QStringLiteral("ended 0")));
        QFile::remove(quitFile());
    }
};

int main(int argc, char **argv)
{
    if (argc == 3 && qstrcmp(argv[1], kStationFlag) == 0)
        return runStation(QString::fromLocal8Bit(argv[2]));
    if (argc == 2 && qstrcmp(argv[1], kSecondFlag) == 0)
        return runSecond();
    QCoreApplication app(argc, argv);
    TstTwoInstances test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_twoinstances.moc"
