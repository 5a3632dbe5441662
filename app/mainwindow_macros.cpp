// The main window's macro operations: the engine of macros/ does the work,
// the window owns it with the active macro list and the host that answers
// its questions, and re-emits the list's announcements as its signals.

#include "app/mainmacrohost.h"
#include "app/mainwindow.h"

#include "macros/controlbarex.h"
#include "macros/macroengine.h"
#include "macros/macroset.h"
#include "macros/macrosmanager.h"
#include <QDockWidget>

// Builds the macro objects and passes each macro request on to the engine, whose result comes back
// unchanged. The forwarding methods use the engine without a check, so createMacros() has to run
// before them. Button clicks go from the control bar through the window's slots to the engine,
// while list changes go the other way, from the manager through signalMacrosLoaded to the bar's
// buttons.
void MainWindow::createMacros()
{
    // Registered under these names so that both types can be carried as arguments of queued
    // signals.
    qRegisterMetaType<SMacro>("SMacro");
    qRegisterMetaType<QList<SMacro>>("QList<SMacro>");
    m_pMacrosManager = std::make_unique<CMacrosManager>();
    // Set before load() below, so that a list announced during loading is already passed on.
    m_pMacrosManager->onMacrosLoaded = [this](const QList<SMacro> &list) { emit signalMacrosLoaded(list); };
    m_pMacroHost = std::make_unique<CMainMacroHost>(*this);
    m_pMacroEngine = std::make_unique<CMacroEngine>(*m_pMacrosManager, *m_pMacroHost);
    m_pMacrosManager->load();
}

QList<SMacroPart> MainWindow::executeMacro(const SMacro &macro)
{
    return m_pMacroEngine->executeMacro(macro);
}

QList<SMacroPart> MainWindow::prepareMacroText(const QString &stText)
{
    return m_pMacroEngine->prepareMacroText(stText);
}

QString MainWindow::expandMacroReferences(const QString &stText)
{
    return m_pMacroEngine->expandMacroReferences(stText);
}

QList<SMacroPart> MainWindow::splitMacroText(const QString &stText)
{
    return m_pMacroEngine->splitMacroText(stText);
}

bool MainWindow::substituteMacroVariable(QString &stText)
{
    return m_pMacroEngine->substituteMacroVariable(stText);
}

// createScheduler() connects to this slot by its text signature, so a changed name or parameter
// type would fail only at run time. The connection is queued, which runs the macro in the window's
// thread.
void MainWindow::schedulerMacro(const QString &stMacro)
{
    m_pMacroEngine->schedulerMacro(stMacro);
}

void MainWindow::runContestKeyMacro(int iKey, int iModifiers)
{
    m_pMacroEngine->runContestKeyMacro(iKey, iModifiers);
}

void MainWindow::runSingleMacro(const QString &stTag)
{
    m_pMacroEngine->runSingleMacro(stTag);
}

QList<SMacroPart> MainWindow::runSmartMacro()
{
    return m_pMacroEngine->runSmartMacro();
}

void MainWindow::switchToSpotMode(const QString &stSpotMode)
{
    m_pMacroEngine->switchToSpotMode(stSpotMode);
}

void MainWindow::slotControlBar(int iMacro)
{
    m_pMacroEngine->slotControlBar(iMacro);
}

void MainWindow::slotRunMacroByName(const QString &stName)
{
    m_pMacroEngine->slotRunMacroByName(stName);
}

void MainWindow::slotEditMacro(int iIdx)
{
    m_pMacroEngine->slotEditMacro(iIdx);
}

void MainWindow::setModeMacros(const QString &stModeName)
{
    // Without a manager the request is dropped, not kept for later.
    if (m_pMacrosManager)
        m_pMacrosManager->setModeMacros(stModeName);
}

// A running contest keeps its active list: a mode change then leaves the macros alone.
void MainWindow::slotSetModeToMacros(const QString &stMode, const QString &)
{
    if (!isContestRunning())
        m_pMacrosManager->setModeMacros(stMode);
}

ControlBarEx *MainWindow::createControlBar()
{
    m_pControlBar = new ControlBarEx(this);
    // The minimum height is set only when createDock() returns a dock; the bar is wired and filled
    // either way.
    if (QDockWidget *pDock =
            createDock(QStringLiteral("ControlBar"), tr("Macros"), Qt::TopDockWidgetArea, m_pControlBar, false))
        pDock->setMinimumHeight(kMacroDockMinHeight);
    connect(m_pControlBar, &ControlBarEx::signalButtonClicked, this, &MainWindow::slotControlBar);
    connect(m_pControlBar, &ControlBarEx::signalRightMouseClicked, this, &MainWindow::slotEditMacro);
    connect(this, &MainWindow::signalMacrosLoaded, m_pControlBar, &ControlBarEx::updateButtons);
    connect(this, &MainWindow::signalMacroChanged, m_pControlBar, &ControlBarEx::updateButton);
    // The list was announced before the bar existed.
    if (m_pMacrosManager)
        m_pControlBar->updateButtons(m_pMacrosManager->activeMacros());
    m_pControlBar->show();
    return m_pControlBar;
}

ControlBarEx *MainWindow::controlBar() const
{
    return m_pControlBar;
}
