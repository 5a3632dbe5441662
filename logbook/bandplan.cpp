/*
 * Loads the band plan into two global lists, checks it for contradictions and answers which band a
 * frequency belongs to. reloadBandLists fills both lists and then runs the check, which writes its
 * marks into allBandsList. The look-ups walk that same list from the front, so its ascending
 * startFq order decides which of several matching rows is found.
 */
#include "logbook/bandplan.h"

#include "logbook/logbooklog.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

QList<BandRecord> allBandsList;
QList<BandRecord> activeBandsList;

namespace {
const QLatin1String kAll("ALL");

bool isAll(const BandRecord &r)
{
    return r.modeName == kAll;
}

// inner lies within outer, edges included.
bool liesInside(const BandRecord &inner, const BandRecord &outer)
{
    return outer.startFq <= inner.startFq && inner.startFq <= outer.endFq && outer.startFq <= inner.endFq
           && inner.endFq <= outer.endFq;
}

// Two overall rows of different bands overlap when b's start or end lies
// strictly inside a; bands that only touch do not.
bool overlaps(const BandRecord &a, const BandRecord &b)
{
    return (a.startFq < b.startFq && b.startFq < a.endFq) || (a.startFq < b.endFq && b.endFq < a.endFq);
}
} // namespace

QList<BandRecord> loadBandList(bool bActiveOnly, QSqlDatabase db)
{
    QList<BandRecord> list;
    const QString stSql = QStringLiteral("Select recId, bandName,  modeName, trcvrName, startFq, endFq, defFq, "
                                         "isModified  FROM  tbl_bandsList ")
                          + (bActiveOnly ? QStringLiteral("WHERE isActive=1 ") : QStringLiteral(" "))
                          + QStringLiteral(" ORDER by startFq ");
    QSqlQuery query(db);
    if (!query.exec(stSql)) {
        qCWarning(lcLogbook) << "band plan not read:" << query.lastError().text();
        // The caller cannot tell a failed query from an empty plan; the log line is the sole
        // difference.
        return list;
    }
    while (query.next()) {
        BandRecord r;
        r.recId = query.value(QStringLiteral("recId")).toUInt();
        r.bandName = query.value(QStringLiteral("bandName")).toString();
        r.modeName = query.value(QStringLiteral("modeName")).toString();
        r.trcvrName = query.value(QStringLiteral("trcvrName")).toString();
        r.startFq = query.value(QStringLiteral("startFq")).toUInt();
        r.endFq = query.value(QStringLiteral("endFq")).toUInt();
        r.defFq = query.value(QStringLiteral("defFq")).toUInt();
        r.isModified = query.value(QStringLiteral("isModified")).toBool();
        r.isActive = true;
        list.append(r);
    }
    return list;
}

void reloadBandLists()
{
    // Fresh records arrive with errorFlag 0, which is how old marks disappear, since
    // validateBandPlan sets flags but does not clear them. The records in activeBandsList stay
    // unmarked; bandErrorFlag finds the mark by recId.
    allBandsList = loadBandList(false);
    activeBandsList = loadBandList(true);
    validateBandPlan();
}

bool findBandByFrequency(double dFqKHz, BandRecord &out, bool bAllOnly)
{
    out = BandRecord();
    bool bFound = false;
    for (const BandRecord &r : qAsConst(allBandsList)) {
        // With the upper edge left out, a frequency on the border of two touching rows belongs to
        // the higher one: 14350 is not in 14000 to 14350.
        if (!(double(r.startFq) <= dFqKHz && dFqKHz < double(r.endFq)))
            continue;
        if (bAllOnly) {
            if (isAll(r)) {
                out = r;
                return true;
            }
            continue;
        }
        // With an ALL row of 14000 to 14350 followed by a CW row of 14000 to 14070, 14030 first
        // takes the ALL row and then the CW row, while 14200 keeps the ALL row.
        out = r;
        bFound = true;
        if (!isAll(r))
            break; // a row of its own mode wins; ALL rows let the walk go on
    }
    return bFound;
}

QString bandNameForFrequency(quint32 uiFqHz, const QString &stMode)
{
    // Edges in 64-bit: band plans above 4.29 GHz must not wrap around onto
    // lower frequencies.
    const quint64 f = uiFqHz;
    for (const BandRecord &r : qAsConst(allBandsList)) {
        // In 32 bits an edge of 5650000 kHz would become 1355032704 Hz instead of 5650000000. An
        // ALL row that comes first wins here even if a row of the mode follows.
        if (quint64(r.startFq) * 1000u <= f && f <= quint64(r.endFq) * 1000u && (r.modeName == stMode || isAll(r)))
            return r.bandName;
    }
    return QString();
}

int bandErrorFlag(quint32 uiRecId)
{
    for (const BandRecord &r : qAsConst(allBandsList)) {
        if (r.recId == uiRecId)
            return r.errorFlag;
    }
    return 0;
}

QList<BandRecord> validateBandPlan()
{
    QList<BandRecord> bad;
    // The flag is set before the copy is taken, so the returned records carry it too.
    auto mark = [&bad](BandRecord &r) {
        r.errorFlag = 1;
        bad.append(r);
    };
    const int n = allBandsList.size();
    for (int i = 0; i < n; ++i) {
        BandRecord &a = allBandsList[i];
        if (a.startFq > a.endFq || a.defFq < a.startFq || a.defFq > a.endFq) {
            mark(a); // a row broken in itself is not compared with others
            continue;
        }
        for (int j = i + 1; j < n; ++j) {
            BandRecord &b = allBandsList[j];
            bool bConflict = false;
            // Within one band, two rows of the same mode are duplicates and both are marked. A
            // named mode must lie inside the band's ALL row, and if it does not, the mode row is
            // marked, not the ALL row. Two different named modes may overlap freely.
            if (a.bandName == b.bandName) {
                if (a.modeName == b.modeName) {
                    mark(a);
                    mark(b);
                    bConflict = true;
                } else if (isAll(a) && !isAll(b)) {
                    if (!liesInside(b, a)) {
                        mark(b);
                        bConflict = true;
                    }
                } else if (isAll(b) && !isAll(a)) {
                    if (!liesInside(a, b)) {
                        mark(a);
                        bConflict = true;
                    }
                }
            } else if (isAll(a) && isAll(b) && overlaps(a, b)) {
                mark(a);
                mark(b);
                bConflict = true;
            }
            if (bConflict)
                break; // the first conflict ends A's comparisons
        }
    }
    return bad;
}
