/*
 * Draws a horizontal table header with a filter edit and a group-by check box under each column
 * title, plus a sort icon. slotGenerateHeaderFilters makes the two widget lists, indexed by
 * logical column, and the setter slots and painting ignore columns outside them. Scrolling,
 * resizing and geometry updates all lead to slotAdjustPositions, which places the widgets by hand.
 * User input goes out again as signals that carry the column number; the header does no filtering
 * or sorting itself.
 */
#include "logviews/querytableheader.h"

#include "logviews/logviewsresources.h"
#include "qsoedit/filterfields.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QPainter>
#include <QScrollBar>

CQueryTableHeader::CQueryTableHeader(QAbstractScrollArea *view) : QHeaderView(Qt::Horizontal, view)
{
    initLogViewsResources();
    m_imgSortUp.load(QStringLiteral(":/res/24x24/sort_up.png"));
    m_imgSortDown.load(QStringLiteral(":/res/24x24/sort_down.png"));
    setSectionsClickable(true);
    setSortIndicatorShown(true);
    connect(view->verticalScrollBar(), SIGNAL(valueChanged(int)), this, SLOT(slotAdjustPositions()));
    connect(view->horizontalScrollBar(), SIGNAL(valueChanged(int)), this, SLOT(slotAdjustPositions()));
    connect(this, SIGNAL(sectionResized(int, int, int)), this, SLOT(slotAdjustPositions()));
    connect(this, SIGNAL(sectionMoved(int, int, int)), this, SLOT(slotColumnMoved(int, int, int)));
    connect(this, SIGNAL(sectionClicked(int)), this, SLOT(slotColumnClicked(int)));
}

CQueryTableHeader::~CQueryTableHeader() = default;

int CQueryTableHeader::editHeight() const
{
    // The first edit stands for all of them. With no filters the height is 0, and the header keeps
    // its plain size.
    return m_lstFilterEdits.isEmpty() ? 0 : m_lstFilterEdits.first()->sizeHint().height();
}

QSize CQueryTableHeader::sizeHint() const
{
    QSize size = QHeaderView::sizeHint();
    // The extra 4 pixels match the gap used when the edits are placed. With a base height of 24
    // and edits of 22, the hint is 50, and the edits lie from 26 to 48.
    if (!m_lstFilterEdits.isEmpty())
        size.setHeight(size.height() + editHeight() + 4);
    return size;
}

void CQueryTableHeader::updateGeometries()
{
    // The bottom margin keeps the strip for the edits free of section painting. It is set before
    // the base class lays out its viewport, and the widgets are moved last, when the geometry is
    // settled.
    setViewportMargins(0, 0, 0, editHeight());
    QHeaderView::updateGeometries();
    slotAdjustPositions();
}

void CQueryTableHeader::slotAdjustPositions()
{
    const int iH = editHeight();
    const bool bRtl = QApplication::layoutDirection() == Qt::RightToLeft;
    // Bounded by both lists, as this can run before any filters were generated. The index is
    // logical, and sectionPosition takes logical indexes, so a moved column keeps its own widgets.
    for (int i = 0; i < m_lstFilterEdits.size() && i < m_lstGroupByChecks.size(); ++i) {
        CFilterFieldEdit *pEdit = m_lstFilterEdits.at(i);
        CFilterFieldCheckBox *pCheck = m_lstGroupByChecks.at(i);
        const int iP = sectionPosition(i);
        const int iS = sectionSize(i);
        const int iO = offset();
        const int iCheckW = pCheck->width();
        // The edit starts after the check box and ends at the section's edge. Left to right, with
        // position 100, size 80, offset 30 and a check box 16 wide, it starts at 94 and is 56
        // wide, ending at 150.
        const int iX = bRtl ? width() + iO - iP - iS + iCheckW + 8 : iP + 8 - iO + iCheckW;
        pEdit->move(iX, iH + 4);
        // A section narrower than the check box and its gap would give a negative width, so it is
        // held at 0.
        pEdit->resize(qMax(0, iS - iCheckW - 8), iH);
        const int iCheckH = pCheck->sizeHint().height();
        pCheck->move(iP - iO + 4, (iH - iCheckH) / 2 + iH + 4);
        pCheck->resize(iCheckW, iCheckH);
    }
}

void CQueryTableHeader::paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const
{
    // The base class may change the pen, font or clipping, so the painter is restored before the
    // icon is drawn.
    painter->save();
    QHeaderView::paintSection(painter, rect, logicalIndex);
    painter->restore();
    if (logicalIndex < 0 || logicalIndex >= m_lstFilterEdits.size())
        return;
    const int iType = m_lstFilterEdits.at(logicalIndex)->m_iOrderType;
    if (iType == 0)
        return;
    // A 16 pixel square at the left edge, centred vertically: in a section 40 high it starts 12
    // below the top. Order type 2 shows the down icon, other non-zero types the up icon.
    const QRect square(rect.left() + 4, rect.top() + (rect.height() - 16) / 2, 16, 16);
    painter->drawImage(square, iType == 2 ? m_imgSortDown : m_imgSortUp);
}

void CQueryTableHeader::slotGenerateHeaderFilters(QStringList _lst)
{
    // The header's own signals are held back while the widgets are replaced. The old ones are
    // deleted before the lists are cleared, since the lists hold the pointers needed for that.
    blockSignals(true);
    qDeleteAll(m_lstFilterEdits);
    qDeleteAll(m_lstGroupByChecks);
    m_lstFilterEdits.clear();
    m_lstGroupByChecks.clear();
    for (int i = 0; i < _lst.size(); ++i) {
        auto *pEdit = new CFilterFieldEdit(this, &m_lstFilterEdits, i, _lst.at(i));
        pEdit->show();
        auto *pCheck = new CFilterFieldCheckBox(this, &m_lstGroupByChecks, i, _lst.at(i));
        connect(pCheck, SIGNAL(signalFieldGroupByChanged(int, Qt::CheckState)), this,
                SLOT(slotFieldGroupByChanged(int, Qt::CheckState)));
        pCheck->show();
        connect(pEdit, SIGNAL(signalDelayedFilterChanged(QString)), this, SLOT(slotInputFilterChanged(QString)));
        m_lstGroupByChecks.append(pCheck);
        m_lstFilterEdits.append(pEdit);
    }
    blockSignals(false);
    // New widgets have no place yet, so they are laid out once both lists are complete.
    slotAdjustPositions();
}

void CQueryTableHeader::slotClearHeaderFilters()
{
    for (CFilterFieldEdit *pEdit : m_lstFilterEdits)
        pEdit->clearFilter();
}

void CQueryTableHeader::slotSetFilterData(int column, QString _stVal)
{
    if (column >= 0 && column < m_lstFilterEdits.size())
        m_lstFilterEdits.at(column)->setFilterText(_stVal);
}

void CQueryTableHeader::slotColumnMoved(int logicalIndex, int oldVisualIndex, int newVisualIndex)
{
    emit signalColumnMoved(logicalIndex, oldVisualIndex, newVisualIndex);
}

// Columns outside the generated ones are ignored.
void CQueryTableHeader::slotSetOrderType(int logicalIndex, int type)
{
    // Only stored here; paintSection reads it when the section is next drawn.
    if (logicalIndex >= 0 && logicalIndex < m_lstFilterEdits.size())
        m_lstFilterEdits.at(logicalIndex)->m_iOrderType = type;
}

void CQueryTableHeader::slotSetGroupBy(int logicalIndex, int type)
{
    // The number is taken as a Qt::CheckState: 0 is unchecked, 1 partially checked, 2 checked.
    if (logicalIndex >= 0 && logicalIndex < m_lstGroupByChecks.size())
        m_lstGroupByChecks.at(logicalIndex)->setCheckState(Qt::CheckState(type));
}

void CQueryTableHeader::slotInputFilterChanged(QString _stValue)
{
    // The edit's signal carries only the text, so the column comes from the sender's columnNr
    // property. Called directly, outside a signal, there is no sender and nothing is emitted.
    const QObject *pEdit = sender();
    if (!pEdit)
        return;
    emit signalFilterDataChanged(pEdit->property("columnNr").toInt(), _stValue);
}

void CQueryTableHeader::slotFieldGroupByChanged(int _columnNr, Qt::CheckState _state)
{
    emit signalFilterGrouptByChanged(_columnNr, _state);
}

void CQueryTableHeader::slotColumnClicked(int i)
{
    emit signalColumnClicked(i);
}
