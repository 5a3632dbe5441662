/*
 * Turns input samples into decided phase symbols. PSK_Receiver gathers a block that the
 * down-converter reduces to one baseband sample; this passes the low-pass and reaches
 * PSK_Demodulator, which levels it and, when the timing loop reports a symbol, derotates and
 * decides it. The phase error of one symbol steers the carrier loop for the next. Update hands the
 * rates down the chain and must follow a change of parameters; ClearBuffer drops sample history,
 * while Reset drops loop state.
 */
#include "plugins/psk/modem/pskreceiver.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr double kPskPi = 3.14159265358979323846;

// One side of the half-band taps, from the centre outwards: h[0], h[1],
// h[3], ..., h[15] (the even ones off the centre are zero).
constexpr float kHalfBandCentre = 0.5f;
constexpr float kHalfBandOdd[8] = {0.3126685f,   -0.09023262f,   0.04033559f,   -0.018223604f,
                                   0.007425475f, -0.0025201058f, 0.0006394587f, -0.0000942667f};
constexpr int kHalfBandLength = 31;
constexpr int kHalfBandMiddle = 15;

float clampUnit2(float v)
{
    return std::max(-2.0f, std::min(2.0f, v));
}
} // namespace

// ---------------------------------------------------------------- half-band

DualHalfBandFilter::DualHalfBandFilter()
{
    m_nLength = kHalfBandLength;
    ComplexDoubleBufferVariativeDelay::Update();
}

DspComplex DualHalfBandFilter::filter(DspComplex x)
{
    Push(x);
    const DspComplex *w = m_pWindow;
    DspComplex sum = kHalfBandCentre * w[kHalfBandMiddle];
    // k runs over the odd offsets 1 to 15, so the window must hold the 31 samples set in the
    // constructor. The taps are symmetric, which lets each pair share one multiplication.
    for (int i = 0; i < 8; ++i) {
        const int k = 2 * i + 1;
        sum += kHalfBandOdd[i] * (w[kHalfBandMiddle - k] + w[kHalfBandMiddle + k]);
    }
    return sum;
}

// ---------------------------------------------------------------- down-converter

void PSK_DownConverter::Update()
{
    if (m_dInputRate < 0.0)
        m_dInputRate = 1.0;
    if (m_dOutputRate < 0.0)
        m_dOutputRate = 1.0;
    if (m_dInputRate > 0.0)
        m_dCentre = std::fmod(m_dCentre, m_dInputRate / 2.0);
    const float angle = m_dInputRate > 0.0 ? float(-2.0 * kPskPi * m_dCentre / m_dInputRate) : 0.0f;
    m_Step = DspComplex(std::cos(angle), std::sin(angle));
    double ratio = m_dOutputRate > 0.0 ? m_dInputRate / m_dOutputRate : 0.0;
    if (ratio > 0.0 && ratio < 1.0)
        ratio = 1.0 / ratio;
    // At 12000 Hz input and 250 Hz wanted the ratio is 48, its log2 about 5.58: 5 stages, blocks
    // of 32 and a true output rate of 375 Hz.
    int stages = ratio > 0.0 ? int(std::floor(std::log2(ratio))) : 0;
    stages = std::max(0, std::min(stages, std::min(int(kMaxStages), int(m_nStageLimit))));
    m_nStages = stages;
    m_nBlock = 1 << stages;
    m_dOutputRate = m_dInputRate / double(m_nBlock);
}

int PSK_DownConverter::processBlock(DspComplex *x, int n)
{
    if (m_dCentre != 0.0) {
        for (int i = 0; i < n; ++i) {
            m_Oscillator *= m_Step;
            x[i] *= m_Oscillator;
        }
        // Repeated float multiplication lets the magnitude creep away from 1, so it is pulled back
        // once a call. The phase carries over, which keeps the mixing continuous between blocks.
        const float a = std::abs(m_Oscillator);
        if (a > 0.0f)
            m_Oscillator /= a;
        else
            m_Oscillator = DspComplex(1.0f, 0.0f);
    }
    for (int s = 0; s < m_nStages; ++s) {
        n /= 2;
        DualHalfBandFilter &stage = m_aStages[s];
        // Both samples of a pair must enter the filter history, though just the second result is
        // kept. Output index j never passes the unread input at 2j, so one array serves for both.
        for (int j = 0; j < n; ++j) {
            stage.filter(x[2 * j]);
            x[j] = stage.filter(x[2 * j + 1]);
        }
    }
    return n;
}

void PSK_DownConverter::clear()
{
    for (int s = 0; s < m_nStages; ++s)
        m_aStages[s].ClearBuffer();
}

// ---------------------------------------------------------------- symbol timing

ComplexTactSampler::ComplexTactSampler()
{
    m_Loop.m_fIntegralGain = 0.01f;
    m_Loop.m_fProportionalGain = 0.125f;
}

void ComplexTactSampler::Update()
{
    TactGenerator::Update();
    m_Delay.m_nLength = int32_t(std::lround(float(3.0 * m_dRateToTact))) + 2;
    m_Delay.Update();
    m_fCorrectionLimit = float(3.0 * m_dIncrement);
}

void ComplexTactSampler::Reset()
{
    TactGenerator::Reset();
    m_fError = 0.0f;
    m_fSmoothedError = 0.0f;
    m_Loop.Reset();
    m_fCorrection = 0.0f;
}

bool ComplexTactSampler::processSample(DspComplex y)
{
    m_Delay.Push(y);
    if (!Tick(double(m_fCorrection))) {
        // A correction acts on one Tick and is then cleared, or it would shift the timing again
        // with every sample up to the next symbol.
        m_fCorrection = 0.0f;
        return false;
    }
    const double t = m_dRateToTact;
    const double d = m_dFraction + t;
    // With t at 12 the taps lie 18, 12 and 24 samples back, plus the fraction: the midpoint, the
    // newer and the older symbol instant. The older one becomes the output.
    m_afDelays[0] = float(d + t / 2.0);
    m_afDelays[1] = float(d);
    m_afDelays[2] = float(d + t);
    m_Mid = m_Delay.InterpolatedTap(m_afDelays[0]);
    m_Current = m_Delay.InterpolatedTap(m_afDelays[1]);
    m_Previous = m_Delay.InterpolatedTap(m_afDelays[2]);
    m_Output = m_Previous;
    // Halfway through a phase reversal the signal should cross zero; what is left there, signed by
    // the direction of the change, shows the timing error. From 1 to -1 with a midpoint of 0.1 and
    // a gain of 0.25 the error is -0.05. Equal neighbours give 0.
    m_fError =
        ((m_Current.real() - m_Previous.real()) * m_Mid.real() + (m_Current.imag() - m_Previous.imag()) * m_Mid.imag())
        * m_fErrorGain;
    m_fSmoothedError = m_bSmoothing ? (1.0f - m_fSmoothing) * m_fSmoothedError + m_fSmoothing * m_fError : m_fError;
    m_fCorrection = m_Loop.Step(m_fSmoothedError);
    // An excessive correction is dropped, not clamped; the loop's integrator keeps its value.
    if (std::fabs(m_fCorrection) > m_fCorrectionLimit)
        m_fCorrection = 0.0f;
    return true;
}

// ---------------------------------------------------------------- carrier loop

PhaseLockedLoop::PhaseLockedLoop() : m_fBandwidth(float(0.01 * m_dSampleRate)) {}

void PhaseLockedLoop::Update()
{
    DigitalSignalProcessor::Update();
    m_Oscillator.m_dSampleRate = m_dSampleRate;
    m_Oscillator.Update();
    m_fBandwidth = std::fabs(m_fBandwidth);
    // For a bandwidth of 0.03, a sample period of 1 and a damping of 0.707, wn is about 0.188, the
    // integral gain 0.036 and the proportional gain 0.267.
    const double wn = 2.0 * kPskPi * double(m_fBandwidth) * m_dSamplePeriod;
    m_Loop.m_fIntegralGain = float(wn * wn);
    m_Loop.m_fProportionalGain = float(2.0 * double(m_fDamping) * wn);
}

void PhaseLockedLoop::Reset()
{
    m_Oscillator.Reset();
    m_Loop.Reset();
    m_Derotated = DspComplex(0.0f, 0.0f);
    m_fFrequency = 0.0f;
}

DspComplex PhaseLockedLoop::derotate(DspComplex z, bool update)
{
    if (!m_bEnabled) {
        m_Derotated = z;
        return DspComplex(1.0f, 0.0f);
    }
    const DspComplex o = m_Oscillator.Next(double(m_fFrequency) * m_dSamplePeriod);
    // Multiplies z by the conjugate of o, which turns it back by the oscillator's phase.
    m_Derotated = DspComplex(z.real() * o.real() + z.imag() * o.imag(), z.imag() * o.real() - z.real() * o.imag());
    if (update)
        m_Loop.Step(FastAtan2(m_Derotated.imag(), m_Derotated.real()));
    return o;
}

void PhaseLockedLoop::updateLoop(float error)
{
    m_fFrequency = m_Loop.Step(error) * m_fOutputGain;
}

// ---------------------------------------------------------------- demodulator

PSK_Demodulator::PSK_Demodulator() : m_dSymbolRate(0.25 * m_dSampleRate)
{
    m_Sampler.m_fErrorGain = 0.25f;
    m_Loop.m_fBandwidth = 0.03f;
    m_Loop.m_fDamping = 0.707f;
    ClearBuffer();
    Reset();
}

void PSK_Demodulator::Update()
{
    DigitalSignalProcessor::Update();
    m_nPhases = std::max(2, std::min(1024, int(m_nPhases)));
    m_fSector = float(2.0 * kPskPi / double(m_nPhases));
    if (m_dSymbolRate <= 0.0)
        m_dSymbolRate = 0.5 * m_dSampleRate;
    if (m_fSquelch < 0.0f)
        m_fSquelch = 0.01f;
    m_dSymbolPeriod = 1.0 / m_dSymbolRate;
    m_dSamplesPerSymbol = m_dSampleRate / m_dSymbolRate;
    m_Loop.Update();
    m_Sampler.m_dSampleRate = m_dSampleRate;
    m_Sampler.m_dTactFrequency = m_dSymbolRate;
    m_Sampler.Update();
}

void PSK_Demodulator::ClearBuffer()
{
    std::fill(m_aDelay, m_aDelay + kDelay, DspComplex(0.0f, 0.0f));
    m_nDelayIndex = 0;
    m_Sampler.ClearBuffer();
    m_Symbol = DspComplex(0.0f, 0.0f);
    m_nDecided = 0;
    m_fDrift = 0.0f;
}

void PSK_Demodulator::Reset()
{
    m_bSignalPresent = false;
    m_Sampler.Reset();
    m_Loop.Reset();
    m_fResidual = 0.0f;
    m_fCorrectedError = 0.0f;
    m_fPreviousResidual = 0.0f;
    m_fCycles = 0.0f;
    m_fFrequencyOffset = 0.0f;
    m_fQuality = 0.0f;
}

int PSK_Demodulator::decidePhase(float re, float im, int m, float *residual)
{
    // Zeros from a closed squelch end here, with a result outside the phase numbers: 3 for two
    // phases.
    if (std::fabs(re) < 0.01f && std::fabs(im) < 0.01f) {
        *residual = 0.0f;
        return m + 1;
    }
    float a = FastAtan2(im, re);
    if (a < 0.0f)
        a += float(2.0 * kPskPi);
    const int phases = std::max(m, 2);
    const float sector = float(2.0 * kPskPi / double(phases));
    // Rounds to the nearest sector. With two phases an angle of -0.2 has become 6.08, so k is 2
    // and the residual -0.2; the modulo below turns the full circle back into symbol 0.
    const int k = int(a / sector + 0.5f);
    *residual = a - float(k) * sector;
    return (phases + k) % phases;
}

bool PSK_Demodulator::processSample(DspComplex x)
{
    const float m = std::abs(x);
    // The slot is read before it is overwritten, so y is 50 samples old while the level follows
    // the current sample. The gain thus has time to adapt before the start of a signal reaches the
    // timing loop.
    DspComplex y = m_aDelay[m_nDelayIndex];
    m_aDelay[m_nDelayIndex] = x;
    m_nDelayIndex = (m_nDelayIndex + 1) % kDelay;
    m_fLevel += (m - m_fLevel) * (m > m_fLevel ? 0.01f : 0.005f);

    if (m_fLevel > m_fSquelch) {
        m_fAgcGain = 1.0f / m_fLevel;
        y = DspComplex(clampUnit2(y.real() * m_fAgcGain), clampUnit2(y.imag() * m_fAgcGain));
        m_bSignalPresent = true;
    } else {
        y = DspComplex(0.0f, 0.0f);
        m_bSignalPresent = false;
    }

    if (!m_Sampler.processSample(y))
        return false;
    m_Symbol = m_Sampler.m_Output;

    const float drift = float(double(m_Sampler.m_fCorrection) * m_Sampler.m_dSampleRate / m_Sampler.m_dRateToTact);
    m_fDrift += (drift - m_fDrift) * 0.01f;
    if (std::fabs(m_fDrift) > 0.1 * m_dSymbolRate)
        m_Sampler.Reset();

    // Passes false because the error is known only after the decision; updateLoop feeds it in
    // below, for the next symbol.
    m_Loop.derotate(m_Symbol, false);
    m_Symbol = m_Loop.m_Derotated;

    float r = 0.0f;
    m_nDecided = decidePhase(m_Symbol.real(), m_Symbol.imag(), m_nPhases, &r);
    m_fResidual = r;
    m_fQuality += (std::fabs(r) - m_fQuality) * 0.05f;

    // Unwraps the residual, which jumps by a sector when the phase crosses a decision boundary.
    // With a sector of pi, a step from 1.5 to -1.5 adds a cycle, and the corrected error becomes
    // 1.64, carrying on from 1.5 instead of changing sign.
    if (r - m_fPreviousResidual > 0.55f * m_fSector)
        m_fCycles -= 1.0f;
    else if (r - m_fPreviousResidual < -0.55f * m_fSector)
        m_fCycles += 1.0f;
    m_fPreviousResidual = r;
    m_fCorrectedError = m_fSector * m_fCycles + r;
    m_Loop.updateLoop(m_fCorrectedError);

    m_fFrequencyOffset = float(double(m_Loop.m_fFrequency) * m_Sampler.m_dRateToTact / (kPskPi / 2.0));
    // A loop turning by more than a quarter turn a symbol has slipped into a
    // false lock (at half a turn a symbol every decision flips); with 8..16
    // samples per symbol the estimate's own limit misses that at 125 baud.
    if (std::fabs(m_fFrequencyOffset) > 0.25 * m_dSymbolRate || std::fabs(m_Loop.m_fFrequency) > float(kPskPi / 2.0)) {
        // The counted cycles belong to the old lock; if kept, they would drive the fresh loop with
        // a large error.
        m_Loop.Reset();
        m_fCycles = 0.0f;
        m_fPreviousResidual = 0.0f;
    }
    return true;
}

// ---------------------------------------------------------------- receiver

PSK_Receiver::PSK_Receiver()
{
    m_dSampleRate = 12000.0;
    m_Filter.m_nLength = 31;
    m_Filter.m_nWindowType = 4;
    std::fill(m_aBlock, m_aBlock + kBlock, DspComplex(0.0f, 0.0f));
    m_DownConverter.m_nStageLimit = 10; // 2^10 = kBlock
    m_DownConverter.clear();
    m_Filter.Update();
    m_Filter.ClearBuffer();
    m_Demodulator.ClearBuffer();
    m_fMagnitude = 0.0f;
    m_Demodulator.Reset();
    Update();
}

void PSK_Receiver::Update()
{
    DigitalSignalProcessor::Update();
    // The down-converter goes first because it replaces the wanted rate by the one it reaches, and
    // the filter and demodulator must use that. The defaults give 375 Hz, 12 samples per symbol
    // and a cut-off of 50 Hz.
    m_DownConverter.m_dInputRate = m_dSampleRate;
    m_DownConverter.m_dOutputRate = 8.0 * m_dSymbolRate;
    m_DownConverter.m_dCentre = m_dFrequency;
    m_DownConverter.Update();
    m_dInternalRate = m_DownConverter.m_dOutputRate;
    m_dInternalPeriod = 1.0 / m_dInternalRate;
    m_dDecimation = m_dSampleRate / m_dInternalRate;
    m_nCollected = 0;
    m_Filter.m_dSampleRate = m_dInternalRate;
    m_Filter.m_dCutOff = 1.6 * m_dSymbolRate;
    m_Filter.Update();
    m_Demodulator.m_dSampleRate = m_dInternalRate;
    m_Demodulator.m_dSymbolRate = m_dSymbolRate;
    m_Demodulator.m_nPhases = 2;
    m_Demodulator.Update();
}

void PSK_Receiver::ClearBuffer()
{
    std::fill(m_aBlock, m_aBlock + kBlock, DspComplex(0.0f, 0.0f));
    m_DownConverter.clear();
    m_Filter.ClearBuffer();
    m_Demodulator.ClearBuffer();
    m_nCollected = 0;
}

void PSK_Receiver::Reset()
{
    m_nCollected = 0;
    m_Demodulator.Reset();
}

bool PSK_Receiver::processSample(float re, float im)
{
    m_bDecimated = false;
    m_aBlock[m_nCollected++] = DspComplex(re, im);
    if (m_nCollected < m_DownConverter.m_nBlock)
        return false;
    m_DownConverter.processBlock(m_aBlock, m_DownConverter.m_nBlock);
    m_nCollected = 0;
    // Swapping the parts mirrors the spectrum and adds a fixed quarter turn, which the carrier
    // loop can take up.
    m_Baseband = m_bInverted ? DspComplex(m_aBlock[0].imag(), m_aBlock[0].real()) : m_aBlock[0];
    const float m = std::abs(m_Baseband);
    m_fMagnitude += (m - m_fMagnitude) * (m > m_fMagnitude ? 0.005f : 0.003f);
    // The squelch is relative: the demodulator compares the level after the low-pass with 0.55 of
    // the level before it, so overall loudness cancels out and the share of the signal inside the
    // pass band decides.
    m_Demodulator.m_fSquelch = 0.55f * m_fMagnitude;
    const DspComplex y = m_Filter.Process(m_Baseband);
    m_bDecimated = true;
    return m_Demodulator.processSample(y);
}
