#include "contest/contestmacrosdialog.h"

#include "macros/macroset.h"

#include <QMainWindow>

namespace {
// The fixed set of a contest: no selector, a contest set, the contest scope.
constexpr int kContestSetType = 2;
constexpr int kContestScope = 2;
} // namespace

ContestMacrosDialog::ContestMacrosDialog(const QString &stFileName, QWidget *pParent)
    : CDlgMacrosForModes(pParent, true, kContestSetType, stFileName, kContestScope), m_stContestFile(stFileName)
{
    fillMacroTable();
}

ContestMacrosDialog::~ContestMacrosDialog() = default;

void ContestMacrosDialog::loadContestMacros(const QString &stFileName)
{
    macroSet().macros().clear();
    loadMacroSet(stFileName, kContestSetType);
    fillMacroTable();
}

void ContestMacrosDialog::start(const QString &fileName)
{
    m_stContestFile = fileName;
    auto *pWindow = qobject_cast<QMainWindow *>(window());
    if (pWindow && !m_windowGeometry.isEmpty()) {
        pWindow->restoreGeometry(m_windowGeometry);
        pWindow->restoreState(m_windowState);
    }
    show();
    if (window() != this)
        window()->show();
}

void ContestMacrosDialog::stop()
{
    if (auto *pWindow = qobject_cast<QMainWindow *>(window())) {
        m_windowGeometry = pWindow->saveGeometry();
        m_windowState = pWindow->saveState();
    }
    hide();
    if (window() != this)
        window()->hide();
}

void ContestMacrosDialog::accept()
{
    CDlgMacrosForModes::accept();
    emit signalAccept(macroSet().fileName());
}

void ContestMacrosDialog::slotSaveCurrentMacros()
{
    if (!m_stContestFile.isEmpty()) {
        CDlgMacrosForModes::slotSaveCurrentMacros();
        return;
    }
    // A contest without a macro file yet: its new set is not the running
    // contest's, so the active macros stay as they are.
    macroSet().saveAs(saveFileName(), kContestSetType);
}

void ContestMacrosDialog::slotSaveAs(bool)
{
    CDlgMacrosForModes::slotSaveAs(true);
}
