/*
 * Turns text into Hellschreiber audio and audio back into grey levels, one sample block at a time.
 * On the transmit side each finished pixel advances through a raster; when that runs out, the next
 * cell is built from the host's text, so characters are fetched at the pace they are sent. On the
 * receive side audio is mixed to zero frequency, smoothed, sampled at the pixel sample rate,
 * judged by phase or amplitude and passed to the host. Oscillators and pixel clocks are 16-bit
 * phases whose overflow marks a full turn. Each block first takes its side's pending parameters,
 * and the steps derived from them hold until the next hand-over.
 */
#include "plugins/hell/modem/hellmodem.h"

#include "platform/sintable.h"

#include <QImage>
#include <QPainter>

#include <algorithm>
#include <climits>
#include <cmath>

namespace {

// One divisor for every receiver of the process: it follows the strength
// of the signals the plug-in hears, not one window's.
std::atomic<int> g_iContrastDivisor {12};

// The mask wraps the index, so callers can add a quarter turn (16384) for the cosine without a
// range check.
inline int sinT(unsigned n)
{
    return g_iSinTable[n & 0xFFFF];
}

// Phase advance per sample, with 65536 as one turn: 1000 Hz at 11025 Hz gives 5944.3, cut to 5944,
// about 0.05 Hz low. Going through int64_t makes a negative or oversized value wrap modulo one
// turn.
uint16_t hellStep(double hz, double rate)
{
    return uint16_t(int64_t(hz * 65536.0 / rate));
}

} // namespace

int hellEffectiveSubmode(int iSubmode)
{
    return iSubmode >= HellFeld && iSubmode <= HellPsk245 ? iSubmode : HellFeld;
}

int hellRows(int iSubmode)
{
    return hellEffectiveSubmode(iSubmode) == HellPsk105 ? 6 : 14;
}

double hellTxPixelRate(int iSubmode)
{
    return hellEffectiveSubmode(iSubmode) == HellPsk105 ? 105.0 : 245.0;
}

double hellRxPixelSampleRate(int iSubmode)
{
    return hellEffectiveSubmode(iSubmode) == HellPsk105 ? 420.0 : 490.0;
}

// ------------------------------------------------------------ ring

IntAverageRing::IntAverageRing(int iCapacity) : m_items(size_t(std::max(1, iCapacity)), 0) {}

// Slots not yet written hold 0, so subtracting the outgoing entry keeps the sum right while the
// ring is still filling.
void IntAverageRing::push(int v)
{
    const int capacity = int(m_items.size());
    m_iCount = std::min(m_iCount + 1, capacity);
    m_iSum += v - m_items[size_t(m_iPosition)];
    m_items[size_t(m_iPosition)] = v;
    if (++m_iPosition >= capacity)
        m_iPosition = 0;
}

void IntAverageRing::fill(int v)
{
    std::fill(m_items.begin(), m_items.end(), v);
    m_iCount = int(m_items.size());
    m_iSum = v * m_iCount;
    m_iPosition = 0;
}

int IntAverageRing::mean() const
{
    if (m_iCount == 0)
        return 0;
    return ((int(m_items.size()) >> 1) + m_iSum) / m_iCount;
}

// ------------------------------------------------------------ hand-over

CHellModemHost::~CHellModemHost() = default;

// A null host is replaced by the member whose callbacks do nothing, so the sample loops call
// m_pHost unchecked. Only its address is used here, because m_defaultHost is constructed after
// m_pHost.
CHellModem::CHellModem(CHellModemHost *pHost) : m_pHost(pHost ? pHost : &m_defaultHost)
{
    m_tx = m_rx;
    retuneTx();
    retuneRx();
    resetTransmitter();
    resetReceiver();
}

int CHellModem::contrastDivisor()
{
    return g_iContrastDivisor.load(std::memory_order_relaxed);
}

// A lower value is temporary: amplitudeLevel() raises it by one per Feld Hell pixel sample until
// it is 12 again. From 3 that takes nine samples, about 18 ms with one receiver.
void CHellModem::setContrastDivisor(int k)
{
    g_iContrastDivisor.store(std::max(3, std::min(12, k)), std::memory_order_relaxed);
}

void CHellModem::setParams(const HellModemParams &params)
{
    m_handOver.set(params);
}

void CHellModem::requestReset(int which)
{
    m_handOver.request(which);
}

// Writes the state of both sides in the caller's thread, so neither sample loop may be running
// meanwhile.
void CHellModem::applyPending()
{
    takePending(true);
    takePending(false);
}

// Parameters come before resets, so a reset requested together with new settings acts on the
// retuned side. The stop flag clears only when the parameters say transmission is off; other
// changes during a stop leave the transmitter silent.
void CHellModem::takePending(bool tx)
{
    HellModemParams p;
    if (m_handOver.take(tx ? CSampleHandOver<HellModemParams>::Tx : CSampleHandOver<HellModemParams>::Rx, p)) {
        if (tx) {
            m_tx = p;
            if (!m_tx.bTransmitting)
                m_bStopRequested = false;
            retuneTx();
        } else {
            m_rx = p;
            retuneRx();
        }
    }
    // Restarts the two-second wait before the signal detector listens.
    if (!tx && m_handOver.takeRequest(ResetRxCount))
        m_iRxCount = 0;
    if (m_handOver.takeRequest(tx ? ResetTx : ResetRx)) {
        if (tx)
            resetTransmitter();
        else
            resetReceiver();
    }
}

void CHellModem::retuneTx()
{
    const double rate = m_tx.dTxRate > 0.0 ? m_tx.dTxRate : 11025.0;
    const int sub = hellEffectiveSubmode(m_tx.iSubmode);
    m_uTxCarrierStep = hellStep(m_tx.dTxFrequency, rate);
    // The distance between the two FM tones. getTxSamples() applies half of it to either side of
    // the carrier, so 122.5 Hz around 1000 Hz sends black at 938.75 and white at 1061.25.
    const double shift = sub == HellFm105 ? 61.25 : sub == HellFm245 ? 122.5 : 0.0;
    m_uDeviationStep = hellStep(shift, rate);
    m_uTxPixelStep = hellStep(hellTxPixelRate(sub), rate);
    // At half the pixel step the shaping phase covers half a turn in one pixel, so a level change
    // takes the whole pixel.
    m_uShapeStep = uint16_t(m_uTxPixelStep >> 1);
}

void CHellModem::retuneRx()
{
    const double rate = m_rx.dRxRate > 0.0 ? m_rx.dRxRate : 11025.0;
    const int sub = hellEffectiveSubmode(m_rx.iSubmode);
    m_uRxOscStep = hellStep(m_rx.dRxFrequency, rate);
    const double q = hellRxPixelSampleRate(sub);
    m_uRxPixelStep = hellStep(q, rate);
    // The boxcars span about one transmitted pixel; their lines hold 1024
    // entries, enough up to 250 kHz.
    const int n = std::max(1, std::min(kHellBoxcarMax, int((rate + 122.5) / 245.0)));
    // At 11025 Hz the length is 45. A shorter ring must not leave the index beyond its new end.
    if (n != m_iBoxcarN) {
        m_iBoxcarN = n;
        if (m_iBoxcarIdx >= n)
            m_iBoxcarIdx = 0;
    }
    const int extra = (sub == HellFm105 || sub == HellPsk105) ? 62 : (sub == HellFm245 || sub == HellPsk245) ? 123 : 0;
    const int width = m_rx.iRxFilterWidth + extra;
    // The rate is below 1000, so width and rate cannot run into each other: width 200 in Feld Hell
    // gives 200490. A mere frequency change keeps the key and skips the redesign.
    const int design = width * 1000 + int(q);
    if (design != m_iFilterDesign) {
        m_iFilterDesign = design;
        // The filters run on pixel samples, so the cutoff is a fraction of that rate. Half the
        // width is used because the mixed signal lies on both sides of zero: 100 / 490 for width
        // 200 in Feld Hell.
        m_filterI.design(32, 0, width * 0.5 / q, 0.0);
        m_filterQ.design(32, 0, width * 0.5 / q, 0.0);
    }
}

// ------------------------------------------------------------ transmitter

void CHellModem::resetTransmitter()
{
    // An empty raster makes the next pixel call buildCell(), and the countdown puts three blank
    // cells ahead of the first character.
    m_bNewPixel = true;
    m_uCarrierPhase = 0;
    m_iRasterLength = 0;
    m_iRasterPos = 0;
    m_iBlankCountdown = 3;
    m_prevChar = QChar(0);
}

// Four paper columns with one black pixel at the bottom of the second, since columns are stored
// bottom first. With 14 rows that is 56 pixels, about 0.23 s.
void CHellModem::buildBlank(int rows)
{
    m_iRasterLength = 4 * rows;
    std::fill(m_auRaster, m_auRaster + m_iRasterLength, uint8_t(0));
    m_auRaster[rows] = 0xFF;
    m_iRasterPos = 0;
}

// Drawn on a QImage: this runs on the audio output thread, where a
// QPixmap may not be used.
void CHellModem::drawGlyph(QChar ch, int rows)
{
    QImage glyph(32, rows, QImage::Format_RGB32);
    QRect bounds;
    {
        QPainter painter(&glyph);
        QFont font = m_tx.font;
        // Only pure black counts as ink below; the grey edges of smoothed text would be lost.
        font.setStyleStrategy(QFont::NoAntialias);
        painter.setFont(font);
        painter.setBrush(QBrush(Qt::white, Qt::SolidPattern));
        painter.setPen(Qt::NoPen);
        painter.drawRect(QRect(0, 0, 32, rows));
        painter.setPen(Qt::black);
        // Code 0 is what the text source gives when it has nothing to send:
        // it draws nothing (the fonts here would draw it as a box).
        if (!ch.isNull())
            painter.drawText(QRect(0, 0, 32, rows), Qt::AlignLeft | Qt::AlignTop, QString(ch), &bounds);
    }
    // A glyph wider than the raster is cut to it.
    const int width = std::max(0, std::min(bounds.right() + 1, kHellRasterBytes / rows));
    std::fill(m_auRaster, m_auRaster + kHellRasterBytes, uint8_t(0xFF));
    // All 32 columns, so that a cell of width 0 still sends paper first.
    for (int c = 0; c < 32 && (c + 1) * rows <= kHellRasterBytes; ++c) {
        for (int j = 0; j < rows; ++j)
            m_auRaster[c * rows + j] = (glyph.pixel(c, rows - 1 - j) & 0xFFFFFF) == 0 ? 0xFF : 0;
    }
    m_iRasterLength = width * rows;
    m_iRasterPos = 0;
}

void CHellModem::buildCell()
{
    ++m_iCellsBuilt;
    const int rows = hellRows(m_tx.iSubmode);
    if (m_iBlankCountdown > 0) {
        --m_iBlankCountdown;
        buildBlank(rows);
        return;
    }
    uint32_t data = 0;
    uint32_t command = 0;
    m_pHost->getTxData(data, command);
    QChar ch(ushort(data & 0xFFFF));
    // A CR LF or LF CR pair counts as one line break: its second half is dropped and the next
    // character fetched in the same call. Two equal codes in a row remain two breaks.
    if ((m_prevChar == QChar(13) && ch == QChar(10)) || (m_prevChar == QChar(10) && ch == QChar(13))) {
        data = command = 0;
        m_pHost->getTxData(data, command);
        ch = QChar(ushort(data & 0xFFFF));
    }
    // The flag is set first so that the host is told once, even if later cells repeat the command.
    // The current block is still filled; the next call returns 0.
    if (command == 1 && !m_bStopRequested) {
        m_bStopRequested = true;
        m_pHost->stopTransmit();
    }
    m_prevChar = ch;
    if (ch == QChar(13) || ch == QChar(10)) {
        // With the cell built here, a line break sends three blank cells.
        m_iBlankCountdown = 2;
        buildBlank(rows);
        return;
    }
    if (ch == QChar(8))
        ch = QLatin1Char('#');
    drawGlyph(ch, rows);
}

int CHellModem::getTxSamples(short *pBuffer, int iCount)
{
    takePending(true);
    if (!m_tx.bTransmitting || m_bStopRequested || iCount <= 0)
        return 0;
    const int sub = hellEffectiveSubmode(m_tx.iSubmode);
    const bool psk = sub == HellPsk105 || sub == HellPsk245;
    const bool fm = sub == HellFm105 || sub == HellFm245;
    for (int n = 0; n < iCount; ++n) {
        if (m_bNewPixel) {
            // Starting from the level actually reached keeps the envelope continuous if the
            // previous ramp was cut short.
            m_iStartLevel = m_iLevel;
            if (m_iRasterPos >= m_iRasterLength)
                buildCell();
            const int v = m_auRaster[std::min(m_iRasterPos, kHellRasterBytes - 1)];
            ++m_iRasterPos;
            if (psk) {
                // In PSK white reverses the phase and black keeps it. The level flips between 0
                // and 4080, which become opposite signs once 2040 is subtracted.
                if (v != 0xFF)
                    m_iTargetLevel = 4080 - m_iTargetLevel;
            } else {
                m_iTargetLevel = v * 16;
            }
            m_bNewPixel = false;
            m_uShapePhase = 0;
        }
        if (m_iLevel != m_iTargetLevel) {
            m_uShapePhase = uint16_t(m_uShapePhase + m_uShapeStep);
            if (m_uShapePhase > 32767) {
                m_iLevel = m_iTargetLevel;
            } else {
                // Raised-cosine ramp: the weights add up to 65535, and halfway from 0 to 4080 the
                // level is 2039. The branch above sets the exact target at the end.
                const int c = sinT(m_uShapePhase + 16384u);
                m_iLevel = (m_iTargetLevel * (32767 - c) + m_iStartLevel * (32768 + c)) >> 16;
            }
        }
        m_uCarrierPhase = uint16_t(m_uCarrierPhase + m_uTxCarrierStep);
        int sample;
        if (fm) {
            // The level is 0 or 4080, so this adds or subtracts half the deviation step. Shifting
            // the phase itself keeps the tone change free of jumps.
            m_uCarrierPhase = uint16_t(int(m_uCarrierPhase) - (int(m_uDeviationStep) * (m_iTargetLevel - 2040)) / 4080);
            sample = sinT(m_uCarrierPhase);
        } else if (psk) {
            sample = ((m_iLevel - 2040) * sinT(m_uCarrierPhase)) >> 11;
        } else {
            sample = (sinT(m_uCarrierPhase) * m_iLevel) >> 12;
        }
        pBuffer[n] = short(sample);
        const uint16_t before = m_uPixelPhase;
        m_uPixelPhase = uint16_t(m_uPixelPhase + m_uTxPixelStep);
        // Overflow ends the pixel. The remainder stays in the phase, so fractions of a sample do
        // not add up to drift.
        if (m_uPixelPhase < before)
            m_bNewPixel = true;
    }
    return iCount;
}

// ------------------------------------------------------------ receiver

void CHellModem::resetReceiver()
{
    // Lines and sums must be cleared together: each sum later subtracts exactly what its line
    // holds, and a mismatch would remain as a constant offset.
    std::fill(std::begin(m_aiI1), std::end(m_aiI1), 0);
    std::fill(std::begin(m_aiQ1), std::end(m_aiQ1), 0);
    std::fill(std::begin(m_aiI2), std::end(m_aiI2), 0);
    std::fill(std::begin(m_aiQ2), std::end(m_aiQ2), 0);
    m_iSumI1 = m_iSumQ1 = m_iSumI2 = m_iSumQ2 = 0;
    m_iBoxcarIdx = 0;
    m_uRxOscPhase = 0;
    m_uRxPixelPhase = 0;
}

int CHellModem::amplitudeLevel(int i, int q)
{
    const double amplitude = std::hypot(double(i), double(q)) * 256.0;
    m_aiAmplitude[m_iAmpIdx] = int(std::min(amplitude, double(INT_MAX)));
    m_iAmpIdx = (m_iAmpIdx + 1) % 80;
    // Every 40 samples the peak of the last 80 is taken, and as floor the lowest four-sample
    // average among amplitudes below half that peak. Seeding with half the peak keeps a few weak
    // samples from pulling the floor down at once.
    if (m_iAmpIdx % 40 == 0) {
        int peak = 0;
        for (int a : m_aiAmplitude)
            peak = std::max(peak, a);
        m_peak.push(peak);
        const int half = peak / 2;
        IntAverageRing local(4);
        local.fill(half);
        int floor = INT_MAX;
        for (int a : m_aiAmplitude) {
            if (a < half) {
                local.push(a);
                floor = std::min(floor, (local.sum() + 2) / 4);
            }
        }
        // No amplitude below half the peak (silence): no floor to learn.
        m_floor.push(floor == INT_MAX ? 0 : floor);
    }
    const int64_t y = m_floor.mean();
    const int64_t z = m_peak.mean();
    // This entry is 78 samples old, so the peak and floor it is judged by also include what came
    // after it.
    const int64_t a = int64_t(m_aiAmplitude[(m_iAmpIdx + 1) % 80]) - y;
    // With floor 1000 and peak 31000 the range is 20000. At divisor 12 an amplitude of 16000 gives
    // (15000 - 1666) * 256 / 20000 = 170, and the peak gives 362, which the caller clamps. The
    // minimum of 256 also prevents division by zero.
    const int64_t r = std::max({(2 * (z - y)) / 3, 6 * y, int64_t(256)});
    int k = g_iContrastDivisor.load(std::memory_order_relaxed);
    const int64_t v = std::max<int64_t>(0, a - r / k);
    const int64_t e = (v * 256) / r;
    if (k < 12)
        g_iContrastDivisor.store(k + 1, std::memory_order_relaxed);
    return int(std::min<int64_t>(e, INT_MAX));
}

// Higher results mean black. FM compares with the previous sample: 61.25 Hz off at 490 samples a
// second is an eighth of a turn, 8192 >> 5 = 256, enough to reach either limit from 127. PSK
// compares with one pixel earlier, four samples back in PSK 105 and two in PSK 245; a reversal
// gives about 0, an unchanged phase 255.
int CHellModem::detect(int i, int q)
{
    const int16_t angle = int16_t(int(std::atan2(double(q), double(i)) / M_PI * 32767.0));
    const int sub = hellEffectiveSubmode(m_rx.iSubmode);
    // The 16-bit wrap takes the short way across half a turn: from 32000 to -32000 is +1536.
    auto diff = [angle](int16_t back) { return int(int16_t(uint16_t(angle) - uint16_t(back))); };
    int e = 0;
    switch (sub) {
    case HellFm105:
        e = (diff(m_aiAngles[0]) >> 4) + 127;
        break;
    case HellFm245:
        e = (diff(m_aiAngles[0]) >> 5) + 127;
        break;
    case HellPsk105:
        e = 255 - (std::abs(diff(m_aiAngles[3])) >> 7);
        break;
    case HellPsk245:
        e = 255 - (std::abs(diff(m_aiAngles[1])) >> 7);
        break;
    default:
        e = amplitudeLevel(i, q);
        break;
    }
    // The last four angles, newest first.
    m_aiAngles[3] = m_aiAngles[2];
    m_aiAngles[2] = m_aiAngles[1];
    m_aiAngles[1] = m_aiAngles[0];
    m_aiAngles[0] = angle;
    return e;
}

int CHellModem::processRxSamples(const short *pSamples, int iCount)
{
    takePending(false);
    if (m_rx.bTransmitting || iCount <= 0)
        return iCount;
    m_iRxCount += iCount;
    const double rate = m_rx.dRxRate > 0.0 ? m_rx.dRxRate : 11025.0;
    if (m_iRxCount > int64_t(2.0 * rate)) {
        m_detector.m_dSampleRate = rate;
        m_detector.m_dBandwidth = 245.0;
        m_detector.m_fThresholdDb = 10.0f;
        m_detector.m_dCentre = m_rx.dRxFrequency;
        m_detector.m_fAveraging = 1.0f;
        m_detector.configure();
        const bool wasOpen = m_bDetectorOpen;
        m_detector.addSamples(pSamples, iCount);
        m_bDetectorOpen = m_detector.m_bOpen;
        // Only the change from closed to open stops the automatic CQ, not every block with a
        // signal.
        if (!wasOpen && m_bDetectorOpen)
            m_pHost->stopAutoCQ();
    }
    const int n = m_iBoxcarN;
    for (int s = 0; s < iCount; ++s) {
        const int x = pSamples[s];
        m_uRxOscPhase = uint16_t(m_uRxOscPhase + m_uRxOscStep);
        const int iv = x * sinT(m_uRxOscPhase + 16384u) / 65536;
        const int qv = x * sinT(m_uRxOscPhase) / 65536;
        const int k = m_iBoxcarIdx;
        // Two running sums in cascade, each adding the new value and dropping the one from n
        // samples ago. Integer arithmetic makes this exact, so no rounding error builds up.
        m_iSumI1 += iv - m_aiI1[k];
        m_aiI1[k] = iv;
        m_iSumI2 += m_iSumI1 - m_aiI2[k];
        m_aiI2[k] = m_iSumI1;
        m_iSumQ1 += qv - m_aiQ1[k];
        m_aiQ1[k] = qv;
        m_iSumQ2 += m_iSumQ1 - m_aiQ2[k];
        m_aiQ2[k] = m_iSumQ1;
        m_iBoxcarIdx = k + 1 >= n ? 0 : k + 1;
        const uint16_t before = m_uRxPixelPhase;
        m_uRxPixelPhase = uint16_t(m_uRxPixelPhase + m_uRxPixelStep);
        // The code below runs once per pixel sample, at 11025 Hz about every 22.5 audio samples.
        if (m_uRxPixelPhase >= before)
            continue;
        const int i = m_filterI.filterWide(m_iSumI2 >> 8);
        const int q = m_filterQ.filterWide(m_iSumQ2 >> 8);
        const int g = std::max(0, std::min(255, detect(i, q)));
        m_pHost->dataReceived(m_rx.bRxInverted ? g : 255 - g);
    }
    return iCount;
}
