#pragma once

// Shared by the JT65 benches: a WAV file as 16-bit samples, and one period
// fed to a collector in 512-sample blocks under a clock that follows the
// audio (the first sample is second 0 of the minute).

#include "modehost/wavfile.h"
#include "plugins/jt65/jt65collector.h"

#include <QString>
#include <QTime>

#include <algorithm>
#include <vector>

namespace jt65bench {

inline bool readWav(const QString &path, std::vector<short> &samples, int &rate)
{
    WAVFile f;
    if (f.open(path, WAVFile::Read) != WAVFile::Ok)
        return false;
    rate = int(f.sampleRate());
    const int channels = int(f.channels());
    const int n = int(f.frames()) * channels;
    std::vector<float> buf(static_cast<size_t>(n));
    if (n > 0 && f.readFloat(buf.data(), n) != n)
        return false;
    samples.resize(f.frames());
    for (size_t i = 0; i < samples.size(); ++i) {
        const float v = buf[i * size_t(channels)] * 32768.0f;
        samples[i] = short(v > 32767.0f ? 32767 : v < -32768.0f ? -32768 : v);
    }
    return true;
}

// Feeds the audio up to the close; the caller may inspect the collector's
// decoder and then call closePeriod.
inline void feedPeriod(jt65::CFFTCollector &collector, int &second, const std::vector<short> &audio)
{
    collector.setClock([&second] { return QTime(0, 0, second % 60); });
    for (size_t pos = 0; pos < audio.size(); pos += 512) {
        second = int(pos / 11025);
        if (second > jt65::CFFTCollector::LastCollectSecond)
            break;
        collector.addSamples(audio.data() + pos, int(std::min<size_t>(512, audio.size() - pos)));
    }
}

inline void closePeriod(jt65::CFFTCollector &collector, int &second)
{
    second = 59;
    const short one = 0;
    collector.addSamples(&one, 1);
}

} // namespace jt65bench
