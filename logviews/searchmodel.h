#pragma once

#include <QColor>
#include <QItemDelegate>
#include <QSqlQueryModel>
#include <QStringList>
#include <QVector>

// The columns of the QSO list, in the order of the log's list query
// (CLogDb::queryQsos). The last one holds the record id; the window hides it
// and every action of the window reads the selected QSOs' ids from it.
namespace qsolist {

enum Column {
    ColUtc = 0,
    ColFreqBand = 1,
    ColMode = 2,
    ColSubmode = 3,
    ColCall = 4,
    ColCountry = 5,
    ColName = 10,
    ColQth = 11,
    ColQslSentFlags = 13,
    ColQslRcvdFlags = 14,
    ColDxcc = 20,
    ColItuz = 21,
    ColCqz = 22,
    ColLat = 25,
    ColLon = 26,
    ColQslSentDate = 29,
    ColLoTWQslRcvdDate = 34,
    ColRecId = 38,
    ColumnCount = 39
};

// Criteria flags: one bit per filter key of a criteria string.
enum CriteriaFlag {
    FlagCall = 0x01, // "stcall"
    FlagText = 0x02, // "stext"
    FlagFromDate = 0x04, // "fromdate"
    FlagToDate = 0x08, // "todate"
    FlagMode = 0x10, // "mode"
    FlagBand = 0x20, // "band"
    FlagEntity = 0x40 // "dxccpfx" or "iDxcc"
};

struct SColumn
{
    const char *szTitle;
    int iMarkBits; // criteria flags that mark the column (0: never marked)
};
// The 39 columns: title and marking bits.
extern const SColumn kColumns[ColumnCount];

// The qslFlags bit whose date a date column (29 to 34) shows, and the
// flags column (13 or 14) that holds it; 0 for any other column.
uint dateColumnBit(int iColumn);
int dateColumnFlagsColumn(int iColumn);

// What a cell of the list shows, as a value: the UTC start as a QDateTime,
// the country's name, "Y" where a QSL card picture shows sent or received,
// a QSL date (QDate) only where its flag is set, the DXCC entity and zones
// as numbers (null where the list shows none), the position as the list's
// text; other columns their text. The list paints these, the spreadsheet
// export writes them.
QVariant shownValue(const QModelIndex &index);

} // namespace qsolist

// The QSO list's model: the log's list query, read-only, with translated
// titles, the columns the criteria filter on marked (" * " in the title, a
// colour in the cells), the DXCC column from a fresh look-up of the call,
// and a position per column (user-role header data) for the column organiser.
// GUI thread only.
class CSearchModelDelegate : public QSqlQueryModel
{
    Q_OBJECT
public:
    explicit CSearchModelDelegate(int iCriteriaFlags, QObject *parent = nullptr);
    ~CSearchModelDelegate() override;

    void columnTitles();
    // Reads the order from ini group "searchResultsDlg", key "Columns-order"
    // ("column,position;..."). Kept until the query is set, then stored as
    // user-role header data. Returns true.
    bool loadColumnOrder();

    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    bool canFetchMore(const QModelIndex &parent = QModelIndex()) const override;

    int criteriaFlags() const { return m_iCriteriaFlags; }
    QColor markedColor() const { return m_colorMarked; }
    // Whether the criteria flags mark a column.
    bool isMarked(int iColumn) const;

protected:
    void queryChange() override;

private:
    // Stores the loaded order as header data (once the query gave columns).
    void applyColumnOrder();

    int m_iCriteriaFlags = 0;
    QColor m_colorMarked;
    QStringList m_lstColumnTitles;
    QVector<int> m_vecPositions; // per column; empty: not loaded
    bool m_bStoreTitles = false; // default order: titles as edit-role data too
};

// The QSO list's item delegate: paints time, country, card, zone, DXCC and
// coordinate columns itself and each QSL date only when its flag is set.
// Reads the main window's general settings (flags, coordinate format) at
// every paint.
class CSearchItemDelegate : public QItemDelegate
{
    Q_OBJECT
public:
    explicit CSearchItemDelegate(QObject *parent = nullptr);
    ~CSearchItemDelegate() override;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;

public slots:
    bool helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                   const QModelIndex &index) override;

private:
    // False (nothing drawn) when the picture does not load.
    bool drawCentredPicture(QPainter *painter, const QRect &rect, const QString &stPath) const;
    void drawLeftText(QPainter *painter, const QRect &rect, const QString &stText) const;
};
