#include "contest/dlgcustomcontest.h"

#include <QDialogButtonBox>
#include <QVBoxLayout>

CDlgCustomContest::CDlgCustomContest(const CUserDefined &rules, QWidget *pParent) : QDialog(pParent), m_rules(rules)
{
    setObjectName(QStringLiteral("CDlgCustomContest"));
    auto *pLayout = new QVBoxLayout(this);
    auto *pBox = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    pBox->setObjectName(QStringLiteral("buttonBox"));
    pLayout->addWidget(pBox);
    connect(pBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(pBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

CDlgCustomContest::~CDlgCustomContest() = default;
