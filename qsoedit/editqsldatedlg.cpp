/*
 * Shows a check box with a date beside it and keeps the answer apart from the widgets until OK.
 * The box drives the date: each change of state resets and enables or disables it. Since accept
 * copies both values into members, a cancelled dialog still reports what it held before.
 */
#include "qsoedit/editqsldatedlg.h"

#include "qsoedit/qsoeditresources.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {
// Shown while the box is unticked; accept turns it into a null date.
const QDate kNoQslDate(1970, 1, 1);
}

CEditQSLDateDlg::CEditQSLDateDlg(const QString &stFieldName, QWidget *parent) : QDialog(parent)
{
    initQsoEditResources();
    setObjectName(QStringLiteral("CEditQSLDateDlg"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setWindowTitle(tr("Edit ") + stFieldName);
    const QIcon icon(QStringLiteral(":/res/id_card24x24.png"));
    if (!icon.isNull())
        setWindowIcon(icon);
    m_pCheck = new QCheckBox(stFieldName, this);
    m_pCheck->setObjectName(QStringLiteral("checkBox"));
    m_pDate = new QDateEdit(kNoQslDate, this);
    m_pDate->setObjectName(QStringLiteral("dateEdit"));
    m_pDate->setCalendarPopup(true);
    m_pDate->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    m_pDate->setEnabled(false);
    connect(m_pCheck, &QCheckBox::stateChanged, this, &CEditQSLDateDlg::onStateChanged);
    auto *pButtons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    pButtons->setObjectName(QStringLiteral("buttonBox"));
    connect(pButtons, &QDialogButtonBox::accepted, this, &CEditQSLDateDlg::accept);
    connect(pButtons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto *pRow = new QHBoxLayout;
    pRow->addWidget(m_pCheck);
    pRow->addWidget(m_pDate, 1);
    auto *pLayout = new QVBoxLayout(this);
    pLayout->addLayout(pRow);
    pLayout->addWidget(pButtons);
}

CEditQSLDateDlg::~CEditQSLDateDlg() = default;

void CEditQSLDateDlg::onStateChanged(int iState)
{
    const bool bChecked = iState == Qt::Checked;
    // m_date is filled by accept, so before a first OK a tick offers today.
    if (bChecked)
        m_pDate->setDate(m_date.isValid() ? m_date : QDate::currentDate());
    else
        m_pDate->setDate(kNoQslDate);
    m_pDate->setEnabled(bChecked);
    // Brings the box in line when the slot is called directly. After a click the state is already
    // the same, so no second signal follows.
    m_pCheck->setChecked(bChecked);
}

void CEditQSLDateDlg::accept()
{
    m_bChecked = m_pCheck->isChecked();
    m_date = m_bChecked ? m_pDate->date() : QDate();
    QDialog::accept();
}
