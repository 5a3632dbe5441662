/*
 * Builds the mode-by-band matrix from the log. buildStatMatrix asks for the columns first, then a
 * row count, then the grouped cells, and stops at the first query that fails with the failure kind
 * and error text set. The SQL helpers add text and bound values together, so the list of values
 * must keep the order of the question marks. applyContestStates runs on a finished matrix and
 * overwrites the cell values in place. Nothing is kept between calls except the cached band
 * expression.
 */
#include "logviews/qsostatmatrix.h"

#include "logbook/adifbands.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>
#include <QVariantList>

namespace {

// The QSO's band: the band plan's whole-band rows, else the ADIF bands.
// The log is read once through the prefix index; the band is worked out for
// the country's QSOs only.
const QString &matrixBand()
{
    // Built once, at the first call. The expression names the alias t1, so each query that uses it
    // must call the log table t1.
    static const QString s_st = qsoBandSql(QStringLiteral("t1.frTx"));
    return s_st;
}

// Three values give "?,?,?". Zero gives an empty text, so callers add the IN clause only for a
// list that has entries.
QString placeholders(int n)
{
    QStringList l;
    for (int i = 0; i < n; ++i)
        l.append(QStringLiteral("?"));
    return l.join(QLatin1Char(','));
}

// The WHERE text of the size and cell queries with its values, in order.
QString matrixWhere(const SStatMatrixQuery &q, QVariantList &binds)
{
    // Each condition appends its values right after its text. A new condition has to do the same,
    // or later values land on the wrong placeholder.
    QString st = QStringLiteral(" WHERE t1.dxPfx = ? ");
    binds.append(q.iPrefixIndex);
    if (q.bCallFilter) {
        st += QStringLiteral(" AND t1.stCall LIKE ? ");
        binds.append(q.stCall + QLatin1Char('%'));
    }
    if (!q.lstBands.isEmpty()) {
        st += QStringLiteral(" AND ") + matrixBand() + QStringLiteral(" IN (") + placeholders(q.lstBands.size())
              + QStringLiteral(") ");
        for (const QString &s : q.lstBands)
            binds.append(s);
    } else {
        // Without a band list, QSOs for which the expression finds no band are still left out, so
        // the size query does not count a mode that has only such QSOs.
        st += QStringLiteral(" AND ") + matrixBand() + QStringLiteral(" IS NOT NULL ");
    }
    if (!q.lstModes.isEmpty()) {
        st += QStringLiteral(" AND t1.stMode IN (") + placeholders(q.lstModes.size()) + QStringLiteral(") ");
        for (const QString &s : q.lstModes)
            binds.append(s);
    }
    if (q.bContestOnly)
        st += QStringLiteral(" AND EXISTS (SELECT 1 FROM tbl_qsoContest AS c WHERE c.ref_qsoLog = t1.recId) ");
    return st;
}

// Values are bound by position. On false, the reason is in the query's lastError, which is why
// callers pass in their own query object.
bool runBound(QSqlQuery &query, const QString &stSql, const QVariantList &binds)
{
    query.setForwardOnly(true);
    if (!query.prepare(stSql))
        return false;
    for (const QVariant &v : binds)
        query.addBindValue(v);
    return query.exec();
}

QString cellSql(const SStatMatrixQuery &q, QVariantList &binds)
{
    QString st = QStringLiteral("SELECT t1.stMode, ") + matrixBand()
                 + QStringLiteral(" AS bandName, count(*), group_concat(t1.stCall, ','), "
                                  "max(t1.qslSent), max(t1.qslRecv) FROM tbl_logQSO AS t1 ")
                 + matrixWhere(q, binds)
                 // "+" keeps the planner from walking the mode index for the grouping.
                 + QStringLiteral(" GROUP BY +t1.stMode, bandName ");
    // A contest mode without QSOs still gets its row: a placeholder band
    // that is no column.
    for (const QString &stMode : q.lstModes) {
        // The ordering below covers the whole union, so this row comes next to the real rows of
        // the same mode. A contest mode that has QSOs therefore doesn't get a second matrix row.
        st += QStringLiteral(" UNION ALL SELECT ?, 'zzz', 0, '', NULL, NULL ");
        binds.append(stMode);
    }
    return st + QStringLiteral(" ORDER BY 1 ASC, 2 ASC");
}

QString cellCriteria(const QString &stMode, const QString &stBand, const QString &stPfx)
{
    // One arg call with all three texts replaces the markers in a single pass, so a percent sign
    // inside a value is not taken for a marker.
    return QStringLiteral("mode=%1;band=%2;dxccpfx=%3").arg(stMode, stBand, stPfx);
}

} // namespace

int statCellBitsOfContestState(int iState)
{
    switch (iState) {
    case 0:
        return kStatCallWorked;
    case 1:
        return kStatContestNew;
    case 2:
        return kStatContestMult;
    case 3:
        return kStatContestMult2;
    default:
        return kStatContestOther;
    }
}

int statCellStateOfAnswer(const QMap<quint32, int> &answer, quint32 uiKey)
{
    // An empty answer and a missing key end differently: -1 becomes kStatContestOther (256) in
    // statCellBitsOfContestState, while 0 becomes kStatCallWorked (1).
    if (answer.isEmpty())
        return -1;
    return answer.value(uiKey, 0);
}

QString dxccInfoLine(const DxccInfoData &info)
{
    const auto part = [](const char *szLabel, const QString &stText) {
        return stText.isEmpty() ? QString() : QLatin1String(szLabel) + stText;
    };
    // The distance is printed even when the other parts are empty: 1234.5 alone gives
    // "Distance:1234.50". Each label brings its own comma, so a part left out leaves no stray
    // separator.
    return QStringLiteral("Distance:%1%2%3%4%5")
        .arg(QString::number(info.Distance, 'f', 2), part(", Bearing:", info.bearing),
             part(", Country:", info.CountryName), part(", Info:", info.DomainInfo), part(", ID:", info.DomainId));
}

QString dxccNotFoundLine(const QString &stCall)
{
    return QStringLiteral("DXCC for <%1> not found!").arg(stCall);
}

QString statMatrixCellSql(const SStatMatrixQuery &query)
{
    QVariantList binds;
    return cellSql(query, binds);
}

QStringList statMatrixCellPlan(const SStatMatrixQuery &query, QSqlDatabase db)
{
    QVariantList binds;
    // The placeholders need their values here too, so the plan runs with the same list as the real
    // query. Column 3 of each plan row is its readable detail text.
    const QString stSql = QStringLiteral("EXPLAIN QUERY PLAN ") + cellSql(query, binds);
    QSqlQuery plan(db);
    QStringList lDetails;
    if (!runBound(plan, stSql, binds))
        return lDetails;
    while (plan.next())
        lDetails << plan.value(3).toString();
    return lDetails;
}

SStatMatrix buildStatMatrix(const SStatMatrixQuery &q, QSqlDatabase db)
{
    SStatMatrix m;
    if (!db.isOpen()) {
        m.failure = SStatMatrix::NoLogbook;
        return m;
    }
    {
        QVariantList binds;
        QString stSql = QStringLiteral("SELECT bandName FROM tbl_bandsList");
        if (!q.lstBands.isEmpty()) {
            stSql += QStringLiteral(" WHERE bandName IN (") + placeholders(q.lstBands.size()) + QLatin1Char(')');
            for (const QString &s : q.lstBands)
                binds.append(s);
        }
        // The columns by frequency: the plan's rows are stored in the order
        // of its keys, which sorts the band names as texts.
        stSql += QStringLiteral(" GROUP BY bandName ORDER BY min(startFq)");
        QSqlQuery query(db);
        if (!runBound(query, stSql, binds)) {
            m.failure = SStatMatrix::BandQuery;
            m.stError = query.lastError().text();
            return m;
        }
        while (query.next())
            m.lstBands.append(query.value(0).toString());
    }
    {
        QVariantList binds;
        const QString stSql =
            QStringLiteral("SELECT count(DISTINCT t1.stMode) FROM tbl_logQSO AS t1 ") + matrixWhere(q, binds);
        QSqlQuery query(db);
        if (!runBound(query, stSql, binds) || !query.next()) {
            m.failure = SStatMatrix::SizeQuery;
            m.stError = query.lastError().text();
            return m;
        }
        // Only a size hint for the rows: hidden modes are counted here but skipped below, and
        // contest modes without QSOs add rows that this count lacks.
        m.iSizeRows = query.value(0).toInt();
    }
    QVariantList binds;
    const QString stSql = cellSql(q, binds);
    QSqlQuery query(db);
    if (!runBound(query, stSql, binds)) {
        m.failure = SStatMatrix::CellQuery;
        m.stError = query.lastError().text();
        // The columns were already read, so they are dropped to leave no matrix with bands but no
        // rows.
        m.lstBands.clear();
        return m;
    }
    const QString stPfx = QString::number(q.iPrefixIndex);
    m.cells.reserve(m.iSizeRows);
    while (query.next()) {
        const QString stMode = query.value(0).toString();
        if (stMode.isEmpty() || q.lstHiddenModes.contains(stMode))
            continue;
        // A new row starts when the mode changes. This relies on the query's order by mode;
        // unsorted rows would give the same mode several matrix rows.
        if (m.lstModes.isEmpty() || m.lstModes.last() != stMode) {
            m.lstModes.append(stMode);
            m.cells.append(QVector<SStatMatrixCell>(m.lstBands.size()));
        }
        const QString stBand = query.value(1).toString();
        const int iCol = m.lstBands.indexOf(stBand);
        // Checked after the row was made, so the placeholder band still leaves its mode a row of
        // unfilled cells.
        if (iCol < 0)
            continue;
        SStatMatrixCell &c = m.cells.last()[iCol];
        c.bFilled = true;
        c.iCount = query.value(2).toInt();
        // The joined calls are split and compared whole, so DL1AB is not found in a cell that
        // holds only DL1ABC, even though the prefix filter lets that call through.
        c.bHasCall = query.value(3).toString().split(QLatin1Char(',')).contains(q.stCall);
        // Exactly one of the two call bits is set, then the QSL bits are added. The call itself
        // with a QSL sent gives 1 + 8 = 9; only other calls with one received give 2 + 16 = 18.
        c.iValue = c.bHasCall ? kStatCallWorked : kStatOtherCalls;
        if (!query.value(4).toString().isEmpty())
            c.iValue |= kStatQslSent;
        if (!query.value(5).toString().isEmpty())
            c.iValue |= kStatQslRcvd;
        c.stCriteria = cellCriteria(stMode, stBand, stPfx);
        m.bCallSeen = m.bCallSeen || c.bHasCall;
    }
    return m;
}

void applyContestStates(SStatMatrix &m, const std::function<int(int, int)> &stateOf)
{
    for (int r = 0; r < m.lstModes.size(); ++r) {
        for (int c = 0; c < m.lstBands.size(); ++c) {
            SStatMatrixCell &cell = m.cell(r, c);
            if (!cell.bFilled) {
                cell.bFilled = true;
                cell.iCount = 0;
                cell.stCriteria = cellCriteria(m.lstModes.at(r), m.lstBands.at(c), QString());
            }
            // Assigned, not combined: the call and QSL bits of the cell query are lost, while the
            // count and criteria of a filled cell stay.
            cell.iValue = statCellBitsOfContestState(stateOf(r, c));
        }
    }
}
