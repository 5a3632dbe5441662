#pragma once

// jt9 -5 on FT4 slots written as 16-bit WAV files, for the FT4 tests.

#include "modehost/wavfile.h"
#include "tests/common/peertools.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <vector>

namespace ft4test {

// What jt9 -5 decodes from one slot of 16-bit audio in a WAV file, as
// (message, frequency) pairs; null when jt9 could not run.
inline QList<QPair<QString, double>> jt9Decodes(const QString &path, const QString &dir)
{
    const QString output = peer::run(QStringLiteral("jt9"),
                                     {QStringLiteral("-5"), QStringLiteral("-d"), QStringLiteral("1"),
                                      QStringLiteral("-a"), dir, QStringLiteral("-t"), dir, path},
                                     dir);
    QList<QPair<QString, double>> decodes;
    for (const QString &line : output.split(QLatin1Char('\n'))) {
        // "000000  SNR  DT FREQ +  MESSAGE"
        const int plus = line.indexOf(QLatin1String(" +  "));
        if (plus > 0)
            decodes.append({line.mid(plus + 4).trimmed(), line.mid(plus - 4, 4).toDouble()});
    }
    return decodes;
}

// Writes 16-bit mono samples at rate as a WAV file; false when it cannot.
inline bool writeWav(const QString &path, const std::vector<short> &samples, int rate)
{
    WAVFile f;
    f.setFormatTag(WAVFile::PcmInteger);
    f.setChannels(1);
    f.setSampleRate(rate);
    f.setBytesPerSample(2);
    f.open(path, WAVFile::Write);
    if (!f.isOpen())
        return false;
    f.writeHeader();
    std::vector<float> x(samples.size());
    for (size_t i = 0; i < samples.size(); ++i)
        x[i] = samples[i] / 32768.0f;
    const bool ok = f.writeFloat(x.data(), int(x.size())) > 0;
    f.close();
    return ok;
}

} // namespace ft4test
