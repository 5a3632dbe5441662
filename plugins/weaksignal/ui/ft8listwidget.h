#pragma once

// The decode list of the FT8 main window (used twice: all decodes and the
// own QSO's messages). Beside every row it keeps the row's colour record,
// which its delegate paints behind the text: the whole row, then up to three
// call-sign segments by their pixel edges. It keeps the newest maxRows rows,
// follows new rows to the bottom while nobody looks at it (the mouse outside,
// no keyboard focus), remembers the last press (the main window finds the
// word under the mouse with it) and draws a red frame while the mouse is
// over it. Rows are only appended at the end, trimmed from the front and
// cleared together with their records, so rows and records stay aligned.
//
// GUI thread only.

#include "plugins/weaksignal/ui/ft8rowcolours.h"

#include <QColor>
#include <QFont>
#include <QItemDelegate>
#include <QList>
#include <QListWidget>
#include <QMetaObject>
#include <QPoint>

class FT8V2_DrawItemDelegate : public QItemDelegate
{
    Q_OBJECT

public:
    using QItemDelegate::QItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    // Off while the owning list frees the records.
    bool paintEnabled = true;
    // One record per list row, in row order.
    QList<FT8V2_RowColours> rowRecords;
};

class FT8V2_ListWidget : public QListWidget
{
    Q_OBJECT

public:
    explicit FT8V2_ListWidget(QWidget *parent = nullptr);
    ~FT8V2_ListWidget() override;

    // Appends a row with its colour record (copied); outside the mouse
    // trims to maxRows and, unless focused, scrolls to the bottom.
    void AddRow(const QString &text, const FT8V2_RowColours &record);
    void AddPlainRow(const QString &text);
    // Every row and record.
    void Clear();
    // A font other than the one in use goes to every row and the list.
    void SetFont(const QFont &font);

    int maxRows = 500;
    bool autoScroll = true;
    QColor frameColour {Qt::transparent};
    // Given to the rows added next; an invalid colour leaves the default.
    QColor textColour;
    QColor backgroundColour;
    bool mouseInside = false;
    // Viewport coordinates.
    QPoint lastPress {0, 0};
    QMetaObject::Connection scrollBarConnection;
    FT8V2_DrawItemDelegate *delegate = nullptr;
    QFont rowFont;

signals:
    void OnMouseEnter();
    void OnMouseLeave();

public slots:
    void slotOnVerticalScrollbarRangeChanged(int min, int max);

protected:
    // A mode's own delegate (a subclass of the shared one), created with
    // this list as its parent by the caller, in place of the shared one.
    FT8V2_ListWidget(QWidget *parent, FT8V2_DrawItemDelegate *(*makeDelegate)(QObject *parent));

    void mousePressEvent(QMouseEvent *event) override;
    void enterEvent(QEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
};
