#pragma once

#include "config/dlgquorvelconfig.h"

#include <functional>

class Scheduler;

// The main window's side of the configuration dialog: the pages of the
// libraries above the dialog's (the macro set editor on "Macros.json", the
// callbook and QSL settings pages), the scheduler's task list, copied and
// merged back by identity under its mutex, and the preparation of every
// dialog (the main window's general settings and connections), whoever
// opens it. Installed while the main window lives.
class CConfigDialogHost : public IConfigDialogHost
{
public:
    using Prepare = std::function<void(CDlgQuorvelConfig *)>;
    using SchedulerSource = std::function<Scheduler *()>;
    // The source answers the running scheduler, or null: the list then
    // starts empty and goes nowhere.
    CConfigDialogHost(Prepare fnPrepare, SchedulerSource fnScheduler)
        : m_fnPrepare(std::move(fnPrepare)), m_fnScheduler(std::move(fnScheduler))
    {
    }

    QWidget *createPage(int iPage, QWidget *pParent) override;
    QVector<SSchedulerTask> schedulerTasks() override;
    void applySchedulerTasks(const QVector<SSchedulerTask> &vecOpened,
                             const QVector<SSchedulerTask> &vecEdited) override;
    void prepareDialog(CDlgQuorvelConfig *pDialog) override
    {
        if (m_fnPrepare)
            m_fnPrepare(pDialog);
    }

private:
    Scheduler *scheduler() const { return m_fnScheduler ? m_fnScheduler() : nullptr; }

    Prepare m_fnPrepare;
    SchedulerSource m_fnScheduler;
};
