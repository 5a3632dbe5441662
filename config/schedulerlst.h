#pragma once

#include "config/schedulertask.h"

#include <QVector>
#include <QWidget>

class QModelIndex;
class QPushButton;
class QStandardItemModel;
class QTableView;

// The Scheduler page of the configuration dialog: a table of the tasks
// (label with an enabled box, start, kind, repeat) with New, Edit and
// Delete. It edits its own copy of the scheduler's list (m_vecTasks, in
// the scheduler's order); the configuration dialog reads it back at Save
// and hands it to Scheduler::applyEdits. Tasks are created and changed in
// SchedulerDlg; Delete asks nothing. GUI thread only.
class CSchedulerLst : public QWidget
{
    Q_OBJECT
public:
    CSchedulerLst(const QVector<SSchedulerTask> &vecTasks, QWidget *parent);

    const QVector<SSchedulerTask> &tasks() const { return m_vecTasks; }

    // Seven characters, Monday to Sunday: the day's letter of "MTWTFSS"
    // when its bit is set, else "-".
    static QString weekdayLetters(const SSchedulerTask &task);
    // The "Hourly" column: "RunOnce", or the letters and, for a period that
    // is not zero, " each hh:mm:ss".
    static QString repeatText(const SSchedulerTask &task);

public slots:
    void onNew();
    void onEdit();
    void onDelete();
    void doubleClicked(const QModelIndex &index);
    void clicked(const QModelIndex &index);

protected:
    void changeEvent(QEvent *pEvent) override;

private:
    void retranslateUi();
    void fillTable();
    void fillRow(int iRow);
    void editRow(int iRow);

    QVector<SSchedulerTask> m_vecTasks;
    QTableView *m_pTable = nullptr;
    QStandardItemModel *m_pModel = nullptr;
    QPushButton *m_pNew = nullptr;
    QPushButton *m_pEdit = nullptr;
    QPushButton *m_pDelete = nullptr;
};
