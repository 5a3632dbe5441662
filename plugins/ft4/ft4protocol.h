#pragma once

// Constants of the published FT4 protocol as this system runs it.

constexpr double kFt4SampleRate = 32000.0 / 3.0; // 12000 * 8 / 9 Hz
constexpr int kFt4SamplesPerSymbol = 512;
constexpr double kFt4ToneSpacing = kFt4SampleRate / kFt4SamplesPerSymbol; // 20.833 Hz
constexpr int kFt4Symbols = 103;
constexpr int kFt4DataSymbols = 87;
// One ramp symbol before and after the frame: 105 symbol periods.
constexpr int kFt4WaveformSamples = (kFt4Symbols + 2) * kFt4SamplesPerSymbol; // 53760
constexpr int kFt4PulseSamples = 3 * kFt4SamplesPerSymbol; // 1536
constexpr int kFt4IncrementSamples = 131072;

constexpr int kFt4CostasStarts[4] = {0, 33, 66, 99};
constexpr int kFt4CostasTones[4][4] = {{0, 1, 3, 2}, {1, 0, 2, 3}, {2, 3, 1, 0}, {3, 2, 0, 1}};
constexpr int kFt4GrayMap[4] = {0, 1, 3, 2};

// XORed onto the 77 message bits before the CRC and parity are added.
constexpr unsigned char kFt4ScrambleVector[77] = {
    0, 1, 0, 0, 1, 0, 1, 0, 0, 1, 0, 1, 1, 1, 1, 0, 1, 0, 0, 0, 1, 0, 0, 1, 1, 0, 1, 1, 0, 1, 0, 0, 1, 0, 1, 1, 0, 0, 0,
    0, 1, 0, 0, 0, 1, 0, 1, 0, 0, 1, 1, 1, 1, 0, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 1, 0, 1, 1, 1, 1, 1, 0, 0, 0, 1, 0, 1};
