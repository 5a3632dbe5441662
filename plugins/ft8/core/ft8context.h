#pragma once

// The FT8 decoder context: every table the decoder and encoder core needs,
// the FFTs, the LDPC decoder, a call-sign hash table and the slot samples of
// one 1600-Hz sub-band. Decode takes one candidate (frequency and time
// offset from the candidate search) and turns it into a message or reports
// status 1.
//
// Conventions: the slot signal is complex baseband at 1600 samples/s,
// 24000 samples, sub-band centre at 0 Hz; frequencies are Hz from that
// centre, times seconds from the first slot sample.
//
// The context is about 2 MB: allocate it on the heap. It has no locks and
// is used by one thread at a time; nothing, not even the hash table, is
// shared with other contexts.

#include "plugins/dsp/complexfft.h"
#include "plugins/ft8/core/ft8protocol.h"

#include <QLoggingCategory>
#include <QString>

#include <cstdint>

Q_DECLARE_LOGGING_CATEGORY(lcFt8)

class CallHashTable;
class Ldpc174Decoder;

struct FT8V2_DecodeResult
{
    int32_t m_nCandidateIndex = 0;
    double m_dFrequency = 0.0;
    double m_dTimeOffset = 0.0;
    double m_dSync = 0.0;
    double m_dSNR = -99.0;
    double m_dNoiseFloor = 0.0;
    int32_t m_nSoftMetricKind = 0;
    int32_t m_nPass = 0;
    int32_t m_nHardErrors = -1;
    QString m_sDecoderName;
    int32_t m_nBPIterations = 0;
    double m_dQuality = 0.0;
    int32_t m_anSyncCounts[3] = {0, 0, 0};
    int32_t m_nSyncTotal = 0;
    bool m_abCodeword[174] = {};
    bool m_abMessage[77] = {};
    int32_t m_anTones[79] = {};
    QString m_sTypeName;
    int32_t m_nI3 = 0;
    int32_t m_nN3 = 0;
    QString m_sFirstCall;
    QString m_sSecondCall;
    QString m_sThirdCall;
    QString m_sMessage;
    qint64 m_nTimeStamp = 0;
};

// Scales n values to unit standard deviation in place (sigma from the mean
// square when the variance is 0; 1 when that is 0 too).
void NormalizeSoftBits(float *values, int n);

// SNR in 2500 Hz of a decoded message from its symbol spectra: the power of
// the sent tones against that of the other seven tones, clamped to the
// range a report can carry.
constexpr double kFt8MinSnr = -30.0;
constexpr double kFt8MaxSnr = 49.0;
double ToneSnr2500(const float magnitudes[79][8], const int32_t tones[79]);

class FT8V2_DecoderContext
{
public:
    static constexpr int kShifts = 21;
    static constexpr int kCostasSamples = 224;
    static constexpr int kSlotFftSize = 32768;
    static constexpr int kSubtractWindow = 1900;

    FT8V2_DecoderContext();
    ~FT8V2_DecoderContext();
    FT8V2_DecoderContext(const FT8V2_DecoderContext &) = delete;
    FT8V2_DecoderContext &operator=(const FT8V2_DecoderContext &) = delete;

    // Decodes the candidate in result (frequency, time offset, noise floor)
    // in the context's slot samples. *status 0 = decoded, 1 = not. When
    // *newData is set the slot spectrum is rebuilt first and *newData
    // cleared. With subtract, a decoded signal is removed from the slot.
    void Decode(bool subtract, int *status, bool *newData, FT8V2_DecodeResult *result);
    void DecodeCandidate(DspComplex *slot, bool subtract, int *status, bool *newData, FT8V2_DecodeResult *result);

    // The candidate's band as 4096 complex samples at 200 samples/s, its
    // tone 0 at 0 Hz.
    void Downsample(const DspComplex *slot, bool *newData, double frequency, DspComplex *out);
    float CostasSync(const DspComplex *cd, int i0) const;
    float CostasSyncShifted(const DspComplex *cd, int i0, int k) const;

    // Removes a decoded signal (tones, tone-0 frequency, start time) from
    // the slot in place.
    void SubtractSignal(DspComplex *slot, const int32_t tones[79], double frequency, double timeOffset);

    int32_t m_nSoftMetricKinds = 3;
    bool m_bOsdEnabled = true;
    // A candidate that does not decode is tried once more from a start
    // kSecondLookOffset Hz lower.
    bool m_bSecondLook = true;
    static constexpr double kSecondLookOffset = 0.5;
    float m_afTaper[kFt8CandidateSamples];
    DspComplex m_aSlotSpectrum[kSlotFftSize];
    DspComplex m_aCostasReference[kCostasSamples];
    DspComplex m_aShiftedCostas[kShifts][kCostasSamples];
    float m_afShiftFrequencies[kShifts];
    DspComplex m_aShiftRotators[kShifts][kFt8CandidateSamples];
    DspComplex m_aSubtractReference[kFt8SlotSamples];
    DspComplex m_aSubtractWork[kSlotFftSize];
    DspComplex m_aSubtractFilter[kSlotFftSize];
    float m_afSubtractWindow[kSubtractWindow];
    Ldpc174Decoder *m_pLdpc = nullptr;
    CallHashTable *m_pCallHash = nullptr;
    DspComplex m_aSlotSamples[kFt8SlotSamples];
    ComplexFFT m_FFT32768;
    ComplexFFT m_FFT4096;
    ComplexFFT m_FFT32;

private:
    struct BuildTables
    {
    };
    // Computes the tables that the default constructor copies.
    explicit FT8V2_DecoderContext(BuildTables);
    void clearSlot();
    void decodeAt(DspComplex *slot, bool subtract, int *status, bool *newData, FT8V2_DecodeResult *result, bool osd);
    void computeBitMetrics(const DspComplex symbols[79][8], float metrics[3][174]) const;
};
