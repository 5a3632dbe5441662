/*
 * Settings travel in two directions here: showing the dialog copies the public members into the
 * controls, and accepting it copies the controls back. Members therefore have to be filled before
 * the dialog is shown, and edits other than the attenuation reach them only through accept. The
 * attenuation slider has its own path, updating its member, its label and the optional external
 * target on each value change.
 */
#include "plugins/psk/psksettingsdialog.h"

#include "plugins/modeui/modecontrols.h"
#include "ui_psksettingsdialog.h"

#include <algorithm>

PSK_SettingsDialog::PSK_SettingsDialog(QWidget *pParent) : QDialog(pParent), m_pUi(new Ui::PSK_SettingsDialog)
{
    m_pUi->setupUi(this);
    // A label's fixed minimum would let the grid cut its text short.
    for (QLabel *pLabel : findChildren<QLabel *>())
        pLabel->setMinimumWidth(std::max(pLabel->minimumWidth(), pLabel->sizeHint().width()));
}

// Only the struct of widget pointers is freed here; the widgets themselves are children in the
// dialog's tree and are destroyed by Qt.
PSK_SettingsDialog::~PSK_SettingsDialog()
{
    delete m_pUi;
}

void PSK_SettingsDialog::showEvent(QShowEvent *pEvent)
{
    Ui::PSK_SettingsDialog &ui = *m_pUi;
    ui.TabWidget_Settings->setCurrentWidget(ui.Tab_General);
    // Six significant digits without trailing zeros: 31.25 shows as "31.25" and 125.0 as "125".
    QStringList rates;
    for (double d : m_adRates)
        rates.append(QString::number(d, 'g', 6));
    modeui::fillCombo(ui.ComboBox_Rate, rates, m_iRateIndex);
    modeui::fillCombo(ui.ComboBox_Encoding, m_lstEncodings, m_iEncodingIndex);
    modeui::fillCombo(ui.ComboBox_SubMode, m_lstPhases, m_iPhasesIndex);
    ui.CheckBox_Inverted->setChecked(m_bInverted);
    // Plus a half, truncated toward zero: -10.3 shows -9.
    ui.SpinBox_TxCarrierFrequency->setValue(int(m_dTxFrequency + 0.5));
    ui.CheckBox_TxFrequencyLocked->setChecked(m_bTxLocked);
    modeui::fillCombo(ui.ComboBox_TxShaping, m_lstShapes, m_iShapeIndex);
    modeui::fillCombo(ui.ComboBox_TxPreamble, m_lstPreambles, m_iPreambleIndex);
    // The slider position is the attenuation in whole dB plus 50, so -12.7 becomes -12 and
    // position 38. Moving the slider emits valueChanged, which also runs the slot below through
    // Qt's connection by name.
    const int iAttenuation = int(m_fTxAttenuation);
    ui.HorizontalSlider_TxAttenuation->setValue(iAttenuation + 50);
    ui.Label_TxAttenuationValue->setText(QString::number(iAttenuation) + QStringLiteral(" dB"));
    ui.SpinBox_RxCarrierFrequency->setValue(int(m_dRxFrequency + 0.5));
    ui.CheckBox_RxFrequencyLocked->setChecked(m_bRxLocked);
    modeui::fillCombo(ui.ComboBox_RxAFC, m_lstAfcModes, m_iAfcIndex);
    modeui::fillCombo(ui.ComboBox_RxDemodulator, m_lstDemodulators, m_iDemodulatorIndex);
    ui.CheckBox_RxSnapDefineCarrierFrequency->setChecked(m_bSnapCarrier);
    ui.CheckBox_RxSnapDefineParameters->setChecked(m_bSnapRate);
    ui.CheckBox_RxSnapClearRxWiev->setChecked(m_bSnapClearView);
    ui.CheckBox_ScopesShowScatter->setChecked(m_bShowScatter);
    ui.CheckBox_ScopesShowSpectrum->setChecked(m_bShowSpectrum);
    ui.CheckBox_PickOutMessage->setChecked(m_bPickOutMessage);
    QDialog::showEvent(pEvent);
}

void PSK_SettingsDialog::accept()
{
    const Ui::PSK_SettingsDialog &ui = *m_pUi;
    // currentIndex is -1 for a combo box without entries, so an index taken back here is not
    // necessarily a valid list position.
    m_iRateIndex = ui.ComboBox_Rate->currentIndex();
    m_iPhasesIndex = ui.ComboBox_SubMode->currentIndex();
    m_iEncodingIndex = ui.ComboBox_Encoding->currentIndex();
    m_bInverted = ui.CheckBox_Inverted->isChecked();
    // The spin box holds whole numbers, so a fraction does not survive OK: 1000.6 was shown as
    // 1001 and comes back as 1001.0.
    m_dTxFrequency = double(ui.SpinBox_TxCarrierFrequency->value());
    m_bTxLocked = ui.CheckBox_TxFrequencyLocked->isChecked();
    m_iShapeIndex = ui.ComboBox_TxShaping->currentIndex();
    m_iPreambleIndex = ui.ComboBox_TxPreamble->currentIndex();
    m_fTxAttenuation = float(ui.HorizontalSlider_TxAttenuation->value() - 50);
    m_dRxFrequency = double(ui.SpinBox_RxCarrierFrequency->value());
    m_bRxLocked = ui.CheckBox_RxFrequencyLocked->isChecked();
    m_iAfcIndex = ui.ComboBox_RxAFC->currentIndex();
    m_bSnapCarrier = ui.CheckBox_RxSnapDefineCarrierFrequency->isChecked();
    m_bSnapRate = ui.CheckBox_RxSnapDefineParameters->isChecked();
    m_bSnapClearView = ui.CheckBox_RxSnapClearRxWiev->isChecked();
    m_bShowScatter = ui.CheckBox_ScopesShowScatter->isChecked();
    m_bShowSpectrum = ui.CheckBox_ScopesShowSpectrum->isChecked();
    m_bPickOutMessage = ui.CheckBox_PickOutMessage->isChecked();
    // The base call closes the dialog and emits accepted, so the members must be complete before
    // it.
    QDialog::accept();
}

void PSK_SettingsDialog::on_HorizontalSlider_TxAttenuation_valueChanged(int value)
{
    m_fTxAttenuation = float(value - 50);
    m_pUi->Label_TxAttenuationValue->setText(QString::number(value - 50) + QStringLiteral(" dB"));
    // Writing through the pointer makes the change take effect without waiting for OK; a null
    // target limits it to the member and label. The pointed-to float must outlive its use here.
    if (m_pTxAttenuationTarget)
        *m_pTxAttenuationTarget = m_fTxAttenuation;
}
