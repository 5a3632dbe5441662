#pragma once

// Offline FT8 slot decoder for the decoding bench and its tests. By default
// a slot goes through the plug-in's engine as on the air: an
// FT8V2_Transceiver under a hand-stepped clock is fed the 12 kHz audio in
// 50-ms blocks from the slot start, its tick makes the fast hand-off at
// 11.5 s and the deep one at 14 s (the deep window from 1 s before the slot
// start to 14 s into it), and the six decoding threads decode. The bank-only
// form hands that same deep window to one decoder bank decoding in the
// caller's thread (the path before the threads existed), for comparison.
//
// A kept transceiver decodes slot after slot, as the program's one
// transceiver does, instead of a new one being built for each slot. Before
// each slot it takes one second of silence, so that its ring holds silence
// before the slot start as a new one's does; at 12 kHz (whole periods of the
// resampler's phase in the second and in the slot) its deep window is then
// a new transceiver's to the bit. The decoders keep what they learnt from
// earlier slots (the call-sign hashes), as on the air.

#include "plugins/ft8/engine/ft8decoderbank.h"

#include <QString>
#include <QVector>

#include <memory>

class FT8V2_Transceiver;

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
    bool m_bFastBank = false;
};

// The deep bank's settings (the fast bank keeps the plug-in's, and takes
// the second-look switch).
struct Ft8HarnessSettings
{
    int m_nPasses = 3;
    int m_nMaxCandidates = 200;
    int m_nSoftMetricKinds = 3;
    bool m_bOsd = true;
    bool m_bSecondLook = true;
    float m_fSyncThreshold = 1.5f;
};

// What the last slot cost: GUI-thread time of each hand-off's tick and the
// time from each hand-off to its bank's last decode (0 without one), ms.
struct Ft8HarnessTiming
{
    double m_dFastHandOffMs = 0.0;
    double m_dDeepHandOffMs = 0.0;
    double m_dFastLastDecodeMs = 0.0;
    double m_dDeepLastDecodeMs = 0.0;
};

class Ft8Harness
{
public:
    static constexpr int kWindowSamples = FT8V2_DecoderBank::kWindowSamples;
    static constexpr int kLeadSamples = 12800; // 1 s before the slot start

    explicit Ft8Harness(bool bankOnly = false, bool keepTransceiver = false);
    ~Ft8Harness();

    Ft8HarnessSettings m_Settings;
    // A decoder preset of the settings dialog (0 Fast, 1 Normal, 2 Deep) in
    // place of m_Settings, for both banks as the mode object sets them; -1:
    // m_Settings.
    int m_nPreset = -1;
    Ft8HarnessTiming m_Timing;

    // samples: mono audio at sampleRate, full scale +-1, starting at the slot
    // start. Returns each message once (the deep bank's record first).
    QVector<Ft8HarnessDecode> DecodeSlot(const float *samples, int count, double sampleRate);

    // Reads a mono 16-bit WAV into full-scale floats; false on failure.
    static bool ReadWav(const QString &path, QVector<float> &samples, double *rate);

private:
    void applySettings(FT8V2_DecoderBank &deep, FT8V2_DecoderBank *fast) const;
    QVector<Ft8HarnessDecode> decodeInTransceiver(const float *samples, int count, double sampleRate);
    QVector<Ft8HarnessDecode> decodeInBank(const float *samples, int count, double sampleRate);

    const bool m_bBankOnly;
    const bool m_bKeepTransceiver;
    std::unique_ptr<FT8V2_Transceiver> m_pTransceiver;
    std::unique_ptr<FT8V2_DecoderBank> m_pBank;
    qint64 m_nSlotStart;
};
