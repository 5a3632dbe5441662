/*
 * Processes complex samples one at a time for delay, filtering, frequency detection, mixing and
 * rate conversion, and in blocks for power spectra, and adds a level tracker and a byte ring. The
 * FIR blocks share one delay line that stores each sample twice, so a convolution walks straight
 * through memory without wrapping. A change of length, rate, cut-off or window needs Update,
 * SetRatio or SetRates before the next sample, because buffers, coefficients and scale factors are
 * derived there. The resamplers collect their results in fixed arrays that the caller has to
 * empty.
 */
#include "plugins/rtty/modem/rttydsp.h"

#include "plugins/dsp/dspwindow.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {
constexpr double kPi = 3.14159265358979323846;
}

// ---------------------------------------------------------------- complex delay

ComplexDoubleBufferVariativeDelay::ComplexDoubleBufferVariativeDelay()
{
    // Two entries are the doubled storage of a line of length 1, so the window is valid even
    // before the first Update.
    m_pStorage = new DspComplex[2]();
    m_nAllocated = 2;
    m_pWindow = m_pStorage;
}

ComplexDoubleBufferVariativeDelay::~ComplexDoubleBufferVariativeDelay()
{
    delete[] m_pStorage;
}

// Reallocates, and so loses the stored samples, only when the length has changed; otherwise the
// history survives an Update.
void ComplexDoubleBufferVariativeDelay::Update()
{
    DigitalSignalProcessor::Update();
    if (m_nLength < 1)
        m_nLength = 1;
    const int32_t wanted = 2 * m_nLength;
    if (!m_pStorage || wanted != m_nAllocated) {
        delete[] m_pStorage;
        m_pStorage = new DspComplex[wanted];
        m_nAllocated = wanted;
        ClearBuffer();
    }
    // After shortening, the old index could lie past the new line; the modulo brings it back so
    // that the whole window stays inside the storage.
    m_nWriteIndex %= m_nLength;
    m_pWindow = m_pStorage + m_nWriteIndex;
}

void ComplexDoubleBufferVariativeDelay::ClearBuffer()
{
    std::fill(m_pStorage, m_pStorage + m_nAllocated, DspComplex(0.0f, 0.0f));
}

// Moves the index down and writes the sample at that index and one length above it. With length 4
// and index 0, the index becomes 3, entries 3 and 7 are written, and the window is entries 3 to 6,
// newest first. Leaving out either write would put stale samples in some later window.
void ComplexDoubleBufferVariativeDelay::Push(DspComplex x)
{
    if (m_nWriteIndex <= 0)
        m_nWriteIndex = m_nLength;
    --m_nWriteIndex;
    m_pStorage[m_nWriteIndex] = x;
    m_pStorage[m_nWriteIndex + m_nLength] = x;
    m_pWindow = m_pStorage + m_nWriteIndex;
}

DspComplex ComplexDoubleBufferVariativeDelay::Tap(int k) const
{
    if (k < 0 || k >= m_nLength)
        return DspComplex(0.0f, 0.0f);
    return m_pWindow[k];
}

DspComplex ComplexDoubleBufferVariativeDelay::InterpolatedTap(double x) const
{
    if (m_nLength < 2)
        return Tap(int(x + 0.5));
    int k = int(std::floor(x));
    // Limiting k to length - 2 keeps k + 1 inside the window. With length 8, x = 7 gives k = 6 and
    // t = 1, which is exactly the oldest entry.
    k = std::max(0, std::min(k, m_nLength - 2));
    const float t = float(x - double(k));
    return m_pWindow[k] + t * (m_pWindow[k + 1] - m_pWindow[k]);
}

// ---------------------------------------------------------------- convolution

DualConvolutor::DualConvolutor()
{
    std::fill(m_afCoefficients, m_afCoefficients + kMaxTaps, 0.0f);
}

void DualConvolutor::Update()
{
    // The coefficient array has a fixed size, so the length is limited before the delay line is
    // sized from it; Convolve uses that same length for both.
    if (m_nLength > kMaxTaps)
        m_nLength = kMaxTaps;
    ComplexDoubleBufferVariativeDelay::Update();
}

DspComplex DualConvolutor::Convolve() const
{
    float re = 0.0f;
    float im = 0.0f;
    // The coefficients are real, so the two parts are filtered independently by the same taps.
    const DspComplex *w = m_pWindow;
    for (int j = 0; j < m_nLength; ++j) {
        re += m_afCoefficients[j] * w[j].real();
        im += m_afCoefficients[j] * w[j].imag();
    }
    return DspComplex(re * m_fGain, im * m_fGain);
}

DspComplex DualConvolutor::Process(DspComplex x)
{
    Push(x);
    return Convolve();
}

// Only sets defaults; the coefficients remain zero, and so does the output, until Update designs
// them.
DualFIRFilter::DualFIRFilter() : m_dCutOff(m_dSampleRate / 4.0)
{
    m_nLength = 15;
}

void DualFIRFilter::Update()
{
    // Runs before the design because it may shorten m_nLength, which is also the number of taps to
    // design.
    DualConvolutor::Update();
    DesignLowPass(m_afCoefficients, m_nLength, float(m_dCutOff * 0.5 * m_dSamplePeriod), m_nWindowType);
}

// ---------------------------------------------------------------- detector

float FastAtan2(float y, float x)
{
    const float pi = float(kPi);
    if (x == 0.0f) {
        if (y > 0.0f)
            return pi / 2.0f;
        if (y == 0.0f)
            return 0.0f;
        return -pi / 2.0f;
    }
    const float c = y / x;
    if (std::fabs(c) < 1.0f) {
        float a = c / (1.0f + 0.2854f * c * c);
        // The quotient is the same for opposite quadrants; half a turn, signed like y, moves the
        // result to the left half-plane.
        if (x < 0.0f)
            a += y >= 0.0f ? pi : -pi;
        return a;
    }
    float a = pi / 2.0f - c / (c * c + 0.2854f);
    if (y < 0.0f)
        a -= pi;
    return a;
}

// Converts radians per sample to Hz: at a rate of 8000, a step of 0.1 rad reads about 127.3 Hz.
// Type 2 gets half the scale because its difference spans two samples.
void FrequencyDetector::Update()
{
    DigitalSignalProcessor::Update();
    if (m_nType == 0 || m_nType == 1)
        m_fScale = float(m_dSampleRate / (2.0 * kPi));
    else if (m_nType == 2)
        m_fScale = float(0.5 * m_dSampleRate / (2.0 * kPi));
}

void FrequencyDetector::ClearBuffer()
{
    m_Prev = DspComplex(0.0f, 0.0f);
    m_PrevPrev = DspComplex(0.0f, 0.0f);
}

float FrequencyDetector::Process(DspComplex x)
{
    const DspComplex p = m_Prev;
    switch (m_nType) {
    case 0: {
        const DspComplex z = x * std::conj(p);
        m_fLast = FastAtan2(z.imag(), z.real()) * m_fScale;
        break;
    }
    case 1:
        // Equals the imaginary part of x times the conjugate of p, that is |x||p| sin(step).
        // Without the arctangent the reading follows the signal level and is close to the true
        // step only for small steps.
        m_fLast = ((x.imag() - p.imag()) * x.real() - (x.real() - p.real()) * x.imag()) * m_fScale;
        break;
    case 2: {
        const DspComplex q = m_PrevPrev;
        // For a steady tone of unit amplitude this is 2 sin(step), which the halved scale brings
        // back to the level of type 1.
        m_fLast = ((x.imag() - q.imag()) * p.real() - (x.real() - q.real()) * p.imag()) * m_fScale;
        m_PrevPrev = p;
        break;
    }
    default:
        break;
    }
    m_Prev = x;
    return m_fLast;
}

// ---------------------------------------------------------------- oscillator

namespace {
const DspComplex *oscillatorTable()
{
    // A function-local static is built on first use, once even with several threads; the vector is
    // never resized, so the pointer handed out stays valid.
    static const std::vector<DspComplex> table = [] {
        std::vector<DspComplex> t(ComplexOscillator::kTableSize);
        for (int i = 0; i < ComplexOscillator::kTableSize; ++i) {
            const float a = float(i) * float(2.0 * kPi) / float(ComplexOscillator::kTableSize);
            t[size_t(i)] = DspComplex(std::cos(a), std::sin(a));
        }
        return t;
    }();
    return table.data();
}
} // namespace

ComplexOscillator::ComplexOscillator() : m_dTableScale(double(kTableSize) / (2.0 * kPi)), m_pTable(oscillatorTable()) {}

void ComplexOscillator::Update()
{
    if (m_dSampleRate == 0.0)
        m_dSampleRate = 1.0;
    // Folding keeps the increment below pi in size, so the single correction each way in step() is
    // enough to hold the phase in range.
    m_dFrequency = std::fmod(m_dFrequency, m_dSampleRate / 2.0);
    m_dIncrement = m_dFrequency * 2.0 * kPi / m_dSampleRate;
}

void ComplexOscillator::step()
{
    m_dPhase += m_dIncrement;
    if (m_dPhase > kPi)
        m_dPhase -= 2.0 * kPi;
    if (m_dPhase < -kPi)
        m_dPhase += 2.0 * kPi;
}

// Steps before reading, so the first output after Reset lies one increment past phase 0.
DspComplex ComplexOscillator::Next()
{
    step();
    // The mask turns negative phases into the upper half of the table: -pi/2 gives -16384, which
    // becomes 49152, three quarters of a turn. It works because the table size is a power of two.
    const int32_t index = int32_t(m_dPhase * m_dTableScale) & m_nMask;
    return m_pTable[index];
}

DspComplex ComplexOscillator::Rotate(DspComplex x)
{
    return x * Next();
}

DspComplex ComplexOscillator::NextExact()
{
    step();
    return DspComplex(float(std::cos(m_dPhase)), float(std::sin(m_dPhase)));
}

DspComplex ComplexOscillator::Next(double extra)
{
    // There is only one correction each way here too, so increment plus extra must not exceed 2 pi
    // in size.
    m_dPhase += m_dIncrement + extra;
    if (m_dPhase > kPi)
        m_dPhase -= 2.0 * kPi;
    if (m_dPhase < -kPi)
        m_dPhase += 2.0 * kPi;
    return DspComplex(float(std::cos(m_dPhase)), float(std::sin(m_dPhase)));
}

// ---------------------------------------------------------------- resamplers

ComplexResampler::ComplexResampler()
{
    m_Tact.m_dSampleRate = 1.0;
    SetRatio();
}

void ComplexResampler::SetRatio()
{
    m_Tact.m_dSampleRate = 1.0;
    // The tact frequency must not exceed 1, so above ratio 1 it counts inputs per output, and
    // otherwise outputs per input. Ratio 4 gives 0.25 and ratio 0.5 gives 0.5.
    m_Tact.m_dTactFrequency = m_dRatio > 1.0 ? 1.0 / m_dRatio : m_dRatio;
    m_Tact.Update();
}

// Starts a fresh output list on each call, so results not popped by then are lost. At ratio 1 the
// sample passes straight through and the interpolators are not fed.
int ComplexResampler::PushSample(DspComplex x)
{
    m_nReadPos = 0;
    if (m_dRatio == 1.0) {
        m_aOutput[0] = x;
        m_nCount = 1;
        return m_nCount;
    }
    m_Re.Push(x.real());
    m_Im.Push(x.imag());
    if (m_dRatio > 1.0) {
        m_nCount = 0;
        bool wrapped = false;
        while (!wrapped) {
            // As the phase grows from 0 towards 1, t falls from 2 towards 1, which spreads the
            // outputs over one input interval.
            const float t = float(2.0 - m_Tact.m_dPhase);
            if (m_nCount < kBufferSize)
                m_aOutput[m_nCount++] = DspComplex(m_Re.Evaluate(t), m_Im.Evaluate(t));
            // The tact runs on even when the buffer is full, so dropped outputs do not shift the
            // timing of later ones.
            wrapped = m_Tact.Tick();
        }
    } else {
        m_nCount = 0;
        if (m_Tact.Tick()) {
            const float t = float(m_Tact.m_dFraction + 1.0);
            m_aOutput[0] = DspComplex(m_Re.Evaluate(t), m_Im.Evaluate(t));
            m_nCount = 1;
        }
    }
    return m_nCount;
}

DspComplex ComplexResampler::PopSample()
{
    if (m_nCount <= 0) {
        m_nCount = 0;
        return DspComplex(0.0f, 0.0f);
    }
    --m_nCount;
    return m_aOutput[m_nReadPos++];
}

namespace {
// Euclid's algorithm. SetRates raises both arguments to at least 1 first, so the result can be
// divided by.
int32_t gcd(int32_t a, int32_t b)
{
    while (b != 0) {
        const int32_t t = a % b;
        a = b;
        b = t;
    }
    return a;
}
} // namespace

void ComplexRationalResampler::SetRates()
{
    if (m_nL < 1)
        m_nL = 1;
    if (m_nM < 1)
        m_nM = 1;
    const int32_t g = gcd(m_nL, m_nM);
    m_nL /= g;
    m_nM /= g;
    m_Filter.m_nWindowType = 9;
    // Rates are relative to an input rate of 1, and the filter runs on the stuffed signal at L.
    // The cut-off is the smaller of input and output rate, which passes up to half of it. For L =
    // 1, M = 4 the cut-off is 0.25 and 31 base taps become 124, as a narrower band needs a longer
    // filter.
    m_Filter.m_dSampleRate = m_nL;
    m_dRatio = double(m_nL) / double(m_nM);
    if (m_dRatio < 1.0) {
        m_Filter.m_dCutOff = m_dRatio;
        const double taps = double(m_nBaseTaps) / m_dRatio;
        m_Filter.m_nLength = taps >= double(DualConvolutor::kMaxTaps) ? DualConvolutor::kMaxTaps : int32_t(taps);
    } else {
        m_Filter.m_dCutOff = 1.0;
        m_Filter.m_nLength = m_nBaseTaps;
    }
    m_nPhase %= m_nM;
    m_Filter.Update();
}

// Each input makes L pushes and each M-th push gives an output, so L = 2, M = 3 yields two outputs
// for three inputs. The convolution is skipped for the pushes whose result would be discarded.
int ComplexRationalResampler::PushSample(DspComplex x)
{
    for (int i = 0; i < m_nL; ++i) {
        m_Filter.Push(i == m_nL - 1 ? x : DspComplex(0.0f, 0.0f));
        if (++m_nPhase >= m_nM) {
            m_nPhase = 0;
            // Only one push in L carries signal, so the factor L restores the level.
            if (m_nOutputs < kBufferSize)
                m_aOutput[m_nOutputs++] = m_Filter.Convolve() * float(m_nL);
        }
    }
    return m_nOutputs;
}

// ---------------------------------------------------------------- spectrum

SpectrumAnalyser::SpectrumAnalyser()
{
    m_FFT.SetSize(m_nSize);
    m_aWork.assign(size_t(m_nSize), DspComplex(0.0f, 0.0f));
    m_afWindow.assign(size_t(m_nSize), 1.0f);
    m_afAxis.assign(size_t(m_nSize), 0.0f);
    m_afPower.assign(size_t(m_nSize), 0.0f);
    m_afAverage.assign(size_t(m_nSize), 0.0f);
    m_afAverageDb.assign(size_t(m_nSize), 0.0f);
}

// Sizes the buffers, then rebuilds axis and window. It always ends by clearing, so the averages
// start again even when only the sample rate changed.
void SpectrumAnalyser::Update()
{
    DigitalSignalProcessor::Update();
    if (m_nSize < 2)
        m_nSize = 2;
    if (m_nSize != m_FFT.Size() || size_t(m_FFT.Size()) != m_aWork.size()) {
        m_FFT.SetSize(m_nSize);
        // A size that is not a power of two is rounded down by the FFT.
        m_nSize = m_FFT.Size();
        const size_t n = size_t(m_nSize);
        m_aWork.assign(n, DspComplex(0.0f, 0.0f));
        m_afWindow.assign(n, 0.0f);
        m_afAxis.assign(n, 0.0f);
        m_afPower.assign(n, 0.0f);
        m_afAverage.assign(n, 0.0f);
        m_afAverageDb.assign(n, 0.0f);
        m_fInvSize = 1.0f / float(m_nSize);
    }
    // The axis follows the display order, mirrored too, so it reads the
    // frequency of every bin (with mirroring 0 Hz lies one bin below n/2).
    for (int i = 0; i < m_nSize; ++i) {
        const double f = double(i) / double(m_nSize);
        const size_t index = size_t(m_bMirror ? m_nSize - 1 - i : i);
        m_afAxis[index] = float(m_bCentre ? m_dSampleRate * (f - 0.5) : m_dSampleRate * f);
    }
    MakeWindow(m_afWindow.data(), m_nSize, m_nWindowType);
    ClearBuffer();
}

void SpectrumAnalyser::ClearBuffer()
{
    std::fill(m_aWork.begin(), m_aWork.end(), DspComplex(0.0f, 0.0f));
    std::fill(m_afPower.begin(), m_afPower.end(), 0.0f);
    std::fill(m_afAverage.begin(), m_afAverage.end(), 0.0f);
    std::fill(m_afAverageDb.begin(), m_afAverageDb.end(), 0.0f);
}

void SpectrumAnalyser::AnalyseComplex(const DspComplex *x)
{
    for (int i = 0; i < m_nSize; ++i)
        m_aWork[size_t(i)] = m_afWindow[size_t(i)] * x[i];
    Compute();
}

// Transforms m_aWork in place, so the work buffer must be refilled before each call;
// AnalyseComplex does this with windowed input.
void SpectrumAnalyser::Compute()
{
    m_FFT.Transform(m_aWork.data(), true);
    const int n = m_nSize;
    const float floorLinear = std::pow(10.0f, m_fFloorDb / 10.0f);
    for (int i = 0; i < n; ++i) {
        const DspComplex bin = m_aWork[size_t(i)] * m_fInvSize;
        // Puts 0 Hz in the middle: with 1024 bins, bin 0 goes to index 512 and bin 512 to index 0;
        // mirrored, bin 0 lands on 511.
        int index = m_bCentre ? (n / 2 + i) % n : i;
        if (m_bMirror)
            index = n - 1 - index;
        const float power = bin.real() * bin.real() + bin.imag() * bin.imag();
        m_afPower[size_t(index)] = power;
        float &avg = m_afAverage[size_t(index)];
        const float k = avg < power ? m_fRise : m_fFall;
        avg = (1.0f - k) * avg + k * power;
        // Adding the floor keeps the logarithm finite: an average of 0 reads m_fFloorDb, -200 dB
        // by default.
        m_afAverageDb[size_t(index)] = 10.0f * std::log10(floorLinear + avg);
    }
}

// ---------------------------------------------------------------- tracker, FIFO

float LevelTracker::Update(float a)
{
    // From 0 with a rise of 0.1, a steady input of 1 gives 0.1, then 0.19.
    const float k = a > m_fValue ? m_fRise : m_fFall;
    m_fValue = (1.0f - k) * m_fValue + k * a;
    return m_fValue;
}

FIFO::~FIFO()
{
    delete[] m_pStorage;
}

void FIFO::Allocate()
{
    delete[] m_pStorage;
    // Cleared before the new allocation, so that if it throws, the destructor does not free the
    // old block again.
    m_pStorage = nullptr;
    if (m_nCapacity < 0)
        m_nCapacity = 0;
    // The extra byte is never part of the ring.
    m_pStorage = new unsigned char[size_t(m_nCapacity) + 1]();
    m_nReadPos = 0;
    m_nWritePos = 0;
    m_nFill = 0;
}

void FIFO::ClearStorage()
{
    if (m_pStorage)
        std::memset(m_pStorage, 0, size_t(m_nCapacity));
}

int FIFO::Write(const unsigned char *src, int n)
{
    if (!m_pStorage || m_nCapacity <= 0 || n <= 0)
        return n > 0 ? n : 0;
    // Only the last capacity bytes of an oversized write can survive.
    int skip = 0;
    if (n > m_nCapacity) {
        skip = n - m_nCapacity;
        // Moves the position as if the skipped bytes had been written. With capacity 8 and 10
        // bytes, it advances by 2 and the last 8 bytes fill the ring.
        m_nWritePos = (m_nWritePos + skip) % m_nCapacity;
    }
    int left = n - skip;
    int from = skip;
    while (left > 0) {
        const int chunk = std::min(left, m_nCapacity - m_nWritePos);
        if (src)
            std::memcpy(m_pStorage + m_nWritePos, src + from, size_t(chunk));
        else
            std::memset(m_pStorage + m_nWritePos, 0, size_t(chunk));
        m_nWritePos = (m_nWritePos + chunk) % m_nCapacity;
        from += chunk;
        left -= chunk;
    }
    const int64_t fill = int64_t(m_nFill) + n;
    if (fill > m_nCapacity) {
        m_nFill = m_nCapacity;
        // A full ring has its oldest byte right where the next write will go, so reading resumes
        // there.
        m_nReadPos = m_nWritePos;
    } else {
        m_nFill = int32_t(fill);
    }
    return n;
}

int FIFO::Read(unsigned char *dst, int n, bool consume)
{
    if (!m_pStorage || n <= 0 || m_nFill <= 0)
        return 0;
    // A positive fill implies a positive capacity, so the modulo below cannot divide by zero; dst
    // must have room for count bytes.
    const int count = std::min(n, m_nFill);
    int pos = m_nReadPos;
    int left = count;
    int to = 0;
    while (left > 0) {
        const int chunk = std::min(left, m_nCapacity - pos);
        std::memcpy(dst + to, m_pStorage + pos, size_t(chunk));
        pos = (pos + chunk) % m_nCapacity;
        to += chunk;
        left -= chunk;
    }
    if (consume) {
        m_nReadPos = pos;
        m_nFill -= count;
    }
    return count;
}
