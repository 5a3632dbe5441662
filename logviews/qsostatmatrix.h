#pragma once

#include "country/dxccinfo.h"

#include <QList>
#include <QMap>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>

// The band and mode matrix of the statistic bar as data: for the prefix index
// of the call being entered, one column per band of the band plan, one row
// per mode, one cell per band and mode with the count, the calls and the QSL
// marks of the matching QSOs; and the contest pass that replaces each cell by
// the contest module's verdict. No widgets: the bar draws what this gives.
//
// Every call, band and mode reaches SQL as a bound value. GUI thread, on the
// given connection (the logbook's default one).

// Status bits of a cell (its display value).
enum EStatCellBits {
    kStatCallWorked = 1, // the call itself is among the cell's calls, or contest state 0
    kStatOtherCalls = 2, // only other calls of the prefix index
    kStatQslSent = 8,
    kStatQslRcvd = 16,
    kStatContestNew = 32, // contest state 1
    kStatContestMult = 64, // contest state 2
    kStatContestMult2 = 128, // contest state 3
    kStatContestOther = 256, // every other contest state, or no answer
};

// The bits of a contest state: 0 -> 1, 1 -> 32, 2 -> 64, 3 -> 128, else 256.
int statCellBitsOfContestState(int iState);

// The state of the one-QSO check of a cell: the map's entry for the key, 0
// when the map has entries but not this one, -1 when it is empty.
int statCellStateOfAnswer(const QMap<quint32, int> &answer, quint32 uiKey);

// The DXCC line of a successful look-up ("Distance:…, Bearing:…,
// Country:…, Info:…, ID:…"; parts with an empty text left out).
QString dxccInfoLine(const DxccInfoData &info);
// What the line shows for a call that the look-up cannot resolve.
QString dxccNotFoundLine(const QString &stCall);

struct SStatMatrixQuery
{
    QString stCall; // the analysed call
    int iPrefixIndex = -1;
    bool bCallFilter = true; // only calls that start with stCall
    bool bContestOnly = false; // only QSOs with a row in tbl_qsoContest
    QStringList lstBands; // contest bands; empty: no restriction
    QStringList lstModes; // contest modes; empty: no restriction
    QStringList lstHiddenModes; // modes switched off in the settings
};

struct SStatMatrixCell
{
    bool bFilled = false; // an item exists (from the cell query or the contest pass)
    int iValue = 0; // status bits
    int iCount = 0;
    bool bHasCall = false;
    QString stCriteria; // "mode=%1;band=%2;dxccpfx=%3"
};

struct SStatMatrix
{
    // NoLogbook: no logbook is open (the logbook has told the user); nothing
    // is built.
    enum EFailure { None, NoLogbook, BandQuery, SizeQuery, CellQuery };
    EFailure failure = None;
    QString stError; // the failed query's error text
    QStringList lstBands; // columns
    QStringList lstModes; // rows
    int iSizeRows = 0; // what the size query counted
    QVector<QVector<SStatMatrixCell>> cells; // [row][column]
    bool bCallSeen = false; // a cell holds the call itself

    bool ok() const { return failure == None; }
    SStatMatrixCell &cell(int iRow, int iCol) { return cells[iRow][iCol]; }
    const SStatMatrixCell &cell(int iRow, int iCol) const { return cells[iRow][iCol]; }
};

// Runs the band, size and cell queries and lays the cells out.
SStatMatrix buildStatMatrix(const SStatMatrixQuery &query,
                            QSqlDatabase db = QSqlDatabase::database(QLatin1String(QSqlDatabase::defaultConnection),
                                                                     false));

// The contest pass: every cell, row by row and column by column, gets the
// bits of the state that stateOf gives for it; cells without QSOs are made
// with count 0 and criteria without a prefix index.
void applyContestStates(SStatMatrix &matrix, const std::function<int(int iRow, int iCol)> &stateOf);

// The cell query's text (the query's filters decide which placeholders
// appear) and its EXPLAIN QUERY PLAN details with the query's values bound,
// for the bench; empty when it cannot run.
QString statMatrixCellSql(const SStatMatrixQuery &query);
QStringList statMatrixCellPlan(const SStatMatrixQuery &query, QSqlDatabase db = QSqlDatabase::database());
