#pragma once

#include "config/personaldata.h"
#include "logbar/uppercasevalidator.h"

#include <QTimer>
#include <QWidget>

#include <memory>

namespace Ui {
class PersonalDataDialog;
}

// The page on which the operator edits the own station data: a widget
// (not a window) shown by the configuration dialog and by the first-run
// prompt. It edits a private copy of the record it is given; accept() reads
// the fields back into that copy and saves it. Typing a locator fills the
// coordinates 300 ms after the last key, or at once when editing ends.
//
// The page's copy is a PersonalData, so destroying the page (accepted or
// not) writes the copy's values to the ini file, as every copy does.
class PersonalDataDlg : public QWidget
{
    Q_OBJECT
public:
    explicit PersonalDataDlg(const PersonalData &data, QWidget *parent = nullptr);
    ~PersonalDataDlg() override;

    PersonalData personalData() const { return m_personalData; }

    static constexpr int kLocatorDelay_ms = 300;

public slots:
    void accept();
    void slotDelayedEditTimer();

protected:
    void changeEvent(QEvent *pEvent) override;

private:
    void fillFields();

    PersonalData m_personalData;
    std::unique_ptr<Ui::PersonalDataDialog> m_pUi;
    CUpperCaseValidator m_upperCase;
    QTimer m_locatorTimer;
};
