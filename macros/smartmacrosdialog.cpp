/*
 * Shows and hides the smart-macro editor together with the window that holds it, and adapts the
 * base dialog's save and accept steps.
 */
#include "macros/smartmacrosdialog.h"

#include <QMainWindow>

SmartMacrosDialog::SmartMacrosDialog(const QString &stFileName, QWidget *pParent, int iSetType)
    : CDlgMacrosForModes(pParent, true, iSetType, stFileName, 4), m_stFileName(stFileName)
{
    fillMacroTable();
}

void SmartMacrosDialog::start(const QString &stFileName)
{
    m_stFileName = stFileName;
    QWidget *pHolder = parentWidget();
    // Nothing is stored before the first stop(), so the first start() leaves the holder's layout
    // alone.
    if (pHolder && !m_baGeometry.isEmpty()) {
        pHolder->restoreGeometry(m_baGeometry);
        if (auto *pWindow = qobject_cast<QMainWindow *>(pHolder))
            pWindow->restoreState(m_baState, 0);
    }
    show();
    if (pHolder)
        pHolder->show();
}

void SmartMacrosDialog::stop()
{
    QWidget *pHolder = parentWidget();
    if (pHolder) {
        m_baGeometry = pHolder->saveGeometry();
        if (auto *pWindow = qobject_cast<QMainWindow *>(pHolder))
            m_baState = pWindow->saveState(0);
    }
    hide();
    if (pHolder)
        pHolder->hide();
}

void SmartMacrosDialog::accept()
{
    CDlgMacrosForModes::accept();
    // Emitted after the base class has accepted, so listeners run once its work on the set is
    // done.
    emit signalAccept(m_macroSet.fileName());
}

void SmartMacrosDialog::slotSaveCurrentMacros()
{
    // The return keeps the base class from saving as well.
    if (m_stFileName.isEmpty()) {
        m_macroSet.saveAs(m_stSaveFileName, MacroSetContest);
        return;
    }
    CDlgMacrosForModes::slotSaveCurrentMacros();
}

void SmartMacrosDialog::slotSaveAs(bool)
{
    CDlgMacrosForModes::slotSaveAs(true);
}
