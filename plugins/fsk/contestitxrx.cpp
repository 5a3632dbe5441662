/*
 * Adapts the multi-tone shell to Contestia by handing it a profile and a character mapper and
 * overriding where the mode differs. Frequency changes from spin boxes, dialog and callers all
 * meet in the two setters, which check tuning and lock before they store the value and set up the
 * modem again.
 */
#include "plugins/fsk/contestitxrx.h"

#include "plugins/fsk/contestiamapper.h"
#include "plugins/fsk/dlgoliviasettings.h"
#include "plugins/fsk/modesettingsstore.h"

#include <QDoubleSpinBox>
#include <QToolButton>

#include <algorithm>

CContestiTxRx::CContestiTxRx(QObject *pParent)
    : CMtFskTxRx(pParent, contestiaProfile(), std::make_unique<CContestiaMapper>())
{
    m_keys.bCentres = true;
    m_keys.pszTxShape = "TxShape";
    m_keys.bSquelchBool = true;
    m_bManualTuning = true;
    // The selector as the pulse was built from it at construction.
    ModeSettingsStore store(QStringLiteral("CONTESTI"));
    m_iTxShape = store.loadModeSettings().value(QStringLiteral("m_iTxShape")).toInt(0);
    if (m_pSendButton)
        m_pSendButton->setCheckable(true);
    setupModem();
}

bool CContestiTxRx::isRxTunable()
{
    return m_bManualTuning;
}

int CContestiTxRx::thresholdToSlider(float fThreshold) const
{
    // The slider runs against the threshold: 0.35 is position 31 and 0.60 is position 0.
    return 31 - int((double(fThreshold) - 0.35) * 31.0 * 4.0 + 0.5);
}

float CContestiTxRx::sliderToThreshold(int iPosition) const
{
    return float((31 - iPosition) * 0.25 / 31.0 + 0.35);
}

int CContestiTxRx::snrToSlider(float fSnr) const
{
    // Unlike the threshold, this rises with the value and is held within 0..31.
    return std::max(0, std::min(31, int((double(fSnr) - 0.35) * 31.0 * 4.0)));
}

qint64 CContestiTxRx::onCommand(quint64 uCommand, quint64 uP1, quint64 uP2, quint64 uP3)
{
    if (uCommand != 58 && uCommand != 77)
        return CMtFskTxRx::onCommand(uCommand, uP1, uP2, uP3);
    // Commands 58 and 77 go straight to CKovMode, past the shell's own handling; a nonzero answer
    // from there is final.
    const qint64 r = CKovMode::onCommand(uCommand, uP1, uP2, uP3);
    if (r != 0)
        return r;
    if (uCommand == 58)
        return (!m_bManualTuning || m_bRxLocked) ? 1 : 0;
    // Only the low 32 bits of the parameter count.
    m_iSquelch = uint32_t(uP1) != 0 ? 1 : 0;
    modem().setSquelch(m_iSquelch != 0);
    return 1;
}

void CContestiTxRx::setTxFrequency(double dHz, bool bForce)
{
    // Force overrides both the tuning switch and the lock.
    if (!((m_bManualTuning && !m_bTxLocked) || bForce))
        return;
    m_dTxFrequency = dHz;
    setupModem();
    changed();
}

void CContestiTxRx::setRxFrequency(double dHz, bool bForce)
{
    if (!((m_bManualTuning && !m_bRxLocked) || bForce))
        return;
    m_dRxFrequency = dHz;
    setupModem();
    changed();
}

void CContestiTxRx::setTxOn(bool bOn, bool bNotify)
{
    // Cleared before the base class runs, so that it finds no end of transmission already
    // signalled.
    if (!bOn)
        m_bTxEndSignalled.store(false);
    CMtFskTxRx::setTxOn(bOn, bNotify);
    if (!bOn) {
        // The modem's counter and the one kept here restart together.
        modem().restartRxSampleCounter();
        m_iRxSampleCount = 0;
    }
}

void CContestiTxRx::slotSpinboxRxFqChanged(double dHz)
{
    // The signal goes out even when the lock refused the new frequency.
    setRxFrequency(dHz, false);
    emit signalModeChanged(this);
}

void CContestiTxRx::slotSpinboxTxFqChanged(double dHz)
{
    setTxFrequency(dHz, false);
}

void CContestiTxRx::refreshControls()
{
    // The base class goes first, so the locks have the last word on the spin boxes.
    CMtFskTxRx::refreshControls();
    if (m_pRxSpin)
        m_pRxSpin->setEnabled(!m_bRxLocked);
    if (m_pTxSpin)
        m_pTxSpin->setEnabled(!m_bTxLocked);
    if (m_pSendButton)
        m_pSendButton->setChecked(m_bTxOn);
}

CDlgRttyMSettings *CContestiTxRx::createSettingsDialog()
{
    return new CDlgContestiSettings(qobject_cast<QWidget *>(parent()));
}

void CContestiTxRx::applyDialogCentres(bool bRx, double dRxCentre, bool bTx, double dTxCentre)
{
    // Start frequencies from the dialog count only where manual tuning and
    // the lock let that frequency move.
    if (bTx)
        setTxFrequency(dTxCentre, false);
    if (bRx)
        setRxFrequency(dRxCentre, false);
}
