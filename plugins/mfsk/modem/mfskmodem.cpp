/*
 * Turns text into MFSK16 audio and back. Sending, getTxSamples asks for a symbol whenever the last
 * one has run out; nextSymbol draws coded bits from nextVaricodeBit, which fetches characters from
 * the host, and interleaves them. Receiving, processRxSamples mixes the signal to baseband, feeds
 * sixteen correlators at 500 Hz and lets decideSymbol and decodeBit recover characters, while
 * afcSample tracks the frequency. Each direction has its own settings copy, m_tx or m_rx, renewed
 * at the start of a block by takePending, so the two sample threads need not share them. Pictures
 * borrow the audio stream between stretches of text.
 */
#include "plugins/mfsk/modem/mfskmodem.h"

#include "platform/sintable.h"
#include "plugins/mfsk/mfskcarrier.h"

#include <QDebug>

#include <algorithm>
#include <cmath>
#include <vector>

CMfskModemHost::~CMfskModemHost() = default;

// Leaves the caller's zeros in place, which nextVaricodeBit sends as idle.
void CMfskModemHost::getTxData(uint32_t &, uint32_t &) {}

void CMfskModemHost::forwardCommand(int, int64_t, int64_t) {}

namespace {
constexpr double kMfskToneSpacing = 15.625;
// Fifteen spacings, the distance from the lowest tone to the highest.
constexpr double kMfskBandwidth = 234.375;
// One symbol of 64 ms (1 / 15.625 s) in units of 10 ns; m_iSymDec is one sample in the same units.
constexpr int kMfskSymbolUnits = 6400000;
constexpr int kSnapBlock = 16384;
constexpr int kSnapMaxSamples = 81920;

// Maps a pattern without its two closing zeros to its character, with -1 where no character has
// that pattern. The idle filler, entry 256, is left out on purpose of the loop bound: it is no
// character.
std::vector<int> buildVaricodeIndexTable()
{
    std::vector<int> index(1024, -1);
    for (int c = 0; c < 256; ++c)
        index[size_t(g_auMfskVaricode[c] >> 2)] = c;
    return index;
}
} // namespace

// The table is built on the first call. The constructor makes that call, so the allocation does
// not fall into a sample thread.
const int *CMfskModem::varicodeIndex()
{
    static const std::vector<int> index = buildVaricodeIndexTable();
    return index.data();
}

CMfskModem::CMfskModem(CMfskModemHost *host) : m_pHost(&m_defaultHost)
{
    // The host is often the object this modem is a member of, not yet
    // built: the first tuning and resets go to the default host.
    varicodeIndex();
    // Both directions start from equal settings and from then on keep separate copies.
    m_tx = m_rx;
    // The correlators work on the decimated baseband, so their offsets never
    // change with the receive frequency or rate.
    for (int k = 0; k < 16; ++k)
        m_tones[k].setFrequency(k * kMfskToneSpacing - 117.1875, 500.0);
    retuneTx();
    retuneRx();
    resetTransmitter();
    resetReceiver();
    if (host)
        m_pHost = host;
}

// ------------------------------------------------------------ hand-over

void CMfskModem::setParams(const MfskModemParams &params)
{
    m_handOver.set(params);
}

void CMfskModem::requestReset(int which)
{
    m_handOver.request(which);
}

// Takes both halves in the calling thread. It writes m_tx and m_rx directly, so it belongs before
// the sample threads run.
void CMfskModem::applyPending()
{
    takePending(true);
    takePending(false);
}

// Settings come first and reset requests last, so a reset sees the new values. A new rate forces a
// reset because the symbol timing and filters depend on it; a new frequency only retunes and lets
// the current symbol run on.
void CMfskModem::takePending(bool tx)
{
    MfskModemParams p;
    if (m_handOver.take(tx ? CSampleHandOver<MfskModemParams>::Tx : CSampleHandOver<MfskModemParams>::Rx, p)) {
        if (tx) {
            const bool rateChanged = p.dTxRate != m_tx.dTxRate;
            m_tx = p;
            retuneTx();
            if (rateChanged)
                resetTransmitter();
        } else {
            const bool rateChanged = p.dRxRate != m_rx.dRxRate;
            m_rx = p;
            retuneRx();
            if (rateChanged)
                resetReceiver();
        }
    }
    // Clears the count alone, which restarts the detector's two-second wait without disturbing the
    // decoder.
    if (!tx && m_handOver.takeRequest(ResetRxCount))
        m_iRxCount = 0;
    if (m_handOver.takeRequest(tx ? ResetTx : ResetRx)) {
        if (tx)
            resetTransmitter();
        else
            resetReceiver();
    }
}

// ------------------------------------------------------------ transmitter

void CMfskModem::retuneTx()
{
    const double f = m_tx.dTxFrequency;
    const double rate = m_tx.dTxRate > 0.0 ? m_tx.dTxRate : 11025.0;
    // A phase step is the tone's share of the rate on a 65536 circle: centre 1000 Hz at 11025 Hz
    // puts tone 0 at 882.8125 Hz, step 5247. Going through int64_t keeps a negative frequency
    // defined, as it then wraps into the unsigned step.
    for (int k = 0; k < 16; ++k)
        m_auToneStep[k] = uint16_t(int64_t((k * kMfskToneSpacing + f - 117.1875) / rate * 65536.0));
    m_iSymDec = int(1e8 / rate);
    m_pHost->setupPictureTx(f, rate, m_tx.bInverted);
}

// Returns to the start of a transmission: empty interleaver, encoder at zero and the start idle
// units still to send. m_bEndedSticky is not touched here, so that mark outlasts the reset.
void CMfskModem::resetTransmitter()
{
    m_uTonePhase = 0;
    m_iTone = 0;
    m_iSymAcc = 0;
    m_iEndCountdown = 0;
    m_bEndedByKind4 = false;
    m_bStopAfterIdle = false;
    m_bPaused = false;
    m_bPicHeader = m_bPicPixels = m_bPicJustSent = false;
    m_bFinished = false;
    std::fill(std::begin(m_auTxRing), std::end(m_auTxRing), uint8_t(0));
    m_iTxRingPos = 0;
    m_iEncState = 0;
    m_iBitsLeft = 0;
    m_uPattern = 0;
    m_bNewSymbol = true;
    m_bPair = true;
    m_iIdleCounter = 1;
    m_iIdlePeriod = 15;
    m_iIdleCountdown = m_tx.iStartIdleCharCount;
    m_bNulNext = false;
    m_pHost->resetPictureTx();
}

void CMfskModem::startPattern(uint16_t pattern)
{
    m_iBitsLeft = mfskPatternBits(pattern);
    // The filler 0x1000 counts as 13 bits, but the mask removes its only 1, so thirteen zeros go
    // out. Character patterns fit in 12 bits and pass unchanged.
    m_uPattern = uint16_t(pattern & 0xFFF);
}

// Sends the NUL pattern when the counter is 0 and no idle countdown runs, otherwise the filler.
// After a character that gives one NUL, fourteen fillers, then a NUL again. m_bNulNext forces a
// NUL even during a countdown.
void CMfskModem::sendIdle()
{
    const bool filler = !m_bNulNext && (m_iIdleCounter != 0 || m_iIdleCountdown != 0);
    m_bNulNext = false;
    startPattern(g_auMfskVaricode[filler ? kMfskIdleEntry : 0]);
    m_iIdleCounter = (m_iIdleCounter + 1) % m_iIdlePeriod;
}

// Yields one bit, highest first. When the pattern is used up it picks the next unit by priority: a
// running end countdown, the picture header, stop after idle, counted idle units, a pending stop,
// and last the host. While one of the earlier states holds, the host is not asked for text.
int CMfskModem::nextVaricodeBit()
{
    if (m_iBitsLeft <= 0) {
        int c = -1; // -1: idle
        if (m_iEndCountdown != 0) {
        } else if (m_bPicHeader) {
            c = m_pHost->nextPictureHeaderChar() & 0xFF;
            m_bPicJustSent = false;
            if (c == 0) {
                // The header is complete; 3.5 seconds of idle carry it through the interleaver and
                // the receiver's decoder before the pixels begin.
                m_iEndCountdown = int(m_tx.dTxRate * 3.5);
                c = -1;
            }
        } else if (m_bStopAfterIdle) {
            m_bPicJustSent = false;
        } else if (m_iIdleCountdown > 0) {
            --m_iIdleCountdown;
            m_bPicJustSent = false;
        } else if (m_bStopPending) {
            // The trailing idle units are out. Clearing the flag first makes this one request per
            // stop.
            m_bStopPending = false;
            m_pHost->stopTransmit();
        } else {
            uint32_t data = 0;
            uint32_t command = 0;
            m_pHost->getTxData(data, command);
            if (command == 1) {
                // The NUL pattern right after the last character lets the
                // receiver deliver it; the idle units after it carry the
                // last bits through the interleaver and the decoder.
                m_bStopPending = true;
                // Eight units are a NUL and at least seven fillers, 91 zero bits. That covers the
                // 30 symbols (60 data bits) of interleaving plus the decoder's lag of 31.
                m_iIdleCountdown = std::max(8, m_tx.iStartIdleCharCount);
                m_bNulNext = true;
            }
            const int ch = int(data & 0xFF);
            // The low byte is the character and bits 16 to 23 are the kind of unit.
            switch ((data >> 16) & 0xFF) {
            case MfskUnitEndRemembered:
                m_bEndedByKind4 = true;
                m_bEndedSticky = true;
                [[fallthrough]];
            case MfskUnitEnd:
                // Straight after a picture there is no text left to flush, so the value 1 ends at
                // once; otherwise two seconds of idle follow.
                m_iEndCountdown = m_bPicJustSent ? 1 : int(m_tx.dTxRate * 2);
                break;
            case MfskUnitCharAfterPicture:
                m_bPicJustSent = false;
                c = ch;
                break;
            case MfskUnitStopAfterIdle:
                m_bStopAfterIdle = true;
                m_iEndCountdown = int(m_tx.dTxRate * 2);
                break;
            case MfskUnitPicture:
                // If loading fails the flag stays false, idle is sent for this unit and the host
                // is asked again for the next one.
                m_bPicHeader = m_pHost->loadTxPicture();
                m_pHost->forwardCommand(kMfskReportPicture, m_bPicHeader ? kMfskPictureLoaded : kMfskPictureFailed, 0);
                break;
            default:
                c = ch;
                break;
            }
            if (c == 0)
                c = -1;
        }
        if (c > 0) {
            m_pHost->forwardCommand(kMfskReportTxChar, c, 0);
            startPattern(g_auMfskVaricode[c]);
            // Makes the next idle unit a NUL, whose leading 1 lets the receiver recognise this
            // character.
            m_iIdleCounter = 0;
        } else {
            sendIdle();
        }
    }
    --m_iBitsLeft;
    return (m_uPattern >> m_iBitsLeft) & 1;
}

// The code gives two bits for each data bit: the high one goes out now and the low one on the next
// call, so a data bit is pulled on every second call.
int CMfskModem::codedBit()
{
    if (m_bPair) {
        m_iEncOut = MfskConvEncode(m_iEncState, nextVaricodeBit());
        m_bPair = false;
        return (m_iEncOut >> 1) & 1;
    }
    m_bPair = true;
    return m_iEncOut & 1;
}

// Spreads four coded bits over time: c1 goes out at once, c2 ten symbols later, c3 twenty and c4
// thirty. With p = 0 the new bits enter slot 30, while slot 20 was filled ten calls ago and slot 0
// thirty calls ago.
int CMfskModem::nextSymbol()
{
    const int c1 = codedBit();
    const int c2 = codedBit();
    const int c3 = codedBit();
    const int c4 = codedBit();
    const int p = m_iTxRingPos;
    m_auTxRing[(p + 30) % 31] = uint8_t(c2 * 4 + c3 * 2 + c4);
    const int symbol = c1 * 8 + (m_auTxRing[(p + 20) % 31] & 4) + (m_auTxRing[(p + 10) % 31] & 2) + (m_auTxRing[p] & 1);
    m_iTxRingPos = (p + 1) % 31;
    return symbol;
}

// Returns the number of samples made. 0 means not transmitting or just ended, and 1 means the
// transmission has gone into its pause.
int CMfskModem::getTxSamples(short *buffer, int count)
{
    takePending(true);
    if (!m_tx.bTransmitting || count <= 0)
        return 0;
    // A paused transmitter gives silence until a reset clears the flag.
    if (m_bPaused) {
        std::fill(buffer, buffer + count, short(0));
        return count;
    }
    int i = 0;
    if (m_bPicPixels) {
        const int made = m_pHost->fillPictureSamples(buffer, count, &m_uTonePhase);
        if (made >= count)
            return count;
        // The reset clears the phase and the picture flags, so the phase is saved around it and
        // m_bPicJustSent set after it. Four idle units then lead back into text within the same
        // block.
        const uint16_t phase = m_uTonePhase;
        resetTransmitter();
        m_iIdleCountdown = 4;
        m_uTonePhase = phase;
        m_bPicPixels = false;
        m_bPicJustSent = true;
        i = std::max(0, made);
    }
    for (; i < count; ++i) {
        if (m_bFinished) {
            buffer[i] = 0;
            continue;
        }
        // The end countdown uses 1 for reached and 0 for not running. With a header behind it the
        // pixels start at this very sample; otherwise the rest of the block is silent.
        if (m_iEndCountdown == 1) {
            if (m_bPicHeader) {
                m_iEndCountdown = 0;
                m_bPicHeader = false;
                m_bPicPixels = true;
                m_pHost->startPicture();
                return i + m_pHost->fillPictureSamples(buffer + i, count - i, &m_uTonePhase);
            }
            buffer[i] = 0;
            continue;
        }
        if (m_bNewSymbol) {
            m_iTone = mfskGrayTone(nextSymbol(), m_tx.bInverted);
            // Adding instead of assigning carries the remainder over, so symbols keep their
            // average length: at 11025 Hz a sample is 9070 units, and symbols last 705 or 706
            // samples.
            m_iSymAcc += kMfskSymbolUnits;
            ++m_iSymbolsSent;
            m_bNewSymbol = false;
        }
        // The phase runs on across a tone change, without a jump in the wave, and wraps by itself
        // after a full turn.
        m_uTonePhase = uint16_t(m_uTonePhase + m_auToneStep[m_iTone]);
        short sample = short(g_iSinTable[m_uTonePhase]);
        m_iSymAcc -= m_iSymDec;
        if (m_iSymAcc <= 0)
            m_bNewSymbol = true;
        if (m_iEndCountdown == 1)
            sample = 0; // the unit just pulled ends the transmission here
        else if (m_iEndCountdown > 0)
            --m_iEndCountdown;
        buffer[i] = sample;
    }
    if (m_iEndCountdown == 1) {
        m_iEndCountdown = 0;
        if (m_bStopAfterIdle) {
            m_bStopAfterIdle = false;
            m_bPaused = true;
            return 1;
        }
        resetTransmitter();
        // Has to follow the reset, which clears it; later blocks are then filled with silence.
        m_bFinished = true;
        return 0;
    }
    return count;
}

// ------------------------------------------------------------ receiver

void CMfskModem::retuneRx()
{
    const double rate = m_rx.dRxRate > 0.0 ? m_rx.dRxRate : 11025.0;
    m_uMixStep = uint16_t(int64_t(m_rx.dRxFrequency / rate * 65536.0));
    // 500 / rate on the 65536 circle, so the phase wraps about 500 times a second. At 11025 Hz the
    // step is 2972, one wrap in about 22 samples.
    m_uDecStep = uint16_t(int(32768000.0f / float(rate)));
    m_iDecN = std::min(512, std::max(1, int((rate + 250.0) / 500.0)));
    // A lower rate shortens the rings, and an index beyond the new length would be out of step.
    if (m_iRingIdx >= m_iDecN)
        m_iRingIdx = 0;
    // The two moving sums gain N squared, less the mixer's division above
    // 32 and 48 kHz. At 11025 Hz (N = 22) a full-scale tone just fits the
    // correlators' 32-bit sums; at higher gains the sums wrapped and a
    // normal level (fldigi plays at -3 dBFS) decoded as noise between 16
    // and 48 kHz. The correlator input is scaled down to that gain or below;
    // energies only compare with each other, so the scale costs nothing.
    const double divisor = rate > 48000.0 ? 64.0 : rate > 32000.0 ? 4.0 : 1.0;
    // The divisor must match the divisions in processRxSamples. At 11025 Hz the gain is 1 and the
    // shift 10; at 48000 Hz N is 96, the gain 4.76 and the shift 13. The tiny subtraction keeps
    // rounding from pushing an exact power of two one step up.
    const double gain = double(m_iDecN) * double(m_iDecN) / divisor / (22.0 * 22.0);
    m_iCorrShift = 10 + std::max(0, int(std::ceil(std::log2(gain) - 1e-9)));
    m_pHost->setupPictureRx(m_rx.dRxFrequency, rate, m_rx.bInverted);
}

void CMfskModem::resetReceiver()
{
    MfskViterbiReset(m_viterbi);
    // The register starts as if the first 1 of a pattern had arrived, the same state as after a
    // decoded character.
    m_uVaricodeReg = 1;
    std::fill(&m_aiDeint[0][0], &m_aiDeint[0][0] + 31 * 3, 0);
    m_iDeintPos = 0;
    std::fill(std::begin(m_aiLevel), std::end(m_aiLevel), 0);
    m_iLevelIdx = 0;
    m_iLevel = 0;
    m_iLevelShared.store(0, std::memory_order_relaxed);
    m_iLevelFill = 0;
    const double rate = m_rx.dRxRate > 0.0 ? m_rx.dRxRate : 11025.0;
    m_uAfcPhase = 0;
    m_iAfcBlock = 20;
    m_iAfcCount = 0;
    m_iAfcI = m_iAfcQ = 0;
    m_afcFilterI.design(32, 0, 2700.0 / rate, 0.0);
    m_afcFilterQ.design(32, 0, 20.0 * 135.0 / rate, 0.0);
    m_iPrevPhase = 0;
    m_iMeasCount = 0;
    m_iMeasSum = 0;
    // One tone spacing as the phase change over a 20-sample block: 15.625 * 65536 = 1024000. At
    // 11025 Hz that is about 1858, and m_dM is half of it, the furthest a signal can lie from its
    // nearest tone.
    m_dL = 1024000.0 * 20.0 / rate;
    m_dM = m_dL / 2.0;
    m_iHistPos = 0;
    m_iHoldOff = 0;
    m_iLastBest = 0;
    m_fT = 0.0f;
    m_pHost->resetPictureRx();
    m_bPicRx = false;
}

// Open when the level is below the threshold, as a low level means few decoder errors: threshold
// 15 opens for levels 0 to 14.
bool CMfskModem::squelchOpen() const
{
    return 31 - m_iLevel / 32768 > 31 - m_rx.iSqThresh;
}

int CMfskModem::processRxSamples(const short *samples, int count)
{
    takePending(false);
    if (count <= 0)
        return count;
    m_iRxCount += count;
    const double rate = m_rx.dRxRate;
    if (count > kSnapBlock && !m_rx.bRxLocked && m_rx.bUseSnap) {
        // Preset to the current frequency, so an estimate that is left untouched counts as no
        // move.
        double e = m_rx.dRxFrequency;
        MFSK_EstimateCarrierFrequency(samples, std::min(count, kSnapMaxSamples), kSnapBlock, rate, kMfskBandwidth,
                                      kMfskToneSpacing, 8.0, m_rx.dRxFrequency, &e);
        qDebug() << "MFSK_EstimateCarrierFrequency(" << count << "):" << m_rx.dRxFrequency << "->" << e;
        const double moved = std::fabs(e - m_rx.dRxFrequency);
        // Moves of 0.1 Hz or less are not worth a retune, and one as wide as the signal is
        // refused. The new value is in force for this same block; the host hears of it afterwards.
        if (moved > 0.1 && moved < kMfskBandwidth) {
            m_rx.dRxFrequency = e;
            if (!m_rx.bTxLocked)
                m_rx.dTxFrequency = e;
            retuneRx();
            m_pHost->frequenciesMoved(m_rx.dRxFrequency, m_rx.dTxFrequency, true);
        }
    }
    if (!m_rx.bTransmitting && m_iRxCount > int64_t(int(2.0 * rate))) {
        m_detector.m_dSampleRate = rate;
        m_detector.m_dCentre = m_rx.dRxFrequency;
        m_detector.m_dBandwidth = kMfskBandwidth;
        m_detector.m_fThresholdDb = 10.0f;
        m_detector.m_fAveraging = 1.0f;
        m_detector.configure();
        m_detector.addSamples(samples, count);
        // Just the change from closed to open is reported, not each block with a signal in it.
        if (m_detector.m_bOpen && !m_bDetectorOpen)
            m_pHost->stopAutoCQ();
        m_bDetectorOpen = m_detector.m_bOpen;
    }
    const int shift = rate > 48000.0 ? 6 : rate > 32000.0 ? 2 : 0;
    for (int n = 0; n < count; ++n) {
        // During a picture the samples bypass the mixer, the AFC and the text decoder. When the
        // picture ends inside the block, decoding goes on with the first sample it did not use.
        if (m_bPicRx) {
            if (m_iPicSkip > 0) {
                --m_iPicSkip;
                continue;
            }
            const int used = m_pHost->takePictureSamples(samples + n, count - n);
            if (used >= count - n)
                return count;
            m_bPicRx = false;
            n += std::max(0, used);
            if (n >= count)
                break;
        }
        const short x = samples[n];
        afcSample(x);
        m_uMixPhase = uint16_t(m_uMixPhase + m_uMixStep);
        // Adding 0x4000, a quarter turn, reads the cosine from the sine table.
        int iv = x * g_iSinTable[uint16_t(m_uMixPhase + 0x4000)] / 131072;
        int qv = x * g_iSinTable[m_uMixPhase] / 131072;
        if (shift >= 2) {
            iv /= 4;
            qv /= 4;
        }
        if (shift >= 6) {
            iv /= 16;
            qv /= 16;
        }
        const int j = m_iRingIdx;
        // Two moving sums in a row, each adding the new value and dropping the one from N samples
        // ago, act as the low-pass filter needed before the rate falls to 500 Hz.
        m_iI1 += iv - m_aiRing1I[j];
        m_aiRing1I[j] = iv;
        m_iI2 += m_iI1 - m_aiRing2I[j];
        m_aiRing2I[j] = m_iI1;
        m_iQ1 += qv - m_aiRing1Q[j];
        m_aiRing1Q[j] = qv;
        m_iQ2 += m_iQ1 - m_aiRing2Q[j];
        m_aiRing2Q[j] = m_iQ1;
        m_iRingIdx = j + 1 >= m_iDecN ? 0 : j + 1;
        const uint16_t before = m_uDecPhase;
        m_uDecPhase = uint16_t(m_uDecPhase + m_uDecStep);
        // A phase smaller than before has wrapped: one baseband value is due. Otherwise the sample
        // only feeds the sums.
        if (m_uDecPhase >= before)
            continue;
        for (auto &tone : m_tones)
            tone.push(m_iI2 >> m_iCorrShift, m_iQ2 >> m_iCorrShift);
        decideSymbol();
    }
    return count;
}

// Runs 500 times a second, 32 times per symbol. m_fT is the position within the symbol, and the
// decision falls where it reads 16; the other calls just record energies for the timing.
void CMfskModem::decideSymbol()
{
    uint32_t best = 0;
    m_iBest = 0;
    for (int k = 0; k < 16; ++k) {
        const uint32_t e = m_tones[k].energy();
        m_auHistory[k][m_iHistPos] = e;
        if (e > best) {
            best = e;
            m_iBest = k;
        }
    }
    m_iHistPos = (m_iHistPos + 1) & 63;

    m_fT += 1.0f;
    if (m_fT < 0.0f)
        m_fT += 32.0f;
    if (m_fT > 32.0f)
        m_fT -= 32.0f;
    if (m_iHoldOff > 0) {
        --m_iHoldOff;
        return;
    }
    if (int(m_fT) != 16)
        return;
    // Pulling m_fT back below could make it read 16 again at once; the pause of 16 calls prevents
    // a second decision on the same symbol.
    m_iHoldOff = 16;
    // The previous symbol shows a clear energy peak only if its tone differs from both neighbours.
    // Its 32 values around the last decision are searched: a peak at 20 instead of 16 lowers m_fT
    // by 0.25, so decisions come later.
    if (m_iLastBest != m_iBeforeBest && m_iLastBest != m_iBest) {
        uint32_t top = 0;
        int at = -1;
        for (int s = 0; s < 32; ++s) {
            const uint32_t v = m_auHistory[m_iLastBest][(m_iHistPos - 48 + s + 128) & 63];
            if (v > top) {
                top = v;
                at = s;
            }
        }
        const int offset = at < 0 ? 0 : at - 16;
        m_fT -= float(offset) * 0.0625f;
    }
    m_iBeforeBest = m_iLastBest;
    m_iLastBest = m_iBest;

    int64_t d[16];
    int64_t total = 0;
    for (int k = 0; k < 16; ++k) {
        d[k] = m_tones[k].energy();
        total += d[k];
    }
    // Turns energies into shares of 16384, which makes the result independent of loudness. In
    // silence the total is 0, the division is skipped and the four bits below come out neutral at
    // 0x8000.
    if (total > 0) {
        for (auto &v : d)
            v = int64_t(double(v) * 16384.0 / double(total));
    }
    // For each bit, tones whose symbol has it set count for it and the others against it. With
    // three quarters of the energy in favour the sum is 8192, giving a soft value of 49152.
    int64_t sums[4] = {0, 0, 0, 0};
    for (int s = 0; s < 16; ++s) {
        const int64_t e = d[mfskGrayTone(s, m_rx.bInverted)];
        for (int j = 0; j < 4; ++j)
            sums[j] += ((s >> j) & 1) ? e : -e;
    }
    // A clean symbol (all energy in one tone, |S| = 16384) spans the whole
    // 0..65536 range, so that a clean signal gives decoder minima near 0:
    // the quality report, the squelch and the AFC's level gate read that.
    int b[4];
    for (int j = 0; j < 4; ++j)
        b[j] = int(sums[j] * 2) + 0x8000;

    // Undoes the interleaving by delaying the other way round: b[3] waits 30 symbols, b[2] 20,
    // b[1] 10 and b[0] none. Each bit is then 30 symbols old in total, and the pairs (w, v) and
    // (u, b[0]) are again two encoder outputs.
    const int q = m_iDeintPos;
    m_aiDeint[(q + 10) % 31][0] = b[1];
    m_aiDeint[(q + 20) % 31][1] = b[2];
    m_aiDeint[(q + 30) % 31][2] = b[3];
    const int u = m_aiDeint[q][0];
    const int v = m_aiDeint[q][1];
    const int w = m_aiDeint[q][2];
    m_iDeintPos = (q + 1) % 31;

    const int r1 = MfskViterbiStep(m_viterbi, w, v);
    const int r2 = MfskViterbiStep(m_viterbi, u, b[0]);
    for (const int r : {r1, r2}) {
        // A running sum over the last 16 decoder minima; the shift drops the decided bit from the
        // result.
        m_iLevel += (r >> 1) - m_aiLevel[m_iLevelIdx];
        m_aiLevel[m_iLevelIdx] = r >> 1;
        m_iLevelFill = std::min(16, m_iLevelFill + 1);
        m_iLevelIdx = (m_iLevelIdx + 1) & 15;
    }
    m_iLevelShared.store(m_iLevel, std::memory_order_relaxed);
    // The index moves by two per symbol, so a report goes out every fourth symbol, from 100 for a
    // clean signal down to 1.
    if (m_iLevelIdx % 8 == 0)
        m_pHost->forwardCommand(kMfskReportLevel, 100 - m_iLevel / 10496, 0);
    decodeBit(r1 & 1, 0);
    decodeBit(r2 & 1, 1);
}

void CMfskModem::decodeBit(int bit, int which)
{
    m_uVaricodeReg = (m_uVaricodeReg << 1) | uint32_t(bit & 1);
    if (m_uVaricodeReg == 0xEB8) {
        m_uVaricodeReg = 0;
        return;
    }
    // Patterns end in 00 and start with 1, so 001 marks a boundary, seen one bit into the next
    // pattern. For a pattern 10100 the register ends in 101001, and the shift by 3 leaves 101, the
    // table index.
    if ((m_uVaricodeReg & 7) != 1)
        return;
    const int c = varicodeIndex()[(m_uVaricodeReg >> 3) & 0x3FF];
    if (c < 0)
        return;
    // The 1 just received already belongs to the next pattern.
    m_uVaricodeReg = 1;
    // Asked before the squelch and before NUL is dropped, so a picture header is followed even
    // when its text is not shown.
    if (m_pHost->pictureHeaderChar(c)) {
        m_bPicRx = true;
        m_pHost->forwardCommand(kMfskReportPicture, kMfskPictureLoaded, 0);
        // A header that ends on the second bit of a symbol skips one symbol length first, 705
        // samples at 11025 Hz.
        m_iPicSkip = which == 1 ? int(m_rx.dRxRate / kMfskToneSpacing) : 0;
    }
    if (c == 0)
        return; // a NUL right before a character: never shown
    const int shown = c == 127 ? 13 : c;
    if (m_rx.bUseSquelch && !squelchOpen())
        return;
    m_pHost->charReceived(shown);
}

void CMfskModem::afcSample(short x)
{
    m_uAfcPhase = uint16_t(m_uAfcPhase + m_uMixStep);
    m_iAfcI += (x * g_iSinTable[m_uAfcPhase]) >> 16;
    m_iAfcQ += (x * g_iSinTable[uint16_t(m_uAfcPhase + 0x4000)]) >> 16;
    if (++m_iAfcCount < m_iAfcBlock)
        return;
    m_iAfcI /= m_iAfcBlock;
    m_iAfcQ /= m_iAfcBlock;
    m_iAfcCount = 0;
    m_iAfcI = m_afcFilterI.filter(int16_t(m_iAfcI));
    m_iAfcQ = m_afcFilterQ.filter(int16_t(m_iAfcQ));
    const float angle = std::atan2(float(m_iAfcI), float(m_iAfcQ));
    const int16_t r = int16_t(int(angle / float(M_PI) * 32767.0f));
    // The 16-bit wrap gives the short way round the circle: from -32000 to 32000 is 64000, which
    // becomes -1536.
    const int16_t d = int16_t(r - m_iPrevPhase);
    m_iPrevPhase = r;
    // Shifts the outermost tone to 0 and then takes off whole spacings until the distance to the
    // nearest tone remains. At 11025 Hz a step of -10217 becomes 3714, then 1857, then 0, so which
    // tone was sent does not matter.
    int16_t t = int16_t(d + int(7.5 * m_dL));
    for (int k = 0; k < 15 && t > m_dM; ++k)
        t = int16_t(t - int(m_dL));
    if (t > m_dM)
        t = int16_t(int(m_dM));
    else if (t < -m_dM)
        t = int16_t(int(-m_dM));
    ++m_iMeasCount;
    m_iMeasSum += t;
    if (m_iMeasCount < 100)
        return;
    const int avg = m_iMeasSum / 100;
    m_iMeasCount = 0;
    m_iMeasSum = 0;
    const int64_t a = int64_t(double(int16_t(avg)) * 65536.0 / m_dM * 32768.0);
    const int b = std::min(2 * (800 - m_iLevel / 1312), 800);
    m_pHost->forwardCommand(kMfskReportAfc, int32_t(uint32_t(uint64_t(a))), b);
    // The level reads 0 until its ring has filled once after a reset; until
    // then it says nothing about the signal, and correcting on silence or
    // noise would walk the frequency away.
    if (!m_rx.bTransmitting && m_rx.bUseAfc && m_iLevelFill >= 16 && m_iLevel / 32768 < 6) {
        // avg / m_dL is the error in tone spacings; times 16 it is roughly hertz, and a fifth of
        // it is corrected. A quarter spacing moves 0.8 Hz. It is subtracted because the measured
        // angle falls when the signal lies above the centre.
        m_rx.dRxFrequency -= double(float(avg) / float(m_dL) * 16.0f * 0.2f);
        if (!m_rx.bTxLocked)
            m_rx.dTxFrequency = std::floor(m_rx.dRxFrequency) + m_rx.iTxShift;
        retuneRx();
        m_pHost->frequenciesMoved(m_rx.dRxFrequency, m_rx.dTxFrequency, false);
    }
}
