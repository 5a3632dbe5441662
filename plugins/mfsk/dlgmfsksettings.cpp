/*
 * Moves the MFSK settings between the dialog's public members and its widgets. Each show event
 * fills the widgets from the members, and accepting writes the widget values back before the
 * dialog closes; rejecting leaves the members as they were.
 */
#include "plugins/mfsk/dlgmfsksettings.h"

#include "ui_dlgmfsksettings.h"

#include <QEvent>

CDlgMfskSettings::CDlgMfskSettings(QWidget *pParent) : QDialog(pParent), m_pUi(new Ui::CDlgMfskSettings)
{
    m_pUi->setupUi(this);
    m_pUi->spinBoxRx->setRange(0, 9999);
    m_pUi->spinBoxTx->setRange(0, 9999);
    connect(m_pUi->buttonBox, &QDialogButtonBox::accepted, this, &CDlgMfskSettings::accept);
    connect(m_pUi->buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

// Defined here because the unique_ptr needs the complete Ui class, which the header only declares,
// to delete it.
CDlgMfskSettings::~CDlgMfskSettings() = default;

void CDlgMfskSettings::showEvent(QShowEvent *pEvent)
{
    QDialog::showEvent(pEvent);
    m_pUi->checkBoxAFC->setChecked(m_bUseAfc);
    m_pUi->checkBoxInverted->setChecked(m_bUseInv);
    m_pUi->checkBoxSquelch->setChecked(m_bUseSquelch);
    // Whole hertz; a value past the range shows as its end.
    m_pUi->spinBoxRx->setValue(int(m_dRxFrequency));
    m_pUi->spinBoxTx->setValue(int(m_dTxFrequency));
    m_pUi->sliderThreshold->setValue(m_iSqThresh);
}

void CDlgMfskSettings::accept()
{
    m_bUseAfc = m_pUi->checkBoxAFC->isChecked();
    m_bUseInv = m_pUi->checkBoxInverted->isChecked();
    m_bUseSquelch = m_pUi->checkBoxSquelch->isChecked();
    // A fraction does not survive: 1000.7 Hz is shown as 1000 and comes back as 1000.0, even when
    // untouched.
    m_dRxFrequency = double(m_pUi->spinBoxRx->value());
    m_dTxFrequency = double(m_pUi->spinBoxTx->value());
    m_iSqThresh = m_pUi->sliderThreshold->value();
    QDialog::accept();
}

void CDlgMfskSettings::changeEvent(QEvent *pEvent)
{
    QDialog::changeEvent(pEvent);
    if (pEvent->type() == QEvent::LanguageChange)
        m_pUi->retranslateUi(this);
}
