/*
 * Converts between vectors of 16-bit samples and the float samples of WAVFile, dividing by 32768
 * on writing and multiplying by it on reading. Both functions report failure by returning false.
 */
#pragma once

// 16-bit mono WAV reading and writing for the JT65 tests, over WAVFile.

#include "modehost/wavfile.h"

#include <QString>

#include <vector>

namespace wavio {

inline bool write(const QString &path, const std::vector<short> &samples, int rate)
{
    WAVFile f;
    f.setFormatTag(WAVFile::PcmInteger);
    f.setChannels(1);
    f.setSampleRate(uint32_t(rate));
    f.setBytesPerSample(2);
    f.open(path, WAVFile::Write);
    if (!f.isOpen())
        return false;
    std::vector<float> buf(samples.size());
    for (size_t i = 0; i < samples.size(); ++i)
        buf[i] = samples[i] / 32768.0f;
    // writeFloat is compared in bytes, two per sample, whereas readFloat below is compared in
    // samples.
    const bool ok = f.writeFloat(buf.data(), int(buf.size())) == int(buf.size() * 2);
    f.close();
    return ok;
}

inline bool read(const QString &path, std::vector<short> &samples, int &rate)
{
    WAVFile f;
    if (f.open(path, WAVFile::Read) != WAVFile::Ok)
        return false;
    rate = int(f.sampleRate());
    const int n = int(f.frames() * f.channels());
    std::vector<float> buf(static_cast<size_t>(n));
    if (n > 0 && f.readFloat(buf.data(), n) != n)
        return false;
    samples.resize(size_t(f.frames()));
    for (size_t i = 0; i < samples.size(); ++i) {
        // Samples of a frame lie side by side, so this takes the first channel and ignores others.
        // Full scale, 1.0, would become 32768 and is limited to 32767.
        const float v = buf[i * f.channels()] * 32768.0f;
        samples[i] = short(v > 32767.0f ? 32767 : v < -32768.0f ? -32768 : v);
    }
    return true;
}

} // namespace wavio
