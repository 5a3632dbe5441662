#pragma once

// The voice keyer's clips: a recorded message read from a WAV file, its
// first channel converted to the transmit rate, and the clip's samples as
// transmit audio. Only a regular file whose samples fit in 64 MiB loads, so
// a name from the transmit text can point neither at a device, a FIFO or a
// folder nor at a file too large to hold.
//
// Threading: no shared state; the mode calls loadVoiceClip on its loader
// thread and voiceSample on the audio output thread.

#include <QString>

#include <cstdint>
#include <vector>

// The largest data chunk a clip is read from.
constexpr qint64 kMaxVoiceSampleBytes = qint64(64) * 1024 * 1024;

// Full scale 1.0 gives 32000; truncated toward zero, clamped to 16 bits.
int16_t voiceSample(float x);

// The file's first channel at txRate (resampled unless the rate's whole
// part is the file's rate). False, with *pWhy saying why and *pClip left
// as it was, for anything that does not load or yields no samples.
bool loadVoiceClip(const QString &path, double txRate, std::vector<float> *pClip, QString *pWhy);
