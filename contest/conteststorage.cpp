// The contest QSO rows beside the log (tbl_qsoContest): written at contest
// start from the log's QSOs of the period and at every save, removed at a
// deletion, emptied when a main contest starts or ends; and the module
// commands that tell the module of the same QSOs.

#include "app/hub/mainservices.h"
#include "cluster/workedindex.h"
#include "contest/contestmode.h"
#include "country/dxccdatabase.h"
#include "country/resolver.h"
#include "logbook/logdb.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QLoggingCategory>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariantMap>

Q_DECLARE_LOGGING_CATEGORY(lcContestMode)

namespace {

// The column list, the placeholders and the bindValue calls of bindContestRow have to change
// together. ref_qsoLog holds the record number of the log QSO, by which slotContestDeleteQSO finds
// the row again.
const char kInsertContestRow[] =
    "insert into tbl_qsoContest (Waz, Itu, Lat, Long, bearing, Reserved, TimeZone, PrefixInfo, OfficialPrefix, "
    "CountryName,Continent, ValidPrefix, DxccPfx, CountryCode, ContinentIdx, Direction, Distance, BearX, "
    "BearY,FullContinent, DomainInfo, DomainId, ref_qsoLog, sCallPref) values (:iWaz, :iItu, :iLat, :iLong, "
    ":ibearing, :iReserved, :iTimeZone, :iPrefixInfo, :iOfficialPrefix, :iCountryName,:iContinent, "
    ":iValidPrefix, :iDxccPfx, :iCountryCode, :iContinentIdx, :iDirection, :iDistance, :iBearX, :iBearY, "
    ":iFullContinent, :iDomainInfo, :iDomainId, :iref_qsoLog, :istPref);";

// The worked-calls key of a contest QSO.
QString contestKey(const QsoData &qso)
{
    // insertContestQsos and slotContestDeleteQSO both pass this key to the worked index, so they
    // have to build it from the same three fields or a removal would not match what was added.
    return qso.stCall + QLatin1Char('#') + qso.stBand + QLatin1Char('#') + qso.stMode;
}

// The QSO value is a single object for a version 2 module and an array when called from
// addQsoBatch.
QJsonObject addQsoCommand(const QJsonValue &qsoValue)
{
    QJsonObject cmd;
    cmd.insert(QStringLiteral("TYPE"), QStringLiteral("ADD_QSO"));
    cmd.insert(QStringLiteral("QSO"), qsoValue);
    return cmd;
}

QVariantMap qsoMapById(const QList<QsoData> &qsos)
{
    // Keyed by the record number as text, so the map runs in text order ("10" before "9"), not in
    // the order of the list. Two QSOs with the same number would leave just the later one.
    QVariantMap map;
    for (const QsoData &qso : qsos)
        map.insert(QString::number(qso.uiRecId), QVariant::fromValue(qso));
    return map;
}

QJsonObject addQsoBatch(const QList<QsoData> &qsos)
{
    QJsonArray array;
    for (const QsoData &qso : qsos)
        array.append(qso.toJson());
    QJsonObject cmd = addQsoCommand(array);
    // The count travels as text, "3" for three QSOs, not as a JSON number.
    cmd.insert(QStringLiteral("COUNT"), QString::number(qsos.size()));
    return cmd;
}

// Binds the row of one QSO; blanks and zeros where nothing is found.
void bindContestRow(QSqlQuery &query, const QsoData &qso, const QString &stCallPref, qint32 iEntry)
{
    DxccInfoData info;
    lookupDxccInfo(qso.stCall, info);
    // What the look-up leaves empty is one blank, as the table keeps it.
    for (QString *pText : {&info.bearing, &info.CountryName, &info.Continent, &info.DxccPfx, &info.FullContinent,
                           &info.DomainInfo, &info.DomainId}) {
        if (pText->isEmpty())
            *pText = QStringLiteral(" ");
    }

    // These values stay when the call matched no prefix entry, which the caller passes as a
    // negative iEntry.
    qint64 iReserved = 0;
    qint64 iTimeZone = 0;
    QString stPrefixInfo = QStringLiteral(" ");
    QString stOfficial = QStringLiteral(" ");
    QString stValid = QStringLiteral(" ");
    {
        // The lock has to outlive the references into the tables. What is needed is copied into
        // the locals above, so the binding below runs after the lock is released.
        DxccLock lock(dxccMutex());
        const DxccTables &t = dxccTables();
        // The caller found the index before this lock was taken, so it is checked against the
        // tables as they are now.
        if (iEntry >= 0 && iEntry < t.vPrefixEntries.size()) {
            const DxccPrefixEntry &entry = t.vPrefixEntries[iEntry];
            iReserved = entry.m_cReserved;
            iTimeZone = entry.m_iTimeZone;
            // The blank added at the end keeps the column from being empty: an empty domain is
            // stored as one blank, the same as when no entry is found.
            stPrefixInfo = entry.m_stDomain + QLatin1Char(' ');
            // An entry without a valid entity index still fills the reserved, time zone and prefix
            // columns; the official and valid prefix then stay blank.
            if (entry.m_iDxccEntry >= 0 && size_t(entry.m_iDxccEntry) < t.vEntities.size()) {
                const DxccEntity &entity = t.vEntities[size_t(entry.m_iDxccEntry)];
                stOfficial = entity.dxccEntityNamePart(true) + QLatin1Char(' ');
                stValid = entity.m_stValidPrefix + QLatin1Char(' ');
            }
        }
    }
    query.bindValue(QStringLiteral(":iWaz"), info.Waz);
    query.bindValue(QStringLiteral(":iItu"), info.Itu);
    query.bindValue(QStringLiteral(":iLat"), info.Lat);
    query.bindValue(QStringLiteral(":iLong"), info.Long);
    query.bindValue(QStringLiteral(":ibearing"), info.bearing);
    query.bindValue(QStringLiteral(":iReserved"), iReserved);
    query.bindValue(QStringLiteral(":iTimeZone"), iTimeZone);
    query.bindValue(QStringLiteral(":iPrefixInfo"), stPrefixInfo);
    query.bindValue(QStringLiteral(":iOfficialPrefix"), stOfficial);
    query.bindValue(QStringLiteral(":iCountryName"), info.CountryName);
    query.bindValue(QStringLiteral(":iContinent"), info.Continent);
    query.bindValue(QStringLiteral(":iValidPrefix"), stValid);
    query.bindValue(QStringLiteral(":iDxccPfx"), info.DxccPfx);
    query.bindValue(QStringLiteral(":iCountryCode"), info.CountryIdx);
    query.bindValue(QStringLiteral(":iContinentIdx"), info.ContinentIdx);
    query.bindValue(QStringLiteral(":iDirection"), info.Direction);
    query.bindValue(QStringLiteral(":iDistance"), info.Distance);
    query.bindValue(QStringLiteral(":iBearX"), info.BearX);
    query.bindValue(QStringLiteral(":iBearY"), info.BearY);
    query.bindValue(QStringLiteral(":iFullContinent"), info.FullContinent);
    query.bindValue(QStringLiteral(":iDomainInfo"), info.DomainInfo);
    query.bindValue(QStringLiteral(":iDomainId"), info.DomainId);
    query.bindValue(QStringLiteral(":iref_qsoLog"), qint64(qso.uiRecId));
    query.bindValue(QStringLiteral(":istPref"), stCallPref);
}

} // namespace

// Writes all rows in one transaction on the default connection and updates the worked index only
// after the commit, so a false result leaves both table and index as they were. An empty list
// commits nothing and answers true.
bool CContestMode::insertContestQsos(const QList<QsoData> &qsos)
{
    QSqlDatabase db = QSqlDatabase::database();
    if (!db.transaction()) {
        qCWarning(lcContestMode).noquote() << "contest rows not written:" << db.lastError().text();
        return false;
    }
    QSqlQuery query(db);
    // Prepared once and bound anew for each QSO, since every placeholder gets a value in each
    // round.
    if (!query.prepare(QLatin1String(kInsertContestRow))) {
        qCWarning(lcContestMode).noquote() << "contest rows not written:" << query.lastError().text();
        db.rollback();
        return false;
    }
    for (const QsoData &qso : qsos) {
        QString stMatched;
        // The call prefix is a blank when no entry matches or when the matched text is the whole
        // call; otherwise it is what checkCall makes of the call.
        const qint32 iEntry = prefixIndexForCall(qso.stCall, stMatched);
        const QString stCallPref =
            (iEntry >= 0 && qso.stCall != stMatched) ? checkCall(qso.stCall) : QStringLiteral(" ");
        bindContestRow(query, qso, stCallPref, iEntry);
        // One failed row undoes the save's rows, so rows and counts agree.
        if (!query.exec()) {
            qCWarning(lcContestMode).noquote() << "contest rows not written:" << query.lastError().text();
            db.rollback();
            return false;
        }
    }
    if (!db.commit()) {
        qCWarning(lcContestMode).noquote() << "contest rows not written:" << db.lastError().text();
        db.rollback();
        return false;
    }
    CWorkedIndex &index = CWorkedIndex::instance();
    for (const QsoData &qso : qsos)
        index.addContestQso(qso, contestKey(qso), QString());
    return true;
}

void CContestMode::clearContestTable()
{
    // Empties the table for every engine, as the rows carry no mark of the contest they belong to.
    // A failure is logged at debug level and the caller goes on.
    QSqlQuery query(QSqlDatabase::database());
    if (!query.exec(QStringLiteral("DELETE FROM tbl_qsoContest")))
        qCDebug(lcContestMode).noquote() << "contest rows not emptied:" << query.lastError().text();
}

QList<QsoData> CContestMode::periodQsos()
{
    // Prints the clock of the stored dates without converting it: a start of 05.03.2024 12:00:00
    // becomes fromdate=2024-03-05T12:00:00. Sorting by UTC upwards makes the replay follow the
    // order in which the QSOs were made.
    const QString stFormat = QStringLiteral("yyyy-MM-ddTHH:mm:ss");
    const QString stCriteria =
        QStringLiteral("fromdate=%1;todate=%2;sortby=UTC ASC")
            .arg(m_definition.startDate().toString(stFormat), m_definition.endDate().toString(stFormat));
    CLogDb db;
    QList<QsoData> qsos;
    for (quint32 uiRecId : db.selectRecIds(stCriteria, CLogDb::CriteriaSource::Program))
        qsos << db.selectQsoByRecId(uiRecId);
    return qsos;
}

// The old rows and lists have to go before the replay below adds the period's QSOs, or those would
// be cleared again. Modules of version 2 and up get their rows later, in qmlLoaded.
void CContestMode::resetContest()
{
    clearContestTable();
    CWorkedIndex &index = CWorkedIndex::instance();
    index.setContestBandsModes(m_definition.validBands().split(QLatin1Char(';')),
                               m_definition.validModes().split(QLatin1Char(';')));
    index.clearContestLists(QString(), QString());
    if (versionNumber() <= 1) {
        // The module is still loading and reads its results from the rows
        // written here; the result refresh after the load reloads it once.
        m_bStartReplay = true;
        // Passing this engine as sender selects the contest-start path of the slot, and the flag
        // around the call holds back its signalShowResults.
        slotContestSaveQSO(this, periodQsos());
        m_bStartReplay = false;
    }
}

void CContestMode::qmlLoaded()
{
    // The host document calls this from the module's load: reading the log
    // and replaying it is the program's work, each command a call of its own.
    const CModuleWatchdog::HostWork work(m_pWatchdog);
    qCDebug(lcContestMode).noquote() << "contest module loaded:" << m_stModuleFile;
    bool bNumber = false;
    // A version text that is not a number ends the start here, just like one below 2.
    const double dVersion = versionText().toDouble(&bNumber);
    if (!bNumber || dVersion < 2)
        return;
    const QList<QsoData> qsos = periodQsos();
    if (dVersion == 2) {
        // A module of exactly version 2 takes one command per QSO, sent before the rows are
        // written. Later versions get the whole list at once, after the rows.
        for (const QsoData &qso : qsos)
            runCmd(CContestMode::commandText(addQsoCommand(qso.toJson())));
    }
    // With this engine as sender and a version number of 2 or more, the slot only passes the QSOs
    // to the main services; it writes no rows and sends no commands. Both are done here.
    slotContestSaveQSO(this, qsos);
    // Kind 3 shares the main contest's rows and counts; it only hears.
    if (m_iKind != 3)
        insertContestQsos(qsos);
    // Version 3 and up takes an exchange object, 2.01 up to 3 a JSON batch; version 2 was served
    // above.
    if (dVersion >= 3) {
        CQMLExchange exch(CQMLExchange::ADD_QSOS, qsoMapById(qsos));
        runCmdVariant(exch, 0);
    } else if (dVersion >= 2.01) {
        runCmd(CContestMode::commandText(addQsoBatch(qsos)));
    }
}

// The sender tells two cases apart: this engine means the replay at contest start, anything else a
// save. The list comes by value, so setting the own call below does not change the caller's QSOs.
void CContestMode::slotContestSaveQSO(QObject *sender, QList<QsoData> qsoData)
{
    CMainServices *pMain = CMainServices::instance();
    const QString stOwnCall = ownCall();
    for (QsoData &qso : qsoData) {
        qso.stMyCall = stOwnCall;
        if (pMain)
            pMain->addWorkedContestQso(qso);
    }
    const double dVersion = versionNumber();
    // Kind 3 engines tell their module; the rows are the main contest's.
    const bool bWrites = m_iKind != 3;
    if (sender == this && dVersion == 1 && bWrites) {
        // The contest start of a version-1 module: the log's QSOs of the
        // period; a save from elsewhere writes the whole list below, once.
        QList<QsoData> lInPeriod;
        CLogDb db;
        for (const QsoData &qso : qsoData) {
            // Both ends of the period count: with an end of 13:00:00 a QSO at 13:00:00 is kept and
            // one at 13:00:01 is not. A QSO for which countDuplicates gives zero is left out.
            const QDateTime dt = qso.dtStartTime.toUTC();
            if (db.countDuplicates(qso) && dt >= m_definition.startDate() && dt <= m_definition.endDate())
                lInPeriod << qso;
        }
        insertContestQsos(lInPeriod);
    }
    if (sender != this) {
        // For a save the module hears of the QSOs first, and the rows follow below.
        if (dVersion >= 3) {
            CQMLExchange exch(CQMLExchange::ADD_QSOS, qsoMapById(qsoData));
            runCmdVariant(exch, 0);
        } else if (dVersion > 2) {
            runCmd(CContestMode::commandText(addQsoBatch(qsoData)));
        } else if (dVersion == 2) {
            for (const QsoData &qso : qsoData)
                runCmd(CContestMode::commandText(addQsoCommand(qso.toJson())));
        }
        if (bWrites)
            insertContestQsos(qsoData);
    }
    // Modules below version 2 get no commands, so the signal is what tells them. The guard lives
    // through the emit, because directly connected slots run inside it.
    if (dVersion < 2 && !m_bStartReplay) {
        const CModuleWatchdog::Call call(m_pWatchdog);
        emit signalShowResults();
    }
}

void CContestMode::slotContestDeleteQSO(QObject *, QsoData &qsoData, int recId)
{
    if (m_iKind != 3) {
        QSqlQuery query(QSqlDatabase::database());
        query.prepare(QStringLiteral("DELETE FROM tbl_qsoContest where ref_qsoLog=:recId"));
        // The step through uint keeps a record number above 2147483647, which arrives as a
        // negative int, equal to the positive 64-bit value that bindContestRow stored.
        query.bindValue(QStringLiteral(":recId"), qint64(uint(recId)));
        if (!query.exec())
            qCDebug(lcContestMode).noquote() << "contest rows not deleted:" << query.lastError().text();
    }
    if (versionNumber() >= 3) {
        CQMLExchange exch(CQMLExchange::DEL_QSO, QVariant::fromValue(qsoData));
        runCmdVariant(exch, 0);
    } else if (versionNumber() >= 2) {
        // By number: a module of version "2" takes JSON commands too, and a
        // reload instead would replay the period into the rows once more.
        QsoData qso = qsoData;
        // Set on a copy, since qsoData is a reference to the caller's record.
        qso.stMyCall = ownCall();
        QJsonObject cmd;
        cmd.insert(QStringLiteral("TYPE"), QStringLiteral("DEL_QSO"));
        cmd.insert(QStringLiteral("QSO"), qso.toJson());
        runCmd(CContestMode::commandText(cmd));
    } else {
        const CModuleWatchdog::Call call(m_pWatchdog);
        emit signalShowResults();
    }
    // Done even if the row could not be deleted, which is only logged. Kind 3 leaves the index
    // alone as it does the rows, since both belong to the main contest.
    if (m_iKind != 3)
        CWorkedIndex::instance().removeContestQso(qsoData, contestKey(qsoData), QString());
    // Comes last, for all versions and kinds, when the row, the module and the worked index have
    // been dealt with.
    refreshResults();
}
