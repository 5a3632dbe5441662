#pragma once

#include "config/dlgquorvelconfig.h"

class Scheduler;

// The main window's side of the configuration dialog: the pages of the
// libraries above the dialog's (the macro set editor on "Macros.json", the
// callbook and QSL settings pages) and the scheduler's task list, copied
// and merged back by identity under its mutex. Installed while the main
// window lives.
class CConfigDialogHost : public IConfigDialogHost
{
public:
    // pScheduler may be null: the list then starts empty and goes nowhere.
    explicit CConfigDialogHost(Scheduler *pScheduler = nullptr) : m_pScheduler(pScheduler) {}

    QWidget *createPage(int iPage, QWidget *pParent) override;
    QVector<SSchedulerTask> schedulerTasks() override;
    void applySchedulerTasks(const QVector<SSchedulerTask> &vecOpened,
                             const QVector<SSchedulerTask> &vecEdited) override;

private:
    Scheduler *m_pScheduler;
};
