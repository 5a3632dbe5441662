#include "plugins/mfsk/dlgmfsksettings.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QSpinBox>

CDlgMfskSettings::CDlgMfskSettings(QWidget *pParent) : QDialog(pParent)
{
    setWindowTitle(tr("MFSK settings"));
    auto *pForm = new QFormLayout(this);
    m_pAfc = new QCheckBox(tr("AFC"), this);
    m_pInv = new QCheckBox(tr("Inverted tones"), this);
    m_pSquelch = new QCheckBox(tr("Squelch"), this);
    m_pRx = new QDoubleSpinBox(this);
    m_pTx = new QDoubleSpinBox(this);
    for (QDoubleSpinBox *pSpin : {m_pRx, m_pTx}) {
        pSpin->setRange(0.0, 24000.0);
        pSpin->setDecimals(0);
        pSpin->setSuffix(tr(" Hz"));
    }
    m_pThresh = new QSpinBox(this);
    m_pThresh->setRange(0, 31);
    pForm->addRow(m_pAfc);
    pForm->addRow(m_pInv);
    pForm->addRow(m_pSquelch);
    pForm->addRow(tr("RX frequency:"), m_pRx);
    pForm->addRow(tr("TX frequency:"), m_pTx);
    pForm->addRow(tr("Squelch threshold:"), m_pThresh);
    auto *pButtons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(pButtons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(pButtons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    pForm->addRow(pButtons);
}

int CDlgMfskSettings::exec()
{
    m_pAfc->setChecked(m_bUseAfc);
    m_pInv->setChecked(m_bUseInv);
    m_pSquelch->setChecked(m_bUseSquelch);
    m_pRx->setValue(m_dRxFrequency);
    m_pTx->setValue(m_dTxFrequency);
    m_pThresh->setValue(m_iSqThresh);
    return QDialog::exec();
}

void CDlgMfskSettings::accept()
{
    m_bUseAfc = m_pAfc->isChecked();
    m_bUseInv = m_pInv->isChecked();
    m_bUseSquelch = m_pSquelch->isChecked();
    m_dRxFrequency = m_pRx->value();
    m_dTxFrequency = m_pTx->value();
    m_iSqThresh = m_pThresh->value();
    QDialog::accept();
}
