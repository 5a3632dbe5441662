#pragma once

#include <QTableView>

// A table with a second view laid over its left edge that shows its first N
// shown columns (logical order) and stays in place while the table scrolls
// sideways. Both views share model, delegate, selection, vertical scrolling,
// column widths and row heights; the overlay passes title clicks, clicks,
// double clicks and menu requests on to the table. GUI thread only.
class FreezeTableWidget : public QTableView
{
    Q_OBJECT
public:
    explicit FreezeTableWidget(QWidget *parent = nullptr);
    ~FreezeTableWidget() override;

    // After the table's model, delegate, selection behaviour and menu policy
    // are set (again after every new model).
    void initFrozenView();
    int frozenColumnCount() const { return m_iFrozenColumns; }
    void setFrozenColumnCount(int n);
    void setColumnHiddenSynced(int column, bool hidden);
    void updateFrozenTableGeometry();
    QTableView *frozenView() const { return m_pFrozenTableView; }
    // Width of the overlay: the frozen columns' widths in the table.
    int frozenWidth() const;
    // A frozen column is always in view: the table does not scroll sideways
    // for it, only to its row.
    void scrollTo(const QModelIndex &index, ScrollHint hint = EnsureVisible) override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;

private slots:
    void updateSectionWidth(int logicalIndex, int oldSize, int newSize);
    void updateSectionHeight(int logicalIndex, int oldSize, int newSize);
    void updateSectionsHiddens();

private:
    void copyColumnWidths();
    // Whether the overlay shows the column.
    bool isFrozenColumn(int column) const;

    int m_iFrozenColumns = 5;
    QTableView *m_pFrozenTableView = nullptr;
    bool m_bSyncing = false; // widths and hidden states being copied into the overlay
};
