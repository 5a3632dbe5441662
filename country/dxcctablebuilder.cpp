/*
 * Mirrors the in-memory prefix database into two SQL tables. build() recreates and fills tbl_Dxcc
 * first and tbl_PfxInfo second, because the second refers to rows of the first. Both fill steps
 * follow one pattern: take the row count, prepare one INSERT, then bind and run it for each list
 * index, with the database lock held for a single row at a time. One QSqlQuery serves all
 * statements, so each step must finish with it before the next begins.
 */
#include "country/dxcctablebuilder.h"

#include "country/dxccdatabase.h"

#include <QCoreApplication>
#include <QSqlError>
#include <QVariant>

namespace {

// recID is the entity's index in vEntities, starting at 0, not a DXCC code.
// DxccPrefixEntry::m_iDxccEntry holds the same index, so it can be stored unchanged as
// ref_DxccEntry.
const char kCreateDxcc[] = "CREATE TABLE `tbl_Dxcc` ( `recID` INTEGER PRIMARY KEY, `OfficialPrefix` TEXT, "
                           "`CountryName` TEXT, `Continent` TEXT, `ValidPrefix` TEXT )";
// Lat and Long are declared INTEGER, but SQLite's integer affinity keeps fractions: 52.5 stays
// 52.5, while 52.0 is stored as 52.
const char kCreatePfxInfo[] =
    "CREATE TABLE `tbl_PfxInfo` ( `recID`\tINTEGER PRIMARY KEY, `ref_DxccEntry`\tINTEGER, `Waz`\tINTEGER, "
    "`Itu`\tINTEGER, `Lat`\tINTEGER, `Long`\tINTEGER, `Reserved`\tINTEGER, `TimeZone`\tINTEGER, "
    "FOREIGN KEY(`ref_DxccEntry`) REFERENCES `tbl_Dxcc`(`recID`) );";
// The placeholder names must match the bindValue() calls in insertDxccRows() letter for letter.
const char kInsertDxcc[] = "INSERT INTO `tbl_Dxcc`(`recID`,`OfficialPrefix`,`CountryName`,`Continent`,`ValidPrefix`) "
                           "VALUES (:i, :GetOfficialPrefix, :m_stCountryName, :GetContinent, :m_stValidPrefix)";
const char kInsertPfxInfo[] =
    "INSERT INTO `tbl_PfxInfo`(`recID`,`ref_DxccEntry`,`Waz`,`Itu`,`Lat`,`Long`,`Reserved`,`TimeZone`) "
    "VALUES (:i, :m_iDxccEntry, :m_cWaz, :m_cItu, :m_Lat, :m_Long, :m_cReserved, :m_iTimeZone);";

// The builder is no QObject and has no tr() of its own; this one looks texts up under the context
// "CDxccTableBuilder", which translation files must use as well.
QString tr(const char *p)
{
    return QCoreApplication::translate("CDxccTableBuilder", p);
}

} // namespace

CDxccTableBuilder::CDxccTableBuilder(QObject *pProgressDialog, QSqlDatabase db)
    : m_progress(pProgressDialog), m_query(db)
{
}

// A failed DROP or CREATE does not stop the run: the later steps still execute and log their own
// errors, so the result says nothing about whether the tables were filled.
bool CDxccTableBuilder::build()
{
    m_progress.setValue(0);
    m_progress.setStatus(tr("Preparing DXCC table..."));
    if (!m_query.exec(QStringLiteral("DROP TABLE IF EXISTS tbl_Dxcc")))
        qCWarning(lcCountry) << "drop tbl_Dxcc:" << m_query.lastError().text();
    if (!m_query.exec(QString::fromLatin1(kCreateDxcc)))
        qCWarning(lcCountry) << "create tbl_Dxcc:" << m_query.lastError().text();
    m_progress.setValue(0);
    m_progress.setStatus(tr("Inserting DXCC entries"));
    insertDxccRows();

    m_progress.setValue(0);
    m_progress.setStatus(tr("Preparing PfxInfo table..."));
    if (!m_query.exec(QStringLiteral("DROP TABLE IF EXISTS tbl_PfxInfo")))
        qCWarning(lcCountry) << "drop tbl_PfxInfo:" << m_query.lastError().text();
    if (!m_query.exec(QString::fromLatin1(kCreatePfxInfo)))
        qCWarning(lcCountry) << "create tbl_PfxInfo:" << m_query.lastError().text();
    m_progress.setValue(0);
    m_progress.setStatus(tr("Inserting PfxInfo entries"));
    insertPfxInfoRows();
    return true;
}

void CDxccTableBuilder::insertDxccRows()
{
    // The prefix database is only read here; the lock is released while
    // events are processed so that look-ups from other threads go on.
    int iCount = 0;
    {
        DxccLock lock(dxccMutex());
        iCount = int(dxccTables().vEntities.size());
    }
    m_progress.setRange(0, iCount, 1);
    // When preparing fails, the loop below still runs, but only to move the progress bar.
    const bool bPrepared = m_query.prepare(QString::fromLatin1(kInsertDxcc));
    if (!bPrepared)
        qCWarning(lcCountry) << "prepare tbl_Dxcc insert:" << m_query.lastError().text();
    for (int i = 0; i < iCount; ++i) {
        if (bPrepared) {
            DxccLock lock(dxccMutex());
            if (size_t(i) >= dxccTables().vEntities.size())
                break; // the tables were reloaded while events ran
            // This reference is valid only while the lock is held, as a reload may move the
            // entities. The insert therefore runs inside the same scope, which also keeps all
            // columns of a row from one state of the entity.
            const DxccEntity &e = dxccTables().vEntities[size_t(i)];
            m_query.bindValue(QStringLiteral(":i"), i);
            m_query.bindValue(QStringLiteral(":GetOfficialPrefix"), e.GetOfficialPrefix());
            m_query.bindValue(QStringLiteral(":m_stCountryName"), e.m_stCountryName);
            m_query.bindValue(QStringLiteral(":GetContinent"), e.GetContinent());
            m_query.bindValue(QStringLiteral(":m_stValidPrefix"), e.m_stValidPrefix);
            if (!m_query.exec())
                qCWarning(lcCountry) << "insert tbl_Dxcc" << i << m_query.lastError().text();
        }
        // Runs after rows 9, 19, 29 and so on; with 25 entities the last update is at 19. No
        // reference into the tables may be kept across processEvents(): the mutex is recursive, so
        // it would not hold back a reload started on this same thread.
        if (i % 10 == 9) {
            m_progress.setValue(i);
            ProgressRelay::processEvents();
        }
    }
}

// Works like insertDxccRows(), on the flat prefix list. recID is the position in vPrefixEntries,
// the same number that DxccPrefixKey::iPrefixIdx uses.
void CDxccTableBuilder::insertPfxInfoRows()
{
    int iCount = 0;
    {
        DxccLock lock(dxccMutex());
        iCount = dxccTables().vPrefixEntries.size();
    }
    m_progress.setRange(0, iCount, 1);
    const bool bPrepared = m_query.prepare(QString::fromLatin1(kInsertPfxInfo));
    if (!bPrepared)
        qCWarning(lcCountry) << "prepare tbl_PfxInfo insert:" << m_query.lastError().text();
    for (int i = 0; i < iCount; ++i) {
        if (bPrepared) {
            DxccLock lock(dxccMutex());
            // The count was taken before events ran, so the index is checked again for every row.
            if (i >= dxccTables().vPrefixEntries.size())
                break;
            const DxccPrefixEntry &p = dxccTables().vPrefixEntries[i];
            m_query.bindValue(QStringLiteral(":i"), i);
            m_query.bindValue(QStringLiteral(":m_iDxccEntry"), p.m_iDxccEntry);
            // The narrow quint8 and quint16 fields are widened to int so that they are bound as
            // ordinary numbers.
            m_query.bindValue(QStringLiteral(":m_cWaz"), int(p.m_cWaz));
            m_query.bindValue(QStringLiteral(":m_cItu"), int(p.m_cItu));
            m_query.bindValue(QStringLiteral(":m_Lat"), p.m_Lat);
            m_query.bindValue(QStringLiteral(":m_Long"), p.m_Long);
            m_query.bindValue(QStringLiteral(":m_cReserved"), int(p.m_cReserved));
            m_query.bindValue(QStringLiteral(":m_iTimeZone"), p.m_iTimeZone);
            if (!m_query.exec())
                qCWarning(lcCountry) << "insert tbl_PfxInfo" << i << m_query.lastError().text();
        }
        if (i % 10 == 9) {
            m_progress.setValue(i);
            ProgressRelay::processEvents();
        }
    }
}
