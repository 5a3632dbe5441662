#pragma once

#include "platform/progresscontract.h"

#include <QDialog>

#include <memory>

namespace Ui {
class dlgProgress;
}

// The one progress window of every long operation: a bar with range, step
// and value, a status line and an action line, no buttons. It decides
// nothing itself; callers set it through its six slots, by direct calls,
// through CLogProgress, or by connecting signals to them by signature text
// (the texts are in platform/progresscontract.h and never change, nor does
// the slots' order). Pressing Esc closes it like any dialog; the operation
// is not told. GUI thread only; it keeps no settings.
class CProgressDlg : public QDialog, public CLogProgress
{
    Q_OBJECT

public:
    explicit CProgressDlg(QWidget *pParent = nullptr);
    ~CProgressDlg() override;

public slots:
    // Stores the three numbers, sets the bar's minimum, then its maximum,
    // then its value to 0. The bar follows QProgressBar: a value outside the
    // range is ignored, and a range that excludes the value resets the bar.
    void setProgressData(int _iMinValue, int _iMaxValue, int _iStepValue) override;
    // The same with step 1.
    void setProgressData(int _iMinValue, int _iMaxValue);
    // Advances the bar by the stored step.
    void stepIt();
    void setValue(int _value) override;
    void updateStatusInfo(const QString &_strInfo) override;
    void updateActionInfo(const QString &_strInfo) override;

protected:
    // Hands the keyboard back to the window the progress stood over when it
    // had it: without a window manager, or with one that does not, the
    // keyboard stays with the hidden progress window and the operator's
    // typing reaches nothing.
    void hideEvent(QHideEvent *pEvent) override;

private:
    std::unique_ptr<Ui::dlgProgress> m_pUi;
    int m_iMinimum = 0;
    int m_iMaximum = 100;
    int m_iStep = 1;
};
