#pragma once

namespace jt65 {

// The JT65 channel: one symbol per 4096 samples at 11025 Hz (one FFT bin,
// 11025 / 4096 Hz, is one tone step), 126 symbols, the sync tone in channel c
// and data tone n in channel c + 2 + n.
constexpr int kSymbols = 126;
constexpr int kSyncCount = 63;
constexpr int kToneOffset = 2;
constexpr int kTones = 64;
constexpr int kBinStride = 2048; // floats between consecutive spectra
constexpr double kBinHz = 11025.0 / 4096.0;

// The published 126-position pseudo-random pattern: 1 = sync symbol.
extern const unsigned char kSyncVector[kSymbols];

// Sync ratio of one channel. rows[i] points at the channel's bin in the i-th
// of 126 consecutive spectra: the summed power of the sync positions over
// that of the data positions; 1.0 when the first 15 sync positions or the
// data positions sum to exactly zero (silence).
float syncRatio(const float *const *rows);

// The same for every channel c0 .. c0 + count - 1 at once (rows point at
// whole spectra), written to ratios[0 .. count - 1]; equal to syncRatio per
// channel, computed row by row for cache-friendly access.
void syncRatios(const float *const *rows, int c0, int count, float *accA, float *accB, float *ratios);

// Hard decisions of the 63 data symbols: rows[i] points at the sync-tone bin
// of the i-th spectrum; the strongest of the 64 data tones wins, ties to the
// lowest tone.
void demodulateSymbols(const float *const *rows, int *tones);

// Signal-to-noise ratio in dB referred to 2500 Hz: the power of the sync
// tone (its bin and both neighbours) over the sync symbols, against the mean
// noise per bin of the searched band (bins band0 .. band0 + bandCount - 1 of
// the same spectra, estimated from their median, which signals hardly move).
// rows point at whole spectra. Clamped to -40 .. +40 dB.
int measureSnr(const float *const *rows, int channel, int band0, int bandCount);

} // namespace jt65
