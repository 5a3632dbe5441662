#include "bench/ft8_harness.h"

#include "modehost/wavfile.h"
#include "plugins/dsp/dspblocks.h"

#include <cstring>
#include <vector>

Ft8Harness::Ft8Harness()
{
    const double centres[kSubBands] = {800.0, 2000.0, 3200.0};
    for (int i = 0; i < kSubBands; ++i) {
        m_aBands[i].m_dCentre = centres[i];
        m_aBands[i].m_pFinder = std::make_unique<FT8V2_CandidateFinder>();
        m_aBands[i].m_pContext = std::make_unique<FT8V2_DecoderContext>();
    }
    m_SpectrumFFT.SetSize(kSpectrumSize);
    m_SubBandFFT.SetSize(FT8V2_DecoderContext::kSlotFftSize);
    m_aSpectrum.resize(kSpectrumSize);
    m_aSubBand.resize(FT8V2_DecoderContext::kSlotFftSize);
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

void Ft8Harness::splitWindow(const float *window)
{
    // Real window -> spectrum at 0.048828125 Hz per bin (20.48 bins per Hz).
    for (int i = 0; i < kSpectrumSize; ++i)
        m_aSpectrum[size_t(i)] = DspComplex(i < kWindowSamples ? window[i] * (1.0f / 32768.0f) : 0.0f, 0.0f);
    m_SpectrumFFT.Transform(m_aSpectrum.data(), true);
    for (SubBand &band : m_aBands) {
        const int b = int((band.m_dCentre - 800.0) * 20.48);
        for (int i = 0; i < 16384; ++i) {
            m_aSubBand[size_t(i)] = m_aSpectrum[size_t(b + 16384 + i)];
            m_aSubBand[size_t(16384 + i)] = m_aSpectrum[size_t(b + i)];
        }
        m_SubBandFFT.Transform(m_aSubBand.data(), false);
        std::memcpy(static_cast<void *>(band.m_pContext->m_aSlotSamples), m_aSubBand.data(),
                    sizeof(DspComplex) * kFt8SlotSamples);
        band.m_pContext->m_bOsdEnabled = m_Settings.m_bOsd;
        band.m_pContext->m_bSecondLook = m_Settings.m_bSecondLook;
        band.m_pContext->m_nSoftMetricKinds = m_Settings.m_nSoftMetricKinds;
        band.m_pFinder->m_fSyncThreshold = m_Settings.m_fSyncThreshold;
    }
}

void Ft8Harness::processSubBand(SubBand &band, int index, QVector<Ft8HarnessDecode> &out)
{
    QVector<FT8V2_DecodeResult> results;
    bool productive = true;
    for (int p = 1; p <= m_Settings.m_nPasses && productive; ++p) {
        productive = false;
        FT8V2_CandidateFinder &finder = *band.m_pFinder;
        finder.m_nCandidateCount = 0;
        finder.ComputeSpectrogram(band.m_pContext->m_aSlotSamples, p == 1);
        const int count = std::min<int>(finder.m_nCandidateCount, m_Settings.m_nMaxCandidates);
        bool newData = true;
        for (int j = 0; j < count; ++j) {
            const FT8V2_Candidate &c = finder.m_aCandidates[j];
            FT8V2_DecodeResult r;
            r.m_nCandidateIndex = j;
            r.m_dFrequency = c.m_dFrequency;
            r.m_dTimeOffset = c.m_dTimeOffset;
            r.m_dSync = c.m_dSync;
            r.m_dNoiseFloor = c.m_dNoiseFloor;
            r.m_nPass = p;
            r.m_nHardErrors = 0;
            int status = 1;
            band.m_pContext->Decode(p != m_Settings.m_nPasses, &status, &newData, &r);
            if (status != 0)
                continue;
            bool duplicate = false;
            for (FT8V2_DecodeResult &stored : results) {
                if (stored.m_sMessage == r.m_sMessage) {
                    duplicate = true;
                    if (r.m_dSNR > stored.m_dSNR) {
                        const QString name;
                        stored = r;
                        stored.m_sDecoderName = name;
                    }
                    break;
                }
            }
            if (duplicate)
                continue;
            results.append(r);
            productive = true;
            Ft8HarnessDecode d;
            d.m_dSNR = r.m_dSNR;
            d.m_dDT = r.m_dTimeOffset - double(kLeadSamples) / 12800.0 - 0.5;
            d.m_dFrequency = r.m_dFrequency + band.m_dCentre;
            d.m_sMessage = r.m_sMessage;
            d.m_sDecoder = r.m_sDecoderName;
            d.m_nPass = p;
            d.m_nSubBand = index;
            d.m_nHardErrors = r.m_nHardErrors;
            d.m_nSoftMetricKind = r.m_nSoftMetricKind;
            d.m_dQuality = r.m_dQuality;
            d.m_dSync = r.m_dSync;
            d.m_nSyncTotal = r.m_nSyncTotal;
            out.append(d);
        }
    }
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
    splitWindow(window.data());

    QVector<Ft8HarnessDecode> all;
    for (int i = 0; i < kSubBands; ++i)
        processSubBand(m_aBands[i], i, all);

    // Overlapping sub-bands may decode a message twice; report it once.
    QVector<Ft8HarnessDecode> unique;
    for (const Ft8HarnessDecode &d : all) {
        bool seen = false;
        for (const Ft8HarnessDecode &u : unique)
            seen = seen || u.m_sMessage == d.m_sMessage;
        if (!seen)
            unique.append(d);
    }
    return unique;
}
