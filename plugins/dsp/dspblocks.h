#pragma once

// Signal blocks of the DSP support library: the rate-carrying base class,
// the double-stored delay line, the convolution and FIR filter, the
// fractional tact clock, the Catmull-Rom (Hermite) interpolator, the
// arbitrary-ratio resampler and the float ring buffer.
//
// Contract shared by every block: parameters are public fields written by
// the owner, then applied with Update (or SetRatio / SetLength). Nothing is
// reported; lengths are clamped. Blocks have no locks and are driven from
// the thread of the object that owns them. Blocks that own storage are not
// copyable: their window pointers point into that storage.

#include <cstdint>

class DigitalSignalProcessor
{
public:
    DigitalSignalProcessor() = default;
    virtual ~DigitalSignalProcessor();

    // A negative rate becomes 1.0; then period = 1 / rate (infinite for 0).
    virtual void Update();
    // Clears the signal history; nothing in the base.
    virtual void ClearBuffer();
    // Resets coefficients or phase; nothing in the base.
    virtual void Reset();

    double m_dSampleRate = 1.0;
    double m_dSamplePeriod = 1.0;
};

// Delay line of N samples stored twice, so the last N samples are always one
// contiguous window: m_pfWindow[0] is the newest sample, [N-1] the oldest.
class DoubleBufferVariativeDelay : public DigitalSignalProcessor
{
public:
    DoubleBufferVariativeDelay();
    ~DoubleBufferVariativeDelay() override;
    DoubleBufferVariativeDelay(const DoubleBufferVariativeDelay &) = delete;
    DoubleBufferVariativeDelay &operator=(const DoubleBufferVariativeDelay &) = delete;

    // Length below 1 becomes 1; a changed length reallocates and clears.
    void Update() override;
    void ClearBuffer() override;

    void Push(float x);
    void PushBlock(const float *src, int count);

    float *m_pfStorage = nullptr;
    int32_t m_nLength = 1;
    int32_t m_nAllocated = 0;
    int32_t m_nWriteIndex = 0;
    float *m_pfWindow = nullptr;
};

// Delay line with up to 16384 coefficients; coefficient 0 meets the newest
// sample. The coefficient array is fixed so that changing the tap count
// never reallocates it.
class Convolutor : public DoubleBufferVariativeDelay
{
public:
    static constexpr int kMaxTaps = 16384;

    Convolutor();

    // Limits the length to kMaxTaps, then the delay line's Update.
    void Update() override;
    // Zeroes all coefficients.
    void Reset() override;

    float Convolve() const;
    float Process(float x);

    float m_afCoefficients[kMaxTaps];
};

// Windowed-sinc FIR filter. Filter types 0 and 1 are both low-pass at the
// cut-off, 2 is band-pass between the two edges, any other value leaves the
// coefficients alone. Frequencies are in Hz relative to the sample rate.
class FIRFilter : public Convolutor
{
public:
    FIRFilter();

    void Update() override;

    double m_dCutOff;
    double m_dLowEdge = 0.0;
    double m_dHighEdge = 0.0;
    int32_t m_nFilterType = 0;
    int32_t m_nWindowType = 0;
};

// Fractional clock: per input sample, Tick says whether an output instant
// (a tact) falls into it.
class TactGenerator : public DigitalSignalProcessor
{
public:
    TactGenerator();

    // A negative tact frequency becomes rate / 2, one above the rate becomes
    // the rate; then increment = tact / rate and ratio = rate / tact.
    void Update() override;
    void Reset() override;

    bool Tick();
    // The same with an extra phase step on top of the increment (a timing
    // loop's correction).
    bool Tick(double extra);

    double m_dTactFrequency;
    double m_dPhase = 0.0;
    double m_dFraction = 0.0;
    double m_dRateToTact;
    double m_dIncrement;
};

// Catmull-Rom interpolation between the second-newest (t = 0) and the
// third-newest (t = 1) of the last four samples; Evaluate takes x in [1, 2]
// with t = x - 1, so t counts backwards in time.
class HermiteInterpolator
{
public:
    void Push(float x);
    float Evaluate(float x) const;

    float m_fX0 = 0.0f; // newest
    float m_fX1 = 0.0f;
    float m_fX2 = 0.0f;
    float m_fX3 = 0.0f; // oldest
};

// Arbitrary-ratio resampler of a real signal (ratio = output rate / input
// rate). Calling order: write m_dRatio, SetRatio, then per input sample
// PushSample and PopSample until HasOutput is false; or ProcessBlock.
// The output buffer holds 1024 samples; ratios must stay below 1024.
class Resampler
{
public:
    static constexpr int kBufferSize = 1024;

    Resampler();

    void SetRatio();
    int PushSample(float x);
    float PopSample();
    bool HasOutput() const { return m_nCount > 0; }
    // dst must hold count x ceil(ratio) + 1 samples; src == dst returns 0.
    int ProcessBlock(const float *src, int count, float *dst);

    double m_dRatio = 1.0;
    float m_afOutput[kBufferSize];
    int32_t m_nCount = 0;
    int32_t m_nReadPos = 0;
    TactGenerator m_Tact;
    HermiteInterpolator m_Interpolator;

private:
    int produce(float *out, int pos, int limit);
};

// Ring of N floats stored twice, written forwards: the window runs from the
// oldest (element 0) to the newest (element N-1) sample.
class FloatRingBuffer
{
public:
    FloatRingBuffer();
    ~FloatRingBuffer();
    FloatRingBuffer(const FloatRingBuffer &) = delete;
    FloatRingBuffer &operator=(const FloatRingBuffer &) = delete;

    // Applies m_nLength: at most 0 becomes 1; a changed length reallocates
    // and zeroes.
    void SetLength();
    void Push(float x);
    void Clear();
    // The k most recent samples, oldest first (k at most N).
    const float *WindowStart(int k) const { return m_pfWindow + m_nLength - k; }

    int32_t m_nAllocated = 0;
    int32_t m_nIndex = 0;
    float *m_pfWindow = nullptr;
    int32_t m_nLength = 1;
    float *m_pfStorage = nullptr;
};

// Called once a sample: defined here so that they inline into the loops.

inline bool TactGenerator::Tick()
{
    m_dPhase += m_dIncrement;
    if (m_dPhase >= 1.0) {
        m_dPhase -= 1.0;
        m_dFraction = m_dPhase * m_dRateToTact;
        return true;
    }
    return false;
}

inline bool TactGenerator::Tick(double extra)
{
    m_dPhase += m_dIncrement + extra;
    if (m_dPhase >= 1.0) {
        m_dPhase -= 1.0;
        m_dFraction = m_dPhase * m_dRateToTact;
        return true;
    }
    return false;
}

inline void HermiteInterpolator::Push(float x)
{
    m_fX3 = m_fX2;
    m_fX2 = m_fX1;
    m_fX1 = m_fX0;
    m_fX0 = x;
}

inline float HermiteInterpolator::Evaluate(float x) const
{
    const float t = x - 1.0f;
    const float t2 = t * t;
    const float t3 = t2 * t;
    return (t3 - 2.0f * t2 + t) * (m_fX2 - m_fX0) / 2.0f + (2.0f * t3 - 3.0f * t2 + 1.0f) * m_fX1
           + (3.0f * t2 - 2.0f * t3) * m_fX2 + (t3 - t2) * (m_fX3 - m_fX1) / 2.0f;
}

inline float Resampler::PopSample()
{
    if (m_nCount <= 0 || m_nReadPos >= kBufferSize) {
        m_nCount = 0;
        return 0.0f;
    }
    --m_nCount;
    return m_afOutput[m_nReadPos++];
}

inline void FloatRingBuffer::Push(float x)
{
    if (m_nIndex == m_nLength)
        m_nIndex = 0;
    m_pfStorage[m_nIndex] = x;
    m_pfStorage[m_nIndex + m_nLength] = x;
    ++m_nIndex;
    m_pfWindow = m_pfStorage + m_nIndex;
}
