// The band plan file without a window: the header, the data line, the
// line parser and the skipped lines of a whole file.

#include "config/bandplanfile.h"

#include <QtTest>

// Tests writer and reader of the band plan file on strings and byte arrays alone, with no page,
// logbook or file on disk. Single lines go through dataLine() and parseLine(), whole contents
// through parse(), which gathers the accepted lines and one warning for each invalid line. The
// tests with a _data twin run once for each row that it adds.
class TstBandPlanFile : public QObject
{
    Q_OBJECT
private slots:
    void headerIsFixed();
    void dataLine_data();
    void dataLine();
    void parseLine_data();
    void parseLine();
    void wholeFile();
    void badLinesAreSkippedWithTheirNumber_data();
    void badLinesAreSkippedWithTheirNumber();
};

void TstBandPlanFile::headerIsFixed()
{
    const QString stHeader = BandPlanFile::header();
    // The length is fixed because the header is part of the file format; tst_bandmappage.cpp cuts
    // the header off by the same number.
    QCOMPARE(stHeader.size(), 764);
    QCOMPARE(stHeader.count(QLatin1Char('\n')), 27);
    QVERIFY(!stHeader.contains(QLatin1Char('\t')));
    const QStringList lstLines = stHeader.split(QLatin1Char('\n'));
    QCOMPARE(lstLines.at(3), QStringLiteral("; Modes: SSB, AM, FM, CW, BPSK31, QPSK31, FSK31, "));
    QCOMPARE(lstLines.at(15), QStringLiteral("; |     mode name"));
    QCOMPARE(lstLines.at(24), QStringLiteral(";160m    SSB LSB 1830    2000    1838    ; This text is ignored"));
    // 27 line ends split into 28 parts, 0 to 26 and one after the last line end. So this is an
    // empty line inside the header, not the rest behind it.
    QCOMPARE(lstLines.at(26), QString());
    // Every header line is skipped by the reader.
    const SBandPlanFileContent content = BandPlanFile::parse(stHeader.toUtf8());
    QVERIFY(content.lines.isEmpty());
    QVERIFY(content.warnings.isEmpty());
}

void TstBandPlanFile::dataLine_data()
{
    QTest::addColumn<QString>("band");
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("trcvr");
    QTest::addColumn<QString>("line");
    QTest::newRow("plain") << "20m"
                           << "CW"
                           << "CW"
                           << "20m CW CW 14000 14070 14025 \n";
    // Blanks in the band and transceiver names become hyphens, as the reader splits the line at
    // blanks. The line ends with a blank before its line end in both rows.
    QTest::newRow("blanks in names") << "my band"
                                     << "ALL"
                                     << "DEFAULT x"
                                     << "my-band ALL DEFAULT-x 14000 14070 14025 \n";
}

void TstBandPlanFile::dataLine()
{
    QFETCH(QString, band);
    QFETCH(QString, mode);
    QFETCH(QString, trcvr);
    QFETCH(QString, line);
    // The frequencies are the same for every row; just the names vary.
    QCOMPARE(BandPlanFile::dataLine(band, mode, trcvr, 14000, 14070, 14025), line);
}

void TstBandPlanFile::parseLine_data()
{
    QTest::addColumn<QString>("line");
    // The enum travels as int, so it need not be registered as a meta type for the test data.
    QTest::addColumn<int>("kind");
    QTest::addColumn<QStringList>("fields"); // band, mode, trcvr, start, end, default
    const int iSkipped = int(BandPlanFile::LineKind::Skipped);
    const int iAccepted = int(BandPlanFile::LineKind::Accepted);
    const int iInvalid = int(BandPlanFile::LineKind::Invalid);
    const QStringList lst160 {"160m", "SSB", "LSB", "1830", "2000", "1838"};
    QTest::newRow("six fields") << "160m SSB LSB 1830 2000 1838 " << iAccepted << lst160;
    QTest::newRow("runs of blanks and tabs") << "  160m    SSB\tLSB 1830    2000    1838  " << iAccepted << lst160;
    QTest::newRow("remark") << "160m SSB LSB 1830 2000 1838 ; remark" << iAccepted << lst160;
    QTest::newRow("comment") << ";160m SSB LSB 1830 2000 1838" << iSkipped << QStringList();
    QTest::newRow("indented comment") << "   ; 160m band" << iSkipped << QStringList();
    // Too few fields mean "not a data line", which is skipped silently, while six fields with a
    // word for a frequency are invalid and bring a warning in a whole file.
    QTest::newRow("five fields") << "160m SSB LSB 1830 2000" << iSkipped << QStringList();
    QTest::newRow("empty") << "" << iSkipped << QStringList();
    QTest::newRow("blanks only") << "   \t " << iSkipped << QStringList();
    QTest::newRow("no number") << "160m SSB LSB 1830 two 1838" << iInvalid << QStringList();
    // Frequencies are read as floating point, so 1830.5 is kept and not cut to 1830.
    QTest::newRow("fraction") << "160m SSB LSB 1830.5 2000 1838" << iAccepted
                              << QStringList {"160m", "SSB", "LSB", "1830.5", "2000", "1838"};
}

void TstBandPlanFile::parseLine()
{
    QFETCH(QString, line);
    QFETCH(int, kind);
    QFETCH(QStringList, fields);
    SBandPlanLine out;
    QCOMPARE(int(BandPlanFile::parseLine(line, out)), kind);
    // Lines that are not accepted have no expected fields, and what is left in out is not looked
    // at.
    if (fields.isEmpty())
        return;
    QCOMPARE(out.bandName, fields.at(0));
    QCOMPARE(out.modeName, fields.at(1));
    QCOMPARE(out.trcvrName, fields.at(2));
    QCOMPARE(out.startFq, fields.at(3).toDouble());
    QCOMPARE(out.endFq, fields.at(4).toDouble());
    QCOMPARE(out.defFq, fields.at(5).toDouble());
}

void TstBandPlanFile::wholeFile()
{
    // Mixes the three ways a line can end: "\r\n", the "\n" written by dataLine(), and the end of
    // the file without a line end.
    const QByteArray baFile = BandPlanFile::header().toUtf8() + "20m CW CW 14000 14070 14025 \r\n"
                              + BandPlanFile::dataLine(QStringLiteral("2 m"), QStringLiteral("FM"),
                                                       QStringLiteral("FM"), 144000, 146000, 145500)
                                    .toUtf8()
                              + "40m ALL DEFAULT 7000 7200 7074";
    const SBandPlanFileContent content = BandPlanFile::parse(baFile);
    QVERIFY(content.warnings.isEmpty());
    QCOMPARE(content.lines.size(), 3);
    QCOMPARE(content.lines.at(0).trcvrName, QStringLiteral("CW")); // no "\r" left
    QCOMPARE(content.lines.at(0).defFq, 14025.0);
    // The hyphen comes from dataLine(); reading does not change it back, so "2 m" returns as
    // "2-m".
    QCOMPARE(content.lines.at(1).bandName, QStringLiteral("2-m"));
    QCOMPARE(content.lines.at(2).defFq, 7074.0);
}

void TstBandPlanFile::badLinesAreSkippedWithTheirNumber_data()
{
    QTest::addColumn<QByteArray>("badLine");
    QTest::newRow("not UTF-8") << QByteArray("80m\xff\xfe CW CW 3500 3600 3550");
    // The text before the filling has 25 characters, so the whole line has exactly 10,000.
    QTest::newRow("10,000 characters") << QByteArray("80m CW CW 3500 3600 3550 ") + QByteArray(10000 - 25, 'x');
    QTest::newRow("frequency no number") << QByteArray("80m CW CW 3500 3600 abc");
}

void TstBandPlanFile::badLinesAreSkippedWithTheirNumber()
{
    QFETCH(QByteArray, badLine);
    // The bad line is always the third: a comment and a good line come before it. The comment
    // counts in the numbering although it gives no data.
    const QByteArray baFile = "; band plan\n20m CW CW 14000 14070 14025\n" + badLine + "\n40m CW CW 7000 7040 7020\n";
    const SBandPlanFileContent content = BandPlanFile::parse(baFile);
    // Both good lines are there, so reading goes on after the bad one.
    QCOMPARE(content.lines.size(), 2);
    QCOMPARE(content.lines.at(1).bandName, QStringLiteral("40m"));
    QCOMPARE(content.warnings.size(), 1);
    // The blanks around the 3 matter: they keep the 3500 and 3600 of the bad line from passing as
    // its number.
    QVERIFY2(content.warnings.first().contains(QLatin1String(" 3 ")), qPrintable(content.warnings.first()));
}

QTEST_MAIN(TstBandPlanFile)
#include "tst_bandplanfile.moc"
