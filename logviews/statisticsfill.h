#pragma once

#include <QString>
#include <QStringList>

class CLogDb;
class CLogProgress;
class QStandardItem;
class QStandardItemModel;

// The tables of the statistics window as data: DXCC entities or CQ zones by
// band and mode class, each cell marked confirmed ("C" on red), worked ("W"
// on green) or left empty. The criteria hold only the program's own fixed
// texts, band names and numbers and run as CriteriaSource::Program.
//
// The DXCC (all country) and CQ zone tables are marked from one grouped pass
// over the log (CLogDb::queryBandGroups): a 100,000-QSO log asked once or twice
// per cell took seconds. Each cell shows exactly what markCell finds for
// its criteria. The by-country table, 60 cells, asks per cell.
//
// A fill steps the progress and serves the event loop after every row, so
// the window behind the modal progress dialog repaints. GUI thread, on the
// logbook's default connection.
namespace statfill {

// The mode classes, numbered like CStatistics::StatisticsMode.
enum EModeClass { Mixed = 0, Cw = 1, Phone = 2, Rtty = 3, Digital = 4, DigRtty = 5 };
constexpr int kModeClassCount = 6;

// The condition a mode class adds to the criteria; empty for Mixed.
QString modeClassCondition(int iClass);
// The enumeration key of a class ("MIXED", …, "DIGRTTY").
QString modeClassKey(int iClass);

// The ten band columns, "160m" to "6m".
QStringList statisticsBands();

// "band=%1;iDxcc=%2" or "band=%1;custom=iCqz IN (%2)", with the class's
// condition after a ";" unless it is Mixed.
QString dxccCriteria(const QString &stBand, int iDxcc, int iClass);
QString zoneCriteria(const QString &stBand, int iZone, int iClass);

// Marks the item by what the log holds for the criteria: 'C' when a QSO has
// a QSL or LoTW received date (an eQSL alone does not confirm), else 'W'
// when one matches, else 0 (item untouched). 0 for a null item or empty
// criteria, without a query.
char markCell(CLogDb &log, QStandardItem *pItem, const QString &stCriteria);

// One row per entity of dxccCodeByPrefix (prefix, country, code, CQ and ITU
// zone, the ten bands) and four summary rows.
bool fillDxccAll(CLogDb &log, QStandardItemModel *pModel, int iClass, CLogProgress *pProgress);
// The six mode classes of one entity by band; a code below 1 fills nothing.
bool fillDxccCountry(CLogDb &log, QStandardItemModel *pModel, int iDxcc, CLogProgress *pProgress);
// Zones 1 to 40 by band.
bool fillCqZones(CLogDb &log, QStandardItemModel *pModel, int iClass, CLogProgress *pProgress);

} // namespace statfill
