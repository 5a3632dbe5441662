/*
 * Builds SQL text that maps a frequency in Hz to a band, with the operator's band plan asked first
 * and the ADIF table second. qsoBandSql gives an expression that names the band and reads the plan
 * inside the query; bandConditionSql gives a filter for one band from plan rows the caller passes
 * in. Both assemble strings and run no query. The column text goes in unquoted, so it must be a
 * valid SQL expression.
 */
#include "logbook/adifbands.h"

#include <QStringList>

namespace {

struct AdifBandRange
{
    const char *szName;
    // 64 bits are needed: from the 6cm row on, the edges exceed 4294967295, the largest unsigned
    // 32-bit value.
    quint64 uiLowHz;
    quint64 uiHighHz;
};

// The ADIF band enumeration (lower and upper edge in Hz, both included).
const AdifBandRange kAdifBands[] = {
    {"2190m", 135700, 137800},
    {"630m", 472000, 479000},
    {"560m", 501000, 504000},
    {"160m", 1800000, 2000000},
    {"80m", 3500000, 4000000},
    {"60m", 5060000, 5450000},
    {"40m", 7000000, 7300000},
    {"30m", 10100000, 10150000},
    {"20m", 14000000, 14350000},
    {"17m", 18068000, 18168000},
    {"15m", 21000000, 21450000},
    {"12m", 24890000, 24990000},
    {"10m", 28000000, 29700000},
    {"8m", 40000000, 45000000},
    {"6m", 50000000, 54000000},
    {"5m", 54000001, 69900000},
    {"4m", 70000000, 71000000},
    {"2m", 144000000, 148000000},
    {"1.25m", 222000000, 225000000},
    {"70cm", 420000000, 450000000},
    {"33cm", 902000000, 928000000},
    {"23cm", 1240000000, 1300000000},
    {"13cm", 2300000000, 2450000000},
    {"9cm", 3300000000, 3500000000},
    {"6cm", 5650000000, 5925000000},
    {"3cm", 10000000000, 10500000000},
    {"1.25cm", 24000000000, 24250000000},
    {"6mm", 47000000000, 47200000000},
    {"4mm", 75500000000, 81000000000},
    {"2.5mm", 119980000000, 123000000000},
    {"2mm", 134000000000, 149000000000},
    {"1mm", 241000000000, 250000000000},
    {"submm", 300000000000, 7500000000000},
};

} // namespace

// Dividing by 1000.0 keeps fractions: 14350500 Hz becomes 14350.5 kHz and lies outside a plan row
// ending at 14350, while whole-number division would give 14350 and match.
QString qsoBandSql(const QString &stFreqColumn)
{
    // The plan's rows are in kHz; comparing them with the frequency in kHz
    // lets the (modeName, startFq) index find the rows.
    const QString stKHz = QStringLiteral("(%1 / 1000.0)").arg(stFreqColumn);
    QStringList lCases;
    for (const AdifBandRange &band : kAdifBands)
        lCases << QStringLiteral("WHEN %1 BETWEEN %2 AND %3 THEN '%4'")
                      .arg(stFreqColumn)
                      .arg(band.uiLowHz)
                      .arg(band.uiHighHz)
                      .arg(QLatin1String(band.szName));
    // The CASE has no ELSE, which is what yields NULL outside both sources. The two-argument arg()
    // fills both places in one pass, so inserted text is not searched for markers again.
    return QStringLiteral("coalesce((SELECT b.bandName FROM tbl_bandsList AS b WHERE b.modeName = 'ALL' AND "
                          "b.startFq <= %1 AND %1 <= b.endFq ORDER BY b.startFq LIMIT 1), CASE %2 END)")
        .arg(stKHz, lCases.join(QLatin1Char(' ')));
}

QString bandConditionSql(const QString &stFreqColumn, const QString &stBand, const QVector<PlanBandRange> &plan)
{
    const auto between = [&stFreqColumn](quint64 uiLow, quint64 uiHigh) {
        return QStringLiteral("%1 BETWEEN %2 AND %3").arg(stFreqColumn).arg(uiLow).arg(uiHigh);
    };
    QStringList lParts;
    for (const PlanBandRange &row : plan) {
        if (row.stName == stBand)
            lParts << between(row.uiLowHz, row.uiHighHz);
    }
    for (const AdifBandRange &band : kAdifBands) {
        if (stBand != QLatin1String(band.szName))
            continue;
        // Plan rows of whatever name take their part out of the ADIF range. With a 6m row of
        // 50000000 to 50200000, 50313000 fails that row but passes the ADIF part, as it is within
        // 50000000 to 54000000 and not in the row.
        QStringList lPlanned;
        for (const PlanBandRange &row : plan) {
            if (row.uiLowHz <= band.uiHighHz && band.uiLowHz <= row.uiHighHz)
                lPlanned << between(row.uiLowHz, row.uiHighHz);
        }
        QString stAdif = between(band.uiLowHz, band.uiHighHz);
        if (!lPlanned.isEmpty())
            stAdif += QStringLiteral(" AND NOT (") + lPlanned.join(QStringLiteral(" OR ")) + QLatin1Char(')');
        lParts << QLatin1Char('(') + stAdif + QLatin1Char(')');
    }
    // An unknown band needs a false condition; empty parentheses would be an SQL syntax error.
    if (lParts.isEmpty())
        return QStringLiteral("(0)");
    return QLatin1Char('(') + lParts.join(QStringLiteral(" OR ")) + QLatin1Char(')');
}
