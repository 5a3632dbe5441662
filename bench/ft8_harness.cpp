#include "bench/ft8_harness.h"

#include "modehost/wavfile.h"
#include "plugins/dsp/dspblocks.h"

#include <vector>

Ft8Harness::Ft8Harness() : m_pBank(std::make_unique<FT8V2_DecoderBank>())
{
    m_pBank->m_bMultithread = false;
    m_pBank->m_bIQDump = false;
}

Ft8Harness::~Ft8Harness() = default;

bool Ft8Harness::ReadWav(const QString &path, QVector<float> &samples, double *rate)
{
    WAVFile wav;
    if (wav.open(path, WAVFile::Read) != WAVFile::Ok)
        return false;
    if (wav.channels() != 1 || wav.samples() == 0)
        return false;
    samples.resize(int(wav.samples()));
    if (wav.readFloat(samples.data(), samples.size()) != samples.size())
        return false;
    *rate = wav.sampleRate();
    return true;
}

QVector<Ft8HarnessDecode> Ft8Harness::DecodeSlot(const float *samples, int count, double sampleRate)
{
    // The receiver's path: resample to 12800 Hz, keep the last 15 s of the
    // window that ends 14 s into the slot.
    Resampler resampler;
    resampler.m_dRatio = 12800.0 / sampleRate;
    resampler.SetRatio();
    std::vector<float> resampled(size_t(count) * 2 + 16);
    const int produced = resampler.ProcessBlock(samples, count, resampled.data());
    std::vector<float> window(kWindowSamples, 0.0f);
    for (int i = kLeadSamples; i < kWindowSamples; ++i) {
        const int k = i - kLeadSamples;
        if (k < produced)
            window[size_t(i)] = resampled[size_t(k)];
    }
    FT8V2_DecoderBank &bank = *m_pBank;
    bank.m_nPasses = m_Settings.m_nPasses;
    bank.m_nMaxCandidates = m_Settings.m_nMaxCandidates;
    bank.m_nDepth = m_Settings.m_nSoftMetricKinds;
    bank.m_bSoftDecode = m_Settings.m_bOsd;
    bank.m_bSecondLook = m_Settings.m_bSecondLook;
    bank.m_dCandidateThreshold = m_Settings.m_fSyncThreshold;
    bank.SplitSlot(window.data(), kWindowSamples);

    // Overlapping sub-bands may decode a message twice; report it once.
    QVector<Ft8HarnessDecode> unique;
    for (int band = 0; band < FT8V2_DecoderBank::kSubBands; ++band) {
        const FT8V2_StepProcessor *p = bank.Processor(band);
        for (const FT8V2_DecodeResult &r : p->Results()) {
            bool seen = false;
            for (const Ft8HarnessDecode &u : unique)
                seen = seen || u.m_sMessage == r.m_sMessage;
            if (seen)
                continue;
            Ft8HarnessDecode d;
            d.m_dSNR = r.m_dSNR;
            d.m_dDT = r.m_dTimeOffset - double(kLeadSamples) / 12800.0 - 0.5;
            d.m_dFrequency = r.m_dFrequency + p->m_dCentreFrequency;
            d.m_sMessage = r.m_sMessage;
            d.m_sDecoder = r.m_sDecoderName;
            d.m_nPass = r.m_nPass;
            d.m_nSubBand = band;
            d.m_nHardErrors = r.m_nHardErrors;
            d.m_nSoftMetricKind = r.m_nSoftMetricKind;
            d.m_dQuality = r.m_dQuality;
            d.m_dSync = r.m_dSync;
            d.m_nSyncTotal = r.m_nSyncTotal;
            unique.append(d);
        }
    }
    return unique;
}
