#include "plugins/psk/psksettingsdialog.h"

#include <QDialogButtonBox>
#include <QVBoxLayout>

PSK_SettingsDialog::PSK_SettingsDialog(QWidget *pParent) : QDialog(pParent)
{
    setObjectName(QStringLiteral("PSK_SettingsDialog"));
    setWindowTitle(tr("PSK mode settings"));
    auto *pLayout = new QVBoxLayout(this);
    auto *pButtons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    pButtons->setObjectName(QStringLiteral("buttonBox"));
    pLayout->addWidget(pButtons);
    connect(pButtons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(pButtons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}
