#pragma once

#include <QString>
#include <QVector>

// The bands of the ADIF band enumeration (a table in adifbands.cpp, their
// edges in Hz): a QSO whose frequency lies in no "ALL" row of the
// operator's band plan takes its band from there, so a plan that leaves a
// part of a band out (a 6 m row that ends at 50.2 MHz) loses no QSO from
// exports, statistics and band filters.

// The band of a QSO as an SQL expression over a frequency column in Hz
// (such as "t1.frTx"): the first "ALL" row of tbl_bandsList that holds it
// (edges included, the plan in kHz), else its ADIF band, else NULL. It needs
// no join, so every QSO keeps its row in a query.
QString qsoBandSql(const QString &stFreqColumn);

// A whole-band ("ALL") row of the band plan, its edges in Hz.
struct PlanBandRange
{
    QString stName;
    quint64 uiLowHz = 0;
    quint64 uiHighHz = 0;
};

// The condition "the QSO is on stBand" over a frequency column in Hz, for
// the given "ALL" rows of the plan: inside one of stBand's rows, or inside
// the ADIF range of stBand and in no row of the plan. The same bands as
// qsoBandSql as long as the plan's "ALL" rows do not overlap (the band plan
// check marks rows that do), but plain comparisons of the column: a filter
// over a whole log costs a tenth. "(0)" for a band that has neither.
QString bandConditionSql(const QString &stFreqColumn, const QString &stBand, const QVector<PlanBandRange> &plan);
