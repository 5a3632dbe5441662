#pragma once

// FT8 channel symbols from a message and the removal of a decoded signal
// from the slot. Threading: the caller's thread, on the caller's context.

#include "plugins/dsp/complexfft.h"

#include <QString>

#include <cstdint>

class FT8V2_DecoderContext;

// Packs the text with the context's call hash table (free text as the last
// resort, so every text gives tones) and encodes it.
void EncodeMessage(FT8V2_DecoderContext &context, const QString &message, int32_t tones[79]);

// 77 message bits -> CRC, LDPC parity -> 79 tones (Costas arrays and the
// Gray-mapped data symbols).
void EncodeTones(FT8V2_DecoderContext &context, const bool message77[77], int32_t tones[79]);

// Unit-amplitude continuous-phase reference of the tones at 1600 samples/s,
// tone 0 at frequency Hz; out holds 24000 samples, 20224 of them signal.
void MakeToneReference(const int32_t tones[79], double frequency, DspComplex *out);
