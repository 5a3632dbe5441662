#pragma once

#include "config/schedulertask.h"

#include <QDialog>

class QCheckBox;
class QDateTimeEdit;
class QDialogButtonBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QRadioButton;
class QTimeEdit;

// The modal "Edit task" dialog of the scheduler page: one task's label,
// kind (reminder or macro), text, start and finish, the periodic group
// (period and weekdays) and the disable box. It works on its own copy
// (m_task), which OK fills from the controls and the caller reads after
// the dialog was accepted. Moving the start after the finish moves the
// finish with it; nothing else is checked. OK with neither kind checked
// (the built-in update check) keeps the kind. GUI thread only.
class SchedulerDlg : public QDialog
{
    Q_OBJECT
public:
    SchedulerDlg(const SSchedulerTask &task, QWidget *parent);

    void accept() override;

    SSchedulerTask m_task;

public slots:
    void startDateTimeChanged(const QDateTime &dtStart);

protected:
    void changeEvent(QEvent *pEvent) override;

private:
    void retranslateUi();

    QLabel *m_pLabelLabel = nullptr;
    QLabel *m_pLabelText = nullptr;
    QLabel *m_pLabelStart = nullptr;
    QLabel *m_pLabelFinish = nullptr;
    QLabel *m_pLabelPeriod = nullptr;
    QLineEdit *m_pLineEditLabel = nullptr;
    QGroupBox *m_pGroupType = nullptr;
    QRadioButton *m_pRadioReminder = nullptr;
    QRadioButton *m_pRadioMacro = nullptr;
    QPlainTextEdit *m_pTextEdit = nullptr;
    QDateTimeEdit *m_pStart = nullptr;
    QDateTimeEdit *m_pFinish = nullptr;
    QGroupBox *m_pGroupPeriodic = nullptr;
    QTimeEdit *m_pRunEach = nullptr;
    QCheckBox *m_pDays[7] = {};
    QCheckBox *m_pDisable = nullptr;
    QDialogButtonBox *m_pButtons = nullptr;
};
