// The main window's country data refresh on the real logbook file (read
// back with the sqlite3 tool): the quiet start, an unchanged entity list
// that replays nothing, a renamed entity that replays the mirror, the
// progress dialog only when asked for, a refresh asked for while one runs,
// and the re-check of the logged countries.

#include "app/mainwindow.h"
#include "app/widgets/progressdlg.h"
#include "config/settings.h"
#include "country/dxccdatabase.h"
#include "country/resolver.h"
#include "logbook/cdbquorvel.h"
#include "logbook/logdb.h"
#include "platform/folders.h"
#include "platform/scriptedprompt.h"
#include "tests/common/peertools.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QProcess>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

namespace {

QString logFile()
{
    return userDataDir() + QStringLiteral("/quorvel.db3");
}

QStringList sqlite(const QString &stSql)
{
    return peer::sqliteRows(logFile(), stSql);
}

QString storedCrc()
{
    const QStringList lst = sqlite(QStringLiteral("SELECT propertyvalue FROM tbl_settings WHERE sectionName = "
                                                  "'DXCCENTITY' AND propertyName = 'dxccEntity_crc12'"));
    return lst.isEmpty() ? QString() : lst.first();
}

// Notes every progress dialog shown, with its texts at that moment; can
// ask the window for another refresh while the dialog is up.
class DialogWatcher : public QObject
{
public:
    QStringList m_lstShown;
    MainWindow *m_pAskAgain = nullptr;

protected:
    bool eventFilter(QObject *pObject, QEvent *pEvent) override
    {
        if (pEvent->type() == QEvent::Show && qobject_cast<CProgressDlg *>(pObject)) {
            QStringList lstTexts;
            for (QLabel *pLabel : pObject->findChildren<QLabel *>())
                lstTexts << pLabel->text();
            lstTexts.sort();
            m_lstShown << lstTexts.join(QLatin1Char('|'));
            if (m_pAskAgain)
                m_pAskAgain->updateCty(false);
        }
        return false;
    }
};

} // namespace

class TstMainWindowCountry : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void quietStartAndUnchangedFiles();
    void renamedEntityReplaysTheMirror();
    void refreshAskedForWhileOneRuns();
    void makeDxccRechecksTheLog();

private:
    QTemporaryDir m_dir;
    ScriptedUserPrompt *m_pPrompt = nullptr;
    DialogWatcher m_watcher;
};

void TstMainWindowCountry::initTestCase()
{
    QVERIFY2(peer::available(QStringLiteral("sqlite3")), "sqlite3 is missing (scripts/install-deps)");
    QVERIFY(m_dir.isValid());
    setSettingsFile(m_dir.filePath(QStringLiteral("Kova4.ini")));
    Settings().setValue(QStringLiteral("Personal data/call"), QStringLiteral("DL1TST"));
    QVERIFY(CDBQuorvel::instance()->open());
    qApp->installEventFilter(&m_watcher);
}

void TstMainWindowCountry::init()
{
    m_pPrompt = new ScriptedUserPrompt;
    m_watcher.m_lstShown.clear();
    m_watcher.m_pAskAgain = nullptr;
}

void TstMainWindowCountry::cleanup()
{
    delete m_pPrompt;
    m_pPrompt = nullptr;
}

void TstMainWindowCountry::quietStartAndUnchangedFiles()
{
    // The first start: the shipped country file is in the data folder, the
    // entity list and its mirror are written, no dialog shows.
    QFile::remove(QDir(dataDir()).filePath(QStringLiteral("dxccEntity.json")));
    MainWindow window;
    QVERIFY(QFile::exists(QDir(dataDir()).filePath(QStringLiteral("cty.dat"))));
    QVERIFY(QFile::exists(QDir(dataDir()).filePath(QStringLiteral("dxccEntity.json"))));
    QCOMPARE(m_watcher.m_lstShown, QStringList());
    const QString stCrc = storedCrc();
    QVERIFY(!stCrc.isEmpty());
    QCOMPARE(sqlite(QStringLiteral("SELECT count(*) > 300 FROM tbl_Cty2Dxcc")), QStringList {"1"});
    DxccInfoData info;
    QVERIFY(lookupDxccInfo(QStringLiteral("DL1ABC"), info) >= 0);

    // Unchanged files: nothing replayed (a mark row in the mirror stays),
    // and the quiet form shows no dialog.
    QCOMPARE(sqlite(QStringLiteral("INSERT INTO tbl_Cty2Dxcc (stCountry, iCountryCode, stCountryFlag, "
                                   "stEntityDeleted, iCRC12, iDxPfx, stReserv2, stReserv3, stReserv4, stNotes) "
                                   "VALUES ('Mark', 0, '', '', 0, 0, '', '', '', ''); SELECT 'ok'")),
             QStringList {"ok"});
    window.initCty();
    QCOMPARE(m_watcher.m_lstShown, QStringList());
    QCOMPARE(storedCrc(), stCrc);
    QCOMPARE(sqlite(QStringLiteral("SELECT count(*) FROM tbl_Cty2Dxcc WHERE stCountry = 'Mark'")), QStringList {"1"});

    // Asked for with the dialog: it shows with its texts; the mirror tables
    // are rebuilt, the unchanged entity list still not replayed.
    QSqlQuery(QSqlDatabase::database()).exec(QStringLiteral("DELETE FROM tbl_Dxcc"));
    window.updateCty(false);
    QCOMPARE(m_watcher.m_lstShown.size(), 1);
    QVERIFY2(m_watcher.m_lstShown.first().contains(QLatin1String("please wait ....")),
             qPrintable(m_watcher.m_lstShown.first()));
    QVERIFY(m_watcher.m_lstShown.first().contains(QLatin1String("Reading .dat files")));
    QCOMPARE(sqlite(QStringLiteral("SELECT count(*) > 300 FROM tbl_Dxcc")), QStringList {"1"});
    QCOMPARE(storedCrc(), stCrc);
    QCOMPARE(sqlite(QStringLiteral("SELECT count(*) FROM tbl_Cty2Dxcc WHERE stCountry = 'Mark'")), QStringList {"1"});
    // The dialog is gone afterwards.
    QCOMPARE(window.findChildren<CProgressDlg *>().size(), 0);
}

void TstMainWindowCountry::renamedEntityReplaysTheMirror()
{
    MainWindow window;
    const QString stCrc = storedCrc();
    QVERIFY(!stCrc.isEmpty());
    // One entity renamed in the list file.
    const QString stJson = QDir(dataDir()).filePath(QStringLiteral("dxccEntity.json"));
    QFile f(stJson);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QJsonArray array = QJsonDocument::fromJson(f.readAll()).array();
    f.close();
    bool bRenamed = false;
    for (int i = 0; i < array.size() && !bRenamed; ++i) {
        QJsonObject o = array.at(i).toObject();
        if (o.value(QStringLiteral("Country")).toString() == QLatin1String("Fed. Rep. of Germany")
            || o.value(QStringLiteral("Country")).toString() == QLatin1String("Germany")) {
            o.insert(QStringLiteral("notes"), QStringLiteral("renamed by the test"));
            o.insert(QStringLiteral("Country"), o.value(QStringLiteral("Country")).toString() + " (test)");
            array.replace(i, o);
            bRenamed = true;
        }
    }
    QVERIFY(bRenamed);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(QJsonDocument(array).toJson());
    f.close();

    window.initCty();
    QCOMPARE(m_watcher.m_lstShown, QStringList()); // quiet all the same
    const QString stNewCrc = storedCrc();
    QVERIFY(!stNewCrc.isEmpty());
    QVERIFY(stNewCrc != stCrc);
    QCOMPARE(sqlite(QStringLiteral("SELECT count(*) FROM tbl_Cty2Dxcc WHERE stNotes = 'renamed by the test' "
                                   "AND stCountry LIKE '% (test)'")),
             QStringList {"1"});
}

void TstMainWindowCountry::refreshAskedForWhileOneRuns()
{
    MainWindow window;
    m_watcher.m_pAskAgain = &window;
    window.updateCty(false);
    // The second request, made while the dialog was up, returned at once.
    QCOMPARE(m_watcher.m_lstShown.size(), 1);
    m_watcher.m_pAskAgain = nullptr;
    // Once the first has ended a new one runs.
    window.updateCty(false);
    QCOMPARE(m_watcher.m_lstShown.size(), 2);
}

void TstMainWindowCountry::makeDxccRechecksTheLog()
{
    MainWindow window;
    QSqlQuery(QSqlDatabase::database()).exec(QStringLiteral("DELETE FROM tbl_logQSO"));
    QsoData q;
    q.stCall = QStringLiteral("JA1XYZ");
    q.stMode = QStringLiteral("CW");
    q.uiFqRx = q.uiFqTx = 7025000;
    q.setStartTime(QDateTime(QDate(2026, 12, 17), QTime(9, 0), Qt::UTC));
    q.setEndTime(q.startTime());
    CLogDb log;
    QVERIFY(log.insertQsoIfNew(q));
    QVERIFY(sqlite(QStringLiteral("UPDATE tbl_logQSO SET dxPfx = 0; SELECT 'ok'")) == QStringList {"ok"});
    QCOMPARE(window.makeDxCC(), false);
    DxccInfoData info;
    const qint32 iJapan = lookupDxccInfo(QStringLiteral("JA1XYZ"), info);
    QVERIFY(iJapan > 0);
    QCOMPARE(sqlite(QStringLiteral("SELECT dxPfx FROM tbl_logQSO WHERE stCall = 'JA1XYZ'")),
             QStringList {QString::number(iJapan)});
}

QTEST_MAIN(TstMainWindowCountry)
#include "tst_mainwindowcountry.moc"
