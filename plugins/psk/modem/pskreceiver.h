#pragma once

// Receive chain of the PSK modem: mixing to baseband and power-of-two
// decimation (PSK_DownConverter with DualHalfBandFilter stages) to 8..16
// samples per symbol, a low-pass, then PSK_Demodulator: level and squelch,
// Gardner symbol timing (ComplexTactSampler), carrier loop (PhaseLockedLoop)
// and the phase decision. Single precision except rates and phases.
//
// Parameters are public fields, applied with Update. No block locks; the
// chain runs on the thread of its modem's receive call.

#include "plugins/dsp/dspblocks.h"
#include "plugins/rtty/modem/rttydsp.h"

#include <cstdint>

// Proportional-integral loop filter.
class PILoopFilter
{
public:
    float Step(float x)
    {
        m_fIntegrator += x;
        m_fOutput = m_fProportionalGain * x + m_fIntegralGain * m_fIntegrator;
        return m_fOutput;
    }
    void Reset()
    {
        m_fIntegrator = 0.0f;
        m_fOutput = 0.0f;
    }

    float m_fIntegralGain = 0.0f;
    float m_fProportionalGain = 0.0f;
    float m_fIntegrator = 0.0f;
    float m_fOutput = 0.0f;
};

// 31-tap half-band low-pass (17 taps non-zero) for one decimation by two.
class DualHalfBandFilter : public ComplexDoubleBufferVariativeDelay
{
public:
    DualHalfBandFilter();

    DspComplex filter(DspComplex x);
};

class PSK_DownConverter
{
public:
    static constexpr int kMaxStages = 16;

    // Centre folded into half the input rate; stages = floor(log2(input /
    // wanted output)), at most m_nStageLimit; the output rate becomes
    // input / 2^stages.
    void Update();
    // Mixes and decimates n samples in place; returns the output count.
    int processBlock(DspComplex *x, int n);
    void clear();

    int32_t m_nStages = 0;
    int32_t m_nBlock = 1;
    // Keeps 2^stages within the caller's block.
    int32_t m_nStageLimit = kMaxStages;
    DualHalfBandFilter m_aStages[kMaxStages];
    double m_dCentre = 0.0;
    double m_dInputRate = 1.0;
    double m_dOutputRate = 1.0;
    DspComplex m_Oscillator {1.0f, 0.0f};
    DspComplex m_Step {1.0f, 0.0f};
};

// Gardner timing loop: one interpolated sample per symbol.
class ComplexTactSampler : public TactGenerator
{
public:
    ComplexTactSampler();

    void Update() override;
    void Reset() override;
    void ClearBuffer() override { m_Delay.ClearBuffer(); }

    bool processSample(DspComplex y);

    float m_fErrorGain = 0.5f;
    bool m_bSmoothing = true;
    float m_fSmoothing = 0.5f;
    DspComplex m_Output {0.0f, 0.0f};
    ComplexDoubleBufferVariativeDelay m_Delay;
    PILoopFilter m_Loop;
    float m_fError = 0.0f;
    float m_fSmoothedError = 0.0f;
    float m_fCorrection = 0.0f;
    float m_afDelays[3] = {};
    DspComplex m_Mid {0.0f, 0.0f};
    DspComplex m_Current {0.0f, 0.0f};
    DspComplex m_Previous {0.0f, 0.0f};
    float m_fCorrectionLimit = 0.0f;
};

// Second-order carrier loop, run once per symbol (its rate stays 1).
class PhaseLockedLoop : public DigitalSignalProcessor
{
public:
    PhaseLockedLoop();

    void Update() override;
    void Reset() override;

    DspComplex derotate(DspComplex z, bool update);
    void updateLoop(float error);

    float m_fBandwidth;
    float m_fDamping = 0.707f;
    float m_fOutputGain = 1.0f;
    bool m_bEnabled = true;
    float m_fFrequency = 0.0f;
    DspComplex m_Derotated {0.0f, 0.0f};
    ComplexOscillator m_Oscillator;
    PILoopFilter m_Loop;
};

class PSK_Demodulator : public DigitalSignalProcessor
{
public:
    static constexpr int kDelay = 50;

    PSK_Demodulator();

    void Update() override;
    void ClearBuffer() override;
    void Reset() override;

    bool processSample(DspComplex x);
    // Symbol of the point nearest in phase among M; M + 1 for a point at
    // the origin. The residual phase error goes to *residual.
    static int decidePhase(float re, float im, int m, float *residual);

    float m_fAgcGain = 1.0f;
    int32_t m_nPhases = 2;
    double m_dSymbolRate;
    float m_fSquelch = 0.01f;
    bool m_bSignalPresent = false;
    double m_dSymbolPeriod = 1.0;
    double m_dSamplesPerSymbol = 1.0;
    DspComplex m_aDelay[kDelay];
    int32_t m_nDelayIndex = 0;
    float m_fLevel = 0.0f;
    DspComplex m_Symbol {0.0f, 0.0f};
    float m_fResidual = 0.0f;
    float m_fCorrectedError = 0.0f;
    float m_fSector = 3.14159265f;
    float m_fPreviousResidual = 0.0f;
    float m_fCycles = 0.0f;
    int32_t m_nDecided = 0;
    float m_fDrift = 0.0f;
    float m_fFrequencyOffset = 0.0f;
    float m_fQuality = 0.0f;
    ComplexTactSampler m_Sampler;
    PhaseLockedLoop m_Loop;
};

class PSK_Receiver : public DigitalSignalProcessor
{
public:
    static constexpr int kBlock = 1024;

    PSK_Receiver();

    void Update() override;
    void ClearBuffer() override;
    void Reset() override;

    // One input sample; true when a symbol was decided.
    bool processSample(float re, float im);

    double m_dFrequency = 1000.0;
    double m_dSymbolRate = 31.25;
    bool m_bInverted = false;
    PSK_DownConverter m_DownConverter;
    DualFIRFilter m_Filter;
    PSK_Demodulator m_Demodulator;
    DspComplex m_Baseband {0.0f, 0.0f};
    float m_fMagnitude = 0.0f;
    double m_dDecimation = 1.0;
    double m_dInternalRate = 1.0;
    double m_dInternalPeriod = 1.0;
    DspComplex m_aBlock[kBlock];
    int32_t m_nCollected = 0;
    bool m_bDecimated = false;
};
