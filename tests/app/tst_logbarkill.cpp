// The whole program, killed while its DX log bar saves one QSO after
// another: every QSO whose save had returned (the bar cleared its call) is
// in the logbook afterwards, and the file passes SQLite's integrity check in
// another process. The program runs as a child of this test through its
// entry point (this executable with --save-until-killed), so the kill hits
// it wherever it happens to be: inside a commit, between two, or in the
// event loop.

#include "app/kovamain.h"
#include "app/mainwindow.h"
#include "logbar/logbar.h"
#include "logbar/logbardx.h"
#include "platform/folders.h"
#include "platform/scriptedprompt.h"
#include "tests/common/peertools.h"
#include "tests/common/programargs.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <QProcess>
#include <QSet>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

#include <csignal>
#include <cstdio>
#include <vector>

namespace {

const char kChildFlag[] = "--save-until-killed";

// The child: the program through its entry point; once its window is up,
// QSOs saved from the DX log bar's save button, each one printed after its
// save returned.
int saveUntilKilled(const QByteArray &baPrefix)
{
    ProgramArgs args;
    ScriptedUserPrompt prompt;
    SKovaRunHooks hooks;
    hooks.pPrompt = &prompt;
    hooks.onRunning = [&baPrefix](MainWindow *pWindow) {
        QTimer::singleShot(0, pWindow, [pWindow, baPrefix] {
            CLogbarDx *pPage = pWindow->logBar()->dxPage();
            const auto edit = [pPage](const char *szName) {
                return pPage->findChild<QLineEdit *>(QLatin1String(szName));
            };
            auto *pSave = pPage->findChild<QToolButton *>(QStringLiteral("toolButtonSave"));
            if (!pSave || !edit("edit_Call") || !edit("edit_fq") || !edit("edit_Mode")) {
                std::printf("no log bar\n");
                std::fflush(stdout);
                QCoreApplication::exit(3);
                return;
            }
            for (int i = 0; i < 20000; ++i) {
                const QString stCall = QString::fromLatin1(baPrefix) + QString::number(i);
                edit("edit_Call")->setText(stCall);
                edit("edit_fq")->setText(QStringLiteral("14074000"));
                edit("edit_Mode")->setText(QStringLiteral("FT8"));
                pSave->click();
                // A stored QSO clears the bar; a refused one stays.
                std::printf("%s %s\n", edit("edit_Call")->text().isEmpty() ? "saved" : "refused", qPrintable(stCall));
                std::fflush(stdout);
                QCoreApplication::processEvents();
            }
            pWindow->close();
            QCoreApplication::quit();
        });
    };
    return kovaMain(args.argc, args.argv(), hooks);
}

QString logFile()
{
    return userDataDir() + QStringLiteral("/quorvel.db3");
}

} // namespace

class TstLogBarKill : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QVERIFY2(peer::available(QStringLiteral("sqlite3")), "sqlite3 is missing (scripts/install-deps)");
    }

    void killDuringSavesLosesNoAcceptedQso_data()
    {
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<int>("killAfter"); // saves that returned before the kill
        QTest::newRow("early") << QStringLiteral("KA") << 5;
        QTest::newRow("later") << QStringLiteral("KB") << 60;
        QTest::newRow("a log with more rows") << QStringLiteral("KC") << 150;
    }

    void killDuringSavesLosesNoAcceptedQso()
    {
        QFETCH(QString, prefix);
        QFETCH(int, killAfter);
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QCoreApplication::applicationFilePath(), {QLatin1String(kChildFlag), prefix});
        QVERIFY(child.waitForStarted(10000));
        QStringList lSaved;
        QStringList lRefused;
        QByteArray baPending;
        const auto take = [&]() {
            baPending += child.readAllStandardOutput();
            int iEnd;
            while ((iEnd = baPending.indexOf('\n')) >= 0) {
                const QList<QByteArray> words = baPending.left(iEnd).split(' ');
                baPending.remove(0, iEnd + 1);
                if (words.size() == 2 && words.at(0) == "saved")
                    lSaved.append(QString::fromLatin1(words.at(1)));
                else
                    lRefused.append(QString::fromLatin1(words.value(1, words.value(0))));
            }
        };
        bool bKilled = false;
        while (!bKilled && child.state() == QProcess::Running) {
            if (!child.waitForReadyRead(60000))
                break;
            take();
            if (lSaved.size() >= killAfter) {
                ::kill(pid_t(child.processId()), SIGKILL);
                bKilled = true;
            }
        }
        QVERIFY2(bKilled, qPrintable(QStringLiteral("the program ended before the kill, %1 saved, %2 other lines")
                                         .arg(lSaved.size())
                                         .arg(lRefused.join(QLatin1Char(' ')))));
        QVERIFY(child.waitForFinished(30000));
        QCOMPARE(child.exitStatus(), QProcess::CrashExit);
        take(); // saves that returned just before the kill
        QVERIFY2(lRefused.isEmpty(), qPrintable(lRefused.join(QLatin1Char(' '))));

        // Another process finds the file whole (an interrupted commit is
        // rolled back from its journal) and every accepted QSO in it; at
        // most the one being saved at the kill is there without being
        // reported.
        QCOMPARE(peer::sqliteRows(logFile(), QStringLiteral("PRAGMA integrity_check")), QStringList {"ok"});
        // The rounds share one log; this round's calls have their own prefix.
        const QStringList lRows = peer::sqliteRows(
            logFile(), QStringLiteral("SELECT stCall FROM tbl_logQSO WHERE stCall LIKE '%1%'").arg(prefix));
        const QSet<QString> setRows(lRows.begin(), lRows.end());
        for (const QString &stCall : lSaved)
            QVERIFY2(setRows.contains(stCall), qPrintable(stCall + QStringLiteral(" was saved and is lost")));
        const int nNew = lRows.size();
        QVERIFY2(nNew == lSaved.size() || nNew == lSaved.size() + 1,
                 qPrintable(QStringLiteral("%1 new rows, %2 saves returned").arg(nNew).arg(lSaved.size())));
    }
};

int main(int argc, char **argv)
{
    if (argc == 3 && qstrcmp(argv[1], kChildFlag) == 0)
        return saveUntilKilled(QByteArray(argv[2]));
    QCoreApplication app(argc, argv);
    TstLogBarKill test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_logbarkill.moc"
