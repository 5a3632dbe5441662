// The QSO list's group edit, killed while it writes: the logbook that
// another process (sqlite3) then reads is the log as it was before the edit,
// not a log with part of the QSOs changed. The edit runs in a child process
// (this executable with --group-edit), over the whole of a large log, and is
// killed once it has been writing the log for a while: the parent watches
// the log's rollback journal, which exists while a write is open.

#include "../common/fakemainservices.h"
#include "../common/filledlogbook.h"
#include "../common/typingprompt.h"
#include "config/settings.h"
#include "logbook/cdbquorvel.h"
#include "logviews/searchresultsdlg.h"
#include "qsolistwindow.h"
#include "tests/common/peertools.h"

#include <QApplication>
#include <QCheckBox>
#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <csignal>
#include <cstdio>

using kovatest::child;

namespace {

const char kChildFlag[] = "--group-edit";
const char kNotes[] = "changed by the group edit";
const int kLogSize = 20000;

// The child: the QSO list over the given logbook, every QSO selected, one
// group edit that sets the notes.
int groupEdit(const QString &stDbFile, const QString &stIni)
{
    int argc = 1;
    char szName[] = "tst_groupeditkill";
    char *argv[] = {szName, nullptr};
    QApplication app(argc, argv);
    setSettingsFile(stIni);
    CDBQuorvel db;
    if (!db.openFile(stDbFile))
        return 2;
    FakeMainServices services;
    TypingPrompt prompt;
    prompt.m_fnDialog = [](QDialog *pDialog) {
        child<QLineEdit>(pDialog, "edtNotes")->setText(QLatin1String(kNotes));
        pDialog->accept();
    };
    auto pDlg = kovatest::openQsoList();
    QTest::mouseClick(child<QCheckBox>(pDlg.get(), "checkBoxSelectAll"), Qt::LeftButton);
    std::printf("editing %d\n", int(pDlg->selectedRecIds().size()));
    std::fflush(stdout);
    pDlg->onViewGroupEdit();
    std::printf("done\n");
    std::fflush(stdout);
    return 0;
}

QByteArray logDigest(const QString &stDbFile)
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    for (const QString &stRow : peer::sqliteRows(stDbFile, QStringLiteral("SELECT * FROM tbl_logQSO ORDER BY recId")))
        hash.addData(stRow.toUtf8() + '\n');
    return hash.result().toHex();
}

} // namespace

class TstGroupEditKill : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QVERIFY2(peer::available(QStringLiteral("sqlite3")), "sqlite3 is missing (scripts/install-deps)");
        QLoggingCategory::setFilterRules(QStringLiteral("kova.*.debug=false"));
        {
            CDBQuorvel db;
            const kovatest::SFixtureResult r = kovatest::openFilledLogbook(db, templateFile(), kLogSize);
            QVERIFY2(r.bOk, qPrintable(r.stError));
        }
        m_baBefore = logDigest(templateFile());
        QCOMPARE(peer::sqliteRows(templateFile(), QStringLiteral("SELECT COUNT(*) FROM tbl_logQSO")),
                 QStringList {QString::number(kLogSize)});
    }

    void cleanupTestCase()
    {
        // A round that was never killed while writing proves nothing.
        QVERIFY2(m_nKilledWhileWriting > 0, "no edit was killed while it wrote the log");
    }

    void killedWhileWritingLeavesTheLogAsItWas_data()
    {
        // How long after the log was first seen open for writing the kill
        // comes (if the edit still runs and the log is open for writing).
        QTest::addColumn<int>("afterMs");
        QTest::newRow("at once") << 0;
        QTest::newRow("30 ms") << 30;
        QTest::newRow("150 ms") << 150;
        QTest::newRow("400 ms") << 400;
    }

    void killedWhileWritingLeavesTheLogAsItWas()
    {
        QFETCH(int, afterMs);
        const QString stJournal = dbFile() + QStringLiteral("-journal");
        QFile::remove(dbFile());
        QFile::remove(stJournal);
        QVERIFY(QFile::copy(templateFile(), dbFile()));

        QProcess edit;
        edit.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        edit.start(QCoreApplication::applicationFilePath(),
                   {QLatin1String(kChildFlag), dbFile(), m_dir.filePath(QStringLiteral("Kova4.ini"))});
        QVERIFY(edit.waitForStarted(10000));
        // The journal is watched from once the edit has begun (opening the
        // log writes too).
        QByteArray baOut;
        QElapsedTimer writing;
        bool bKilled = false;
        QElapsedTimer limit;
        limit.start();
        while (!bKilled && edit.state() == QProcess::Running && limit.elapsed() < 120000) {
            baOut += edit.readAllStandardOutput();
            if (baOut.contains('\n') && QFile::exists(stJournal)) {
                if (!writing.isValid())
                    writing.start();
                if (writing.elapsed() >= afterMs) {
                    ::kill(pid_t(edit.processId()), SIGKILL);
                    bKilled = true;
                }
            }
            if (!bKilled && !edit.waitForReadyRead(0))
                QThread::usleep(200);
        }
        QVERIFY(edit.state() == QProcess::NotRunning || edit.waitForFinished(30000));
        baOut += edit.readAllStandardOutput();
        QVERIFY2(baOut.startsWith("editing " + QByteArray::number(kLogSize) + '\n'), baOut.constData());
        QCOMPARE(peer::sqliteRows(dbFile(), QStringLiteral("PRAGMA integrity_check")), QStringList {"ok"});
        const QStringList lEdited = peer::sqliteRows(
            dbFile(), QStringLiteral("SELECT COUNT(*) FROM tbl_logQSO WHERE stInfo = '%1'").arg(QLatin1String(kNotes)));
        if (!bKilled) {
            // The edit ended first: then all of it is there.
            QCOMPARE(edit.exitStatus(), QProcess::NormalExit);
            QCOMPARE(lEdited, QStringList {QString::number(kLogSize)});
            return;
        }
        QCOMPARE(edit.exitStatus(), QProcess::CrashExit);
        QVERIFY2(!baOut.contains("done"), baOut.constData());
        ++m_nKilledWhileWriting;
        // sqlite3 rolled the interrupted write back from its journal.
        QCOMPARE(lEdited, QStringList {"0"});
        QCOMPARE(logDigest(dbFile()), m_baBefore);
    }

private:
    QString templateFile() const { return m_dir.filePath(QStringLiteral("template.db3")); }
    QString dbFile() const { return m_dir.filePath(QStringLiteral("log.db3")); }

    QTemporaryDir m_dir;
    QByteArray m_baBefore;
    int m_nKilledWhileWriting = 0;
};

int main(int argc, char **argv)
{
    if (argc == 4 && qstrcmp(argv[1], kChildFlag) == 0)
        return groupEdit(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
    QApplication app(argc, argv);
    TstGroupEditKill test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_groupeditkill.moc"
