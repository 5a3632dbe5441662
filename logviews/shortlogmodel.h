#pragma once

#include "logbook/qsodata.h"

#include <QDateTime>
#include <QSqlQueryModel>
#include <QString>
#include <QStringList>
#include <QVariant>

// The short log: a page of the newest QSOs of the logbook, narrowed to a
// call prefix and to a contest's time window, with the in-place edit of its
// cells. Engine code: the logbook's default connection, GUI thread only.

// Columns of the page query, in their order.
enum EShortLogColumn {
    kShortLogDel = 0, // amountRows: the filtered QSO count, the same in every row
    kShortLogEdt, // recId
    kShortLogDate,
    kShortLogTime,
    kShortLogEndTime,
    kShortLogFreqRx,
    kShortLogFreqTx,
    kShortLogMode,
    kShortLogCall,
    kShortLogRstSent,
    kShortLogExchSent,
    kShortLogRstRcvd,
    kShortLogExchRcvd,
    kShortLogName,
    kShortLogQth,
    kShortLogLoc,
    kShortLogState,
    kShortLogCnty,
    kShortLogIota,
    kShortLogQslVia,
    kShortLogNotes,
    kShortLogColumnCount
};

// The column titles as the source texts; the widget translates them.
QStringList shortLogTitles();

// Which QSOs the page shows.
struct SShortLogFilter
{
    QString stCall; // prefix of the call; used when bCallFilter is set
    bool bCallFilter = false;
    bool bContestMode = false;
    // The running contest's window (UTC, ends included); used in contest
    // mode when both are valid.
    QDateTime dtContestStart;
    QDateTime dtContestEnd;

    bool usesCall() const { return bCallFilter && !stCall.isEmpty(); }
    bool usesContestWindow() const { return bContestMode && dtContestStart.isValid() && dtContestEnd.isValid(); }
};

// The model of the table: the query's rows unchanged, an accepted edit kept
// in editedValue and announced with dataChanged.
class CShortLogModel : public QSqlQueryModel
{
    Q_OBJECT
public:
    CShortLogModel();

    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    // The column titles, kept across new queries (a query clears the
    // header data Qt keeps); set once, they are announced in one notice,
    // not one per column, each of which would size every column anew.
    void setColumnTitles(const QStringList &lTitles);

    // The record id of a row, 0 outside the page.
    quint32 recIdAt(int iRow) const;
    // The row holding a record id, -1 when the page has none.
    int rowOfRecId(quint32 uiRecId) const;

    QVariant editedValue;

private:
    QStringList m_lTitles;
};

// The page: its size, the filtered count and the rules of a reload.
class CShortLogPager
{
public:
    enum class Reload { Loaded, Kept, Failed };
    static constexpr int kPageStep = 25;

    // Counts the matching QSOs and gives the model the newest page of them.
    // A count of 0 keeps the page unless a reload is forced, or contest mode
    // is on without a call; so does a logbook that is not open. Failed
    // leaves the page and sets lastError().
    Reload reload(CShortLogModel &model, const SShortLogFilter &filter);

    // Whether the page size changed (the caller then reloads).
    bool increment();
    bool decrement();

    int pageSize() const { return m_iPageSize; }
    int qsoCount() const { return m_iQsoCount; }
    void setForceReload(bool bForce) { m_bForceReload = bForce; }
    bool forceReload() const { return m_bForceReload; }
    QString lastError() const { return m_stLastError; }

    // The count and the page statements with their bound values.
    static QString whereClause(const SShortLogFilter &filter);
    static void bindFilter(QSqlQuery &query, const SShortLogFilter &filter);

private:
    int m_iPageSize = kPageStep;
    int m_iQsoCount = 0;
    bool m_bForceReload = false;
    QString m_stLastError;
};

// Sets the field of a short-log column in qso from an edited value: dates
// "dd.MM.yyyy", times "hh:mm:ss", frequencies as integers, mode and call
// upper-cased, the other texts as typed. False, qso unchanged, for a value
// that does not parse and for the two icon columns.
bool applyShortLogEdit(int iColumn, const QVariant &value, QsoData &qso);

// The in-place edit of a stored QSO: the stored version is read by record
// id, changed by applyShortLogEdit and written over the same row. On true
// *pOld and *pNew hold the two versions for the announcement; on false
// nothing was written (an unparsable value, a missing row, a failed update;
// pError tells which).
bool writeShortLogEdit(quint32 uiRecId, int iColumn, const QVariant &value, QsoData *pOld, QsoData *pNew,
                       QString *pError = nullptr);
