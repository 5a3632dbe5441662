/*
 * Builds a WAV header in memory, makes a time-stamped base name and stores header and samples in a
 * file that did not exist before. header() fills a zeroed buffer at fixed offsets through the put
 * helpers, so their order is free but each offset has to fit the 68-byte layout. writeNew() takes
 * both byte arrays as they are and does not compare the header's sizes with the samples.
 */
#include "spectrum/historywav.h"

#include <QDir>
#include <QFile>
#include <QtEndian>

namespace {

void putU32(QByteArray &ba, int iOffset, quint32 v)
{
    qToLittleEndian<quint32>(v, ba.data() + iOffset);
}

void putU16(QByteArray &ba, int iOffset, quint16 v)
{
    qToLittleEndian<quint16>(v, ba.data() + iOffset);
}

void putTag(QByteArray &ba, int iOffset, const char *psz)
{
    ba.replace(iOffset, 4, psz, 4);
}

// More names than one second can plausibly need; past it the save fails.
constexpr int kMaxSuffix = 10000;

} // namespace

namespace HistoryWav {

QByteArray header(quint32 sampleBytes, quint32 rate, const QDateTime &localTime)
{
    QByteArray ba(kHeaderBytes, '\0');
    putTag(ba, 0, "RIFF");
    // The RIFF size counts what follows its own field: 68 - 8 = 60 header bytes plus the samples.
    putU32(ba, 4, sampleBytes + 60);
    putTag(ba, 8, "WAVE");
    putTag(ba, 12, "TIME");
    putU32(ba, 16, 16);
    // The 12 digits fill bytes 20 to 31; bytes 32 to 35 stay zero, and left(16) keeps a longer
    // text out of "fmt ".
    const QByteArray baTime = localTime.toString(QStringLiteral("yyMMddhhmmss")).toLatin1().left(16);
    ba.replace(20, baTime.size(), baTime);
    putTag(ba, 36, "fmt ");
    putU32(ba, 40, 16);
    putU16(ba, 44, 1); // PCM
    putU16(ba, 46, 1); // mono
    putU32(ba, 48, rate);
    putU32(ba, 52, rate * 2);
    putU16(ba, 56, 2);
    putU16(ba, 58, 16);
    putTag(ba, 60, "data");
    putU32(ba, 64, sampleBytes);
    return ba;
}

QString baseName(const QDateTime &localTime, int iSpectrum, int iChannel)
{
    return localTime.toString(QStringLiteral("yyyy-MM-dd_hhmmss"))
           + QStringLiteral("_S%1_ch%2").arg(iSpectrum).arg(iChannel);
}

QString writeNew(const QString &stFolder, const QString &stBase, const QByteArray &baHeader,
                 const QByteArray &baSamples)
{
    const QDir dir(stFolder);
    for (int n = 1; n <= kMaxSuffix; ++n) {
        const QString stName = n == 1 ? stBase + QStringLiteral(".wav") : stBase + QStringLiteral("_%1.wav").arg(n);
        const QString stPath = dir.filePath(stName);
        if (QFile::exists(stPath))
            continue;
        QFile file(stPath);
        // NewOnly: a file made by someone else since the test is not taken.
        if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            // The name was taken between test and open: try the next number. Any other failure
            // ends the search.
            if (QFile::exists(stPath))
                continue;
            return QString();
        }
        const bool bWritten = file.write(baHeader) == baHeader.size() && file.write(baSamples) == baSamples.size();
        // Closing flushes buffered bytes, so a full disk may show up only in error() afterwards.
        file.close();
        if (!bWritten || file.error() != QFileDevice::NoError) {
            QFile::remove(stPath);
            return QString();
        }
        return stPath;
    }
    return QString();
}

} // namespace HistoryWav
