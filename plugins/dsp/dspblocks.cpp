/*
 * Carries samples through delay, filtering, clocking and resampling. A filter's Update() settles
 * the rate and period first, then the storage, then the coefficients, so each step uses values
 * already clamped. Except at ratio 1, the resampler pushes each input into its interpolator and
 * lets its tact clock decide when and where to evaluate it. Both buffers write each sample twice,
 * N places apart, so a window of N samples can be read without wrapping.
 */
#include "plugins/dsp/dspblocks.h"

#include "plugins/dsp/dspwindow.h"

#include <algorithm>
#include <cstring>
#include <limits>

// ---------------------------------------------------------------- base

DigitalSignalProcessor::~DigitalSignalProcessor() = default;

void DigitalSignalProcessor::Update()
{
    if (m_dSampleRate < 0.0)
        m_dSampleRate = 1.0;
    m_dSamplePeriod = m_dSampleRate == 0.0 ? std::numeric_limits<double>::infinity() : 1.0 / m_dSampleRate;
}

void DigitalSignalProcessor::ClearBuffer() {}

void DigitalSignalProcessor::Reset() {}

// ---------------------------------------------------------------- delay line

DoubleBufferVariativeDelay::DoubleBufferVariativeDelay()
{
    // Two zeroed floats match the default length of 1, so Push() works before any Update().
    m_pfStorage = new float[2]();
    m_nAllocated = 2;
    m_pfWindow = m_pfStorage;
}

DoubleBufferVariativeDelay::~DoubleBufferVariativeDelay()
{
    delete[] m_pfStorage;
}

void DoubleBufferVariativeDelay::Update()
{
    DigitalSignalProcessor::Update();
    if (m_nLength < 1)
        m_nLength = 1;
    const int32_t wanted = 2 * m_nLength;
    if (!m_pfStorage || wanted != m_nAllocated) {
        delete[] m_pfStorage;
        m_pfStorage = new float[wanted];
        m_nAllocated = wanted;
        ClearBuffer();
    }
    // A shorter length may leave the index out of range, and new storage leaves the old window
    // pointer dangling, so both are renewed.
    m_nWriteIndex %= m_nLength;
    m_pfWindow = m_pfStorage + m_nWriteIndex;
}

void DoubleBufferVariativeDelay::ClearBuffer()
{
    std::fill(m_pfStorage, m_pfStorage + m_nAllocated, 0.0f);
}

void DoubleBufferVariativeDelay::Push(float x)
{
    // Writing runs downwards, so older samples lie above the newest: with N = 4, index 0 becomes
    // 3, the sample goes to 3 and 7, and the window covers 3 to 6.
    if (m_nWriteIndex == 0)
        m_nWriteIndex = m_nLength;
    --m_nWriteIndex;
    m_pfStorage[m_nWriteIndex] = x;
    m_pfStorage[m_nWriteIndex + m_nLength] = x;
    m_pfWindow = m_pfStorage + m_nWriteIndex;
}

void DoubleBufferVariativeDelay::PushBlock(const float *src, int count)
{
    for (int i = 0; i < count; ++i)
        Push(src[i]);
}

// ---------------------------------------------------------------- convolution

Convolutor::Convolutor()
{
    std::fill(m_afCoefficients, m_afCoefficients + kMaxTaps, 0.0f);
}

void Convolutor::Update()
{
    // Clamped before the base call, which sizes the delay storage from it; a longer length would
    // make Convolve() read past the coefficient array.
    if (m_nLength > kMaxTaps)
        m_nLength = kMaxTaps;
    DoubleBufferVariativeDelay::Update();
}

void Convolutor::Reset()
{
    std::fill(m_afCoefficients, m_afCoefficients + kMaxTaps, 0.0f);
}

float Convolutor::Convolve() const
{
    float sum = 0.0f;
    for (int j = 0; j < m_nLength; ++j)
        sum += m_afCoefficients[j] * m_pfWindow[j];
    return sum;
}

float Convolutor::Process(float x)
{
    Push(x);
    return Convolve();
}

// ---------------------------------------------------------------- FIR filter

FIRFilter::FIRFilter() : m_dCutOff(m_dSampleRate / 4.0) {}

void FIRFilter::Update()
{
    // Comes first because the design below needs the clamped length and the current sample period.
    Convolutor::Update();
    switch (m_nFilterType) {
    case 0:
    case 1:
        DesignLowPass(m_afCoefficients, m_nLength, float(m_dCutOff * m_dSamplePeriod), m_nWindowType);
        break;
    case 2:
        DesignBandPass(m_afCoefficients, m_nLength, float(m_dLowEdge * m_dSamplePeriod),
                       float(m_dHighEdge * m_dSamplePeriod), m_nWindowType);
        break;
    default:
        break;
    }
}

// ---------------------------------------------------------------- tact clock

TactGenerator::TactGenerator()
    : m_dTactFrequency(m_dSampleRate / 2.0), m_dRateToTact(m_dSampleRate / m_dTactFrequency),
      m_dIncrement(m_dTactFrequency / m_dSampleRate)
{
}

void TactGenerator::Update()
{
    DigitalSignalProcessor::Update();
    if (m_dTactFrequency < 0.0)
        m_dTactFrequency = m_dSampleRate / 2.0;
    // For a positive rate this keeps the increment at 1 or below, so the single subtraction in the
    // plain Tick() brings the phase back under 1.
    if (m_dTactFrequency > m_dSampleRate)
        m_dTactFrequency = m_dSampleRate;
    m_dIncrement = m_dTactFrequency / m_dSampleRate;
    m_dRateToTact = m_dSampleRate / m_dTactFrequency;
}

void TactGenerator::Reset()
{
    m_dPhase = 0.0;
}

// ---------------------------------------------------------------- interpolator

// ---------------------------------------------------------------- resampler

Resampler::Resampler()
{
    std::fill(m_afOutput, m_afOutput + kBufferSize, 0.0f);
    SetRatio();
}

void Resampler::SetRatio()
{
    // At ratio 0.4 the clock advances 0.4 per input: from phase 0 the third input reaches 1.2,
    // wraps to 0.2, and the fraction 0.2 x 2.5 = 0.5 puts the output midway between two samples.
    m_Tact.m_dSampleRate = 1.0;
    m_Tact.m_dTactFrequency = m_dRatio > 1.0 ? 1.0 / m_dRatio : m_dRatio;
    m_Tact.Update();
}

// Runs the interpolation for the sample just pushed, writing from out[pos]
// and never at or beyond out[limit]; returns the new write position.
inline int Resampler::produce(float *out, int pos, int limit)
{
    if (m_dRatio > 1.0) {
        // Upsampling: at least one output per input, at t = 1 - phase while
        // the phase (advanced by 1 / ratio per output) stays below 1.
        bool wrapped = false;
        // At ratio 2.5 from phase 0 the outputs fall at phases 0, 0.4 and 0.8, evaluated at x =
        // 2.0, 1.6 and 1.2; the next step wraps and leaves 0.2 for the following input.
        while (!wrapped) {
            const float y = m_Interpolator.Evaluate(float(2.0 - m_Tact.m_dPhase));
            // A full buffer drops the sample, but the clock still ticks, so later outputs keep
            // their timing.
            if (pos < limit)
                out[pos++] = y;
            wrapped = m_Tact.Tick();
        }
    } else if (m_Tact.Tick()) {
        // Downsampling: one output on the input in which the phase wraps.
        if (pos < limit)
            out[pos++] = m_Interpolator.Evaluate(float(m_Tact.m_dFraction + 1.0));
    }
    return pos;
}

int Resampler::PushSample(float x)
{
    m_nReadPos = 0;
    if (m_dRatio == 1.0) {
        if (m_nCount < kBufferSize)
            m_afOutput[m_nCount++] = x;
        return m_nCount;
    }
    m_Interpolator.Push(x);
    if (m_dRatio > 1.0)
        m_nCount = 0;
    m_nCount = produce(m_afOutput, std::max(m_nCount, 0), kBufferSize);
    return m_nCount;
}

int Resampler::ProcessBlock(const float *src, int count, float *dst)
{
    m_nCount = 0;
    if (src == dst || count <= 0)
        return 0;
    if (m_dRatio == 1.0) {
        std::memcpy(dst, src, sizeof(float) * size_t(count));
        return count;
    }
    int written = 0;
    for (int i = 0; i < count; ++i) {
        m_Interpolator.Push(src[i]);
        // The limit is never reached here, so dst must be large enough; clock and interpolator
        // carry over, letting consecutive blocks join.
        written = produce(dst, written, std::numeric_limits<int>::max());
    }
    return written;
}

// ---------------------------------------------------------------- ring buffer

FloatRingBuffer::FloatRingBuffer()
{
    SetLength();
}

FloatRingBuffer::~FloatRingBuffer()
{
    delete[] m_pfStorage;
}

void FloatRingBuffer::SetLength()
{
    if (m_nLength <= 0)
        m_nLength = 1;
    const int32_t wanted = 2 * m_nLength;
    if (!m_pfStorage || wanted != m_nAllocated) {
        delete[] m_pfStorage;
        m_pfStorage = new float[wanted]();
        m_nAllocated = wanted;
    }
    // Push() can leave the index equal to the length; 0 then gives a window with the same samples,
    // as both halves hold the same data.
    m_nIndex %= m_nLength;
    m_pfWindow = m_pfStorage + m_nIndex;
}

void FloatRingBuffer::Clear()
{
    std::fill(m_pfStorage, m_pfStorage + m_nAllocated, 0.0f);
}
