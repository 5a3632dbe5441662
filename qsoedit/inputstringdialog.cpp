/*
 * Lays out a label, a line edit with a starting text and two buttons, and hands over the edited
 * text on OK. The text is copied into a member in accept, so text() never shows a cancelled entry.
 */
#include "qsoedit/inputstringdialog.h"

#include "logbar/uppercasevalidator.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

CInputStringDialog::CInputStringDialog(const QString &stTitle, const QString &stLabel, const QString &stInitial,
                                       QWidget *parent)
    : QDialog(parent), m_pEdit(new QLineEdit(stInitial, this)), m_pUpper(new CUpperCaseValidator(this))
{
    setObjectName(QStringLiteral("CInputStringDialog"));
    setWindowTitle(stTitle);
    auto *pLabel = new QLabel(stLabel, this);
    pLabel->setObjectName(QStringLiteral("label"));
    m_pEdit->setObjectName(QStringLiteral("lineEdit"));
    auto *pButtons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    pButtons->setObjectName(QStringLiteral("buttonBox"));
    // Goes to this class's accept, which takes the text first.
    connect(pButtons, &QDialogButtonBox::accepted, this, &CInputStringDialog::accept);
    connect(pButtons, &QDialogButtonBox::rejected, this, &CInputStringDialog::reject);

    auto *pRow = new QHBoxLayout;
    pRow->addWidget(pLabel);
    pRow->addWidget(m_pEdit, 1);
    auto *pLayout = new QVBoxLayout(this);
    pLayout->addLayout(pRow);
    pLayout->addWidget(pButtons);
}

CInputStringDialog::~CInputStringDialog() = default;

void CInputStringDialog::setUpperCase(bool bUpper)
{
    // A null validator lifts the rule again. The validator itself belongs to the dialog, so
    // switching back and forth neither frees nor recreates it.
    m_pEdit->setValidator(bUpper ? m_pUpper : nullptr);
}

void CInputStringDialog::accept()
{
    // Copied before the base call, so text() is ready when the accepted signal goes out.
    m_stText = m_pEdit->text();
    QDialog::accept();
}
