// The main window's periodic and notification duties: the status-bar
// clock, the language switch, the scheduler thread and its three requests,
// and the notice about add-ons and updates the add-on check found.

#include "app/kovamain.h"
#include "app/mainwindow.h"
#include "app/statusbar/mainstatusbar.h"
#include "app/statusbar/statuspanetime.h"
#include "config/reminderboxes.h"
#include "config/scheduler.h"
#include "config/settings.h"
#include "platform/folders.h"
#include "platform/userprompt.h"
#include "services/dlglistextentions.h"
#include "services/extentioncheck.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QLocale>
#include <QLoggingCategory>
#include <QPushButton>
#include <QTimerEvent>
#include <QTranslator>

Q_LOGGING_CATEGORY(lcLanguage, "kova.app.language")

namespace {

// A translation file that is there but did not load is told once: its
// texts stay untranslated.
void noteUnreadableTranslation(const QTranslator *pTranslator, const QString &stFolder, const QString &stBaseName)
{
    const QString stFile = QDir(stFolder).filePath(stBaseName + QStringLiteral(".qm"));
    if (pTranslator && pTranslator->isEmpty() && QFileInfo::exists(stFile))
        qCWarning(lcLanguage).noquote()
            << QStringLiteral("translation file %1 not read; texts stay untranslated").arg(stFile);
}

} // namespace

void MainWindow::setClock(std::function<QDateTime()> fnNow)
{
    m_fnNow = std::move(fnNow);
}

void MainWindow::timerEvent(QTimerEvent *pEvent)
{
    if (pEvent->timerId() != m_tmID) {
        CKovMainWindow::timerEvent(pEvent);
        return;
    }
    if (statusPaneTime)
        statusPaneTime->showTime(m_fnNow ? m_fnNow() : QDateTime::currentDateTimeUtc());
}

void MainWindow::switchLanguage(const QString &stLocale)
{
    const QString stFolder = QDir(translationsDir()).absolutePath();
    // A translator the entry point did not hand over is left out.
    QTranslator spareQt;
    QTranslator spareProgram;
    QTranslator &qtTranslator = m_pQtTranslator ? *m_pQtTranslator : spareQt;
    QTranslator &programTranslator = m_pProgramTranslator ? *m_pProgramTranslator : spareProgram;
    // Taken out and put back, so every window hears of the change (a load
    // alone tells nobody).
    if (m_pProgramTranslator)
        QCoreApplication::removeTranslator(m_pProgramTranslator);
    if (m_pQtTranslator)
        QCoreApplication::removeTranslator(m_pQtTranslator);
    loadTranslators(qtTranslator, programTranslator, stLocale, stFolder);
    noteUnreadableTranslation(m_pQtTranslator, stFolder, QStringLiteral("qt_") + stLocale);
    noteUnreadableTranslation(m_pProgramTranslator, stFolder,
                              (QCoreApplication::applicationName() + QLatin1Char('_') + stLocale).toLower());
    if (m_pQtTranslator)
        QCoreApplication::installTranslator(m_pQtTranslator);
    if (m_pProgramTranslator)
        QCoreApplication::installTranslator(m_pProgramTranslator);
    Settings().setValue(QStringLiteral("language"), stLocale);
}

void MainWindow::changeEvent(QEvent *pEvent)
{
    if (pEvent->type() == QEvent::LocaleChange) {
        // "fr_CA" gives "fr"; a name without a territory gives nothing.
        const QString stName = QLocale::system().name();
        const int iCut = stName.lastIndexOf(QLatin1Char('_'));
        switchLanguage(iCut < 0 ? QString() : stName.left(iCut));
    }
    CKovMainWindow::changeEvent(pEvent);
}

void MainWindow::createScheduler()
{
    scheduler = new Scheduler(this);
    m_pReminderBoxes = new CReminderBoxes(this, this);
    scheduler->loadTasks();
    connect(scheduler, SIGNAL(showMessage(QString, quint64)), this, SLOT(schedulerMessage(QString, quint64)),
            Qt::QueuedConnection);
    connect(scheduler, SIGNAL(runMacro(QString)), this, SLOT(schedulerMacro(QString)), Qt::QueuedConnection);
    connect(scheduler, SIGNAL(runCheckExtentions()), this, SLOT(schedulerGetExtentions()), Qt::QueuedConnection);
    scheduler->start(QThread::InheritPriority);
}

void MainWindow::schedulerMessage(const QString &stMessage, quint64 uiTask)
{
    // The window's first show runs pending events; a reminder due at start
    // waits until the window is built and shown instead of opening over the
    // splash picture.
    if (!m_bConstructed) {
        QMetaObject::invokeMethod(
            this, [this, stMessage, uiTask] { schedulerMessage(stMessage, uiTask); }, Qt::QueuedConnection);
        return;
    }
    if (m_pReminderBoxes)
        m_pReminderBoxes->show(stMessage, uiTask);
}

void MainWindow::schedulerGetExtentions()
{
    if (!m_bConstructed) {
        QMetaObject::invokeMethod(
            this, [this] { schedulerGetExtentions(); }, Qt::QueuedConnection);
        return;
    }
    if (!m_pCheckExtention) {
        // No parent: teardown ends it in its place in the order.
        m_pCheckExtention = new CSessionExtention(nullptr);
        connect(m_pCheckExtention, &CSessionExtention::signalCheckExtFinished, this, &MainWindow::slotCheckExtFinished);
    }
    m_pCheckExtention->restart();
}

void MainWindow::slotCheckExtFinished(QList<CExtentionData> result)
{
    if (m_pCheckExtention && m_pStatusBar) {
        m_lUpdates = result;
        QPushButton *pIndicator = m_pStatusBar->updatesButton();
        if (m_lUpdates.isEmpty()) {
            if (pIndicator)
                pIndicator->hide();
        } else {
            if (pIndicator)
                pIndicator->show();
            if (UserPrompt::instance()->question(tr("Updates"),
                                                 tr("New updates available.\r\nYou can install these from \"New "
                                                    "Updates\" form.\r\n\r\nDo you want to check new updates?")))
                slotShowExtentions();
        }
    }
    checkCriticalUpdates();
}

void MainWindow::checkCriticalUpdates()
{
    for (const CExtentionData &entry : m_lUpdates) {
        if (entry.m_stType == QLatin1String("sql")) {
            slotShowExtentions();
            return;
        }
    }
}

// Only what the operator picks in the dialog is installed.
void MainWindow::slotShowExtentions()
{
    CDlgListExtentions dlg(&m_lUpdates, this);
    UserPrompt::instance()->runDialog(&dlg);
}
