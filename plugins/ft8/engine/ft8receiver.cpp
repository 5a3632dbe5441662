/*
 * Turns host audio into two products: a ring of resampled audio for the decoder banks and a
 * smoothed level history. ProcessSamples resamples a block, band-passes a copy of it and walks
 * both sample by sample: the unfiltered one goes into the ring, the filtered one only into the
 * envelope. The two Start methods copy the ring out and give the copy to their bank. A new input
 * rate takes effect only through UpdateInputRate, which sets the resampler's ratio.
 */
#include "plugins/ft8/engine/ft8receiver.h"

#include "plugins/ft8/core/ft8context.h"
#include "plugins/weaksignal/engine/ft8clock.h"

#include <algorithm>
#include <cmath>

FT8V2_Receiver::FT8V2_Receiver() : m_afHandOff(size_t(kRingSamples), 0.0f)
{
    // Before C++20 a default-built atomic holds no defined value, and the maximum is later taken
    // over the whole array.
    for (auto &v : m_afValues)
        v.store(0.0f, std::memory_order_relaxed);
    m_Ring.m_nLength = kRingSamples;
    m_Ring.SetLength();
    m_Ring.Clear();
    m_BandPass.m_dSampleRate = kWorkingRate;
    m_BandPass.m_nFilterType = 2;
    m_BandPass.m_dLowEdge = 384.0;
    m_BandPass.m_dHighEdge = 1920.0;
    m_BandPass.m_nWindowType = 6;
    m_BandPass.m_nLength = 63;
    m_BandPass.Update();
    // With 63 coefficients the filter looks back 62 samples; zeros take their place ahead of the
    // first block.
    m_afBandPassInput.assign(size_t(m_BandPass.m_nLength - 1), 0.0f);
    for (FT8V2_DecoderBank *bank : {&m_FastBank, &m_DeepBank}) {
        bank->m_bEnabled = true;
        bank->m_bMultithread = false;
        bank->m_bSoftDecode = true;
        bank->m_nMaxCandidates = 250;
        bank->m_nDepth = 3;
        bank->m_nPasses = 3;
    }
    m_DeepBank.m_bIQDump = true;
    m_FastBank.m_bIQDump = false;
}

// The banks are members: the deep bank goes first, then the fast bank, each
// joining its three threads.
FT8V2_Receiver::~FT8V2_Receiver() = default;

void FT8V2_Receiver::UpdateInputRate()
{
    const double rate = m_dInputRate.load();
    // The negated comparison also turns away NaN, so no ratio is built from a zero, negative or
    // undefined rate. At 48000 Hz the ratio becomes 12800 / 48000, about 0.267.
    if (std::fabs(rate - m_dSetUpRate) <= 1e-7 || !(rate > 0.0))
        return;
    m_dSetUpRate = rate;
    m_Resampler.m_dRatio = kWorkingRate / rate;
    m_Resampler.SetRatio();
}

void FT8V2_Receiver::bandPass(const float *in, int count, float *out)
{
    const int taps = m_BandPass.m_nLength;
    const float *c = m_BandPass.m_afCoefficients;
    std::vector<float> &x = m_afBandPassInput;
    const size_t history = size_t(taps - 1);
    // x already holds just the history here, so the block lands right behind it: output 0 has its
    // newest sample at x[62] and its oldest at x[0].
    x.resize(history);
    x.insert(x.end(), in, in + count);
    // Output k takes inputs k .. k + taps - 1 of x, the newest last.
    constexpr int kLanes = 8;
    int k = 0;
    for (; k + kLanes <= count; k += kLanes) {
        float sum[kLanes] = {};
        const float *newest = x.data() + history + k;
        for (int j = 0; j < taps; ++j) {
            const float cj = c[j];
            for (int q = 0; q < kLanes; ++q)
                sum[q] += cj * newest[q - j];
        }
        for (int q = 0; q < kLanes; ++q)
            out[k + q] = sum[q];
    }
    // The outputs that fill no group of eight: of 20, the last 4.
    for (; k < count; ++k) {
        float sum = 0.0f;
        const float *newest = x.data() + history + k;
        for (int j = 0; j < taps; ++j)
            sum += c[j] * newest[-j];
        out[k] = sum;
    }
    // Keeps the last 62 samples for the next block; after a shorter block some of them are still
    // from earlier ones.
    x.erase(x.begin(), x.end() - std::ptrdiff_t(history));
}

void FT8V2_Receiver::ProcessSamples(const float *samples, int count)
{
    std::lock_guard<std::mutex> lock(m_RingLock);
    m_afResampled.clear();
    for (int n = 0; n < count; ++n) {
        m_Resampler.PushSample(samples[n]);
        while (m_Resampler.HasOutput())
            m_afResampled.push_back(m_Resampler.PopSample());
    }
    const int produced = int(m_afResampled.size());
    m_afFiltered.resize(size_t(produced));
    bandPass(m_afResampled.data(), produced, m_afFiltered.data());
    for (int k = 0; k < produced; ++k) {
        const float y = m_afResampled[size_t(k)];
        if (m_bOwnTransmission.load(std::memory_order_relaxed)) {
            // Set anew at each sample of the transmission, so the countdown runs from its end:
            // 12800 * 1000 / 1000 = 12800 samples.
            m_nOwnTail = int(kWorkingRate * kOwnTailMs / 1000);
            m_Ring.Push(0.0f);
        } else if (m_nOwnTail > 0) {
            --m_nOwnTail;
            m_Ring.Push(0.0f);
        } else {
            m_Ring.Push(y);
        }
        const float filtered = m_afFiltered[size_t(k)];
        // One-pole smoothing of the rectified signal: without input it falls to about 37 % in 1000
        // samples, 78 ms.
        m_fEnvelopeState = std::fabs(filtered) * 0.001f + m_fEnvelopeState * 0.999f;
        if (++m_nDecimationCount < kDecimation)
            continue;
        m_nDecimationCount = 0;
        const qint64 now = FT8V2_Clock::Now();
        if (m_nPassStart.load() == 0) {
            m_nPassStart = now;
            qCDebug(lcFt8) << "SyncStartInstance =" << now;
        }
        int index = m_nWriteIndex.load();
        // The wrap comes with the point after the last, so the index rests at 6000 for one point
        // and a reader must check it before using it as a subscript. Within a round the maximum
        // only rises; here it is taken afresh over the finished round, so a peak drops out at the
        // second wrap after it.
        if (index >= kHistoryLength) {
            float maximum = 0.0f;
            for (const auto &v : m_afValues)
                maximum = std::max(maximum, v.load(std::memory_order_relaxed));
            m_fMaximum = maximum;
            index = 0;
            qCDebug(lcFt8) << "SyncStartInstance =" << m_nPassStart.load();
            m_nPassStart = now;
            qCDebug(lcFt8) << "SyncStartInstance =" << now;
        }
        m_afValues[index].store(m_fEnvelopeState, std::memory_order_relaxed);
        if (m_fEnvelopeState > m_fMaximum.load())
            m_fMaximum = m_fEnvelopeState;
        // Stored after the value with release order: a reader that loads the index with acquire
        // order also sees the point before it.
        m_nWriteIndex.store(index + 1, std::memory_order_release);
    }
    m_fEnvelope.store(m_fEnvelopeState);
}

std::vector<float> FT8V2_Receiver::Window() const
{
    std::lock_guard<std::mutex> lock(m_RingLock);
    const float *w = m_Ring.WindowStart(kRingSamples);
    return std::vector<float>(w, w + kRingSamples);
}

void FT8V2_Receiver::handOff(FT8V2_DecoderBank &bank)
{
    if (!bank.m_bEnabled)
        return;
    {
        // The lock covers only the copy, not the split. Both banks share m_afHandOff, so two
        // hand-offs must not overlap.
        std::lock_guard<std::mutex> lock(m_RingLock);
        const float *w = m_Ring.WindowStart(kRingSamples);
        std::copy(w, w + kRingSamples, m_afHandOff.begin());
    }
    bank.SplitSlot(m_afHandOff.data(), kRingSamples);
}

void FT8V2_Receiver::StartFastDecoding()
{
    handOff(m_FastBank);
}

void FT8V2_Receiver::StartDeepDecoding()
{
    handOff(m_DeepBank);
}

void FT8V2_Receiver::SetOwnTransmission(bool on)
{
    m_bOwnTransmission.store(on, std::memory_order_relaxed);
}

void FT8V2_Receiver::ClearSyncHistory()
{
    // Write index, pass start and maximum stay: the running trace goes on at its place, and the
    // old maximum holds until a higher value or the next wrap.
    for (auto &v : m_afValues)
        v.store(0.0f, std::memory_order_relaxed);
}
