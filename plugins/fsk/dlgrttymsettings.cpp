/*
 * Moves mode settings between the plain m_fields struct and the form's widgets. The constructor
 * fills the lists and ranges, showEvent writes m_fields into the widgets and records the result in
 * m_shown, and accept reads the widgets back into m_fields. Both readings go through readWidgets,
 * so the two structs can be compared field by field.
 */
#include "plugins/fsk/dlgrttymsettings.h"

#include "ui_dlgrttymsettings.h"

#include <QEvent>

CDlgRttyMSettings::CDlgRttyMSettings(QWidget *pParent) : QDialog(pParent), m_pUi(new Ui::CDlgRttyMSettings)
{
    m_pUi->setupUi(this);
    for (const char *pszBw : {"125", "250", "500", "1000", "2000"})
        m_pUi->comboBoxBandwidth->addItem(QLatin1String(pszBw));
    for (const char *pszTones : {"2", "4", "8", "16", "32", "64", "128", "256"})
        m_pUi->comboBoxNumberTones->addItem(QLatin1String(pszTones));
    // The ranges must stand before showEvent sets the values, because setValue clamps to them.
    m_pUi->spinBoxRx->setRange(0, 9999);
    m_pUi->spinBoxTx->setRange(0, 9999);
}

CDlgRttyMSettings::~CDlgRttyMSettings() = default;

void CDlgRttyMSettings::showEvent(QShowEvent *pEvent)
{
    QDialog::showEvent(pEvent);
    Ui::CDlgRttyMSettings &ui = *m_pUi;
    ui.checkBoxAFC->setChecked(m_fields.bAfc);
    ui.checkBoxInverted->setChecked(m_fields.bInverted);
    ui.checkBoxSquelch->setChecked(m_fields.bSquelch);
    ui.checkBoxAllowTunig->setChecked(m_fields.bManualTuning);
    ui.spinBoxRx->setValue(m_fields.iRxStart);
    ui.spinBoxTx->setValue(m_fields.iTxStart);
    ui.sliderThreshold->setValue(m_fields.iThresholdPosition);
    ui.sliderMargin->setValue(m_fields.iMargin);
    ui.comboBoxNumberTones->setCurrentIndex(m_fields.iTonesIdx);
    // A bandwidth outside the list leaves the current entry as it is.
    ui.comboBoxBandwidth->setCurrentText(QString::number(m_fields.iBandwidth));
    // Read back from the widgets, not copied from m_fields, so a clamped value does not look like
    // an edit: a start of 12000 Hz is 9999 here and 9999 again on accept.
    m_shown = readWidgets();
}

CDlgRttyMSettings::SFields CDlgRttyMSettings::readWidgets() const
{
    const Ui::CDlgRttyMSettings &ui = *m_pUi;
    SFields f;
    f.iBandwidth = ui.comboBoxBandwidth->currentText().toInt();
    f.bAfc = ui.checkBoxAFC->isChecked();
    f.bInverted = ui.checkBoxInverted->isChecked();
    f.bSquelch = ui.checkBoxSquelch->isChecked();
    f.bManualTuning = ui.checkBoxAllowTunig->isChecked();
    f.iRxStart = ui.spinBoxRx->value();
    f.iTxStart = ui.spinBoxTx->value();
    f.iThresholdPosition = ui.sliderThreshold->value();
    f.iMargin = ui.sliderMargin->value();
    f.iTonesIdx = ui.comboBoxNumberTones->currentIndex();
    return f;
}

void CDlgRttyMSettings::accept()
{
    // Cancelling skips this, so m_fields then still holds what the caller put in.
    m_fields = readWidgets();
    QDialog::accept();
}

void CDlgRttyMSettings::changeEvent(QEvent *pEvent)
{
    QDialog::changeEvent(pEvent);
    if (pEvent->type() == QEvent::LanguageChange)
        m_pUi->retranslateUi(this);
}
