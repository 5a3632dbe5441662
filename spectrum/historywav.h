#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

// The WAV file of a spectrum's audio history: 16-bit mono PCM behind a
// 68-byte header whose "TIME" chunk, between "WAVE" and "fmt ", carries the
// local time of the save as "yyMMddhhmmss" in 16 bytes (zero-padded). All
// numbers little-endian.
namespace HistoryWav {

constexpr int kHeaderBytes = 68;
constexpr int kSeconds = 30;

// The header for sampleBytes bytes of samples at rate Hz.
QByteArray header(quint32 sampleBytes, quint32 rate, const QDateTime &localTime);

// "yyyy-MM-dd_hhmmss_S<spectrum>_ch<channel>" (no extension).
QString baseName(const QDateTime &localTime, int iSpectrum, int iChannel);

// Writes header and samples into a new file of the folder named base +
// ".wav", or base + "_2.wav", "_3.wav", … when that name is taken: an
// existing file is never opened, so two saves in one second keep both.
// Returns the path written; empty when no file could be created or written
// (a half-written file is removed).
QString writeNew(const QString &stFolder, const QString &stBase, const QByteArray &baHeader,
                 const QByteArray &baSamples);

} // namespace HistoryWav
