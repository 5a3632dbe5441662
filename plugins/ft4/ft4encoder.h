#pragma once

// FT4 transmit side: message text -> 103 tones -> complex GFSK waveform at
// the internal rate. Threading: the thread that owns the context; no locks.

#include "plugins/dsp/complexfft.h"
#include "plugins/ft4/ft4protocol.h"

#include <QString>

class FT4_DecoderContext;

// Simplifies the text and packs it with FT4's codec (free text or telemetry
// as the last resort, so every text gives tones). false when the codec
// packed no message type; the tones are then those of zero bits.
bool FT4_EncodeMessage(FT4_DecoderContext *context, QString text, int tones[kFt4Symbols]);

// 53760 samples of unit amplitude between raised-cosine ramps of one symbol;
// frequency is that of tone 0 in Hz. Samples 0 and 53759 are exactly 0.
void FT4_GenerateGfskWaveform(FT4_DecoderContext *context, const int tones[kFt4Symbols], double frequency,
                              DspComplex out[kFt4WaveformSamples]);
