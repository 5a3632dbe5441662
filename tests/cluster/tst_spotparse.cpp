// The spot line parsers over the fixtures of tests/data/cluster with a fixed
// clock: every field's text, the column shifts, the time rules, what is
// rejected; the storing steps (mode and band completion) and the decoding
// of received lines.
#include "cluster/kovdxdatacontainer.h"
#include "cluster/spotparse.h"
#include "logbook/bandplan.h"
#include "modehost/adifmodes.h"
#include "tests/cluster/bandrows.h"
#include "tests/common/filledlogbook.h"
#include "tests/common/testdirs.h"

#include <QtTest>

using clustertest::bandRow;

namespace {

// A file that cannot be opened gives an empty text, so the fixture tests fail when they compare
// the spots and not here.
QString fixture(const char *pszName)
{
    QFile file(testdirs::testData("/cluster/") + QString::fromLatin1(pszName));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// Setting the time spec keeps the date and clock reading and only declares them to be UTC.
// Converting with toUTC() instead would shift the value by the offset of the machine's time zone.
QDateTime utc(const QString &st)
{
    QDateTime t = QDateTime::fromString(st, QStringLiteral("yyyy-MM-dd hh:mm"));
    t.setTimeSpec(Qt::UTC);
    return t;
}

// The clock reading decides the expected dates in the fixtures: with 12:30 as now, 12:00 belongs
// to the same day and 15:30 to the day before.
const QDateTime kNow = utc(QStringLiteral("2026-12-17 12:30"));

// "call|kHz|spotter|comment|yyyy-MM-dd hh:mm|locator" of a parsed spot.
QString fields(const CKovDxData &d)
{
    // Taking the value with a fallback gives a default spotter when the list is empty, so a spot
    // without one shows up as a text difference and not as a crash. The const reference keeps the
    // returned copy alive.
    const CDxSpotterData &s = d.spotters().value(0);
    return QStringList {d.m_stCall,
                        QString::number(d.m_iFq, 'f', 1),
                        s.m_stCallSpotter,
                        s.m_stInfo,
                        d.m_timeUTC.toString(QStringLiteral("yyyy-MM-dd hh:mm")),
                        d.m_stLoc}
        .join(QLatin1Char('|'));
}

// A telnet line in the cluster's columns: the spotter's colon pushes the
// columns when it lies beyond column 12.
QString telnetLine(const QString &stSpotter, const QString &stFq, const QString &stCall, const QString &stComment,
                   const QString &stTime, const QString &stLoc)
{
    // With DL1ABC the colon is at index 12 and nothing shifts. A spotter of 11 characters puts it
    // at 17, so the shift is 5 and the head is padded to 20 characters instead of 15. Unshifted,
    // the frequency takes columns 15 to 23, the call starts at 26, the comment at 39, the time at
    // 70 and the locator at 76.
    const QString stHead = QStringLiteral("DX de ") + stSpotter + QLatin1Char(':');
    const int iShift = qMax(0, stHead.size() - 1 - 12);
    return stHead.leftJustified(15 + iShift, QLatin1Char(' '), true) + stFq.rightJustified(9) + QStringLiteral("  ")
           + stCall.leftJustified(13) + stComment.leftJustified(31) + stTime + QStringLiteral("Z ") + stLoc;
}

// An RBN line in the feed's columns.
QString rbnLine(const QString &stFq, const QString &stCall)
{
    // The head is exactly 15 characters long, so the frequency and the call start in the same
    // columns as in an unshifted telnet line. A frequency of more than nine characters is not cut
    // and pushes the rest to the right.
    return QStringLiteral("DX de W3LPL-#: ") + stFq.rightJustified(9) + QStringLiteral("  ") + stCall.leftJustified(15)
           + QStringLiteral("CW    24 dB 28 WPM   CQ      1200Z");
}

// A web page of one line: spotter, frequency, then the fixed-width fields.
QString webPage(const QString &stFq, const QString &stCall)
{
    // Only single blanks separate spotter, frequency and call here, so these columns move with the
    // length of the frequency, while the call and the comment keep their fixed widths of 11 and
    // 30.
    return QStringLiteral("<pre>\nDL1ABC ") + stFq + QLatin1Char(' ') + stCall.leftJustified(11)
           + QStringLiteral("TNX").leftJustified(30) + QStringLiteral("1200 14 Dec\n</pre>");
}

// Shared by the message handler below and the test that installs it. Qt takes a plain function
// pointer as handler, which cannot carry a list of its own.
QStringList g_messages;

void recordMessage(QtMsgType, const QMessageLogContext &, const QString &st)
{
    g_messages << st;
}

} // namespace

// The tests share process-wide state: the country data and band lists set up in initTestCase, and
// the count of dropped lines, which carries over from one test to the next. A test that checks
// that count has to empty it first.
class TestSpotParse : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Comes first because the parsers look up calls in the country data. A failed check in
        // initTestCase stops the remaining tests from running, so they do not fail one by one for
        // the same reason.
        QVERIFY(kovatest::loadFixtureCountries());
        fillSubModeMap();
        // The rows overlap on purpose. 14025 lies in both the CW and the ALL row of 20m, 7030 only
        // in an ALL row, and 50313 in none; modeAndBand has a case for each of these.
        allBandsList = {bandRow(QStringLiteral("20m"), QStringLiteral("CW"), 14000, 14070),
                        bandRow(QStringLiteral("20m"), QStringLiteral("DIGI"), 14070, 14100),
                        bandRow(QStringLiteral("20m"), QStringLiteral("ALL"), 14000, 14350),
                        bandRow(QStringLiteral("40m"), QStringLiteral("ALL"), 7000, 7300)};
        activeBandsList = allBandsList;
    }

    void cleanupTestCase()
    {
        // The band lists are globals, so they are emptied again to leave nothing behind.
        allBandsList.clear();
        activeBandsList.clear();
    }

    // The telnet fixture: the greeting, a call that is none and a spotter
    // that does not resolve are dropped; every field's exact text.
    void telnetFixture()
    {
        const QList<CKovDxData> spots = parseTelnetSpot(fixture("telnet.txt"), kNow);
        QStringList got;
        for (const CKovDxData &d : spots) {
            QVERIFY(d.isValid());
            QCOMPARE(d.m_dxQSOSource, int(DxSourceTelnet));
            QCOMPARE(d.spotterCount(), 1);
            got << fields(d);
        }
        // The times show the date rule with now at 12:30: 12:00, 09:31, 00:05 and 10:00 are
        // today's, while 23:59, 15:30 and 18:00 would lie hours ahead and so belong to the day
        // before. A missing comment or locator stays an empty field and does not drop the spot.
        const QStringList want {
            QStringLiteral("K1ABC|14025.0|DL1ABC|TNX QSO|2026-12-17 12:00|JO31"),
            QStringLiteral("JA1XYZ|7074.0|W3LPL|FT8 -12 dB|2026-12-17 09:31|FM19"),
            QStringLiteral("VK2XX|3525.5|G4ABC|CW up 1|2026-12-16 23:59|IO91"),
            QStringLiteral("ZS6ABC|14195.0|EA5XYZABC-2|5/9 tnx|2026-12-17 00:05|IM98"),
            QStringLiteral("PY2AAA|21074.0|F5ABC|PSK63 cq|2026-12-16 15:30|"),
            QStringLiteral("LU1XX|50313.0|N0CALL||2026-12-16 18:00|FN42"),
            QStringLiteral("OH2AB|1296000.0|OK1DX|EME|2026-12-17 10:00|KP20"),
        };
        QCOMPARE(got, want);
        const CKovDxData &k1 = spots.first();
        QCOMPARE(k1.m_stCountry, QStringLiteral("United States of America"));
        QCOMPARE(k1.m_stDxcc, QStringLiteral("K"));
        QCOMPARE(k1.m_stContinent, QStringLiteral("NA"));
        // The spotted call and its spotter are looked up separately: zone 5 and K for the spot,
        // zone 14 and DL for the one who reported it.
        QCOMPARE(k1.m_iCqZone, 5);
        QCOMPARE(k1.spotters().first().m_stDxcc, QStringLiteral("DL"));
        QCOMPARE(k1.spotters().first().m_stContinent, QStringLiteral("EU"));
        QCOMPARE(k1.spotters().first().m_iCqZone, 14);
    }

    // Column cases of one telnet line each: "" in the want column means
    // the line is dropped.
    void telnetColumns_data()
    {
        QTest::addColumn<QString>("stLine");
        QTest::addColumn<QString>("stNow");
        QTest::addColumn<QString>("stWant");
        // Many rows below alter this line. Replacements of equal length, such as 12345 for K1ABC
        // or a tab for the N of TNX, keep the other columns in place, so only the altered field
        // can change the result. K1ABC does not occur inside DL1ABC, so the spotter stays
        // untouched.
        const QString stBase = telnetLine(QStringLiteral("DL1ABC"), QStringLiteral("14025.0"), QStringLiteral("K1ABC"),
                                          QStringLiteral("TNX"), QStringLiteral("1200"), QStringLiteral("JO31"));
        QTest::newRow("colon at 12, no shift")
            << telnetLine(QStringLiteral("DL1ABCDEF/P"), QStringLiteral("14025.0"), QStringLiteral("K1ABC"),
                          QStringLiteral("TNX"), QStringLiteral("1200"), QStringLiteral("JO31"))
            << "2026-12-17 12:30"
            << "K1ABC|14025.0|DL1ABCDEF/P|TNX|2026-12-17 12:00|JO31";
        QTest::newRow("colon at 14, two further right")
            << telnetLine(QStringLiteral("DL1ABC-12/P"), QStringLiteral("14025.0"), QStringLiteral("K1ABC"),
                          QStringLiteral("TNX"), QStringLiteral("1200"), QStringLiteral("JO31"))
            << "2026-12-17 12:30"
            << "K1ABC|14025.0|DL1ABC-12/P|TNX|2026-12-17 12:00|JO31";
        // DL1ABC has exactly six characters, so the fixed width used without a colon still gives
        // the whole call.
        QTest::newRow("no colon: six characters of spotter")
            << QString(stBase).replace(QLatin1Char(':'), QLatin1Char(' ')) << "2026-12-17 12:30"
            << "K1ABC|14025.0|DL1ABC|TNX|2026-12-17 12:00|JO31";
        // One character before "DX de " and the colon at 12: the spotter
        // keeps six characters, the colon with them; the other fields stay
        // where they are relative to "DX de ".
        QTest::newRow("one character before DX de")
            << QLatin1Char('x')
                   + telnetLine(QStringLiteral("DL1AB"), QStringLiteral("14025.0"), QStringLiteral("K1ABC"),
                                QStringLiteral("TNX"), QStringLiteral("1200"), QStringLiteral("JO31"))
            << "2026-12-17 12:30"
            << "K1ABC|14025.0|DL1AB:|TNX|2026-12-17 12:00|JO31";
        // BEL is tolerated where other control characters drop the line. The next row shows that
        // it is taken out and does not end the field: the characters on both sides of it are
        // joined to JO3.
        QTest::newRow("locator followed by BEL") << stBase + QChar(7) << "2026-12-17 12:30"
                                                 << "K1ABC|14025.0|DL1ABC|TNX|2026-12-17 12:00|JO31";
        QTest::newRow("BEL inside the locator field")
            << stBase.left(stBase.size() - 4) + QStringLiteral("JO\a3") << "2026-12-17 12:30"
            << "K1ABC|14025.0|DL1ABC|TNX|2026-12-17 12:00|JO3";
        // Going back one day also crosses the turn of the year here, so the date must be computed
        // and not just the day number lowered.
        QTest::newRow("23:59 read at 00:01 is yesterday's")
            << telnetLine(QStringLiteral("DL1ABC"), QStringLiteral("14025.0"), QStringLiteral("K1ABC"),
                          QStringLiteral("TNX"), QStringLiteral("2359"), QStringLiteral("JO31"))
            << "2027-01-01 00:01"
            << "K1ABC|14025.0|DL1ABC|TNX|2026-12-31 23:59|JO31";
        // An hour ahead keeps today's date, whereas the fixture's 15:30, three hours ahead of the
        // same clock, goes to the day before. Small clock differences between the nodes therefore
        // do not move a spot by a day.
        QTest::newRow("an hour ahead is still today")
            << telnetLine(QStringLiteral("DL1ABC"), QStringLiteral("14025.0"), QStringLiteral("K1ABC"),
                          QStringLiteral("TNX"), QStringLiteral("1330"), QStringLiteral("JO31"))
            << "2026-12-17 12:30"
            << "K1ABC|14025.0|DL1ABC|TNX|2026-12-17 13:30|JO31";
        // Neither hour 25 nor minute 61 exists. The spot is kept all the same, since only its time
        // is unusable.
        QTest::newRow("time that does not parse takes the receive time")
            << telnetLine(QStringLiteral("DL1ABC"), QStringLiteral("14025.0"), QStringLiteral("K1ABC"),
                          QStringLiteral("TNX"), QStringLiteral("2561"), QStringLiteral("JO31"))
            << "2026-12-17 12:30"
            << "K1ABC|14025.0|DL1ABC|TNX|2026-12-17 12:30|JO31";
        // The cut at 35 lies behind the call, which ends at column 30, and before the comment at
        // 39. Comment, time and locator are therefore missing altogether, and the parser must not
        // read past the end.
        QTest::newRow("short line: empty fields, receive time") << stBase.left(35) << "2026-12-17 12:30"
                                                                << "K1ABC|14025.0|DL1ABC||2026-12-17 12:30|";
        // The word has eight letters and fits the nine columns, so nothing shifts and the
        // conversion to a number alone decides.
        QTest::newRow("frequency not a number is dropped")
            << telnetLine(QStringLiteral("DL1ABC"), QStringLiteral("fourteen"), QStringLiteral("K1ABC"),
                          QStringLiteral("TNX"), QStringLiteral("1200"), QStringLiteral("JO31"))
            << "2026-12-17 12:30"
            << "";
        QTest::newRow("bad call") << QString(stBase).replace(QStringLiteral("K1ABC"), QStringLiteral("12345"))
                                  << "2026-12-17 12:30"
                                  << "";
        QTest::newRow("empty call") << QString(stBase).replace(QStringLiteral("K1ABC"), QStringLiteral("     "))
                                    << "2026-12-17 12:30"
                                    << "";
        QTest::newRow("lower-case dx de")
            << QString(stBase).replace(QStringLiteral("DX de"), QStringLiteral("dx de")) << "2026-12-17 12:30"
            << "";
        QTest::newRow("DX de at the line end") << QStringLiteral("hello DX de ") << "2026-12-17 12:30"
                                               << "";
        // The character is appended as a QChar because a NUL inside a string literal would be
        // taken as the end of the text.
        QTest::newRow("NUL in the line") << stBase + QChar(0) << "2026-12-17 12:30"
                                         << "";
        QTest::newRow("escape sequence") << QString(stBase).replace(QStringLiteral("TNX"), QStringLiteral("\x1b[2J"))
                                         << "2026-12-17 12:30"
                                         << "";
        QTest::newRow("C1 control") << stBase + QChar(0x9b) << "2026-12-17 12:30"
                                    << "";
        QTest::newRow("invalid UTF-8 (replacement character)")
            << QString(stBase).replace(QStringLiteral("TNX"), QString(QChar(0xFFFD))) << "2026-12-17 12:30"
            << "";
        QTest::newRow("tab is kept") << QString(stBase).replace(QStringLiteral("TNX"), QStringLiteral("T\tX"))
                                     << "2026-12-17 12:30"
                                     << "K1ABC|14025.0|DL1ABC|T\tX|2026-12-17 12:00|JO31";
    }

    void telnetColumns()
    {
        QFETCH(QString, stLine);
        QFETCH(QString, stNow);
        QFETCH(QString, stWant);
        const QList<CKovDxData> spots = parseTelnetSpot(stLine, utc(stNow));
        // The size is checked before the first spot is read. QCOMPARE leaves the function on
        // failure, so first() is not called on an empty list.
        QCOMPARE(spots.size(), stWant.isEmpty() ? 0 : 1);
        if (!stWant.isEmpty())
            QCOMPARE(fields(spots.first()), stWant);
    }

    // Frequencies a node may send, in each of the three formats: only a
    // plain number above 0 and below 300 GHz that fits its field makes a
    // spot; the call is never read out of a frequency's digits.
    void impossibleFrequencies_data()
    {
        QTest::addColumn<QString>("stFq");
        QTest::addColumn<double>("dKept"); // 0: dropped
        QTest::newRow("plain") << "14025.0" << 14025.0;
        QTest::newRow("no point") << "7012" << 7012.0;
        // Both this value and the next have nine digits and fill the field exactly, so only the
        // limit tells them apart: 299999999 kHz is kept and 300000000 is not.
        QTest::newRow("just below 300 GHz") << "299999999" << 299999999.0;
        QTest::newRow("300 GHz") << "300000000" << 0.0;
        // Qt's conversion to double accepts the words for not-a-number and infinity, so a
        // successful conversion alone is no proof of a usable frequency.
        QTest::newRow("nan") << "nan" << 0.0;
        QTest::newRow("NaN") << "NaN" << 0.0;
        QTest::newRow("inf") << "inf" << 0.0;
        QTest::newRow("-inf") << "-inf" << 0.0;
        QTest::newRow("negative") << "-14025.0" << 0.0;
        QTest::newRow("zero") << "0" << 0.0;
        QTest::newRow("zero point zero") << "0.0" << 0.0;
        QTest::newRow("1e308") << "1e308" << 0.0;
        // As a number this would be 14000 kHz and in range. It is dropped for its form, as is the
        // hexadecimal value below, which equals 14025.
        QTest::newRow("exponent in range") << "1.4e4" << 0.0;
        QTest::newRow("two points") << "14.025.0" << 0.0;
        QTest::newRow("hexadecimal") << "0x36C9" << 0.0;
    }

    void impossibleFrequencies()
    {
        QFETCH(QString, stFq);
        QFETCH(double, dKept);
        const QString stTelnet = telnetLine(QStringLiteral("DL1ABC"), stFq, QStringLiteral("JA7AA"),
                                            QStringLiteral("TNX"), QStringLiteral("1200"), QStringLiteral("JO31"));
        // The same text goes through all three parsers, which must agree on it. The call is
        // compared as well, because a digit slipping from the frequency in front of JA7AA could
        // form another plausible call.
        const QList<CKovDxData> lists[] = {parseTelnetSpot(stTelnet, kNow),
                                           parseRbnSpot(rbnLine(stFq, QStringLiteral("JA7AA")), kNow),
                                           parseWebSpots(webPage(stFq, QStringLiteral("JA7AA")), kNow)};
        for (const QList<CKovDxData> &spots : lists) {
            QCOMPARE(spots.size(), dKept > 0 ? 1 : 0);
            if (dKept > 0) {
                QCOMPARE(spots.first().m_iFq, dKept);
                QCOMPARE(spots.first().m_stCall, QStringLiteral("JA7AA"));
            }
        }
    }

    // A frequency longer than its nine columns, in either direction: the
    // line is dropped instead of read with its call shifted.
    void elevenDigitFrequency_data()
    {
        // Ten digits run one column over the nine of the field and eleven digits two. A range
        // check after cutting would not catch this: the first nine digits of 14025000009 are
        // 140250000, which is below the limit.
        QTest::addColumn<QString>("stLine");
        const QString stTail = QStringLiteral("  JA7AA        TNX                            1200Z JO31");
        // Pushing the columns to the right (the call read as "9JA7AA").
        QTest::newRow("pushed right") << QStringLiteral("DX de DL1ABC:  14025000009") + stTail;
        // Right-aligned, reaching into the spotter's columns.
        QTest::newRow("reaching left") << QStringLiteral("DX de DL1:  14025000009") + stTail;
        QTest::newRow("ten digits pushed right") << QStringLiteral("DX de DL1ABC:  1402500000") + stTail;
    }

    void elevenDigitFrequency()
    {
        QFETCH(QString, stLine);
        QCOMPARE(parseTelnetSpot(stLine, kNow).size(), 0);
        // The nine-column neighbour of the same line is a spot.
        const QString stGood = telnetLine(QStringLiteral("DL1ABC"), QStringLiteral("14025.0"), QStringLiteral("JA7AA"),
                                          QStringLiteral("TNX"), QStringLiteral("1200"), QStringLiteral("JO31"));
        // Shows that the spotter, call, comment and time used here are acceptable, so the drops
        // above come from the frequency alone.
        QCOMPARE(parseTelnetSpot(stGood, kNow).size(), 1);
    }

    // Dropped lines are counted; the count goes to the log at most once a
    // minute, and the minute's last drops are told at the next tick after it.
    void droppedLinesLoggedOncePerMinute()
    {
        const QString stBad = telnetLine(QStringLiteral("DL1ABC"), QStringLiteral("nan"), QStringLiteral("K1ABC"),
                                         QStringLiteral("TNX"), QStringLiteral("1200"), QStringLiteral("JO31"));
        const QString stNoCall =
            telnetLine(QStringLiteral("DL1ABC"), QStringLiteral("14025.0"), QStringLiteral("12345"),
                       QStringLiteral("TNX"), QStringLiteral("1200"), QStringLiteral("JO31"));
        const QDateTime t0 = kNow.addDays(1);
        // Sets the count back to zero and puts any earlier report at least an hour before t0. The
        // first drop at t0 is then due for the log at once. The handler is not installed yet, so
        // this report is not recorded.
        reportDroppedSpotLines(t0.addSecs(-3600)); // what earlier tests left
        g_messages.clear();
        const QtMessageHandler previous = qInstallMessageHandler(recordMessage);
        // The 500 calls fall within half a second. The first is logged immediately as a single
        // drop, and the other 499 are held back.
        for (int i = 0; i < 500; ++i)
            parseTelnetSpot(stBad, t0.addMSecs(i));
        // The RBN parser adds to the same count as the telnet parser, so its 200 lines join the
        // 499 waiting ones.
        for (int i = 0; i < 200; ++i)
            parseRbnSpot(QStringLiteral("DX de W3LPL-#:   inf  K1ABC"), t0.addSecs(10));
        // Two lines with a reason each: one without a valid call, and one with both a bad
        // frequency and a NUL. The second is counted once, under control characters, so that check
        // comes before the frequency.
        parseTelnetSpot(stNoCall + QStringLiteral("\r\n") + stBad + QChar(0), t0.addSecs(30));
        QVERIFY(!reportDroppedSpotLines(t0.addSecs(59)));
        // Copied before the next tick, so it holds only what was logged during the first minute.
        const QStringList first = g_messages;
        QVERIFY(reportDroppedSpotLines(t0.addSecs(61)));
        QVERIFY(!reportDroppedSpotLines(t0.addSecs(200))); // nothing new
        qInstallMessageHandler(previous);
        QCOMPARE(first.size(), 1);
        QVERIFY2(first.at(0).startsWith(QLatin1String("1 spot line(s) dropped: 1 with an impossible")),
                 qPrintable(first.at(0)));
        QCOMPARE(g_messages.size(), 2);
        // The sum is 499 + 200 = 699 bad frequencies, 1 bad call and 1 line with a control
        // character, together 701. The drop already logged at t0 is not told again.
        QCOMPARE(g_messages.at(1), QStringLiteral("701 spot line(s) dropped: 699 with an impossible frequency or "
                                                  "frequency field, 1 without a valid, known call, 1 with control "
                                                  "characters or invalid text"));
    }

    // Several lines in one text: each by itself; a dropped one does not
    // take the others with it.
    void linesOfOneText()
    {
        const QString stGood = telnetLine(QStringLiteral("DL1ABC"), QStringLiteral("14025.0"), QStringLiteral("K1ABC"),
                                          QStringLiteral("TNX"), QStringLiteral("1200"), QStringLiteral("JO31"));
        const QString stText = stGood + QStringLiteral("\r\n\r\nnoise\r\n") + stGood + QChar(0) + QStringLiteral("\r\n")
                               + QString(stGood).replace(QStringLiteral("K1ABC"), QStringLiteral("JA1XYZ"));
        const QList<CKovDxData> spots = parseTelnetSpot(stText, kNow);
        // The text has an empty line, a line of noise and a line with a NUL between two good ones.
        // Only the first and the last give spots, in the order of the text.
        QCOMPARE(spots.size(), 2);
        QCOMPARE(spots.at(1).m_stCall, QStringLiteral("JA1XYZ"));
    }

    // The RBN fixture: skimmer, mode, dB, WPM and type; the long skimmer
    // call pushes the columns; a time that does not parse is the receive
    // time.
    void rbnFixture()
    {
        const QList<CKovDxData> spots = parseRbnSpot(fixture("rbn.txt"), kNow);
        QStringList got;
        for (const CKovDxData &d : spots) {
            QCOMPARE(d.m_dxQSOSource, int(DxSourceRbn));
            QVERIFY(d.spotters().first().m_stInfo.isEmpty());
            const CDxSpotterData &s = d.spotters().first();
            // The comment and the locator are empty for RBN, which leaves two empty places in the
            // first six fields. Mode, dB, WPM and type follow, so a row ends like "CW|24|28|CQ".
            got << QStringList {fields(d), d.m_stMode, QString::number(s.m_iSnr), QString::number(s.m_iSpeed),
                                s.m_stType}
                       .join(QLatin1Char('|'));
        }
        const QStringList want {
            QStringLiteral("K1ABC|14025.0|W3LPL||2026-12-17 12:00||CW|24|28|CQ"),
            QStringLiteral("JA1XYZ|7012.5|DL8LAS-1||2026-12-17 09:31||CW|-5|22|DX"),
            QStringLiteral("ZS6ABC|14080.0|VE7CC||2026-12-17 00:05||RTTY|12|45|BEACON"),
            QStringLiteral("DL2XYZ|3505.0|OH6BG||2026-12-17 12:30||CW|7|30|NCDXF B"),
        };
        QCOMPARE(got, want);
    }

    // The web page's "<pre>" block: fields by blanks and widths, the date
    // of the line; a date ahead of today is last year's.
    void webFixture_data()
    {
        QTest::addColumn<QString>("stNow");
        QTest::addColumn<QStringList>("want");
        // On 17 December the 31st still lies ahead, so it becomes 2025, while the 14th and the
        // 17th stay in 2026. The last spot has no usable time and takes stNow, which is why its
        // expected text differs between the two rows.
        QTest::newRow("17 December") << "2026-12-17 12:30"
                                     << QStringList {QStringLiteral("K1ABC|14025.0|DL1ABC|TNX QSO|2026-12-14 12:00|"),
                                                     QStringLiteral("JA1XYZ|7074.0|W3LPL|FT8 -12 dB|2026-12-17 09:31|"),
                                                     QStringLiteral("VK2XX|3525.5|G4ABC|CW up 1|2025-12-31 23:59|"),
                                                     QStringLiteral("OH2AB|1296000.0|N0CALL|time?|2026-12-17 12:30|")};
        QTest::newRow("1 January: 31 Dec is last year's")
            << "2027-01-01 00:10"
            << QStringList {QStringLiteral("K1ABC|14025.0|DL1ABC|TNX QSO|2026-12-14 12:00|"),
                            QStringLiteral("JA1XYZ|7074.0|W3LPL|FT8 -12 dB|2026-12-17 09:31|"),
                            QStringLiteral("VK2XX|3525.5|G4ABC|CW up 1|2026-12-31 23:59|"),
                            QStringLiteral("OH2AB|1296000.0|N0CALL|time?|2027-01-01 00:10|")};
    }

    void webFixture()
    {
        QFETCH(QString, stNow);
        QFETCH(QStringList, want);
        QStringList got;
        // The list returned by the parser is a temporary, but the range-based loop keeps it alive
        // until its end.
        for (const CKovDxData &d : parseWebSpots(fixture("web.html"), utc(stNow))) {
            QCOMPARE(d.m_dxQSOSource, int(DxSourceWeb));
            got << fields(d);
        }
        QCOMPARE(got, want);
    }

    // The block between the tags, in any letter case; without "<pre>" from
    // the fifth character; without either tag to the end; an empty page
    // gives nothing.
    void webBlock_data()
    {
        QTest::addColumn<QString>("stPage");
        QTest::addColumn<int>("nSpots");
        const QString stLine = QStringLiteral("DL1ABC 14025.0 K1ABC      TNX                           1200 14 Dec");
        // The line is repeated behind the closing tag, so a count of 2 would mean that the parser
        // read past the block. The tags differ in letter case to show that this does not matter.
        QTest::newRow("tags") << "<pre>\n" + stLine + "\n</PRE>\n" + stLine << 1;
        QTest::newRow("no <pre>") << "12345" + stLine + "\n" + stLine + "</pre>" << 2;
        QTest::newRow("neither tag") << "12345" + stLine + "\n" + stLine << 2;
        // An empty page is shorter than the characters skipped when there is no opening tag, so
        // the start must not lie beyond the end.
        QTest::newRow("empty page") << QString() << 0;
    }

    void webBlock()
    {
        QFETCH(QString, stPage);
        QFETCH(int, nSpots);
        QCOMPARE(parseWebSpots(stPage, kNow).size(), nSpots);
    }

    // Mode and band before storing: a mode word of the comment through the
    // submode map, else the band plan's mode, else "NONE".
    void modeAndBand_data()
    {
        QTest::addColumn<double>("dFq");
        QTest::addColumn<QString>("stMode");
        QTest::addColumn<QString>("stComment");
        // The expected text is mode, band and, as 0 or 1, whether the mode came from the band
        // plan.
        QTest::addColumn<QString>("stWant");
        // 14074 lies in the DIGI row, yet the word in the comment wins, even in small letters, and
        // the flag stays 0.
        QTest::newRow("FT8 in the comment") << 14074.0 << ""
                                            << "ft8 -12 dB"
                                            << "FT8|20m|0";
        QTest::newRow("PSK63 maps to PSK") << 14075.0 << ""
                                           << "cq PSK63"
                                           << "PSK|20m|0";
        // Both the CW and the ALL row contain 14025; the row with the specific mode is the one
        // used.
        QTest::newRow("band plan mode") << 14025.0 << ""
                                        << "tnx qso"
                                        << "CW|20m|1";
        // With no narrower row, the word ALL itself becomes the mode and counts as taken from the
        // band plan.
        QTest::newRow("only the ALL row") << 7030.0 << ""
                                          << "tnx"
                                          << "ALL|40m|1";
        QTest::newRow("outside every band") << 50313.0 << ""
                                            << "tnx"
                                            << "NONE||0";
        // A mode already set is left alone even when the comment names another one. The band is
        // still filled in from the frequency.
        QTest::newRow("mode given stays") << 14025.0 << "RTTY"
                                          << "FT8"
                                          << "RTTY|20m|0";
    }

    void modeAndBand()
    {
        QFETCH(double, dFq);
        QFETCH(QString, stMode);
        QFETCH(QString, stComment);
        QFETCH(QString, stWant);
        CKovDxData d;
        d.m_iFq = dFq;
        d.m_stMode = stMode;
        CDxSpotterData s;
        s.m_stCallSpotter = QStringLiteral("DL1ABC");
        s.m_stInfo = stComment;
        // The comment belongs to the spotter and not to the spot, so without this the mode search
        // would have no text to look at.
        d.addSpotter(s);
        completeSpotModeAndBand(d);
        // The two-argument form fills %1 and %2 in one pass, so a percent sign in the mode could
        // not be taken for a placeholder.
        QCOMPARE(QStringLiteral("%1|%2|%3").arg(d.m_stMode, d.m_stBand).arg(int(d.m_bModeByBandPlan)), stWant);
    }

    // Stored: received now, the store's id written back, the spot found
    // in the store with its band.
    void storeSpotStamps()
    {
        CKovDxDataContainer store;
        QList<CKovDxData> spots = parseTelnetSpot(fixture("telnet.txt"), kNow);
        QVERIFY(!spots.isEmpty());
        // A reference and not a copy, because storeSpot writes the id and the receive time back
        // into the spot it is given.
        CKovDxData &spot = spots.first();
        const QDateTime received = QDateTime::currentDateTimeUtc();
        const int iId = storeSpot(spot, store, received);
        QVERIFY(iId >= 0);
        QCOMPARE(spot.m_IDdata, iId);
        QCOMPARE(spot.m_timeReceived, received);
        const QList<CKovDxData> stored = store.getDxDataList(0, 0, 0, false);
        QCOMPARE(stored.size(), 1);
        QCOMPARE(stored.first().m_stCall, QStringLiteral("K1ABC"));
        // The line itself has no mode or band, and its comment "TNX QSO" names no mode. 20m and CW
        // therefore have to come from the band rows at 14025, completed before the spot went into
        // the store.
        QCOMPARE(stored.first().m_stBand, QStringLiteral("20m"));
        QCOMPARE(stored.first().m_stMode, QStringLiteral("CW"));
    }

    // Received bytes: UTF-8 when valid, else Latin-1 text.
    void decodeLines_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("stWant");
        QTest::newRow("ascii") << QByteArray("DX de") << "DX de";
        QTest::newRow("utf-8") << QByteArray("J\xc3\xbcrgen") << QString::fromUtf8("J\xc3\xbcrgen");
        // The byte fc cannot occur in UTF-8, so the line is read as Latin-1, where it is the
        // letter ü. The expected text is the same as in the row above.
        QTest::newRow("latin-1") << QByteArray("J\xfcrgen") << QString::fromUtf8("J\xc3\xbcrgen");
        // The last byte opens a two-byte sequence that never ends. The line is then read as
        // Latin-1 as a whole, which turns c3 into the character U+00C3, written c3 83 in UTF-8.
        QTest::newRow("cut sequence") << QByteArray("ab\xc3") << QString::fromUtf8("ab\xc3\x83");
    }

    void decodeLines()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, stWant);
        QCOMPARE(decodeSpotLine(bytes), stWant);
    }
};

// The parsers need no window system, so a core application without a GUI is enough.
QTEST_GUILESS_MAIN(TestSpotParse)
#include "tst_spotparse.moc"
