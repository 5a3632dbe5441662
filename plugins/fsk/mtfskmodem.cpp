/*
 * Sends and receives text as blocks of multi-tone symbols. On transmit, getTxSamples asks
 * nextSymbol for a tone whenever a symbol runs out, and encodeBlock fills a block of symbols from
 * one Walsh code word per character. On receive, processRxSamples mixes, filters and decimates,
 * processSlot turns each half symbol into tone metrics, decodeBlock correlates them at several
 * frequency offsets, and decide reports the best slot's characters and steers the AFC. Setters
 * change m_settings under a lock and raise a generation count, which makes each direction refresh
 * its own copy, m_tx or m_rx, at its next buffer.
 */
#include "plugins/fsk/mtfskmodem.h"

#include "platform/sintable.h"
#include "plugins/fsk/modesettingsstore.h"
#include "plugins/fsk/mtfskkernels.h"
#include "plugins/fsk/mtfsklog.h"
#include "plugins/mfsk/mfskcarrier.h"

#include <QJsonObject>
#include <mutex>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {
const double kPi = 3.14159265358979323846;

// Rotates within the low width bits: 0001 by 1 in width 4 gives 1000. Width 64 needs its own mask
// and a zero count an early return, because shifting a 64-bit value by 64 is undefined.
uint64_t rotateRight(uint64_t v, int n, int width)
{
    const uint64_t mask = width == 64 ? ~uint64_t(0) : ((uint64_t(1) << width) - 1);
    v &= mask;
    n %= width;
    if (n == 0)
        return v;
    return ((v >> n) | (v << (width - n))) & mask;
}

// Undoes the Gray code v ^ (v >> 1) for values up to 8 bits, enough for 256 tones: 2 gives 3, and
// 3 ^ 1 is 2 again.
int inverseGray(int n)
{
    int v = n ^ (n >> 4);
    v ^= v >> 2;
    v ^= v >> 1;
    return v;
}

} // namespace

// ---------------------------------------------------------------- profiles

MtFskProfile oliviaProfile()
{
    MtFskProfile p;
    p.stModeName = QStringLiteral("OLIVIA");
    p.iCodeLength = 64;
    for (int i = 0; i < 8; ++i)
        p.aScramble[i] = rotateRight(0xE257E6D0291574ECull, 13 * i, 64);
    p.fDetectorThresholdDb = 10.0f;
    p.bCarrierEstimate = true;
    p.bLogFetchedChars = true;
    p.stSymbolLog = QStringLiteral("<<< Olivia, got symbol << ");
    // The window for the sample rate estimate in decide; it brackets the 2 * 64 = 128 slots of one
    // block.
    p.iRateMin = 115;
    p.iRateMax = 140;
    return p;
}

MtFskProfile contestiaProfile()
{
    MtFskProfile p;
    p.stModeName = QStringLiteral("CONTESTI");
    p.iCodeLength = 32;
    for (int i = 0; i < 8; ++i)
        p.aScramble[i] = rotateRight(0xEDB88320ull, 5 * i, 32);
    p.fDetectorThresholdDb = 10.0f;
    p.bRxStartFromCentre = true;
    p.bLogAfc = true;
    p.stSymbolLog = QStringLiteral("<<< Contesti, got symbol << ");
    p.iRateMin = 57;
    p.iRateMax = 70;
    p.dDefaultCentre = 1000.0;
    p.fDefaultThreshold = 0.27f;
    return p;
}

MtFskProfile rttymProfile()
{
    MtFskProfile p;
    p.stModeName = QStringLiteral("RTTYM");
    p.iCodeLength = 16;
    // Any eight words do as long as both ends agree; these are the low
    // 16 bits of the Olivia vectors, which differ pairwise and look random.
    for (int i = 0; i < 8; ++i)
        p.aScramble[i] = rotateRight(0xE257E6D0291574ECull, 13 * i, 64) & 0xFFFFu;
    p.fDetectorThresholdDb = 8.0f;
    p.bRxStartFromCentre = true;
    p.stSymbolLog = QStringLiteral("<<< RttyM, got symbol << ");
    p.bLogRate = true;
    p.iRateMin = 28;
    p.iRateMax = 35;
    p.iDefaultTonesIdx = 2;
    p.iDefaultBandwidth = 250;
    p.dDefaultCentre = 609.375;
    p.fDefaultThreshold = 0.27f;
    return p;
}

// ------------------------------------------------------------ host, mapper

CMtFskHost::~CMtFskHost() = default;

void CMtFskHost::forwardCommand(int, int64_t, int64_t) {}

CMtFskCharMapper::~CMtFskCharMapper() = default;

// Sends the character itself as the code when it fits. A code length of 64 gives 128 codes, so
// byte 200 goes out as '?'; with 16 there are 32 codes, '?' is 63 and does not fit either, and 0
// is sent. The log still gets the character as fetched.
int CMtFskCharMapper::txCode(CMtFskModem &modem, bool bIdle, int &iLogChar)
{
    if (bIdle) {
        iLogChar = 0;
        return 0;
    }
    const int ch = modem.fetchTxChar();
    iLogChar = ch;
    const int codes = 2 * modem.profile().iCodeLength;
    if (ch < codes)
        return ch;
    return '?' < codes ? '?' : 0;
}

int CMtFskCharMapper::rxChar(int iCode)
{
    return iCode;
}

// ------------------------------------------------------------ cell ring

void CellPowerRing::push(float fPower)
{
    if (iFill < kCapacity)
        ++iFill;
    afRing[iPos] = fPower;
    iPos = (iPos + 1) % kCapacity;
    // The two largest entries (first index on ties) are left out of the
    // mean, which still divides by the full fill count.
    int iMax = 0;
    for (int i = 1; i < iFill; ++i) {
        if (afRing[i] > afRing[iMax])
            iMax = i;
    }
    int iSecond = -1;
    for (int i = 0; i < iFill; ++i) {
        if (i == iMax)
            continue;
        if (iSecond < 0 || afRing[i] > afRing[iSecond])
            iSecond = i;
    }
    float sum = 0.0f;
    for (int i = 0; i < iFill; ++i) {
        if (i != iMax && i != iSecond)
            sum += afRing[i];
    }
    // Entries 1, 1, 1, 9 lose the 9 and one 1, which leaves 2 / 4 = 0.5; if the 9 came last, the
    // ratio is (9 + 1) / 0.5 = 20.
    const float mean = sum / float(iFill);
    fRatio = mean != 0.0f ? (fPower + fPrev) / mean : fPower + fPrev;
    fPrev = fPower;
}

// ------------------------------------------------------------ modem

const int *CMtFskModem::sineTable()
{
    return g_iSinTable;
}

// The code length is held to 2..64, since a code word must fit one uint64_t. deriveLocked can run
// without the lock here because no other thread knows the object yet.
CMtFskModem::CMtFskModem(const MtFskProfile &profile, CMtFskHost *pHost, CMtFskCharMapper *pMapper)
    : m_profile(profile), m_pHost(pHost), m_pMapper(pMapper ? pMapper : &m_defaultMapper),
      m_iW(std::max(2, std::min(64, profile.iCodeLength))), m_iSlots(2 * m_iW), m_aiShape(size_t(kShapeSize), 0),
      m_cells(size_t(kCells)), m_softRings(size_t(kSoftRings))
{
    sineTable();
    m_settings.iTonesIdx = std::max(0, std::min(7, profile.iDefaultTonesIdx));
    m_settings.iBandwidth = profile.iDefaultBandwidth > 0 ? profile.iDefaultBandwidth : 1000;
    m_settings.fThreshold = profile.fDefaultThreshold;
    m_settings.dRxCentre = profile.dDefaultCentre;
    m_settings.dTxCentre = profile.dDefaultCentre;
    m_settings.fRxStart = float(profile.dDefaultCentre - m_settings.span() / 2.0);
    deriveLocked(m_settings);
    for (int p = 0; p < 8; ++p)
        m_aScramble[size_t(p)] = rotateRight(profile.aScramble[p], 0, m_iW);
    m_iBlockPos = m_iW;
    buildTables();
    resetTx();
    resetRx();
    setupModem();
}

CMtFskModem::~CMtFskModem() = default;

// ---- settings hand-over

void CMtFskModem::deriveLocked(MtFskSettings &s) const
{
    // With this flag the centre is the master value and the start follows it; without it, fRxStart
    // stays as the setter left it.
    if (m_profile.bRxStartFromCentre)
        s.fRxStart = float(s.dRxCentre - s.span() / 2.0);
    const double ref = s.bShiftTx ? s.dShiftTxOptimal : s.dTxCentre;
    s.iTxStart = int(ref - s.span() / 2.0);
}

// Needs m_settingsLock held by the caller, as the mutex is not recursive. The new generation
// number tells the transmit and receive halves that their copies are out of date.
void CMtFskModem::touchLocked()
{
    deriveLocked(m_settings);
    m_uGeneration.fetch_add(1);
}

bool CMtFskModem::setTonesIndex(int iIdx)
{
    if (iIdx < 0 || iIdx > 7)
        return false;
    std::lock_guard<std::mutex> lock(m_settingsLock);
    m_settings.iTonesIdx = iIdx;
    touchLocked();
    return true;
}

bool CMtFskModem::setBandwidth(int iHz)
{
    if (iHz <= 0)
        return false;
    std::lock_guard<std::mutex> lock(m_settingsLock);
    m_settings.iBandwidth = iHz;
    touchLocked();
    return true;
}

bool CMtFskModem::setMargin(int iSteps)
{
    if (iSteps < 1 || iSteps > 10)
        return false;
    std::lock_guard<std::mutex> lock(m_settingsLock);
    m_settings.iMargin = iSteps;
    touchLocked();
    return true;
}

bool CMtFskModem::setSampleRates(double dRx, double dTx)
{
    // Written as a negated comparison so that NaN is refused too.
    if (!(dRx > 0.0) || !(dTx > 0.0))
        return false;
    std::lock_guard<std::mutex> lock(m_settingsLock);
    m_settings.dRxRate = dRx;
    m_settings.dTxRate = dTx;
    touchLocked();
    return true;
}

void CMtFskModem::setRxStart(float fHz)
{
    std::lock_guard<std::mutex> lock(m_settingsLock);
    m_settings.fRxStart = fHz;
    // Start and centre are set together, because deriveLocked may compute the start from the
    // centre and would otherwise undo the change.
    m_settings.dRxCentre = double(fHz) + m_settings.span() / 2.0;
    touchLocked();
}

void CMtFskModem::setRxCentre(double dHz)
{
    std::lock_guard<std::mutex> lock(m_settingsLock);
    m_settings.dRxCentre = dHz;
    m_settings.fRxStart = float(dHz - m_settings.span() / 2.0);
    touchLocked();
}

void CMtFskModem::setTxCentre(double dHz)
{
    std::lock_guard<std::mutex> lock(m_settingsLock);
    m_settings.dTxCentre = dHz;
    touchLocked();
}

// Each generated setter calls touchLocked even for an unchanged value, so both halves then set up
// again.
#define MTFSK_SETTER(name, type, member)                                                                               \
    void CMtFskModem::name(type v)                                                                                     \
    {                                                                                                                  \
        std::lock_guard<std::mutex> lock(m_settingsLock);                                                              \
        m_settings.member = v;                                                                                         \
        touchLocked();                                                                                                 \
    }
MTFSK_SETTER(setInversion, bool, bInvert)
MTFSK_SETTER(setHostInversion, bool, bHostInvert)
MTFSK_SETTER(setAfc, bool, bAfc)
MTFSK_SETTER(setSquelch, bool, bSquelch)
MTFSK_SETTER(setThreshold, float, fThreshold)
MTFSK_SETTER(setTxLocked, bool, bTxLocked)
MTFSK_SETTER(setRxLocked, bool, bRxLocked)
MTFSK_SETTER(setTxOffset, int, iTxOffset)
#undef MTFSK_SETTER

void CMtFskModem::setShiftTx(bool bEnabled, double dOptimalHz)
{
    std::lock_guard<std::mutex> lock(m_settingsLock);
    m_settings.bShiftTx = bEnabled;
    m_settings.dShiftTxOptimal = dOptimalHz;
    touchLocked();
}

void CMtFskModem::setSettings(const MtFskSettings &s)
{
    std::lock_guard<std::mutex> lock(m_settingsLock);
    // The five checked fields each keep their old value when out of range, while the rest of s is
    // still taken over.
    const MtFskSettings old = m_settings;
    m_settings = s;
    if (s.iTonesIdx < 0 || s.iTonesIdx > 7)
        m_settings.iTonesIdx = old.iTonesIdx;
    if (s.iBandwidth <= 0)
        m_settings.iBandwidth = old.iBandwidth;
    if (s.iMargin < 1 || s.iMargin > 10)
        m_settings.iMargin = old.iMargin;
    if (!(s.dRxRate > 0.0))
        m_settings.dRxRate = old.dRxRate;
    if (!(s.dTxRate > 0.0))
        m_settings.dTxRate = old.dTxRate;
    touchLocked();
}

MtFskSettings CMtFskModem::settings() const
{
    std::lock_guard<std::mutex> lock(m_settingsLock);
    return m_settings;
}

void CMtFskModem::setupModem()
{
    MtFskSettings s;
    {
        std::lock_guard<std::mutex> lock(m_settingsLock);
        s = m_settings;
        // Read under the same lock as the copy, so the recorded generation belongs to exactly
        // these settings; a later change gets a higher number and is picked up.
        m_uRxApplied = m_uTxApplied = m_uGeneration.load();
    }
    setupTx(s);
    setupRx(s);
}

void CMtFskModem::applyPendingRx()
{
    if (m_bRxResetDue.exchange(false))
        resetRx();
    if (m_uGeneration.load() == m_uRxApplied)
        return;
    MtFskSettings s;
    {
        std::lock_guard<std::mutex> lock(m_settingsLock);
        s = m_settings;
        m_uRxApplied = m_uGeneration.load();
    }
    setupRx(s);
}

void CMtFskModem::applyPendingTx()
{
    if (m_bTxResetDue.exchange(false))
        resetTx();
    // The flag is cleared before the generation is tested, so a switch-on and a settings change
    // together cause one setup, not two.
    const bool due = m_bTxSetupDue.exchange(false);
    if (!due && m_uGeneration.load() == m_uTxApplied)
        return;
    MtFskSettings s;
    {
        std::lock_guard<std::mutex> lock(m_settingsLock);
        s = m_settings;
        m_uTxApplied = m_uGeneration.load();
    }
    setupTx(s);
}

void CMtFskModem::setupTx(const MtFskSettings &s)
{
    m_tx = s;
    const int T = s.tones();
    // Tone offsets are whole hertz (n * BW / T in integers) while the spacing
    // is at least 8 Hz, where the rounding stays under an eighth of a
    // spacing. Narrower spacings (down to 0.49 Hz with 256 tones in 125 Hz)
    // would put several tones on the same frequency, so they keep the
    // fractional offset.
    const bool wholeHz = s.spacing() >= 8.0;
    for (int n = 0; n < T; ++n) {
        const double hz =
            wholeHz ? double(s.iTxStart + n * s.iBandwidth / T) : s.iTxStart + double(n) * s.iBandwidth / T;
        // Phase step on a circle of 65536: 1000 Hz at a rate of 8000 gives 8192, an eighth of a
        // turn per sample.
        m_aiToneStep[n] = int(uint16_t(int64_t(hz / s.dTxRate * 65536.0)));
    }
    // Both lengths are in units of 10 ns: at 8000 samples per second a sample is 12500 and a
    // symbol at 31.25 Hz spacing 3200000, which makes 256 samples.
    m_iSampleLen = int(1e8 / s.dTxRate);
    m_iSymbolLen = int(1e8 / s.spacing());
    // A change to shorter symbols can leave more time than a whole symbol; zero ends the running
    // symbol at the next sample.
    if (m_iSymbolPhase >= m_iSymbolLen)
        m_iSymbolPhase = 0;
}

void CMtFskModem::setupRx(const MtFskSettings &s)
{
    m_rx = s;
    const double delta = s.spacing();
    const int T = s.tones();
    const double rate = s.dRxRate;
    // The two mixers sit at the middle of the band and half a tone spacing above it, so between
    // them the receiver sees the spectrum in half-spacing steps.
    m_uRxStep1 = uint16_t(int64_t((delta * T * 0.5 + s.fRxStart) / rate * 65536.0));
    m_uRxStep2 = uint16_t(int64_t((delta * T * 0.5 + s.fRxStart + delta / 2.0) / rate * 65536.0));
    // The decimator gives 2T samples per symbol: 8 tones at 31.25 Hz spacing need 500 Hz, which at
    // 8000 is a step of 4096, one output every 16 inputs.
    m_uDecStep = uint16_t(int64_t(double(int64_t(delta * T * 2.0)) / rate * 65536.0));
    const int n = std::max(16, int(rate / s.iBandwidth));
    m_dFilterCutoff = 0.7 * s.iBandwidth / rate;
    // The tap count depends on rate and bandwidth alone, so an AFC retune keeps it, and with it
    // the samples in the filters' delay lines.
    for (CIntFirFilter &f : m_filters)
        f.design(n, 0, m_dFilterCutoff, 0.0);
    m_iRingIdx %= 2 * T;
}

// ---- tables and resets

void CMtFskModem::buildTables()
{
    int shape = 0;
    if (!m_profile.stModeName.isEmpty()) {
        ModeSettingsStore store(m_profile.stModeName);
        const QJsonObject &data = store.loadModeSettings();
        if (data.contains(QStringLiteral("m_iTxShape")))
            shape = data.value(QStringLiteral("m_iTxShape")).toInt();
    }
    buildTables(shape);
}

void CMtFskModem::buildTables(int iTxShape)
{
    // Pulse over two symbol periods, starting half a symbol into the third
    // of the three periods the table covers.
    std::vector<double> s(131072);
    for (int i = 0; i < 131072; ++i) {
        if (iTxShape == 1) {
            const double x = 2.0 * kPi * (i - 65536) / 131072.0;
            s[size_t(i)] = 1.0 + 1.1913785723 * std::cos(x) - 0.0793018558 * std::cos(2 * x)
                           - 0.2171442026 * std::cos(3 * x) - 0.0014526076 * std::cos(4 * x);
        } else {
            s[size_t(i)] = (1.0 - std::cos(2.0 * kPi * i / 131072.0)) * 0.5;
        }
    }
    const double smax = *std::max_element(s.begin(), s.end());
    const double slast = s[131071];
    std::fill(m_aiShape.begin(), m_aiShape.end(), 0);
    // The pulse fills entries 32768..163839, centred on the middle of the second period. Scaling
    // to 65535 rather than 65536 keeps the product with a sine value of up to 32768 inside a
    // 32-bit int in getTxSamples.
    for (int i = 0; i < 131072; ++i)
        m_aiShape[size_t(32768 + i)] = int((s[size_t(i)] - slast) / (smax - slast) * 65535.0);

    const int W = m_iW;
    std::vector<double> v(static_cast<size_t>(W));
    // Each of the first W codes becomes one Walsh sequence, and code c + W its complement. For W =
    // 2 the codes 0..3 give the words 00, 01, 11 and 10, so the receiver can tell c from c + W by
    // the sign of the correlation.
    for (int c = 0; c < 2 * W; ++c) {
        std::fill(v.begin(), v.end(), 0.0);
        if (c < W)
            v[size_t(c)] = 1.0;
        else
            v[size_t(c - W)] = -1.0;
        WalshHadamardTransform(v.data(), W);
        uint64_t word = 0;
        for (int k = 0; k < W; ++k) {
            if (v[size_t(k)] <= 0.0)
                word |= uint64_t(1) << k;
        }
        m_aCodeWords[size_t(c)] = word;
    }
}

void CMtFskModem::resetTx()
{
    m_bEndSignalled = false;
    m_bNewSymbol = true;
    m_iBlockPos = m_iW;
    for (int k = 0; k < 3; ++k) {
        m_auPhase[k] = 0;
        m_aiTone[k] = 0;
    }
    m_iSymbolPhase = 0;
    m_iPreamble = 32;
    m_iLeadBlank = 1;
    m_iEndCountdown = 0;
    m_bFinished = false;
}

void CMtFskModem::resetRx()
{
    m_uDecAcc = 0;
    m_fLastSnr.store(0.0f);
    m_iRingIdx = 0;
    m_iSlot = 0;
    m_iBestSlot = 0;
    m_fBestSignal = 0.0f;
    m_dBestScore = 0.0;
    m_fSmoothedOffset = 0.0f;
    for (int i = 0; i < kMaxSlots; ++i)
        m_adSlotScore[i] = 0.5;
    m_iSlotsSinceDecision = 0;
    m_iRateFill = 0;
    m_iRatePos = 0;
    m_dRate.store(0.0);
}

void CMtFskModem::requestReset()
{
    // Just flags: each direction performs its own reset at its next buffer, so no state changes
    // under a running loop.
    m_bTxResetDue.store(true);
    m_bRxResetDue.store(true);
}

// ---- transmit

void CMtFskModem::setTxOn(bool bOn)
{
    const bool was = m_bTxOn.exchange(bOn);
    if (bOn && !was)
        m_bTxSetupDue.store(true);
}

int CMtFskModem::fetchTxChar()
{
    int data = 0;
    if (!m_pHost || !m_pHost->getTxData(data)) {
        m_bEndSignalled = true;
        // Two blocks are counted down: the one being filled when the text ran out, which goes on
        // with idle codes, and the next, whose encoding ends the transmission.
        m_iEndCountdown = 2;
        return 0;
    }
    const int ch = data & 0xFF;
    if (m_profile.bLogFetchedChars)
        qCDebug(lcMtFsk).nospace() << "get char:: " << char(ch);
    return ch;
}

void CMtFskModem::encodeBlock()
{
    const int W = m_iW;
    const int B = m_tx.bits();
    for (int k = 0; k < W; ++k)
        m_aiBlock[k] = 0;
    for (int p = 0; p < B; ++p) {
        // Asked anew for each character, as a fetch inside this loop can start the end countdown.
        const bool idle = m_iLeadBlank != 0 || m_iEndCountdown != 0;
        int logChar = 0;
        int code = m_pMapper->txCode(*this, idle, logChar);
        if (code < 0 || code >= 2 * W)
            code = 0;
        if (!m_profile.stSymbolLog.isEmpty())
            qCDebug(lcMtFsk).nospace().noquote() << m_profile.stSymbolLog << char(logChar);
        const uint64_t word = m_aCodeWords[size_t(code)] ^ m_aScramble[size_t(p)];
        for (int k = 0; k < W; ++k) {
            // The bit position rotates with k, so a character does not depend on one tone bit:
            // with B = 3, character 1 uses bits 1, 2, 0, 1 and so on. decodeBlock must read with
            // the same (p + k) % B.
            if ((word >> k) & 1u)
                m_aiBlock[k] |= 1 << ((k + p) % B);
        }
    }
    if (m_iLeadBlank)
        --m_iLeadBlank;
    if (m_iEndCountdown) {
        if (--m_iEndCountdown == 0)
            m_bFinished = true;
    }
}

void CMtFskModem::nextSymbol()
{
    const int T = m_tx.tones();
    int value;
    if (m_iPreamble) {
        --m_iPreamble;
        // Eight symbols on the lowest tone alternate with eight on the highest, twice each.
        // inverseGray cancels the Gray coding below, so T - 1 comes out as the top tone; with
        // inversion the two ends swap.
        value = (m_iPreamble & 8) ? 0 : inverseGray(T - 1);
    } else {
        if (m_iBlockPos >= m_iW) {
            encodeBlock();
            m_iBlockPos = 0;
        }
        value = m_aiBlock[m_iBlockPos++];
    }
    // Neighbouring tones then differ in one bit, so a symbol taken for its neighbour costs one
    // bit: values 1, 2, 3 go to tones 1, 3, 2.
    int tone = value ^ (value >> 1);
    if (m_tx.bInvert != m_tx.bHostInvert)
        tone = T - 1 - tone;
    tone &= T - 1;
    m_aiTone[2] = m_aiTone[1];
    m_aiTone[1] = m_aiTone[0];
    m_aiTone[0] = tone;
    // The new oscillator continues from the phase the previous one reached.
    m_auPhase[2] = m_auPhase[1];
    m_auPhase[1] = m_auPhase[0];
    // A repeated tone with continuous phase would merge with its predecessor into an unbroken
    // carrier; a random phase sets it apart.
    if (m_aiTone[0] == m_aiTone[1] && m_iPreamble == 0)
        m_auPhase[0] = uint16_t(std::rand() & 0xFFFF);
    // Added, not assigned: a symbol can end a little past 0, and the carried remainder keeps the
    // symbol rate exact when a symbol is not a whole number of samples.
    m_iSymbolPhase += m_iSymbolLen;
    m_bNewSymbol = false;
}

int CMtFskModem::getTxSamples(int16_t *pBuffer, int iCount)
{
    if (!m_bTxOn.load())
        return 0;
    applyPendingTx();
    const int *sine = sineTable();
    const int *shape = m_aiShape.data();
    for (int i = 0; i < iCount; ++i) {
        if (m_bFinished) {
            pBuffer[i] = 0;
            continue;
        }
        if (m_bNewSymbol)
            nextSymbol();
        for (int k = 0; k < 3; ++k)
            m_auPhase[k] = uint16_t(m_auPhase[k] + m_aiToneStep[m_aiTone[k]]);
        int t = m_iSymbolLen > 0 ? int(double(m_iSymbolLen - m_iSymbolPhase) * 65536.0 / m_iSymbolLen) : 0;
        t = std::max(0, std::min(65536, t));
        // The newest symbol reads the first third of the pulse table, the previous one the second
        // and the oldest the last. The last index is cut to 65535 because t can be 65536, one past
        // the table's end.
        int v = sine[m_auPhase[0]] * shape[t] / 65536 + sine[m_auPhase[1]] * shape[65536 + t] / 65536
                + sine[m_auPhase[2]] * shape[131072 + std::min(t, 65535)] / 65536;
        pBuffer[i] = int16_t(std::max(-32767, std::min(32767, v)));
        m_iSymbolPhase -= m_iSampleLen;
        if (m_iSymbolPhase <= 0)
            m_bNewSymbol = true;
    }
    if (m_bFinished) {
        // The whole buffer goes out (silent after the end), so the tail of
        // the last block is not cut off; the next call returns 0.
        m_bTxOn.store(false);
        // The cleared flag and the reset come before the callback, so a host that calls
        // setTxOn(true) from it starts afresh.
        resetTx();
        if (m_pHost)
            m_pHost->transmissionFinished();
    }
    return iCount;
}

// ---- receive

int CMtFskModem::processRxSamples(const int16_t *pSamples, int iCount)
{
    applyPendingRx();
    if (iCount <= 0)
        return iCount;
    const MtFskSettings &s = m_rx;
    const int64_t counter = m_iRxSampleCounter.fetch_add(iCount) + iCount;
    if (!m_bTxOn.load() && counter > int64_t(2.0 * s.dRxRate)) {
        m_detector.m_dSampleRate = s.dRxRate;
        m_detector.m_dCentre = s.dRxCentre;
        m_detector.m_dBandwidth = s.span();
        m_detector.m_fThresholdDb = m_profile.fDetectorThresholdDb;
        m_detector.m_fAveraging = 1.0f;
        m_detector.configure();
        const bool wasOpen = m_detector.m_bOpen;
        m_detector.addSamples(pSamples, iCount);
        if (!wasOpen && m_detector.m_bOpen && m_pHost)
            m_pHost->stopAutoCQ();
    }
    if (m_profile.bCarrierEstimate && iCount > 16384 && !s.bRxLocked) {
        const int n = std::min(iCount, 131072);
        double estimate = s.dRxCentre;
        MFSK_EstimateCarrierFrequency(pSamples, n, 16384, s.dRxRate, s.iBandwidth, s.spacing(), 10.0, s.dRxCentre,
                                      &estimate);
        qCDebug(lcMtFsk).nospace() << "OLIVIA_EstimateCarrierFrequency(" << n << "):" << s.dRxCentre << "->"
                                   << estimate;
    }

    const int *sine = sineTable();
    const int T = s.tones();
    const int twoT = 2 * T;
    for (int i = 0; i < iCount; ++i) {
        const int x = pSamples[i];
        m_uRxPhase1 = uint16_t(m_uRxPhase1 + m_uRxStep1);
        m_uRxPhase2 = uint16_t(m_uRxPhase2 + m_uRxStep2);
        int cur[4];
        cur[0] = m_filters[0].filter(int16_t(x * sine[uint16_t(m_uRxPhase1 + 16384)] / 32768));
        cur[1] = m_filters[1].filter(int16_t(x * sine[m_uRxPhase1] / 32768));
        cur[2] = m_filters[2].filter(int16_t(x * sine[uint16_t(m_uRxPhase2 + 16384)] / 32768));
        cur[3] = m_filters[3].filter(int16_t(x * sine[m_uRxPhase2] / 32768));
        const uint16_t old = m_uDecAcc;
        m_uDecAcc = uint16_t(m_uDecAcc + m_uDecStep);
        // A wrap of the accumulator marks an output sample. h / m_uDecStep is how far the wrap
        // lies before the current input: with step 4096 and h = 1024 the result is a quarter of
        // the way back towards m_aiPrev.
        if (m_uDecAcc < old && m_uDecStep != 0) {
            const int h = m_uDecAcc;
            for (int p = 0; p < 4; ++p)
                m_aaiRing[p][m_iRingIdx] = cur[p] - (cur[p] - m_aiPrev[p]) * h / m_uDecStep;
            m_iRingIdx = (m_iRingIdx + 1) % twoT;
            // T outputs are half a symbol, so successive windows of 2T overlap by half.
            if (m_iRingIdx % T == 0)
                processSlot();
        }
        for (int p = 0; p < 4; ++p)
            m_aiPrev[p] = cur[p];
    }
    return iCount;
}

void CMtFskModem::processSlot()
{
    const MtFskSettings &s = m_rx;
    const int T = s.tones();
    const int twoT = 2 * T;
    const int B = s.bits();
    const int m = s.iMargin;
    for (int i = 0; i < twoT; ++i) {
        const int src = (m_iRingIdx + i) % twoT;
        m_afRe1[i] = float(m_aaiRing[0][src]);
        m_afIm1[i] = float(m_aaiRing[1][src]);
        m_afRe2[i] = float(m_aaiRing[2][src]);
        m_afIm2[i] = float(m_aaiRing[3][src]);
    }
    // Mixing with a positive-frequency oscillator mirrors the band, and the transform's positive
    // exponent mirrors it back, so higher bins mean higher tones.
    SplitComplexFft(m_afRe1, m_afIm1, twoT);
    SplitComplexFft(m_afRe2, m_afIm2, twoT);

    const float norm = 8.0f * float(T) * float(T);
    // Cell 10 + 2n is tone n on frequency, and each odd cell lies half a spacing above the even
    // one before it. For T = 8, cell 10 maps to bin 5 - 4 - 5 = -4, which wraps to 12. The m extra
    // cells on each side serve the offset search.
    for (int c = 10 - m; c <= twoT + m + 8; ++c) {
        const bool second = (c & 1) != 0;
        const int bin = ((c / 2 - T / 2 - 5) % twoT + twoT) % twoT;
        const float re = second ? m_afRe2[bin] : m_afRe1[bin];
        const float im = second ? m_afIm2[bin] : m_afIm1[bin];
        CellPowerRing &cell = m_cells[size_t(c)];
        cell.push((re * re + im * im) / norm);
        // Clamped so that a near-silent history cannot overflow the int.
        m_aiMetric[c] = int(std::min(cell.fRatio * 1000.0f, 1.0e9f));
    }

    m_iSlot = (m_iSlot + 1) % m_iSlots;
    const int slot = m_iSlot;
    m_afSlotSignal[slot] = 0.0f;
    m_afSlotNoise[slot] = 0.0f;
    ++m_iSlotsSinceDecision;
    const bool invert = s.bInvert != s.bHostInvert;
    // j is the trial frequency error in half tone spacings. Each j has a separate soft-bit history
    // for even and odd slots, because these belong to symbol grids half a symbol apart.
    for (int j = -m; j <= m; ++j) {
        SoftBitRing &ring = m_softRings[size_t((j + 10) + 21 * (slot % 2))];
        uint8_t chars[8] = {};
        float sig = 0.0f;
        float noise = 0.0f;
        decodeBlock(ring, &m_aiMetric[10 + j], invert, B, chars, sig, noise);
        if (sig > m_afSlotSignal[slot]) {
            m_afSlotSignal[slot] = sig;
            // The old score counts with 0.7, so a slot position that did well a block earlier has
            // a head start against a single lucky one.
            m_adSlotScore[slot] = sig / (noise != 0.0f ? noise : 1.0f) + 0.7 * m_adSlotScore[slot];
            m_afSlotNoise[slot] = noise;
            std::copy(chars, chars + 8, m_aaSlotChars[slot]);
            m_aiSlotOffset[slot] = j;
        }
    }
    // When the best slot comes round again its figures are replaced even if they are worse;
    // otherwise an old high score could block the others for good.
    if (slot == m_iBestSlot) {
        m_fBestSignal = m_afSlotSignal[slot];
        m_dBestScore = m_adSlotScore[slot];
    } else if (m_adSlotScore[slot] > m_dBestScore) {
        m_iBestSlot = slot;
        m_fBestSignal = m_afSlotSignal[slot];
        m_dBestScore = m_adSlotScore[slot];
    }
    // Waits W slots, half a block, after the best slot, so later slots can still outdo it: with W
    // = 64 and best slot 10 the decision falls at slot 74.
    if (slot == (m_iBestSlot + m_iW) % m_iSlots)
        decide(m_iBestSlot);
}

void CMtFskModem::decide(int b)
{
    const MtFskSettings &s = m_rx;
    const float noise = m_afSlotNoise[b] != 0.0f ? m_afSlotNoise[b] : 1.0f;
    const float snr = m_afSlotSignal[b] / noise;
    m_fLastSnr.store(snr);
    const float err = float(s.spacing() * m_aiSlotOffset[b] * 0.5);
    m_fFreqError.store(err);
    // Read and cleared before the squelch test, so a muted block also starts the count anew.
    const int iSlotsSince = m_iSlotsSinceDecision;
    m_iSlotsSinceDecision = 0;

    if (s.bSquelch && !(snr > s.fThreshold)) {
        if (m_pHost) {
            m_pHost->forwardCommand(73, -11, 0);
            m_pHost->forwardCommand(75, 0, 0);
        }
        return;
    }
    if (m_pHost) {
        for (int p = 0; p < s.bits(); ++p)
            m_pHost->dataReceived(m_pMapper->rxChar(m_aaSlotChars[b][p]));
        m_pHost->forwardCommand(73, snr > 0.0f ? int64_t(int(20.0 * std::log10(snr))) : 0, 0);
    }
    m_fSmoothedOffset = (float(m_aiSlotOffset[b]) + m_fSmoothedOffset) * 0.5f;
    // Scales the offset so that a full margin gives 16384: a smoothed offset of 1 with margin 2
    // gives 8192. The shift into the upper 16 bits below goes through unsigned because v can be
    // negative.
    const int v = s.iMargin ? int(m_fSmoothedOffset * 16384.0f / float(s.iMargin)) : 0;
    if (m_pHost)
        m_pHost->forwardCommand(75, int64_t(int32_t(uint32_t(v) << 16)), 1000);

    // A gap outside the window, as after a jump to another best slot, is left out. With 128 slots
    // nominal, 130 gives 2 / 128, about 1.6 percent.
    if (iSlotsSince >= m_profile.iRateMin && iSlotsSince <= m_profile.iRateMax) {
        m_adRateRing[m_iRatePos] = double(iSlotsSince - m_iSlots) / m_iSlots;
        m_iRatePos = (m_iRatePos + 1) % 5;
        m_iRateFill = std::min(5, m_iRateFill + 1);
        double sum = 0.0;
        for (int i = 0; i < m_iRateFill; ++i)
            sum += m_adRateRing[i];
        m_dRate.store(sum / 5.0);
        if (m_profile.bLogRate)
            qCDebug(lcMtFsk).nospace() << "Samplerate: " << sum / 5.0 * 100.0;
    }

    if (s.bAfc) {
        if (m_profile.bLogAfc)
            qCDebug(lcMtFsk).nospace() << "m_fLastFqOffsetHz:" << err;
        MtFskSettings n;
        {
            std::lock_guard<std::mutex> lock(m_settingsLock);
            MtFskSettings &cur = m_settings;
            // Half the error is corrected per decision, which damps the loop. The centre is
            // updated too, since touchLocked may derive the start from it.
            cur.fRxStart += err * 0.5f;
            cur.dRxCentre = double(cur.fRxStart) + cur.span() / 2.0;
            if (!cur.bTxLocked) {
                cur.iTxStart = cur.iTxOffset + int(cur.fRxStart);
                cur.dTxCentre = cur.iTxStart + cur.span() / 2.0;
            }
            touchLocked();
            n = cur;
            // Marks the change as applied here, so the next buffer does not set up the receiver
            // twice; the transmitter still sees the new generation.
            m_uRxApplied = m_uGeneration.load();
        }
        setupRx(n);
    }
}

// Adds one symbol's soft bits to the ring and decodes the last W symbols as a block, so each call
// tries another possible block start. The strengths of peak and remainder go back to processSlot
// for comparison.
void CMtFskModem::decodeBlock(SoftBitRing &ring, const int *piMetrics, bool bInvert, int iBits, uint8_t *pChars,
                              float &fSignal, float &fNoise)
{
    const int tones = 1 << iBits;
    const int W = m_iW;
    float acc[8] = {};
    float total = 0.0f;
    for (int n = 0; n < tones; ++n) {
        const float metric = float(piMetrics[2 * n]);
        const float d = metric * metric;
        const int nn = bInvert ? tones - 1 - n : n;
        const int v = inverseGray(nn);
        for (int i = 0; i < iBits; ++i) {
            if ((v >> i) & 1)
                acc[i] -= d;
            else
                acc[i] += d;
        }
        total += d;
    }
    if (total == 0.0f)
        total = 1.0f;
    // Each soft bit lies in -1..1, with +1 for a certain 0: without inversion, all power on tone 0
    // makes every bit +1.
    for (int i = 0; i < iBits; ++i)
        ring.afRows[ring.iRow][i] = acc[i] / total;
    fSignal = 0.0f;
    fNoise = 0.0f;
    float u[64];
    for (int p = 0; p < iBits; ++p) {
        const uint64_t scramble = m_aScramble[size_t(p)];
        for (int k = 0; k < W; ++k) {
            // iRow is the newest row, so iRow + 1 is the oldest and k runs in the order sent.
            float b = ring.afRows[(ring.iRow + 1 + k) % W][(p + k) % iBits];
            if ((scramble >> k) & 1u)
                b = -b;
            u[k] = b;
        }
        WalshHadamardTransformF(u, W);
        float mn = u[0];
        float mx = u[0];
        int imn = 0;
        int imx = 0;
        float sumsq = 0.0f;
        for (int k = 0; k < W; ++k) {
            if (u[k] < mn) {
                mn = u[k];
                imn = k;
            }
            if (u[k] > mx) {
                mx = u[k];
                imx = k;
            }
            sumsq += u[k] * u[k];
        }
        // A negative peak means the complement word, hence the index + W.
        pChars[p] = uint8_t(std::fabs(mx) > std::fabs(mn) ? imx : imn + W);
        const float peak = std::max(-mn, mx);
        fSignal += peak * peak;
        // The rest of the energy counts as noise; a perfect block leaves 0, which processSlot and
        // decide replace by 1 before dividing.
        fNoise += sumsq - peak * peak;
    }
    ring.iRow = (ring.iRow + 1) % W;
}
