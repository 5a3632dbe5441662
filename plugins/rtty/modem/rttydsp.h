#pragma once

// Complex-signal building blocks of the RTTY modem, next to the real-signal
// blocks of the DSP support library: a complex delay line, a complex FIR
// convolution and low-pass, a frequency discriminator, a table-driven
// complex oscillator, fractional and rational complex resamplers, a
// windowed power-spectrum analyser, an asymmetric level tracker and a byte
// FIFO.
//
// Same contract as the support library: parameters are public fields,
// applied with Update (or SetRatio / SetRates); nothing is reported and
// lengths are clamped. No block locks; each is driven from its owner's
// thread.

#include "plugins/dsp/complexfft.h"
#include "plugins/dsp/dspblocks.h"

#include <cstdint>
#include <vector>

// Complex twin of DoubleBufferVariativeDelay: N complex samples stored
// twice, m_pWindow[0] newest.
class ComplexDoubleBufferVariativeDelay : public DigitalSignalProcessor
{
public:
    ComplexDoubleBufferVariativeDelay();
    ~ComplexDoubleBufferVariativeDelay() override;
    ComplexDoubleBufferVariativeDelay(const ComplexDoubleBufferVariativeDelay &) = delete;
    ComplexDoubleBufferVariativeDelay &operator=(const ComplexDoubleBufferVariativeDelay &) = delete;

    void Update() override;
    void ClearBuffer() override;

    void Push(DspComplex x);
    void PushZero() { Push(DspComplex(0.0f, 0.0f)); }
    // Entry k (k samples older than the newest); 0 outside the line.
    DspComplex Tap(int k) const;
    // Linear interpolation between entries floor(x) and floor(x) + 1, the
    // lower one limited to 0..length - 2 (the nearest entry when length < 2).
    DspComplex InterpolatedTap(double x) const;
    // Entry 0 (the newest), followed by the older ones.
    const DspComplex *WindowStart() const { return m_pWindow; }

    DspComplex *m_pStorage = nullptr;
    int32_t m_nLength = 1;
    int32_t m_nAllocated = 0;
    int32_t m_nWriteIndex = 0;
    DspComplex *m_pWindow = nullptr;
};

// Complex delay line convolved with up to 1024 real coefficients
// (coefficient 0 meets the newest sample).
class DualConvolutor : public ComplexDoubleBufferVariativeDelay
{
public:
    static constexpr int kMaxTaps = 1024;

    DualConvolutor();

    void Update() override;

    DspComplex Convolve() const;
    DspComplex Process(DspComplex x);

    float m_fGain = 1.0f;
    float m_afCoefficients[kMaxTaps];
};

// Windowed-sinc complex low-pass. The stored cut-off is twice the design
// frequency: a filter whose cut-off equals the baud rate passes baud / 2.
class DualFIRFilter : public DualConvolutor
{
public:
    DualFIRFilter();

    void Update() override;

    double m_dCutOff;
    int32_t m_nWindowType = 0;
};

// atan2 approximation (error below 0.005 rad).
float FastAtan2(float y, float x);

// Frequency discriminator. Type 0: angle of x times the conjugate of the
// previous sample (Hz with the default scale); 1: cross-product form;
// 2: cross product over two samples; other types repeat the last output.
class FrequencyDetector : public DigitalSignalProcessor
{
public:
    void Update() override;
    void ClearBuffer() override;

    float Process(DspComplex x);

    int32_t m_nType = 0;
    float m_fLast = 0.0f;
    DspComplex m_Prev {0.0f, 0.0f};
    DspComplex m_PrevPrev {0.0f, 0.0f};
    float m_fScale = 1.0f;
};

// Complex oscillator with a 65536-entry table (table forms Next/Rotate) and
// direct forms (NextExact, Next(extra)). The phase is kept in [-pi, pi].
class ComplexOscillator
{
public:
    static constexpr int kTableSize = 65536;

    ComplexOscillator();

    // Rate 0 becomes 1; the frequency is folded by fmod against rate / 2
    // and stored back; the phase runs on.
    void Update();
    DspComplex Next();
    DspComplex Rotate(DspComplex x);
    DspComplex NextExact();
    // Direct form with an extra phase step (radians) on top of the increment.
    DspComplex Next(double extra);
    void Reset() { m_dPhase = 0.0; }

    double m_dPhase = 0.0;
    double m_dTableScale;
    int32_t m_nMask = 0xFFFF;
    double m_dIncrement = 0.0;
    double m_dSampleRate = 1.0;
    double m_dFrequency = 0.0;

private:
    void step();
    // Shared by every oscillator: computed once, read-only afterwards.
    const DspComplex *m_pTable;
};

// Arbitrary-ratio resampler of a complex signal (ratio = output / input
// rate); drain with PopSample after every PushSample.
class ComplexResampler
{
public:
    static constexpr int kBufferSize = 1024;

    ComplexResampler();

    void SetRatio();
    int PushSample(DspComplex x);
    DspComplex PopSample();
    bool HasOutput() const { return m_nCount != 0; }

    double m_dRatio = 1.0;
    DspComplex m_aOutput[kBufferSize];
    int32_t m_nCount = 0;
    int32_t m_nReadPos = 0;
    TactGenerator m_Tact;
    HermiteInterpolator m_Re;
    HermiteInterpolator m_Im;
};

// Zero-stuffing interpolator by L followed by a decimating FIR by M. The
// owner takes all m_nOutputs outputs after PushSample and then sets the
// count to 0.
class ComplexRationalResampler
{
public:
    static constexpr int kBufferSize = 1024;

    void SetRates();
    int PushSample(DspComplex x);

    int32_t m_nPhase = 0;
    int32_t m_nL = 1;
    int32_t m_nM = 1;
    int32_t m_nBaseTaps = 31;
    double m_dRatio = 1.0;
    DualFIRFilter m_Filter;
    DspComplex m_aOutput[kBufferSize];
    int32_t m_nOutputs = 0;
};

// Windowed FFT power spectrum with rise/fall averaging, for the scopes.
class SpectrumAnalyser : public DigitalSignalProcessor
{
public:
    SpectrumAnalyser();

    void Update() override;
    void ClearBuffer() override;

    void AnalyseComplex(const DspComplex *x);
    void Compute();

    int32_t m_nSize = 1024;
    int32_t m_nWindowType = 0;
    bool m_bMirror = false;
    bool m_bCentre = true;
    float m_fRise = 1.0f;
    float m_fFall = 1.0f;
    float m_fFloorDb = -200.0f;
    float m_fInvSize = 1.0f / 1024.0f;
    std::vector<DspComplex> m_aWork;
    std::vector<float> m_afWindow;
    std::vector<float> m_afAxis;
    std::vector<float> m_afPower;
    std::vector<float> m_afAverage;
    std::vector<float> m_afAverageDb;
    ComplexFFT m_FFT;
};

// Asymmetric first-order tracker: rise factor when the input is above the
// value, fall factor otherwise.
class LevelTracker
{
public:
    float Update(float a);
    void Reset() { m_fValue = 0.0f; }

    float m_fRise = 0.1f;
    float m_fFall = 0.1f;
    float m_fValue = 0.0f;
};

// Byte ring with overwrite of the oldest bytes when it overflows.
class FIFO
{
public:
    FIFO() = default;
    virtual ~FIFO();
    FIFO(const FIFO &) = delete;
    FIFO &operator=(const FIFO &) = delete;

    // Frees the storage and allocates m_nCapacity zeroed bytes; empty.
    void Allocate();
    // Zeroes the bytes; fill and positions stay.
    void ClearStorage();
    // Copies n bytes (zeros when src is null); returns n.
    int Write(const unsigned char *src, int n);
    // Copies min(fill, n) bytes; without consume the data stay (peek).
    int Read(unsigned char *dst, int n, bool consume);

    int32_t m_nCapacity = 0;
    int32_t m_nReadPos = 0;
    int32_t m_nWritePos = 0;
    int32_t m_nFill = 0;
    unsigned char *m_pStorage = nullptr;
};
