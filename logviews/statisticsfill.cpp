/*
 * Fills item models with worked and confirmed marks per band. Marks are found in two ways:
 * criteriaMark asks the log for one cell's criteria, while CMarkTable collects a whole table in
 * one grouped pass and is then only looked up. Both build on the same mode conditions and the same
 * confirmation test, and they must go on agreeing, so a change to one way belongs in the other
 * too. The fills add to the model without clearing it, and they accept a null progress.
 */
#include "logviews/statisticsfill.h"

#include "country/countrylist.h"
#include "country/dxccdatabase.h"
#include "logbook/logdb.h"
#include "logbook/logprogress.h"

#include <QCoreApplication>
#include <QHash>
#include <QSqlQuery>
#include <QStandardItem>
#include <QStandardItemModel>

namespace statfill {

namespace {

// The order fixes the band columns. The names serve as column titles, as criteria values and as
// lookup keys, so they must match the log's band names exactly, including case.
const char *const kBands[] = {"160m", "80m", "40m", "30m", "20m", "17m", "15m", "12m", "10m", "6m"};

// Indexed by the mode class number, so the order must follow CStatistics::StatisticsMode. DIGRTTY
// differs from DIGITAL only in leaving RTTY in. A QSO whose stMode is NULL falls in neither, since
// NOT IN is not true for NULL.
const struct
{
    const char *szKey;
    const char *szCondition;
} kModeClasses[kModeClassCount] = {
    {"MIXED", ""},
    {"CW", "mode=CW"},
    {"PHONE", "custom=stMode IN ('SSB', 'FM', 'AM')"},
    {"RTTY", "mode=RTTY"},
    {"DIGITAL", "custom=stMode NOT IN ('CW', 'RTTY', 'SSB', 'FM', 'AM')"},
    {"DIGRTTY", "custom=stMode NOT IN ('CW', 'SSB', 'FM', 'AM')"},
};

// A QSO confirms its cell with a paper or LoTW QSL received; an eQSL alone
// does not.
const char kConfirmed[] = "(qslRecv IS NOT NULL OR loTWQslRecv IS NOT NULL)";

// 'C', 'W' or 0 for the criteria, by at most two queries.
char criteriaMark(CLogDb &log, const QString &stCriteria)
{
    // The confirmed query comes first: a hit settles the cell with one query, as a confirmed QSO
    // is also a worked one. Only a miss needs the second query, without the extra condition.
    if (!log.selectRecIds(stCriteria + QLatin1String(";custom=") + QLatin1String(kConfirmed),
                          CLogDb::CriteriaSource::Program)
             .isEmpty())
        return 'C';
    return log.selectRecIds(stCriteria, CLogDb::CriteriaSource::Program).isEmpty() ? 0 : 'W';
}

QString withClass(const QString &stCriteria, int iClass)
{
    // An empty condition adds nothing, not even the separator, so MIXED covers all modes.
    const QString stCondition = modeClassCondition(iClass);
    return stCondition.isEmpty() ? stCriteria : stCriteria + QLatin1Char(';') + stCondition;
}

QStandardItem *centred(const QString &stText)
{
    auto *pItem = new QStandardItem(stText);
    pItem->setTextAlignment(Qt::AlignCenter);
    return pItem;
}

// Steps the bar and lets the window repaint behind the modal dialog.
void rowDone(CLogProgress *pProgress, int iDone)
{
    if (pProgress)
        pProgress->setValue(iDone);
    QCoreApplication::processEvents();
}

void startProgress(CLogProgress *pProgress, int iMaximum)
{
    if (pProgress)
        pProgress->setProgressData(0, iMaximum, 1);
}

// With no mark the item stays as it is: a new one stays blank, one marked earlier keeps its text
// and colours.
void showMark(QStandardItem *pItem, char cMark)
{
    if (cMark == 0)
        return;
    pItem->setText(QString(QLatin1Char(cMark)));
    pItem->setForeground(QBrush(Qt::darkBlue));
    pItem->setBackground(QBrush(cMark == 'C' ? Qt::red : Qt::green));
    pItem->setTextAlignment(Qt::AlignCenter);
}

// The marks of a whole table at once, by band name and value of one column
// (the entity or the CQ zone), for one mode class: a single grouped pass
// over the log in place of one or two queries per cell. A cell is 'C' when
// one of its QSOs is confirmed, 'W' when it has QSOs, else absent: what
// markCell finds for that cell's criteria.
class CMarkTable
{
public:
    CMarkTable(CLogDb &log, const char *szColumn, int iClass)
    {
        // The alias t1 has to match the one queryBandGroups gives the log table. Its rows are read
        // as band, column value and a confirmed flag.
        const QString stColumn = QStringLiteral("t1.") + QLatin1String(szColumn);
        QSqlQuery q = log.queryBandGroups(modeClassCondition(iClass), stColumn, QLatin1String(kConfirmed));
        while (q.next()) {
            // The cell criteria compare the column with a number: a value
            // stored as text or as a fraction never equals one.
            const QVariant v = q.value(1);
            if (v.userType() != QMetaType::LongLong && v.userType() != QMetaType::Int)
                continue;
            // Band and number together form the key. Two groups with the same key would not be
            // merged; the later one would replace the earlier.
            m_marks.insert({q.value(0).toString(), v.toLongLong()}, q.value(2).toInt() != 0 ? 'C' : 'W');
        }
    }
    // A pair that is not in the table gives 0, the same answer criteriaMark has for a cell without
    // QSOs.
    char mark(const QString &stBand, qint64 iValue) const { return m_marks.value({stBand, iValue}, 0); }

private:
    QHash<QPair<QString, qint64>, char> m_marks;
};

// One row of band cells marked by markOf(band); answers the marks.
template <typename F> QVector<char> fillBandCells(QStandardItemModel *pModel, int iRow, int iFirstCol, F markOf)
{
    // Each band gets an item even without a mark, so the row has no gaps. The marks are returned
    // in band order for callers that add them up.
    const QStringList lBands = statisticsBands();
    QVector<char> marks(lBands.size(), 0);
    for (int b = 0; b < lBands.size(); ++b) {
        auto *pItem = new QStandardItem();
        marks[b] = markOf(lBands.at(b));
        showMark(pItem, marks[b]);
        pModel->setItem(iRow, iFirstCol + b, pItem);
    }
    return marks;
}

} // namespace

// A class out of range gives an empty condition and so counts all modes, just like MIXED.
QString modeClassCondition(int iClass)
{
    if (iClass < 0 || iClass >= kModeClassCount)
        return QString();
    return QLatin1String(kModeClasses[iClass].szCondition);
}

QString modeClassKey(int iClass)
{
    if (iClass < 0 || iClass >= kModeClassCount)
        return QString();
    return QLatin1String(kModeClasses[iClass].szKey);
}

QStringList statisticsBands()
{
    QStringList l;
    for (const char *sz : kBands)
        l.append(QLatin1String(sz));
    return l;
}

// Band 20m, entity 230 and class 1 give "band=20m;iDxcc=230;mode=CW".
QString dxccCriteria(const QString &stBand, int iDxcc, int iClass)
{
    return withClass(QStringLiteral("band=%1;iDxcc=%2").arg(stBand).arg(iDxcc), iClass);
}

// The zone is a custom condition, so with class 2 the criteria hold two of them:
// "band=20m;custom=iCqz IN (14);custom=stMode IN ('SSB', 'FM', 'AM')".
QString zoneCriteria(const QString &stBand, int iZone, int iClass)
{
    return withClass(QStringLiteral("band=%1;custom=iCqz IN (%2)").arg(stBand).arg(iZone), iClass);
}

char markCell(CLogDb &log, QStandardItem *pItem, const QString &stCriteria)
{
    // Empty criteria would name no cell at all, so they are refused before a query is made.
    if (!pItem || stCriteria.isEmpty())
        return 0;
    const char cMark = criteriaMark(log, stCriteria);
    showMark(pItem, cMark);
    return cMark;
}

bool fillDxccAll(CLogDb &log, QStandardItemModel *pModel, int iClass, CLogProgress *pProgress)
{
    if (!pModel)
        return false;
    const QStringList lBands = statisticsBands();
    QStringList lHeader {QStringLiteral("Pfx"), QStringLiteral("Country"), QStringLiteral("DXCC"),
                         QStringLiteral("CQZ"), QStringLiteral("ITUZ")};
    lHeader += lBands;
    pModel->setHorizontalHeaderLabels(lHeader);
    // The map is sorted by its key, so the rows come in prefix order.
    const QMap<QString, qint32> entities = dxccCodeByPrefix();
    startProgress(pProgress, entities.size());
    QVector<int> vWorked(lBands.size(), 0), vConfirmed(lBands.size(), 0);
    int nWorked = 0, nConfirmed = 0;
    // Built once, ahead of the loop: the rows below need no further log query, however many
    // entities there are.
    const CMarkTable table(log, "iDxcc", iClass);
    int iRow = 0;
    for (auto it = entities.constBegin(); it != entities.constEnd(); ++it, ++iRow) {
        const qint32 iCode = it.value();
        const DxccPrefixEntry &entry = dxccPrefixRecordOfEntity(iCode);
        const int iWaz = entry.m_cWaz, iItu = entry.m_cItu; // copied: the entry is shared
        pModel->setItem(iRow, 0, new QStandardItem(it.key()));
        pModel->setItem(iRow, 1, new QStandardItem(countryNameByDxccCode(iCode)));
        pModel->setItem(iRow, 2, centred(QString::number(iCode)));
        pModel->setItem(iRow, 3, centred(QString::number(iWaz)));
        pModel->setItem(iRow, 4, centred(QString::number(iItu)));
        const QVector<char> marks =
            fillBandCells(pModel, iRow, 5, [&](const QString &stBand) { return table.mark(stBand, iCode); });
        // Adds the row to the totals, where confirmed counts as worked too. With 'W' on 80m and
        // 'C' on 20m, vWorked rises for both bands and vConfirmed for 20m only; cRow ends as 'C',
        // so the entity adds one to nWorked and one to nConfirmed. A later 'W' does not lower a
        // 'C'.
        char cRow = 0;
        for (int b = 0; b < marks.size(); ++b) {
            if (marks.at(b) == 'C') {
                ++vConfirmed[b];
                ++vWorked[b];
                cRow = 'C';
            } else if (marks.at(b) == 'W') {
                ++vWorked[b];
                if (cRow == 0)
                    cRow = 'W';
            }
        }
        nConfirmed += cRow == 'C' ? 1 : 0;
        nWorked += cRow != 0 ? 1 : 0;
        rowDone(pProgress, iRow + 1);
    }
    // The totals follow directly below the last entity: two rows with one figure per band, then
    // two with a single figure in column 2. An entity worked on three bands counts three times
    // across the band totals but once in "Countries Worked".
    const int n = iRow;
    pModel->setItem(n, 1, new QStandardItem(QStringLiteral("All time Worked")));
    pModel->setItem(n + 1, 1, new QStandardItem(QStringLiteral("All time Confirmed")));
    for (int b = 0; b < lBands.size(); ++b) {
        pModel->setItem(n, 5 + b, new QStandardItem(QString::number(vWorked.at(b))));
        pModel->setItem(n + 1, 5 + b, new QStandardItem(QString::number(vConfirmed.at(b))));
    }
    pModel->setItem(n + 2, 1, new QStandardItem(QStringLiteral("Countries Worked")));
    pModel->setItem(n + 2, 2, new QStandardItem(QString::number(nWorked)));
    pModel->setItem(n + 3, 1, new QStandardItem(QStringLiteral("Countries Confirmed")));
    pModel->setItem(n + 3, 2, new QStandardItem(QString::number(nConfirmed)));
    return true;
}

bool fillDxccCountry(CLogDb &log, QStandardItemModel *pModel, int iDxcc, CLogProgress *pProgress)
{
    // DXCC codes start at 1 here, so the -1 of an empty selection is turned away before the model
    // is touched.
    if (!pModel || iDxcc < 1)
        return false;
    pModel->setHorizontalHeaderLabels(statisticsBands());
    startProgress(pProgress, kModeClassCount);
    for (int iClass = 0; iClass < kModeClassCount; ++iClass) {
        pModel->setVerticalHeaderItem(iClass, new QStandardItem(modeClassKey(iClass)));
        // Asks the log cell by cell, since the mode class changes with the row and a CMarkTable
        // holds just one class. With ten bands that is at most twenty queries a row.
        fillBandCells(pModel, iClass, 0,
                      [&](const QString &stBand) { return criteriaMark(log, dxccCriteria(stBand, iDxcc, iClass)); });
        rowDone(pProgress, iClass + 1);
    }
    return true;
}

bool fillCqZones(CLogDb &log, QStandardItemModel *pModel, int iClass, CLogProgress *pProgress)
{
    if (!pModel)
        return false;
    pModel->setHorizontalHeaderLabels(statisticsBands());
    constexpr int kZones = 40;
    startProgress(pProgress, kZones);
    const CMarkTable table(log, "iCqz", iClass);
    // Zones count from 1 and rows from 0: zone 14 goes to row 13. Values outside 1 to 40 may be in
    // the mark table but are not looked up.
    for (int iZone = 1; iZone <= kZones; ++iZone) {
        pModel->setVerticalHeaderItem(iZone - 1, new QStandardItem(QStringLiteral("Zone %1").arg(iZone)));
        fillBandCells(pModel, iZone - 1, 0, [&](const QString &stBand) { return table.mark(stBand, iZone); });
        rowDone(pProgress, iZone);
    }
    return true;
}

} // namespace statfill
