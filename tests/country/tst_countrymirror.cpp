/*
 * Checks how the entity list is mirrored into the database table tbl_Cty2Dxcc, and how tbl_Dxcc
 * and tbl_PfxInfo are built from the loaded country files. init() opens a scratch database and
 * fills a Data folder; runSequence() then loads the files and rebuilds the mirror when the CRC-12
 * of its script differs from the stored one. The cases change a file, a table or the connection
 * between two runs and compare the result code, the rows and the stored checksum. Rows are read
 * through the default connection, which is the one the sequence writes to.
 */
#include "countrytest.h"

#include "country/countrylist.h"
#include "country/countrymirror.h"
#include "country/dxccdatabase.h"
#include "country/dxcctablebuilder.h"
#include "logbook/cdbquorvel.h"
#include "platform/crc12.h"
#include "platform/progresscontract.h"
#include "platform/scriptedprompt.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QtTest>

#include <memory>

namespace {

// Stands in for the progress dialog: the same slots, recorded.
class FakeProgress : public QObject
{
    Q_OBJECT
public:
    // The three lists keep the calls in order over a whole run, without marking which phase a
    // value came from.
    QStringList m_lStatus;
    QList<QPair<int, int>> m_lRanges;
    QList<int> m_lValues;
public slots:
    // The default argument makes moc register the slot with two arguments as well as with three,
    // so a call by signature text finds either form.
    void setProgressData(int iMin, int iMax, int iStep = 1)
    {
        Q_UNUSED(iStep);
        m_lRanges.append({iMin, iMax});
    }
    void setValue(int i) { m_lValues.append(i); }
    void updateStatusInfo(const QString &st) { m_lStatus.append(st); }
};

// Returns the first column of the first row. A failed statement or an empty result gives an
// invalid QVariant, which reads as 0 or as an empty string.
QVariant scalar(const QString &stSql)
{
    QSqlQuery q(QSqlDatabase::database());
    if (!q.exec(stSql) || !q.next())
        return QVariant();
    return q.value(0);
}

// The name is compared with its case, so it has to be spelled as in the CREATE statement.
bool tableExists(const QString &stName)
{
    return QSqlDatabase::database().tables().contains(stName);
}

} // namespace

class TstCountryMirror : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void firstStartBuildsMirror();
    void unchangedFilesLeaveMirrorAlone();
    void changedListRebuildsMirror();
    void changedCountryFileRebuildsMirror();
    void failedRebuildIsRetried();
    void progressOfTheFullSequence();
    void skipFlagKeepsDxccTables();

    void dxccTables();
    void exceptionsNotCopied();
    void emptyPrefixDatabase();
    void fakeProgressKeepsTheContract();

private:
    int storedCrc();
    // By default runs as the program's start-up does, leaving tbl_Dxcc and tbl_PfxInfo alone; pass
    // false to have them built too.
    MirrorResult runSequence(QObject *pProgress = nullptr, bool bSkip = true)
    {
        return runCountryDataSequence(*m_pDb, m_stData, pProgress, bSkip);
    }

    // The folder is declared first and so destroyed last: the database file in it is closed before
    // the folder is deleted.
    std::unique_ptr<QTemporaryDir> m_pDir;
    std::unique_ptr<ScriptedUserPrompt> m_pPrompt;
    std::unique_ptr<CDBQuorvel> m_pDb;
    // Path without a trailing slash; the cases append "/name".
    QString m_stData;
};

// Builds the state of a new installation: an empty database and the country files, but no
// dxccEntity.json and no stored checksum.
void TstCountryMirror::init()
{
    m_pDir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_pDir->isValid());
    m_pPrompt = std::make_unique<ScriptedUserPrompt>();
    m_pDb = std::make_unique<CDBQuorvel>();
    QVERIFY(m_pDb->openFile(m_pDir->filePath(QStringLiteral("quorvel.db3"))));
    // The table builder commits every row; a scratch file need not be synced.
    QSqlQuery(QSqlDatabase::database()).exec(QStringLiteral("PRAGMA synchronous = OFF"));
    m_stData = m_pDir->filePath(QStringLiteral("Data"));
    QVERIFY(QDir().mkpath(m_stData));
    QVERIFY(QFile::copy(shippedCtyPath(), m_stData + QStringLiteral("/cty.dat")));
    // QFile::copy() takes over the permissions of its source, so a read-only source would leave a
    // copy that cannot be changed.
    QFile::setPermissions(m_stData + QStringLiteral("/cty.dat"), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    writeTextFile(*m_pDir, QStringLiteral("Data/pfx.dat"), QByteArray());
    clearDxccTables();
}

// The database goes first, so that its file is closed while the folder still exists; the folder
// itself stays until the next init().
void TstCountryMirror::cleanup()
{
    m_pDb.reset();
    m_pPrompt.reset();
    clearDxccTables();
}

// Tells three states apart: -2 when the settings group cannot be opened, -1 when the group has no
// checksum, otherwise the stored value. endGroup() is called only after a beginGroup() that
// succeeded.
int TstCountryMirror::storedCrc()
{
    int i = -2;
    if (m_pDb->beginGroup(QStringLiteral("DXCCENTITY"))) {
        i = m_pDb->valueUInt(QStringLiteral("dxccEntity_crc12"), -1);
        m_pDb->endGroup();
    }
    return i;
}

void TstCountryMirror::firstStartBuildsMirror()
{
    QCOMPARE(storedCrc(), -1);
    QCOMPARE(runSequence(), MirrorResult::Rebuilt);
    QCOMPARE(m_pPrompt->m_lEntries.size(), 0); // calls.dat may be missing quietly

    // dxccEntity.json: the 522 codes and one record per unknown name.
    QVERIFY(QFile::exists(m_stData + QStringLiteral("/dxccEntity.json")));
    // 522 codes plus the 8 entities that the code table does not name.
    QCOMPARE(cty2DxccSnapshot().size(), 530);
    QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM tbl_Cty2Dxcc")).toInt(), 530);
    QCOMPARE(
        scalar(QStringLiteral("SELECT COUNT(*) FROM tbl_Cty2Dxcc WHERE stNotes = 'Missed data for dxPfx'")).toInt(), 8);
    // Bound values: the apostrophe is stored once; the checksum column is 0.
    QCOMPARE(scalar(QStringLiteral("SELECT stCountry FROM tbl_Cty2Dxcc WHERE iCountryCode = 428")).toString(),
             QStringLiteral("Cote d'Ivoire"));
    QCOMPARE(scalar(QStringLiteral("SELECT MAX(iCRC12) FROM tbl_Cty2Dxcc")).toInt(), 0);
    QCOMPARE(scalar(QStringLiteral("SELECT iDxPfx FROM tbl_Cty2Dxcc WHERE stCountry = 'Canada'")).toInt(),
             cty2DxccSnapshot()[0].iDxPfx);
    // Without this the comparison above would also hold if both sides were -1, that is, if no
    // entity had been matched.
    QVERIFY(cty2DxccSnapshot()[0].iDxPfx >= 0);

    // The stored checksum is the CRC-12 of the script's Latin-1 bytes.
    const QByteArray ba = buildCty2DxccScript().toLatin1();
    // The script is built again from the list as the sequence left it, so the sum must agree with
    // the one stored during the run.
    QCOMPARE(storedCrc(), int(crc12(ba.constData(), quint32(ba.size()))));
    // The script is dumped to a file only when a rebuild fails.
    QVERIFY(!QFile::exists(m_stData + QStringLiteral("/dxccEntity.sql")));
}

// The marker is written straight into the table and is in no file. It can survive the second run
// only if the table is not rebuilt.
void TstCountryMirror::unchangedFilesLeaveMirrorAlone()
{
    QCOMPARE(runSequence(), MirrorResult::Rebuilt);
    const int iCrc = storedCrc();
    QSqlQuery q(QSqlDatabase::database());
    QVERIFY(q.exec(QStringLiteral("UPDATE tbl_Cty2Dxcc SET stNotes = 'marker' WHERE iCountryCode = 1")));
    // A second start reads the same files: the checksum matches and the
    // table keeps the marker.
    QCOMPARE(runSequence(), MirrorResult::Unchanged);
    QCOMPARE(scalar(QStringLiteral("SELECT stNotes FROM tbl_Cty2Dxcc WHERE iCountryCode = 1")).toString(),
             QStringLiteral("marker"));
    QCOMPARE(storedCrc(), iCrc);
}

void TstCountryMirror::changedListRebuildsMirror()
{
    QCOMPARE(runSequence(), MirrorResult::Rebuilt);
    const int iCrc = storedCrc();
    QSqlQuery q(QSqlDatabase::database());
    QVERIFY(q.exec(QStringLiteral("UPDATE tbl_Cty2Dxcc SET stNotes = 'marker' WHERE iCountryCode = 1")));
    // The operator edits the list (the settings dialog writes the file).
    {
        // The block ends the lock before the list is saved.
        DxccLock lock(dxccMutex());
        convCty2Dxcc()[0].stReserv2 = QStringLiteral("edited");
    }
    // The edit has to reach the file, because the next run loads the list from there.
    QVERIFY(saveDxccEntityJson(m_stData + QStringLiteral("/dxccEntity.json")));
    QCOMPARE(runSequence(), MirrorResult::Rebuilt);
    QVERIFY(storedCrc() != iCrc);
    // The marker is gone: a rebuild writes the rows anew from the list and keeps nothing of the
    // old table.
    QCOMPARE(scalar(QStringLiteral("SELECT stNotes FROM tbl_Cty2Dxcc WHERE iCountryCode = 1")).toString(), QString());
    QCOMPARE(scalar(QStringLiteral("SELECT stReserv2 FROM tbl_Cty2Dxcc WHERE iCountryCode = 1")).toString(),
             QStringLiteral("edited"));
    QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM tbl_Cty2Dxcc")).toInt(), 530);
}

// The new entity matches no record, so one is appended for it: 522 + 8 + 1 = 531 rows.
void TstCountryMirror::changedCountryFileRebuildsMirror()
{
    QCOMPARE(runSequence(), MirrorResult::Rebuilt);
    // A country file with one more entity: its record is added to the list,
    // so the script and its checksum change.
    QFile f(m_stData + QStringLiteral("/pfx.dat"));
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write("Atlantis: 14: 28: EU: 10.00: 10.00: -1.0: ZZ9:\n    ZZ9;\n");
    f.close();
    // Drops the entities of the first run, as a restart of the program would.
    clearDxccTables();
    QCOMPARE(runSequence(), MirrorResult::Rebuilt);
    QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM tbl_Cty2Dxcc WHERE stCountry = 'Atlantis'")).toInt(), 1);
    QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM tbl_Cty2Dxcc")).toInt(), 531);
}

// A rebuild that fails leaves the old table, writes dxccEntity.sql, and keeps
// the old checksum, so the next start tries again.
void TstCountryMirror::failedRebuildIsRetried()
{
    QCOMPARE(runSequence(), MirrorResult::Rebuilt);
    const int iCrc = storedCrc();
    {
        DxccLock lock(dxccMutex());
        convCty2Dxcc()[0].stReserv2 = QStringLiteral("edited");
    }
    QVERIFY(saveDxccEntityJson(m_stData + QStringLiteral("/dxccEntity.json")));
    QSqlQuery q(QSqlDatabase::database());
    // With query_only set, SQLite refuses writes on this connection but still answers queries, so
    // the sequence can read and compare but not rebuild.
    QVERIFY(q.exec(QStringLiteral("PRAGMA query_only = ON")));
    clearDxccTables();
    QCOMPARE(runSequence(), MirrorResult::Failed);
    // Has to be switched off again, or the retry at the end would fail as well.
    QVERIFY(q.exec(QStringLiteral("PRAGMA query_only = OFF")));
    QCOMPARE(storedCrc(), iCrc);
    // All 530 old rows are still there, and the row for code 1 does not have the edit.
    QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM tbl_Cty2Dxcc")).toInt(), 530);
    QCOMPARE(scalar(QStringLiteral("SELECT stReserv2 FROM tbl_Cty2Dxcc WHERE iCountryCode = 1")).toString(), QString());
    QFile dump(m_stData + QStringLiteral("/dxccEntity.sql"));
    QVERIFY(dump.open(QIODevice::ReadOnly));
    // The dump holds the same Latin-1 bytes that the checksum is taken over.
    QCOMPARE(dump.readAll(), buildCty2DxccScript().toLatin1());

    clearDxccTables();
    // No file was changed since the failure. The old checksum alone, which still differs from that
    // of the edited list, brings about this rebuild.
    QCOMPARE(runSequence(), MirrorResult::Rebuilt);
    QCOMPARE(scalar(QStringLiteral("SELECT stReserv2 FROM tbl_Cty2Dxcc WHERE iCountryCode = 1")).toString(),
             QStringLiteral("edited"));
    QVERIFY(storedCrc() != iCrc);
}

// With the flag off, three tables are filled in turn, and each phase announces its own range: the
// entities, the prefix entries, then the list records plus two.
void TstCountryMirror::progressOfTheFullSequence()
{
    FakeProgress progress;
    QCOMPARE(runSequence(&progress, false), MirrorResult::Rebuilt);
    QCOMPARE(progress.m_lStatus,
             QStringList({QStringLiteral("Preparing DXCC table..."), QStringLiteral("Inserting DXCC entries"),
                          QStringLiteral("Preparing PfxInfo table..."), QStringLiteral("Inserting PfxInfo entries"),
                          QStringLiteral("Verifying data")}));
    int iEntities = 0;
    int iEntries = 0;
    {
        DxccLock lock(dxccMutex());
        // The leading :: is needed because the test method dxccTables() hides the free function of
        // that name inside this class.
        iEntities = int(::dxccTables().vEntities.size());
        iEntries = ::dxccTables().vPrefixEntries.size();
    }
    QCOMPARE(progress.m_lRanges, (QList<QPair<int, int>> {{0, iEntities}, {0, iEntries}, {0, 2 + 530}}));
    // Values come once in ten rows, counted from 0: 9, 19 and so on, but not 10. Row 529 is the
    // last of the 530 list records and also ends a group of ten.
    QVERIFY(progress.m_lValues.contains(9));
    QVERIFY(progress.m_lValues.contains(19));
    QVERIFY(!progress.m_lValues.contains(10));
    QVERIFY(progress.m_lValues.contains(529));
}

// With the skip flag (the start-up), tbl_Dxcc and tbl_PfxInfo are not touched
// and the status text is not shown.
void TstCountryMirror::skipFlagKeepsDxccTables()
{
    FakeProgress progress;
    QCOMPARE(runSequence(&progress, true), MirrorResult::Rebuilt);
    QVERIFY(!tableExists(QStringLiteral("tbl_Dxcc")));
    QVERIFY(!tableExists(QStringLiteral("tbl_PfxInfo")));
    QVERIFY(!progress.m_lStatus.contains(QStringLiteral("Verifying data")));
    // The result speaks only of the mirror: it is Unchanged although this run creates tbl_Dxcc.
    QCOMPARE(runSequence(nullptr, false), MirrorResult::Unchanged);
    QVERIFY(tableExists(QStringLiteral("tbl_Dxcc")));
    QSqlQuery q(QSqlDatabase::database());
    // The deleted row serves as the marker here; a rebuild of tbl_Dxcc would bring it back.
    QVERIFY(q.exec(QStringLiteral("DELETE FROM tbl_Dxcc WHERE recID = 0")));
    clearDxccTables();
    QCOMPARE(runSequence(nullptr, true), MirrorResult::Unchanged);
    QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM tbl_Dxcc WHERE recID = 0")).toInt(), 0);
}

// Runs the builder without the sequence and compares its rows with the tables in memory.
void TstCountryMirror::dxccTables()
{
    loadSequence({shippedCtyPath()});
    FakeProgress progress;
    CDxccTableBuilder builder(&progress);
    QVERIFY(builder.build());
    // Taken after build() has returned and held to the end, since t refers to the shared tables
    // themselves and not to a copy.
    DxccLock lock(dxccMutex());
    const DxccTables &t = ::dxccTables();
    QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM tbl_Dxcc")).toInt(), int(t.vEntities.size()));
    QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM tbl_PfxInfo")).toInt(), t.vPrefixEntries.size());
    // No prefix row names an entity row that is not there.
    QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM tbl_PfxInfo p LEFT JOIN tbl_Dxcc d "
                                   "ON p.ref_DxccEntry = d.recID WHERE d.recID IS NULL"))
                 .toInt(),
             0);
    QSqlQuery q(QSqlDatabase::database());
    QVERIFY(q.exec(QStringLiteral("SELECT OfficialPrefix, CountryName, Continent, ValidPrefix FROM tbl_Dxcc "
                                  "WHERE CountryName = 'South Orkney Islands'")));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toString(), QStringLiteral("VP8/o"));
    QCOMPARE(q.value(2).toString(), QStringLiteral("SA"));
    // The valid prefix is the first item of the list, here a whole call.
    QCOMPARE(q.value(3).toString(), QStringLiteral("=AY1ZA"));
    // The latitude keeps its fraction although the column says INTEGER.
    const int iCanadaEntry = findPrefixKey(QStringLiteral("VE"));
    QVERIFY(iCanadaEntry >= 0);
    // Two steps lead to the row: the key's place in the sorted index gives the entry's place in
    // vPrefixEntries, and that number is also its recID.
    const int iEntry = t.vPrefixIndex[size_t(iCanadaEntry)].iPrefixIdx;
    QVERIFY(q.exec(QStringLiteral("SELECT Lat, Long, Waz, Itu, TimeZone, Reserved, typeof(Lat), ref_DxccEntry "
                                  "FROM tbl_PfxInfo WHERE recID = %1")
                       .arg(iEntry)));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toDouble(), 44.35);
    // Western longitudes are negative in this table.
    QCOMPARE(q.value(1).toDouble(), -78.75);
    QCOMPARE(q.value(2).toInt(), 5);
    QCOMPARE(q.value(3).toInt(), 9);
    QCOMPARE(q.value(4).toInt(), 300);
    QCOMPARE(q.value(5).toInt(), 0);
    // A column declared INTEGER converts a real number only if nothing is lost: 44.0 would be
    // stored as 44, but 44.35 stays real.
    QCOMPARE(q.value(6).toString(), QStringLiteral("real"));
    QCOMPARE(q.value(7).toInt(), t.vPrefixEntries[iEntry].m_iDxccEntry);
    QVERIFY(progress.m_lValues.contains(9));
}

// The second file adds no entity row: resolver_cty.dat alone already holds eleven entities. The
// null pointer shows that the builder also works without a progress object.
void TstCountryMirror::exceptionsNotCopied()
{
    loadSequence({countryData(QStringLiteral("resolver_cty.dat")), countryData(QStringLiteral("resolver_pfx.dat"))});
    CDxccTableBuilder builder(nullptr);
    QVERIFY(builder.build());
    QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM tbl_PfxInfo")).toInt(), 11);
    QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM tbl_Dxcc")).toInt(), 11);
}

// The first build fills the tables, so that the second, run with nothing loaded, has old rows to
// remove. It must still succeed and leave both tables in place, empty.
void TstCountryMirror::emptyPrefixDatabase()
{
    loadSequence({shippedCtyPath()});
    CDxccTableBuilder(nullptr).build();
    QVERIFY(scalar(QStringLiteral("SELECT COUNT(*) FROM tbl_Dxcc")).toInt() > 0);
    clearDxccTables();
    CDxccTableBuilder builder(nullptr);
    QVERIFY(builder.build());
    QVERIFY(tableExists(QStringLiteral("tbl_Dxcc")));
    QVERIFY(tableExists(QStringLiteral("tbl_PfxInfo")));
    QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM tbl_Dxcc")).toInt(), 0);
    QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM tbl_PfxInfo")).toInt(), 0);
}

// Slots reached by text are looked up at run time, so a changed signature in FakeProgress would
// still compile. An empty list of missing signatures shows that all of them are there.
void TstCountryMirror::fakeProgressKeepsTheContract()
{
    // The stand-in serves every signature the relay reaches by text, as the
    // real dialog does.
    QCOMPARE(progressContractMissing(FakeProgress::staticMetaObject, PROGRESS_USER_RELAY), QStringList());
}

QTEST_GUILESS_MAIN(TstCountryMirror)
#include "tst_countrymirror.moc"
