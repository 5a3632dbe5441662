#pragma once

#include <QItemDelegate>
#include <QPixmap>

// The band plan table's cells: drawn like raised buttons (sunken when
// selected), the text red for rows the band plan check marks invalid and
// yellow for rows the operator changed; the mode column keeps the
// standard look. Edits a cell with a frameless line edit (a drop-down list
// for the mode column).
class CBandMapDelegate : public QItemDelegate
{
    Q_OBJECT
public:
    // The model's columns.
    enum Column { RecId = 0, BandName, ModeName, TrcvrName, StartFq, EndFq, DefFq, IsActive, IsModified };

    explicit CBandMapDelegate(QObject *parent = nullptr);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;

    static QColor invalidColor();
    static QColor modifiedColor();
    // The cell's background, edges and text, in the given text colour.
    static void paintCell(QPainter *painter, const QStyleOptionViewItem &option, const QString &stText,
                          const QColor *pTextColor);
};

// The short list of bands (columns recId, isActive, bandName, startFq,
// endFq, defFq): the same cells, and in the "Active" column an ok picture
// for an active band, an error picture for an inactive one.
class CShortBandMapDelegate : public QItemDelegate
{
    Q_OBJECT
public:
    explicit CShortBandMapDelegate(QObject *parent = nullptr);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    QPixmap m_active;
    QPixmap m_inactive;
};
