// Reading side of the log table: the row reader, the criteria language and
// the query operations.

#include "logbook/logdb.h"

#include "country/resolver.h"
#include "logbook/adifbands.h"
#include "logbook/logbooklog.h"
#include "logbook/workedlog.h"

#include <QAtomicInt>
#include <QCoreApplication>
#include <QRegularExpression>
#include <QSqlError>

namespace {

// Ends with a comma on purpose: qsoSelectList() appends the band expression right after it.
// recordToQso() looks the columns up by these names, so a renamed column has to change there as
// well.
const char kQsoSelectList[] =
    "t1.recId, t1.myCall, t1.stCall, t1.startTime, t1.endTime, t1.qslRecv, t1.qslSent, t1.frRx, t1.frTx, "
    "t1.dxPfx, t1.stMode, t1.stRstRcvd, t1.stRstSent, t1.stExchgSent, t1.stExchgRcvd, t1.stName, t1.stQTH, "
    "t1.stInfo, t1.stQslVia, t1.stQslMessage, t1.stState, t1.stCardFileName, t1.stCNTY, t1.stIOTA, "
    "t1.stLOC, t1.eQslRecv, t1.eQslSent, t1.loTWQslRecv, t1.loTWQslSent, t1.qslFlags, t1.iDxcc, t1.iItuz, "
    "t1.iCqz, t1.stLat, t1.stLon, t1.stCont, t1.stCountry, t1.stRegion, t1.stQslRcvdVia, t1.stQslSentVia, "
    "t1.stCustom, ";

// Groups the digits in threes. A negative length makes SQLite's substr return the characters
// before the given position, and positions before the text yield nothing. For "14074000" (length
// 8) the calls are substr(x, 3, -3), substr(x, 6, -3) and substr(x, 9, -3), which give "14", "074"
// and "000", so the result is "14 074 000".
const char kFreqText[] =
    "case when length(t1.frRx) IN (4, 5, 6) then substr(t1.frRx, length(t1.frRx)-2, -3) || ' ' || "
    "substr(t1.frRx, length(t1.frRx)+1, -3) when length(t1.frRx) IN (7, 8, 9) then substr(t1.frRx, "
    "length(t1.frRx)-5, -3) || ' ' || substr(t1.frRx, length(t1.frRx)-2, -3) || ' ' || substr(t1.frRx, "
    "length(t1.frRx)+1, -3) when length(t1.frRx) IN (10, 11, 12) then substr(t1.frRx, length(t1.frRx)-8, "
    "-3) || ' ' || substr(t1.frRx, length(t1.frRx)-5, -3) || ' ' || substr(t1.frRx, length(t1.frRx)-2, -3) "
    "|| ' ' || substr(t1.frRx, length(t1.frRx)+1, -3) else t1.frTx end ";

// A condition that no row satisfies: an item that cannot be used as given
// must never widen the selection.
const char kNoRow[] = "(0)";

// The band of the QSO row t1: every QSO has its row, with or without a band.
const QString &bandOfQso()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid and the many queries that embed the text do not build it again.
    static const QString s_st = qsoBandSql(QStringLiteral("t1.frTx"));
    return s_st;
}

// The plan's whole-band rows, for the band conditions of the criteria.
QVector<PlanBandRange> planBandRanges()
{
    // Read afresh on each call, so a changed band plan takes effect with the next query. If the
    // read fails, the loop below finds no row and the plan stays empty.
    QVector<PlanBandRange> plan;
    QSqlQuery query;
    if (!query.exec(QStringLiteral("SELECT bandName, startFq, endFq FROM tbl_bandsList WHERE modeName = 'ALL' "
                                   "ORDER BY startFq")))
        qCWarning(lcLogbook) << "band plan not read:" << query.lastError().text();
    // The limits are multiplied in 64 bits, so large ones do not overflow: a stored 14000 becomes
    // 14000000.
    while (query.next())
        plan.append(
            {query.value(0).toString(), query.value(1).toULongLong() * 1000u, query.value(2).toULongLong() * 1000u});
    return plan;
}

// Returns a finished condition without a placeholder. Callers append it as it is and bind nothing
// for the band.
QString bandCondition(const QString &stBand)
{
    return bandConditionSql(QStringLiteral("t1.frTx"), stBand, planBandRanges());
}

// The record columns of a QSO, its band among them, and the table.
QString qsoSelectList()
{
    // The text stops after the table and its alias, so a caller can add WHERE and ORDER BY
    // directly. Conditions have to name the table t1.
    return QLatin1String(kQsoSelectList) + bandOfQso() + QStringLiteral(" AS bandName FROM tbl_logQSO AS t1 ");
}

// "FROM" the log rows t1 that stWhere selects, in the order of stOrder,
// for a list whose columns cost more than the rows: the band look-up and the
// frequency text of every QSO made a sort by a column without an index take
// 0.4 to 0.9 s over 100,000 QSOs, because SQLite computes every column of
// every row before it sorts. Here only the record ids are sorted (as the
// plain ORDER BY over the same scan orders them, ties included), and each row
// is read and its columns computed as the list fetches it. The order holds
// because the sorted ids are the outer loop (CROSS JOIN keeps it first) and
// the LIMIT keeps SQLite from dropping the subquery's ORDER BY in a join.
QString sortedQsoRows(const QString &stWhere, const QString &stOrder)
{
    // stWhere may still contain placeholders, which the caller binds on the finished statement.
    // LIMIT -1 sets no limit. The alias sortedId keeps the subquery's column apart from t1.recId
    // in the outer statement.
    return QStringLiteral(" FROM (SELECT t1.recId AS sortedId FROM tbl_logQSO AS t1 ") + stWhere + stOrder
           + QStringLiteral(" LIMIT -1) AS o CROSS JOIN tbl_logQSO AS t1 ON t1.recId = o.sortedId ");
}

// One sortable column: the title that a "sortby" item names, the table column behind it, and how
// its values are compared.
struct SortEntry
{
    const char *szTitle;
    const char *szColumn;
    // True for columns that are compared through SQLite's date() or datetime() instead of by their
    // raw value.
    bool bDate;
};

// "Band" sorts by the frequency, because band names as text would put "160m" before "20m" and
// "80m" last. The title "UTC" is also tested by name in sortClause(), so a change to it has to be
// made in both places.
const SortEntry kSortTable[] = {
    {"Mode", "stMode", false},
    {"Call", "stCall", false},
    {"Country", "dxPfx", false},
    {"RST-S", "stRstSent", false},
    {"RST-R", "stRstRcvd", false},
    {"Exchg-S", "stExchgSent", false},
    {"Exchg-R", "stExchgRcvd", false},
    {"Name", "stName", false},
    {"QTH", "stQTH", false},
    {"Notes", "stInfo", false},
    {"My Call", "myCall", false},
    {"State", "stState", false},
    {"Cnty", "stCNTY", false},
    {"Custom", "stCustom", false},
    {"Region", "stRegion", false},
    {"Iota", "stIOTA", false},
    {"Loc", "stLOC", false},
    {"DXCC", "iDxcc", false},
    {"ITUz", "iItuz", false},
    {"CQz", "iCqz", false},
    {"Cont", "stCont", false},
    {"Lat", "stLat", false},
    {"Lon", "stLon", false},
    {"QSL via", "stQslVia", false},
    {"QSL message", "stQslMessage", false},
    {"QSL-S via", "stQslSentVia", false},
    {"QSL-R via", "stQslRcvdVia", false},
    {"Band", "frTx", false},
    {"UTC", "startTime", true},
    {"QSL-S", "qslSent", true},
    {"QSL-R", "qslRecv", true},
    {"eQSL-S", "eQslSent", true},
    {"eQSL-R", "eQslRecv", true},
    {"LoTWQSL-S", "loTWQslSent", true},
    {"LoTWQSL-R", "loTWQslRecv", true},
};

// Looks up an entry by its translated title, because the sort text carries the title in the
// language of the user interface.
const QHash<QString, const SortEntry *> &sortTable()
{
    // Filled once, on the first call, with the translations in force at that moment. Translators
    // have to be installed before the first sort, since a later language change does not reach
    // these keys. The values point into kSortTable, which lives as long as the program.
    static const QHash<QString, const SortEntry *> s_table = [] {
        QHash<QString, const SortEntry *> h;
        for (const SortEntry &e : kSortTable)
            h.insert(QCoreApplication::translate("QObject", e.szTitle), &e);
        return h;
    }();
    return s_table;
}

// "IN (1, 2, 3)" -> the ids; false for any other form.
bool parseRecIdList(const QString &stValue, QList<quint32> *pIds)
{
    // The pattern lets through just digits, commas and white space between the brackets, so no
    // other SQL can arrive by this way.
    static const QRegularExpression s_re(QStringLiteral("^\\s*IN\\s*\\(([0-9,\\s]*)\\)\\s*$"),
                                         QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = s_re.match(stValue);
    if (!m.hasMatch())
        return false;
    const QStringList lParts = m.captured(1).split(QLatin1Char(','));
    // Empty parts are kept by the split and fail the conversion, so "IN ()" and "IN (1,,2)" are
    // refused, as are "IN (1 2)" and a number above 4294967295. Ids read before the bad part are
    // already in pIds, so the caller must not use the list after false.
    for (const QString &st : lParts) {
        bool bOk = false;
        const quint32 u = st.trimmed().toUInt(&bOk);
        if (!bOk)
            return false;
        pIds->append(u);
    }
    return !pIds->isEmpty();
}

void bindAll(QSqlQuery &query, const QVariantHash &binds)
{
    // The keys hold the leading colon, exactly as the placeholders stand in the SQL text.
    for (auto it = binds.constBegin(); it != binds.constEnd(); ++it)
        query.bindValue(it.key(), it.value());
}

} // namespace

// Works for any selection of columns: a field whose column is not in the record keeps the value
// QsoData starts with. Values are found by name, so the order of the select list does not matter.
QsoData CLogDb::recordToQso(const QSqlRecord &rec)
{
    QsoData qso;
    const auto has = [&rec](const char *sz) { return rec.indexOf(QLatin1String(sz)) >= 0; };
    const auto val = [&rec](const char *sz) { return rec.value(QLatin1String(sz)); };
    const auto text = [&](const char *sz, QString &st) {
        if (has(sz))
            st = val(sz).toString();
    };
    const auto date = [&](const char *sz, QDate &d) {
        if (has(sz)) {
            // The first ten characters are the date, so a column that also holds a time works too:
            // "2024-05-01T12:30:00" gives 2024-05-01. NULL gives a null date, which means the
            // field is not set.
            const QVariant v = val(sz);
            d = v.isNull() ? QDate() : QDate::fromString(v.toString().left(10), Qt::ISODate);
        }
    };
    const auto number = [&](const char *sz, uint &u) {
        if (has(sz))
            u = static_cast<uint>(val(sz).toLongLong());
    };
    // Does not test whether the column exists, unlike the helpers above, so its callers do. The
    // second attempt takes texts that the format with milliseconds rejects, and an offset in the
    // text is converted to UTC.
    const auto time = [&](const char *sz) {
        QDateTime dt = QDateTime::fromString(val(sz).toString(), Qt::ISODateWithMs);
        if (!dt.isValid())
            dt = QDateTime::fromString(val(sz).toString(), Qt::ISODate);
        return dt.toUTC();
    };
    number("recId", qso.uiRecId);
    text("myCall", qso.stMyCall);
    text("stCall", qso.stCall);
    if (has("startTime"))
        qso.setStartTime(time("startTime"));
    if (has("endTime"))
        qso.setEndTime(time("endTime"));
    date("qslRecv", qso.dateQslRcvd);
    date("qslSent", qso.dateQslSent);
    // bandName is no column of the table but the alias under which qsoSelectList() computes the
    // band from the frequency.
    text("bandName", qso.stBand);
    number("frRx", qso.uiFqRx);
    number("frTx", qso.uiFqTx);
    number("dxPfx", qso.uiDxPfx);
    text("stMode", qso.stMode);
    text("stRstRcvd", qso.stRstRcvd);
    text("stRstSent", qso.stRstSent);
    text("stExchgSent", qso.stExchgSent);
    text("stExchgRcvd", qso.stExchgRcvd);
    text("stName", qso.stName);
    text("stQTH", qso.stQTH);
    text("stInfo", qso.stInfo);
    text("stQslVia", qso.stQslVia);
    text("stQslMessage", qso.stQslMessage);
    text("stState", qso.stState);
    text("stCardFileName", qso.stCardFileName);
    text("stCNTY", qso.stCnty);
    text("stIOTA", qso.stIota);
    text("stLOC", qso.stLoc);
    date("eQslRecv", qso.dateEQslRcvd);
    date("eQslSent", qso.dateEQslSent);
    date("loTWQslRecv", qso.dateLoTWQslRcvd);
    date("loTWQslSent", qso.dateLoTWQslSent);
    number("qslFlags", qso.qslFlags);
    number("iDxcc", qso.iDxcc);
    number("iItuz", qso.iItuz);
    number("iCqz", qso.iCqz);
    text("stLat", qso.stLat);
    text("stLon", qso.stLon);
    text("stCont", qso.stCont);
    text("stCountry", qso.stCountry);
    text("stRegion", qso.stRegion);
    text("stQslRcvdVia", qso.stQslRcvdVia);
    text("stQslSentVia", qso.stQslSentVia);
    text("stCustom", qso.stCustom);
    // The stored dxPfx went into uiDxPfx as a number. The prefix text is not read from the record
    // but looked up from the callsign, so stCall has to be filled before this point.
    QString stPfx;
    lookupDxcc(qso.stCall, &stPfx);
    qso.stDxPfx = stPfx;
    // Added with OR so that other state bits survive. exportRowToQso() does not set this flag.
    qso.stateFlags |= QsoData::StateComplete;
    return qso;
}

// A row matches if one of the words matches: the callsign has to begin with the word, the name or
// QTH may contain it anywhere. Text without a word gives an empty string and adds no bind, which
// the caller has to read as "no condition".
QString CLogDb::searchTextCondition(const QString &stText, QVariantHash *pBinds)
{
    const QStringList lWords = stText.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (lWords.isEmpty())
        return QString();
    QStringList lParts;
    for (const QString &w : lWords) {
        // The number comes from the size of the hash, which grows by two per word, so names never
        // repeat. With an empty hash "dl1 hans" yields :_s0a = "dl1%", :_s0b = "%dl1%", then :_s2a
        // and :_s2b for "hans".
        const int k = pBinds->size();
        const QString stA = QStringLiteral(":_s%1a").arg(k);
        const QString stB = QStringLiteral(":_s%1b").arg(k);
        pBinds->insert(stA, w + QLatin1Char('%'));
        pBinds->insert(stB, QLatin1Char('%') + w + QLatin1Char('%'));
        lParts.append(QStringLiteral("t1.stCall LIKE %1 OR t1.stName LIKE %2 OR t1.stQTH LIKE %2").arg(stA, stB));
    }
    // The brackets are needed because criteriaToSql() joins conditions with AND, which binds more
    // tightly than the OR inside.
    return QStringLiteral("( ") + lParts.join(QStringLiteral(" OR ")) + QStringLiteral(") ");
}

// Turns "Call ASC" into "stCall ASC ". Without "ASC" the order is descending, whether "DESC" is
// written or not. The SQL gets its column name from kSortTable, never from the given text, and an
// unknown title gives an empty clause.
QString CLogDb::sortClause(const QString &stSort)
{
    QString stDir;
    QString stTitle;
    const int iAsc = stSort.indexOf(QLatin1String("ASC"));
    if (iAsc >= 0) {
        stDir = QStringLiteral(" ASC ");
        stTitle = stSort.left(iAsc).trimmed();
    } else {
        stDir = QStringLiteral(" DESC ");
        const int iDesc = stSort.indexOf(QLatin1String("DESC"));
        stTitle = (iDesc >= 0 ? stSort.left(iDesc) : stSort).trimmed();
    }
    const SortEntry *pEntry = sortTable().value(stTitle, nullptr);
    if (!pEntry)
        return QString();
    if (!pEntry->bDate)
        return QLatin1String(pEntry->szColumn) + stDir;
    // The start time is compared to the second, the QSL dates by day alone. The test uses the
    // untranslated title, so it holds in every language.
    const QString stFormat =
        qstrcmp(pEntry->szTitle, "UTC") == 0 ? QStringLiteral(" datetime(%1) %2") : QStringLiteral(" date(%1) %2");
    return stFormat.arg(QLatin1String(pEntry->szColumn), stDir);
}

// Turns "mode=CW;band=20m;sortby=Call ASC" into " WHERE t1.stMode = :_c0 AND " plus the band
// condition, and " ORDER BY stCall ASC ". All conditions have to hold, so "mode=CW;mode=SSB"
// selects nothing. Both texts are cleared first, while binds is added to. The result is true if
// the statement has to run on the read-only connection, so pass it to connectionFor().
bool CLogDb::criteriaToSql(const QString &stCriteria, QString &stWhere, QString &stOrder, QVariantHash &binds,
                           CriteriaSource source)
{
    struct KeyColumn
    {
        const char *szKey;
        const char *szCondition; // %1: the bind name; null: the band (no bound value)
    };
    static const KeyColumn kKeys[] = {
        {"mode", "t1.stMode = %1"},       {"band", nullptr},
        {"dxccpfx", "t1.dxPfx = %1"},     {"idxcc", "t1.iDxcc = %1"},
        {"stcall", "t1.stCall = %1"},     {"fromdate", "t1.startTime >= %1"},
        {"todate", "t1.startTime <= %1"},
    };
    QStringList lConditions;
    bool bReadOnly = false;
    stWhere.clear();
    stOrder.clear();
    for (const QString &stItem : stCriteria.split(QLatin1Char(';'), Qt::KeepEmptyParts)) {
        const QStringList lParts = stItem.split(QLatin1Char('='), Qt::KeepEmptyParts);
        // An item without "=" sets no condition. This covers an empty criteria text and the empty
        // item after a closing ";".
        if (lParts.size() < 2)
            continue;
        const QString stKey = lParts.at(0).trimmed().toLower();
        const KeyColumn *pKey = nullptr;
        // Keeps the first match; the test of pKey stops later entries from replacing it.
        for (const KeyColumn &k : kKeys)
            pKey = (!pKey && stKey == QLatin1String(k.szKey)) ? &k : pKey;
        const bool bKnown = pKey || stKey == QLatin1String("stext") || stKey == QLatin1String("recid")
                            || stKey == QLatin1String("custom") || stKey == QLatin1String("sortby");
        if (!bKnown)
            continue;
        // "custom=iDxcc=230" has three parts and so selects no row. A malformed "sortby" loses
        // just the order, because the order cannot change which rows are selected.
        if (lParts.size() != 2) {
            // A value with "=" in it cannot be expressed in a criteria text.
            if (stKey != QLatin1String("sortby"))
                lConditions.append(QLatin1String(kNoRow));
            continue;
        }
        const QString &stValue = lParts.at(1);
        if (pKey) {
            // Named by the size of the hash, as in searchTextCondition(), but with a different
            // prefix, so the two kinds cannot collide. The band inserts nothing, so the next key
            // uses this number.
            const QString stBind = QStringLiteral(":_c%1").arg(binds.size());
            if (pKey->szCondition)
                binds.insert(stBind, stValue);
            if (pKey->szCondition)
                lConditions.append(QString::fromLatin1(pKey->szCondition).arg(stBind));
            else
                lConditions.append(bandCondition(stValue));
        } else if (stKey == QLatin1String("stext")) {
            // A search text of blanks puts no limit on the selection.
            const QString st = searchTextCondition(stValue, &binds);
            if (!st.isEmpty())
                lConditions.append(st);
        } else if (stKey == QLatin1String("recid")) {
            QList<quint32> lIds;
            if (!parseRecIdList(stValue, &lIds)) {
                lConditions.append(QLatin1String(kNoRow));
                continue;
            }
            QStringList lText;
            // The condition is written from the parsed numbers, not from the given text: "IN (3,
            // 5)" becomes "t1.recId IN (3,5)".
            for (quint32 u : lIds)
                lText.append(QString::number(u));
            lConditions.append(QStringLiteral("t1.recId IN (") + lText.join(QLatin1Char(',')) + QLatin1Char(')'));
        } else if (stKey == QLatin1String("custom")) {
            // The value of "custom" goes into the statement as SQL, so the source decides: a
            // filter may not use it and selects nothing, a module's condition moves the whole
            // query to the read-only connection, and other sources run it on the main one.
            if (source == CriteriaSource::Filter) {
                lConditions.append(QLatin1String(kNoRow));
                continue;
            }
            if (source == CriteriaSource::Module)
                bReadOnly = true;
            // The brackets keep an OR in the value from loosening the conditions joined to it by
            // AND.
            lConditions.append(QLatin1Char('(') + stValue + QLatin1Char(')'));
        } else { // sortby
            // Of several sort keys separated by "|" the first one counts, and "*" marks are
            // dropped: "*UTC DESC|Call ASC" sorts by UTC, descending. A later "sortby" item
            // replaces an earlier one, and one with an unknown title clears the order.
            QString stFirst = stValue.split(QLatin1Char('|'), Qt::KeepEmptyParts).value(0);
            stFirst.remove(QLatin1Char('*'));
            const QString stClause = sortClause(stFirst);
            stOrder = stClause.isEmpty() ? QString() : QStringLiteral(" ORDER BY ") + stClause;
        }
    }
    if (!lConditions.isEmpty())
        stWhere = QStringLiteral(" WHERE ") + lConditions.join(QStringLiteral(" AND "));
    return bReadOnly;
}

// Returns the default connection, or a second one to the same database file on which SQLite
// refuses writes. That one is opened when first needed and then found again by its name.
QSqlDatabase CLogDb::connectionFor(bool bReadOnly)
{
    QSqlDatabase main = QSqlDatabase::database();
    if (!bReadOnly)
        return main;
    if (m_stReadOnlyName.isEmpty()) {
        // Connection names are global in Qt, and adding a name again replaces the existing
        // connection. The counter gives each object a name of its own, and being atomic it also
        // does so for objects in different threads.
        static QAtomicInt s_iSerial;
        m_stReadOnlyName = QStringLiteral("kova_logdb_ro_%1").arg(s_iSerial.fetchAndAddRelaxed(1));
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_stReadOnlyName);
        db.setDatabaseName(main.databaseName());
        // Has to be set before open(), since the options are read when the connection is opened.
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        if (!db.open())
            qCWarning(lcLogbook) << "read-only log connection failed:" << db.lastError().text();
    }
    return QSqlDatabase::database(m_stReadOnlyName);
}

// Prepares, binds and runs a statement. The binds come after prepare() because that call resets
// the bound values. After false the query has no rows, so a caller may still hand it on and next()
// will return false.
bool CLogDb::prepareCriteria(QSqlQuery &query, const QString &stSql, const QVariantHash &binds)
{
    if (!query.prepare(stSql)) {
        qCWarning(lcLogbook) << "query not prepared:" << query.lastError().text();
        return false;
    }
    bindAll(query, binds);
    if (!query.exec()) {
        qCWarning(lcLogbook) << "query failed:" << query.lastError().text();
        return false;
    }
    return true;
}

// arg() applies to the last literal alone, so it cannot touch the text of the select list. An
// unknown id and a failed query both give an empty QsoData.
QsoData CLogDb::selectQsoByRecId(quint32 uiRecId)
{
    QSqlQuery query;
    if (query.exec(QStringLiteral("Select ") + qsoSelectList() + QStringLiteral(" WHERE ( t1.recId=%1)").arg(uiRecId))
        && query.next())
        return recordToQso(query.record());
    return QsoData();
}

// Finds the latest QSO by start time. An empty argument drops its condition, so with both empty it
// is the latest QSO of the whole log. The first query finds the id alone, and selectQsoByRecId()
// then reads the full record.
QsoData CLogDb::lastQsoWithCall(const QString &stCall, const QString &stMyCall)
{
    QStringList lCond;
    if (!stCall.isEmpty())
        lCond.append(QStringLiteral("tbl_logQSO.stCall = :stCall "));
    if (!stMyCall.isEmpty())
        lCond.append(QStringLiteral("tbl_logQSO.myCall = :myCall "));
    QString stSql = QStringLiteral("select tbl_logQSO.recId from tbl_logQSO ");
    if (!lCond.isEmpty())
        stSql += QStringLiteral("WHERE ") + lCond.join(QStringLiteral("AND "));
    stSql += QStringLiteral("order by startTime desc limit 0,1 ");
    QSqlQuery query;
    query.prepare(stSql);
    // The same tests as above, so that exactly the placeholders present in the statement are
    // bound.
    if (!stCall.isEmpty())
        query.bindValue(QStringLiteral(":stCall"), stCall);
    if (!stMyCall.isEmpty())
        query.bindValue(QStringLiteral(":myCall"), stMyCall);
    if (query.exec() && query.next())
        return selectQsoByRecId(query.value(0).toUInt());
    return QsoData();
}

// A QSO has to lie wholly within the span: it starts at or after dtFrom and ends at or before
// dtTo. The returned objects carry just the callsign, band and mode, so they are no basis for
// showing or storing a full record.
QList<QsoData> CLogDb::selectQsosBetween(const QDateTime &dtFrom, const QDateTime &dtTo)
{
    QList<QsoData> list;
    QSqlQuery query;
    // A QSO without a band delivers its frequency in place of the band name.
    const QString stSql =
        QStringLiteral("Select  startTime, endTime, t1.stCall, coalesce(") + bandOfQso()
        + QStringLiteral(", t1.frTx) as bandName, coalesce(t3.mainMode, t1.stMode) as mode, t1.stMode, t1.recId as "
                         "Info  FROM  tbl_logQSO AS t1 ")
        + QStringLiteral(" LEFT OUTER JOIN tbl_mainMode AS t3 ON(t1.stMode=t3.subMode) ")
        + QStringLiteral(" WHERE t1.startTime >= :from AND t1.endTime <= :to");
    query.prepare(stSql);
    // Stored times are UTC texts; bounds are compared in the same form.
    query.bindValue(QStringLiteral(":from"), dtFrom.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")));
    // Texts are compared character by character, and a shorter text sorts before a longer one that
    // begins with it. So the lower bound "12:00:00" admits "12:00:00.000Z", and the upper bound
    // carries milliseconds and "Z" to admit the same text at its end.
    query.bindValue(QStringLiteral(":to"),
                    dtTo.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")) + QLatin1Char('Z'));
    if (!query.exec())
        return list;
    while (query.next()) {
        QsoData qso;
        qso.stCall = query.value(2).toString();
        qso.stBand = query.value(3).toString();
        // Column 5 is the mode as logged; the main mode in column 4 is not used here.
        qso.stMode = query.value(5).toString();
        list.append(qso);
    }
    return list;
}

// The ids follow the order of "sortby"; without it the order is whatever SQLite delivers. A failed
// query gives an empty list, just like a selection without a match.
QList<quint32> CLogDb::selectRecIds(const QString &stCriteria, CriteriaSource source)
{
    QList<quint32> list;
    QString stWhere, stOrder;
    QVariantHash binds;
    const bool bRo = criteriaToSql(stCriteria, stWhere, stOrder, binds, source);
    QSqlQuery query(connectionFor(bRo));
    if (!prepareCriteria(query, QStringLiteral("Select t1.recId  FROM  tbl_logQSO AS t1 ") + stWhere + stOrder, binds))
        return list;
    while (query.next())
        list.append(query.value(0).toUInt());
    return list;
}

int CLogDb::countQsos(const QString &stMode, const QString &stBand)
{
    QString stSql = QStringLiteral("Select count(*) FROM  tbl_logQSO AS t1 ");
    if (!stMode.isEmpty() || !stBand.isEmpty()) {
        // The condition that is true for every row lets each filter below start with AND,
        // whichever of them is present.
        stSql += QStringLiteral(" WHERE 1=1 ");
        if (!stMode.isEmpty())
            stSql += QStringLiteral(" AND t1.stMode = :mode ");
        if (!stBand.isEmpty())
            stSql += QStringLiteral(" AND ") + bandCondition(stBand);
    }
    QSqlQuery query;
    query.prepare(stSql);
    // The band condition contains its values already, so the mode is the one value to bind.
    if (!stMode.isEmpty())
        query.bindValue(QStringLiteral(":mode"), stMode);
    if (query.exec() && query.next())
        return query.value(0).toInt();
    return 0;
}

// Loads every selected record into memory. queryQsos() hands out a running query instead, for
// lists that fetch row by row.
QList<QsoData> CLogDb::selectQsos(const QString &stCriteria, CriteriaSource source)
{
    QList<QsoData> list;
    QString stWhere, stOrder;
    QVariantHash binds;
    const bool bRo = criteriaToSql(stCriteria, stWhere, stOrder, binds, source);
    QSqlQuery query(connectionFor(bRo));
    if (!prepareCriteria(query, QStringLiteral("Select ") + qsoSelectList() + stWhere + stOrder, binds))
        return list;
    while (query.next())
        list.append(recordToQso(query.record()));
    return list;
}

QVariantList CLogDb::selectQsoList(const QString &stCriteria, CriteriaSource source)
{
    QVariantList list;
    for (const QsoData &qso : selectQsos(stCriteria, source))
        list.append(QVariant::fromValue(qso));
    return list;
}

// Returns the running query, placed before its first row, and the number of rows separately,
// because Qt's SQLite driver cannot report the size of a result. If a statement fails, its part
// stays empty: a count of 0 or a query without rows.
QSqlQuery CLogDb::queryQsos(const QString &stCriteria, int &iCount, CriteriaSource source)
{
    iCount = 0;
    QString stWhere, stOrder;
    QVariantHash binds;
    const bool bRo = criteriaToSql(stCriteria, stWhere, stOrder, binds, source);
    // The count and the list use the same connection, so a module's condition is kept from writing
    // in both.
    const QSqlDatabase db = connectionFor(bRo);
    {
        // The inner block ends the counting statement before the list query starts. It takes the
        // condition but no order, which would cost time without changing the number.
        QSqlQuery count(db);
        if (prepareCriteria(count, QStringLiteral("Select count(*) as cnt  FROM  tbl_logQSO AS t1 ") + stWhere, binds)
            && count.next())
            iCount = count.value(0).toInt();
    }
    // Without a usable "sortby" the newest QSO comes first.
    if (stOrder.isEmpty())
        stOrder = QStringLiteral(" ORDER BY startTime DESC");
    // In SQL, joining text with NULL gives NULL. For a QSO without a band the whole " (20m)" part
    // therefore vanishes, brackets included, instead of wiping out the frequency: "14 074 000
    // (20m)" becomes "14 074 000".
    const QString stSql =
        QStringLiteral("Select  startTime, coalesce(") + QLatin1String(kFreqText)
        + QStringLiteral(", '') || coalesce(' (' || ") + bandOfQso()
        + QStringLiteral(" || ')', '') as bandName, coalesce(t3.mainMode, t1.stMode) as mode, "
                         "t1.stMode, t1.stCall, t1.dxPfx, t1.stRstSent, t1.stRstRcvd, t1.stExchgSent, t1.stExchgRcvd, "
                         "t1.stName, t1.stQTH, t1.stInfo, t1.qslFlags as 'QSL-S', t1.qslFlags as 'QSL-R', t1.myCall, "
                         "t1.stState, t1.stCNTY, t1.stRegion, t1.stIOTA, t1.iDxcc, t1.iItuz, t1.iCqz, t1.stCont, "
                         "t1.stLOC, t1.stLat, t1.stLon, t1.stQslVia, t1.stQslMessage, t1.qslSent, t1.qslRecv, "
                         "t1.eQslSent, t1.eQslRecv, t1.loTWQslSent, t1.loTWQslRecv, t1.stQslSentVia, "
                         "t1.stQslRcvdVia, t1.stCustom, t1.recId as Info ")
        + sortedQsoRows(stWhere, stOrder)
        + QStringLiteral(" LEFT OUTER JOIN tbl_mainMode AS t3 ON(t1.stMode=t3.subMode) ");
    QSqlQuery query(db);
    prepareCriteria(query, stSql, binds);
    return query;
}

// Selects rows with their raw record columns and formatted times, in the form exportRowToQso()
// reads. An unqualified recId in the condition, as a custom one may have, gets the prefix t1;
// "t1.recId" and longer names that end in recId stay unchanged.
QSqlQuery CLogDb::queryQsosWithRecIds(const QString &stCriteria, quint32 &uiCount, CriteriaSource source)
{
    uiCount = 0;
    QString stWhere, stOrder;
    QVariantHash binds;
    const bool bRo = criteriaToSql(stCriteria, stWhere, stOrder, binds, source);
    // Both tables have a recId column; the log's is meant.
    stWhere.replace(QRegularExpression(QStringLiteral("(?<![.\\w])recId\\b")), QStringLiteral("t1.recId"));
    const QSqlDatabase db = connectionFor(bRo);
    {
        QSqlQuery count(db);
        if (prepareCriteria(count, QStringLiteral("Select count(*) as cnt  FROM  tbl_logQSO AS t1 ") + stWhere, binds))
            while (count.next())
                uiCount = count.value(0).toUInt();
    }
    // The times leave the database as "dd.MM.yyyy hh:mm:ss", 19 characters. exportRowToQso() picks
    // the digits by position, so a change to this pattern has to be made there too.
    const QString stSql =
        QStringLiteral("Select  strftime (  '%d.%m.%Y %H:%M:%S', t1.startTime) as startTime,  strftime (  "
                       "'%d.%m.%Y %H:%M:%S', t1.endTime) as endTime, ")
        + bandOfQso()
        + QStringLiteral(" AS bandName, t1.frTx, t1.frRx , t1.recId, "
                         "t1.stMode, t1.myCall, t1.stCall, t1.dxPfx, t1.stRstSent, t1.stRstRcvd, t1.stExchgSent, "
                         "t1.stExchgRcvd, t1.stName, t1.stQTH, t1.stInfo, t1.qslSent, t1.qslRecv, t1.recId as Info, "
                         "t1.eQslSent, t1.eQslRecv, t1.loTWQslSent, t1.loTWQslRecv, t1.stQslVia, t1.stState, "
                         "t1.stCNTY, t1.stQslVia, t1.stQslMessage, t1.stIOTA, t1.stLOC, t1.qslFlags, t1.iDxcc, "
                         "t1.iItuz, t1.iCqz, t1.stCountry, t1.stCont, t1.stLat, t1.stLon, t1.stRegion, "
                         "t1.stQslRcvdVia, t1.stQslSentVia, t1.stCustom  FROM  tbl_logQSO AS t1 ")
        + stWhere + stOrder;
    QSqlQuery query(db);
    prepareCriteria(query, stSql, binds);
    return query;
}

// Gives one row per band and value of stColumn, with the largest stMaxOf. The inner query groups
// by frequency first, so the band is worked out once per group rather than once per QSO: two QSOs
// on 14074000 and one on 14025000 with the same value need two look-ups. stColumn and stMaxOf
// become SQL text as they are, so they must be expressions from the program, not user input. A
// "sortby" in the criteria has no effect.
QSqlQuery CLogDb::queryBandGroups(const QString &stCriteria, const QString &stColumn, const QString &stMaxOf,
                                  CriteriaSource source)
{
    QString stWhere, stOrder;
    QVariantHash binds;
    const bool bRo = criteriaToSql(stCriteria, stWhere, stOrder, binds, source);
    QSqlQuery query(connectionFor(bRo));
    // Frequencies that compare equal have one band, so the groups by
    // frequency merge into the same groups by band as the rows would.
    prepareCriteria(query,
                    QStringLiteral("SELECT ") + qsoBandSql(QStringLiteral("q.f"))
                        + QStringLiteral(" AS bandName, q.v, max(q.m) FROM (SELECT t1.frTx AS f, ") + stColumn
                        + QStringLiteral(" AS v, max(") + stMaxOf + QStringLiteral(") AS m FROM tbl_logQSO AS t1 ")
                        + stWhere + QStringLiteral(" GROUP BY t1.frTx, ") + stColumn
                        + QStringLiteral(") AS q GROUP BY bandName, q.v"),
                    binds);
    return query;
}

// Counterpart of recordToQso() for rows whose times are already formatted. It does not test for
// missing columns: they give empty texts, zeros and null dates.
QsoData CLogDb::exportRowToQso(const QSqlRecord &rec)
{
    QsoData qso;
    qso.clear();
    const auto text = [&rec](const char *sz) { return rec.value(QLatin1String(sz)).toString(); };
    const auto number = [&rec](const char *sz) { return static_cast<uint>(rec.value(QLatin1String(sz)).toLongLong()); };
    const auto date = [&rec](const char *sz) {
        return QDate::fromString(rec.value(QLatin1String(sz)).toString().left(10), Qt::ISODate);
    };
    // "dd.MM.yyyy hh:mm:ss" read by its digits, in UTC: Qt's parser of a
    // format asks the system's time zone (a stat of /etc/localtime) on each
    // call, four times per QSO.
    const auto time = [&text](const char *sz) {
        // For "05.03.2024 17:42:09" the parts at 6, 3 and 0 give 2024, 3 and 5, and those at 11,
        // 14 and 17 give 17, 42 and 9.
        const QString st = text(sz);
        const auto part = [&st](int iFrom, int iLength) { return QStringView(st).mid(iFrom, iLength).toInt(); };
        // A NULL time arrives as an empty text and ends here as a null QDateTime. Beyond this test
        // every position read below exists.
        if (st.size() != 19)
            return QDateTime();
        return QDateTime(QDate(part(6, 4), part(3, 2), part(0, 2)), QTime(part(11, 2), part(14, 2), part(17, 2)),
                         Qt::UTC);
    };
    qso.stMyCall = text("myCall");
    qso.stCall = text("stCall");
    qso.setStartTime(time("startTime"));
    qso.setEndTime(time("endTime"));
    qso.dateQslSent = date("qslSent");
    qso.dateQslRcvd = date("qslRecv");
    qso.stBand = text("bandName");
    qso.uiFqRx = number("frRx");
    qso.uiFqTx = number("frTx");
    qso.uiDxPfx = number("dxPfx");
    qso.stMode = text("stMode");
    qso.stRstSent = text("stRstSent");
    qso.stRstRcvd = text("stRstRcvd");
    qso.stExchgSent = text("stExchgSent");
    qso.stExchgRcvd = text("stExchgRcvd");
    qso.stName = text("stName");
    qso.stQTH = text("stQTH");
    qso.stInfo = text("stInfo");
    qso.stQslVia = text("stQslVia");
    qso.stQslMessage = text("stQslMessage");
    qso.stState = text("stState");
    qso.stCnty = text("stCNTY");
    qso.stIota = text("stIOTA");
    qso.stLoc = text("stLOC");
    qso.dateEQslRcvd = date("eQslRecv");
    qso.dateEQslSent = date("eQslSent");
    qso.dateLoTWQslRcvd = date("loTWQslRecv");
    qso.dateLoTWQslSent = date("loTWQslSent");
    qso.qslFlags = number("qslFlags");
    qso.iDxcc = number("iDxcc");
    qso.iItuz = number("iItuz");
    qso.iCqz = number("iCqz");
    qso.stLat = text("stLat");
    qso.stLon = text("stLon");
    qso.stCont = text("stCont");
    qso.stCountry = text("stCountry");
    qso.stRegion = text("stRegion");
    qso.stQslRcvdVia = text("stQslRcvdVia");
    qso.stQslSentVia = text("stQslSentVia");
    qso.stCustom = text("stCustom");
    QString stPfx;
    // Needs the callsign set above. The number in dxPfx is kept separately in uiDxPfx.
    lookupDxcc(qso.stCall, &stPfx);
    qso.stDxPfx = stPfx;
    return qso;
}

QList<BandRecord> CLogDb::loadBandList(bool bActiveOnly)
{
    // The leading "::" selects the free function. Without it the method would call itself.
    return ::loadBandList(bActiveOnly);
}

namespace {
// Not owned: setting another log deletes nothing. Whoever registers a log has to replace it or set
// null before destroying it.
CWorkedLog *g_pWorkedLog = nullptr;

std::function<std::optional<QString>()> &currentModeSource()
{
    // Created on first use, so a source can be set during static initialisation whatever the order
    // of the source files.
    static std::function<std::optional<QString>()> fn;
    return fn;
}
} // namespace

void CWorkedLog::setCurrent(CWorkedLog *pLog)
{
    g_pWorkedLog = pLog;
}

// Null until setCurrent() has been called, so test the result before use.
CWorkedLog *CWorkedLog::current()
{
    return g_pWorkedLog;
}

// An empty function switches the source off again; spotQsoState() then keeps the mode of the spot.
void CLogDb::setCurrentModeSource(std::function<std::optional<QString>()> fn)
{
    currentModeSource() = std::move(fn);
}

// Asks the current worked log about a spot, and returns -1 if none is registered.
int CLogDb::spotQsoState(const QString &stCall, const QString &stSpotMode, const BandRecord &band, int iPfx)
{
    QString stMode = stSpotMode;
    // A spot without a definite mode takes the current one. The source is tested first because
    // calling an empty std::function throws. If it returns no value, the spot's own text, such as
    // "NONE", is passed on.
    if ((stMode.isEmpty() || stMode == QLatin1String("NONE") || stMode == QLatin1String("ALL"))
        && currentModeSource()) {
        if (const std::optional<QString> current = currentModeSource()())
            stMode = *current;
    }
    const CWorkedLog *pWorked = CWorkedLog::current();
    return pWorked ? pWorked->spotState(stCall, stMode, band.bandName, iPfx) : -1;
}
