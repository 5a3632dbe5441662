/*
 * Carries audio and text between the tests and an external command line tool: samples go out as
 * mono 16-bit PCM, the tool runs as a child process, and its WAV file or standard output comes
 * back. Failures show as a false or empty result rather than a test assertion, so the caller
 * checks before using the data.
 */
#pragma once

// The RTTY tests' meeting with the independent modem minimodem: WAV files
// in and out and one run of the tool.

#include "modehost/wavfile.h"

#include <QByteArray>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <vector>

namespace rttytest {

inline bool writeWav(const QString &path, const std::vector<int16_t> &audio, double rate)
{
    WAVFile wav;
    wav.setFormatTag(WAVFile::PcmInteger);
    wav.setChannels(1);
    wav.setBytesPerSample(2);
    wav.setSampleRate(uint32_t(rate));
    if (wav.open(path, WAVFile::Write) != 0 || !wav.isOpen())
        return false;
    std::vector<float> f(audio.size());
    for (size_t i = 0; i < audio.size(); ++i)
        f[i] = float(audio[i]) / 32768.0f;
    wav.writeFloat(f.data(), int(f.size()));
    wav.close();
    return true;
}

// rate is written only once the file has opened, so it needs a starting value. Of several channels
// the first is kept.
inline std::vector<int16_t> readWav(const QString &path, double *rate)
{
    WAVFile wav;
    std::vector<int16_t> out;
    if (wav.open(path, WAVFile::Read) != 0)
        return out;
    *rate = wav.sampleRate();
    const int channels = int(std::max<uint32_t>(1, wav.channels()));
    std::vector<float> f(size_t(wav.frames()) * size_t(channels));
    if (f.empty() || wav.readFloat(f.data(), int(f.size())) != int(f.size()))
        return out;
    out.resize(wav.frames());
    // The factor 32768 undoes writeWav's scaling; the clamp is needed because +1.0 would become
    // 32768, one above int16_t.
    for (size_t i = 0; i < out.size(); ++i)
        out[i] = int16_t(std::max(-32768.0f, std::min(32767.0f, std::round(f[i * size_t(channels)] * 32768.0f))));
    return out;
}

inline QString peer()
{
    return QStandardPaths::findExecutable(QStringLiteral("minimodem"));
}

inline bool runPeer(const QStringList &args, const QByteArray &input, QByteArray *output)
{
    QProcess p;
    p.start(peer(), args);
    if (!p.waitForStarted(5000))
        return false;
    p.write(input);
    // Closing the input gives the tool its end of file; a tool still reading would otherwise run
    // into the 30 s limit.
    p.closeWriteChannel();
    if (!p.waitForFinished(30000))
        return false;
    if (output)
        *output = p.readAllStandardOutput();
    // Tells a crash from a normal end; the exit code is not looked at.
    return p.exitStatus() == QProcess::NormalExit;
}

} // namespace rttytest
