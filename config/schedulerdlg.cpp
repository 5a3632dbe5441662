/*
 * Builds the task editor's controls by hand and moves one task into them and back. The constructor
 * keeps a fixed order: create, lay out, set the texts, size, fill from m_task, and connect the
 * signals last. While the dialog is open m_task stays as it was given; accept writes the controls
 * into it, so after Cancel it still holds the caller's values. A change of language sets the texts
 * again and leaves the entered values alone.
 */
#include "config/schedulerdlg.h"

#include <QCheckBox>
#include <QDateTimeEdit>
#include <QDialogButtonBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// Index 0 is Monday, so box i stands for day i + 1 in isDay and setDay.
const char *const kDayNames[7] = {"checkBoxMon", "checkBoxTue", "checkBoxWed", "checkBoxThu",
                                  "checkBoxFri", "checkBoxSat", "checkBoxSun"};

template <class W> W *namedWidget(QWidget *parent, const char *pszName)
{
    auto *p = new W(parent);
    p->setObjectName(QLatin1String(pszName));
    return p;
}

} // namespace

SchedulerDlg::SchedulerDlg(const SSchedulerTask &task, QWidget *parent) : QDialog(parent), m_task(task)
{
    setObjectName(QStringLiteral("SchedulerDlg"));
    setWindowIcon(QIcon(QStringLiteral(":/res/32x32/date_time.png")));
    setWindowOpacity(0.95);
    setLocale(QLocale(QLocale::English, QLocale::UnitedStates));

    m_pLabelLabel = new QLabel(this);
    m_pLineEditLabel = namedWidget<QLineEdit>(this, "lineEditLabel");
    m_pGroupType = namedWidget<QGroupBox>(this, "groupBoxType");
    m_pRadioReminder = namedWidget<QRadioButton>(m_pGroupType, "radioButtonRemainder");
    m_pRadioMacro = namedWidget<QRadioButton>(m_pGroupType, "radioButtonMacro");
    m_pLabelText = new QLabel(this);
    m_pTextEdit = namedWidget<QPlainTextEdit>(this, "textEditText");
    m_pLabelStart = new QLabel(this);
    m_pStart = namedWidget<QDateTimeEdit>(this, "dateTimeEditStart");
    m_pLabelFinish = new QLabel(this);
    m_pFinish = namedWidget<QDateTimeEdit>(this, "dateTimeEditFinish");
    m_pGroupPeriodic = namedWidget<QGroupBox>(this, "groupBox");
    // The group's check box is the run-once flag turned round: checked means periodic. Unchecked,
    // it greys out the period and the day boxes, but they keep their values and accept still
    // stores them.
    m_pGroupPeriodic->setCheckable(true);
    m_pLabelPeriod = new QLabel(m_pGroupPeriodic);
    m_pRunEach = namedWidget<QTimeEdit>(m_pGroupPeriodic, "timeEditRunEach");
    for (int i = 0; i < 7; ++i)
        m_pDays[i] = namedWidget<QCheckBox>(m_pGroupPeriodic, kDayNames[i]);
    m_pDisable = namedWidget<QCheckBox>(this, "checkBoxDisable");
    m_pButtons = namedWidget<QDialogButtonBox>(this, "buttonBox");
    m_pButtons->setStandardButtons(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);

    m_pStart->setDisplayFormat(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    m_pFinish->setDisplayFormat(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    m_pStart->setCalendarPopup(true);
    m_pFinish->setCalendarPopup(true);
    m_pRunEach->setDisplayFormat(QStringLiteral("hh:mm:ss"));

    auto *pTypeLayout = new QHBoxLayout(m_pGroupType);
    pTypeLayout->addWidget(m_pRadioReminder);
    pTypeLayout->addWidget(m_pRadioMacro);
    pTypeLayout->addStretch(1);

    // The period on top, Monday to Wednesday below it, Thursday to Sunday
    // on the next row.
    auto *pPeriodic = new QGridLayout(m_pGroupPeriodic);
    auto *pPeriodRow = new QHBoxLayout;
    pPeriodRow->addWidget(m_pLabelPeriod);
    pPeriodRow->addWidget(m_pRunEach);
    pPeriodRow->addStretch(1);
    pPeriodic->addLayout(pPeriodRow, 0, 0, 1, 4);
    // Monday to Wednesday take columns 0 to 2 of row 1; Thursday (i = 3) starts again at column 0
    // of row 2 and Sunday (i = 6) ends at column 3, hence the four columns the period row spans.
    for (int i = 0; i < 7; ++i)
        pPeriodic->addWidget(m_pDays[i], i < 3 ? 1 : 2, i < 3 ? i : i - 3);

    auto *pForm = new QGridLayout;
    pForm->addWidget(m_pLabelLabel, 0, 0);
    pForm->addWidget(m_pLineEditLabel, 0, 1);
    pForm->addWidget(m_pGroupType, 1, 0, 1, 2);
    pForm->addWidget(m_pLabelText, 2, 0, Qt::AlignTop);
    pForm->addWidget(m_pTextEdit, 2, 1);
    pForm->addWidget(m_pLabelStart, 3, 0);
    pForm->addWidget(m_pStart, 3, 1);
    pForm->addWidget(m_pLabelFinish, 4, 0);
    pForm->addWidget(m_pFinish, 4, 1);
    pForm->setRowStretch(2, 1);

    auto *pLayout = new QVBoxLayout(this);
    pLayout->addLayout(pForm, 1);
    pLayout->addWidget(m_pGroupPeriodic);
    pLayout->addWidget(m_pDisable);
    pLayout->addWidget(m_pButtons);

    QWidget *pOrder[] = {m_pLineEditLabel, m_pRadioReminder, m_pRadioMacro, m_pTextEdit, m_pStart,   m_pFinish,
                         m_pRunEach,       m_pDays[0],       m_pDays[1],    m_pDays[2],  m_pDays[3], m_pDays[4],
                         m_pDays[5],       m_pDays[6],       m_pDisable,    m_pButtons};
    for (size_t i = 1; i < sizeof(pOrder) / sizeof(pOrder[0]); ++i)
        setTabOrder(pOrder[i - 1], pOrder[i]);

    // The texts must be in place before sizeHint is asked, since the height depends on them.
    retranslateUi();
    resize(460, sizeHint().height());

    m_pLineEditLabel->setText(m_task.m_stLabel);
    m_pLineEditLabel->setCursorPosition(0);
    m_pTextEdit->setPlainText(m_task.m_stText);
    // The two buttons exclude each other as children of one group box. For a kind that is neither,
    // both calls pass false and no button is checked, the case accept provides for.
    m_pRadioMacro->setChecked(m_task.m_iType == SSchedulerTask::Macro);
    m_pRadioReminder->setChecked(m_task.m_iType == SSchedulerTask::Reminder);
    m_pStart->setDateTime(m_task.m_dtStart);
    m_pFinish->setDateTime(m_task.m_dtFinish);
    m_pDisable->setChecked(m_task.m_bDisabled);
    m_pGroupPeriodic->setChecked(!m_task.m_bRunOnce);
    // An invalid period shows as 00:00:00 and is stored as that after OK; periodMs gives 0 for
    // both.
    m_pRunEach->setTime(m_task.m_tmPeriod.isValid() ? m_task.m_tmPeriod : QTime(0, 0));
    for (int i = 0; i < 7; ++i)
        m_pDays[i]->setChecked(m_task.isDay(i + 1));

    // Connected after the filling, so startDateTimeChanged answers only changes made once both
    // editors hold the task's own values.
    connect(m_pButtons, &QDialogButtonBox::accepted, this, &SchedulerDlg::accept);
    connect(m_pButtons, &QDialogButtonBox::rejected, this, &SchedulerDlg::reject);
    connect(m_pStart, &QDateTimeEdit::dateTimeChanged, this, &SchedulerDlg::startDateTimeChanged);
}

void SchedulerDlg::retranslateUi()
{
    setWindowTitle(tr("Edit task"));
    m_pLabelLabel->setText(tr("Label "));
    m_pGroupType->setTitle(tr("Type"));
    m_pRadioReminder->setText(tr("Reminder"));
    m_pRadioMacro->setText(tr("Macro"));
    m_pLabelText->setText(tr("Text "));
    m_pLabelStart->setText(tr("Start"));
    m_pLabelFinish->setText(tr("Finish"));
    m_pGroupPeriodic->setTitle(tr("Run periodically"));
    m_pLabelPeriod->setText(tr("Run period"));
    const QString stDays[7] = {tr("Mon"), tr("Tue"), tr("Wed"), tr("Thu"), tr("Fri"), tr("Sat"), tr("Sun")};
    for (int i = 0; i < 7; ++i)
        m_pDays[i]->setText(stDays[i]);
    m_pDisable->setText(tr("Disable"));
}

// Setters at the head of the constructor, such as setLocale, can send change events before the
// labels exist, so only a LanguageChange may touch the controls here.
void SchedulerDlg::changeEvent(QEvent *pEvent)
{
    if (pEvent->type() == QEvent::LanguageChange)
        retranslateUi();
    QDialog::changeEvent(pEvent);
}

// The finish only moves forward: with the finish at 11:00, a start set to 12:00 makes the finish
// 12:00, and setting the start back to 10:00 leaves it there.
void SchedulerDlg::startDateTimeChanged(const QDateTime &dtStart)
{
    if (dtStart > m_pFinish->dateTime())
        m_pFinish->setDateTime(dtStart);
}

// Only fields with a control are overwritten. The identity and the last run stay as they came, so
// Scheduler::applyEdits can still match the edited task to its own.
void SchedulerDlg::accept()
{
    m_task.m_stLabel = m_pLineEditLabel->text();
    m_task.m_stText = m_pTextEdit->toPlainText();
    // Neither kind checked (the update check): the kind stays.
    if (m_pRadioMacro->isChecked())
        m_task.m_iType = SSchedulerTask::Macro;
    else if (m_pRadioReminder->isChecked())
        m_task.m_iType = SSchedulerTask::Reminder;
    m_task.m_dtStart = m_pStart->dateTime();
    m_task.m_dtFinish = m_pFinish->dateTime();
    m_task.m_bDisabled = m_pDisable->isChecked();
    m_task.m_bRunOnce = !m_pGroupPeriodic->isChecked();
    m_task.m_tmPeriod = m_pRunEach->time();
    for (int i = 0; i < 7; ++i)
        m_task.setDay(i + 1, m_pDays[i]->isChecked());
    // Closes the dialog and lets exec return, so m_task has to be complete by now.
    QDialog::accept();
}
