/*
 * Creates the tables, indexes and report view of a logbook's SQLite file, and brings older files
 * up to the same layout. The schema texts are constants, and the methods run them on the
 * connection they are given, keeping no state between calls. Failures of table statements go
 * through runSchemaStatement() to showInitError(), while failed indexes are passed over. Creating
 * comes before upgrading: createLogQso() ends in upgradeLogQso(), and the band table gets its last
 * two columns from upgradeBandsList(), which needs the table to exist. refillMainModes() likewise
 * needs the table from createMainMode().
 */
#include "logbook/initdb.h"

#include "logbook/logbooklog.h"
#include "platform/userprompt.h"

#include <QCoreApplication>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QVariant>

namespace {

// The statements are kept exactly as other tools and older files expect
// them: the declared types decide SQLite's column affinity, and existing
// files were created with these texts.

const char kSettingsSql[] = "CREATE TABLE `tbl_settings` ( "
                            "`recId` integer primary key not null, "
                            "`sectionName` varchar(128), "
                            "`propertyName` varchar(128), "
                            "`propertyvalue` varchar(1024) )";

// The declaration has no UNIQUE on tableName, so SQLite accepts several rows for one table.
// dateCreation fills itself when an insert leaves it out, and CURRENT_TIMESTAMP gives UTC, not
// local time.
const char kDbVersionSql[] = "CREATE TABLE `tbl_dbVersion` ( "
                             "`recId` INTEGER PRIMARY KEY NOT NULL, "
                             "`tableName` VARCHAR(32) NOT NULL, "
                             "`kovVersion` VARCHAR(64) NOT NULL, "
                             "`dateCreation` TIMESTAMP DEFAULT CURRENT_TIMESTAMP )";

// recId is declared integer and is the sole primary key, which makes it SQLite's rowid: an insert
// that leaves it out gets a number by itself. The odd type unsignedinteger contains INT and so has
// integer affinity, whereas datetime has numeric affinity. The lengths in varchar are not
// enforced. Besides recId there are 41 columns, as many as an imported row has values; counted
// from 0 after recId, stCall is 2, the import's kCallColumn, so check that numbering before moving
// a column.
const char kLogQsoSql[] = "CREATE TABLE `tbl_logQSO` ( "
                          "`recId` integer NOT NULL, "
                          "`uiMyIdx` integer, "
                          "`myCall` varchar ( 20 ), "
                          "`stCall` varchar ( 20 ), "
                          "`startTime` datetime, "
                          "`endTime` datetime, "
                          "`qslSent` datetime, "
                          "`qslRecv` datetime, "
                          "`frRx` unsignedinteger, "
                          "`frTx` unsignedinteger, "
                          "`dxPfx` INTEGER, "
                          "`stMode` varchar ( 32 ), "
                          "`stRstSent` varchar ( 32 ), "
                          "`stRstRcvd` varchar ( 32 ), "
                          "`stExchgSent` varchar ( 32 ), "
                          "`stExchgRcvd` varchar ( 32 ), "
                          "`stName` varchar ( 32 ), "
                          "`stQTH` varchar ( 64 ), "
                          "`stInfo` varchar ( 64 ), "
                          "`stQslVia` varchar ( 32 ), "
                          "`stQslMessage` Text, "
                          "`stState` varchar ( 32 ), "
                          "`stCardFileName` varchar ( 128 ), "
                          "`stCNTY` varchar ( 128 ), "
                          "`stIOTA` varchar ( 128 ), "
                          "`stLOC` varchar ( 128 ), "
                          "`eQslRecv` datetime, "
                          "`eQslSent` datetime, "
                          "`loTWQslRecv` datetime, "
                          "`loTWQslSent` datetime, "
                          "`qslFlags` Integer, "
                          "`iDxcc` INTEGER, "
                          "`iItuz` INTEGER, "
                          "`iCqz` INTEGER, "
                          "`stLat` CHAR (16), "
                          "`stLon` CHAR (16), "
                          "`stCont` CHAR (2), "
                          "`stCountry` Text, "
                          "`stRegion` CHAR(2), "
                          "`stQslRcvdVia` CHAR, "
                          "`stQslSentVia` CHAR, "
                          "`stCustom` Text, "
                          "PRIMARY KEY(`recId`) )";

// These have no IF NOT EXISTS because they run only after the table has just been created. An
// index that existing files must get too belongs in kLogQsoOpenIndexSql. The array gives a text 79
// characters and its end mark; a longer one does not compile.
const char kLogQsoIndexSql[][80] = {
    "CREATE INDEX `idxCall` ON `tbl_logQSO` ( `stCall` ASC )",
    "CREATE INDEX `idxMode` ON `tbl_logQSO` ( `stMode` ASC )",
};

// Indexes that logbooks made before them get at open: the log lists order by
// start time; the statistic matrix selects by prefix index, the statistics
// window by entity and CQ zone.
const char *const kLogQsoOpenIndexSql[] = {
    "CREATE INDEX IF NOT EXISTS `idxStartTime` ON `tbl_logQSO` ( `startTime` ASC )",
    "CREATE INDEX IF NOT EXISTS `idxDxPfx` ON `tbl_logQSO` ( `dxPfx` ASC )",
    "CREATE INDEX IF NOT EXISTS `idxDxcc` ON `tbl_logQSO` ( `iDxcc` ASC )",
    "CREATE INDEX IF NOT EXISTS `idxCqz` ON `tbl_logQSO` ( `iCqz` ASC )",
};

// Created without isActive and isModified: the upgrade adds them, so new
// and old files end up with the same columns.
const char kBandsListSql[] = "CREATE TABLE `tbl_bandsList` ( "
                             "`recId` integer primary key not null, "
                             "`bandName` varchar(32), "
                             "`modeName` varchar(128), "
                             "`trcvrName` varchar(128), "
                             "`startFq` BIGINT, "
                             "`endFq` BIGINT, "
                             "`defFq` BIGINT )";

// One row per pair of main mode and sub mode. refillMainModes() empties and rewrites the table, so
// rows put in by other means do not last.
const char kMainModeSql[] = "CREATE TABLE `tbl_mainMode` ( "
                            "`recId` INTEGER PRIMARY KEY NOT NULL, "
                            "`mainMode` VARCHAR(32) NOT NULL, "
                            "`subMode` VARCHAR(64) NOT NULL )";

// The quoted "AUTOINCREMENT" and "CURRENT_TIMESTAMP" are only names of constraints; the keywords
// after them do the work. AUTOINCREMENT keeps the number of a deleted contest from being given out
// again. An insert must supply both times, sourceName and contestDescription, which are NOT NULL
// without a default, and a contestType other than 0, 1 or 2 is refused.
const char kContestSql[] =
    "CREATE TABLE `tbl_Contest` ( "
    "`recId` INTEGER CONSTRAINT \"AUTOINCREMENT\" PRIMARY KEY AUTOINCREMENT, "
    "`dateCreate` DATETIME CONSTRAINT \"CURRENT_TIMESTAMP\" DEFAULT (CURRENT_TIMESTAMP) NOT NULL, "
    "`startDateTime` DATETIME NOT NULL, "
    "`endDateTime` DATETIME NOT NULL, "
    "`contestType` INTEGER (4) NOT NULL CHECK (contestType IN (0, 1, 2)) DEFAULT (0), "
    "`sourceName` VARCHAR (128) NOT NULL, "
    "`iScore` BIGINT (12) NOT NULL DEFAULT (0), "
    "`contestName` VARCHAR (256), "
    "`contestDescription` VARCHAR (256) NOT NULL )";

// Each column after recId is NOT NULL with a default, so an insert need name only the columns it
// has values for. stEntityDeleted is a text column, so its default 1 is stored as the text '1'.
// iDxPfx starts at -1, since 0 could be taken for an index.
const char kCty2DxccSql[] = "CREATE TABLE `tbl_Cty2Dxcc` ( "
                            "`recId` INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT, "
                            "`stCountry` VARCHAR(128) NOT NULL DEFAULT '', "
                            "`iCountryCode` INTEGER NOT NULL DEFAULT 0, "
                            "`stCountryFlag` VARCHAR(128) NOT NULL DEFAULT '', "
                            "`stEntityDeleted` VARCHAR(8) NOT NULL DEFAULT 1, "
                            "`iCRC12` INTEGER NOT NULL DEFAULT 0, "
                            "`iDxPfx` INTEGER NOT NULL DEFAULT -1, "
                            "`stReserv2` VARCHAR(128) NOT NULL DEFAULT '', "
                            "`stReserv3` VARCHAR(128) NOT NULL DEFAULT '', "
                            "`stReserv4` VARCHAR(128) NOT NULL DEFAULT '', "
                            "`stNotes` VARCHAR(256) NOT NULL DEFAULT '' )";

// Unset values are never NULL here: numbers default to -1, the three Valids flags to 0, and texts
// to a single space, so a test for an unset text must look for ' ' and not for an empty string.
// ref_qsoLog is a plain integer without REFERENCES: SQLite neither checks that it points to a row
// nor removes this row along with another.
const char kQsoContestSql[] = "CREATE TABLE `tbl_qsoContest` ( "
                              "`recID` INTEGER PRIMARY KEY AUTOINCREMENT, "
                              "`Waz` INTEGER DEFAULT -1 NOT NULL, "
                              "`Itu` INTEGER DEFAULT -1 NOT NULL, "
                              "`Lat` INTEGER DEFAULT -1 NOT NULL, "
                              "`Long` INTEGER DEFAULT -1 NOT NULL, "
                              "`Reserved` INTEGER DEFAULT -1 NOT NULL, "
                              "`TimeZone` INTEGER DEFAULT -1 NOT NULL, "
                              "`PrefixInfo` TEXT DEFAULT ' ' NOT NULL, "
                              "`OfficialPrefix` TEXT DEFAULT ' ' NOT NULL, "
                              "`CountryName` TEXT DEFAULT ' ' NOT NULL, "
                              "`Continent` TEXT DEFAULT ' ' NOT NULL, "
                              "`ValidPrefix` TEXT DEFAULT ' ' NOT NULL, "
                              "`DxccPfx` TEXT DEFAULT ' ' NOT NULL, "
                              "`CountryCode` INTEGER DEFAULT -1 NOT NULL, "
                              "`ContinentIdx` INTEGER DEFAULT -1 NOT NULL, "
                              "`Direction` REAL DEFAULT -1 NOT NULL, "
                              "`Distance` REAL DEFAULT -1 NOT NULL, "
                              "`BearX` REAL DEFAULT -1 NOT NULL, "
                              "`BearY` REAL DEFAULT -1 NOT NULL, "
                              "`bearing` TEXT DEFAULT ' ' NOT NULL, "
                              "`FullContinent` TEXT DEFAULT ' ' NOT NULL, "
                              "`DomainInfo` TEXT DEFAULT ' ' NOT NULL, "
                              "`DomainId` TEXT DEFAULT ' ' NOT NULL, "
                              "`sCallSubPref` TEXT DEFAULT ' ' NOT NULL, "
                              "`sCallSubSuf` TEXT DEFAULT ' ' NOT NULL, "
                              "`sCallPref` TEXT DEFAULT ' ' NOT NULL, "
                              "`ValidsCallSubPref` BOOLEAN DEFAULT 0 NOT NULL CHECK (ValidsCallSubPref IN (0,1)), "
                              "`ValidsCallSubSuf` BOOLEAN DEFAULT 0 NOT NULL CHECK (ValidsCallSubSuf IN (0,1)), "
                              "`ValidsCallPref` BOOLEAN DEFAULT 0 NOT NULL CHECK (ValidsCallPref IN (0,1)), "
                              "`ref_qsoLog` INTEGER DEFAULT -1 NOT NULL )";

// Two rows deliberately keep a default outside their own range (20m HELL
// and 6m ALL); the band plan check shows them to the operator.
const DefaultBandRow kDefaultBandPlan[] = {
    {"160m", "SSB", "LSB", 1830, 2000, 1838},
    {"160m", "CW", "CW", 1810, 2000, 1838},
    {"160m", "ALL", "DEFAULT", 1810, 2000, 1838},
    {"80m", "SSB", "LSB", 3600, 3800, 3600},
    {"80m", "CW", "CW", 3500, 3800, 3510},
    {"80m", "SSTV", "LSB", 3725, 3735, 3730},
    {"80m", "ALL", "DEFAULT", 3500, 4000, 3600},
    {"60m", "ALL", "DEFAULT", 5258, 5407, 5259},
    {"40m", "SSB", "LSB", 7040, 7100, 7040},
    {"40m", "CW", "CW", 7000, 7100, 7040},
    {"40m", "ALL", "DEFAULT", 7000, 7400, 7040},
    {"30m", "CW", "CW", 10100, 10150, 10110},
    {"30m", "ALL", "DEFAULT", 10100, 10150, 10110},
    {"20m", "SSB", "USB", 14100, 14350, 14100},
    {"20m", "CW", "CW", 14000, 14350, 14010},
    {"20m", "RTTY", "DEFAULT", 14065, 14112, 14080},
    {"20m", "BPSK31", "DEFAULT", 14065, 14112, 14071},
    {"20m", "QPSK31", "DEFAULT", 14065, 14112, 14071},
    {"20m", "FSK31", "DEFAULT", 14065, 14112, 14071},
    {"20m", "PACKET", "DEFAULT", 14065, 14112, 14105},
    {"20m", "HELL", "DEFAULT", 14065, 14112, 14062},
    {"20m", "SSTV", "USB", 14220, 14240, 14230},
    {"20m", "ALL", "DEFAULT", 14000, 14350, 14070},
    {"17m", "SSB", "USB", 18068, 18168, 18100},
    {"17m", "CW", "CW", 18068, 18168, 18100},
    {"17m", "ALL", "DEFAULT", 18000, 18200, 18100},
    {"15m", "SSB", "USB", 21150, 21450, 21150},
    {"15m", "CW", "CW", 21000, 21450, 21010},
    {"15m", "SSTV", "USB", 21330, 21350, 21340},
    {"15m", "ALL", "DEFAULT", 21000, 21450, 21080},
    {"12m", "SSB", "USB", 24890, 24990, 24930},
    {"12m", "CW", "CW", 24890, 24990, 24900},
    {"12m", "ALL", "DEFAULT", 24890, 24990, 24920},
    {"10m", "SSB", "USB", 28200, 29700, 28200},
    {"10m", "CW", "CW", 28000, 29700, 28010},
    {"10m", "BPSK31", "DEFAULT", 28070, 28200, 28120},
    {"10m", "RTTY", "DEFAULT", 28070, 28200, 28080},
    {"10m", "SSTV", "USB", 28670, 28690, 28680},
    {"10m", "FM", "FM", 29000, 29700, 29190},
    {"10m", "ALL", "DEFAULT", 28000, 29700, 28080},
    {"6m", "SSB", "USB", 50100, 52000, 50130},
    {"6m", "CW", "CW", 50000, 50099, 50095},
    {"6m", "ALL", "DEFAULT", 50000, 50200, 50305},
    {"4m", "SSB", "USB", 70100, 70250, 70200},
    {"4m", "CW", "CW", 70000, 70250, 70200},
    {"4m", "FM", "FM", 70250, 70500, 70260},
    {"4m", "ALL", "DEFAULT", 70000, 70500, 70200},
    {"2m", "SSB", "USB", 144000, 146000, 144150},
    {"2m", "CW", "CW", 144000, 146000, 144150},
    {"2m", "ALL", "DEFAULT", 144000, 146000, 144150},
    {"70cm", "SSB", "USB", 430000, 450000, 430150},
    {"70cm", "CW", "CW", 430000, 450000, 430150},
    {"70cm", "ALL", "DEFAULT", 430000, 450000, 430150},
    {"23cm", "SSB", "USB", 1200000, 1300000, 1200150},
    {"23cm", "CW", "CW", 1200000, 1300000, 1200150},
    {"23cm", "ALL", "DEFAULT", 1200000, 1300000, 1200150},
};

// Gives one row per column of the table. For a table that does not exist it gives no rows and no
// error.
const char kBandsTableInfoSql[] = "PRAGMA table_info('tbl_bandsList')";
// Rows already in the table read the default for the new column, so the bands of an older file all
// count as 1 here without an UPDATE.
const char kAddIsActiveSql[] = "ALTER TABLE tbl_bandsList ADD COLUMN `isActive` INTEGER default 1";
const char kAddIsModifiedSql[] = "ALTER TABLE tbl_bandsList ADD COLUMN `isModified` INTEGER default 0";

// Runs one schema statement; shows the error box when it fails.
bool runSchemaStatement(QSqlDatabase db, const QString &stSql)
{
    QSqlQuery query(db);
    if (query.exec(stSql))
        return true;
    // The statement is passed along because the driver's error text alone need not tell which of
    // the many schema statements failed.
    CInitDB::showInitError(query.lastError(), stSql);
    // createLogQso() and createBandsList() stop on this when their table fails; the other callers
    // ignore it, as the operator has been told by then.
    return false;
}

} // namespace

// This and dbVersionTableSql() only hand out the text. Running it, and reporting a failure, is
// left to the caller.
QString CInitDB::settingsTableSql()
{
    return QString::fromLatin1(kSettingsSql);
}
QString CInitDB::dbVersionTableSql()
{
    return QString::fromLatin1(kDbVersionSql);
}

// The rows are static and belong to the program: the pointer stays valid and must not be freed.
// There is no end marker in the array, so a caller that walks it needs the count.
const DefaultBandRow *CInitDB::defaultBandPlan(int *pCount)
{
    // A null pCount is allowed when only the rows are wanted. The count comes from the array's
    // size, so a row added to the plan is counted by itself.
    if (pCount)
        *pCount = int(sizeof(kDefaultBandPlan) / sizeof(kDefaultBandPlan[0]));
    return kDefaultBandPlan;
}

// Public to the helper above as well as to upgradeBandsList(), so that all schema errors look
// alike. The error and the statement are joined with + and not filled in by arg(), so a percent
// sign in either is shown as it stands.
void CInitDB::showInitError(const QSqlError &error, const QString &stStatement)
{
    UserPrompt::instance()->critical(QCoreApplication::translate("CInitDB", "Unable to initialize Database"),
                                     QCoreApplication::translate("CInitDB", "Error initializing database: ")
                                         + error.text() + QStringLiteral(". SQLrequest:\n") + stStatement);
}

// For a file without the table: the CREATE has no IF NOT EXISTS, so an existing table leads to the
// error box and an early return, with its rows untouched.
void CInitDB::createLogQso(QSqlDatabase db)
{
    // Without the table the index statements below could only fail, so nothing more is tried.
    if (!runSchemaStatement(db, QString::fromLatin1(kLogQsoSql)))
        return;
    for (const char *szIndex : kLogQsoIndexSql) {
        QSqlQuery query(db);
        query.exec(QString::fromLatin1(szIndex)); // an index is a speed-up only
    }
    // New files get the later indexes from the same list as old ones, so the two cannot drift
    // apart.
    upgradeLogQso(db);
}

// May run at each open: IF NOT EXISTS turns the statements into no-ops once the indexes are there.
// The log table must exist first, otherwise they fail without a message.
void CInitDB::upgradeLogQso(QSqlDatabase db)
{
    QSqlQuery query(db);
    for (const char *szIndex : kLogQsoOpenIndexSql)
        query.exec(QString::fromLatin1(szIndex)); // a speed-up only (a read-only file keeps none)
}

// The report builder's view of the log: the QSO columns under the names its
// display-name table knows, the band from the band plan's "ALL" rows
// (frequencies in Hz, band edges in kHz; the "ALL" rows do not overlap). The
// band is the row starting last at or below the frequency, found through
// the index below, when its end holds the frequency: a sort by band of
// 100,000 QSOs takes a fifth of the time a scan of the band plan per QSO
// takes.
const char kBandsStartIndexSql[] =
    "CREATE INDEX IF NOT EXISTS `idxBandsModeStart` ON `tbl_bandsList` ( `modeName`, `startFq` )";
const char kLogDataViewSql[] =
    "CREATE VIEW IF NOT EXISTS `vwLogData` AS SELECT "
    "q.`recId` AS `recId`, q.`uiMyIdx` AS `uiMyIdx`, q.`myCall` AS `myCall`, q.`stCall` AS `stCall`, "
    "q.`startTime` AS `startTime`, q.`endTime` AS `endTime`, q.`qslSent` AS `qslSent`, "
    "q.`qslRecv` AS `qslRecv`, q.`frRx` AS `frRx`, q.`frTx` AS `frTx`, q.`dxPfx` AS `dxPfx`, "
    "q.`stMode` AS `stMode`, q.`stRstSent` AS `stRstSent`, q.`stRstRcvd` AS `stRstRcvd`, "
    "q.`stExchgSent` AS `stExchgSent`, q.`stExchgRcvd` AS `stExchgRcvd`, q.`stName` AS `stName`, "
    "q.`stQTH` AS `stQTH`, q.`stInfo` AS `stInfo`, q.`stQslVia` AS `stQslTo`, q.`stState` AS `stDom`, "
    "q.`stCardFileName` AS `stCardFileName`, "
    "(SELECT CASE WHEN q.`frRx` / 1000.0 <= b.`endFq` THEN b.`bandName` END FROM `tbl_bandsList` b "
    "WHERE b.`modeName` = 'ALL' AND b.`startFq` <= q.`frRx` / 1000.0 ORDER BY b.`startFq` DESC LIMIT 1) "
    "AS `bandName`, "
    "q.`eQslRecv` AS `eQslRecv`, q.`eQslSent` AS `eQslSent`, q.`loTWQslRecv` AS `loTWQslRecv`, "
    "q.`loTWQslSent` AS `loTWQslSent`, q.`qslFlags` AS `qslFlags` "
    "FROM `tbl_logQSO` q";

// The band table should exist by now, as the index needs it. SQLite does not look up a view's
// tables until the view is read, so the view itself is created even when they are absent.
void CInitDB::createLogDataView(QSqlDatabase db)
{
    QSqlQuery query(db);
    query.exec(QString::fromLatin1(kBandsStartIndexSql)); // a speed-up only
    // A read-only file keeps none; the report builder then lists only the
    // saved reports.
    if (!query.exec(QString::fromLatin1(kLogDataViewSql)))
        qCWarning(lcLogbook) << "vwLogData not created:" << query.lastError().text();
}

// Creates the table and fills it with the default plan. An existing table makes the CREATE fail
// and ends the method, so the plan is not inserted twice. The rows name neither isActive nor
// isModified; they get 1 and 0 when upgradeBandsList() adds those columns.
void CInitDB::createBandsList(QSqlDatabase db)
{
    if (!runSchemaStatement(db, QString::fromLatin1(kBandsListSql)))
        return;
    // The values are program constants, so the statement text itself is
    // what the error box shows when a row fails.
    for (const DefaultBandRow &row : kDefaultBandPlan) {
        // The first arg() fills %1 to %3 together, and each later one fills the lowest marker
        // left, so the order start, end, default matters. The first row gives VALUES ('160m',
        // 'SSB', 'LSB', 1830, 2000, 1838). Names go in without escaping, so a plan name must not
        // contain an apostrophe.
        const QString stSql =
            QStringLiteral("INSERT INTO tbl_bandsList (bandName, modeName, trcvrName, startFq, endFq, defFq) "
                           "VALUES ('%1', '%2', '%3', %4, %5, %6)")
                .arg(QLatin1String(row.szBand), QLatin1String(row.szMode), QLatin1String(row.szTrcvr))
                .arg(row.uiStartFq)
                .arg(row.uiEndFq)
                .arg(row.uiDefFq);
        // The result is ignored: a failed row shows its box and the remaining rows are still
        // tried.
        runSchemaStatement(db, stSql);
    }
}

void CInitDB::createContest(QSqlDatabase db)
{
    runSchemaStatement(db, QString::fromLatin1(kContestSql));
}
void CInitDB::createCty2Dxcc(QSqlDatabase db)
{
    runSchemaStatement(db, QString::fromLatin1(kCty2DxccSql));
}
// Leaves the table empty; its rows come from refillMainModes().
void CInitDB::createMainMode(QSqlDatabase db)
{
    runSchemaStatement(db, QString::fromLatin1(kMainModeSql));
}
void CInitDB::createQsoContest(QSqlDatabase db)
{
    runSchemaStatement(db, QString::fromLatin1(kQsoContestSql));
}

void CInitDB::upgradeBandsList(QSqlDatabase db)
{
    const QString stInfo = QString::fromLatin1(kBandsTableInfoSql);
    QSqlQuery query(db);
    if (!query.exec(stInfo)) {
        showInitError(query.lastError(), stInfo);
        return;
    }
    bool bHasActive = false;
    bool bHasModified = false;
    const int iName = query.record().indexOf(QStringLiteral("name"));
    while (query.next()) {
        const QString stName = query.value(iName).toString();
        // The flag is or-ed with its old value, so a match stays set while the later columns are
        // read.
        bHasActive = bHasActive || stName == QLatin1String("isActive");
        bHasModified = bHasModified || stName == QLatin1String("isModified");
    }
    query.finish();
    // The columns are tested separately, so a file that has only one of them gets just the other.
    if (!bHasActive)
        runSchemaStatement(db, QString::fromLatin1(kAddIsActiveSql));
    if (!bHasModified)
        runSchemaStatement(db, QString::fromLatin1(kAddIsModifiedSql));
}

// Makes the table a copy of modeTable. A key "PSK" with the list "PSK31", "PSK63" becomes two
// rows; a key with an empty list becomes none, so that main mode does not appear in the table at
// all.
void CInitDB::refillMainModes(QSqlDatabase db, const QMap<QString, QStringList> &modeTable)
{
    // Runs at every open: one transaction instead of one commit (and one
    // disk sync) per row.
    const bool bTransaction = db.transaction();
    QSqlQuery query(db);
    // Inside the transaction, so another connection sees either the old rows or the new ones, not
    // the emptied table between them.
    query.exec(QStringLiteral("DELETE FROM tbl_mainMode"));
    // Prepared once and bound anew for each row, which spares SQLite parsing the same text for
    // each sub mode.
    if (query.prepare(QStringLiteral("INSERT INTO tbl_mainMode (mainMode, subMode) VALUES (:mainMode, :subMode)"))) {
        for (auto it = modeTable.cbegin(); it != modeTable.cend(); ++it) {
            for (const QString &stSub : it.value()) {
                query.bindValue(QStringLiteral(":mainMode"), it.key());
                query.bindValue(QStringLiteral(":subMode"), stSub);
                query.exec(); // a failed row does not stop the others
            }
        }
    }
    // Releases the insert statement before the commit, so that it is not still active then.
    query.finish();
    // Commits only what was begun here. When transaction() failed, for example because the caller
    // already has one open, ending that one stays with the caller; with none open, each statement
    // has committed by itself.
    if (bTransaction)
        db.commit();
}
