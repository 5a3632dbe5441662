// The PSK mode object's control surface and housekeeping: the numeric
// commands, the settings keys, the dialog exchange and the 100-ms timer
// (tool bars, AFC, scopes).

#include "platform/userprompt.h"
#include "plugins/modeui/modecontrols.h"
#include "plugins/psk/pskkovmode.h"
#include "plugins/psk/pskscopes.h"
#include "plugins/psk/psksettingsdialog.h"

#include <QComboBox>
#include <QJsonObject>
#include <QSpinBox>
#include <QTimerEvent>
#include <QToolBar>
#include <QToolButton>

#include <cmath>

namespace {

// Command 23 returns the address of this array as a number, so it needs static storage and must
// not become a local.
const char kCharsetName[] = "ASCII";

// Commands the mode acknowledges without acting on them.
bool acknowledgedOnly(quint64 c)
{
    // Numbers with a case of their own in onCommand do not belong here, as the switch finds them
    // first. An entry above 155 would never be reached, because onCommand turns such numbers away
    // beforehand.
    static const quint64 kAck[] = {2,  4,  5,  6,  8,  25, 27, 43, 44, 46, 47, 50, 51,  53,  54, 56,
                                   57, 59, 60, 65, 70, 72, 76, 77, 80, 86, 87, 92, 122, 145, 155};
    for (quint64 a : kAck)
        if (a == c)
            return true;
    return false;
}

} // namespace

qint64 PSK_KovMode::onCommand(quint64 uCommand, quint64 uP1, quint64 uP2, quint64 uP3)
{
    // The receive frequency is read by the audio paths under the lock: the
    // base's plain store of command 67 is made here, under it. It sets the
    // frequency even when locked and announces nothing.
    if (uCommand == KovModeCmd::RxFrequency) {
        // This must stay ahead of the base call, which would otherwise answer the command itself
        // without the lock.
        std::lock_guard<std::mutex> guard(m_lock);
        m_dRxFrequency = double(uP1);
        return 1;
    }
    const qint64 base = CKovMode::onCommand(uCommand, uP1, uP2, uP3);
    // A non-zero answer from the base class wins, so the cases below see only commands it answered
    // with 0.
    if (base != 0)
        return base;
    if (uCommand > 155)
        return 0;
    switch (uCommand) {
    case 23:
        return qint64(reinterpret_cast<quintptr>(kCharsetName));
    case 55: {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_bTxLocked ? 1 : 0;
    }
    case 58: {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_bRxLocked ? 1 : 0;
    }
    case 64: {
        std::lock_guard<std::mutex> guard(m_lock);
        // A locked frequency stays as it is, yet the command is still answered with 1.
        if (!m_bTxLocked)
            moveFrequency(m_dTxFrequency, m_bTxLocked, double(uP1), false);
        return 1;
    }
    case 66: {
        std::lock_guard<std::mutex> guard(m_lock);
        // The cast cuts off the fraction: 1000.7 Hz is reported as 1000.
        return qint64(m_dTxFrequency);
    }
    case 68: {
        std::lock_guard<std::mutex> guard(m_lock);
        return qint64(m_dRxFrequency);
    }
    case 69: {
        std::lock_guard<std::mutex> guard(m_lock);
        // Tenths of a hertz, again cut off: 1000.25 Hz is reported as 10002.
        return qint64(m_dRxFrequency * 10.0);
    }
    case 90:
        // The argument is in hundredths of a baud: 6250 means 62.5, and 6300 also lands there as
        // the nearest rate. No guard here, because selectNearestRate takes the lock itself.
        selectNearestRate(double(uP1) * 0.01);
        return 1;
    case 91: {
        std::lock_guard<std::mutex> guard(m_lock);
        // The counterpart of command 90, in the same unit: 31.25 baud gives 3125.
        return qint64(currentRate() * 100.0);
    }
    default:
        return acknowledgedOnly(uCommand) ? 1 : 0;
    }
}

void PSK_KovMode::setParameter(QString stValue, int iKind)
{
    if (iKind != KovModeParam::BaudRate)
        return;
    bool bOk = false;
    const double d = stValue.toDouble(&bOk);
    if (bOk)
        selectNearestRate(d);
}

// ---------------------------------------------------------------- settings

void PSK_KovMode::saveSettings(QJsonObject &jo)
{
    // Held for the whole list, so the saved values belong to one moment even while the receive
    // thread moves frequency or rate. loadSettings looks the values up under the same key names,
    // so a renamed key must change in both places or stored settings are lost.
    std::lock_guard<std::mutex> guard(m_lock);
    jo.insert(QStringLiteral("Name"), QStringLiteral("PSK"));
    jo.insert(QStringLiteral("General_RateIndex"), m_iRateIndex);
    jo.insert(QStringLiteral("General_InvertedBand"), m_bInverted);
    jo.insert(QStringLiteral("Transceiver_TxCarrierFrequency"), m_dTxFrequency);
    jo.insert(QStringLiteral("Transceiver_TxCarrierFrequencyLocked"), m_bTxLocked);
    jo.insert(QStringLiteral("Transceiver_TxShapingIndex"), m_iShapeIndex);
    jo.insert(QStringLiteral("Transceiver_TxPreamblesIndex"), m_iPreambleIndex);
    jo.insert(QStringLiteral("Transceiver_TxAttenuation"), double(m_fTxAttenuation));
    jo.insert(QStringLiteral("Transceiver_RxCarrierFrequency"), m_dRxFrequency);
    jo.insert(QStringLiteral("Transceiver_RxCarrierFrequencyLocked"), m_bRxLocked);
    jo.insert(QStringLiteral("Transceiver_RxAFCIndex"), m_iAfcIndex);
    jo.insert(QStringLiteral("Transceiver_RxSnapDefineCarrierFrequency"), m_bSnapCarrier);
    jo.insert(QStringLiteral("Transceiver_RxSnapDefineParameters"), m_bSnapParameters);
    jo.insert(QStringLiteral("Transceiver_RxSnapDefineSubmode"), m_bSnapSubmode);
    jo.insert(QStringLiteral("Transceiver_RxSnapClearRxView"), m_bSnapClearView);
    jo.insert(QStringLiteral("Scopes_ShowScatter"), m_bShowScatter);
    jo.insert(QStringLiteral("Scopes_ShowSpectrumScope"), m_bShowSpectrum);
    jo.insert(QStringLiteral("Scopes_PickOutMessage"), m_bPickOutMessage);
}

void PSK_KovMode::loadSettings(const QJsonObject &jo)
{
    {
        // One lock covers reading and hand-over, so the audio threads never work with half-loaded
        // settings.
        std::lock_guard<std::mutex> guard(m_lock);
        // Each reader passes the member's present value as the default, so a key that is absent or
        // of the wrong type leaves the setting unchanged.
        auto readInt = [&jo](const char *key, int &member) { member = jo.value(QLatin1String(key)).toInt(member); };
        auto readBool = [&jo](const char *key, bool &member) { member = jo.value(QLatin1String(key)).toBool(member); };
        auto readDouble = [&jo](const char *key, double &member) {
            member = jo.value(QLatin1String(key)).toDouble(member);
        };
        // Read into a local first, so that m_iRateIndex never holds an index that has not been
        // checked.
        int iRate = m_iRateIndex;
        readInt("General_RateIndex", iRate);
        // A stored index outside the table keeps the current rate.
        if (iRate >= 0 && iRate < int(m_adRates.size()))
            m_iRateIndex = iRate;
        readBool("General_InvertedBand", m_bInverted);
        readDouble("Transceiver_TxCarrierFrequency", m_dTxFrequency);
        readBool("Transceiver_TxCarrierFrequencyLocked", m_bTxLocked);
        readInt("Transceiver_TxShapingIndex", m_iShapeIndex);
        readInt("Transceiver_TxPreamblesIndex", m_iPreambleIndex);
        // The reader works on doubles while the member is a float, hence the detour through a
        // local.
        double dAttenuation = double(m_fTxAttenuation);
        readDouble("Transceiver_TxAttenuation", dAttenuation);
        m_fTxAttenuation = float(dAttenuation);
        readDouble("Transceiver_RxCarrierFrequency", m_dRxFrequency);
        readBool("Transceiver_RxCarrierFrequencyLocked", m_bRxLocked);
        readInt("Transceiver_RxAFCIndex", m_iAfcIndex);
        readBool("Transceiver_RxSnapDefineCarrierFrequency", m_bSnapCarrier);
        readBool("Transceiver_RxSnapDefineParameters", m_bSnapParameters);
        readBool("Transceiver_RxSnapDefineSubmode", m_bSnapSubmode);
        readBool("Transceiver_RxSnapClearRxView", m_bSnapClearView);
        readBool("Scopes_ShowScatter", m_bShowScatter);
        readBool("Scopes_ShowSpectrumScope", m_bShowSpectrum);
        readBool("Scopes_PickOutMessage", m_bPickOutMessage);
        applySettingsLocked();
        // The tool bars follow on the next timer tick, so nothing here touches a widget.
        m_bChanged = true;
    }
}

// ---------------------------------------------------------------- dialog

void PSK_KovMode::showSettingsDialog()
{
    // One dialog at a time: a second request brings the open one forward.
    if (m_pDialog) {
        m_pDialog->raise();
        m_pDialog->activateWindow();
        return;
    }
    // Allocated on the heap because open returns at once and the dialog outlives this call.
    // m_pDialog, a QPointer, becomes null by itself when the dialog is deleted.
    auto *pDlg = new PSK_SettingsDialog(m_pHostWindow);
    m_pDialog = pDlg;
    PSK_SettingsDialog &dlg = *pDlg;
    float fAttenuationBefore = 0.0f;
    {
        // The dialog edits copies. They are taken under the lock because the receive path can
        // change rate and frequencies at the same time.
        std::lock_guard<std::mutex> guard(m_lock);
        dlg.m_adRates = m_adRates;
        dlg.m_iRateIndex = m_iRateIndex;
        dlg.m_lstPhases = m_lstPhases;
        dlg.m_iPhasesIndex = m_iPhaseIndex;
        dlg.m_lstEncodings = m_lstEncodings;
        dlg.m_iEncodingIndex = m_iEncodingIndex;
        dlg.m_bInverted = m_bInverted;
        dlg.m_dTxFrequency = m_dTxFrequency;
        dlg.m_bTxLocked = m_bTxLocked;
        dlg.m_lstShapes = m_lstShapes;
        dlg.m_iShapeIndex = m_iShapeIndex;
        dlg.m_lstPreambles = m_lstPreambles;
        dlg.m_iPreambleIndex = m_iPreambleIndex;
        dlg.m_fTxAttenuation = m_fTxAttenuation;
        dlg.m_dRxFrequency = m_dRxFrequency;
        dlg.m_bRxLocked = m_bRxLocked;
        dlg.m_lstAfcModes = m_lstAfcModes;
        dlg.m_iAfcIndex = m_iAfcIndex;
        dlg.m_lstDemodulators = m_lstDemodulators;
        dlg.m_iDemodulatorIndex = m_iDemodulatorIndex;
        dlg.m_bSnapCarrier = m_bSnapCarrier;
        dlg.m_bSnapRate = m_bSnapParameters;
        dlg.m_bSnapClearView = m_bSnapClearView;
        dlg.m_bShowScatter = m_bShowScatter;
        dlg.m_bShowSpectrum = m_bShowSpectrum;
        dlg.m_bPickOutMessage = m_bPickOutMessage;
        // The dialog can reach the live attenuation through the pointer set below, so the old
        // value is kept for putting back when the dialog is rejected.
        fAttenuationBefore = m_fTxAttenuation;
    }
    // GUI thread only: the timer hands the attenuation to the modem.
    dlg.m_pTxAttenuationTarget = &m_fTxAttenuation;

    // The dialog runs without a nested event loop. A mode deleted while it
    // is open takes it along (destructor); the guard keeps a late answer away.
    QPointer<PSK_KovMode> self(this);
    // Runs for both acceptance and rejection. The attenuation value is captured by copy because
    // showSettingsDialog has long returned by then.
    connect(pDlg, &QDialog::finished, this, [self, pDlg, fAttenuationBefore](int iResult) {
        pDlg->m_pTxAttenuationTarget = nullptr;
        // The dialog is still emitting its own signal, so it may not be deleted on the spot; it
        // also stays valid for applySettingsDialog below.
        pDlg->deleteLater();
        if (!self)
            return;
        if (iResult == QDialog::Accepted)
            self->applySettingsDialog(*pDlg);
        else
            self->m_fTxAttenuation = fAttenuationBefore;
    });
    pDlg->open();
}

void PSK_KovMode::applySettingsDialog(const PSK_SettingsDialog &dlg)
{
    {
        std::lock_guard<std::mutex> guard(m_lock);
        // The only index checked here, against the table it selects from; the preamble index is
        // checked where applySettingsLocked uses it.
        if (dlg.m_iRateIndex >= 0 && dlg.m_iRateIndex < int(m_adRates.size()))
            m_iRateIndex = dlg.m_iRateIndex;
        m_bInverted = dlg.m_bInverted;
        m_dTxFrequency = dlg.m_dTxFrequency;
        m_bTxLocked = dlg.m_bTxLocked;
        m_iShapeIndex = dlg.m_iShapeIndex;
        m_iPreambleIndex = dlg.m_iPreambleIndex;
        m_fTxAttenuation = dlg.m_fTxAttenuation;
        m_dRxFrequency = dlg.m_dRxFrequency;
        m_bRxLocked = dlg.m_bRxLocked;
        m_iAfcIndex = dlg.m_iAfcIndex;
        m_bSnapCarrier = dlg.m_bSnapCarrier;
        m_bSnapParameters = dlg.m_bSnapRate;
        m_bSnapClearView = dlg.m_bSnapClearView;
        m_bShowScatter = dlg.m_bShowScatter;
        m_bShowSpectrum = dlg.m_bShowSpectrum;
        m_bPickOutMessage = dlg.m_bPickOutMessage;
        // Within the same lock, so the next audio block already sees the complete new set.
        applySettingsLocked();
    }
    // Outside the block, because refreshControls takes the lock itself and listeners of the signal
    // may do so too.
    refreshControls();
    emit signalModeChanged(this);
}

// ---------------------------------------------------------------- timer

void PSK_KovMode::refreshControls()
{
    // The flags are copied under the lock and the widgets are updated after it, so an audio thread
    // never waits for GUI work.
    bool bTxOn = false;
    bool bRxLocked = false;
    bool bTxLocked = false;
    bool bSnap = false;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        bTxOn = m_bTxOn;
        bRxLocked = m_bRxLocked;
        bTxLocked = m_bTxLocked;
        bSnap = m_bSnapCarrier;
    }
    // m_bShownTxOn remembers what the button displays, so icon and text are set only when the
    // transmit state differs from it.
    if (m_pSendButton && bTxOn != m_bShownTxOn) {
        m_pSendButton->setIcon(bTxOn ? m_iconRed : m_iconGrey);
        m_pSendButton->setText(bTxOn ? QStringLiteral("Stop") : QStringLiteral("Send"));
        m_bShownTxOn = bTxOn;
    }
    modeui::showLock(m_pRxSpin, m_pRxLockButton, bRxLocked, m_iconLock, m_iconUnlock);
    modeui::showLock(m_pTxSpin, m_pTxLockButton, bTxLocked, m_iconLock, m_iconUnlock);
    if (m_pSnapButton) {
        m_pSnapButton->setChecked(bSnap);
        m_pSnapButton->setIcon(bSnap ? m_iconMagnetPink : m_iconMagnetGrey);
    }
}

void PSK_KovMode::placeScopes()
{
    // Runs on each timer tick, which makes the scopes follow the right edge when the host window
    // is resized. Without a host window the width counts as 0.
    const int iHostWidth = m_pHostWindow ? m_pHostWindow->width() : 0;
    int y = 38;
    if (m_pScatter) {
        // A scope without a parent stays hidden even when its setting is on.
        m_pScatter->setVisible(m_bShowScatter && m_pScatter->parentWidget());
        if (m_bShowScatter) {
            m_pScatter->move(iHostWidth - m_pScatter->width() - 45, 38);
            m_pScatter->update();
            // The spectrum moves below a visible scatter plot: a plot 100 pixels high puts it at
            // 138, while without the plot it stays at 38.
            y = m_pScatter->height() + 38;
        }
    }
    if (m_pSpectrumScope) {
        m_pSpectrumScope->setVisible(m_bShowSpectrum && m_pSpectrumScope->parentWidget());
        if (m_bShowSpectrum) {
            m_pSpectrumScope->move(iHostWidth - m_pSpectrumScope->width() - 20, y);
            // Draws from the GUI-side copy, so no lock is needed although the receive path may be
            // computing the next spectrum.
            m_pSpectrumScope->setData(m_afSpectrumDb.data(), int(m_afSpectrumDb.size()));
            m_pSpectrumScope->recompute();
            m_pSpectrumScope->update();
        }
    }
}

void PSK_KovMode::timerEvent(QTimerEvent *pEvent)
{
    // Other timers of this object end up in the same handler and must not trigger a tick.
    if (!pEvent || pEvent->timerId() != m_iTimer)
        return;
    // 1-3: the tool bar's fields, written from them while they have focus.
    if (m_pTxSpin) {
        // While the field has focus its value is the source, otherwise it shows the current
        // frequency; writing to it regardless would overwrite what the user is typing. Adding 0.5
        // before the cast rounds to the nearest hertz, so 1000.6 shows as 1001.
        if (m_pTxSpin->hasFocus())
            setTxFrequency(m_pTxSpin->value(), false);
        else
            m_pTxSpin->setValue(int(txFrequency() + 0.5));
    }
    if (m_pRxSpin) {
        if (m_pRxSpin->hasFocus())
            setRxFrequency(m_pRxSpin->value(), false);
        else
            m_pRxSpin->setValue(int(rxFrequency() + 0.5));
    }
    if (m_pRateBox) {
        const int iBox = m_pRateBox->currentIndex();
        bool bRateChanged = false;
        int iRate = 0;
        {
            std::lock_guard<std::mutex> guard(m_lock);
            // The box counts only while it has focus; otherwise a rate found by the snap search
            // would be undone by the old selection. An empty selection is -1 and fails the range
            // test.
            if (m_pRateBox->hasFocus() && iBox != m_iRateIndex && iBox >= 0 && iBox < int(m_adRates.size())) {
                m_iRateIndex = iBox;
                bRateChanged = true;
            }
            iRate = m_iRateIndex;
        }
        // The signal goes out after the lock. The modem receives the new rate from
        // applySettingsLocked further down in this same tick.
        if (bRateChanged)
            emit signalModeChanged(this);
        else if (!m_pRateBox->hasFocus())
            m_pRateBox->setCurrentIndex(iRate);
    }

    // 4-5: the modem's parameters, the scatter colour and AFC.
    QColor colour(180, 180, 180, 128);
    std::vector<QPointF> points;
    bool bChanged = false;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        // Carries over whatever changed since the last tick, including an attenuation being
        // adjusted in the open dialog.
        applySettingsLocked();
        if (m_pModem) {
            const PSK_Demodulator &d = m_pModem->m_pReceiver->m_Demodulator;
            float fSnr = 0.0f;
            // A smaller m_fQuality means a better signal: 0.1 gives about 29.9 dB, and the 15 dB
            // limit lies near 0.56. Testing for a positive value avoids a division by zero, and
            // without a signal the figure stays 0.
            if (d.m_bSignalPresent && d.m_fQuality > 0.0f)
                fSnr = 20.0f * std::log10(float(M_PI) / d.m_fQuality + 1e-10f);
            m_fSnr = fSnr;
            if (fSnr > 15.0f)
                colour = QColor(255, 0, 0, 128);
            // Running average that takes in a twentieth of the difference per tick, roughly a
            // two-second time constant. A steady offset of 10 gives 0.5, 0.975 and then 1.43.
            m_fAfcAverage += (d.m_fFrequencyOffset - m_fAfcAverage) * 0.05f;
            // With AFC off the average is held at zero, so switching it on later does not start
            // with an old offset.
            if (m_iAfcIndex <= 0) {
                m_fAfcAverage = 0.0f;
            } else if (fSnr > 15.0f && std::fabs(m_fAfcAverage) > 1.0f) {
                // Only a strong signal whose average exceeds 1 in either direction moves the
                // frequency; in the example above that is the third tick. The average restarts at
                // zero, because the offset has now been moved into the frequency. processRxSamples
                // gives the new value to the modem with its next block.
                m_dRxFrequency += double(m_fAfcAverage);
                m_fAfcAverage = 0.0f;
            }
        }
        // Swapping takes the points and leaves an empty list in one quick step, which keeps the
        // lock short; drawing happens later without it.
        points.swap(m_pendingPoints);
        // Copies the spectrum only if a receive block has produced one since the last tick;
        // otherwise the scope keeps drawing the previous copy.
        if (m_bSpectrumFresh && m_pAnalyser) {
            m_afSpectrumDb = m_pAnalyser->m_afAverageDb;
            m_bSpectrumFresh = false;
        }
        // Read and cleared under one lock, so a change made right afterwards sets the flag again
        // and is handled on the next tick.
        bChanged = m_bChanged;
        m_bChanged = false;
    }

    // 6-8: the tool bars and the scopes.
    if (bChanged)
        refreshControls();
    if (m_pScatter) {
        // The colour is set before the points are added: translucent grey by default, red when the
        // signal is above 15 dB.
        m_pScatter->setColor(colour);
        for (const QPointF &p : points)
            m_pScatter->addPoint(float(p.x()), float(p.y()));
    }
    placeScopes();
}
