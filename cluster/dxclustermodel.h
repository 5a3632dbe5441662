#pragma once

#include "cluster/kovdxdata.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QIcon>
#include <QList>
#include <QStyledItemDelegate>

#include <functional>

// The spot table of the cluster panel: seven columns (state, call,
// spotter, frequency, time, info, country), one row per spot copy the
// panel appends. The sort column and direction are shared by every model
// of the process and survive reloads. GUI thread only.
class CDxClusterModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Column { ColState = 0, ColCall, ColSpotter, ColFq, ColTime, ColInfo, ColCountry, ColCount };

    explicit CDxClusterModel(QObject *parent = nullptr);
    ~CDxClusterModel() override;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    void setTextColor(const QColor &color) { m_textColor = color; }
    QColor textColor() const { return m_textColor; }
    // Emits nothing: the caller brackets the change with a model reset.
    void clearSpots() { m_spots.clear(); }
    void appendSpot(const CKovDxData &spot) { m_spots.append(spot); }
    QList<CKovDxData> &spots() { return m_spots; }
    const QList<CKovDxData> &spots() const { return m_spots; }
    // A copy of the row's spot; a default record outside the list.
    CKovDxData spotAt(int iRow) const;
    // The row's spot itself; nullptr outside the list.
    const CKovDxData *rowSpot(int iRow) const;
    // Sorts in place by the shared column and direction.
    void sortSpots();
    // Drops the rows the predicate names, keeping the others' order.
    // Emits nothing, like clearSpots.
    void removeSpotsIf(const std::function<bool(const CKovDxData &)> &remove);
    // Sorts and tells the views that every row may have changed.
    void sortAndReset()
    {
        beginResetModel();
        sortSpots();
        endResetModel();
    }
    // Column 0 index of the first row with the spot's id; invalid for an
    // invalid spot or when no row matches.
    QModelIndex indexOfSpot(const CKovDxData &spot) const;

    // The same column again flips the direction; another column sorts
    // ascending by it.
    static void setSortColumn(int iColumn);
    static int sortColumn() { return s_iSortColumn; }
    static bool sortAscending() { return s_bSortAscending; }
    // Whether a sorts before b in the shared column and direction: a strict
    // weak order, ties by id (higher first), so any sort may use it.
    static bool lessThan(const CKovDxData &a, const CKovDxData &b);
    // The place of a state in the table's order, first to last: new
    // multiplier, new country, new QSO, worked before, out of the rules,
    // unknown.
    static int stateRank(int iState);

    int m_iLastSeenId = 0; // rows with a higher spot id get the new-spot shade
    int m_iHighestId = 0; // highest id of the contents; kept by the panel
    bool m_bHighlight = false; // the new-spot shade is on (from the second fill on)

private:
    QIcon iconOfState(int iState) const;

    QColor m_textColor {255, 255, 0};
    QList<CKovDxData> m_spots;
    QIcon m_iconBefore;
    QIcon m_iconNew;
    QIcon m_iconMult;
    QIcon m_iconDxcc;
    QIcon m_iconOther;

    static int s_iSortColumn;
    static bool s_bSortAscending;
};

// Paints every cell of the spot table: the state and call columns on
// their background colour, the selected state cell framed, the text of
// the other columns 4 px from the left in the model's text colour (RBN
// spots in the palette's). Holds no state.
class CBackgroundDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};
