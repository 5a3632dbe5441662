#pragma once

// A hand-stepped clock for the FT8 engine and the helpers its tests share.

#include "modehost/wavfile.h"
#include "plugins/weaksignal/engine/ft8clock.h"
#include "tests/common/peertools.h"

#include <QStringList>
#include <QTemporaryDir>
#include <QVector>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

namespace ft8test {

// An epoch instant at the start of a minute (slot 0 of the minute).
constexpr qint64 kMinuteStart = 1700000040000;

class FakeClock : public FT8V2_SteppedClock
{
public:
    explicit FakeClock(qint64 ms = kMinuteStart) : FT8V2_SteppedClock(ms) {}
    // ms since kMinuteStart.
    qint64 Elapsed() const { return NowMs() - kMinuteStart; }
};

// What "jt9 -8" prints for one 15-s slot at 12 kHz (samples at full scale
// +-1, written as a 16-bit WAV) decoded to depth; null when jt9 could not
// run.
inline QString jt9Slot(const std::vector<float> &samples, int depth)
{
    QTemporaryDir dir;
    if (!dir.isValid())
        return QString();
    const QString path = dir.filePath(QStringLiteral("000000_000001.wav"));
    WAVFile f;
    f.setFormatTag(WAVFile::PcmInteger);
    f.setChannels(1);
    f.setSampleRate(12000);
    f.setBytesPerSample(2);
    f.open(path, WAVFile::Write);
    if (!f.isOpen())
        return QString();
    f.writeHeader();
    const bool written = f.writeFloat(samples.data(), int(samples.size())) > 0;
    f.close();
    if (!written)
        return QString();
    return peer::run(QStringLiteral("jt9"),
                     {QStringLiteral("-8"), QStringLiteral("-d"), QString::number(depth), QStringLiteral("-a"),
                      dir.path(), QStringLiteral("-t"), dir.path(), path},
                     dir.path());
}

// The message texts jt9 decodes from one slot of 16-bit audio at 12 kHz;
// "(jt9 did not run)" when it could not run.
inline QStringList jt9Decodes(const QVector<short> &audio)
{
    std::vector<float> samples(size_t(audio.size()));
    for (int i = 0; i < audio.size(); ++i)
        samples[size_t(i)] = audio[i] / 32768.0f;
    const QString output = jt9Slot(samples, 3);
    if (output.isNull())
        return {QStringLiteral("(jt9 did not run)")};
    QStringList texts;
    for (const QString &line : output.split(QLatin1Char('\n'))) {
        const int tilde = line.indexOf(QLatin1String(" ~  "));
        if (tilde > 0)
            texts << line.mid(tilde + 4).trimmed();
    }
    return texts;
}

// A mono WAV file as 16-bit samples and its rate; false when it is none.
inline bool readMono(const QString &path, std::vector<short> &samples, int *rate)
{
    WAVFile wav;
    if (wav.open(path, WAVFile::Read) != WAVFile::Ok || wav.channels() != 1)
        return false;
    std::vector<float> f(wav.samples());
    if (wav.readFloat(f.data(), int(f.size())) != int(f.size()))
        return false;
    samples.resize(f.size());
    for (size_t i = 0; i < f.size(); ++i)
        samples[i] = short(std::lround(std::clamp(f[i] * 32768.0f, -32768.0f, 32767.0f)));
    *rate = int(wav.sampleRate());
    return true;
}

// The noise sigma that puts a signal of the attenuation at snrDb in 2500 Hz
// (full scale 32000, 12 kHz sampling).
inline double noiseSigma(double attenuationDb, double snrDb)
{
    const double amplitude = 32000.0 * std::pow(10.0, attenuationDb / 20.0);
    return amplitude / std::sqrt(2.0 * 2500.0 / 6000.0 * std::pow(10.0, snrDb / 10.0));
}

// Two stations' receivers, each hearing the other in white noise of its
// own (fixed seeds), clipped to 16 bits.
class NoisyAir
{
public:
    NoisyAir(double sigma, unsigned seedA, unsigned seedB)
        : m_RngA(seedA), m_RngB(seedB), m_A(0.0, sigma), m_B(0.0, sigma)
    {
    }
    // What A hears of B's sample, and B of A's.
    short toA(short fromB) { return clip(fromB + m_A(m_RngA)); }
    short toB(short fromA) { return clip(fromA + m_B(m_RngB)); }

private:
    static short clip(double v) { return short(std::max(-32767.0, std::min(32767.0, std::round(v)))); }

    std::mt19937 m_RngA;
    std::mt19937 m_RngB;
    std::normal_distribution<double> m_A;
    std::normal_distribution<double> m_B;
};

} // namespace ft8test
