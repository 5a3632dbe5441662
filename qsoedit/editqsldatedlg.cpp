#include "qsoedit/editqsldatedlg.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QVBoxLayout>

CEditQSLDateDlg::CEditQSLDateDlg(const QString &stFieldName, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("CEditQSLDateDlg"));
    setWindowTitle(stFieldName);
    auto *pLayout = new QVBoxLayout(this);
    m_pCheck = new QCheckBox(stFieldName, this);
    m_pCheck->setObjectName(QStringLiteral("checkBox"));
    m_pCheck->setChecked(true);
    m_pDate = new QDateEdit(QDate::currentDate(), this);
    m_pDate->setObjectName(QStringLiteral("dateEdit"));
    m_pDate->setCalendarPopup(true);
    m_pDate->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    connect(m_pCheck, &QCheckBox::toggled, m_pDate, &QWidget::setEnabled);
    auto *pButtons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(pButtons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(pButtons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    pLayout->addWidget(m_pCheck);
    pLayout->addWidget(m_pDate);
    pLayout->addWidget(pButtons);
}

CEditQSLDateDlg::~CEditQSLDateDlg() = default;

bool CEditQSLDateDlg::isChecked() const
{
    return m_pCheck->isChecked();
}

QDate CEditQSLDateDlg::date() const
{
    return m_pCheck->isChecked() ? m_pDate->date() : QDate();
}
