#include "contest/globalbands.h"

#include "country/defaultdata.h"

#include "logbook/cdbquorvel.h"
#include "logbook/initdb.h"
#include "logbook/logdb.h"
#include "platform/crc12.h"
#include "platform/folders.h"
#include "platform/userprompt.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>

#include <algorithm>

namespace {

Q_LOGGING_CATEGORY(lcBands, "kova.contest.bands")

const char kSection[] = "bands_base";
const char kCrcKey[] = "crc";
const int kNoCrc = 0xffff; // the key's default: it was never written

bool sameValues(const BandRecord &a, const BandRecord &b)
{
    return a.bandName == b.bandName && a.modeName == b.modeName && a.startFq == b.startFq && a.endFq == b.endFq
           && a.defFq == b.defFq;
}

// One qualifying line of bands.dat, or false. Lines are trimmed, empty and
// ";" lines skipped, parts separated by single blanks (runs of blanks count
// as one, tabs do not separate); five parts or more qualify.
bool parseLine(const QString &stRaw, BandRecord &out)
{
    const QString st = stRaw.trimmed();
    if (st.isEmpty() || st.startsWith(QLatin1Char(';')))
        return false;
    const QStringList lParts = st.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (lParts.size() < 5)
        return false;
    out = BandRecord();
    out.bandName = lParts.at(0);
    out.modeName = lParts.at(1);
    // Signed 32-bit decimal; text that does not parse gives 0.
    out.startFq = static_cast<quint32>(lParts.at(2).toInt());
    out.endFq = static_cast<quint32>(lParts.at(3).toInt());
    out.defFq = static_cast<quint32>(lParts.at(4).toInt());
    return true;
}

bool runBound(QSqlQuery &query, const char *szWhat, const BandRecord &r)
{
    if (query.exec())
        return true;
    qCWarning(lcBands) << szWhat << r.bandName << r.modeName << "failed:" << query.lastError().text();
    return false;
}

} // namespace

CGlobalBands::CGlobalBands() : CGlobalObject(nullptr)
{
    // Without an open logbook there is no band table to keep in step (the
    // program opens it before the main window; tests of other parts may not).
    if (!QSqlDatabase::database(QLatin1String(QSqlDatabase::defaultConnection), false).isOpen()) {
        qCInfo(lcBands) << "no open logbook: the band plan stays empty";
        return;
    }
    loadBasePlan();
    reloadBands();
    buildModeMaps();
    syncTable();
}

CGlobalBands::~CGlobalBands() = default;

QString CGlobalBands::basePlanPath()
{
    return userDataDir() + QStringLiteral("/bands.dat");
}

void CGlobalBands::refresh()
{
    reloadBands();
    buildModeMaps();
}

bool CGlobalBands::reload()
{
    reloadBands();
    buildModeMaps();
    const bool bOk = syncTable();
    reloadBands();
    buildModeMaps();
    return bOk;
}

bool CGlobalBands::clearModeMaps()
{
    m_mapModified.clear();
    m_mapTable.clear();
    return resetAndSync();
}

quint32 CGlobalBands::defaultFrequency(const QString &stBand, const QString &stMode) const
{
    const auto it = m_mapTable.constFind(keyOf(stBand, stMode));
    return it == m_mapTable.constEnd() ? 0 : it->defFq;
}

bool CGlobalBands::loadBasePlan()
{
    m_mapBase.clear();
    // A plan the operator deleted comes back from the shipped copy; only a
    // file that cannot be made or read raises the box.
    installDefaultFile(QStringLiteral("bands.dat"), userDataDir());
    QFile file(basePlanPath());
    if (!file.open(QIODevice::ReadOnly)) {
        UserPrompt::instance()->information(QCoreApplication::translate("CGlobalBands", "Unable to open file"),
                                            file.errorString() + QLatin1Char('\n')
                                                + QFileInfo(file).absoluteFilePath());
        return false;
    }
    const QByteArray baAll = file.readAll();
    const quint16 uiCrc = crc12(baAll.constData(), static_cast<quint32>(baAll.size()));

    // The checksum is stored before the file is parsed. A store that cannot
    // be read must not pass for a first run, which would replace the table.
    CDBQuorvel *pDb = CDBQuorvel::instance();
    int iOldCrc = 0;
    bool bStoreRead = false;
    if (pDb->beginGroup(QLatin1String(kSection))) {
        bStoreRead = pDb->isOpen();
        iOldCrc = pDb->valueUInt(QLatin1String(kCrcKey), kNoCrc);
        // Written only when it changed: at start-up the worked-before
        // preload holds the logbook's read lock, and a write waits for its
        // end (a second and more with a large log) with the window unbuilt.
        if (!bStoreRead || (iOldCrc & 0xffff) != uiCrc)
            pDb->setValueUInt(QLatin1String(kCrcKey), uiCrc);
        pDb->endGroup();
    }

    QList<BandRecord> lLines;
    for (const QByteArray &baLine : baAll.split('\n')) {
        BandRecord r;
        if (parseLine(QString::fromLocal8Bit(baLine), r))
            lLines.append(r);
    }
    if (lLines.isEmpty())
        return true;
    for (const BandRecord &r : lLines)
        m_mapBase.insert(keyOf(r.bandName, r.modeName), r);

    if (bStoreRead && (iOldCrc & 0xffff) == kNoCrc && !m_bInTransaction)
        firstRun();
    return true;
}

// The first run with a usable file replaces the rows a new logbook starts
// with by the base plan, in one transaction: a failure leaves the old rows
// and the first-run mark, so the next start tries again.
bool CGlobalBands::firstRun()
{
    QSqlDatabase db = QSqlDatabase::database();
    if (!db.transaction()) {
        qCWarning(lcBands) << "band plan not replaced:" << db.lastError().text();
        return false;
    }
    m_bInTransaction = true;
    bool bOk = deleteAllRows();
    m_mapModified.clear();
    m_mapTable.clear();
    bOk = resetAndSync() && bOk;
    m_bInTransaction = false;
    if (bOk && db.commit()) {
        return true;
    }
    qCWarning(lcBands) << "band plan replacement rolled back:" << db.lastError().text();
    db.rollback();
    CDBQuorvel *pDb = CDBQuorvel::instance();
    if (pDb->beginGroup(QLatin1String(kSection))) {
        pDb->setValueUInt(QLatin1String(kCrcKey), kNoCrc);
        pDb->endGroup();
    }
    reloadBands();
    m_mapModified.clear();
    m_mapTable.clear();
    buildModeMaps();
    UserPrompt::instance()->warning(
        QCoreApplication::translate("CGlobalBands", "Band plan"),
        QCoreApplication::translate("CGlobalBands", "The base band plan could not be written: %1")
            .arg(db.lastError().text()));
    return false;
}

void CGlobalBands::reloadBands()
{
    m_lstRows = CLogDb().loadBandList(false);
}

void CGlobalBands::buildModeMaps()
{
    m_mapModified.clear();
    for (auto it = m_mapBase.constBegin(); it != m_mapBase.constEnd(); ++it) {
        const auto itTable = m_mapTable.constFind(it.key());
        if (itTable != m_mapTable.constEnd() && itTable->isModified)
            m_mapModified.insert(it.key(), *itTable);
    }
    rebuildTableMap();
}

void CGlobalBands::rebuildTableMap()
{
    m_mapTable.clear();
    for (const BandRecord &r : m_lstRows)
        m_mapTable.insert(keyOf(r.bandName, r.modeName), r);
}

bool CGlobalBands::syncTable()
{
    QList<BandRecord> lUpdate;
    QList<BandRecord> lInsert;
    for (auto it = m_mapBase.constBegin(); it != m_mapBase.constEnd(); ++it) {
        const BandRecord &b = it.value();
        const auto itTable = m_mapTable.find(it.key());
        if (itTable != m_mapTable.end()) {
            const bool bEqual = sameValues(*itTable, b);
            if (bEqual && itTable->isModified) {
                lUpdate.append(b); // no longer counts as modified
            } else if (!bEqual && !itTable->isModified) {
                lUpdate.append(b);
                const quint32 uiRecId = itTable->recId;
                const QString stTrcvr = itTable->trcvrName;
                *itTable = b;
                itTable->recId = uiRecId;
                itTable->trcvrName = stTrcvr;
                itTable->isActive = true;
            }
            continue;
        }
        const auto itModified = m_mapModified.constFind(it.key());
        BandRecord r = itModified != m_mapModified.constEnd() ? *itModified : b;
        if (itModified == m_mapModified.constEnd()) {
            r.trcvrName.clear();
            r.isModified = false;
        }
        r.isActive = true;
        lInsert.append(r);
    }
    if (lUpdate.isEmpty() && lInsert.isEmpty())
        return true;
    // New rows go in by frequency, as the plan reads, not in the order of
    // the map's keys (band names as texts): lists that follow the table's
    // order show 160m before 80m.
    std::stable_sort(lInsert.begin(), lInsert.end(),
                     [](const BandRecord &a, const BandRecord &b) { return a.startFq < b.startFq; });
    const bool bOk = applyTableChanges(lUpdate, lInsert);
    // Inserted rows are in the table now: their default frequencies are
    // answered before the next reload. After a failure the table itself
    // says what it holds.
    if (bOk) {
        for (const BandRecord &r : lInsert)
            m_mapTable.insert(keyOf(r.bandName, r.modeName), r);
    } else {
        reloadBands();
        rebuildTableMap();
    }
    return bOk;
}

bool CGlobalBands::applyTableChanges(const QList<BandRecord> &lstUpdate, const QList<BandRecord> &lstInsert)
{
    QSqlDatabase db = QSqlDatabase::database();
    const bool bOwnTransaction = !m_bInTransaction;
    if (bOwnTransaction && !db.transaction()) {
        qCWarning(lcBands) << "band plan not synchronised:" << db.lastError().text();
        return false;
    }
    int nFailed = 0;
    for (const BandRecord &r : lstUpdate) {
        QSqlQuery query(db);
        query.prepare(QStringLiteral("UPDATE tbl_bandsList SET startFq = :startFq, endFq = :endFq, defFq = :defFq, "
                                     "isModified = :isModified WHERE bandName = :bandName AND modeName = :modeName"));
        query.bindValue(QStringLiteral(":startFq"), r.startFq);
        query.bindValue(QStringLiteral(":endFq"), r.endFq);
        query.bindValue(QStringLiteral(":defFq"), r.defFq);
        query.bindValue(QStringLiteral(":isModified"), r.isModified ? 1 : 0);
        query.bindValue(QStringLiteral(":bandName"), r.bandName);
        query.bindValue(QStringLiteral(":modeName"), r.modeName);
        nFailed += runBound(query, "band row update", r) ? 0 : 1;
    }
    for (const BandRecord &r : lstInsert) {
        QSqlQuery query(db);
        query.prepare(QStringLiteral("INSERT INTO tbl_bandsList (bandName, modeName, trcvrName, startFq, endFq, defFq, "
                                     "isActive, isModified) VALUES (:bandName, :modeName, :trcvrName, :startFq, "
                                     ":endFq, :defFq, 1, :isModified)"));
        query.bindValue(QStringLiteral(":bandName"), r.bandName);
        query.bindValue(QStringLiteral(":modeName"), r.modeName);
        query.bindValue(QStringLiteral(":trcvrName"), r.trcvrName.isNull() ? QStringLiteral("") : r.trcvrName);
        query.bindValue(QStringLiteral(":startFq"), r.startFq);
        query.bindValue(QStringLiteral(":endFq"), r.endFq);
        query.bindValue(QStringLiteral(":defFq"), r.defFq);
        query.bindValue(QStringLiteral(":isModified"), r.isModified ? 1 : 0);
        nFailed += runBound(query, "band row insert", r) ? 0 : 1;
    }
    if (bOwnTransaction && !db.commit()) {
        qCWarning(lcBands) << "band plan changes rolled back:" << db.lastError().text();
        db.rollback();
        return false;
    }
    return nFailed == 0;
}

bool CGlobalBands::deleteAllRows()
{
    QSqlQuery query;
    if (query.exec(QStringLiteral("DELETE FROM  tbl_bandsList ")))
        return true;
    qCWarning(lcBands) << "band rows not deleted:" << query.lastError().text();
    return false;
}

bool CGlobalBands::resetAndSync()
{
    loadBasePlan();
    reloadBands();
    buildModeMaps();
    bool bOk = syncTable();
    if (m_mapBase.isEmpty() && m_lstRows.isEmpty())
        bOk = restoreDefaultRows() && bOk;
    return bOk;
}

// Without a usable base plan a reset would leave the table empty, and with
// it every band look-up of the program: the rows a new logbook starts with
// are put back instead.
bool CGlobalBands::restoreDefaultRows()
{
    int n = 0;
    const DefaultBandRow *pRows = CInitDB::defaultBandPlan(&n);
    QList<BandRecord> lInsert;
    for (int i = 0; i < n; ++i) {
        BandRecord r;
        r.bandName = QLatin1String(pRows[i].szBand);
        r.modeName = QLatin1String(pRows[i].szMode);
        r.trcvrName = QLatin1String(pRows[i].szTrcvr);
        r.startFq = pRows[i].uiStartFq;
        r.endFq = pRows[i].uiEndFq;
        r.defFq = pRows[i].uiDefFq;
        r.isActive = true;
        lInsert.append(r);
    }
    const bool bOk = applyTableChanges({}, lInsert);
    reloadBands();
    buildModeMaps();
    return bOk;
}
