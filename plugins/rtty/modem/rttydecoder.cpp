/*
 * Each input sample is centred between tracked mark and space levels and pushed into a delay line,
 * where index 0 is the newest and larger indices are older. A character is framed when a
 * mark-to-space edge arrives and another lies about one character earlier. That older edge and the
 * adapted length then guide timeBits, whose bit offset decideBits uses to read the data bits, so
 * the three steps must run in this order. Update has to set the lengths before samples are
 * processed.
 */
#include "plugins/rtty/modem/rttydecoder.h"

#include <algorithm>
#include <cmath>
#include <limits>

RTTY_Decoder::RTTY_Decoder()
{
    m_dSampleRate = 12000.0;
    std::fill(m_anHardBits, m_anHardBits + kMaxBits, 0);
    std::fill(m_afSoftBits, m_afSoftBits + kMaxBits, 0.0f);
    std::fill(m_anBitPositions, m_anBitPositions + kMaxBits, 0);
    m_afCharacterCopy.assign(kMinScopeLength, 0.0f);
    m_afTrace.assign(kMinScopeLength, 0.0f);
    m_afPhaseSums.assign(2, 0.0f);
}

void RTTY_Decoder::Update()
{
    DigitalSignalProcessor::Update();
    // A baud rate of 0 would divide by zero below; it is treated like a
    // negative one.
    if (m_dBaudRate <= 0.0)
        m_dBaudRate = 45.45;
    m_nBitsPerCharacter = std::max(1, std::min(m_nBitsPerCharacter, kMaxBits - 1));
    // A bit is made an even whole number of samples and the sample rate is adjusted to fit. At
    // 12000 Hz and 45.45 baud the half bit is 132, a bit 264 samples, and the rate becomes 11998.8
    // Hz.
    const double half = m_dSampleRate / m_dBaudRate * 0.5 + 0.5;
    m_nHalfBit = std::max(1, int32_t(std::min(half, 65536.0)));
    m_nSamplesPerBit = 2 * m_nHalfBit;
    m_dSampleRate = m_nSamplesPerBit * m_dBaudRate;
    const int s = m_nSamplesPerBit;
    m_nLength = (m_nBitsPerCharacter + 3) * m_nHistoryCharacters * s;
    // Start bit, data bits and stop bits in samples: five data bits and 1.5 stop bits at 264
    // samples per bit give 1584 + 396 = 1980. Findings of findStartEdge later refine this starting
    // value.
    m_fAdaptedLength = float((m_nBitsPerCharacter + 1) * s) + float(s) * m_fStopBits;
    const size_t scope = size_t(std::max(m_nLength, int32_t(kMinScopeLength)));
    if (m_afCharacterCopy.size() != scope) {
        m_afCharacterCopy.assign(scope, 0.0f);
        m_afTrace.assign(scope, 0.0f);
        m_nCharacterCopyLength = 0;
    }
    if (m_afPhaseSums.size() != size_t(s))
        m_afPhaseSums.assign(size_t(s), 0.0f);
    DoubleBufferVariativeDelay::Update();
}

void RTTY_Decoder::ClearBuffer()
{
    DoubleBufferVariativeDelay::ClearBuffer();
    std::fill(m_anHardBits, m_anHardBits + kMaxBits, 0);
    std::fill(m_afSoftBits, m_afSoftBits + kMaxBits, 0.0f);
    std::fill(m_anBitPositions, m_anBitPositions + kMaxBits, 0);
    std::fill(m_afCharacterCopy.begin(), m_afCharacterCopy.end(), 0.0f);
    std::fill(m_afTrace.begin(), m_afTrace.end(), 0.0f);
    std::fill(m_afPhaseSums.begin(), m_afPhaseSums.end(), 0.0f);
}

void RTTY_Decoder::Reset()
{
    // The adapted character length and the bit offset are not touched, so timing already learned
    // survives a reset.
    m_fSlowMean = m_fLowerEnvelope = m_fUpperEnvelope = m_fMidLevel = 0.0f;
    m_fPrev = m_fPrevPrev = 0.0f;
    m_nHoldOff = 0;
    m_nSinceFrame = 0;
    m_fFrameEdge = 0.0f;
    m_fQuality = 0.0f;
}

// Window element i, clamped to the delay line: positions computed from the
// adapted length can never read outside the history.
float RTTY_Decoder::sample(int i) const
{
    if (i < 0)
        i = 0;
    else if (i >= m_nLength)
        i = m_nLength - 1;
    return m_pfWindow[i];
}

bool RTTY_Decoder::Process(float x, bool tonesPresent)
{
    const float xs = 100.0f * x;
    m_fSlowMean += 0.001f * (xs - m_fSlowMean);
    const float p = m_fPrev;
    const float pp = m_fPrevPrev;
    // The previous sample is tested as a local peak, or below as a local trough, on its own side
    // of the slow mean. Samples on the slopes thus do not pull the envelopes inwards.
    if (p > xs && p > pp && p > m_fSlowMean)
        m_fUpperEnvelope += 0.0125f * (p - m_fUpperEnvelope);
    if (p < xs && p < pp && p < m_fSlowMean)
        m_fLowerEnvelope += 0.0125f * (p - m_fLowerEnvelope);
    m_fPrevPrev = p;
    m_fPrev = xs;
    // Subtracting the middle puts the decision level at zero even for unequal tones: envelopes of
    // 80 and -20 give 30, so they become +50 and -50.
    m_fMidLevel = (m_fUpperEnvelope + m_fLowerEnvelope) * 0.5f;
    Push(xs - m_fMidLevel);
    if (m_nSinceFrame < std::numeric_limits<int32_t>::max())
        ++m_nSinceFrame;

    // The hold-off comes after Push so that the delay line stays continuous while edges inside the
    // current character are ignored.
    if (m_nHoldOff > 0) {
        --m_nHoldOff;
        return false;
    }
    if (!findStartEdge(tonesPresent))
        return false;

    // The wait ends slightly before the next start edge is due, leaving room for a character that
    // arrives early.
    m_nHoldOff = int32_t(m_fAdaptedLength - float(m_nHalfBit) * m_fHoldOffFactor + 0.5f);
    timeBits();
    decideBits();
    return true;
}

bool RTTY_Decoder::findStartEdge(bool tonesPresent)
{
    const float *w = m_pfWindow;
    const int n = m_nLength;
    if (n < 4)
        return false;
    if (!(w[1] > 0.0f && w[0] <= 0.0f))
        return false;
    // Linear interpolation places the zero crossing between samples: w[0] = -10 and w[1] = 30 give
    // 0.25. The signs tested above rule out a zero denominator.
    const float a = w[0] / (w[0] - w[1]);
    const int s = m_nSamplesPerBit;
    const int bits = m_nBitsPerCharacter;

    // Start edge of the character to frame, about one character earlier.
    const int e = int(a + m_fAdaptedLength + 0.5f);
    const int reach = int(m_fHoldOffFactor * float(s)) - 1;
    float f = -1.0f;
    // The search widens from the expected position in both directions, so the edge nearest to it
    // wins, the newer one on a tie.
    for (int k = 0; k <= reach && f < 0.0f; ++k) {
        const int jn = e - k; // newer side
        if (jn >= 0 && jn + 1 < n && w[jn + 1] > 0.0f && w[jn] <= 0.0f) {
            f = float(jn) + w[jn] / (w[jn] - w[jn + 1]);
            break;
        }
        const int jo = e + k; // older side
        if (jo >= 0 && jo + 1 < n && w[jo] < 0.0f && w[jo + 1] >= 0.0f) {
            f = float(jo) + w[jo] / (w[jo] - w[jo + 1]);
            break;
        }
    }
    if (f < 0.0f)
        return false;
    // Without tones, only a character directly following the last framed one is accepted. The edge
    // stored then has since aged by m_nSinceFrame samples, so after 1980 samples an edge stored at
    // 0.25 must be found within one sample of 1980.25.
    if (!tonesPresent && std::fabs(f - (float(m_nSinceFrame) + m_fFrameEdge)) > 1.0f)
        return false;

    const float distance = f - a;
    const float base = float((bits + 1) * s);
    if (!(distance > base + float(s) / 2.0f && distance < base + 2.0f * float(s) * m_fHoldOffFactor))
        return false;

    m_nLastStartEdge = int(f);
    // A tenth of each new measurement is blended in: 1980 with a distance of 1990 becomes 1981.
    m_fAdaptedLength = 0.9f * m_fAdaptedLength + 0.1f * distance;
    const float stopLength = m_fAdaptedLength - base;

    // Plausibility: the mark before the start edge lasted about a stop
    // length, or the start bit lasted about a bit.
    float v = m_fAdaptedLength;
    for (int j = e; j < e + 3 * s && j + 1 < n; ++j) {
        if (j >= 0 && w[j] > 0.0f && w[j + 1] <= 0.0f) {
            v = float(j) - f;
            break;
        }
    }
    float r = m_fAdaptedLength;
    for (int j = std::min(e, n - 2); j > e - 3 * s && j >= 0; --j) {
        if (w[j + 1] < 0.0f && w[j] >= 0.0f) {
            r = f - float(j);
            break;
        }
    }
    // Each limit is relaxed by a quarter bit. With 264 samples per bit and a stop length of 396,
    // the mark must exceed 330 or the start bit 198. A search that found no edge leaves the full
    // character length, which passes.
    const float q = float(m_nHalfBit / 2);
    if (!(v > stopLength - q || r > float(s) - q))
        return false;
    m_nSinceFrame = 0;
    // The newest edge, not the older one just framed, is remembered because it starts the next
    // character.
    m_fFrameEdge = a;
    return true;
}

void RTTY_Decoder::timeBits()
{
    const int s = m_nSamplesPerBit;
    const int h = m_nHalfBit;
    const int length = int(std::lround(m_fAdaptedLength));
    int best = 0;
    float bestSum = -1.0f;
    // Each phase within a bit is scored by the summed magnitude of one sample per data bit, which
    // peaks where the bits are most clearly mark or space. Phase h is the nominal bit centre.
    for (int i = 0; i < s; ++i) {
        float sum = 0.0f;
        for (int k = 0; k < m_nBitsPerCharacter; ++k)
            sum += std::fabs(sample(i + length - 2 * s - k * s));
        m_afPhaseSums[size_t(i)] = sum;
        if (sum > bestSum) {
            bestSum = sum;
            best = i;
        }
    }
    // A best phase within a quarter bit of either end is ignored and the previous offset stays.
    // With h = 132 it must lie between 66 and 198; 140 gives an offset of 8.
    if (2 * best > h && 2 * best < 2 * s - h)
        m_nBitOffset = best - h;
}

void RTTY_Decoder::decideBits()
{
    const int s = m_nSamplesPerBit;
    const int h = m_nHalfBit;
    const int bits = m_nBitsPerCharacter;

    const int copy = std::min(int(std::lround(m_fAdaptedLength)), int(m_afCharacterCopy.size()));
    for (int i = 0; i < copy; ++i)
        m_afCharacterCopy[size_t(i)] = sample(i);
    m_nCharacterCopyLength = std::max(copy, 0);
    std::fill(m_afTrace.begin(), m_afTrace.end(), 0.0f);

    float values[kMaxBits];
    float posSum = 0.0f, negSum = 0.0f;
    int posCount = 0, negCount = 0;
    for (int k = 0; k < bits; ++k) {
        // The first data bit's centre is one and a half bits after the start edge: edge 1980 with
        // offset 0 gives 1584, then 1320. The clamp leaves a neighbour on both sides for the
        // average.
        int pos = m_nLastStartEdge + m_nBitOffset - h - s - k * s;
        pos = std::max(1, std::min(pos, m_nLength - 2));
        m_anBitPositions[k] = pos;
        const float v = (sample(pos - 1) + sample(pos) + sample(pos + 1)) * 0.333f;
        values[k] = v;
        if (size_t(pos) < m_afTrace.size())
            m_afTrace[size_t(pos)] = sample(pos);
        m_anHardBits[k] = v > 0.0f ? 1 : 0;
        if (v > 0.0f) {
            posSum += v;
            ++posCount;
        } else {
            negSum += v;
            ++negCount;
        }
    }
    // The threshold is recentred between the mean mark and mean space of this character. Values
    // 90, 90, 3, -20, -20 give (61 - 20) / 2 = 20.5, turning the 3 into a space. With only one
    // polarity present there is no midpoint, so zero is kept.
    const float g = (posCount > 0 && negCount > 0) ? (posSum / posCount + negSum / negCount) / 2.0f : 0.0f;
    float m = 0.0f;
    for (int k = 0; k < bits; ++k) {
        m_afSoftBits[k] = values[k] - g;
        m_anHardBits[k] = m_afSoftBits[k] > 0.0f ? 1 : 0;
        m += std::fabs(m_afSoftBits[k]);
    }
    // Positions without a bit sample are set to the threshold, so the bits stand out from a level
    // baseline.
    for (float &t : m_afTrace) {
        if (t == 0.0f)
            t = g;
    }

    m /= float(bits);
    float dev = 0.0f;
    for (int k = 0; k < bits; ++k) {
        const float d = std::fabs(m_afSoftBits[k]) - m;
        dev += d * d;
    }
    // Quality grows as the bit magnitudes become more alike. Magnitudes 40, 50, 50, 50, 60 have
    // mean 50 and D = sqrt(200) / 5 = 2.83, giving about 17.7; equal ones give infinity. A mean of
    // zero leaves the previous quality in place.
    const float D = std::sqrt(dev) / float(bits);
    if (m > 0.0f)
        m_fQuality = D > 0.0f ? m / D : std::numeric_limits<float>::infinity();
}
