#pragma once

// Fixed constants of the published FT8 signal: 79 symbols of 8-FSK,
// 6.25 Hz tone spacing, 7x7 Costas arrays at symbols 0, 36 and 72, and the
// Gray map of the 3-bit data symbols.

constexpr int kFt8Symbols = 79;
constexpr int kFt8DataSymbols = 58;
constexpr int kFt8CostasStarts[3] = {0, 36, 72};
constexpr int kFt8CostasTones[7] = {3, 1, 4, 0, 6, 5, 2};
constexpr int kFt8GrayMap[8] = {0, 1, 3, 2, 5, 6, 4, 7};
constexpr double kFt8ToneSpacing = 6.25;
constexpr double kFt8SymbolSeconds = 0.16;
constexpr double kFt8ArraySpacingSeconds = 36 * kFt8SymbolSeconds;

// Slot signal: 1600 samples/s complex, 15 s, 256 samples per symbol.
constexpr int kFt8SlotSamples = 24000;
constexpr double kFt8SlotRate = 1600.0;
constexpr double kFt8SlotSeconds = kFt8SlotSamples / kFt8SlotRate;
// Candidate signal: 200 samples/s complex, 32 samples per symbol.
constexpr int kFt8CandidateSamples = 4096;
