// The GUI side of the RTTY mode: the 100 ms timer with AFC and the scopes,
// the settings keys and the settings dialog.

#include "platform/userprompt.h"
#include "plugins/dsp/dsparray.h"
#include "plugins/rtty/rttykovmode.h"
#include "plugins/rtty/rttyscopes.h"
#include "plugins/rtty/rttysettingsdialog.h"

#include <QComboBox>
#include <QJsonObject>
#include <QSpinBox>
#include <QTimerEvent>
#include <QToolBar>
#include <QToolButton>

#include <cmath>

namespace {

// The spin box follows the frequency, or sets it while the operator types.
template <typename Set> void syncSpin(QSpinBox *pSpin, double dFrequency, Set set)
{
    // The spin boxes are held through QPointer, which turns null once the tool bar has destroyed
    // them, so each tick has to check again.
    if (!pSpin)
        return;
    // Focus decides the direction. A focused box is the operator's input and its value is written
    // to the mode on each tick; otherwise the box shows the frequency rounded to whole Hz, so
    // 1500.6 appears as 1501.
    if (pSpin->hasFocus())
        set(pSpin->value());
    else
        pSpin->setValue(int(dFrequency + 0.5));
}

} // namespace

// ---------------------------------------------------------------- timer

void RTTY_KovMode::timerEvent(QTimerEvent *pEvent)
{
    // Only the mode's own timer drives the work below; a tick of another timer on this object is
    // ignored.
    if (pEvent->timerId() != m_iTimer)
        return;
    syncSpin(m_pTxSpin, txFrequency(), [this](int v) { setTxFrequency(v, false); });
    syncSpin(m_pRxSpin, rxFrequency(), [this](int v) { setRxFrequency(v, false); });

    bool bModeChanged = false;
    // Rate and shift boxes follow the same focus rule as the spin boxes, so one loop body serves
    // both and picks the index field and table size by box.
    for (QComboBox *pBox : {m_pRateBox.data(), m_pShiftBox.data()}) {
        if (!pBox)
            continue;
        const bool bRate = pBox == m_pRateBox;
        int &iIndex = bRate ? m_iRateIndex : m_iShiftIndex;
        const int n = int(bRate ? m_adRates.size() : m_adShifts.size());
        if (pBox->hasFocus()) {
            const int iCurrent = pBox->currentIndex();
            // currentIndex() is -1 when nothing is selected, and the list could be longer than the
            // table, so only a changed index inside the table is taken over.
            if (iCurrent != iIndex && iCurrent >= 0 && iCurrent < n) {
                // The lock covers just the write, because the audio paths may read the parameters
                // at the same moment. The GUI thread's own reads above do without it.
                std::lock_guard<std::mutex> guard(m_lock);
                iIndex = iCurrent;
                bModeChanged = true;
            }
        } else {
            pBox->setCurrentIndex(iIndex);
        }
    }
    // Sent once even if both boxes changed, and after the guard has gone: a directly connected
    // slot that calls saveSettings would otherwise wait forever on m_lock, which is not recursive.
    if (bModeChanged)
        emit signalModeChanged(this);

    if (m_pModem) {
        // The order matters. applyParameters first hands over what the dialog's sliders wrote
        // since the last tick, then takeScopeData fetches the spectrum, receiver figures and
        // signal-to-noise value that the AFC step below works on.
        applyParameters();
        takeScopeData();

        bool bAfc = false;
        {
            std::lock_guard<std::mutex> guard(m_lock);
            // AFC runs only when it is switched on, the receive frequency is not locked and the
            // signal is above the squelch, so that noise cannot pull the frequency away.
            bAfc = m_iAfc > 0 && !m_bRxLocked && m_fSnrShown > m_pModem->m_fSquelchDb;
        }
        if (bAfc) {
            const float e = estimateFrequencyError();
            // The error is smoothed by a tenth per tick and acted on only above 1 Hz. A steady
            // error of 5 Hz gives 0.5, 0.95, then 1.355, so the third tick moves the frequency by
            // 1.355 Hz and starts again from zero. A steady error of 1 Hz or less never triggers a
            // move. An estimate of 0, which also means "no usable signal", lets the average fade.
            m_fAfcError += 0.1f * (e - m_fAfcError);
            if (std::fabs(m_fAfcError) > 1.0f) {
                std::lock_guard<std::mutex> guard(m_lock);
                m_dRxFrequency += double(m_fAfcError);
                // An unlocked transmit frequency moves by the same amount, which keeps its
                // distance from the receive frequency.
                if (!m_bTxLocked)
                    m_dTxFrequency += double(m_fAfcError);
                m_fAfcError = 0.0f;
                // Without this flag refreshControls would return early.
                m_bChanged = true;
            }
        } else {
            // With AFC idle both averages are dropped, so an error gathered on one signal is not
            // applied to the next. The receiver's average belongs to the audio side and needs the
            // lock; m_fAfcError is used by the GUI thread alone.
            m_fAfcError = 0.0f;
            std::lock_guard<std::mutex> guard(m_lock);
            m_pModem->m_pReceiver->m_dOffsetAverage = 0.0;
        }

        // The scopes are stacked at the right edge with a 20 pixel margin. In a window 800 wide,
        // an eye scope of 200 by 100 sits at x 580, y 38, and the spectrum scope goes below it at
        // y 138. With the eye scope switched off, the spectrum scope moves up to y 38.
        int y = 38;
        const int iWidth = m_pHostWindow ? m_pHostWindow->width() : 0;
        const bool bVisible = m_pHostWindow != nullptr;
        if (m_pEyeScope) {
            m_pEyeScope->setVisible(bVisible && m_bShowEye);
            if (m_bShowEye) {
                m_pEyeScope->move(iWidth - m_pEyeScope->width() - 20, 38);
                m_pEyeScope->update();
                y = 38 + m_pEyeScope->height();
            }
        }
        if (m_pSpectrumScope) {
            m_pSpectrumScope->setVisible(bVisible && m_bShowSpectrum);
            if (m_bShowSpectrum) {
                m_pSpectrumScope->move(iWidth - m_pSpectrumScope->width() - 20, y);
                if (!m_afSpectrumDb.empty()) {
                    // The scope gets a bare pointer into m_afSpectrumDb. The assignment in
                    // takeScopeData may reallocate that vector, so pointer and size must be set
                    // again before each redraw.
                    m_pSpectrumScope->m_pSpectrum = m_afSpectrumDb.data();
                    m_pSpectrumScope->m_nSize = int(m_afSpectrumDb.size());
                    m_pSpectrumScope->updateCurve();
                    m_pSpectrumScope->update();
                }
            }
        }
    }
    // Outside the modem check, so the buttons and spin boxes follow the state even when there is
    // no modem.
    refreshControls();
}

// Takes what the receive path left behind: eye traces, the spectrum, the
// receiver's figures. The scopes are fed outside the lock.
void RTTY_KovMode::takeScopeData()
{
    // Swapping with this empty vector keeps the lock short: the receive path is left with an empty
    // list and the traces are drawn later without holding it up.
    std::vector<std::vector<float>> traces;
    QColor colour;
    int iLength = 0;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        traces.swap(m_pendingTraces);
        colour = m_pendingColour;
        // m_pModem is not checked here; timerEvent calls this only when the modem exists.
        const RTTY_Receiver *r = m_pModem->m_pReceiver;
        const RTTY_Decoder &dec = r->m_Decoder;
        // Samples in one whole character: its bits plus one further bit period, plus the stop
        // bits, which may be fractional. With 5 bits, 8 samples per bit and 1.5 stop bits this is
        // 48 + 12 = 60.
        iLength = int(float((dec.m_nBitsPerCharacter + 1) * dec.m_nSamplesPerBit)
                      + float(dec.m_nSamplesPerBit) * dec.m_fStopBits);
        // Figures and spectrum are copied under one lock, so the AFC estimate does not mix a new
        // shift or baud rate with values from a later moment.
        m_dWorkingRate = r->m_dWorkingRate;
        m_dReceiverShift = r->m_dShift;
        m_dReceiverBaud = r->m_dBaudRate;
        m_fSnrShown = m_pModem->m_fPrevSnrDb;
        // Without a history or analyser the previous copies stay as they are, and they may still
        // be empty; estimateFrequencyError and the drawing code check for that.
        if (m_pModem->m_pHistory && m_pAnalyser) {
            m_afSpectrum = m_pAnalyser->m_afAverage;
            m_afSpectrumDb = m_pAnalyser->m_afAverageDb;
            m_afAxis = m_pAnalyser->m_afAxis;
        }
        m_bSpectrumFresh = false;
    }
    // The traces were already swapped out, so without an eye scope they are simply discarded
    // instead of piling up in m_pendingTraces.
    if (!m_pEyeScope)
        return;
    m_pEyeScope->m_colorTrace = colour;
    if (m_bShowEye)
        m_pEyeScope->m_nLength = iLength;
    for (const std::vector<float> &trace : traces) {
        // addTrace receives a pointer without a size. Traces shorter than the current length, such
        // as those recorded before a change to a slower rate, are therefore left out.
        if (int(trace.size()) >= m_pEyeScope->m_nLength)
            m_pEyeScope->addTrace(trace.data());
    }
}

// Copies the state flags under the lock and then touches the widgets without it. m_bChanged is
// only read here, not cleared.
void RTTY_KovMode::refreshControls()
{
    bool bRxLocked, bTxLocked, bSnap, bTxOn, bChanged;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        bRxLocked = m_bRxLocked;
        bTxLocked = m_bTxLocked;
        bSnap = m_bSnapCarrier;
        bTxOn = m_bTxOn;
        bChanged = m_bChanged;
    }
    if (!bChanged)
        return;
    if (m_pRxLockButton)
        m_pRxLockButton->setIcon(bRxLocked ? m_iconLock : m_iconUnlock);
    if (m_pTxLockButton)
        m_pTxLockButton->setIcon(bTxLocked ? m_iconLock : m_iconUnlock);
    // A locked frequency cannot be typed over. A disabled box also has no keyboard focus, so
    // syncSpin makes it follow the frequency.
    if (m_pRxSpin)
        m_pRxSpin->setEnabled(!bRxLocked);
    if (m_pTxSpin)
        m_pTxSpin->setEnabled(!bTxLocked);
    if (m_pSnapButton)
        m_pSnapButton->setIcon(bSnap ? m_iconMagnetPink : m_iconMagnetGrey);
    // m_bShownTxOn remembers what the button last showed, so its icon and text are set only when
    // transmission starts or stops.
    if (bTxOn != m_bShownTxOn) {
        m_bShownTxOn = bTxOn;
        if (m_pSendButton) {
            m_pSendButton->setIcon(bTxOn ? m_iconRed : m_iconGrey);
            m_pSendButton->setText(bTxOn ? QStringLiteral("Stop") : QStringLiteral("Send"));
        }
    }
}

// ---------------------------------------------------------------- AFC

float RTTY_KovMode::estimateFrequencyError()
{
    // Before the first spectrum has been copied the vectors are empty. The size check keeps the
    // static version from reading past the end of the axis.
    if (!m_pAnalyser || m_afSpectrum.empty() || m_afAxis.size() != m_afSpectrum.size())
        return 0.0f;
    return estimateFrequencyError(m_afSpectrum.data(), m_afAxis.data(), int(m_afSpectrum.size()), m_dWorkingRate,
                                  m_dReceiverShift, m_dReceiverBaud);
}

// Looks for the two tones half a shift either side of the carrier, checks their spacing and
// strength, and takes the midpoint between them as the error. Each failed test returns 0, which
// the AFC treats as no error.
float RTTY_KovMode::estimateFrequencyError(const float *p, const float *axis, int n, double d, double s, double b)
{
    // Written as negated comparisons so that NaN is rejected as well as zero and negative values.
    if (!p || !axis || n < 8 || !(d > 0.0) || !(s > 0.0) || !(b > 0.0))
        return 0.0f;
    // Width of one bin in Hz. At a working rate of 1024 and 256 bins it is 4 Hz; the examples
    // below use these figures with a shift of 170 and 45.45 baud.
    const double w = d / n;
    // The receive carrier's bin is where the axis reads 0 Hz; the axis also
    // tells which way the display runs (the analyser may mirror it).
    int c0 = 0;
    for (int i = 1; i < n; ++i) {
        if (std::fabs(axis[i]) < std::fabs(axis[c0]))
            c0 = i;
    }
    // Negative when the display runs from high to low. The axis is taken as linear, so hz() can
    // also convert the fractional bin positions that Centroid yields.
    const double step = double(axis[n - 1] - axis[0]) / double(n - 1);
    const auto hz = [&](double j) { return double(axis[c0]) + (j - c0) * step; };
    const auto clamp = [n](int j) { return std::max(0, std::min(n - 1, j)); };

    // Half a baud rate in bins, used as the search width around each tone: 22.7 / 4 gives 5. The
    // tones are expected int(85 / 4) = 21 bins from the carrier, so with c0 at 128 the searches
    // are centred on bins 107 and 149.
    const int h = int(b * 0.5 / w);
    const int a = c0 - int(s * 0.5 / w);
    const int bb = c0 - int(-s * 0.5 / w);
    const int pa = FindStrongestLocalPeak(p, clamp(a - h), clamp(a + h));
    const int pb = FindStrongestLocalPeak(p, clamp(bb - h), clamp(bb + h));
    // A result of 0 or below counts as no peak, which also rules out a peak in the very first bin.
    if (pa <= 0 || pb <= 0)
        return 0.0f;
    // The peaks must lie within 10 % of the set shift, so for 170 Hz between 153 and 187 Hz. Peaks
    // 42 bins apart (168 Hz) pass and 38 bins (152 Hz) do not.
    if (!(std::fabs((std::fabs(hz(pb) - hz(pa)) - s) / s) < 0.1))
        return 0.0f;
    // The noise level is the mean power between the tones, leaving out h bins next to each peak.
    // For peaks at 107 and 149 that is bins 112 to 144. If the shift is too narrow for the baud
    // rate, nothing remains and the estimate is given up.
    const int from = clamp(pa + h);
    const int to = clamp(pb - h);
    if (to < from)
        return 0.0f;
    double noise = 0.0;
    for (int i = from; i <= to; ++i)
        noise += p[i];
    noise /= double(to - from + 1);
    // With a noise level of zero, the strength tests below would accept a peak of any positive
    // height.
    if (!(noise > 0.0))
        return 0.0f;
    // These are power ratios: 20 is about 13 dB and 100 is 20 dB.
    const bool bStrong = (p[pa] > 20.0 * noise && p[pb] > 20.0 * noise) || p[pb] > 100.0 * noise;
    if (!bStrong)
        return 0.0f;
    // Tones placed evenly about the carrier cancel out to 0. Peaks at -80 and +88 Hz give a
    // midpoint of 4 Hz. Peaks sit on whole bins while centroids fall between them, so averaging
    // both gives a finer figure: with a centroid midpoint of 4.6 Hz the function returns -4.3.
    const double peak = (hz(pa) + hz(pb)) / 2.0;
    const double ca = Centroid(p, clamp(pa - h), clamp(pa + h));
    const double cb = Centroid(p, clamp(pb - h), clamp(pb + h));
    const double centroid = (hz(ca) + hz(cb)) / 2.0;
    // The baseband history's window runs newest sample first: the analysed
    // sequence is the signal reversed in time, its frequencies negated.
    return float(-(peak + centroid) / 2.0);
}

// ---------------------------------------------------------------- settings

namespace {

// One settings key: its JSON name and the field it keeps (one of the four
// member pointers is set).
struct SSettingsKey
{
    // Read through QLatin1String, so the names have to stay within Latin-1. They are also the
    // stored format: a renamed key is no longer found in existing settings.
    const char *pszKey;
    // A null member pointer means the key is not of that type; loading and saving choose their
    // branch by the one that is set.
    int RTTY_KovMode::*pInt;
    double RTTY_KovMode::*pDouble;
    float RTTY_KovMode::*pFloat;
    bool RTTY_KovMode::*pBool;
};

// These helpers fill exactly one pointer each, by position, so their initialisers must keep the
// order of the fields in SSettingsKey.
constexpr SSettingsKey intKey(const char *k, int RTTY_KovMode::*p)
{
    return {k, p, nullptr, nullptr, nullptr};
}
constexpr SSettingsKey doubleKey(const char *k, double RTTY_KovMode::*p)
{
    return {k, nullptr, p, nullptr, nullptr};
}
constexpr SSettingsKey floatKey(const char *k, float RTTY_KovMode::*p)
{
    return {k, nullptr, nullptr, p, nullptr};
}
constexpr SSettingsKey boolKey(const char *k, bool RTTY_KovMode::*p)
{
    return {k, nullptr, nullptr, nullptr, p};
}

// The keys in the order they are read and written.
const SSettingsKey kSettingsKeys[] = {
    intKey("General_RateIndex", &RTTY_KovMode::m_iRateIndex),
    intKey("General_SeparationIndex", &RTTY_KovMode::m_iShiftIndex),
    intKey("General_EncodingIndex", &RTTY_KovMode::m_iCodeIndex),
    intKey("General_StopBitScaleIndex", &RTTY_KovMode::m_iStopIndex),
    intKey("General_ParityIndex", &RTTY_KovMode::m_iParityIndex),
    boolKey("General_InvertedBand", &RTTY_KovMode::m_bInverted),
    doubleKey("Transceiver_TxCarrierFrequency", &RTTY_KovMode::m_dTxFrequency),
    boolKey("Transceiver_TxCarrierFrequencyLocked", &RTTY_KovMode::m_bTxLocked),
    boolKey("Transceiver_TxUnShiftOnSpace", &RTTY_KovMode::m_bTxUnshiftOnSpace),
    intKey("Transceiver_TxShapingIndex", &RTTY_KovMode::m_iShapingIndex),
    floatKey("Transceiver_TxAttenuation", &RTTY_KovMode::m_fTxAttenuation),
    doubleKey("Transceiver_RxCarrierFrequency", &RTTY_KovMode::m_dRxFrequency),
    boolKey("Transceiver_RxCarrierFrequencyLocked", &RTTY_KovMode::m_bRxLocked),
    boolKey("Transceiver_RxUnShiftOnSpace", &RTTY_KovMode::m_bRxUnshiftOnSpace),
    intKey("Transceiver_RxAFCIndex", &RTTY_KovMode::m_iAfc),
    intKey("Transceiver_RxDemodulatorIndex", &RTTY_KovMode::m_iDemodulatorIndex),
    intKey("Transceiver_RxFilterTypeIndex", &RTTY_KovMode::m_iFilterIndex),
    boolKey("Transceiver_RxSnapDefineCarrierFrequency", &RTTY_KovMode::m_bSnapCarrier),
    boolKey("Transceiver_RxSnapDefineParameters", &RTTY_KovMode::m_bSnapParameters),
    boolKey("Transceiver_RxSnapDefineInvertion", &RTTY_KovMode::m_bSnapInversion),
    boolKey("Transceiver_RxSnapClearRxView", &RTTY_KovMode::m_bSnapClearView),
    floatKey("Transceiver_RxThreshold", &RTTY_KovMode::m_fRxThreshold),
    floatKey("Transceiver_RxThresholdMult", &RTTY_KovMode::m_fThresholdMult),
    intKey("Transceiver_RxDecoderTypeIndex", &RTTY_KovMode::m_iDecoderIndex),
    intKey("Transceiver_RxATCMode", &RTTY_KovMode::m_iAtcMode),
    boolKey("Scopes_ShowEyeDiagram", &RTTY_KovMode::m_bShowEye),
    boolKey("Scopes_ShowSpectrumScope", &RTTY_KovMode::m_bShowSpectrum),
    boolKey("Scopes_PickOutMessage", &RTTY_KovMode::m_bPickOutMessage),
};

} // namespace

void RTTY_KovMode::loadSettings(const QJsonObject &jo)
{
    std::lock_guard<std::mutex> guard(m_lock);
    for (const SSettingsKey &k : kSettingsKeys) {
        // A missing key yields an undefined value, which is neither bool nor number, so the field
        // keeps its present value.
        const QJsonValue v = jo.value(QLatin1String(k.pszKey));
        // A value of the wrong type is skipped. Numbers for int fields are limited to the int
        // range before the cast, since converting a double outside it is undefined; fractions are
        // cut off, so 2.9 becomes 2.
        if (k.pBool && v.isBool())
            this->*k.pBool = v.toBool();
        else if (k.pBool && v.isDouble() && k.pBool == &RTTY_KovMode::m_bInverted)
            this->*k.pBool = v.toDouble() != 0.0; // also stored as a number
        else if (!v.isDouble() || k.pBool)
            continue;
        else if (k.pInt)
            this->*k.pInt = int(std::max(-2147483648.0, std::min(2147483647.0, v.toDouble())));
        else if (k.pDouble)
            this->*k.pDouble = v.toDouble();
        else
            this->*k.pFloat = float(v.toDouble());
    }
    // The negated test also catches NaN.
    if (!(m_fThresholdMult >= 1.0f))
        m_fThresholdMult = 1.0f;
    // A settings file may hold any number: no table is read outside.
    m_iRateIndex = tableIndex(m_iRateIndex, int(m_adRates.size()), 1);
    // The tables must be filled before settings are loaded, because their sizes decide which
    // stored indices survive. An index of 99 for the shift, for example, falls back to 2.
    m_iShiftIndex = tableIndex(m_iShiftIndex, int(m_adShifts.size()), 2);
    m_iCodeIndex = tableIndex(m_iCodeIndex, m_lstCodes.size(), 0);
    m_iStopIndex = tableIndex(m_iStopIndex, int(m_adStopBits.size()), 1);
    m_iParityIndex = tableIndex(m_iParityIndex, m_lstParities.size(), 0);
    m_iShapingIndex = tableIndex(m_iShapingIndex, m_lstShapings.size(), 0);
    m_iDemodulatorIndex = tableIndex(m_iDemodulatorIndex, m_lstDemodulators.size(), 1);
    m_iFilterIndex = tableIndex(m_iFilterIndex, m_lstFilters.size(), 1);
    m_iDecoderIndex = tableIndex(m_iDecoderIndex, m_lstDecoders.size(), 0);
    // The Locked variant is needed because this thread already holds m_lock and must not take it a
    // second time.
    applyParametersLocked();
    m_bChanged = true;
}

void RTTY_KovMode::saveSettings(QJsonObject &jo)
{
    std::lock_guard<std::mutex> guard(m_lock);
    // Marks the object with its mode name; loadSettings does not read it back.
    jo.insert(QStringLiteral("Name"), QStringLiteral("RTTY"));
    for (const SSettingsKey &k : kSettingsKeys) {
        const QString stKey = QLatin1String(k.pszKey);
        if (k.pInt)
            jo.insert(stKey, this->*k.pInt);
        else if (k.pDouble)
            jo.insert(stKey, this->*k.pDouble);
        else if (k.pFloat)
            jo.insert(stKey, double(this->*k.pFloat));
        else
            jo.insert(stKey, this->*k.pBool);
    }
}

// ---------------------------------------------------------------- dialog

void RTTY_KovMode::showSettingsDialog()
{
    RTTY_SettingsDialog dlg(m_pHostWindow);
    // Kept for cancelling, because the dialog changes m_fTxAttenuation directly while it is open.
    float fAttenuationBefore = 0.0f;
    {
        // The dialog works on copies. The lock ends with this block, before the dialog runs, since
        // timerEvent takes the same lock on this same thread while the dialog is open.
        std::lock_guard<std::mutex> guard(m_lock);
        dlg.m_adRates = m_adRates;
        dlg.m_iRateIndex = m_iRateIndex;
        dlg.m_adShifts = m_adShifts;
        dlg.m_iShiftIndex = m_iShiftIndex;
        dlg.m_lstCodes = m_lstCodes;
        dlg.m_iCodeIndex = m_iCodeIndex;
        dlg.m_adStopBits = m_adStopBits;
        dlg.m_iStopIndex = m_iStopIndex;
        dlg.m_lstParities = m_lstParities;
        dlg.m_iParityIndex = m_iParityIndex;
        dlg.m_bInverted = m_bInverted;
        dlg.m_dTxFrequency = m_dTxFrequency;
        dlg.m_bTxLocked = m_bTxLocked;
        dlg.m_bTxUnshiftOnSpace = m_bTxUnshiftOnSpace;
        dlg.m_lstShapings = m_lstShapings;
        dlg.m_iShapingIndex = m_iShapingIndex;
        dlg.m_fTxAttenuation = m_fTxAttenuation;
        dlg.m_dRxFrequency = m_dRxFrequency;
        dlg.m_bRxLocked = m_bRxLocked;
        dlg.m_bRxUnshiftOnSpace = m_bRxUnshiftOnSpace;
        dlg.m_bAfc = m_iAfc > 0;
        dlg.m_lstDemodulators = m_lstDemodulators;
        dlg.m_iDemodulatorIndex = m_iDemodulatorIndex;
        dlg.m_lstFilters = m_lstFilters;
        dlg.m_iFilterIndex = m_iFilterIndex;
        dlg.m_lstDecoders = m_lstDecoders;
        dlg.m_iDecoderIndex = m_iDecoderIndex;
        dlg.m_bSnapCarrier = m_bSnapCarrier;
        dlg.m_bSnapParameters = m_bSnapParameters;
        dlg.m_bSnapInversion = m_bSnapInversion;
        dlg.m_bSnapClearView = m_bSnapClearView;
        dlg.m_fRxThreshold = m_fRxThreshold;
        dlg.m_iAtcMode = m_iAtcMode;
        dlg.m_bShowEye = m_bShowEye;
        dlg.m_bShowSpectrum = m_bShowSpectrum;
        dlg.m_bPickOutMessage = m_bPickOutMessage;
        fAttenuationBefore = m_fTxAttenuation;
    }
    // The links reach GUI-side fields only; the timer hands them over.
    dlg.m_pTxAttenuationLink = &m_fTxAttenuation;
    dlg.m_pRxThresholdLink = &m_fRxThreshold;
    // takeScopeData renews this value on each tick, so the level bar moves while the dialog is
    // open.
    dlg.m_pSnrLink = &m_fSnrShown;

    const bool bAccepted = UserPrompt::instance()->runDialog(&dlg);
    if (!bAccepted) {
        // Undoes what the slider wrote through the link; the next applyParameters passes the old
        // value on to the modem.
        m_fTxAttenuation = fAttenuationBefore;
        return;
    }
    {
        std::lock_guard<std::mutex> guard(m_lock);
        // The dialog's indices go through the same range check and fallbacks as those from a
        // settings file.
        m_iRateIndex = tableIndex(dlg.m_iRateIndex, int(m_adRates.size()), 1);
        m_iShiftIndex = tableIndex(dlg.m_iShiftIndex, int(m_adShifts.size()), 2);
        m_iCodeIndex = tableIndex(dlg.m_iCodeIndex, m_lstCodes.size(), 0);
        m_iStopIndex = tableIndex(dlg.m_iStopIndex, int(m_adStopBits.size()), 1);
        m_iParityIndex = tableIndex(dlg.m_iParityIndex, m_lstParities.size(), 0);
        m_bInverted = dlg.m_bInverted;
        m_dTxFrequency = dlg.m_dTxFrequency;
        m_bTxLocked = dlg.m_bTxLocked;
        m_bTxUnshiftOnSpace = dlg.m_bTxUnshiftOnSpace;
        m_iShapingIndex = tableIndex(dlg.m_iShapingIndex, m_lstShapings.size(), 0);
        m_fTxAttenuation = dlg.m_fTxAttenuation;
        m_dRxFrequency = dlg.m_dRxFrequency;
        m_bRxLocked = dlg.m_bRxLocked;
        m_bRxUnshiftOnSpace = dlg.m_bRxUnshiftOnSpace;
        // The dialog knows only on and off, so any stored positive value comes back as 1.
        m_iAfc = dlg.m_bAfc ? 1 : 0;
        m_iDemodulatorIndex = tableIndex(dlg.m_iDemodulatorIndex, m_lstDemodulators.size(), 1);
        m_iFilterIndex = tableIndex(dlg.m_iFilterIndex, m_lstFilters.size(), 1);
        m_bSnapCarrier = dlg.m_bSnapCarrier;
        m_bSnapParameters = dlg.m_bSnapParameters;
        m_bSnapInversion = dlg.m_bSnapInversion;
        m_bSnapClearView = dlg.m_bSnapClearView;
        m_fRxThreshold = dlg.m_fRxThreshold;
        m_iDecoderIndex = tableIndex(dlg.m_iDecoderIndex, m_lstDecoders.size(), 0);
        m_iAtcMode = dlg.m_iAtcMode;
        m_bShowEye = dlg.m_bShowEye;
        m_bShowSpectrum = dlg.m_bShowSpectrum;
        m_bPickOutMessage = dlg.m_bPickOutMessage;
    }
    // The guard's block has ended, so slots may call back into the mode and already see the new
    // values.
    emit signalModeChanged(this);
    applyParameters();
    std::lock_guard<std::mutex> guard(m_lock);
    // Lets the next timer tick bring lock icons, spin boxes and the snap button into line with the
    // accepted settings.
    m_bChanged = true;
}
