#pragma once

// Offline FT8 slot decoder for the decoding harness and its tests: resamples
// 12 kHz audio to 12800 Hz, lays it into the 15-s window the deep decoder
// bank sees (from 1 s before the slot start to 14 s into it) and hands it to
// the engine's decoder bank in its single-thread form (the bank splits the
// window into the three sub-bands and decodes each in up to three passes).

#include "plugins/ft8/engine/ft8decoderbank.h"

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
    static constexpr int kWindowSamples = FT8V2_DecoderBank::kWindowSamples;
    static constexpr int kLeadSamples = 12800; // 1 s before the slot start

    Ft8Harness();
    ~Ft8Harness();

    Ft8HarnessSettings m_Settings;

    // samples: mono audio at sampleRate, full scale +-1, starting at the slot
    // start. Returns each message once (the first sub-band to decode it).
    QVector<Ft8HarnessDecode> DecodeSlot(const float *samples, int count, double sampleRate);

    // Reads a mono 16-bit WAV into full-scale floats; false on failure.
    static bool ReadWav(const QString &path, QVector<float> &samples, double *rate);

private:
    std::unique_ptr<FT8V2_DecoderBank> m_pBank;
};
