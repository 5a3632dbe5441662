/*
 * Turns band plan rows into text lines and text lines back into rows, without touching the
 * database or showing messages. Writing puts a fixed comment header before the data lines. Reading
 * splits the bytes into lines, decodes and measures each one, and lets parseLine() sort it; a bad
 * line becomes a warning and reading goes on.
 */
#include "config/bandplanfile.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QTextCodec>

namespace {
// Each entry is empty or starts with ";", so parseLine() skips the whole header when an exported
// file is read back.
const char *const kHeaderLines[] = {
    ";",
    "; Kova bands",
    ";",
    "; Modes: SSB, AM, FM, CW, BPSK31, QPSK31, FSK31, ",
    ";        RTTY, PACKET, AMTOR, PACTOR, MFSK, HELL,",
    ";        THROB,FAX, SSTV, MT63,",
    ";        ALL(all other modes)",
    ";",
    "; Trcvr modes: ",
    ";        USB, LSB, CW, AM, FM, NONE(don't touch), DEFAULT(default digi mode)",
    "; Supported by some transceivers: ",
    ";        CWR, CWN, CWNR, AMN, AMW, FMN, FMW, FSK, FSKR, PKT, PKTFM, DIG",
    ";",
    ";",
    "; band name ",
    "; |     mode name",
    "; |     |       trcvr mode",
    "; |     |       |       start fq, kHz",
    "; |     |       |       |       end fq, kHz",
    "; |     |       |       |       |       preferred fq, kHz",
    "; |     |       |       |       |       |",
    "",
    "; 160m band",
    "",
    ";160m    SSB LSB 1830    2000    1838    ; This text is ignored",
    ";160m    CW  CW  1810    2000    1838    ; (it's a comment)",
    "",
};

// Fields are separated by blanks, so a blank inside a name would shift the fields after it. The
// change is not undone on reading.
QString bandFileName(QString stName)
{
    return stName.replace(QLatin1Char(' '), QLatin1Char('-'));
}

QString lineWarning(int iLine, const char *pszWhy)
{
    return QCoreApplication::translate("BandPlanFile", "Band plan line %1 skipped: %2")
        .arg(iLine)
        .arg(QCoreApplication::translate("BandPlanFile", pszWhy));
}
} // namespace

QString BandPlanFile::header()
{
    QString stHeader;
    for (const char *pszLine : kHeaderLines)
        stHeader += QString::fromLatin1(pszLine) + QLatin1Char('\n');
    return stHeader;
}

QString BandPlanFile::dataLine(const QString &stBand, const QString &stMode, const QString &stTrcvr, qint64 iStart,
                               qint64 iEnd, qint64 iDef)
{
    // For example "20 m", "CW", "CW", 14000, 14070, 14025 gives "20-m CW CW 14000 14070 14025 "
    // and the line end.
    return QStringLiteral("%1 %2 %3 %4 %5 %6 \n")
        .arg(bandFileName(stBand), bandFileName(stMode), bandFileName(stTrcvr))
        .arg(iStart)
        .arg(iEnd)
        .arg(iDef);
}

BandPlanFile::LineKind BandPlanFile::parseLine(const QString &stLine, SBandPlanLine &out)
{
    const QString stTrimmed = stLine.trimmed();
    if (stTrimmed.isEmpty() || stTrimmed.startsWith(QLatin1Char(';')))
        return LineKind::Skipped;
    // Static, so the pattern is compiled once and not for each line. Any run of blanks or tabs
    // counts as one separator.
    static const QRegularExpression reBlanks(QStringLiteral("\\s+"));
    const QStringList lstFields = stTrimmed.split(reBlanks, Qt::SkipEmptyParts);
    if (lstFields.size() < 6)
        return LineKind::Skipped;
    bool bStart = false;
    bool bEnd = false;
    bool bDef = false;
    SBandPlanLine line;
    line.bandName = lstFields.at(0);
    line.modeName = lstFields.at(1);
    line.trcvrName = lstFields.at(2);
    line.startFq = lstFields.at(3).toDouble(&bStart);
    line.endFq = lstFields.at(4).toDouble(&bEnd);
    line.defFq = lstFields.at(5).toDouble(&bDef);
    if (!bStart || !bEnd || !bDef)
        return LineKind::Invalid;
    // out is written only for an accepted line; otherwise the caller's record stays as it was.
    out = line;
    return LineKind::Accepted;
}

SBandPlanFileContent BandPlanFile::parse(const QByteArray &baFile)
{
    SBandPlanFileContent content;
    QTextCodec *pUtf8 = QTextCodec::codecForName("UTF-8");
    const QList<QByteArray> lstLines = baFile.split('\n');
    for (int i = 0; i < lstLines.size(); ++i) {
        QByteArray baLine = lstLines.at(i);
        // The split leaves the "\r" of a "\r\n" line end in place; removed here, it does not count
        // towards the line length.
        if (baLine.endsWith('\r'))
            baLine.chop(1);
        const int iLine = i + 1;
        // A fresh state for each line, so invalid bytes in one line are not counted against the
        // next.
        QTextCodec::ConverterState state;
        const QString stLine = pUtf8->toUnicode(baLine.constData(), baLine.size(), &state);
        if (state.invalidChars > 0) {
            content.warnings << lineWarning(iLine, "not UTF-8 text");
            continue;
        }
        // Counts decoded characters, not bytes; a line of exactly kMaxLineLength still passes.
        if (stLine.size() > kMaxLineLength) {
            content.warnings << lineWarning(iLine, "the line is too long");
            continue;
        }
        SBandPlanLine line;
        switch (parseLine(stLine, line)) {
        case LineKind::Accepted:
            content.lines << line;
            break;
        case LineKind::Invalid:
            content.warnings << lineWarning(iLine, "a frequency is no number");
            break;
        case LineKind::Skipped:
            break;
        }
    }
    return content;
}
