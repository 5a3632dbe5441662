/*
 * Brings the country data into the program and keeps the logbook table tbl_Cty2Dxcc in step with
 * it. The sequence at the end of the file loads the prefix files, optionally rebuilds the prefix
 * tables, then syncs the country list. The sync turns the list into a script, compares the
 * script's checksum with the stored one and rebuilds the table only when they differ. A worker can
 * read the prefix files ahead; the one shared preload record hands that read over, and it is used
 * without a lock, so both preload functions belong to the GUI thread.
 */
#include "country/countrymirror.h"

#include "country/countrylist.h"
#include "country/countrystore.h"
#include "country/dxccdatabase.h"
#include "country/dxcctablebuilder.h"
#include "country/progressrelay.h"
#include "platform/crc12.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFuture>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>
#include <QtConcurrent>

namespace {

// Group and key serve both the read and the write of the checksum. If either changes, the old
// value is no longer found and the next sync rebuilds the table once.
const char kSection[] = "DXCCENTITY";
const char kCrcKey[] = "dxccEntity_crc12";

// Ten columns but nine placeholders, because iCRC12 is the literal 0. The addBindValue calls in
// rebuildMirror follow this column order, so a new column has to be added in both places and in
// the CREATE statement.
const char kInsert[] = "INSERT INTO tbl_Cty2Dxcc (stCountry, iCountryCode, stCountryFlag, stEntityDeleted, "
                       "iCRC12, iDxPfx, stReserv2, stReserv3, stReserv4, stNotes) "
                       "VALUES (?, ?, ?, ?, 0, ?, ?, ?, ?, ?)";

// The columns are NOT NULL: an empty text is bound as '', never as NULL.
QVariant text(const QString &st)
{
    // The text members of Cty2DxccEntry start out as null strings, which Qt binds as SQL NULL, so
    // a field nobody filled would make the INSERT fail.
    return st.isNull() ? QVariant(QStringLiteral("")) : QVariant(st);
}

// Drops, creates and fills tbl_Cty2Dxcc in one transaction. False (rolled
// back) at the first failing statement.
bool rebuildMirror(CountryStore &db, ProgressRelay &progress)
{
    // Works on a copy because step() runs the event loop between inserts, and a handler that
    // changed the shared list would otherwise disturb the loop below.
    const QVector<Cty2DxccEntry> list = cty2DxccSnapshot();
    // DROP and CREATE count as one step each, plus one per record: 340 records make a range of
    // 342.
    const int iStatements = 2 + list.size();
    progress.setRange(0, iStatements, 1);

    QSqlDatabase conn = db.database();
    if (!conn.transaction()) {
        qCWarning(lcCountry) << "tbl_Cty2Dxcc: no transaction:" << conn.lastError().text();
        return false;
    }
    QSqlQuery query(conn);
    int iDone = 0;
    // Counts a finished statement and lets the dialog breathe on every tenth call. With 342
    // statements the bar is set at 9, 19 and so on up to 339, which is why the full value is set
    // separately after the commit. Events therefore run while the transaction is open.
    auto step = [&] {
        if (iDone % 10 == 9) {
            progress.setValue(iDone);
            ProgressRelay::processEvents();
        }
        ++iDone;
    };
    // Returns false so that a failing statement can leave with "return fail(...)". The error text
    // is logged first, as finish() can reset it, and the statement is ended before the rollback
    // because an active one can get in its way.
    auto fail = [&](const QString &stWhat) {
        qCWarning(lcCountry) << "tbl_Cty2Dxcc rebuild failed at" << stWhat << query.lastError().text();
        query.finish();
        conn.rollback();
        return false;
    };

    if (!query.exec(QStringLiteral("DROP TABLE IF EXISTS tbl_Cty2Dxcc")))
        return fail(QStringLiteral("DROP"));
    step();
    if (!query.exec(cty2DxccCreateStatement()))
        return fail(QStringLiteral("CREATE"));
    step();
    // Prepared only now, since the statement is compiled against the table that CREATE has just
    // made.
    if (!query.prepare(QString::fromLatin1(kInsert)))
        return fail(QStringLiteral("INSERT"));
    for (const Cty2DxccEntry &e : list) {
        query.addBindValue(text(e.stCountry));
        query.addBindValue(e.iCountryCode);
        query.addBindValue(text(e.stCountryFlag));
        query.addBindValue(text(e.stEntityDeleted));
        query.addBindValue(e.iDxPfx);
        query.addBindValue(text(e.stReserv2));
        query.addBindValue(text(e.stReserv3));
        query.addBindValue(text(e.stReserv4));
        query.addBindValue(text(e.stNotes));
        // After exec() the positional binding starts again at the first placeholder, so one
        // prepared statement serves all records.
        if (!query.exec())
            return fail(QStringLiteral("INSERT of ") + e.stCountry);
        step();
    }
    // Ends the last INSERT, since a statement still active can keep the commit from going through.
    query.finish();
    if (!conn.commit()) {
        qCWarning(lcCountry) << "tbl_Cty2Dxcc commit failed:" << conn.lastError().text();
        // Closes the transaction that the failed commit may have left open, so that later work on
        // this shared connection does not land in it.
        conn.rollback();
        return false;
    }
    // The bar moves every tenth statement; a finished rebuild shows it full.
    progress.setValue(iStatements);
    return true;
}

// Writes the Latin-1 form of the script, the same encoding the checksum was taken over. A failure
// here is only logged, because the caller already reports the failed rebuild.
void writeDump(const QString &stPath, const QString &stScript)
{
    QFile f(stPath);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        qCWarning(lcCountry) << "cannot write" << stPath << f.errorString();
        return;
    }
    f.write(stScript.toLatin1());
}

} // namespace

QString dxccEntityJsonName()
{
    return QStringLiteral("dxccEntity.json");
}
QString dxccEntitySqlName()
{
    return QStringLiteral("dxccEntity.sql");
}

// The order matters: the list is loaded, then completed with missing entities, and only then
// turned into the script, so the checksum covers the appended records too. The checksum is written
// last, after a committed rebuild.
MirrorResult syncCountryList(CountryStore &db, const QString &stDataDir, QObject *pProgress, bool bShowStatus)
{
    ProgressRelay progress(pProgress);
    const QDir dir(stDataDir);
    const QString stJson = dir.filePath(dxccEntityJsonName());

    verifyDxccCountry();
    loadDxccEntityJson(stJson);
    // The file is rewritten only when records were appended; new entity indexes alone do not cause
    // a write.
    if (verifyDxcc_DxPfx() > 0)
        saveDxccEntityJson(stJson);

    const QString stScript = buildCty2DxccScript();
    const QByteArray baScript = stScript.toLatin1();
    const quint16 uiCrc = crc12(baScript.constData(), quint32(baScript.size()));

    // The settings group is held only to read and to write the checksum, not
    // across the rebuild, whose event processing may run other settings
    // readers.
    int iStored = -1;
    // endGroup() is paired with a successful beginGroup() only. If the group cannot be opened,
    // iStored keeps -1 and the table is rebuilt.
    if (db.beginGroup(QLatin1String(kSection))) {
        iStored = db.valueUInt(QLatin1String(kCrcKey), -1);
        db.endGroup();
    }
    // A missing checksum, -1, becomes 65535 here. A 12-bit checksum reaches 4095 at most, so the
    // two cannot match by chance.
    if (quint16(iStored) == uiCrc)
        return MirrorResult::Unchanged;

    if (bShowStatus)
        progress.setStatus(QCoreApplication::translate("CountryList", "Verifying data"));
    if (!rebuildMirror(db, progress)) {
        writeDump(dir.filePath(dxccEntitySqlName()), stScript);
        return MirrorResult::Failed;
    }
    if (db.beginGroup(QLatin1String(kSection))) {
        db.setValueUInt(QLatin1String(kCrcKey), int(uiCrc));
        db.endGroup();
    }
    qCDebug(lcCountry) << "tbl_Cty2Dxcc rebuilt, crc" << uiCrc;
    return MirrorResult::Rebuilt;
}

namespace {
// Whether both prefix files were read; bTellFailure as for loadCtyFile.
bool readCountryDataFiles(const QString &stDataDir, bool bTellFailure)
{
    const QDir dir(stDataDir);
    CDxccDatabase handle;
    bool bRead = handle.loadCtyFile(dir.filePath(QStringLiteral("cty.dat")), bTellFailure);
    // The call stands before "&& bRead" so that pfx.dat is read even when cty.dat failed; the
    // other way round would skip it. The outcome of calls.dat does not count.
    bRead = handle.loadCtyFile(dir.filePath(QStringLiteral("pfx.dat")), bTellFailure) && bRead;
    handle.loadCallsFile(dir.filePath(QStringLiteral("calls.dat")));
    return bRead;
}

// The worker's read of one folder, until loadCountryDataFiles takes it.
struct SCountryPreload
{
    // Not empty while a started read waits to be taken; clearing it marks the read as used.
    QString stDir;
    QFuture<bool> read;
};
SCountryPreload &countryPreload()
{
    static SCountryPreload s_preload;
    return s_preload;
}
} // namespace

void startCountryDataPreload(const QString &stDataDir)
{
    SCountryPreload &preload = countryPreload();
    // Lets an earlier read end first, so that two workers do not fill the same prefix tables. A
    // future that was never started returns at once.
    preload.read.waitForFinished();
    preload.stDir = stDataDir;
    // The folder is captured by value because the caller's string may be gone when the worker
    // runs. False keeps the worker from telling the user about a failure; the repeated read in
    // loadCountryDataFiles does that.
    preload.read = QtConcurrent::run([stDataDir] { return readCountryDataFiles(stDataDir, false); });
}

void loadCountryDataFiles(const QString &stDataDir)
{
    SCountryPreload &preload = countryPreload();
    if (!preload.stDir.isEmpty() && preload.stDir == stDataDir) {
        // Cleared before the result is looked at, so the preload counts once and a later refresh
        // reads the files from disk again.
        preload.stDir.clear();
        // Blocks until the worker is done.
        if (preload.read.result())
            return;
        // Read again from empty tables, as a start without the worker would.
        clearDxccTables();
    }
    readCountryDataFiles(stDataDir, true);
}

MirrorResult runCountryDataSequence(CountryStore &db, const QString &stDataDir, QObject *pProgress,
                                    bool bSkipInitCtyData)
{
    // The files come first because the table builder and the list sync both work from the prefix
    // database. Events are processed between the long steps to keep the window responsive.
    loadCountryDataFiles(stDataDir);
    ProgressRelay::processEvents();
    if (!bSkipInitCtyData) {
        CDxccTableBuilder builder(pProgress, db.database());
        builder.build();
    }
    ProgressRelay::processEvents();
    return syncCountryList(db, stDataDir, pProgress, !bSkipInitCtyData);
}
