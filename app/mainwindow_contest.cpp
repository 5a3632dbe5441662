// The main window's contest mode: a contest switched on from the contest
// list and off again, the contest that ran at the last close started again,
// the end through the contest's own dock, and the own call and window title
// that follow the running contest.
//
// A contest runs while its engine is loaded and the log bar shows its
// contest page. An engine that a start-up restore left behind without a
// start stays loaded (Escape treats it as loaded, teardown saves its name)
// but does not run.

#include "app/hub/managerslotsignal.h"
#include "app/layouts/layoutfiles.h"
#include "app/mainwindow.h"
#include "config/settings.h"
#include "contest/contestmode.h"
#include "contest/contestsettings.h"
#include "contest/dlgcontestlist.h"
#include "logbar/logbar.h"
#include "logbar/logbarcontest.h"
#include "logbook/cdbquorvel.h"
#include "macros/macrosmanager.h"
#include "platform/folders.h"
#include "platform/userprompt.h"

#include <QCoreApplication>
#include <QDir>
#include <QDockWidget>
#include <QFileInfo>
#include <QLayout>
#include <QLoggingCategory>
#include <QScrollArea>
#include <QTimer>

Q_LOGGING_CATEGORY(lcMainContest, "kova.app.contest")

namespace {

const QString kBeforeContestLayout = QStringLiteral("b4contest.layout");
const QString kContestLayout = QStringLiteral("contest.layout");
const QString kContestFile = QStringLiteral("contest.json");
// The contest macro set's type and its merge flags.
const int kContestMacroSet = 2;
const int kMergeModeMacros = 2;
const int kMergeDefaultMacros = 1;
// A saved name is logged at most this long.
const int kLoggedContestNameChars = 64;

} // namespace

CContestMode *MainWindow::runningContest() const
{
    return m_pContestMode && m_pLogBar && m_pLogBar->isContestMode() ? m_pContestMode : nullptr;
}

QString MainWindow::myCall() const
{
    if (const CContestMode *pContest = runningContest())
        return pContest->definition().YourCall();
    return m_personalData.call;
}

void MainWindow::updateWindowTitle()
{
    QString stTitle =
        QCoreApplication::applicationName() + QStringLiteral(" X64 ") + QStringLiteral(" %1 ").arg(myCall());
    if (const CContestMode *pContest = runningContest())
        stTitle += pContest->definition().Name();
    setWindowTitle(stTitle);
}

void MainWindow::slotSetContestMode(QObject *, bool bOn)
{
    cleanUpContest();
    if (!bOn) {
        onSaveLayout(kContestLayout);
        showNormalLogPage();
        onLoadLayout(kBeforeContestLayout);
        updateWindowTitle();
        setLogDockTitle(tr("Log"));
        return;
    }

    bool bAccepted = false;
    {
        CDlgContestList dlg(this, true);
        bAccepted = UserPrompt::instance()->runDialog(&dlg);
        if (bAccepted && dlg.currentEngine()) {
            m_pContestMode = new CContestMode(this);
            dlg.handTo(m_pContestMode);
            m_pContestMode->setStoredName(m_pContestMode->definition().FileName());
        }
    }
    // Back on the normal page, the title no longer names a contest that
    // the clean-up ended.
    if (!m_pContestMode) {
        showNormalLogPage();
        setLogDockTitle(tr("Log"));
        updateWindowTitle();
        return;
    }
    if (!startLoadedContest()) {
        // The engine has told the operator why.
        showNormalLogPage();
        setLogDockTitle(tr("Log"));
        dropContestEngine();
        updateWindowTitle();
    }
}

void MainWindow::restoreContest()
{
    const QString stSaved = Settings().value(QStringLiteral("Contest/CurrentContest")).toString();
    if (stSaved.isEmpty())
        return;
    // Loaded even when nothing below starts, so the next switch-on ends it
    // and teardown saves it.
    m_pContestMode = new CContestMode(this);
    const ContestList contests = loadContestList(kContestFile);
    QSharedPointer<SContestSettings> pFound;
    for (const QSharedPointer<SContestSettings> &pRecord : contests) {
        if (pRecord && pRecord->Name() == stSaved) {
            pFound = pRecord;
            break;
        }
    }
    // A contest file that does not parse has been told of by its reader.
    const bool bFileTold = contests.isEmpty() && QFileInfo::exists(QDir(contestsDir()).filePath(kContestFile));
    if (!pFound && bFileTold)
        return;
    if (!pFound) {
        qCInfo(lcMainContest).noquote() << QStringLiteral(
                                               "the contest \"%1\" of the last run is not in the contest list")
                                               .arg(stSaved.left(kLoggedContestNameChars));
        return;
    }
    m_pContestMode->takeRecord(*pFound);
    m_pContestMode->setStoredName(pFound->FileName());
    startLoadedContest();
}

bool MainWindow::startLoadedContest()
{
    CContestMode *pEngine = m_pContestMode;
    QString stName;
    CDBQuorvel *pDb = CDBQuorvel::instance();
    if (pDb->beginGroup(pEngine->storedName())) {
        stName = pDb->value(QStringLiteral("contestName"));
        pDb->endGroup();
    }
    pEngine->setContestName(stName);
    // Saved before the start, so that the engine's own dock is not part of
    // the layout the switch-off puts back.
    onSaveLayout(kBeforeContestLayout);
    if (!pEngine->startContest())
        return false;
    // The module's first requests are answered before the page switches;
    // a module may also stop its contest meanwhile.
    QCoreApplication::processEvents();
    if (m_pContestMode != pEngine)
        return true;
    enterRunningState();
    return true;
}

void MainWindow::enterRunningState()
{
    const SContestSettings &record = m_pContestMode->definition();
    if (m_pMacrosManager) {
        if (!record.Macros().isEmpty())
            m_pMacrosManager->loadMacroSet(record.Macros(), kContestMacroSet);
        m_pMacrosManager->setMergeFlags(kContestMacroSet,
                                        (record.bMergeModeMacros() ? kMergeModeMacros : 0)
                                            + (record.bMergeDefaultMacros() ? kMergeDefaultMacros : 0));
        // The bar and the engine see the contest's macros at once.
        m_pMacrosManager->rebuildActiveMacros();
    }
    if (m_pLogBar) {
        if (CLogbarContest *pPage = m_pLogBar->contestPage())
            pPage->startNewQso();
        m_pLogBar->setContestMode(true);
    }
    // The first contest has no layout of its own yet. A contest restored
    // while the window is built is docked once the window is shown and
    // arranged: before that its width is not the one the operator sees, and
    // the dock came out some 70 px wide.
    if (!LayoutFiles(*this).load(kContestLayout)) {
        if (isVisible())
            dockContestStatDock();
        else
            QTimer::singleShot(0, this, &MainWindow::dockContestStatDock);
    }
    fitLogDockToPage();
    updateWindowTitle();
    setLogDockTitle(tr("Input line"));
}

void MainWindow::dockContestStatDock()
{
    QDockWidget *pDock = m_pContestStatDock;
    if (!pDock || !pDock->isFloating())
        return;
    // Beside the widest dock of the macros' row (the CAT panel, whose band
    // buttons leave room), else at the end of the top area.
    auto *pMacros = findChild<QDockWidget *>(QStringLiteral("ControlBar"), Qt::FindDirectChildrenOnly);
    QDockWidget *pMate = pMacros && !pMacros->isHidden() && !pMacros->isFloating() ? widestRowMate(pMacros) : nullptr;
    if (pMate)
        splitDockWidget(pMate, pDock, Qt::Horizontal);
    else
        addDockWidget(Qt::TopDockWidgetArea, pDock);
    pDock->setFloating(false);
    // As wide as its view asks (at most a quarter of the window, or 320 px,
    // so that the CAT panel beside it keeps its band rows on a small screen),
    // taken from the dock beside it.
    layout()->activate();
    if (auto *pArea = qobject_cast<QScrollArea *>(pDock->widget()); pArea && pArea->widget()) {
        const QWidget *pView = pArea->widget();
        const int iAsk =
            qMax(pView->minimumSizeHint().width(), qMin(pView->sizeHint().width(), qMax(width() / 4, 320)));
        const int iNeed = iAsk + 2 * pArea->frameWidth();
        if (pArea->width() < iNeed)
            widenDocks({pDock}, {pDock->width() + iNeed - pArea->width()});
    }
}

void MainWindow::cleanUpContest()
{
    if (QDockWidget *pDock = m_pContestStatDock) {
        m_pContestStatDock = nullptr;
        // Its deferred end must not end a contest started meanwhile.
        disconnect(pDock, &QObject::destroyed, this, &MainWindow::contestDockClosed);
        removeDockWidget(pDock);
        // Nameless, a layout loaded before it is deleted cannot dock it again.
        pDock->setObjectName(QString());
        pDock->hide();
        pDock->deleteLater();
    }
    if (m_pContestMode) {
        dropContestEngine();
        if (m_pMacrosManager)
            m_pMacrosManager->removeContestMacros();
    }
}

void MainWindow::dropContestEngine()
{
    CContestMode *pEngine = m_pContestMode;
    m_pContestMode = nullptr;
    if (!pEngine)
        return;
    // Nothing reaches the old engine any more, and its module view and
    // contest rows go now, before a newer contest fills them.
    if (m_pManagerSS)
        disconnect(m_pManagerSS, nullptr, pEngine, nullptr);
    disconnect(pEngine, nullptr, nullptr, nullptr);
    pEngine->unloadContest();
    pEngine->deleteLater();
}

void MainWindow::contestDockClosed()
{
    m_pContestStatDock = nullptr;
    if (!m_pContestMode)
        return;
    dropContestEngine();
    showNormalLogPage();
    if (m_pMacrosManager)
        m_pMacrosManager->removeContestMacros();
    updateWindowTitle();
    setLogDockTitle(tr("Log"));
}

void MainWindow::showNormalLogPage()
{
    if (m_pLogBar)
        m_pLogBar->setContestMode(false);
}

void MainWindow::setLogDockTitle(const QString &stTitle)
{
    if (m_pLogBarDock)
        m_pLogBarDock->setWindowTitle(stTitle);
}

void MainWindow::saveContest(Settings &settings)
{
    settings.beginGroup(QStringLiteral("Contest"));
    if (CContestMode *pEngine = m_pContestMode) {
        qInfo("MainWindow::~MainWindow() - delete m_pContest ...");
        settings.setValue(QStringLiteral("CurrentContest"), pEngine->definition().Name());
        onSaveLayout(kContestLayout);
        m_pContestMode = nullptr;
        delete pEngine;
    } else {
        settings.setValue(QStringLiteral("CurrentContest"), QString());
    }
    settings.endGroup();
}
