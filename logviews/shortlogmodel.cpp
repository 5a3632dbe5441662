/*
 * Loads the newest page of matching QSOs into a read-only query model and writes single cell edits
 * back to the logbook. The pager first counts the matches, then selects the page; both queries
 * share one WHERE text and one binding function, so they agree on the filter. The total travels in
 * a column of each row, and the row header computes its numbers from it. An edit re-reads the
 * stored record, changes one field in a copy and updates the row, so the model shows it only after
 * another reload.
 */
#include "logviews/shortlogmodel.h"

#include "logbook/logdb.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

namespace {

// The 21 columns over the inner selection "q" of matching rows.
const char kShortLogSelect[] =
    "SELECT :amountRows AS amountRows, q.recId AS recId, strftime('%d.%m.%Y', q.startTime) AS startDate, "
    "strftime('%H:%M:%S', q.startTime) AS startTime1, strftime('%H:%M:%S', q.endTime) AS endTime, q.frRx AS frRx, "
    "q.frTx AS frTx, q.stMode AS stMode, q.stCall AS stCall, q.stRstSent AS stRstSent, q.stExchgSent AS stExchgSent, "
    "q.stRstRcvd AS stRstRcvd, q.stExchgRcvd AS stExchgRcvd, q.stName AS stName, q.stQTH AS stQTH, q.stLOC AS stLOC, "
    "q.stState AS stState, q.stCNTY AS stCNTY, q.stIOTA AS stIOTA, q.stQslVia AS stQslVia, q.stInfo AS stInfo ";

// UTC text in a form that SQLite's strftime can parse; a local time here would shift the contest
// window.
QString contestTimeText(const QDateTime &dt)
{
    return dt.toUTC().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
}

// A LIKE pattern matching every call that starts with stCall.
QString callPrefixPattern(const QString &stCall)
{
    QString st = stCall;
    // The backslash must be doubled first, or the ones added for % and _ would be doubled too. The
    // call A_1 becomes A\_1% and matches a real underscore.
    st.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    st.replace(QLatin1Char('%'), QLatin1String("\\%"));
    st.replace(QLatin1Char('_'), QLatin1String("\\_"));
    return st + QLatin1Char('%');
}

} // namespace

// The order must follow the columns of kShortLogSelect, as headerData picks a title by column
// position. The first two stand over the total count and the record id.
QStringList shortLogTitles()
{
    return {QStringLiteral("Del."),         QStringLiteral("Edt."),     QStringLiteral("Date"),
            QStringLiteral("Time"),         QStringLiteral("End Time"), QStringLiteral("Freq.(Hz)"),
            QStringLiteral("TX Freq.(Hz)"), QStringLiteral("Mode"),     QStringLiteral("Call"),
            QStringLiteral("RST-S"),        QStringLiteral("Exch-S"),   QStringLiteral("RST-R"),
            QStringLiteral("Exch-R"),       QStringLiteral("Name"),     QStringLiteral("QTH"),
            QStringLiteral("LOC"),          QStringLiteral("State"),    QStringLiteral("Cnty"),
            QStringLiteral("IOTA"),         QStringLiteral("Qsl via"),  QStringLiteral("Notes")};
}

CShortLogModel::CShortLogModel() : QSqlQueryModel(nullptr) {}

// Changes neither the query result nor the database. The value is put in editedValue before the
// signal so that a slot can fetch it there; an unchanged value sends no signal, yet the result is
// still true.
bool CShortLogModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (index.isValid() && data(index, role) != value) {
        editedValue = value;
        emit dataChanged(index, index);
    }
    return true;
}

QVariant CShortLogModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Vertical && role == Qt::DisplayRole && section >= 0 && section < rowCount()) {
        const int iAmount = record(section).value(kShortLogDel).toInt();
        // Numbers rows by their place among all matches, not within the page. With 250 matches and
        // 50 rows loaded, row 0 shows 201 and row 49 shows 250.
        return QString::number(section + iAmount - rowCount() + 1);
    }
    // Sections beyond the title list fall through to the base class.
    if (orientation == Qt::Horizontal && (role == Qt::DisplayRole || role == Qt::EditRole) && section >= 0
        && section < m_lTitles.size())
        return m_lTitles.at(section);
    return QSqlQueryModel::headerData(section, orientation, role);
}

void CShortLogModel::setColumnTitles(const QStringList &lTitles)
{
    m_lTitles = lTitles;
    // An empty list would give a last section of -1, so no signal is sent for it.
    if (!lTitles.isEmpty())
        emit headerDataChanged(Qt::Horizontal, 0, lTitles.size() - 1);
}

// A query model is read-only by default; the editable flag lets a view open an editor. It covers
// the count and id columns as well, which applyShortLogEdit refuses.
Qt::ItemFlags CShortLogModel::flags(const QModelIndex &) const
{
    return Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemIsEnabled;
}

// Gives 0 for a row outside the model, and writeShortLogEdit treats 0 as not found.
quint32 CShortLogModel::recIdAt(int iRow) const
{
    if (iRow < 0 || iRow >= rowCount())
        return 0;
    return record(iRow).value(kShortLogEdt).toUInt();
}

// Searches the loaded page row by row, so -1 can also mean that the QSO lies on an older page.
int CShortLogModel::rowOfRecId(quint32 uiRecId) const
{
    for (int i = 0; i < rowCount(); ++i) {
        if (recIdAt(i) == uiRecId)
            return i;
    }
    return -1;
}

QString CShortLogPager::whereClause(const SShortLogFilter &filter)
{
    // The constant 1 lets every condition start with AND. The trailing spaces matter, because
    // reload appends ORDER BY directly to this text.
    QString st = QStringLiteral(" WHERE 1 ");
    if (filter.usesCall())
        st += QStringLiteral("AND stCall LIKE :callPattern ESCAPE '\\' ");
    // Both sides become whole epoch seconds, and BETWEEN includes the two ends.
    if (filter.usesContestWindow())
        st += QStringLiteral("AND strftime('%s', startTime) BETWEEN strftime('%s', :contestStart) AND "
                             "strftime('%s', :contestEnd) ");
    return st;
}

// Must test the same conditions as whereClause, so that each placeholder in the text gets its
// value.
void CShortLogPager::bindFilter(QSqlQuery &query, const SShortLogFilter &filter)
{
    if (filter.usesCall())
        query.bindValue(QStringLiteral(":callPattern"), callPrefixPattern(filter.stCall));
    if (filter.usesContestWindow()) {
        query.bindValue(QStringLiteral(":contestStart"), contestTimeText(filter.dtContestStart));
        query.bindValue(QStringLiteral(":contestEnd"), contestTimeText(filter.dtContestEnd));
    }
}

// Kept leaves the model as it was, Failed leaves the reason in m_stLastError, and Loaded means the
// model holds the new page.
CShortLogPager::Reload CShortLogPager::reload(CShortLogModel &model, const SShortLogFilter &filter)
{
    // No logbook open: nothing to show, and the logbook has told the user.
    if (!QSqlDatabase::database(QLatin1String(QSqlDatabase::defaultConnection), false).isOpen()) {
        m_stLastError = QStringLiteral("the logbook is not open");
        return Reload::Kept;
    }
    const QString stWhere = whereClause(filter);
    QSqlQuery count;
    if (!count.prepare(QStringLiteral("SELECT count(*) FROM tbl_logQSO") + stWhere)) {
        m_stLastError = count.lastError().text();
        return Reload::Failed;
    }
    bindFilter(count, filter);
    if (!count.exec()) {
        m_stLastError = count.lastError().text();
        return Reload::Failed;
    }
    const int iCount = count.next() ? count.value(0).toInt() : 0;
    count.finish();
    // With no matches the old rows stay on screen, unless a reload was forced or contest mode is
    // on with no call entered; then the empty result is shown.
    if (iCount == 0 && !m_bForceReload && !(filter.bContestMode && filter.stCall.isEmpty()))
        return Reload::Kept;
    m_bForceReload = false;
    m_iQsoCount = iCount;

    // The newest rows: their ids are taken from the top of a descending
    // order of the narrow (recId, startTime) pairs, a small sort even on a
    // large log, and shown oldest first.
    QSqlQuery page;
    // The limit needs the descending order to catch the newest rows, and recId settles equal start
    // times. With ids 1 to 5 in time order and a page of 2, the inner query picks 5 and 4, and the
    // outer one shows 4, 5.
    const QString stSql = QLatin1String(kShortLogSelect)
                          + QStringLiteral("FROM tbl_logQSO q WHERE q.recId IN (SELECT recId FROM tbl_logQSO") + stWhere
                          + QStringLiteral("ORDER BY startTime DESC, recId DESC LIMIT :pageSize) "
                                           "ORDER BY q.startTime ASC, q.recId ASC");
    if (!page.prepare(stSql)) {
        m_stLastError = page.lastError().text();
        return Reload::Failed;
    }
    page.bindValue(QStringLiteral(":amountRows"), iCount);
    page.bindValue(QStringLiteral(":pageSize"), m_iPageSize);
    bindFilter(page, filter);
    if (!page.exec()) {
        m_stLastError = page.lastError().text();
        return Reload::Failed;
    }
    model.setQuery(page);
    // The model fetches SQLite rows in blocks of 256. Row numbers and rowOfRecId depend on
    // rowCount, so the whole page is loaded at once.
    while (model.canFetchMore())
        model.fetchMore();
    return Reload::Loaded;
}

// Changes just the page size; the caller has to reload to see more rows. The limit uses the count
// from the last load.
bool CShortLogPager::increment()
{
    if (m_iPageSize >= m_iQsoCount + kPageStep)
        return false;
    m_iPageSize += kPageStep;
    return true;
}

// A page of one step or less is left alone, so the subtraction cannot reach zero or below.
bool CShortLogPager::decrement()
{
    if (m_iPageSize <= kPageStep)
        return false;
    m_iPageSize -= kPageStep;
    return true;
}

// Changes one field of qso in memory. When it returns false, qso is as it was before the call.
bool applyShortLogEdit(int iColumn, const QVariant &value, QsoData &qso)
{
    const QString st = value.toString();
    switch (iColumn) {
    case kShortLogDate: {
        // Expects the same form that kShortLogSelect produces. setDate keeps the time of day, just
        // as setTime below keeps the date.
        const QDate d = QDate::fromString(st, QStringLiteral("dd.MM.yyyy"));
        if (!d.isValid())
            return false;
        qso.dtStartTime.setDate(d);
        return true;
    }
    case kShortLogTime:
    case kShortLogEndTime: {
        const QTime t = QTime::fromString(st, QStringLiteral("hh:mm:ss"));
        if (!t.isValid())
            return false;
        (iColumn == kShortLogTime ? qso.dtStartTime : qso.dtEndTime).setTime(t);
        return true;
    }
    case kShortLogFreqRx:
    case kShortLogFreqTx: {
        bool bOk = false;
        // Takes whole Hz; an empty text, a minus sign, a decimal point or an overflow makes the
        // conversion fail.
        const uint ui = st.trimmed().toUInt(&bOk);
        if (!bOk)
            return false;
        (iColumn == kShortLogFreqRx ? qso.uiFqRx : qso.uiFqTx) = ui;
        return true;
    }
    case kShortLogMode:
        qso.stMode = st.toUpper();
        return true;
    case kShortLogCall:
        qso.stCall = st.toUpper();
        return true;
    default:
        break;
    }
    // The order must follow the text columns from kShortLogRstSent on: RST-S is index 0, Exch-S is
    // 1 and Notes, the last, is 11.
    QString QsoData::*const texts[] = {&QsoData::stRstSent,   &QsoData::stExchgSent, &QsoData::stRstRcvd,
                                       &QsoData::stExchgRcvd, &QsoData::stName,      &QsoData::stQTH,
                                       &QsoData::stLoc,       &QsoData::stState,     &QsoData::stCnty,
                                       &QsoData::stIota,      &QsoData::stQslVia,    &QsoData::stInfo};
    // Must stand before the array access; it also turns away the count and id columns.
    if (iColumn < kShortLogRstSent || iColumn >= kShortLogColumnCount)
        return false;
    qso.*texts[iColumn - kShortLogRstSent] = st;
    return true;
}

// Reads, changes and updates in one call. pOld, pNew and pError may be null; the two records are
// filled only on success, the error text only on failure.
bool writeShortLogEdit(quint32 uiRecId, int iColumn, const QVariant &value, QsoData *pOld, QsoData *pNew,
                       QString *pError)
{
    CLogDb log;
    const QsoData stored = log.selectQsoByRecId(uiRecId);
    if (stored.uiRecId != uiRecId || uiRecId == 0) {
        if (pError)
            *pError = QStringLiteral("QSO %1 not found").arg(uiRecId);
        return false;
    }
    QsoData changed = stored;
    if (!applyShortLogEdit(iColumn, value, changed)) {
        if (pError)
            *pError = QStringLiteral("value not accepted: %1").arg(value.toString());
        return false;
    }
    // The stored record goes along as the old state, so it must stay unchanged while the edit is
    // made on the copy.
    if (!log.updateQso(changed, stored)) {
        if (pError)
            *pError = log.lastError();
        return false;
    }
    if (pOld)
        *pOld = stored;
    if (pNew)
        *pNew = changed;
    return true;
}
