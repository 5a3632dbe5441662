/*
 * Answers the configuration dialog by building pages from their number and passing the task list
 * to and from the scheduler. The scheduler is asked for on each call, so one that starts or stops
 * in between is noticed.
 */
#include "app/configdialoghost.h"

#include "config/scheduler.h"
#include "macros/dlgmacrosformodes.h"
#include "services/callbooksettingsdlg.h"
#include "services/qslsettingsdlg.h"

QWidget *CConfigDialogHost::createPage(int iPage, QWidget *pParent)
{
    switch (iPage) {
    case CDlgQuorvelConfig::MacrosPage:
        return new CDlgMacrosForModes(pParent, false, 0, QStringLiteral("Macros.json"), 0);
    case CDlgQuorvelConfig::CallbookPage:
        return new CCallBookSettingsDlg(pParent);
    case CDlgQuorvelConfig::QslSettingsPage:
        return new CQSLSettingsDlg(pParent);
    // Null means that this host has no page of that number.
    default:
        return nullptr;
    }
}

QVector<SSchedulerTask> CConfigDialogHost::schedulerTasks()
{
    Scheduler *pScheduler = scheduler();
    return pScheduler ? pScheduler->tasks() : QVector<SSchedulerTask>();
}

void CConfigDialogHost::applySchedulerTasks(const QVector<SSchedulerTask> &vecOpened,
                                            const QVector<SSchedulerTask> &vecEdited)
{
    // Without a scheduler the edits are dropped.
    if (Scheduler *pScheduler = scheduler())
        pScheduler->applyEdits(vecOpened, vecEdited);
}
