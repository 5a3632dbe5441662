/*
 * Shows a list of tasks in a table and keeps the two in step by position: row i of m_pModel is
 * m_vecTasks[i], so whatever adds or removes an entry must do so in both. The rows are drawn from
 * the list; the one value that flows back from the table is the box in the label column, through
 * clicked. New and Edit run a SchedulerDlg and take over its m_task when it was accepted.
 */
#include "config/schedulerlst.h"

#include "config/schedulerdlg.h"

#include <QCoreApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

namespace {

enum Column { ColLabel = 0, ColTime, ColType, ColHourly, ColCount };

QPushButton *schedulerButton(QWidget *parent, const char *pszName, const char *pszIcon)
{
    auto *p = new QPushButton(parent);
    p->setObjectName(QLatin1String(pszName));
    p->setIcon(QIcon(QLatin1String(pszIcon)));
    p->setIconSize(QSize(24, 24));
    return p;
}

// Not editable, so a double click opens the dialog and no editor in the cell; a check box on the
// item still works, being a separate flag.
QStandardItem *readOnlyItem(const QString &stText)
{
    auto *pItem = new QStandardItem(stText);
    pItem->setEditable(false);
    return pItem;
}

} // namespace

CSchedulerLst::CSchedulerLst(const QVector<SSchedulerTask> &vecTasks, QWidget *parent)
    : QWidget(parent), m_vecTasks(vecTasks)
{
    setObjectName(QStringLiteral("CSchedulerLstPage"));
    m_pTable = new QTableView(this);
    m_pTable->setObjectName(QStringLiteral("tableWidget"));
    m_pModel = new QStandardItemModel(0, ColCount, this);
    m_pTable->setModel(m_pModel);
    m_pTable->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_pTable->setSelectionMode(QAbstractItemView::SingleSelection);
    m_pNew = schedulerButton(this, "pushButtonNew", ":/res/24x24/add2.png");
    m_pEdit = schedulerButton(this, "pushButtonEdit", ":/res/24x24/edit.png");
    m_pDelete = schedulerButton(this, "pushButtonDelete", ":/res/24x24/delete2.png");

    auto *pButtons = new QHBoxLayout;
    pButtons->addWidget(m_pNew);
    pButtons->addWidget(m_pEdit);
    pButtons->addWidget(m_pDelete);
    pButtons->addStretch(1);
    auto *pLayout = new QVBoxLayout(this);
    pLayout->addWidget(m_pTable, 1);
    pLayout->addLayout(pButtons);

    retranslateUi();
    fillTable();

    connect(m_pNew, &QPushButton::clicked, this, &CSchedulerLst::onNew);
    connect(m_pEdit, &QPushButton::clicked, this, &CSchedulerLst::onEdit);
    connect(m_pDelete, &QPushButton::clicked, this, &CSchedulerLst::onDelete);
    connect(m_pTable, &QTableView::doubleClicked, this, &CSchedulerLst::doubleClicked);
    connect(m_pTable, &QTableView::clicked, this, &CSchedulerLst::clicked);
    // The box also toggles from the keyboard, which reports no click.
    connect(m_pModel, &QStandardItemModel::itemChanged, this,
            [this](QStandardItem *pItem) { clicked(pItem->index()); });
}

void CSchedulerLst::retranslateUi()
{
    // Hides the class's own tr, which would look the texts up under the class name instead of
    // "CSchedulerLstPage".
    const auto tr = [](const char *psz) { return QCoreApplication::translate("CSchedulerLstPage", psz); };
    m_pNew->setText(tr("New"));
    m_pEdit->setText(tr("Edit"));
    m_pDelete->setText(tr("Delete"));
    m_pModel->setHorizontalHeaderLabels({tr("Label"), tr("Time"), tr("Type"), tr("Hourly")});
}

void CSchedulerLst::changeEvent(QEvent *pEvent)
{
    if (pEvent->type() == QEvent::LanguageChange) {
        retranslateUi();
        // The type and repeat columns hold translated words, so the rows are drawn again. fillRow
        // replaces the items in place, which keeps the rows and the selection.
        for (int i = 0; i < m_vecTasks.size(); ++i)
            fillRow(i);
    }
    QWidget::changeEvent(pEvent);
}

// Mask 5 (bits 0 and 2) gives "M-W----" in English. The size check covers a translation with fewer
// than seven letters, whose missing days show as "-".
QString CSchedulerLst::weekdayLetters(const SSchedulerTask &task)
{
    const QString stLetters = QCoreApplication::translate("CSchedulerLstPage", "MTWTFSS");
    QString st;
    for (int iDay = 1; iDay <= 7; ++iDay)
        st += task.isDay(iDay) && iDay <= stLetters.size() ? stLetters.at(iDay - 1) : QLatin1Char('-');
    return st;
}

// Mask 5 with a period of 01:30:00 gives "M-W---- each 01:30:00"; a run-once task shows neither
// its days nor its period.
QString CSchedulerLst::repeatText(const SSchedulerTask &task)
{
    if (task.m_bRunOnce)
        return QCoreApplication::translate("CSchedulerLstPage", "RunOnce");
    QString st = weekdayLetters(task);
    if (task.periodMs() != 0)
        st += QCoreApplication::translate("CSchedulerLstPage", " each %1")
                  .arg(task.m_tmPeriod.toString(QStringLiteral("hh:mm:ss")));
    return st;
}

void CSchedulerLst::fillTable()
{
    m_pModel->removeRows(0, m_pModel->rowCount());
    m_pModel->setRowCount(m_vecTasks.size());
    for (int i = 0; i < m_vecTasks.size(); ++i)
        fillRow(i);
    m_pTable->resizeRowsToContents();
    m_pTable->resizeColumnsToContents();
    m_pTable->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
}

void CSchedulerLst::fillRow(int iRow)
{
    const SSchedulerTask &task = m_vecTasks.at(iRow);
    auto *pLabel = readOnlyItem(task.m_stLabel);
    // The box is set before setItem puts the item into the model, because an itemChanged signal
    // makes clicked write the box back into m_bDisabled: with the box still unset, an enabled task
    // would be turned off.
    pLabel->setCheckable(true);
    pLabel->setCheckState(task.m_bDisabled ? Qt::Unchecked : Qt::Checked);
    m_pModel->setItem(iRow, ColLabel, pLabel);
    m_pModel->setItem(iRow, ColTime, readOnlyItem(task.m_dtStart.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"))));
    // Only Macro is told apart; any other kind, the update check included, shows as Reminder.
    const char *pszType = task.m_iType == SSchedulerTask::Macro ? "Macro" : "Reminder";
    m_pModel->setItem(iRow, ColType, readOnlyItem(QCoreApplication::translate("CSchedulerLstPage", pszType)));
    m_pModel->setItem(iRow, ColHourly, readOnlyItem(repeatText(task)));
}

// onEdit passes -1 when no row is current; the range check turns that away.
void CSchedulerLst::editRow(int iRow)
{
    if (iRow < 0 || iRow >= m_vecTasks.size())
        return;
    SchedulerDlg dlg(m_vecTasks.at(iRow), this);
    if (dlg.exec() != QDialog::Accepted)
        return;
    m_vecTasks[iRow] = dlg.m_task;
    fillRow(iRow);
    m_pTable->resizeRowsToContents();
}

void CSchedulerLst::onNew()
{
    SchedulerDlg dlg(SSchedulerTask(), this);
    if (dlg.exec() != QDialog::Accepted)
        return;
    // The list grows first, then the model: fillRow reads the task from the list, and clicked
    // ignores rows past the list's end.
    m_vecTasks.append(dlg.m_task);
    m_pModel->setRowCount(m_vecTasks.size());
    fillRow(m_vecTasks.size() - 1);
    m_pTable->resizeRowsToContents();
}

void CSchedulerLst::onEdit()
{
    editRow(m_pTable->currentIndex().isValid() ? m_pTable->currentIndex().row() : -1);
}

void CSchedulerLst::doubleClicked(const QModelIndex &index)
{
    if (index.isValid())
        editRow(index.row());
}

void CSchedulerLst::onDelete()
{
    const QModelIndex current = m_pTable->currentIndex();
    if (!current.isValid() || current.row() >= m_vecTasks.size())
        return;
    m_vecTasks.removeAt(current.row());
    m_pModel->removeRow(current.row());
}

// Copies the box instead of toggling the flag, so it may run twice for one mouse click (from the
// view and from itemChanged) with the same result. Checked means enabled, the reverse of
// m_bDisabled.
void CSchedulerLst::clicked(const QModelIndex &index)
{
    if (!index.isValid() || index.column() != ColLabel || index.row() >= m_vecTasks.size())
        return;
    m_vecTasks[index.row()].m_bDisabled = m_pModel->item(index.row(), ColLabel)->checkState() != Qt::Checked;
}
