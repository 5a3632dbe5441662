#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// The band plan file (*.ini) that the band plan editor exports and imports:
// a fixed header of ";" comment lines, then one line per band row, "band
// mode trcvr start end default" in kHz separated by blanks. Written in UTF-8
// with "\n"; read with "\n" or "\r\n".

struct SBandPlanLine
{
    QString bandName;
    QString modeName;
    QString trcvrName;
    double startFq = 0;
    double endFq = 0;
    double defFq = 0;
};

// What a file gave: its accepted lines in file order, and one warning per
// line that looked like data and was skipped (each names its line number,
// counted from 1).
struct SBandPlanFileContent
{
    QList<SBandPlanLine> lines;
    QStringList warnings;
};

namespace BandPlanFile {
// Lines longer than this are skipped as garbage.
constexpr int kMaxLineLength = 1024;

// The 27 header lines, each ended by "\n".
QString header();
// One data line: blanks inside the three names become "-", the frequencies
// are written as whole numbers, and the line ends with a blank and "\n".
QString dataLine(const QString &stBand, const QString &stMode, const QString &stTrcvr, qint64 iStart, qint64 iEnd,
                 qint64 iDef);

enum class LineKind { Skipped, Accepted, Invalid };
// One line, already decoded: blank lines, ";" comments and lines of fewer
// than six fields are Skipped; six or more fields whose three frequencies
// are numbers are Accepted (the rest of the line is ignored); otherwise
// Invalid.
LineKind parseLine(const QString &stLine, SBandPlanLine &out);

// The whole file's bytes: lines that are not UTF-8, longer than
// kMaxLineLength or Invalid are skipped with a warning.
SBandPlanFileContent parse(const QByteArray &baFile);
} // namespace BandPlanFile
