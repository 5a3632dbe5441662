// Opening the logbook file: tables, columns, indexes, default rows, the
// per-open maintenance steps and the behaviour when the file cannot be
// opened. Expected columns and rows are written out here by hand from the
// documented schema, not taken from the code's statements.

#include "logbook/cdbquorvel.h"
#include "modehost/adifmodes.h"
#include "platform/folders.h"
#include "platform/scriptedprompt.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

struct Column
{
    const char *szName;
    const char *szType; // compared ignoring case; blanks as declared
    // 1 only where the declaration itself says NOT NULL. A primary key without these words has 0
    // here, as in tbl_Contest.
    int iNotNull;
    const char *szDefault; // nullptr: no default
    // Position within the primary key counted from 1, or 0 for a column outside it.
    int iPk;
};

// The lines must stand in the order of the table, because tableColumns() compares them by
// position.
const Column kSettingsCols[] = {
    {"recId", "integer", 1, nullptr, 1},
    {"sectionName", "varchar(128)", 0, nullptr, 0},
    {"propertyName", "varchar(128)", 0, nullptr, 0},
    {"propertyvalue", "varchar(1024)", 0, nullptr, 0},
};

// dateCreation is the one column that may be left out of an insert besides recId; tableVersion()
// relies on it.
const Column kDbVersionCols[] = {
    {"recId", "INTEGER", 1, nullptr, 1},
    {"tableName", "VARCHAR(32)", 1, nullptr, 0},
    {"kovVersion", "VARCHAR(64)", 1, nullptr, 0},
    {"dateCreation", "TIMESTAMP", 0, "CURRENT_TIMESTAMP", 0},
};

// Apart from recId no column is NOT NULL and none has a default, so a row with nothing but a call
// can be inserted, as missingBandTableIsCreatedWithDefaults() does.
const Column kLogQsoCols[] = {
    {"recId", "integer", 1, nullptr, 1},
    {"uiMyIdx", "integer", 0, nullptr, 0},
    {"myCall", "varchar ( 20 )", 0, nullptr, 0},
    {"stCall", "varchar ( 20 )", 0, nullptr, 0},
    {"startTime", "datetime", 0, nullptr, 0},
    {"endTime", "datetime", 0, nullptr, 0},
    {"qslSent", "datetime", 0, nullptr, 0},
    {"qslRecv", "datetime", 0, nullptr, 0},
    {"frRx", "unsignedinteger", 0, nullptr, 0},
    {"frTx", "unsignedinteger", 0, nullptr, 0},
    {"dxPfx", "INTEGER", 0, nullptr, 0},
    {"stMode", "varchar ( 32 )", 0, nullptr, 0},
    {"stRstSent", "varchar ( 32 )", 0, nullptr, 0},
    {"stRstRcvd", "varchar ( 32 )", 0, nullptr, 0},
    {"stExchgSent", "varchar ( 32 )", 0, nullptr, 0},
    {"stExchgRcvd", "varchar ( 32 )", 0, nullptr, 0},
    {"stName", "varchar ( 32 )", 0, nullptr, 0},
    {"stQTH", "varchar ( 64 )", 0, nullptr, 0},
    {"stInfo", "varchar ( 64 )", 0, nullptr, 0},
    {"stQslVia", "varchar ( 32 )", 0, nullptr, 0},
    {"stQslMessage", "Text", 0, nullptr, 0},
    {"stState", "varchar ( 32 )", 0, nullptr, 0},
    {"stCardFileName", "varchar ( 128 )", 0, nullptr, 0},
    {"stCNTY", "varchar ( 128 )", 0, nullptr, 0},
    {"stIOTA", "varchar ( 128 )", 0, nullptr, 0},
    {"stLOC", "varchar ( 128 )", 0, nullptr, 0},
    {"eQslRecv", "datetime", 0, nullptr, 0},
    {"eQslSent", "datetime", 0, nullptr, 0},
    {"loTWQslRecv", "datetime", 0, nullptr, 0},
    {"loTWQslSent", "datetime", 0, nullptr, 0},
    {"qslFlags", "Integer", 0, nullptr, 0},
    {"iDxcc", "INTEGER", 0, nullptr, 0},
    {"iItuz", "INTEGER", 0, nullptr, 0},
    {"iCqz", "INTEGER", 0, nullptr, 0},
    {"stLat", "CHAR (16)", 0, nullptr, 0},
    {"stLon", "CHAR (16)", 0, nullptr, 0},
    {"stCont", "CHAR (2)", 0, nullptr, 0},
    {"stCountry", "Text", 0, nullptr, 0},
    {"stRegion", "CHAR(2)", 0, nullptr, 0},
    {"stQslRcvdVia", "CHAR", 0, nullptr, 0},
    {"stQslSentVia", "CHAR", 0, nullptr, 0},
    {"stCustom", "Text", 0, nullptr, 0},
};

// After the upgrade that every open runs.
const Column kBandsListCols[] = {
    {"recId", "integer", 1, nullptr, 1},         {"bandName", "varchar(32)", 0, nullptr, 0},
    {"modeName", "varchar(128)", 0, nullptr, 0}, {"trcvrName", "varchar(128)", 0, nullptr, 0},
    {"startFq", "BIGINT", 0, nullptr, 0},        {"endFq", "BIGINT", 0, nullptr, 0},
    {"defFq", "BIGINT", 0, nullptr, 0},          {"isActive", "INTEGER", 0, "1", 0},
    {"isModified", "INTEGER", 0, "0", 0},
};

// Both texts are NOT NULL without a default, so an insert has to name the two together.
const Column kMainModeCols[] = {
    {"recId", "INTEGER", 1, nullptr, 1},
    {"mainMode", "VARCHAR(32)", 1, nullptr, 0},
    {"subMode", "VARCHAR(64)", 1, nullptr, 0},
};

const Column kContestCols[] = {
    {"recId", "INTEGER", 0, nullptr, 1},
    {"dateCreate", "DATETIME", 1, "CURRENT_TIMESTAMP", 0},
    {"startDateTime", "DATETIME", 1, nullptr, 0},
    {"endDateTime", "DATETIME", 1, nullptr, 0},
    {"contestType", "INTEGER (4)", 1, "0", 0},
    {"sourceName", "VARCHAR (128)", 1, nullptr, 0},
    {"iScore", "BIGINT (12)", 1, "0", 0},
    {"contestName", "VARCHAR (256)", 0, nullptr, 0},
    {"contestDescription", "VARCHAR (256)", 1, nullptr, 0},
};

// SQLite reports a default as the SQL text of the declaration, so text defaults appear here with
// their quotes and numbers without.
const Column kCty2DxccCols[] = {
    {"recId", "INTEGER", 1, nullptr, 1},
    {"stCountry", "VARCHAR(128)", 1, "''", 0},
    {"iCountryCode", "INTEGER", 1, "0", 0},
    {"stCountryFlag", "VARCHAR(128)", 1, "''", 0},
    {"stEntityDeleted", "VARCHAR(8)", 1, "1", 0},
    {"iCRC12", "INTEGER", 1, "0", 0},
    {"iDxPfx", "INTEGER", 1, "-1", 0},
    {"stReserv2", "VARCHAR(128)", 1, "''", 0},
    {"stReserv3", "VARCHAR(128)", 1, "''", 0},
    {"stReserv4", "VARCHAR(128)", 1, "''", 0},
    {"stNotes", "VARCHAR(256)", 1, "''", 0},
};

// Every column except recID is NOT NULL with a default, so a row may be written with just the
// values that are known. ref_qsoLog holds the recId of the QSO in tbl_logQSO, and -1 means that
// none was given.
const Column kQsoContestCols[] = {
    {"recID", "INTEGER", 0, nullptr, 1},
    {"Waz", "INTEGER", 1, "-1", 0},
    {"Itu", "INTEGER", 1, "-1", 0},
    {"Lat", "INTEGER", 1, "-1", 0},
    {"Long", "INTEGER", 1, "-1", 0},
    {"Reserved", "INTEGER", 1, "-1", 0},
    {"TimeZone", "INTEGER", 1, "-1", 0},
    {"PrefixInfo", "TEXT", 1, "' '", 0},
    {"OfficialPrefix", "TEXT", 1, "' '", 0},
    {"CountryName", "TEXT", 1, "' '", 0},
    {"Continent", "TEXT", 1, "' '", 0},
    {"ValidPrefix", "TEXT", 1, "' '", 0},
    {"DxccPfx", "TEXT", 1, "' '", 0},
    {"CountryCode", "INTEGER", 1, "-1", 0},
    {"ContinentIdx", "INTEGER", 1, "-1", 0},
    {"Direction", "REAL", 1, "-1", 0},
    {"Distance", "REAL", 1, "-1", 0},
    {"BearX", "REAL", 1, "-1", 0},
    {"BearY", "REAL", 1, "-1", 0},
    {"bearing", "TEXT", 1, "' '", 0},
    {"FullContinent", "TEXT", 1, "' '", 0},
    {"DomainInfo", "TEXT", 1, "' '", 0},
    {"DomainId", "TEXT", 1, "' '", 0},
    {"sCallSubPref", "TEXT", 1, "' '", 0},
    {"sCallSubSuf", "TEXT", 1, "' '", 0},
    {"sCallPref", "TEXT", 1, "' '", 0},
    {"ValidsCallSubPref", "BOOLEAN", 1, "0", 0},
    {"ValidsCallSubSuf", "BOOLEAN", 1, "0", 0},
    {"ValidsCallPref", "BOOLEAN", 1, "0", 0},
    {"ref_qsoLog", "INTEGER", 1, "-1", 0},
};

// The default band plan of a new file, in recId order:
// band mode trcvr start end default (kHz).
const char kDefaultPlan[] = R"(160m SSB LSB 1830 2000 1838
160m CW CW 1810 2000 1838
160m ALL DEFAULT 1810 2000 1838
80m SSB LSB 3600 3800 3600
80m CW CW 3500 3800 3510
80m SSTV LSB 3725 3735 3730
80m ALL DEFAULT 3500 4000 3600
60m ALL DEFAULT 5258 5407 5259
40m SSB LSB 7040 7100 7040
40m CW CW 7000 7100 7040
40m ALL DEFAULT 7000 7400 7040
30m CW CW 10100 10150 10110
30m ALL DEFAULT 10100 10150 10110
20m SSB USB 14100 14350 14100
20m CW CW 14000 14350 14010
20m RTTY DEFAULT 14065 14112 14080
20m BPSK31 DEFAULT 14065 14112 14071
20m QPSK31 DEFAULT 14065 14112 14071
20m FSK31 DEFAULT 14065 14112 14071
20m PACKET DEFAULT 14065 14112 14105
20m HELL DEFAULT 14065 14112 14062
20m SSTV USB 14220 14240 14230
20m ALL DEFAULT 14000 14350 14070
17m SSB USB 18068 18168 18100
17m CW CW 18068 18168 18100
17m ALL DEFAULT 18000 18200 18100
15m SSB USB 21150 21450 21150
15m CW CW 21000 21450 21010
15m SSTV USB 21330 21350 21340
15m ALL DEFAULT 21000 21450 21080
12m SSB USB 24890 24990 24930
12m CW CW 24890 24990 24900
12m ALL DEFAULT 24890 24990 24920
10m SSB USB 28200 29700 28200
10m CW CW 28000 29700 28010
10m BPSK31 DEFAULT 28070 28200 28120
10m RTTY DEFAULT 28070 28200 28080
10m SSTV USB 28670 28690 28680
10m FM FM 29000 29700 29190
10m ALL DEFAULT 28000 29700 28080
6m SSB USB 50100 52000 50130
6m CW CW 50000 50099 50095
6m ALL DEFAULT 50000 50200 50305
4m SSB USB 70100 70250 70200
4m CW CW 70000 70250 70200
4m FM FM 70250 70500 70260
4m ALL DEFAULT 70000 70500 70200
2m SSB USB 144000 146000 144150
2m CW CW 144000 146000 144150
2m ALL DEFAULT 144000 146000 144150
70cm SSB USB 430000 450000 430150
70cm CW CW 430000 450000 430150
70cm ALL DEFAULT 430000 450000 430150
23cm SSB USB 1200000 1300000 1200150
23cm CW CW 1200000 1300000 1200150
23cm ALL DEFAULT 1200000 1300000 1200150)";

// Used for two checks: the table list of the driver and the output of the sqlite3 tool.
const char *const kExpectedTables[] = {"tbl_logQSO",   "tbl_settings", "tbl_bandsList",  "tbl_Contest",
                                       "tbl_Cty2Dxcc", "tbl_mainMode", "tbl_qsoContest", "tbl_dbVersion"};

// Returns -1 when the statement fails or gives no row, so a missing table cannot pass for an empty
// one, which gives 0.
int countRows(const QString &stSql)
{
    QSqlQuery q;
    if (!q.exec(stSql) || !q.next())
        return -1;
    return q.value(0).toInt();
}

QStringList columnNames(const QString &stTable)
{
    QStringList names;
    QSqlQuery q;
    q.exec(QStringLiteral("PRAGMA table_info('%1')").arg(stTable));
    while (q.next())
        names << q.value(1).toString();
    return names;
}

// Writes a file with raw SQL on a connection of its own, closed afterwards.
void prepareFile(const QString &stPath, const QStringList &statements)
{
    {
        // The connection has its own name, so the default connection of the logbook is not
        // replaced. It lives in an inner block because removeDatabase() needs all QSqlDatabase and
        // QSqlQuery objects of the connection to be gone.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("prepare"));
        db.setDatabaseName(stPath);
        QVERIFY(db.open());
        for (const QString &st : statements) {
            QSqlQuery q(db);
            // A failure returns from this helper only; the test that called it goes on unless it
            // asks currentTestFailed().
            QVERIFY2(q.exec(st), qPrintable(st + QLatin1Char(' ') + q.lastError().text()));
        }
        db.close();
    }
    // Frees the name for the next call; upgradeAddsOnlyMissingColumns() prepares two files in one
    // test.
    QSqlDatabase::removeDatabase(QStringLiteral("prepare"));
}

} // namespace

// Lets a data row carry a pointer to one of the column arrays. The pointer does not keep them
// alive, so the arrays are constants of the file, not locals.
Q_DECLARE_METATYPE(const Column *)

class TstLogDatabase : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void newFileHasEightTables();
    void tableColumns_data();
    void tableColumns();
    void logQsoIndexes();
    void defaultBandRows();
    void mainModesFollowModeTable();
    void missingBandTableIsCreatedWithDefaults();
    void existingBandTableIsKept();
    void upgradeAddsOnlyMissingColumns();
    void failedCreateShowsError();
    void tableVersion();
    void openUsesUserDataFolder();
    void unopenableFileIsReported();
    void sqliteToolSeesTables();
    void unfitFileIsRefusedAndLeftAsItWas_data();
    void unfitFileIsRefusedAndLeftAsItWas();

private:
    // Can be called only between init() and cleanup(), while m_dir exists.
    QString dbPath() const { return m_dir->filePath(QStringLiteral("quorvel.db3")); }

    // Stays for the whole run, unlike m_dir, because the environment variables set in
    // initTestCase() keep pointing into it.
    QTemporaryDir m_home;
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<ScriptedUserPrompt> m_prompt;
    // Declared last and therefore destroyed first, the same order that cleanup() uses.
    std::unique_ptr<CDBQuorvel> m_db;
};

void TstLogDatabase::initTestCase()
{
    // Whatever runs this test, the user folders point into a temporary
    // folder, so open() can never touch a real logbook.
    QVERIFY(m_home.isValid());
    // The variables must be set before the program asks for its folders.
    qputenv("XDG_CONFIG_HOME", m_home.filePath(QStringLiteral("config")).toLocal8Bit());
    qputenv("XDG_DATA_HOME", m_home.filePath(QStringLiteral("data")).toLocal8Bit());
    // Drops folder paths worked out earlier, which would still point to the real user folders.
    resetFolderCache();
}

void TstLogDatabase::init()
{
    m_dir.reset(new QTemporaryDir);
    QVERIFY(m_dir->isValid());
    // The prompt is there before the database object, so that no message of an open can be missed.
    m_prompt.reset(new ScriptedUserPrompt);
    m_db.reset(new CDBQuorvel);
}

// The database goes first, so its file is closed while the folder still exists and a late message
// would still find the prompt. Deleting the folder first would pull the file away from an open
// connection.
void TstLogDatabase::cleanup()
{
    m_db.reset();
    m_prompt.reset();
    m_dir.reset();
}

void TstLogDatabase::newFileHasEightTables()
{
    QVERIFY(m_db->openFile(dbPath()));
    QVERIFY(m_db->isOpen());
    // Creating the file and its tables is normal on a first start, so the user is told nothing.
    QCOMPARE(m_prompt->m_lEntries.size(), 0);
    // QSql::Tables leaves out views and SQLite's own tables. Further tables would not fail this
    // test; the exact number is checked in sqliteToolSeesTables().
    const QStringList tables = QSqlDatabase::database().tables(QSql::Tables);
    for (const char *sz : kExpectedTables)
        QVERIFY2(tables.contains(QLatin1String(sz)), sz);
    // The default connection is the logbook's.
    QCOMPARE(QSqlDatabase::database().databaseName(), dbPath());
}

void TstLogDatabase::tableColumns_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<const Column *>("columns");
    QTest::addColumn<int>("count");
    auto add = [](const char *szTable, const Column *cols, int n) {
        QTest::newRow(szTable) << QString::fromLatin1(szTable) << cols << n;
    };
// A macro, because sizeof needs the array itself: as a function argument it would turn into a
// pointer and lose its length. For kMainModeCols the division gives 3.
#define KOVA_ADD(t, c) add(t, c, int(sizeof(c) / sizeof(c[0])))
    KOVA_ADD("tbl_settings", kSettingsCols);
    KOVA_ADD("tbl_dbVersion", kDbVersionCols);
    KOVA_ADD("tbl_logQSO", kLogQsoCols);
    KOVA_ADD("tbl_bandsList", kBandsListCols);
    KOVA_ADD("tbl_mainMode", kMainModeCols);
    KOVA_ADD("tbl_Contest", kContestCols);
    KOVA_ADD("tbl_Cty2Dxcc", kCty2DxccCols);
    KOVA_ADD("tbl_qsoContest", kQsoContestCols);
#undef KOVA_ADD
}

// Compares the table with its list column by column, in both directions: an extra column fails
// inside the loop, a missing one at the final count.
void TstLogDatabase::tableColumns()
{
    QFETCH(QString, table);
    QFETCH(const Column *, columns);
    QFETCH(int, count);
    QCOMPARE(count > 0, true);
    // Each data row opens a new file, so the columns are those of a fresh logbook including the
    // changes made on every open.
    QVERIFY(m_db->openFile(dbPath()));

    QSqlQuery q;
    QVERIFY(q.exec(QStringLiteral("PRAGMA table_info('%1')").arg(table)));
    int i = 0;
    while (q.next()) {
        // Must come before columns[i] is used, or an additional column would read past the end of
        // the array.
        QVERIFY2(i < count, qPrintable(QStringLiteral("extra column ") + q.value(1).toString()));
        const Column &c = columns[i];
        const QString where = table + QLatin1Char('.') + QLatin1String(c.szName);
        QCOMPARE(q.value(0).toInt(), i);
        QCOMPARE(q.value(1).toString(), QString::fromLatin1(c.szName));
        QVERIFY2(q.value(2).toString().compare(QLatin1String(c.szType), Qt::CaseInsensitive) == 0,
                 qPrintable(where + QStringLiteral(" type ") + q.value(2).toString()));
        QCOMPARE(q.value(3).toInt(), c.iNotNull);
        // No default and a default text are different results: the first comes back as null and
        // must not be compared as text.
        if (c.szDefault)
            QCOMPARE(q.value(4).toString(), QString::fromLatin1(c.szDefault));
        else
            QVERIFY2(q.value(4).isNull(), qPrintable(where + QStringLiteral(" default ") + q.value(4).toString()));
        QCOMPARE(q.value(5).toInt(), c.iPk);
        ++i;
    }
    QCOMPARE(i, count);
}

void TstLogDatabase::logQsoIndexes()
{
    QVERIFY(m_db->openFile(dbPath()));
    QMap<QString, QString> indexColumn;
    QSqlQuery q;
    // Lists the indexes of the table. The integer primary key is SQLite's rowid and has no index
    // of its own, so it does not add to the six.
    QVERIFY(q.exec(QStringLiteral("PRAGMA index_list('tbl_logQSO')")));
    QStringList names;
    while (q.next())
        names << q.value(1).toString();
    for (const QString &stIndex : qAsConst(names)) {
        QSqlQuery info;
        QVERIFY(info.exec(QStringLiteral("PRAGMA index_info('%1')").arg(stIndex)));
        QStringList cols;
        while (info.next())
            cols << info.value(2).toString();
        // The columns are joined with commas, so an index over two columns, such as
        // "stCall,stMode", would not pass for one over stCall.
        indexColumn.insert(stIndex, cols.join(QLatin1Char(',')));
    }
    QCOMPARE(indexColumn.value(QStringLiteral("idxCall")), QStringLiteral("stCall"));
    QCOMPARE(indexColumn.value(QStringLiteral("idxMode")), QStringLiteral("stMode"));
    QCOMPARE(indexColumn.value(QStringLiteral("idxStartTime")), QStringLiteral("startTime"));
    QCOMPARE(indexColumn.value(QStringLiteral("idxDxPfx")), QStringLiteral("dxPfx"));
    QCOMPARE(indexColumn.value(QStringLiteral("idxDxcc")), QStringLiteral("iDxcc"));
    QCOMPARE(indexColumn.value(QStringLiteral("idxCqz")), QStringLiteral("iCqz"));
    // The lines above would miss an index too many; the size finds it.
    QCOMPARE(indexColumn.size(), 6);

    // A logbook made before these indexes gets them when opened.
    for (const char *szIndex : {"idxStartTime", "idxDxPfx", "idxDxcc", "idxCqz"})
        QVERIFY(q.exec(QStringLiteral("DROP INDEX ") + QLatin1String(szIndex)));
    // Ends the statement before the same database object opens the file again.
    q.finish();
    // Opened a second time without a new object, so openFile() also has to work on an object that
    // is already open.
    QVERIFY(m_db->openFile(dbPath()));
    // Counts just the four that were dropped, and only if they belong to tbl_logQSO.
    QCOMPARE(countRows(QStringLiteral("select count(*) from sqlite_master where type = 'index' and name IN "
                                      "('idxStartTime', 'idxDxPfx', 'idxDxcc', 'idxCqz') and tbl_name = 'tbl_logQSO'")),
             4);
    QSqlQuery plan;
    // Asks SQLite how it would read the log with the newest QSO first. If the index is named in
    // the plan, the rows come in index order and need not be sorted.
    QVERIFY(plan.exec(QStringLiteral("EXPLAIN QUERY PLAN SELECT recId FROM tbl_logQSO ORDER BY startTime DESC")));
    QVERIFY(plan.next());
    // The fourth column of the plan holds its readable text.
    QVERIFY2(plan.value(3).toString().contains(QLatin1String("idxStartTime")), qPrintable(plan.value(3).toString()));
}

void TstLogDatabase::defaultBandRows()
{
    QVERIFY(m_db->openFile(dbPath()));
    QCOMPARE(countRows(QStringLiteral("select count(*) from tbl_bandsList")), 56);

    const QStringList expected = QString::fromLatin1(kDefaultPlan).split(QLatin1Char('\n'));
    // Checks the written list itself, since the loop below takes a line from it for each row.
    QCOMPARE(expected.size(), 56);
    QSqlQuery q;
    QVERIFY(q.exec(QStringLiteral("select recId, bandName, modeName, trcvrName, startFq, endFq, defFq, "
                                  "isActive, isModified from tbl_bandsList order by recId")));
    int n = 0;
    while (q.next()) {
        // The recIds of a new file run from 1 without gaps, in the order of the plan.
        QCOMPARE(q.value(0).toInt(), n + 1);
        // Builds the line as it stands in the plan, for the first row "160m SSB LSB 1830 2000
        // 1838", so a mismatch shows the whole row.
        const QString row = QStringList {q.value(1).toString(), q.value(2).toString(), q.value(3).toString(),
                                         q.value(4).toString(), q.value(5).toString(), q.value(6).toString()}
                                .join(QLatin1Char(' '));
        QCOMPARE(row, expected.at(n));
        // New rows are switched on and not marked as changed by the user.
        QCOMPARE(q.value(7).toInt(), 1);
        QCOMPARE(q.value(8).toInt(), 0);
        ++n;
    }
    QCOMPARE(n, 56);
}

// The table holds one row for each pair of main mode and submode. The expected number is the sum
// of the lists in adifModeTable(), so a mode added there needs no change here.
void TstLogDatabase::mainModesFollowModeTable()
{
    QVERIFY(m_db->openFile(dbPath()));
    const QMap<QString, QStringList> &modes = adifModeTable();
    int expected = 0;
    for (const QStringList &l : modes)
        expected += l.size();
    // Without this an empty mode table would match an empty database table.
    QVERIFY(expected > 0);
    QCOMPARE(countRows(QStringLiteral("select count(*) from tbl_mainMode")), expected);
    QCOMPARE(countRows(QStringLiteral("select count(*) from tbl_mainMode where mainMode='SSB' and subMode='USB'")), 1);
    // A main mode can also stand as its own submode, so SSB appears with USB and with SSB.
    QCOMPARE(countRows(QStringLiteral("select count(*) from tbl_mainMode where mainMode='SSB' and subMode='SSB'")), 1);
    QCOMPARE(countRows(QStringLiteral("select count(*) from tbl_mainMode where mainMode='CW' and subMode='PCW'")), 1);

    // Whatever the table held, the next open leaves the same rows.
    QSqlQuery q;
    // One row is added here and one removed below, which leaves the total as it was. The count
    // alone would therefore not notice it; the checks for FOO and USB do.
    QVERIFY(q.exec(QStringLiteral("insert into tbl_mainMode (mainMode, subMode) values ('FOO', 'BAR')")));
    QVERIFY(q.exec(QStringLiteral("delete from tbl_mainMode where subMode='USB'")));
    // Releases the statement before the connection is given up in the next line.
    q.clear();
    // A new object stands for the next start of the program.
    m_db.reset(new CDBQuorvel);
    QVERIFY(m_db->openFile(dbPath()));
    QCOMPARE(countRows(QStringLiteral("select count(*) from tbl_mainMode")), expected);
    QCOMPARE(countRows(QStringLiteral("select count(*) from tbl_mainMode where mainMode='FOO'")), 0);
    QCOMPARE(countRows(QStringLiteral("select count(*) from tbl_mainMode where subMode='USB'")), 1);
}

void TstLogDatabase::missingBandTableIsCreatedWithDefaults()
{
    QVERIFY(m_db->openFile(dbPath()));
    QSqlQuery q;
    QVERIFY(q.exec(QStringLiteral("drop table tbl_bandsList")));
    // A row in another table, to show that creating the band table again does not touch the log.
    QVERIFY(q.exec(QStringLiteral("insert into tbl_logQSO (stCall) values ('DL1ABC')")));
    q.clear();
    m_db.reset(new CDBQuorvel);
    QVERIFY(m_db->openFile(dbPath()));
    QCOMPARE(countRows(QStringLiteral("select count(*) from tbl_bandsList")), 56);
    // The rows created later have the same flags as those of a new file.
    QCOMPARE(countRows(QStringLiteral("select count(*) from tbl_bandsList where isActive=1 and isModified=0")), 56);
    // Other tables are left alone.
    QCOMPARE(countRows(QStringLiteral("select count(*) from tbl_logQSO where stCall='DL1ABC'")), 1);
    // A missing table is replaced without a message.
    QCOMPARE(m_prompt->m_lEntries.size(), 0);
}

void TstLogDatabase::existingBandTableIsKept()
{
    QVERIFY(m_db->openFile(dbPath()));
    QSqlQuery q;
    // Leaves the ten 20m rows of the default plan, from SSB to ALL.
    QVERIFY(q.exec(QStringLiteral("delete from tbl_bandsList where bandName <> '20m'")));
    // Among the rows that are left only one has the mode CW, hence the single inactive row at the
    // end.
    QVERIFY(q.exec(QStringLiteral("update tbl_bandsList set isActive=0 where modeName='CW'")));
    q.clear();
    m_db.reset(new CDBQuorvel);
    QVERIFY(m_db->openFile(dbPath()));
    // The defaults are filled in when the table is created, not when rows are missing, so bands
    // deleted by the user do not come back.
    QCOMPARE(countRows(QStringLiteral("select count(*) from tbl_bandsList")), 10);
    QCOMPARE(countRows(QStringLiteral("select count(*) from tbl_bandsList where isActive=0")), 1);
}

void TstLogDatabase::upgradeAddsOnlyMissingColumns()
{
    // An old file: band table without the two flag columns, one row switched
    // off by hand in a file that already has isActive.
    const QString stOld = m_dir->filePath(QStringLiteral("old.db3"));
    // Seven columns, as they stood before isActive and isModified.
    prepareFile(stOld, {QStringLiteral("create table tbl_bandsList (recId integer primary key not null, "
                                       "bandName varchar(32), modeName varchar(128), trcvrName varchar(128), "
                                       "startFq BIGINT, endFq BIGINT, defFq BIGINT)"),
                        QStringLiteral("insert into tbl_bandsList (bandName, modeName, trcvrName, startFq, endFq, "
                                       "defFq) values ('20m', 'ALL', 'DEFAULT', 14000, 14350, 14070)")});
    QVERIFY(m_db->openFile(stOld));
    // mid(7) skips the seven old columns, so the new ones have to be at the end and in this order.
    QCOMPARE(columnNames(QStringLiteral("tbl_bandsList")).mid(7),
             (QStringList {QStringLiteral("isActive"), QStringLiteral("isModified")}));
    // The row that was already there gets the defaults of the new columns: active and not
    // modified.
    QCOMPARE(countRows(QStringLiteral("select count(*) from tbl_bandsList where isActive=1 and isModified=0")), 1);
    // A table with a single band is still an existing table, so the 56 default rows are not added.
    QCOMPARE(countRows(QStringLiteral("select count(*) from tbl_bandsList")), 1);
    // Closes the first file before the second one is prepared.
    m_db.reset();

    const QString stHalf = m_dir->filePath(QStringLiteral("half.db3"));
    // Here isActive exists and is 0, so just isModified has to be added.
    prepareFile(stHalf, {QStringLiteral("create table tbl_bandsList (recId integer primary key not null, "
                                        "bandName varchar(32), modeName varchar(128), trcvrName varchar(128), "
                                        "startFq BIGINT, endFq BIGINT, defFq BIGINT, isActive INTEGER default 1)"),
                         QStringLiteral("insert into tbl_bandsList (bandName, modeName, trcvrName, startFq, endFq, "
                                        "defFq, isActive) values ('20m', 'ALL', 'DEFAULT', 14000, 14350, 14070, 0)")});
    m_db.reset(new CDBQuorvel);
    QVERIFY(m_db->openFile(stHalf));
    QCOMPARE(columnNames(QStringLiteral("tbl_bandsList")).mid(7),
             (QStringList {QStringLiteral("isActive"), QStringLiteral("isModified")}));
    // The 0 set by hand survives. If the upgrade wrote the default to existing rows, the band
    // would be switched on again.
    QCOMPARE(countRows(QStringLiteral("select count(*) from tbl_bandsList where isActive=0 and isModified=0")), 1);
    m_db.reset();

    // A complete file opened again is not altered.
    m_db.reset(new CDBQuorvel);
    // The second open finds both columns. SQLite refuses to add a column that exists, so the
    // upgrade has to look first.
    QVERIFY(m_db->openFile(stHalf));
    // Seven old and two added columns, none twice.
    QCOMPARE(columnNames(QStringLiteral("tbl_bandsList")).size(), 9);
    QCOMPARE(m_prompt->m_lEntries.size(), 0);
}

void TstLogDatabase::failedCreateShowsError()
{
    // A view with an expected table's name is not a table, so the check
    // tries to create it and fails; the open goes on with the others.
    const QString stPath = m_dir->filePath(QStringLiteral("view.db3"));
    prepareFile(stPath, {QStringLiteral("create view tbl_Contest as select 1 as x")});
    // The open succeeds although one table could not be created.
    QVERIFY(m_db->openFile(stPath));
    // Exactly one message: only the one statement failed, and it is reported once.
    QCOMPARE(m_prompt->count(QStringLiteral("critical")), 1);
    const ScriptedUserPrompt::Entry &e = m_prompt->m_lEntries.first();
    QCOMPARE(e.stTitle, QStringLiteral("Unable to initialize Database"));
    QVERIFY2(e.stText.startsWith(QStringLiteral("Error initializing database: ")), qPrintable(e.stText));
    // The message contains the failed statement, so a user's report shows which table was
    // concerned.
    QVERIFY2(e.stText.contains(QStringLiteral(". SQLrequest:\nCREATE TABLE `tbl_Contest`")), qPrintable(e.stText));
    // The band table was created and filled in spite of the failure.
    QCOMPARE(countRows(QStringLiteral("select count(*) from tbl_bandsList")), 56);
}

void TstLogDatabase::tableVersion()
{
    QVERIFY(m_db->openFile(dbPath()));
    QSqlQuery q;
    // Written by hand, since the test needs a version it knows. The lookups further down count on
    // there being no entry for tbl_bandsList.
    QVERIFY(q.prepare(QStringLiteral("insert into tbl_dbVersion (tableName, kovVersion) values (:t, :v)")));
    q.bindValue(QStringLiteral(":t"), QStringLiteral("tbl_logQSO"));
    q.bindValue(QStringLiteral(":v"), QStringLiteral("4.0.1"));
    QVERIFY(q.exec());

    // The marker text shows whether the output argument was written.
    QString stVersion = QStringLiteral("unchanged");
    QVERIFY(m_db->tableVersion(QStringLiteral("tbl_logQSO"), stVersion));
    QCOMPARE(stVersion, QStringLiteral("4.0.1"));

    stVersion = QStringLiteral("unchanged");
    // Without an entry the result is false and the caller's text stays as it was, so a default set
    // beforehand survives.
    QVERIFY(!m_db->tableVersion(QStringLiteral("tbl_bandsList"), stVersion));
    QCOMPARE(stVersion, QStringLiteral("unchanged"));
    // The name is bound, never part of the statement.
    QVERIFY(!m_db->tableVersion(QStringLiteral("x' OR '1'='1"), stVersion));
    // Pasted into the statement, the text would have made the condition true for the inserted row,
    // and "4.0.1" would stand here.
    QCOMPARE(stVersion, QStringLiteral("unchanged"));
}

void TstLogDatabase::openUsesUserDataFolder()
{
    const QString stDir = userDataDir();
    // Checked before open() creates anything, so a wrong folder stops the test before a file is
    // written there.
    QVERIFY2(stDir.startsWith(m_home.path()), qPrintable(stDir));
    QVERIFY(!QDir(stDir).exists()); // first start: the folder is not there yet
    // Creates the missing folder as well. No other test here calls open(), which is why the folder
    // could not exist yet.
    QVERIFY(m_db->open());
    QVERIFY(QFile::exists(stDir + QStringLiteral("/quorvel.db3")));
    QCOMPARE(QSqlDatabase::database().databaseName(), stDir + QStringLiteral("/quorvel.db3"));
    QCOMPARE(countRows(QStringLiteral("select count(*) from tbl_bandsList")), 56);
}

void TstLogDatabase::unopenableFileIsReported()
{
    // SQLite creates a missing file but not missing folders, so this open has to fail.
    const QString stPath = m_dir->filePath(QStringLiteral("no/such/folder/quorvel.db3"));
    QVERIFY(!m_db->openFile(stPath));
    QVERIFY(!m_db->isOpen());
    QCOMPARE(m_prompt->m_lEntries.size(), 1);
    const ScriptedUserPrompt::Entry &e = m_prompt->m_lEntries.first();
    QCOMPARE(e.stKind, QStringLiteral("information"));
    QCOMPARE(e.stTitle, QStringLiteral("Data base ERROR:"));
    // The path stands alone on the last line of the message.
    QVERIFY2(e.stText.endsWith(QLatin1Char('\n') + stPath), qPrintable(e.stText));
    QVERIFY(e.stText.size() > stPath.size() + 1); // the driver's text comes first

    // Later writes report failure; reads give the caller's defaults.
    QVERIFY(m_db->beginGroup(QStringLiteral("General")));
    // From here each write has to return false, so that a caller can notice that nothing was
    // stored.
    QVERIFY(!m_db->setValue(QStringLiteral("k"), QStringLiteral("v")));
    QVERIFY(!m_db->setValueBool(QStringLiteral("b"), true));
    QVERIFY(!m_db->setValueUInt(QStringLiteral("i"), 5));
    QVERIFY(!m_db->writeValue(QStringLiteral("k"), QStringLiteral("v")));
    // The value that comes back is the default passed in, here "def", then true and 7, so the
    // program can go on with its defaults.
    QCOMPARE(m_db->value(QStringLiteral("k"), QStringLiteral("def")), QStringLiteral("def"));
    QCOMPARE(m_db->valueBool(QStringLiteral("b"), true), true);
    QCOMPARE(m_db->valueUInt(QStringLiteral("i"), 7), 7);
    // The group could be opened without a database and is closed in the same way, so callers need
    // not treat this case separately.
    m_db->endGroup();
    QString st = QStringLiteral("x");
    QVERIFY(!m_db->tableVersion(QStringLiteral("tbl_logQSO"), st));
    // Even without a database a query object is returned; it simply has no rows.
    QSqlQuery all = m_db->allSettingsQuery();
    QVERIFY(!all.next());
    QCOMPARE(m_prompt->m_lEntries.size(), 1); // told once, not per statement
}

// Reads the file with a second program while the logbook is still open here, so the tables must
// really be in the file and readable by others.
void TstLogDatabase::sqliteToolSeesTables()
{
    const QString stTool = QStandardPaths::findExecutable(QStringLiteral("sqlite3"));
    if (stTool.isEmpty())
        QSKIP("the sqlite3 command-line tool is not installed");
    QVERIFY(m_db->openFile(dbPath()));
    QProcess proc;
    proc.start(stTool, {dbPath(), QStringLiteral(".tables")});
    QVERIFY(proc.waitForFinished(60000));
    QCOMPARE(proc.exitCode(), 0);
    // The tool prints the names in padded columns, so they are split at runs of white space.
    const QStringList words = QString::fromUtf8(proc.readAllStandardOutput())
                                  .split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    for (const char *sz : kExpectedTables)
        QVERIFY2(words.contains(QLatin1String(sz)), sz);
    // And the report builder's view of the log.
    QVERIFY(words.contains(QLatin1String("vwLogData")));
    // Eight tables and one view. Unlike the check by name, this also notices a table too many.
    QCOMPARE(words.size(), 9);
}

namespace {

// Returns an empty array if the file cannot be read. The caller checks for that once, so two
// failed reads cannot pass as equal.
QByteArray fileHash(const QString &stPath)
{
    QFile f(stPath);
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray();
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

// A logbook with a few QSOs whose log table's first page no longer is a
// b-tree page.
void writeDamagedLogbook(const QString &stPath)
{
    int iRootPage = 0;
    int iPageSize = 0;
    {
        // The inner block closes the logbook, so all pages are in the file before its bytes are
        // overwritten.
        CDBQuorvel db;
        QVERIFY(db.openFile(stPath));
        // The loop writes DL0X at 10:00:00 up to DL19X at 10:00:19; the second argument is padded
        // to two digits to keep the time valid.
        QSqlQuery q(db.database());
        for (int i = 0; i < 20; ++i)
            QVERIFY(q.exec(QStringLiteral("INSERT INTO tbl_logQSO (stCall, startTime) VALUES ('DL%1X', "
                                          "'2024-01-01 10:00:%2')")
                               .arg(i)
                               .arg(i, 2, 10, QLatin1Char('0'))));
        // sqlite_master names the page on which the table begins.
        QVERIFY(q.exec(QStringLiteral("SELECT rootpage FROM sqlite_master WHERE name = 'tbl_logQSO'")) && q.next());
        iRootPage = q.value(0).toInt();
        QVERIFY(q.exec(QStringLiteral("PRAGMA page_size")) && q.next());
        iPageSize = q.value(0).toInt();
    }
    // Page 1 holds the file header and the list of tables. It has to stay intact, so that the file
    // still looks like a logbook and just its QSOs are damaged.
    QVERIFY(iRootPage > 1 && iPageSize > 0);
    QFile f(stPath);
    QVERIFY(f.open(QIODevice::ReadWrite));
    // Pages are counted from 1: with 4096 bytes per page, page 5 would start at 4 * 4096 = 16384.
    QVERIFY(f.seek(qint64(iRootPage - 1) * iPageSize));
    // The first byte of a b-tree page gives its type, and 0xff is none of them. The sixteen bytes
    // cover the page header and leave the size of the file alone.
    QCOMPARE(f.write(QByteArray(16, '\xff')), qint64(16));
}

} // namespace

void TstLogDatabase::unfitFileIsRefusedAndLeftAsItWas_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("expectedText"); // part of what the prompt says
    QTest::addColumn<bool>("bCheckedAhead"); // the start's check on a worker first
    // Three kinds of file, each opened directly and after a check ahead, make six rows. Both ways
    // must end in the same message and the same untouched file.
    for (const bool bAhead : {false, true}) {
        const char *pszAhead = bAhead ? ", checked ahead" : "";
        QTest::addRow("damaged page%s", pszAhead) << QStringLiteral("damaged") << QStringLiteral("Page") << bAhead;
        // The message has to name the table it found, so the user can tell whose file it is.
        QTest::addRow("another program's database%s", pszAhead)
            << QStringLiteral("foreign") << QStringLiteral("contacts") << bAhead;
        QTest::addRow("not a database%s", pszAhead)
            << QStringLiteral("text") << QStringLiteral("not a database") << bAhead;
    }
}

// Writes a file that must not be used as a logbook, remembers its size and hash, lets openFile()
// refuse it and compares again after the object is gone.
void TstLogDatabase::unfitFileIsRefusedAndLeftAsItWas()
{
    QFETCH(QString, kind);
    QFETCH(QString, expectedText);
    if (kind == QLatin1String("damaged")) {
        writeDamagedLogbook(dbPath());
    } else if (kind == QLatin1String("foreign")) {
        // A valid SQLite file without one logbook name in it. Files holding just tbl_bandsList, or
        // just a view named tbl_Contest, are accepted in the tests above, so an incomplete logbook
        // must not be confused with this case.
        prepareFile(dbPath(), {QStringLiteral("CREATE TABLE contacts (name TEXT, phone TEXT)"),
                               QStringLiteral("INSERT INTO contacts VALUES ('Ann', '123')")});
    } else {
        QFile f(dbPath());
        QVERIFY(f.open(QIODevice::WriteOnly));
        // 26 bytes repeated 200 times make 5,200. The content matters: SQLite would take an empty
        // file for a new database and accept it.
        QVERIFY(f.write(QByteArray("CALL;DATE\nDL1ABC;20240101\n").repeated(200)) > 0);
    }
    // The helpers above return early when they fail but cannot stop this test, so it is done here.
    if (QTest::currentTestFailed())
        return;
    const QByteArray baBefore = fileHash(dbPath());
    const qint64 iSize = QFileInfo(dbPath()).size();
    // An empty hash would mean an unreadable file, and the comparison at the end would prove
    // nothing.
    QVERIFY(!baBefore.isEmpty());

    QFETCH(bool, bCheckedAhead);
    // The result of this check is used up by the openFile() that follows. The single message
    // expected below covers both steps, so the problem is not reported twice.
    if (bCheckedAhead)
        m_db->checkAhead(dbPath());
    QVERIFY(!m_db->openFile(dbPath()));
    QVERIFY(!m_db->isOpen());
    QCOMPARE(m_prompt->m_lEntries.size(), 1);
    const ScriptedUserPrompt::Entry &e = m_prompt->m_lEntries.first();
    QCOMPARE(e.stKind, QStringLiteral("information"));
    QCOMPARE(e.stTitle, QStringLiteral("Data base ERROR:"));
    // The reason comes first and the path on the last line, as for a file that cannot be opened at
    // all.
    QVERIFY2(e.stText.contains(expectedText) && e.stText.endsWith(QLatin1Char('\n') + dbPath()), qPrintable(e.stText));
    // Nothing was written, not even on closing; later writes fail.
    QVERIFY(m_db->beginGroup(QStringLiteral("General")));
    // After the refusal a setting must not be written into the foreign file either.
    QVERIFY(!m_db->setValue(QStringLiteral("k"), QStringLiteral("v")));
    m_db->endGroup();
    // Destroyed before the comparison, so that anything written on closing would show up in the
    // size or the hash.
    m_db.reset();
    QCOMPARE(QFileInfo(dbPath()).size(), iSize);
    QCOMPARE(fileHash(dbPath()), baBefore);
    // SQLite keeps its rollback journal under this name. A file left there would mean that a write
    // had been started.
    QVERIFY(!QFile::exists(dbPath() + QStringLiteral("-journal")));
}

QTEST_GUILESS_MAIN(TstLogDatabase)
#include "tst_logdatabase.moc"
