#include "logviews/statisticsfill.h"

#include "country/countrylist.h"
#include "country/dxccdatabase.h"
#include "logbook/logdb.h"
#include "logbook/logprogress.h"

#include <QCoreApplication>
#include <QStandardItem>
#include <QStandardItemModel>

namespace statfill {

namespace {

const char *const kBands[] = {"160m", "80m", "40m", "30m", "20m", "17m", "15m", "12m", "10m", "6m"};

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

const char kConfirmed[] = ";custom=(qslRecv IS NOT NULL OR loTWQslRecv IS NOT NULL)";

QString withClass(const QString &stCriteria, int iClass)
{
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

// One row of band cells of criteria made by criteriaOf; answers the marks.
template <typename F>
QVector<char> fillBandCells(CLogDb &log, QStandardItemModel *pModel, int iRow, int iFirstCol, F criteriaOf)
{
    const QStringList lBands = statisticsBands();
    QVector<char> marks(lBands.size(), 0);
    for (int b = 0; b < lBands.size(); ++b) {
        auto *pItem = new QStandardItem();
        marks[b] = markCell(log, pItem, criteriaOf(lBands.at(b)));
        pModel->setItem(iRow, iFirstCol + b, pItem);
    }
    return marks;
}

} // namespace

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

QString dxccCriteria(const QString &stBand, int iDxcc, int iClass)
{
    return withClass(QStringLiteral("band=%1;iDxcc=%2").arg(stBand).arg(iDxcc), iClass);
}

QString zoneCriteria(const QString &stBand, int iZone, int iClass)
{
    return withClass(QStringLiteral("band=%1;custom=iCqz IN (%2)").arg(stBand).arg(iZone), iClass);
}

char markCell(CLogDb &log, QStandardItem *pItem, const QString &stCriteria)
{
    if (!pItem || stCriteria.isEmpty())
        return 0;
    char cMark = 0;
    if (!log.selectRecIds(stCriteria + QLatin1String(kConfirmed), CLogDb::CriteriaSource::Program).isEmpty())
        cMark = 'C';
    else if (!log.selectRecIds(stCriteria, CLogDb::CriteriaSource::Program).isEmpty())
        cMark = 'W';
    if (cMark == 0)
        return 0;
    pItem->setText(QString(QLatin1Char(cMark)));
    pItem->setForeground(QBrush(Qt::darkBlue));
    pItem->setBackground(QBrush(cMark == 'C' ? Qt::red : Qt::green));
    pItem->setTextAlignment(Qt::AlignCenter);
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
    const QMap<QString, qint32> entities = dxccCodeByPrefix();
    startProgress(pProgress, entities.size());
    QVector<int> vWorked(lBands.size(), 0), vConfirmed(lBands.size(), 0);
    int nWorked = 0, nConfirmed = 0;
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
        const QVector<char> marks = fillBandCells(
            log, pModel, iRow, 5, [&](const QString &stBand) { return dxccCriteria(stBand, iCode, iClass); });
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
    if (!pModel || iDxcc < 1)
        return false;
    pModel->setHorizontalHeaderLabels(statisticsBands());
    startProgress(pProgress, kModeClassCount);
    for (int iClass = 0; iClass < kModeClassCount; ++iClass) {
        pModel->setVerticalHeaderItem(iClass, new QStandardItem(modeClassKey(iClass)));
        fillBandCells(log, pModel, iClass, 0,
                      [&](const QString &stBand) { return dxccCriteria(stBand, iDxcc, iClass); });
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
    for (int iZone = 1; iZone <= kZones; ++iZone) {
        pModel->setVerticalHeaderItem(iZone - 1, new QStandardItem(QStringLiteral("Zone %1").arg(iZone)));
        fillBandCells(log, pModel, iZone - 1, 0,
                      [&](const QString &stBand) { return zoneCriteria(stBand, iZone, iClass); });
        rowDone(pProgress, iZone);
    }
    return true;
}

} // namespace statfill
