/*
 * Adapts the shared multi-tone shell to Olivia: own settings keys and labels, the slider scale,
 * tuning rules and a few host commands. Frequency changes arrive through the forced or unforced
 * setters or through the spin box slots, pass the lock checks, and end in setupModem(). A new
 * receive frequency also goes to the modem as its centre before that call. The lock flags, the
 * manual tuning flag and the transmit state decide whether a change is taken.
 */
#include "plugins/fsk/oliviatxrx.h"

#include "plugins/fsk/dlgoliviasettings.h"

#include <QDoubleSpinBox>
#include <QLabel>
#include <QToolButton>

#include <algorithm>

COliviaTxRx::COliviaTxRx(QObject *pParent) : CMtFskTxRx(pParent, oliviaProfile(), nullptr)
{
    // The base constructor has already run with the Olivia profile, so these assignments replace
    // whatever the shell set up by default.
    m_keys.pszTonesIdx = "m_iTonesIdx";
    m_keys.pszMargin = "m_iFqLR";
    m_keys.pszAfc = "m_bUseAfc";
    m_keys.pszInv = "m_bUseInv";
    m_keys.pszThreshold = "m_fDecodeThreshold";
    m_keys.pszSquelch = "m_bUseSquelch";
    m_keys.bSquelchBool = true;
    m_bManualTuning = true;
    m_pRxLabel->setText(QStringLiteral(" Rx:"));
    m_pTxLabel->setText(QStringLiteral(" Tx:"));
    m_pRxLock->setToolTip(tr("Fixed RX frequency"));
    m_pTxLock->setToolTip(tr("Fixed TX frequency"));
}

QString COliviaTxRx::subModeName()
{
    const MtFskSettings s = settings();
    return QStringLiteral("OLIVIA %1/%2").arg(s.tones()).arg(s.iBandwidth);
}

bool COliviaTxRx::isRxTunable()
{
    return m_bManualTuning;
}

// The slider runs against the threshold: 0.2 gives 31 and 0.35 gives 0. Adding 0.5 rounds to the
// nearest position, so 0.25 gives 10.33, then 10, then position 21; sliderToThreshold(21) returns
// about 0.248, which maps back to 21. Nothing is clamped here.
int COliviaTxRx::thresholdToSlider(float fThreshold) const
{
    return 31 - int((double(fThreshold) - 0.2) * 31.0 / 0.15 + 0.5);
}

float COliviaTxRx::sliderToThreshold(int iPosition) const
{
    return float((31 - iPosition) * 0.15 / 31.0 + 0.2);
}

// Same scale as the threshold but not reversed, truncated and clamped to 0..31: 0.25 gives 10.
int COliviaTxRx::snrToSlider(float fSnr) const
{
    return std::max(0, std::min(31, int((double(fSnr) - 0.2) * 31.0 / 0.15)));
}

qint64 COliviaTxRx::onCommand(quint64 uCommand, quint64 uP1, quint64 uP2, quint64 uP3)
{
    // These commands skip the shell's handler and go straight to CKovMode; a nonzero answer from
    // there is final.
    switch (uCommand) {
    case 58:
    case KovModeCmd::RxFrequency:
    case 149:
    case 181:
    case 182:
        break;
    default:
        return CMtFskTxRx::onCommand(uCommand, uP1, uP2, uP3);
    }
    const qint64 r = CKovMode::onCommand(uCommand, uP1, uP2, uP3);
    if (r != 0)
        return r;
    switch (uCommand) {
    case 58:
        return (m_bManualTuning && !m_bRxLocked) ? 0 : 1;
    case KovModeCmd::RxFrequency:
        // The base has stored a as the receive frequency.
        if (m_bManualTuning)
            setRxFrequency(double(uP1), false);
        return 1;
    case 149:
        return 7;
    default:
        return 0;
    }
}

// Force overrides the lock and the manual tuning flag, but not a running transmission.
void COliviaTxRx::setTxFrequency(double dHz, bool bForce)
{
    if (!((m_bManualTuning && !m_bTxLocked) || bForce) || m_bTxOn)
        return;
    m_dTxFrequency = dHz;
    setupModem();
    changed();
}

void COliviaTxRx::setRxFrequency(double dHz, bool bForce)
{
    if (!((m_bManualTuning && !m_bRxLocked) || bForce))
        return;
    m_dRxFrequency = dHz;
    modem().setRxCentre(dHz);
    setupModem();
    changed();
    emit signalModeChanged(this);
}

void COliviaTxRx::setTxOn(bool bOn, bool bNotify)
{
    CMtFskTxRx::setTxOn(bOn, bNotify);
    if (!bOn) {
        // Both sample counts restart together once transmission ends, so the modem and this object
        // keep counting from the same point.
        modem().restartRxSampleCounter();
        m_iRxSampleCount = 0;
    }
}

void COliviaTxRx::slotSpinboxRxFqChanged(double dHz)
{
    if (m_bRxLocked)
        return;
    m_dRxFrequency = dHz;
    modem().setRxCentre(dHz);
    setupModem();
}

void COliviaTxRx::slotSpinboxTxFqChanged(double dHz)
{
    if (m_bTxLocked || m_bTxOn)
        return;
    m_dTxFrequency = dHz;
    setupModem();
}

void COliviaTxRx::refreshControls()
{
    CMtFskTxRx::refreshControls();
    if (m_pRxSpin)
        m_pRxSpin->setEnabled(!m_bRxLocked);
    if (m_pTxSpin)
        m_pTxSpin->setEnabled(!m_bTxLocked);
}

CDlgRttyMSettings *COliviaTxRx::createSettingsDialog()
{
    return new CDlgOliviaSettings;
}

void COliviaTxRx::dialogApplied()
{
    // The changed flag is set; the host hears of the new settings at the
    // next refresh only.
}
