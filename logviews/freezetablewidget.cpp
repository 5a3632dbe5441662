/*
 * Keeps a second table view in step with the table it lies on, so that the first shown columns
 * stay put during sideways scrolling. The constructor wires the two views together, and
 * initFrozenView then gives the overlay the table's model, delegate and selection. The table's own
 * hidden states and widths are the source: updateSectionsHiddens and copyColumnWidths carry them
 * over, and updateFrozenTableGeometry fits the overlay to the result. m_bSyncing marks such
 * copying, so that the size reports it causes are not taken for resizes by the user. Painting,
 * scrolling and cursor movement are adapted to the strip the overlay covers.
 */
#include "logviews/freezetablewidget.h"

#include <QHeaderView>
#include <QPaintEvent>
#include <QScrollBar>

FreezeTableWidget::FreezeTableWidget(QWidget *parent) : QTableView(parent), m_pFrozenTableView(new QTableView(this))
{
    m_pFrozenTableView->setSortingEnabled(true);
    // Both headers report to the same slot, which looks at the sender to tell them apart.
    connect(horizontalHeader(), &QHeaderView::sectionResized, this, &FreezeTableWidget::updateSectionWidth);
    connect(m_pFrozenTableView->horizontalHeader(), &QHeaderView::sectionResized, this,
            &FreezeTableWidget::updateSectionWidth);
    // Rows resized in the table are resized in the overlay too.
    connect(verticalHeader(), &QHeaderView::sectionResized, this, &FreezeTableWidget::updateSectionHeight);
    connect(m_pFrozenTableView->horizontalHeader(), SIGNAL(sectionClicked(int)), horizontalHeader(),
            SIGNAL(sectionClicked(int)));
    // The two scroll bars drive each other. This ends by itself, because setValue emits
    // valueChanged only when the value really changes.
    connect(m_pFrozenTableView->verticalScrollBar(), &QAbstractSlider::valueChanged, verticalScrollBar(),
            &QAbstractSlider::setValue);
    connect(verticalScrollBar(), &QAbstractSlider::valueChanged, m_pFrozenTableView->verticalScrollBar(),
            &QAbstractSlider::setValue);
    connect(m_pFrozenTableView, SIGNAL(doubleClicked(const QModelIndex &)), this,
            SIGNAL(doubleClicked(const QModelIndex &)));
    // The point is passed on unchanged, so it is in the overlay's coordinates, not the table's.
    connect(m_pFrozenTableView, SIGNAL(customContextMenuRequested(const QPoint &)), this,
            SIGNAL(customContextMenuRequested(const QPoint &)));
    connect(m_pFrozenTableView, SIGNAL(clicked(const QModelIndex &)), this, SIGNAL(clicked(const QModelIndex &)));
}

FreezeTableWidget::~FreezeTableWidget()
{
    // Deleting a child removes it from its parent, so the base class does not delete the overlay a
    // second time.
    delete m_pFrozenTableView;
}

void FreezeTableWidget::initFrozenView()
{
    m_pFrozenTableView->setModel(model());
    m_pFrozenTableView->setFocusPolicy(Qt::NoFocus);
    m_pFrozenTableView->verticalHeader()->hide();
    m_pFrozenTableView->setContextMenuPolicy(contextMenuPolicy());
    m_pFrozenTableView->setItemDelegate(itemDelegate());

    // The viewport and the overlay are siblings, both children of the table; the overlay must be
    // on top or the viewport would cover it.
    viewport()->stackUnder(m_pFrozenTableView);

    m_pFrozenTableView->setSelectionBehavior(selectionBehavior());
    // Must follow setModel, which gives the view a selection model of its own, and needs both
    // views to be on the same model.
    m_pFrozenTableView->setSelectionModel(selectionModel());
    // The table scrolls to its current row itself (and not when the focus
    // coming back only sets one); the overlay, which shares the selection,
    // follows its scroll bar instead of scrolling it.
    m_pFrozenTableView->setAutoScroll(false);

    updateSectionsHiddens();
    m_pFrozenTableView->setColumnWidth(0, columnWidth(0));
    copyColumnWidths();

    m_pFrozenTableView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_pFrozenTableView->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_pFrozenTableView->show();
    updateFrozenTableGeometry();

    // Scroll bar values are copied between the views as they are, so both must count vertically in
    // pixels for rows to stay level. moveCursor likewise calculates horizontally in pixels.
    setHorizontalScrollMode(ScrollPerPixel);
    setVerticalScrollMode(ScrollPerPixel);
    m_pFrozenTableView->setVerticalScrollMode(ScrollPerPixel);
}

// With 0 the overlay shows no column and paintEvent leaves the painting to the table. A number
// above the shown columns freezes them all.
void FreezeTableWidget::setFrozenColumnCount(int n)
{
    if (n == m_iFrozenColumns)
        return;
    m_iFrozenColumns = n;
    updateSectionsHiddens();
    updateFrozenTableGeometry();
}

void FreezeTableWidget::setColumnHiddenSynced(int column, bool hidden)
{
    if (horizontalHeader()->isSectionHidden(column) == hidden)
        return;
    horizontalHeader()->setSectionHidden(column, hidden);
    // The frozen columns are the first N shown ones, so one change can bring another column in or
    // out: with N = 3, hiding column 1 turns 0, 1, 2 into 0, 2, 3.
    updateSectionsHiddens();
    updateFrozenTableGeometry();
}

void FreezeTableWidget::updateSectionsHiddens()
{
    const int nColumns = model() ? model()->columnCount() : 0;
    // Showing and hiding report sizes; none of them is a resize by the user.
    const bool bSyncing = m_bSyncing;
    // The earlier value is put back at the end instead of false, because these sections nest:
    // copyColumnWidths below sets the flag again and must not clear it for its caller.
    m_bSyncing = true;
    int nMet = 0;
    int c = 0;
    for (; c < nColumns && nMet < m_iFrozenColumns; ++c) {
        const bool bHidden = isColumnHidden(c);
        m_pFrozenTableView->setColumnHidden(c, bHidden);
        if (!bHidden)
            ++nMet;
    }
    // The loop above stopped after the Nth shown column; what lies to the right of it belongs to
    // the table alone.
    for (; c < nColumns; ++c)
        m_pFrozenTableView->setColumnHidden(c, true);
    copyColumnWidths();
    m_bSyncing = bSyncing;
}

// The overlay's columns take the table's widths, so that they lie exactly
// over the table's; the overlay's resize reports are not passed back
// meanwhile.
void FreezeTableWidget::copyColumnWidths()
{
    // Before initFrozenView, or after a new model without it, the overlay's columns are not the
    // table's, so there is nothing to match.
    if (!model() || m_pFrozenTableView->model() != model())
        return;
    const bool bSyncing = m_bSyncing;
    m_bSyncing = true;
    for (int c = 0; c < model()->columnCount(); ++c)
        if (!m_pFrozenTableView->isColumnHidden(c))
            m_pFrozenTableView->setColumnWidth(c, columnWidth(c));
    m_bSyncing = bSyncing;
}

// Relies on the hidden states set by updateSectionsHiddens. The models are compared because
// isColumnHidden answers false for a column the overlay does not have, which would pass for a
// frozen one.
bool FreezeTableWidget::isFrozenColumn(int column) const
{
    return m_iFrozenColumns > 0 && column >= 0 && model() && m_pFrozenTableView->model() == model()
           && !m_pFrozenTableView->isColumnHidden(column);
}

// Counts by the same rule as updateSectionsHiddens, so the two must change together. With N = 2
// and widths 40, hidden, 60, 80 the result is 100.
int FreezeTableWidget::frozenWidth() const
{
    const int nColumns = model() ? model()->columnCount() : 0;
    int iWidth = 0;
    int nMet = 0;
    for (int c = 0; c < nColumns && nMet < m_iFrozenColumns; ++c) {
        if (isColumnHidden(c))
            continue;
        iWidth += columnWidth(c);
        ++nMet;
    }
    return iWidth;
}

// Starts right of the row header and spans the title row as well as the viewport, so that the
// overlay's titles lie over the table's.
void FreezeTableWidget::updateFrozenTableGeometry()
{
    m_pFrozenTableView->setGeometry(verticalHeader()->width() + frameWidth(), frameWidth() - 1, frozenWidth(),
                                    viewport()->height() + horizontalHeader()->height() + 2);
}

void FreezeTableWidget::updateSectionWidth(int logicalIndex, int, int newSize)
{
    if (m_bSyncing || m_iFrozenColumns == 0 || logicalIndex > m_iFrozenColumns)
        return;
    // Hiding a section reports a size of 0: a column hidden in one view
    // keeps its width in the other.
    const auto *pHeader = qobject_cast<const QHeaderView *>(sender());
    if (pHeader && pHeader->isSectionHidden(logicalIndex))
        return;
    // The view that sent the report already has this width, so in effect just the other one
    // changes. Its own report then finds equal widths and the exchange stops.
    m_pFrozenTableView->setColumnWidth(logicalIndex, newSize);
    setColumnWidth(logicalIndex, newSize);
    updateFrozenTableGeometry();
}

void FreezeTableWidget::updateSectionHeight(int logicalIndex, int, int newSize)
{
    m_pFrozenTableView->setRowHeight(logicalIndex, newSize);
}

void FreezeTableWidget::paintEvent(QPaintEvent *event)
{
    // The overlay covers the frozen columns: their cells are painted there.
    const int iW = frozenWidth();
    if (iW <= 0 || !m_pFrozenTableView->isVisible()) {
        QTableView::paintEvent(event);
        return;
    }
    // With a frozen width of 180, an exposed strip from 0 to 500 is reduced to the part from 180
    // on. If nothing is left, the table has nothing to paint.
    const QRegion region = event->region().subtracted(QRect(0, 0, iW, viewport()->height()));
    if (region.isEmpty())
        return;
    QPaintEvent clipped(region);
    QTableView::paintEvent(&clipped);
}

void FreezeTableWidget::resizeEvent(QResizeEvent *event)
{
    QTableView::resizeEvent(event);
    updateFrozenTableGeometry();
}

void FreezeTableWidget::scrollTo(const QModelIndex &index, ScrollHint hint)
{
    if (!isFrozenColumn(index.column())) {
        QTableView::scrollTo(index, hint);
        return;
    }
    // The base class may scroll both ways; putting the horizontal value back keeps just the move
    // to the row.
    const int iX = horizontalScrollBar()->value();
    QTableView::scrollTo(index, hint);
    horizontalScrollBar()->setValue(iX);
}

// The base class takes a cell under the overlay for visible, so after a step to the left the table
// is scrolled until the cell clears the frozen strip.
QModelIndex FreezeTableWidget::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers)
{
    const QModelIndex current = QTableView::moveCursor(cursorAction, modifiers);
    if (cursorAction != MoveLeft || m_iFrozenColumns == 0 || !current.isValid())
        return current;
    int nShownBefore = 0;
    for (int c = 0; c < current.column(); ++c)
        nShownBefore += m_pFrozenTableView->isColumnHidden(c) ? 0 : 1;
    const int iW = frozenWidth();
    const int iX = visualRect(current).topLeft().x();
    // At least N shown columns before the target mean it is not frozen itself. With its left edge
    // at 120, a frozen width of 200 and a scroll value of 300, the new value is 220, which moves
    // the cell 80 pixels right to the strip's edge.
    if (nShownBefore >= m_iFrozenColumns && iX < iW)
        horizontalScrollBar()->setValue(horizontalScrollBar()->value() + iX - iW);
    return current;
}
