/*
 * Carries a set of parameters into the dialog's widgets and back. The caller fills the public
 * fields after construction, showEvent copies them into the widgets, and accept copies the widgets
 * back into the fields. The combo boxes trade in indexes into the caller's lists, so those lists
 * must not change while the dialog shows. The two slider slots also write through their links as
 * the user drags, and a timer redraws the level bar from the linked figure.
 */
#include "plugins/rtty/rttysettingsdialog.h"

#include "ui_rttysettingsdialog.h"

#include <QTimerEvent>

#include <algorithm>

namespace {

QString number(double d)
{
    // Six significant digits hide float noise and drop trailing zeros: 45.45 stays 45.45 and 50.0
    // becomes 50.
    return QString::number(d, 'g', 6);
}

void fillNumbers(QComboBox *pBox, const std::vector<double> &values, int index)
{
    // Cleared first, because showEvent refills the boxes at each show and the entries would
    // otherwise pile up. The index comes last, since it can only select an entry that is already
    // there.
    pBox->clear();
    for (double d : values)
        pBox->addItem(number(d));
    pBox->setCurrentIndex(index);
}

// The names are filled while the dialog shows: a box never narrower than
// its longest name, so that the grid cannot squeeze one into a cut-off.
void fillNames(QComboBox *pBox, const QStringList &names, int index)
{
    pBox->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    pBox->clear();
    pBox->addItems(names);
    pBox->setCurrentIndex(index);
    pBox->setMinimumWidth(pBox->sizeHint().width());
}

} // namespace

RTTY_SettingsDialog::RTTY_SettingsDialog(QWidget *parent) : QDialog(parent), m_pUi(new Ui::RTTY_SettingsDialog)
{
    m_pUi->setupUi(this);
    // Ticks every 100 ms from construction on, also before the dialog is shown.
    m_iLevelTimer = startTimer(100, Qt::CoarseTimer);
}

RTTY_SettingsDialog::~RTTY_SettingsDialog()
{
    if (m_iLevelTimer)
        killTimer(m_iLevelTimer);
    // Frees only the struct of pointers; the widgets are children of the dialog and go with it.
    delete m_pUi;
}

void RTTY_SettingsDialog::showEvent(QShowEvent *pEvent)
{
    Ui::RTTY_SettingsDialog &ui = *m_pUi;
    ui.TabWidget_Settings->setCurrentWidget(ui.Tab_General);
    fillNumbers(ui.ComboBox_Rate, m_adRates, m_iRateIndex);
    fillNumbers(ui.ComboBox_Separation, m_adShifts, m_iShiftIndex);
    fillNames(ui.ComboBox_Encoding, m_lstCodes, m_iCodeIndex);
    fillNumbers(ui.ComboBox_StopBit, m_adStopBits, m_iStopIndex);
    fillNames(ui.ComboBox_Parity, m_lstParities, m_iParityIndex);
    fillNames(ui.ComboBox_TxShaping, m_lstShapings, m_iShapingIndex);
    fillNames(ui.ComboBox_RxDemodulator, m_lstDemodulators, m_iDemodulatorIndex);
    fillNames(ui.ComboBox_RxFilterType, m_lstFilters, m_iFilterIndex);
    fillNames(ui.ComboBox_RxDecoderType, m_lstDecoders, m_iDecoderIndex);

    ui.CheckBox_Inverted->setChecked(m_bInverted);
    ui.CheckBox_TxFrequencyLocked->setChecked(m_bTxLocked);
    ui.CheckBox_TxUnshiftOnSpace->setChecked(m_bTxUnshiftOnSpace);
    ui.CheckBox_RxFrequencyLocked->setChecked(m_bRxLocked);
    ui.CheckBox_RxUnshiftOnSpace->setChecked(m_bRxUnshiftOnSpace);
    ui.CheckBox_RxACF->setChecked(m_bAfc);
    ui.CheckBox_RxSnapDefineCarrierFrequency->setChecked(m_bSnapCarrier);
    ui.CheckBox_RxSnapDefineParameters->setChecked(m_bSnapParameters);
    ui.CheckBox_RxSnapClearRxWiev->setChecked(m_bSnapClearView);
    ui.CheckBox_RxSnapDefineInvertion->setChecked(m_bSnapInversion);
    // The box knows only on and off: any non-zero mode checks it, and accept writes back 1 or 0.
    ui.CheckBox_RxATC->setChecked(m_iAtcMode != 0);
    ui.CheckBox_ScopesShowEye->setChecked(m_bShowEye);
    ui.CheckBox_ScopesShowSpectrum->setChecked(m_bShowSpectrum);
    ui.CheckBox_PickOutMessage->setChecked(m_bPickOutMessage);

    // Adding 0.5 before the cut rounds positive frequencies to whole numbers: 1234.6 shows as
    // 1235.
    ui.SpinBox_TxCarrierFrequency->setValue(int(m_dTxFrequency + 0.5));
    ui.SpinBox_RxCarrierFrequency->setValue(int(m_dRxFrequency + 0.5));

    const int iAttenuation = int(m_fTxAttenuation);
    // Position 0 stands for -50 dB, so -20 dB sits at 30. A changed position runs the valueChanged
    // slot, which setupUi connects by its name; an unchanged one emits nothing, so the label is
    // also set here.
    ui.HorizontalSlider_TxAttenuation->setValue(iAttenuation + 50);
    ui.Label_TxAttenuationValue->setText(QString::number(iAttenuation) + QStringLiteral(" dB"));
    // The slider counts in tenths: a threshold of 2.5 sits at 25.
    ui.Slider_RxThreshold->setValue(int(m_fRxThreshold * 10.0f + 0.5f));

    // Not offered: the snap choices of shift, baud rate and inversion pass
    // through unchanged, and the congruent decoder has no setting behind it.
    ui.GroupBox_CongruentDecoder->hide();
    ui.CheckBox_RxSnapDefineParameters->hide();
    ui.CheckBox_RxSnapDefineInvertion->hide();
    QDialog::showEvent(pEvent);
}

void RTTY_SettingsDialog::on_HorizontalSlider_TxAttenuation_valueChanged(int value)
{
    m_fTxAttenuation = float(value - 50);
    m_pUi->Label_TxAttenuationValue->setText(number(m_fTxAttenuation) + QStringLiteral(" dB"));
    if (m_pTxAttenuationLink)
        *m_pTxAttenuationLink = m_fTxAttenuation;
}

void RTTY_SettingsDialog::on_Slider_RxThreshold_valueChanged(int value)
{
    if (!m_pRxThresholdLink)
        return;
    m_fRxThreshold = float(value) / 10.0f;
    *m_pRxThresholdLink = m_fRxThreshold;
}

void RTTY_SettingsDialog::accept()
{
    Ui::RTTY_SettingsDialog &ui = *m_pUi;
    m_iRateIndex = ui.ComboBox_Rate->currentIndex();
    m_iShiftIndex = ui.ComboBox_Separation->currentIndex();
    m_iCodeIndex = ui.ComboBox_Encoding->currentIndex();
    m_iStopIndex = ui.ComboBox_StopBit->currentIndex();
    m_iParityIndex = ui.ComboBox_Parity->currentIndex();
    m_bInverted = ui.CheckBox_Inverted->isChecked();
    m_dTxFrequency = ui.SpinBox_TxCarrierFrequency->value();
    m_bTxLocked = ui.CheckBox_TxFrequencyLocked->isChecked();
    m_bTxUnshiftOnSpace = ui.CheckBox_TxUnshiftOnSpace->isChecked();
    m_iShapingIndex = ui.ComboBox_TxShaping->currentIndex();
    m_fTxAttenuation = float(ui.HorizontalSlider_TxAttenuation->value() - 50);
    m_dRxFrequency = ui.SpinBox_RxCarrierFrequency->value();
    m_bRxLocked = ui.CheckBox_RxFrequencyLocked->isChecked();
    m_bRxUnshiftOnSpace = ui.CheckBox_RxUnshiftOnSpace->isChecked();
    m_bAfc = ui.CheckBox_RxACF->isChecked();
    m_iDemodulatorIndex = ui.ComboBox_RxDemodulator->currentIndex();
    m_iFilterIndex = ui.ComboBox_RxFilterType->currentIndex();
    m_bSnapCarrier = ui.CheckBox_RxSnapDefineCarrierFrequency->isChecked();
    // This box and the next are hidden but still hold what showEvent put in, which is how the two
    // values pass through.
    m_bSnapParameters = ui.CheckBox_RxSnapDefineParameters->isChecked();
    m_bSnapInversion = ui.CheckBox_RxSnapDefineInvertion->isChecked();
    m_bSnapClearView = ui.CheckBox_RxSnapClearRxWiev->isChecked();
    m_fRxThreshold = float(ui.Slider_RxThreshold->value()) / 10.0f;
    m_iDecoderIndex = ui.ComboBox_RxDecoderType->currentIndex();
    m_iAtcMode = ui.CheckBox_RxATC->isChecked() ? 1 : 0;
    m_bShowEye = ui.CheckBox_ScopesShowEye->isChecked();
    m_bShowSpectrum = ui.CheckBox_ScopesShowSpectrum->isChecked();
    m_bPickOutMessage = ui.CheckBox_PickOutMessage->isChecked();
    // Comes last, because it ends the dialog and the caller may read the fields from then on.
    QDialog::accept();
}

QString RTTY_SettingsDialog::levelStyle(float fSnrDb)
{
    // The clamp keeps both colour stops within 0 to 1. At 25 dB, c is 0.5 and the stops are 0.49
    // and 0.51: green on the left, a short blend, then transparent. From 50 dB up the bar stays at
    // 0.98 and 1.
    const float c = std::min(0.99f, std::max(0.01f, fSnrDb / 50.0f));
    return QStringLiteral("background-color: qlineargradient(spread:pad, x1:0, y1:0, x2:1, y2:0, stop:")
           + number(double(c - 0.01f)) + QStringLiteral(" rgba(0, 255, 0, 255), stop:") + number(double(c + 0.01f))
           + QStringLiteral(" rgba(255, 255, 255, 0));");
}

void RTTY_SettingsDialog::timerEvent(QTimerEvent *pEvent)
{
    // Timers that Qt's base classes run on this object arrive here too and must reach their own
    // handler.
    if (pEvent->timerId() != m_iLevelTimer) {
        QDialog::timerEvent(pEvent);
        return;
    }
    if (m_pSnrLink)
        m_pUi->Widget_RxLevel->setStyleSheet(levelStyle(*m_pSnrLink));
}
