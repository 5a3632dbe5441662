#pragma once

// Offline FT8 slot decoder for the decoding harness and its tests: resamples
// 12 kHz audio to 12800 Hz, lays it into the 15-s window the deep decoder
// bank sees (from 1 s before the slot start to 14 s into it), splits that
// window into the three 1600-Hz sub-bands centred at 800, 2000 and 3200 Hz,
// and decodes each sub-band with its own decoder context and candidate
// finder in up to three passes, subtracting between passes. Single thread.

#include "plugins/ft8/core/ft8candidates.h"
#include "plugins/ft8/core/ft8context.h"

#include <QString>
#include <QVector>

#include <memory>

struct Ft8HarnessDecode
{
    double m_dSNR = 0.0;
    double m_dDT = 0.0; // s relative to 0.5 s after the slot start
    double m_dFrequency = 0.0; // audio Hz
    QString m_sMessage;
    QString m_sDecoder;
    int m_nPass = 0;
    int m_nSubBand = 0;
    int m_nHardErrors = 0;
    int m_nSoftMetricKind = 0;
    double m_dQuality = 0.0;
    double m_dSync = 0.0;
    int m_nSyncTotal = 0;
};

struct Ft8HarnessSettings
{
    int m_nPasses = 3;
    int m_nMaxCandidates = 200;
    int m_nSoftMetricKinds = 3;
    bool m_bOsd = true;
    bool m_bSecondLook = true;
    float m_fSyncThreshold = 1.5f;
};

class Ft8Harness
{
public:
    static constexpr int kWindowSamples = 192000; // 15 s at 12800 Hz
    static constexpr int kLeadSamples = 12800; // 1 s before the slot start
    static constexpr int kSpectrumSize = 262144;
    static constexpr int kSubBands = 3;

    Ft8Harness();
    ~Ft8Harness();

    Ft8HarnessSettings m_Settings;

    // samples: mono audio at sampleRate, full scale +-1, starting at the slot
    // start. Returns each message once (the first sub-band to decode it).
    QVector<Ft8HarnessDecode> DecodeSlot(const float *samples, int count, double sampleRate);

    // Reads a mono 16-bit WAV into full-scale floats; false on failure.
    static bool ReadWav(const QString &path, QVector<float> &samples, double *rate);

private:
    struct SubBand
    {
        double m_dCentre = 0.0;
        std::unique_ptr<FT8V2_CandidateFinder> m_pFinder;
        std::unique_ptr<FT8V2_DecoderContext> m_pContext;
    };

    void splitWindow(const float *window);
    void processSubBand(SubBand &band, int index, QVector<Ft8HarnessDecode> &out);

    SubBand m_aBands[kSubBands];
    ComplexFFT m_SpectrumFFT;
    ComplexFFT m_SubBandFFT;
    std::vector<DspComplex> m_aSpectrum;
    std::vector<DspComplex> m_aSubBand;
};
