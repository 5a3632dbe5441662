/*
 * Sorts the titled columns of a table into a visible and a hidden list and hands the choice back
 * as plain numbers. The constructor reads the table's header and model once; after that the work
 * is done on the list items, which carry their logical column and position. Moves between the
 * lists go through moveCurrent, changes of order through swapWithNeighbour, and accept copies the
 * outcome into the result members. hiddenColumns and columnPositions are therefore empty until the
 * dialog has been accepted. The time estimate depends on the number of visible items and is
 * refreshed after a move.
 */
#include "logviews/dlgtablecolumnssetting.h"

#include "logviews/logviewsresources.h"
#include "ui_dlgtablecolumnssetting.h"

#include <QHeaderView>
#include <QTableView>

namespace {

constexpr int kColumnRole = Qt::UserRole;
constexpr int kPositionRole = Qt::UserRole + 1;

} // namespace

CDlgTableColumnsSetting::CListWidgetItem::CListWidgetItem(const QString &stTitle, int iColumn, int iPosition)
    : QListWidgetItem(stTitle)
{
    setData(kColumnRole, iColumn);
    setData(kPositionRole, iPosition);
}

CDlgTableColumnsSetting::CListWidgetItem::~CListWidgetItem() = default;

// sortItems and sorted insertion compare through this operator, so the stored position decides the
// order and the title plays no part.
bool CDlgTableColumnsSetting::CListWidgetItem::operator<(const QListWidgetItem &other) const
{
    return data(kPositionRole).toInt() < other.data(kPositionRole).toInt();
}

CDlgTableColumnsSetting::CDlgTableColumnsSetting(QTableView *pTable, QWidget *parent,
                                                 std::optional<QVector<int>> exportHidden)
    : QDialog(parent), m_pUi(std::make_unique<Ui::CDlgTableColumnsSetting>()), m_pTableView(pTable)
{
    initLogViewsResources();
    m_pUi->setupUi(this);

    QHeaderView *pHeader = pTable->horizontalHeader();
    QAbstractItemModel *pModel = pTable->model();
    // Without a model the count is 0, so the loop never uses the null pModel and both lists stay
    // empty.
    const int nSections = pModel ? pHeader->count() : 0;
    for (int i = 0; i < nSections; ++i) {
        const QString stTitle = pModel->headerData(i, Qt::Horizontal, Qt::DisplayRole).toString();
        if (stTitle.isEmpty())
            continue;
        const int iPosition = pModel->headerData(i, Qt::Horizontal, Qt::UserRole).toInt();
        const bool bHidden = exportHidden ? exportHidden->contains(i) : pHeader->isSectionHidden(i);
        QListWidget *pList = bHidden ? m_pUi->listWidgetInvisible : m_pUi->listWidgetVisible;
        pList->addItem(new CListWidgetItem(stTitle, i, iPosition));
    }
    // From here on a list puts an added item at its sorted place, which moveCurrent relies on.
    m_pUi->listWidgetVisible->setSortingEnabled(true);
    m_pUi->listWidgetInvisible->setSortingEnabled(true);
    m_pUi->listWidgetVisible->sortItems();
    m_pUi->listWidgetInvisible->sortItems();

    m_pUi->toolButtonUp->hide();
    m_pUi->toolButtonDn->hide();
    const bool bShowSpin = !exportHidden.has_value();
    m_pUi->spinBoxNumberFixedFields->setVisible(bShowSpin);
    m_pUi->label_3->setVisible(bShowSpin);
    m_pUi->spinBoxNumberFixedFields->setValue(m_iFixedColumns);

    connect(m_pUi->toolButtonHide, &QToolButton::clicked, this, &CDlgTableColumnsSetting::onHide);
    connect(m_pUi->toolButtonShow, &QToolButton::clicked, this, &CDlgTableColumnsSetting::onShow);
    connect(m_pUi->toolButtonUp, &QToolButton::clicked, this, &CDlgTableColumnsSetting::onUp);
    connect(m_pUi->toolButtonDn, &QToolButton::clicked, this, &CDlgTableColumnsSetting::onDn);
    connect(m_pUi->listWidgetVisible, &QListWidget::itemDoubleClicked, this, &CDlgTableColumnsSetting::onHide);
    connect(m_pUi->listWidgetInvisible, &QListWidget::itemDoubleClicked, this, &CDlgTableColumnsSetting::onShow);
    // Both factors of the estimate are still 0 here, so this hides the label and the table-format
    // box until setEstimate brings values above 0.
    refreshEstimate();
}

CDlgTableColumnsSetting::~CDlgTableColumnsSetting() = default;

void CDlgTableColumnsSetting::setFixedColumns(int n, bool bShowSpin)
{
    m_iFixedColumns = n;
    m_pUi->spinBoxNumberFixedFields->setValue(n);
    m_pUi->spinBoxNumberFixedFields->setVisible(bShowSpin);
    m_pUi->label_3->setVisible(bShowSpin);
}

void CDlgTableColumnsSetting::setEstimate(int iQsoCount, int iMicrosecondsPerCell)
{
    m_iEstimateQsoCount = iQsoCount;
    m_iEstimateMicrosecondsPerCell = iMicrosecondsPerCell;
    refreshEstimate();
}

bool CDlgTableColumnsSetting::isFormatAsTable() const
{
    return m_pUi->checkBoxFormatAsTable->isChecked();
}

void CDlgTableColumnsSetting::refreshEstimate()
{
    // Widened before multiplying, because the product can exceed an int: 100000 QSOs at 30000
    // microseconds make 3000000000.
    const qint64 iPerColumn = qint64(m_iEstimateQsoCount) * m_iEstimateMicrosecondsPerCell;
    const bool bShow = iPerColumn >= 1;
    m_pUi->lblInfo->setVisible(bShow);
    m_pUi->checkBoxFormatAsTable->setVisible(bShow);
    if (!bShow)
        return;
    // The division comes last to keep the fractions: 12 columns of 150000 microseconds make
    // 1800000, shown as 1 second, while dividing per column first would give 0.
    const qint64 iSeconds = m_pUi->listWidgetVisible->count() * iPerColumn / 1000000;
    m_pUi->lblInfo->setText(tr("Estimated time %1 seconds").arg(iSeconds));
}

void CDlgTableColumnsSetting::moveCurrent(QListWidget *pFrom, QListWidget *pTo)
{
    QListWidgetItem *pItem = pFrom->currentItem();
    if (!pItem)
        return;
    // takeItem releases ownership and addItem hands it to the other list, so the same item lives
    // on with its column and position.
    pTo->addItem(pFrom->takeItem(pFrom->row(pItem)));
    refreshEstimate();
}

void CDlgTableColumnsSetting::onHide()
{
    moveCurrent(m_pUi->listWidgetVisible, m_pUi->listWidgetInvisible);
}

void CDlgTableColumnsSetting::onShow()
{
    moveCurrent(m_pUi->listWidgetInvisible, m_pUi->listWidgetVisible);
}

// Exchanges the two position values instead of the rows, since the list is ordered by position.
// With positions 3 and 7, a step of 1 from the first item turns them into 7 and 3, and sorting
// then places it second.
void CDlgTableColumnsSetting::swapWithNeighbour(int iStep)
{
    QListWidget *pList = m_pUi->listWidgetVisible;
    const int iRow = pList->currentRow();
    const int iOther = iRow + iStep;
    // Without a current item the row is -1; a step of 1 would then make the neighbour row 0, which
    // is valid, so iRow needs its own test.
    if (iRow < 0 || iOther < 0 || iOther >= pList->count())
        return;
    // Both pointers are taken before anything is written: a sorted list may reorder on the first
    // setData, and the row numbers would no longer fit.
    QListWidgetItem *pItem = pList->item(iRow);
    QListWidgetItem *pNeighbour = pList->item(iOther);
    const QVariant position = pItem->data(kPositionRole);
    pItem->setData(kPositionRole, pNeighbour->data(kPositionRole));
    pNeighbour->setData(kPositionRole, position);
    pList->sortItems();
}

void CDlgTableColumnsSetting::onUp()
{
    swapWithNeighbour(-1);
}

void CDlgTableColumnsSetting::onDn()
{
    swapWithNeighbour(1);
}

// Collects the result before the base class closes the dialog. The pairs are (column, position),
// hidden columns first, so the combined list is not ordered by position. Clearing beforehand keeps
// a second accept of the same dialog from adding the columns again.
void CDlgTableColumnsSetting::accept()
{
    m_vecHiddenColumns.clear();
    m_vecColumnPositions.clear();
    for (int r = 0; r < m_pUi->listWidgetInvisible->count(); ++r) {
        const QListWidgetItem *pItem = m_pUi->listWidgetInvisible->item(r);
        m_vecHiddenColumns.append(pItem->data(kColumnRole).toInt());
        m_vecColumnPositions.append({pItem->data(kColumnRole).toInt(), pItem->data(kPositionRole).toInt()});
    }
    for (int r = 0; r < m_pUi->listWidgetVisible->count(); ++r) {
        const QListWidgetItem *pItem = m_pUi->listWidgetVisible->item(r);
        m_vecColumnPositions.append({pItem->data(kColumnRole).toInt(), pItem->data(kPositionRole).toInt()});
    }
    m_iFixedColumns = m_pUi->spinBoxNumberFixedFields->value();
    QDialog::accept();
}
