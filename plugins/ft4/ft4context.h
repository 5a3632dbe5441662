#pragma once

// The FT4 signal-processing context: tables and codec state that one thread
// owns (a decoding worker or the transmitter); never shared between threads.
// Allocated on the heap: the tables are large.

#include "plugins/dsp/complexfft.h"
#include "plugins/ft4/ft4protocol.h"

#include <QString>

#include <climits>
#include <cstdint>
#include <vector>

class CallHashTable;
class Ldpc174Decoder;

// One decode of an FT4 worker; a default-constructed record is the reset
// state the worker starts each candidate from.
struct FT4_DecodeResult
{
    int32_t m_nCandidateIndex = 0;
    double m_dFrequency = 0.0; // Hz of tone 0; refined by the decoder
    double m_dTimeOffset = 0.0; // s, Costas block A from the slot's first sample
    double m_dCandidateScore = 0.0;
    double m_dSnr = -200.0;
    double m_dCandidateLevel = -200.0;
    int32_t m_nMetricVariant = 0;
    int32_t m_nPass = 0;
    int32_t m_nErrors = -1;
    QString m_sDecoderKind; // "BP" or "OSD"
    int32_t m_nIterations = 0;
    double m_dQuality = 0.0;
    int32_t m_anCostasMatches[4] = {};
    int32_t m_nCostasMatchTotal = 0;
    unsigned char m_abCodeword[174] = {};
    unsigned char m_abMessage[91] = {};
    int32_t m_anTones[kFt4Symbols] = {};
    QString m_sTypeName;
    int32_t m_nI3 = 0;
    int32_t m_nN3 = 0;
    QString m_sFirst;
    QString m_sSecond;
    QString m_sThird;
    QString m_sText;
    int64_t m_nDecodedAtMs = 0;
};

constexpr int kFt4SlotSamples = 80000;
constexpr int kFt4SpectrumSize = 131072;
constexpr int kFt4BandSize = 8192;
constexpr int kFt4TweakCount = 33; // -16 ... +16 Hz
constexpr int kFt4SyncSamples = 64; // one Costas block at 16 samples a symbol
constexpr int kFt4MetricBits = 2 * kFt4Symbols; // 206, Costas symbols included
constexpr int kFt4SubtractWindow = 1400;

// Scales values to unit standard deviation (the mean is not subtracted).
void NormalizeBitMetrics(float *values, int count);

class FT4_DecoderContext
{
public:
    FT4_DecoderContext();
    ~FT4_DecoderContext();
    FT4_DecoderContext(const FT4_DecoderContext &) = delete;
    FT4_DecoderContext &operator=(const FT4_DecoderContext &) = delete;

    // 77 message bits (not yet scrambled) -> 103 tones; the bits are
    // scrambled in place.
    void MessageToTones(unsigned char message[77], int tones[kFt4Symbols]);

    // The band around frequency (tone 0, Hz) shifted down to 0 Hz at
    // 666.67 Hz: out sample n stands for slot sample 16 n. When *newSlot is
    // true the slot spectrum is first retaken from slot (80000 samples) and
    // *newSlot cleared; otherwise the spectrum of the last such call is used.
    void Downsample(const float *slot, bool *newSlot, double frequency, DspComplex out[kFt4BandSize]);
    // The spectrum bin Downsample centres on for frequency: equal bins give
    // equal bands.
    static int BandCentreBin(double frequency);

    // Summed magnitude of the four Costas correlations at every second
    // sample of signal, block A at start (may be negative), with the
    // reference shifted by tweak Hz (-16 ... +16).
    // SyncPower prepares the signal each call; the search prepares its band
    // once (PrepareSync) and then asks PreparedSyncPower for every pair.
    float SyncPower(const DspComplex signal[kFt4BandSize], int start, int tweak);
    void PrepareSync(const DspComplex signal[kFt4BandSize]);
    float PreparedSyncPower(int start, int tweak) const;
    // PreparedSyncPower(start, t) for the nine tweaks t = -12, -9, ..., 12
    // at once (out[i] for t = 3 i - 12): each block is taken against its
    // Costas reference once, and a tweak and its opposite share one set of
    // products. Equal to the single calls but for rounding.
    void PreparedCoarseSyncPowers(int start, float out[9]) const;
    // Whether the coarse search may take two blocks at a time, and the
    // single calls a block's correlation, in eight-lane vectors where the
    // processor has them (the default); the results are the same either way.
    // For tests that compare the two.
    static void AllowWideVectors(bool allow);

    // Decodes the candidate in record (frequency, score) from the context's
    // slot buffer. *result is 1 on return unless a message was decoded (0).
    // When *newSlot is true the slot spectrum is retaken first. With
    // subtract the decoded signal is removed from the slot buffer.
    void Decode(bool subtract, int *result, bool *newSlot, FT4_DecodeResult *record);
    void DecodeCandidate(float *slot, bool subtract, int *result, bool *newSlot, FT4_DecodeResult *record);

    // Symbol spectra, Costas check and the three metric variants of the
    // 103-symbol frame; 1 when fewer than 8 of the 16 Costas symbols are
    // right (the frame is not used), else 0.
    int ComputeBitMetrics(const DspComplex frame[kFt4BandSize], FT4_DecodeResult *record);

    // Removes a decoded signal (tones, tone-0 frequency, Costas A start in
    // seconds) from slot (80000 samples) by its smoothed complex amplitude.
    void SubtractSignal(float *slot, const int tones[kFt4Symbols], double frequency, double timeOffset);

    // Candidates scoring below this (an SNR estimate under -20.8 dB) are
    // left undecoded by the workers: ordered-statistics decoding is not
    // tried under 1.3, and belief propagation alone needs -17 dB or so.
    static constexpr double kMinDecodeScore = 1.25;

    int m_nMetricVariants = 3;
    bool m_bOsdEnabled = true;
    bool m_bWindowPending = true;

    // Bins 0 .. kFt4SpectrumSize / 2 of the slot's spectrum, and
    // exp(-2 pi i k / kFt4SpectrumSize) for k = 0 .. kFt4SpectrumSize / 4,
    // which take them from the half-size transform.
    std::vector<DspComplex> m_aSlotSpectrum;
    std::vector<DspComplex> m_aRealTwiddle;
    // Table t turns a reference by t - 16 Hz at the synchronisation rate.
    DspComplex m_aTweak[kFt4TweakCount][kFt4SyncSamples];
    DspComplex m_aCostasReference[4][kFt4SyncSamples];
    // The Costas references turned by each tweak table, built once, as
    // separate real and imaginary parts (the correlation's inner loop).
    float m_afTweakedCostasRe[kFt4TweakCount][4][kFt4SyncSamples];
    float m_afTweakedCostasIm[kFt4TweakCount][4][kFt4SyncSamples];
    // The untweaked Costas references and the tweak tables as separate real
    // and imaginary parts, for the coarse search.
    float m_afCostasRe[4][kFt4SyncSamples];
    float m_afCostasIm[4][kFt4SyncSamples];
    float m_afTweakRe[kFt4TweakCount][kFt4SyncSamples];
    float m_afTweakIm[kFt4TweakCount][kFt4SyncSamples];
    // The prepared signal: even and odd samples, real and imaginary parts.
    float m_afSyncRe[2][kFt4BandSize / 2];
    float m_afSyncIm[2][kFt4BandSize / 2];
    std::vector<float> m_afDownsampleWindow;
    // Variant 1 single symbols, 2 pairs, 3 groups of four (coherent).
    float m_afBitMetrics[3][kFt4MetricBits];
    std::vector<DspComplex> m_aSubtractReference; // 53760
    // The amplitude of a subtraction with a window's length of zeros on
    // either side, and cos, sin(2 pi m / window) for m = 0 .. window - 1.
    std::vector<DspComplex> m_aSubtractAmplitude; // 53760 + 2 * 1400
    std::vector<double> m_adSubtractCos;
    std::vector<double> m_adSubtractSin;
    // Entry [r][j] is bit r of j.
    unsigned char m_aBitTable[9][512];

    // Frequency pulse of BT 1.0 over three symbols, centred on sample 768.
    std::vector<double> m_adGfskPulse;
    // Phase increments of one waveform; overwritten by each waveform.
    std::vector<double> m_adGfskIncrements;
    Ldpc174Decoder *m_pLdpc = nullptr;
    CallHashTable *m_pCallHash = nullptr;
    // The slot being decoded, written by the caller.
    std::vector<float> m_afSlot;
    ComplexFFT m_SpectrumFft; // 65536 points: the real slot's 131072
    ComplexFFT m_BandFft; // 8192 points
    ComplexFFT m_SymbolFft; // 32 points

private:
    // Demodulates and decodes at start sample b and frequency f1 of an
    // accepted search segment (best sync power syncPower); true when a
    // message was decoded. All metric variants are decoded at that
    // alignment; when none gives a message, the alignments next to it are
    // tried with the groups of four symbols, for candidates strong enough.
    bool demodulate(float *slot, bool subtract, int *result, bool *newSlot, FT4_DecodeResult *record, double f1, int b,
                    float syncPower);
    // Decodes the frame band at start sample b, turned down by turn Hz (the
    // band centres on f1 - turn), with the variants from firstVariant on;
    // on success the record takes f1 and b as its frequency and time.
    bool decodeFrame(float *slot, bool subtract, int *result, FT4_DecodeResult *record, double f1, int b, double turn,
                     int firstVariant);

    std::vector<DspComplex> m_aSearchBand; // band at the candidate frequency
    // Within one candidate the slot spectrum stays, so a band is a function
    // of its centre bin: the search band as Downsample gave it and the
    // scaled frame band are kept with their bins (INT_MIN: none).
    std::vector<DspComplex> m_aSearchRaw;
    int m_nSearchBin = INT_MIN;
    int m_nFrameBin = INT_MIN;
    std::vector<DspComplex> m_aFrameBand; // band at the refined frequency
    std::vector<DspComplex> m_aFrame;
};
