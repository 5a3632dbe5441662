/*
 * Checks conversion between Maidenhead locators and coordinates, distance and bearing, and the
 * validation of locators, callsigns and signal reports, by comparing results with fixed tables or
 * with figures computed here. Qt Test runs the private slots in order of declaration; a slot with
 * a matching `_data` slot runs once per row of that table and fetches its columns by name. Two
 * tests draw random locators from generators with fixed seeds, so a failure can be repeated. They
 * rely on `locatorToGrid` to turn those locators into positions, so an error there can show up in
 * several tests at once.
 */
#include "country/locator.h"
#include "country/resolver.h"

#include <QRandomGenerator>
#include <QtTest>

#include <cmath>

namespace {

// The earth radius the program's distances imply: one degree of arc is
// 60 nautical miles of 1.855331537 km.
const double kRadiusKm = 60.0 * 1.855331537 * 180.0 / M_PI;

// Independent great-circle figures: haversine distance and the atan2 form
// of the initial bearing.
void haversine(double dLat1, double dLon1, double dLat2, double dLon2, double &dKm, double &dBearing)
{
    const double f1 = dLat1 * M_PI / 180.0;
    const double f2 = dLat2 * M_PI / 180.0;
    const double dF = f2 - f1;
    const double dL = (dLon2 - dLon1) * M_PI / 180.0;
    const double h =
        std::sin(dF / 2) * std::sin(dF / 2) + std::cos(f1) * std::cos(f2) * std::sin(dL / 2) * std::sin(dL / 2);
    // Near the antipode, rounding can lift the root slightly above 1, where asin returns NaN; the
    // min keeps the argument in its domain.
    dKm = 2.0 * kRadiusKm * std::asin(std::min(1.0, std::sqrt(h)));
    const double y = std::sin(dL) * std::cos(f2);
    const double x = std::cos(f1) * std::sin(f2) - std::sin(f1) * std::cos(f2) * std::cos(dL);
    // atan2 yields -180 to 180 degrees. Adding 360 and taking the remainder maps that to 0 up to
    // 360, so -90 becomes 270 and 90 stays 90.
    dBearing = std::fmod(std::atan2(y, x) * 180.0 / M_PI + 360.0, 360.0);
}

// Builds a six-character locator that is valid by construction. The upper limit of `bounded` is
// exclusive, so the letters run A to R for the field and A to X for the subsquare, and the digits
// 0 to 9.
QString randomLocator(QRandomGenerator &rng)
{
    QString st;
    st += QChar('A' + int(rng.bounded(18)));
    st += QChar('A' + int(rng.bounded(18)));
    st += QChar('0' + int(rng.bounded(10)));
    st += QChar('0' + int(rng.bounded(10)));
    st += QChar('A' + int(rng.bounded(24)));
    st += QChar('A' + int(rng.bounded(24)));
    return st;
}

} // namespace

class TstLocator : public QObject
{
    Q_OBJECT
private slots:
    void toGrid_data();
    void toGrid();
    void fromLatLon_data();
    void fromLatLon();
    void fromDmsRanges_data();
    void fromDmsRanges();
    void roundTrip();
    void randomPairsAgainstHaversine();
    void bearingEdgeCases();
    void validLocator_data();
    void validLocator();
    void wpx_data();
    void wpx();
    void validCall_data();
    void validCall();
    void validCallCachedAgrees();
    void scrambledBlockList();
    void rst_data();
    void rst();
};

void TstLocator::toGrid_data()
{
    // Column names and types must match the QFETCH lines in the test of the same name, otherwise
    // the test aborts at run time.
    QTest::addColumn<QString>("locator");
    QTest::addColumn<double>("lat");
    QTest::addColumn<double>("lon");
    QTest::addColumn<int>("level");
    // A four-character locator gives level 1 and the centre of its square. J and O put the field
    // corner at 0 E, 50 N, the digits add 4 and 2 degrees, and half a square adds 1 and 0.5,
    // giving 52.5 N, 5 E.
    QTest::newRow("JO22 centre") << "JO22" << 52.5 << 5.0 << 1;
    // With two characters the level is 2 and the position is the middle of a field 20 degrees wide
    // and 10 high.
    QTest::newRow("JO field centre") << "JO" << 55.0 << 10.0 << 2;
    // Six characters give level 0 and, unlike the shorter forms, the south-west corner instead of
    // the centre. The round-trip test depends on this.
    QTest::newRow("JO22AA corner") << "JO22AA" << 52.0 << 4.0 << 0;
    QTest::newRow("lower case") << "jo22aa" << 52.0 << 4.0 << 0;
    QTest::newRow("JJ00AA") << "JJ00AA" << 0.0 << 0.0 << 0;
    QTest::newRow("AA00AA") << "AA00AA" << -90.0 << -180.0 << 0;
    // The last subsquare: X is index 23, worth 23 steps of 2.5 minutes in latitude (23/24 degree)
    // and 23 steps of 5 minutes in longitude (23/12 degrees).
    QTest::newRow("RR99XX") << "RR99XX" << 89.0 + 23.0 / 24.0 << 178.0 + 23.0 / 12.0 << 0;
    QTest::newRow("JO62") << "JO62" << 52.5 << 13.0 << 1;
    // Level 3 marks text that is no usable locator. The zero coordinates in these rows are fillers
    // that the test does not compare.
    QTest::newRow("three characters") << "JO2" << 0.0 << 0.0 << 3;
    QTest::newRow("field letter S") << "JS22" << 0.0 << 0.0 << 3;
    QTest::newRow("subsquare letter Y") << "JO22AY" << 0.0 << 0.0 << 3;
    QTest::newRow("square not digits") << "JOAA" << 0.0 << 0.0 << 3;
    QTest::newRow("empty") << "" << 0.0 << 0.0 << 3;
    QTest::newRow("eight characters") << "JO22AA11" << 0.0 << 0.0 << 3;
}

void TstLocator::toGrid()
{
    QFETCH(QString, locator);
    QFETCH(double, lat);
    QFETCH(double, lon);
    QFETCH(int, level);
    const GridPosition g = locatorToGrid(locator);
    QCOMPARE(int(g.cLevel), level);
    if (level < 3) {
        // An absolute tolerance is used because QCOMPARE compares doubles relatively, which would
        // reject even a tiny rounding error where the expected value is 0.
        QVERIFY(std::fabs(g.dLat - lat) < 1e-9);
        QVERIFY(std::fabs(g.dLon - lon) < 1e-9);
    }
}

void TstLocator::fromLatLon_data()
{
    QTest::addColumn<double>("lat");
    QTest::addColumn<double>("lon");
    QTest::addColumn<QString>("locator");
    // Expected values from an independent computation of the Maidenhead grid.
    QTest::newRow("52 N 4 E") << 52.0 << 4.0 << "JO22AA";
    QTest::newRow("origin") << 0.0 << 0.0 << "JJ00AA";
    // Worked through: longitude 331.2093 from the west edge gives Q, 5 and O; latitude 56.1312
    // from the south pole gives F, 6 and D.
    QTest::newRow("Sydney") << -33.8688 << 151.2093 << "QF56OD";
    QTest::newRow("New York") << 40.7128 << -74.006 << "FN20XR";
    QTest::newRow("London") << 51.5074 << -0.1278 << "IO91WM";
    QTest::newRow("Ushuaia") << -54.8 << -68.3 << "FD55UE";
    QTest::newRow("Reykjavik") << 64.1466 << -21.9426 << "HP94AD";
    QTest::newRow("Tokyo") << 35.6762 << 139.6503 << "PM95TQ";
    // 90 N would need field index (90 + 90) / 10 = 18, one past R, so the result is an empty
    // string. Longitude 180 is out of range in the same way.
    QTest::newRow("latitude 90") << 90.0 << 10.0 << "";
    QTest::newRow("longitude 180") << 10.0 << 180.0 << "";
    // The western limit is refused too, although AA00AA decodes to exactly this longitude. A
    // corner in that column therefore does not convert back.
    QTest::newRow("longitude -180") << 10.0 << -180.0 << "";
}

void TstLocator::fromLatLon()
{
    QFETCH(double, lat);
    QFETCH(double, lon);
    QFETCH(QString, locator);
    QCOMPARE(locatorFromLatLon(lat, lon), locator);
}

void TstLocator::fromDmsRanges_data()
{
    QTest::addColumn<QList<int>>("dms");
    QTest::addColumn<QString>("locator");
    // The list holds degrees, minutes and seconds of longitude first, then of latitude. The two
    // true flags in the call select east and north.
    QTest::newRow("4 E 52 N") << QList<int> {4, 0, 0, 52, 0, 0} << "JO22AA";
    QTest::newRow("lon 179 59 59") << QList<int> {179, 59, 59, 0, 0, 0} << "RJ90XA";
    QTest::newRow("lon degrees 180") << QList<int> {180, 0, 0, 0, 0, 0} << "";
    QTest::newRow("lat degrees 90") << QList<int> {0, 0, 0, 90, 0, 0} << "";
    // Minutes and seconds stop at 59; 60 is refused and not carried into the next unit.
    QTest::newRow("minutes 60") << QList<int> {4, 60, 0, 52, 0, 0} << "";
    QTest::newRow("seconds 60") << QList<int> {4, 0, 0, 52, 0, 60} << "";
    QTest::newRow("negative minutes") << QList<int> {4, -1, 0, 52, 0, 0} << "";
    // The hemisphere comes from the flags, so a negative number of degrees is an error and not a
    // way to write west.
    QTest::newRow("negative degrees") << QList<int> {-4, 0, 0, 52, 0, 0} << "";
}

void TstLocator::fromDmsRanges()
{
    QFETCH(QList<int>, dms);
    QFETCH(QString, locator);
    QCOMPARE(locatorFromDms(dms[0], dms[1], dms[2], true, dms[3], dms[4], dms[5], true), locator);
}

// The centre of every subsquare converts back to its own locator.
void TstLocator::roundTrip()
{
    QRandomGenerator rng(4711);
    for (int i = 0; i < 2000; ++i) {
        const QString st = randomLocator(rng);
        const GridPosition g = locatorToGrid(st);
        QCOMPARE(int(g.cLevel), 0);
        // Moves from the corner to the middle by half a subsquare, 1.25 minutes north and 2.5
        // minutes east. On the corner itself, rounding could tip the result into a neighbouring
        // subsquare.
        const QString stBack = locatorFromLatLon(g.dLat + 1.25 / 60.0, g.dLon + 2.5 / 60.0);
        QCOMPARE(stBack, st);
    }
}

// Bearing and distance of 1,000 random locator pairs agree with the
// haversine figures within 0.1 degree and 0.5 km. Pairs closer than 1 km or
// within 1 km of the antipode (no defined bearing) and home positions within
// a degree of a pole are drawn again.
void TstLocator::randomPairsAgainstHaversine()
{
    QRandomGenerator rng(20260502);
    int iPairs = 0;
    double dWorstKm = 0.0;
    double dWorstDeg = 0.0;
    while (iPairs < 1000) {
        const GridPosition a = locatorToGrid(randomLocator(rng));
        const GridPosition b = locatorToGrid(randomLocator(rng));
        double dKm = 0.0;
        double dBearing = 0.0;
        haversine(a.dLat, a.dLon, b.dLat, b.dLon, dKm, dBearing);
        // Skipped draws leave `iPairs` unchanged, so the loop runs until 1000 pairs have really
        // been compared. Only the home latitude matters here, because near a pole a tiny shift of
        // the starting point swings the bearing widely.
        if (std::fabs(a.dLat) > 89.0 || dKm < 1.0 || dKm > M_PI * kRadiusKm - 1.0)
            continue;
        // Starting at -1, which is no valid distance or azimuth, exposes an output that was not
        // written.
        double dDistance = -1.0;
        double dAzimuth = -1.0;
        const double dResult = bearingDistance(a, b, &dDistance, &dAzimuth);
        QCOMPARE(dResult, dAzimuth);
        double dDiff = std::fabs(dAzimuth - dBearing);
        // Takes the shorter way round the circle: 359.95 against 0.02 differs by 359.93 at first,
        // then by 0.07.
        dDiff = std::min(dDiff, 360.0 - dDiff);
        dWorstKm = std::max(dWorstKm, std::fabs(dDistance - dKm));
        dWorstDeg = std::max(dWorstDeg, dDiff);
        QVERIFY2(std::fabs(dDistance - dKm) < 0.5, qPrintable(QStringLiteral("%1 km vs %2").arg(dDistance).arg(dKm)));
        QVERIFY2(dDiff < 0.1, qPrintable(QStringLiteral("%1 deg vs %2").arg(dAzimuth).arg(dBearing)));
        // The small allowance at the top accepts an azimuth that rounding has brought to 360.
        QVERIFY(dAzimuth >= 0.0 && dAzimuth < 360.0 + 1e-9);
        ++iPairs;
    }
    qInfo("1000 pairs: worst distance difference %.6f km, worst azimuth difference %.6f deg", dWorstKm, dWorstDeg);
}

void TstLocator::bearingEdgeCases()
{
    GridPosition a;
    a.dLat = 48.123456789;
    a.dLon = 11.987654321;
    double dKm = -1.0;
    // Two identical positions have no defined bearing, so the result only has to be a number,
    // while the distance must come out as 0.
    const double dAz = bearingDistance(a, a, &dKm);
    QVERIFY(!std::isnan(dAz));
    QCOMPARE(dKm, 0.0);
    // Antipodes: half the circumference.
    GridPosition b;
    b.dLat = -a.dLat;
    b.dLon = a.dLon - 180.0;
    // The returned bearing is ignored, since every direction leads to the antipode. The expected
    // distance is 180 degrees of arc, about 20037.6 km.
    bearingDistance(a, b, &dKm);
    QVERIFY(std::fabs(dKm - M_PI * kRadiusKm) < 0.01);
    // Across the date line the short way round is taken.
    GridPosition c;
    c.dLat = 0.0;
    c.dLon = 179.5;
    GridPosition d;
    d.dLat = 0.0;
    d.dLon = -179.5;
    double dAzimuth = 0.0;
    bearingDistance(c, d, &dKm, &dAzimuth);
    // The points are one degree apart on the equator, 60 * 1.855331537 = 111.3199 km. Plain
    // subtraction of the longitudes would give 359 degrees and a westward course.
    QVERIFY(std::fabs(dKm - 111.3199) < 0.01);
    QVERIFY(std::fabs(dAzimuth - 90.0) < 1e-6);
    // Optional outputs may be absent.
    QVERIFY(std::fabs(bearingDistance(d, c) - 270.0) < 1e-6);
}

void TstLocator::validLocator_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    // `isValidLocator` edits the text it is given, so this column holds what must be left in it
    // after the call.
    QTest::addColumn<QString>("after");
    QTest::newRow("JO22") << "JO22" << true << "JO22";
    QTest::newRow("JO22AA") << "JO22AA" << true << "JO22AA";
    QTest::newRow("lower case") << "jo22ax" << true << "jo22ax";
    QTest::newRow("cut at dash") << "JO22-OA" << true << "JO22";
    QTest::newRow("cut at comma") << "JO22AA,xyz" << true << "JO22AA";
    // Cutting at the dash would leave only three characters; the check fails and the text stays as
    // it was.
    QTest::newRow("short with dash") << "JO2-" << false << "JO2-";
    QTest::newRow("blanks trimmed") << "  JO22AA " << true << "JO22AA";
    QTest::newRow("subsquare Y") << "JO22AY" << false << "JO22AY";
    QTest::newRow("field S") << "SO22" << false << "SO22";
    // The second character is the digit zero, not the letter O.
    QTest::newRow("digits misplaced") << "J022AA" << false << "J022AA";
    QTest::newRow("five characters") << "JO22A" << false << "JO22A";
    QTest::newRow("empty") << "" << false << "";
}

void TstLocator::validLocator()
{
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QFETCH(QString, after);
    // This call must come before the next comparison, because it trims or shortens the fetched
    // local copy.
    QCOMPARE(isValidLocator(text), valid);
    QCOMPARE(text, after);
}

void TstLocator::wpx_data()
{
    QTest::addColumn<QString>("call");
    QTest::addColumn<QString>("prefix");
    QTest::newRow("DL1ABC") << "DL1ABC"
                            << "DL1";
    QTest::newRow("2E0ABC") << "2E0ABC"
                            << "2E0";
    // Without a digit the prefix is the first two letters plus a 0, which also turns PA into PA0
    // below.
    QTest::newRow("all letters") << "RAEM"
                                 << "RA0";
    QTest::newRow("two digits") << "DL10ABC"
                                << "DL10";
    // A single digit after the slash replaces the digit of the prefix, so K1 becomes K4.
    QTest::newRow("K1ABC/4") << "K1ABC/4"
                             << "K4";
    QTest::newRow("PA/DL1ABC") << "PA/DL1ABC"
                               << "PA0";
    QTest::newRow("DL1ABC/P") << "DL1ABC/P"
                              << "DL1";
    QTest::newRow("DL1ABC/QRP") << "DL1ABC/QRP"
                                << "DL1";
    // Of two full parts the shorter one supplies the prefix: HB9 has three characters, DL1ABC six.
    QTest::newRow("shorter part after slash") << "DL1ABC/HB9"
                                              << "HB9";
    // VP2E is the shorter part, and its prefix ends at the digit, which drops the E.
    QTest::newRow("VP2E/K1ABC") << "VP2E/K1ABC"
                                << "VP2";
    QTest::newRow("one-letter part with digit") << "K/4"
                                                << "K4";
    QTest::newRow("prefix too short for the digit") << "-A/4"
                                                    << "";
    QTest::newRow("empty") << ""
                           << "";
}

void TstLocator::wpx()
{
    QFETCH(QString, call);
    QFETCH(QString, prefix);
    QCOMPARE(wpxPrefix(call), prefix);
}

void TstLocator::validCall_data()
{
    QTest::addColumn<QString>("call");
    QTest::addColumn<bool>("valid");
    QTest::newRow("DL1ABC") << "DL1ABC" << true;
    QTest::newRow("K1A") << "K1A" << true;
    QTest::newRow("2E0ABC") << "2E0ABC" << true;
    // Three letters after the digit are the limit, as the first row shows; a fourth makes the call
    // invalid.
    QTest::newRow("four-letter suffix") << "DL1ABCD" << false;
    QTest::newRow("ends in a digit") << "DL1" << false;
    QTest::newRow("four leading letters") << "ABCD1A" << false;
    // Accepted as an exception although it has no digit; ordinary letters-only text such as ABC is
    // refused.
    QTest::newRow("historic call") << "KDKA" << true;
    QTest::newRow("letters only") << "ABC" << false;
    QTest::newRow("leading slash") << "/DL1ABC" << false;
    QTest::newRow("trailing slash") << "DL1ABC/" << false;
    QTest::newRow("/P") << "DL1ABC/P" << true;
    QTest::newRow("/4") << "DL1ABC/4" << true;
    QTest::newRow("/QRP") << "DL1ABC/QRP" << true;
    QTest::newRow("prefix before") << "DL/K1ABC" << true;
    QTest::newRow("prefix after") << "K1ABC/DL" << true;
    QTest::newRow("prefix before and /P") << "DL/K1ABC/P" << true;
    // A lone digit after the slash is fine, a longer run of digits is not, yet letters followed by
    // digits pass in the next row.
    QTest::newRow("digits after slash") << "DL1ABC/12345" << false;
    QTest::newRow("prefix-like part after slash") << "DL1ABC/XYZ12" << true;
    QTest::newRow("bad last character") << "DL1ABC/-" << false;
    QTest::newRow("too short") << "K1" << false;
    QTest::newRow("no suffix") << "DL12" << false;
}

void TstLocator::validCall()
{
    QFETCH(QString, call);
    QFETCH(bool, valid);
    QCOMPARE(isValidCallsign(call), valid);
}

void TstLocator::validCallCachedAgrees()
{
    const QStringList l = {QStringLiteral("DL1ABC"), QStringLiteral("DL1ABCD"), QStringLiteral("DL/K1ABC/P"),
                           QStringLiteral("KDKA"), QStringLiteral("/X")};
    // The second round asks for the same calls again, so remembered answers, for valid and invalid
    // calls alike, are compared as well.
    for (int round = 0; round < 2; ++round) {
        for (const QString &st : l)
            QCOMPARE(isValidCallCached(st), isValidCallsign(st));
    }
}

void TstLocator::scrambledBlockList()
{
    // Entries are stored XORed with the mask, so applying it again restores them: X is 0x58 and is
    // stored as 0x02.
    const quint8 cMask = 0x5A;
    QByteArray ba;
    for (char c : QByteArray("XX1XX"))
        ba.append(char(quint8(c) ^ cMask));
    // A zero byte ends each entry, and 0 XOR the mask is the mask itself.
    ba.append(char(cMask));
    for (char c : QByteArray("YY1YY"))
        ba.append(char(quint8(c) ^ cMask));
    ba.append(char(cMask));
    QVERIFY(country_detail::beginsWithFirstScrambledEntry(ba, cMask, QStringLiteral("XX1XX")));
    // The entry acts as a prefix, so a longer call that starts with it matches, while the shorter
    // XX1X below does not.
    QVERIFY(country_detail::beginsWithFirstScrambledEntry(ba, cMask, QStringLiteral("XX1XXA")));
    QVERIFY(!country_detail::beginsWithFirstScrambledEntry(ba, cMask, QStringLiteral("XX1X")));
    // Only the first entry is consulted; the second one in the list must have no effect.
    QVERIFY(!country_detail::beginsWithFirstScrambledEntry(ba, cMask, QStringLiteral("YY1YY")));
    // Here the first entry is empty. Since an empty text is a prefix of any call, it has to be
    // excluded or it would match them all.
    QVERIFY(
        !country_detail::beginsWithFirstScrambledEntry(QByteArray(1, char(cMask)), cMask, QStringLiteral("DL1ABC")));
    // The built-in list blocks no ordinary call.
    QVERIFY(!isBlockedCall(QStringLiteral("DL1ABC")));
}

void TstLocator::rst_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::newRow("599") << "599" << true;
    QTest::newRow("111") << "111" << true;
    QTest::newRow("339") << "339" << true;
    // The first digit may be at most 5, and the next row shows that a 0 in last place is refused.
    QTest::newRow("600") << "600" << false;
    QTest::newRow("110") << "110" << false;
    QTest::newRow("59") << "59" << false;
    QTest::newRow("5x9") << "5x9" << false;
    // Three characters that a number conversion would accept as 59, so each character has to be
    // checked as a digit.
    QTest::newRow("+59") << "+59" << false;
    QTest::newRow("5999") << "5999" << false;
}

void TstLocator::rst()
{
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QCOMPARE(isRstText(text), valid);
}

// Supplies a main function with a QCoreApplication, so no display is needed. The moc file is
// included after it because the class with Q_OBJECT is defined in this source file and must be
// known first.
QTEST_GUILESS_MAIN(TstLocator)
#include "tst_locator.moc"
