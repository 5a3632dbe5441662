/*
 * Passes range, step, value and texts on to the form's widgets, and returns the keyboard to the
 * owner's window on hiding. The bar itself holds the current value, so stepIt continues from
 * whatever setValue last set.
 */
#include "app/widgets/progressdlg.h"

#include "ui_progressdlg.h"

#include <QGuiApplication>
#include <QWindow>

CProgressDlg::CProgressDlg(QWidget *pParent) : QDialog(pParent), m_pUi(std::make_unique<Ui::dlgProgress>())
{
    m_pUi->setupUi(this);
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    setWindowOpacity(0.95);
    // The form's texts only mark the lines in the designer.
    m_pUi->lblStatusInfo->setText(QString());
    m_pUi->lblActionInfo->setText(QString());
}

CProgressDlg::~CProgressDlg() = default;

void CProgressDlg::setProgressData(int _iMinValue, int _iMaxValue, int _iStepValue)
{
    m_iMinimum = _iMinValue;
    m_iMaximum = _iMaxValue;
    m_iStep = _iStepValue;
    m_pUi->progressBar->setMinimum(m_iMinimum);
    m_pUi->progressBar->setMaximum(m_iMaximum);
    m_pUi->progressBar->setValue(0);
}

void CProgressDlg::setProgressData(int _iMinValue, int _iMaxValue)
{
    setProgressData(_iMinValue, _iMaxValue, 1);
}

void CProgressDlg::stepIt()
{
    // With range 0 to 100 and step 30 the bar goes 30, 60, 90; the next value, 120, is out of
    // range and ignored, so it stays at 90.
    m_pUi->progressBar->setValue(m_pUi->progressBar->value() + m_iStep);
}

void CProgressDlg::setValue(int _value)
{
    m_pUi->progressBar->setValue(_value);
}

void CProgressDlg::updateStatusInfo(const QString &_strInfo)
{
    m_pUi->lblStatusInfo->setText(_strInfo);
}

void CProgressDlg::updateActionInfo(const QString &_strInfo)
{
    m_pUi->lblActionInfo->setText(_strInfo);
}

void CProgressDlg::hideEvent(QHideEvent *pEvent)
{
    // Read before the base handling, while this can still be the active window. If another window
    // has the keyboard, the owner is not activated.
    const bool bHadKeyboard = isActiveWindow() || (windowHandle() && QGuiApplication::focusWindow() == windowHandle());
    QDialog::hideEvent(pEvent);
    QWidget *pOwner = parentWidget() ? parentWidget()->window() : nullptr;
    if (bHadKeyboard && pOwner && pOwner->isVisible())
        pOwner->activateWindow();
}
