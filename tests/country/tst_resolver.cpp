/*
 * Checks how a call sign is resolved to a country record, running look-ups against both the
 * shipped country file and small test files with known answers. The tests share state that
 * outlives a single look-up: the loaded tables, the cache of finished records and the home
 * position. Tests that resolve calls therefore load their own files first, and init() puts the
 * home position back. Several cache tests move the home position between two look-ups of one call:
 * an unchanged distance shows a cached record, a changed one a fresh computation. Functions ending
 * in _data supply the rows for the test of the same name.
 */
#include "countrytest.h"

#include "country/countrylist.h"
#include "country/dxcccodes.h"
#include "country/dxccdatabase.h"
#include "country/resolver.h"

#include <QtTest>

#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

namespace {

QString countryOf(const QString &stCall)
{
    QString st;
    if (lookupDxcc(stCall, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                   nullptr, nullptr, nullptr, &st)
        < 0)
        return QStringLiteral("<none>");
    return st;
}

QString matchedKeyOf(const QString &stCall)
{
    QString stKey = QStringLiteral("<none>");
    dxccEntityOfCall(stCall, stKey);
    return stKey;
}

// Reads one call per line from the master list. A file that cannot be opened gives an empty list
// instead of an error, so callers must check the number of calls or comparisons; otherwise their
// loops would pass without testing anything.
QStringList masterCalls()
{
    QStringList l;
    QFile f(countryData(QStringLiteral("master.scp")));
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return l;
    while (!f.atEnd()) {
        const QString st = QString::fromLatin1(f.readLine()).trimmed();
        // Blank lines and "#" comment lines are not calls and would distort the resolved share
        // computed in masterCallList().
        if (!st.isEmpty() && !st.startsWith(QLatin1Char('#')))
            l.append(st);
    }
    return l;
}

} // namespace

// Qt Test runs the private slots in the order they are declared, and pairs each test with the slot
// of the same name plus _data. init() and cleanupTestCase() are names it treats specially, so
// renaming either would silently turn it into an ordinary test.
class TstResolver : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanupTestCase();

    void realCalls_data();
    void realCalls();
    void masterCallList();
    void longestKeyOfEveryMasterCall();
    void countryNamesAgainstCodeTable();

    void slashRules_data();
    void slashRules();
    void exceptionsAndDomains_data();
    void exceptionsAndDomains();
    void onlyRequestedOutputs();
    void failedLookupIsCached();
    void gridPositionReplacesCachedRecord();
    void cacheKeepsOldBearingUntilCleared();
    void cacheDropsCallsNotInUse();
    void uncachedRecordIsTheCachedOne();
    void uncachedLookupLeavesTheCache();
    void bearingTextOfACachedCall();
    void bearingTexts_data();
    void bearingTexts();
    void nearIdenticalPointsGiveZero();
    void resultRecordCopies();

    void isPrefixLike_data();
    void isPrefixLike();
    void matchCallPattern_data();
    void matchCallPattern();

    void concurrentLookups();
};

// Runs before every test function and before every data row. Without it, a home position set by
// one test would change the distances and bearings of the next. It loads no tables; a test that
// resolves calls has to do that itself.
void TstResolver::init()
{
    setHomePosition(0.0, 0.0);
}

// Runs once after the last test and drops the tables that the last loadSequence() left behind.
void TstResolver::cleanupTestCase()
{
    clearDxccTables();
}

void TstResolver::realCalls_data()
{
    QTest::addColumn<QString>("call");
    QTest::addColumn<QString>("country");
    QTest::addColumn<QString>("dxccPfx");
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("waz");
    QTest::addColumn<int>("itu");
    QTest::addColumn<QString>("continent");
    // Known answers of Debian's cty.dat (hamradio-files 20230502).
    QTest::newRow("DL1ABC") << "DL1ABC"
                            << "Fed. Rep. of Germany"
                            << "DL" << 230 << 14 << 28 << "EU";
    // A lower-case call resolves like the upper-case one, but realCalls() also expects sCall to
    // hold the text exactly as it was passed in.
    QTest::newRow("dl1abc lower case") << "dl1abc"
                                       << "Fed. Rep. of Germany"
                                       << "DL" << 230 << 14 << 28 << "EU";
    QTest::newRow("DL/K1ABC") << "DL/K1ABC"
                              << "Fed. Rep. of Germany"
                              << "DL" << 230 << 14 << 28 << "EU";
    QTest::newRow("DL1ABC/MM") << "DL1ABC/MM"
                               << "Fed. Rep. of Germany"
                               << "DL" << 230 << 14 << 28 << "EU";
    QTest::newRow("DL1ABC!") << "DL1ABC!"
                             << "Fed. Rep. of Germany"
                             << "DL" << 230 << 14 << 28 << "EU";
    // The file spells the country "United States of America", the table
    // "United States": the alias gives code 291.
    QTest::newRow("K1ABC") << "K1ABC"
                           << "United States of America"
                           << "K" << 291 << 5 << 8 << "NA";
    QTest::newRow("K1ABC/P") << "K1ABC/P"
                             << "United States of America"
                             << "K" << 291 << 5 << 8 << "NA";
    QTest::newRow("AA0 zone override") << "AA0ABC"
                                       << "United States of America"
                                       << "K" << 291 << 4 << 7 << "NA";
    QTest::newRow("KH6ABC") << "KH6ABC"
                            << "Hawaii"
                            << "KH6" << 110 << 31 << 61 << "OC";
    // The part after the slash decides here, as the part before it does in DL/K1ABC: the
    // prefix-like part wins over the full call, whichever side it stands on.
    QTest::newRow("K1ABC/KH6") << "K1ABC/KH6"
                               << "Hawaii"
                               << "KH6" << 110 << 31 << 61 << "OC";
    QTest::newRow("VP2EAB") << "VP2EAB"
                            << "Anguilla"
                            << "VP2E" << 12 << 8 << 11 << "NA";
    QTest::newRow("KG4AB stays") << "KG4AB"
                                 << "Guantanamo Bay"
                                 << "KG4" << 105 << 8 << 11 << "NA";
    // With KG4 the length decides. KG4AB has five characters and stays Guantanamo Bay, while
    // KG4ABC has six and is looked up as K4ABC, which gives code 291 instead of 105.
    QTest::newRow("KG4ABC is K4ABC") << "KG4ABC"
                                     << "United States of America"
                                     << "K" << 291 << 5 << 8 << "NA";
    QTest::newRow("exact key with slash") << "W1AW/KG4"
                                          << "Guantanamo Bay"
                                          << "KG4" << 105 << 8 << 11 << "NA";
    QTest::newRow("G4ABC") << "G4ABC"
                           << "England"
                           << "G" << 223 << 14 << 27 << "EU";
    QTest::newRow("2E0ABC") << "2E0ABC"
                            << "England"
                            << "G" << 223 << 14 << 27 << "EU";
    QTest::newRow("F/DL1ABC") << "F/DL1ABC"
                              << "France"
                              << "F" << 227 << 14 << 27 << "EU";
    QTest::newRow("JA1ABC") << "JA1ABC"
                            << "Japan"
                            << "JA" << 339 << 25 << 45 << "AS";
    QTest::newRow("UA9ABC") << "UA9ABC"
                            << "Asiatic Russia"
                            << "UA9" << 15 << 17 << 30 << "AS";
    QTest::newRow("VE1ABC") << "VE1ABC"
                            << "Canada"
                            << "VE" << 1 << 5 << 9 << "NA";
}

void TstResolver::realCalls()
{
    QFETCH(QString, call);
    QFETCH(QString, country);
    QFETCH(QString, dxccPfx);
    QFETCH(int, code);
    QFETCH(int, waz);
    QFETCH(int, itu);
    QFETCH(QString, continent);
    // Loaded again for each row, so a row does not depend on the tables or records of the one
    // before.
    loadSequence({shippedCtyPath()});
    CDxccInfo info;
    QVERIFY(lookupDxccInfo(call, info) >= 0);
    QCOMPARE(info.CountryName, country);
    QCOMPARE(info.DxccPfx, dxccPfx);
    QCOMPARE(info.CountryIdx, code);
    QCOMPARE(info.Waz, waz);
    QCOMPARE(info.Itu, itu);
    QCOMPARE(info.Continent, continent);
    QCOMPARE(info.sCall, call);
    // Goes the other way, from the index in the record back to the name, so the index and the name
    // in one record must belong to the same entity.
    QCOMPARE(countryNameByPrefixIndex(info.prefixIndex), country);
}

// At least 99% of the master call list resolve with the shipped file.
void TstResolver::masterCallList()
{
    loadSequence({shippedCtyPath()});
    const QStringList lCalls = masterCalls();
    // Catches a missing or truncated list before the loop, and keeps the division below from
    // having a zero divisor.
    QVERIFY(lCalls.size() > 80000);
    int iResolved = 0;
    QStringList lUnresolved;
    for (const QString &st : lCalls) {
        qint32 iCountry = 0;
        QString stName;
        // A call counts as resolved only if it has both a valid index and a country name; an entry
        // with an empty name would otherwise raise the share.
        if (lookupDxcc(st, nullptr, &iCountry, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                       nullptr, nullptr, nullptr, &stName)
                >= 0
            && !stName.isEmpty())
            ++iResolved;
        else if (lUnresolved.size() < 20)
            lUnresolved.append(st);
    }
    const double dShare = double(iResolved) / lCalls.size();
    qInfo("master call list: %d of %d resolved (%.3f%%); first unresolved: %s", iResolved, int(lCalls.size()),
          dShare * 100.0, qPrintable(lUnresolved.join(QLatin1Char(' '))));
    QVERIFY(dShare >= 0.99);
}

// The key search skips lengths that the index rules out; over the whole
// master call list (plain calls, and the same in lower case and with a
// suffix) it finds what trying every length from the longest down finds:
// the longest key that starts the call, an exact key only for the whole call.
void TstResolver::longestKeyOfEveryMasterCall()
{
    loadSequence({shippedCtyPath()});
    const std::vector<DxccPrefixKey> &vIndex = dxccTables().vPrefixIndex;
    // The plain reference search: it tries the whole call first and then cuts one character at a
    // time from the end, so the first hit is the longest key.
    const auto everyLength = [&vIndex](const QString &stCall) {
        for (int n = stCall.size(); n > 0; --n) {
            const qint32 iPos = findPrefixKey(stCall.left(n));
            // A key marked exact counts only when it covers the whole call. In the data of
            // slashRules(), DL1XYZ matches itself, but for DL1XYZA the six-character hit is passed
            // over and the search goes on down to DL.
            if (iPos >= 0 && (vIndex[size_t(iPos)].iExact == 0 || n == stCall.size()))
                return stCall.left(n);
        }
        return QStringLiteral("<none>");
    };
    int nCompared = 0;
    for (const QString &stMaster : masterCalls()) {
        // Calls the normalisation leaves as they are, so that both searches
        // look at the same text.
        if (stMaster.contains(QLatin1Char('/')) || stMaster.startsWith(QLatin1String("KG4")))
            continue;
        // The added letters make each call longer than the listed one, so an exact key equal to
        // the master call must no longer match and a shorter key has to take over.
        for (const QString &stCall : {stMaster, stMaster.toLower(), stMaster + QStringLiteral("XQZ")}) {
            // A call with a replacement is searched under other text, so its key would rightly
            // differ from what the reference search finds.
            if (dxccTables().hReplacements.contains(stCall.toUpper()))
                continue;
            // Both sides are put in upper case because the reference search returns a piece of the
            // call as it was written, which is lower case in one of the three variants.
            QCOMPARE(matchedKeyOf(stCall).toUpper(), everyLength(stCall).toUpper());
            ++nCompared;
        }
    }
    // Over 80000 calls in three variants give more than 240000 comparisons before the skips, so
    // this bound shows that the skips above left out only a small part.
    QVERIFY(nCompared > 200000);
}

// Country names of the file that the built-in table does not know: they get
// no DXCC code. Six are not DXCC entities at all (the "*" pseudo prefixes of
// the file), two are spelt differently in the table.
void TstResolver::countryNamesAgainstCodeTable()
{
    loadSequence({shippedCtyPath()});
    QStringList lMissing;
    {
        DxccLock lock(dxccMutex());
        for (const DxccEntity &e : dxccTables().vEntities) {
            // Code 0 means that the table knows neither the name nor an alias of it.
            if (dxccCodeOfName(e.m_stCountryName) == 0)
                lMissing.append(e.m_stCountryName);
        }
    }
    qInfo("country names without a DXCC code: %d (%s)", int(lMissing.size()),
          qPrintable(lMissing.join(QStringLiteral(", "))));
    // verifyDxccCountry() must arrive at the same number as the loop above. It is called after the
    // block has ended, when the lock is no longer held here.
    QCOMPARE(verifyDxccCountry(), lMissing.size());
    // The lists are compared position by position and the expected names are in alphabetical
    // order, while the loop collected them in table order.
    lMissing.sort();
    // Not DXCC entities; the two differently spelt ones are aliased.
    const QStringList lExpected = {QStringLiteral("African Italy"),   QStringLiteral("Bear Island"),
                                   QStringLiteral("European Turkey"), QStringLiteral("Shetland Islands"),
                                   QStringLiteral("Sicily"),          QStringLiteral("Vienna Intl Ctr")};
    QCOMPARE(lMissing, lExpected);
}

// The test files assign some prefixes to countries they do not really belong to, such as DL3 to
// Austria and K2 to Hawaii. A wrong rewriting of the call then shows up in the country as well as
// in the key.
void TstResolver::slashRules_data()
{
    QTest::addColumn<QString>("call");
    QTest::addColumn<QString>("country");
    QTest::addColumn<QString>("key");
    QTest::newRow("/P dropped") << "DL1ABC/P"
                                << "Fed. Rep. of Germany"
                                << "DL";
    // A single digit after the slash takes the place of the digit in the call: DL1ABC/3 is
    // searched as DL3ABC, and its longest key is DL3.
    QTest::newRow("/3 replaces the digit") << "DL1ABC/3"
                                           << "Austria"
                                           << "DL3";
    QTest::newRow("/2 replaces the digit") << "K1ABC/2"
                                           << "Hawaii"
                                           << "K2";
    // With no digit to replace, the new one goes to the end, so DLABC/4 becomes DLABC4, which is a
    // key of its own.
    QTest::newRow("no digit: appended") << "DLABC/4"
                                        << "Austria"
                                        << "DLABC4";
    // Here the only digit is the last character of the call. The result stays with DL, so the 3
    // must not lead to the DL3 entry.
    QTest::newRow("digit run ends the call") << "DLABC1/3"
                                             << "Fed. Rep. of Germany"
                                             << "DL";
    QTest::newRow("prefix before the call") << "F/DL1ABC"
                                            << "France"
                                            << "F";
    QTest::newRow("prefix after the call") << "DL1ABC/F"
                                           << "France"
                                           << "F";
    QTest::newRow("/MM cut") << "DL1ABC/MM"
                             << "Fed. Rep. of Germany"
                             << "DL";
    QTest::newRow("/QRP cut") << "DL1ABC/QRP"
                              << "Fed. Rep. of Germany"
                              << "DL";
    QTest::newRow("/AM cut") << "DL1ABC/AM"
                             << "Fed. Rep. of Germany"
                             << "DL";
    QTest::newRow("two slashes") << "F/DL1ABC/P"
                                 << "France"
                                 << "F";
    // The letter after the slash joins the bare FR: the key found is FR/G, without the 5 that
    // stands in the call.
    QTest::newRow("FR /G") << "FR5ABC/G"
                           << "Glorioso Islands"
                           << "FR/G";
    QTest::newRow("FR /X keeps its text") << "FR5XAB/X"
                                          << "Mayotte"
                                          << "FR5X";
    QTest::newRow("KG4 five characters") << "KG4AB"
                                         << "Guantanamo Bay"
                                         << "KG4";
    // The call is rewritten to K4ABC before the search, so the key is K4 and the longer KG4 never
    // gets a chance.
    QTest::newRow("KG4 six characters") << "KG4ABC"
                                        << "Hawaii"
                                        << "K4";
    QTest::newRow("exclamation mark") << "DL1ABC!"
                                      << "Fed. Rep. of Germany"
                                      << "DL";
    QTest::newRow("exact key whole") << "DL1XYZ"
                                     << "Austria"
                                     << "DL1XYZ";
    // One letter more than the exact key DL1XYZ, so that key no longer applies and the country
    // changes from Austria back to Germany.
    QTest::newRow("exact key plus letter") << "DL1XYZA"
                                           << "Fed. Rep. of Germany"
                                           << "DL";
    // The answer comes from the calls file that slashRules() loads beside the country file; K9XYZ
    // ends up at key KH6, not at a K key.
    QTest::newRow("replacement from calls.dat") << "K9XYZ"
                                                << "Hawaii"
                                                << "KH6";
    // A long run of letters without a digit does not look like a prefix, so the part before the
    // slash still decides.
    QTest::newRow("not suffix-like part") << "DL1ABC/ABCDEFG"
                                          << "Fed. Rep. of Germany"
                                          << "DL";
    QTest::newRow("unknown prefix") << "QQ1ABC"
                                    << "<none>"
                                    << "<none>";
    QTest::newRow("empty") << ""
                           << "<none>"
                           << "<none>";
}

void TstResolver::slashRules()
{
    QFETCH(QString, call);
    QFETCH(QString, country);
    QFETCH(QString, key);
    loadSequence({countryData(QStringLiteral("resolver_cty.dat"))}, countryData(QStringLiteral("resolver_calls.dat")));
    QCOMPARE(countryOf(call), country);
    // Comparing the key as well catches a case where the right country was reached through the
    // wrong entry.
    QCOMPARE(matchedKeyOf(call), key);
}

// The waz, lat and lon columns show which entry supplied the record. The German entity itself has
// zone 14 at 51.0 N, 10.0 E, so other values must come from an exception.
void TstResolver::exceptionsAndDomains_data()
{
    QTest::addColumn<QString>("call");
    QTest::addColumn<QString>("domainInfo");
    QTest::addColumn<QString>("domainId");
    QTest::addColumn<int>("waz");
    QTest::addColumn<double>("lat");
    QTest::addColumn<double>("lon");
    QTest::newRow("pattern, name [id]") << "DL1BAA"
                                        << "Bavaria"
                                        << "BY" << 14 << 48.79 << 11.5;
    // With no name beside the id, the id serves as the name too, so both columns read "SX".
    QTest::newRow("pattern, [id] first") << "DL1SXX"
                                         << "SX"
                                         << "SX" << 15 << 51.0 << 13.2;
    // A name without an id in brackets leaves the id empty; the zone and position still come from
    // the exception.
    QTest::newRow("pattern, name only") << "OE3ABC"
                                        << "Lower Austria"
                                        << "" << 15 << 48.2 << 15.8;
    QTest::newRow("no exception matches") << "DL5ABC"
                                          << ""
                                          << "" << 14 << 51.0 << 10.0;
    // A plain pfx.dat item is replaced by the entity's prefix, so it takes
    // the entity's own entry.
    QTest::newRow("plain item replaced") << "DL2ABC"
                                         << ""
                                         << "" << 14 << 51.0 << 10.0;
}

void TstResolver::exceptionsAndDomains()
{
    QFETCH(QString, call);
    QFETCH(QString, domainInfo);
    QFETCH(QString, domainId);
    QFETCH(int, waz);
    QFETCH(double, lat);
    QFETCH(double, lon);
    // The country file comes first because the pfx.dat items refine entities that it defines.
    loadSequence({countryData(QStringLiteral("resolver_cty.dat")), countryData(QStringLiteral("resolver_pfx.dat"))});
    CDxccInfo info;
    const qint32 iIndex = lookupDxccInfo(call, info);
    QVERIFY(iIndex >= 0);
    QCOMPARE(info.DomainInfo, domainInfo);
    QCOMPARE(info.DomainId, domainId);
    QCOMPARE(info.Waz, waz);
    QCOMPARE(info.Lat, lat);
    QCOMPARE(info.Long, lon);
    // The prefix index is that of the entity's own entry also for an
    // exception.
    QString stKey;
    QVERIFY(dxccEntityOfCall(call, stKey) >= 0);
    DxccLock lock(dxccMutex());
    // For DL1BAA the position and domain come from the exception, yet the returned index has to
    // equal that of the entity's own key. Code that goes from the index back to a country relies
    // on this.
    QCOMPARE(iIndex, dxccTables().vPrefixIndex[size_t(findPrefixKey(stKey))].iPrefixIdx);
}

void TstResolver::onlyRequestedOutputs()
{
    loadSequence({countryData(QStringLiteral("resolver_cty.dat"))});
    // Values that no look-up would return, so an output that is written without being asked for
    // can be noticed.
    qint32 iWaz = -5;
    qint32 iItu = -5;
    QString stContinent = QStringLiteral("untouched");
    QString stFull = QStringLiteral("untouched");
    QVERIFY(lookupDxcc(QStringLiteral("KH6XX"), nullptr, nullptr, nullptr, &iWaz, nullptr, nullptr, nullptr, nullptr,
                       nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &stContinent)
            >= 0);
    QCOMPARE(iWaz, 31);
    // The ITU zone was not requested, so its preset value must survive.
    QCOMPARE(iItu, -5);
    QCOMPARE(stContinent, QStringLiteral("OC"));
    QCOMPARE(stFull, QStringLiteral("untouched"));
    // The second look-up comes from the cache and gives the same values.
    iWaz = 0;
    // Asks for the ITU zone and the full continent name, which the first look-up left out. The
    // cached record must therefore be complete, not limited to the outputs requested when it was
    // made.
    QVERIFY(lookupDxcc(QStringLiteral("KH6XX"), nullptr, nullptr, nullptr, &iWaz, &iItu, nullptr, nullptr, nullptr,
                       nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &stFull)
            >= 0);
    QCOMPARE(iWaz, 31);
    QCOMPARE(iItu, 61);
    QCOMPARE(stFull, QStringLiteral("Oceania"));
}

void TstResolver::failedLookupIsCached()
{
    loadSequence({countryData(QStringLiteral("resolver_cty.dat"))});
    QString stName = QStringLiteral("sentinel");
    qint32 iWaz = 77;
    // The call must not be in the cache yet at this point. A first failure returns -1 and writes
    // nothing, so the preset values below remain.
    QCOMPARE(lookupDxcc(QStringLiteral("QQ1ABC"), nullptr, nullptr, nullptr, &iWaz, nullptr, nullptr, nullptr, nullptr,
                        nullptr, nullptr, nullptr, nullptr, nullptr, &stName),
             -1);
    QCOMPARE(stName, QStringLiteral("sentinel"));
    QCOMPARE(iWaz, 77);
    // The repeated look-up finds the cached failure. It still returns -1, but now copies the empty
    // record out, which overwrites the name with an empty string and the zone with 0. Callers must
    // go by the return value and not by the outputs.
    QCOMPARE(lookupDxcc(QStringLiteral("QQ1ABC"), nullptr, nullptr, nullptr, &iWaz, nullptr, nullptr, nullptr, nullptr,
                        nullptr, nullptr, nullptr, nullptr, nullptr, &stName),
             -1);
    QCOMPARE(stName, QString());
    QCOMPARE(iWaz, 0);
}

void TstResolver::gridPositionReplacesCachedRecord()
{
    loadSequence({countryData(QStringLiteral("resolver_cty.dat"))});
    // Set before the first look-up, because the distance in a cached record is fixed when that
    // record is computed.
    setHomePosition(52.0, 13.0);
    double dDistance = 0.0;
    QVERIFY(lookupDxcc(QStringLiteral("DL1ABC"), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                       nullptr, &dDistance)
            >= 0);
    const double dToEntity = dDistance;
    // Locator JO62 (52.5 N, 13 E) lies 55.6 km north of the home position.
    const GridPosition grid = locatorToGrid(QStringLiteral("JO62"));
    double dDirection = -1.0;
    double dLat = 0.0;
    QVERIFY(lookupDxcc(QStringLiteral("DL1ABC"), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &dLat, nullptr,
                       &dDirection, &dDistance, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                       &grid)
            >= 0);
    // Half a degree of latitude at about 111.32 km per degree gives 55.66 km, which is why the
    // tolerance is 0.1 and not smaller.
    QVERIFY(std::fabs(dDistance - 55.6) < 0.1);
    QVERIFY(std::fabs(dDirection) < 0.01);
    QCOMPARE(dLat, 51.0); // the position fields stay those of the prefix entry
    double dCached = 0.0;
    // Asks again without a locator and still gets the distance to the locator, so the look-up with
    // a grid has replaced the cached record.
    QVERIFY(lookupDxcc(QStringLiteral("DL1ABC"), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                       nullptr, &dCached)
            >= 0);
    QCOMPARE(dCached, dDistance);
    // Makes sure the two targets can be told apart: the entity's own position lies roughly 235 km
    // away, the locator only 56 km.
    QVERIFY(std::fabs(dCached - dToEntity) > 10.0);
    // An invalid locator (level 3) leaves the target at the prefix entry.
    const GridPosition bad = locatorToGrid(QStringLiteral("JS22"));
    QVERIFY(lookupDxcc(QStringLiteral("DL1ABC"), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                       nullptr, &dDistance, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                       &bad)
            >= 0);
    // The locator is passed but unusable, so the distance must be back at the value of the first
    // look-up and not at the 55.7 km cached in between.
    QCOMPARE(dDistance, dToEntity);
}

void TstResolver::cacheKeepsOldBearingUntilCleared()
{
    loadSequence({countryData(QStringLiteral("resolver_cty.dat"))});
    setHomePosition(0.0, 0.0);
    double d1 = 0.0;
    lookupDxcc(QStringLiteral("F1ABC"), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
               &d1);
    // This is the position the test file gives for France, so a fresh computation yields
    // practically zero, while the old record holds thousands of kilometres.
    setHomePosition(46.0, 2.0);
    double d2 = 0.0;
    lookupDxcc(QStringLiteral("F1ABC"), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
               &d2);
    QCOMPARE(d2, d1);
    // A new home position alone does not touch finished records; code that changes it has to clear
    // the cache to get new distances and bearings.
    clearDxccCache();
    lookupDxcc(QStringLiteral("F1ABC"), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
               &d2);
    QVERIFY(d2 < 0.001);
}

// The cache stays bounded: a call that many others have pushed out is
// computed afresh (here seen by the bearing from a home position changed
// meanwhile), while a call looked up again and again stays cached.
void TstResolver::cacheDropsCallsNotInUse()
{
    loadSequence({countryData(QStringLiteral("resolver_cty.dat"))});
    setHomePosition(0.0, 0.0);
    // Starts from -1 so that a failed look-up cannot pass for a real distance, not even for zero.
    const auto distance = [](const char *szCall) {
        double d = -1.0;
        lookupDxcc(QLatin1String(szCall), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                   nullptr, &d);
        return d;
    };
    const double dOnce = distance("F1ABC");
    const double dInUse = distance("F2ABC");
    // The old distance must be far from the near-zero one expected after the move, or the last
    // check could not tell a cached record from a new one.
    QVERIFY(dOnce > 1000.0);
    setHomePosition(46.0, 2.0);
    // The bound follows the cache's own constant, so the loop still puts in enough different calls
    // to push F1ABC out if that constant is changed.
    for (int i = 0; i < 2 * kDxccCacheGeneration + 10; ++i) {
        lookupDxcc(QStringLiteral("DL%1AB").arg(i));
        // The step must be short enough for F2ABC to be asked for again before the other calls
        // push it out. If the generation size is made much smaller, this step has to shrink too.
        if (i % 1000 == 0)
            QCOMPARE(distance("F2ABC"), dInUse);
    }
    QCOMPARE(distance("F2ABC"), dInUse);
    QVERIFY2(distance("F1ABC") < 0.001, "still the record computed from the old home position");
}

// Every call of the master list, and calls with exceptions, domains and
// slash rules, get the record the cached look-up gives (less the bearing
// text, which nobody asked for); an unresolved one gets only its call.
void TstResolver::uncachedRecordIsTheCachedOne()
{
    loadSequence({shippedCtyPath()});
    setHomePosition(52.5, 13.4);
    QStringList lCalls = masterCalls();
    QVERIFY(lCalls.size() > 80000);
    // Adds what the master list may lack: an unresolvable call, a lower-case one with a suffix, a
    // prefix before the slash, a Hawaiian call and an empty string.
    lCalls << QStringLiteral("QQ1ABC") << QStringLiteral("dl1abc/p") << QStringLiteral("F/DL1ABC")
           << QStringLiteral("KH6XX") << QString();
    int iResolved = 0;
    for (const QString &stCall : qAsConst(lCalls)) {
        DxccInfoData uncached;
        // A leftover from an earlier use of the same record. The uncached look-up must overwrite
        // it even when the call is not found.
        uncached.CountryName = QStringLiteral("left over");
        const qint32 iPfx = lookupDxccUncached(stCall, uncached);
        DxccInfoData cached;
        QCOMPARE(lookupDxccInfo(stCall, cached), iPfx);
        QCOMPARE(uncached.prefixIndex, iPfx);
        QCOMPARE(uncached.sCall, stCall);
        // For a failed look-up only the call and the negative index carry information; the other
        // fields checked here must be back at their empty values.
        if (iPfx < 0) {
            QCOMPARE(uncached.CountryName, QString());
            QCOMPARE(uncached.Waz, 0);
            continue;
        }
        ++iResolved;
        QCOMPARE(uncached.DxccPfx, cached.DxccPfx);
        QCOMPARE(uncached.CountryIdx, cached.CountryIdx);
        QCOMPARE(uncached.ContinentIdx, cached.ContinentIdx);
        QCOMPARE(uncached.Waz, cached.Waz);
        QCOMPARE(uncached.Itu, cached.Itu);
        QCOMPARE(uncached.TimeZone, cached.TimeZone);
        QCOMPARE(uncached.Lat, cached.Lat);
        QCOMPARE(uncached.Long, cached.Long);
        QCOMPARE(uncached.Direction, cached.Direction);
        QCOMPARE(uncached.Distance, cached.Distance);
        QCOMPARE(uncached.BearX, cached.BearX);
        QCOMPARE(uncached.BearY, cached.BearY);
        QCOMPARE(uncached.CountryName, cached.CountryName);
        QCOMPARE(uncached.Continent, cached.Continent);
        QCOMPARE(uncached.FullContinent, cached.FullContinent);
        QCOMPARE(uncached.DomainInfo, cached.DomainInfo);
        QCOMPARE(uncached.DomainId, cached.DomainId);
        // The text is left null instead of being built and thrown away, whereas the cached look-up
        // above fills it in.
        QVERIFY(uncached.bearing.isNull());
    }
    QVERIFY(iResolved > 80000);
}

// Look-ups of many calls seen once, as an import makes them, push no call
// out of the cache (seen, as above, by the bearing from a home position
// changed meanwhile) and are computed with the home position of now.
void TstResolver::uncachedLookupLeavesTheCache()
{
    loadSequence({countryData(QStringLiteral("resolver_cty.dat"))});
    setHomePosition(0.0, 0.0);
    double dInUse = -1.0;
    QVERIFY(lookupDxcc(QStringLiteral("F2ABC"), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                       nullptr, &dInUse)
            >= 0);
    QVERIFY(dInUse > 1000.0);
    // From here on a new computation for a French call gives about 0 km, while the record of F2ABC
    // still holds the distance from 0 N, 0 E.
    setHomePosition(46.0, 2.0);
    DxccInfoData info;
    // More different calls than cacheDropsCallsNotInUse() needs to push a call out, so F2ABC would
    // be lost if these look-ups entered the cache.
    for (int i = 0; i < 2 * kDxccCacheGeneration + 10; ++i)
        QVERIFY(lookupDxccUncached(QStringLiteral("F%1AB").arg(i), info) >= 0);
    QVERIFY2(info.Distance < 0.001, "computed from the home position of now");
    double d = -1.0;
    lookupDxcc(QStringLiteral("F2ABC"), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
               &d);
    QCOMPARE(d, dInUse);
    // Nor is a call looked up without the cache found in it afterwards.
    QVERIFY(lookupDxccUncached(QStringLiteral("F3ABC"), info) >= 0);
    // F3ABC was just computed with a distance near zero. Moving the home position away again makes
    // a record left in the cache visible, since it would still carry that small value.
    setHomePosition(0.0, 0.0);
    lookupDxcc(QStringLiteral("F3ABC"), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
               &d);
    QVERIFY(d > 1000.0);
}

// A call first looked up without the bearing text still gives it later,
// from the cache, as a look-up that asked for it at once does.
void TstResolver::bearingTextOfACachedCall()
{
    loadSequence({countryData(QStringLiteral("resolver_cty.dat"))});
    setHomePosition(52.0, 13.0);
    // Requests no outputs at all, so the record enters the cache without anyone having asked for
    // the bearing text.
    QCOMPARE(lookupDxcc(QStringLiteral("F1ABC")) >= 0, true);
    DxccInfoData later;
    QVERIFY(lookupDxccInfo(QStringLiteral("F1ABC"), later) >= 0);
    // Without this, the next look-up would be answered from the same cached record and the
    // comparison would prove nothing.
    clearDxccCache();
    DxccInfoData atOnce;
    QVERIFY(lookupDxccInfo(QStringLiteral("F1ABC"), atOnce) >= 0);
    QVERIFY(!atOnce.bearing.isEmpty());
    QCOMPARE(later.bearing, atOnce.bearing);
    QCOMPARE(later.bearing, bearingText(later.Direction, later.Distance));
    // An unresolved call has none, from the cache or not.
    QString stBearing = QStringLiteral("untouched");
    // Two passes are needed because the first failing look-up leaves the outputs alone, as
    // failedLookupIsCached() checks. The second is answered from the cache and writes the empty
    // text.
    for (int i = 0; i < 2; ++i)
        lookupDxcc(QStringLiteral("QQ1ABC"), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                   nullptr, nullptr, nullptr, nullptr, &stBearing);
    QCOMPARE(stBearing, QString());
}

// The number of decimals follows the distance in kilometres: two at 0.80 km, one at 1.5 km, none
// at 12 km. The miles take the same number of decimals, so 1.5 km goes with 0.9 miles although
// that is below 1.
void TstResolver::bearingTexts_data()
{
    QTest::addColumn<double>("homeLat");
    QTest::addColumn<double>("homeLon");
    QTest::addColumn<double>("lat");
    QTest::addColumn<double>("lon");
    QTest::addColumn<QString>("text");
    const QString deg = QString(QChar(0x00B0));
    // Two identical points have no direction; the expected text fixes the value shown for them on
    // the equator at 90 degrees.
    QTest::newRow("same point on the equator") << 0.0 << 10.0 << 0.0 << 10.0 << "90" + deg + ", 0.00 km (0.00 miles)";
    // 1.5 km and 12 km due north (1 degree of latitude is 111.3199 km here).
    QTest::newRow("1.5 km") << 50.0 << 8.0 << 50.0 + 1.5 / 111.31989 << 8.0 << "0" + deg + ", 1.5 km (0.9 miles)";
    QTest::newRow("12 km") << 50.0 << 8.0 << 50.0 + 12.0 / 111.31989 << 8.0 << "0" + deg + ", 12 km (7 miles)";
    QTest::newRow("0.8 km") << 50.0 << 8.0 << 50.0 + 0.8 / 111.31989 << 8.0 << "0" + deg + ", 0.80 km (0.50 miles)";
    // Berlin-ish to New York-ish, figures from an independent computation.
    QTest::newRow("JO62 to FN20") << 52.5 << 13.0 << 40.5 << -75.0 << "296" + deg + ", 6445 km (4005 miles)";
    QTest::newRow("west on the equator") << 0.0 << 10.0 << 0.0 << 9.0 << "270" + deg + ", 111 km (69 miles)";
}

void TstResolver::bearingTexts()
{
    QFETCH(double, homeLat);
    QFETCH(double, homeLon);
    QFETCH(double, lat);
    QFETCH(double, lon);
    QFETCH(QString, text);
    loadSequence({countryData(QStringLiteral("resolver_cty.dat"))});
    setHomePosition(homeLat, homeLon);
    // The target is handed in as a grid position, so each row can choose its own end point while
    // the call stays the same. Level 0 marks the position as usable, unlike the level 3 of a bad
    // locator.
    GridPosition grid;
    grid.dLat = lat;
    grid.dLon = lon;
    grid.cLevel = 0;
    QString stBearing;
    QVERIFY(lookupDxcc(QStringLiteral("DL1ABC"), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                       nullptr, nullptr, nullptr, nullptr, &stBearing, nullptr, nullptr, nullptr, nullptr, nullptr,
                       &grid)
            >= 0);
    QCOMPARE(stBearing, text);
}

void TstResolver::nearIdenticalPointsGiveZero()
{
    loadSequence({countryData(QStringLiteral("resolver_cty.dat"))});
    // Rounding puts the arc cosine's argument a hair above 1 for some such
    // pairs; the result must be 0, not NaN.
    int iChecked = 0;
    for (int i = 0; i < 200; ++i) {
        // The uneven steps give coordinates with many decimals, which is where rounding errors
        // appear. At i = 199 they reach about 81.7 N and 152.0 E, so latitude and longitude stay
        // in their valid ranges.
        const double dLat = -80.0 + i * 0.8123456789;
        const double dLon = -170.0 + i * 1.61803398875;
        setHomePosition(dLat, dLon);
        GridPosition grid;
        grid.dLat = dLat;
        grid.dLon = dLon;
        grid.cLevel = 0;
        CDxccInfo info;
        QVERIFY(lookupDxccInfo(QStringLiteral("DL1ABC"), info, &grid) >= 0);
        // NaN is tested by itself so that the failure message can show the bearing text that was
        // built from it.
        QVERIFY2(!std::isnan(info.Distance) && !std::isnan(info.Direction), qPrintable(info.bearing));
        QVERIFY(info.Distance < 0.001);
        // Only the end of the text is compared, because the direction between two identical points
        // depends on rounding.
        QVERIFY(info.bearing.endsWith(QLatin1String(", 0.00 km (0.00 miles)")));
        ++iChecked;
    }
    QCOMPARE(iChecked, 200);
}

void TstResolver::resultRecordCopies()
{
    // Declared before the records that name it as parent, so it is destroyed after them. In the
    // opposite order it would try to delete objects that live on the stack.
    QObject parent;
    CDxccInfo a(&parent);
    QCOMPARE(a.prefixIndex, -1);
    QVERIFY(a.CountryName.isEmpty());
    a.CountryName = QStringLiteral("Hawaii");
    a.Waz = 31;
    const CDxccInfo b(a);
    // The copy constructor takes over the parent as well as the fields, whereas the assignment
    // further down copies the fields and leaves the target's parent alone.
    QCOMPARE(b.parent(), &parent);
    QCOMPARE(b.CountryName, QStringLiteral("Hawaii"));
    CDxccInfo c;
    c = a;
    QCOMPARE(c.Waz, 31);
    QCOMPARE(c.parent(), nullptr);
    CQmlDxccInfo q;
    q.setProperty("sCall", QStringLiteral("KH6XX"));
    QCOMPARE(q.sCall, QStringLiteral("KH6XX"));
    QVERIFY(!q.setProperty("Waz", 3)); // read-only
    // A property that is read-only for QML can still be set through the C++ member, and the
    // property then reads the new value.
    q.Waz = 31;
    QCOMPARE(q.property("Waz").toInt(), 31);
    // propertyCount() includes the inherited properties, and the offset takes them off again.
    // Adding or removing a property of the class means changing the 19.
    QCOMPARE(q.metaObject()->propertyCount() - q.metaObject()->propertyOffset(), 19);
}

// The rows fix the shape: one or two leading characters with at least one letter, then optionally
// digits and up to four letters. A whole call such as DL1ABC therefore passes too, while DL1ABCDE
// has one letter too many.
void TstResolver::isPrefixLike_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("result");
    QTest::newRow("DL") << "DL" << true;
    QTest::newRow("2E") << "2E" << true;
    QTest::newRow("UA9") << "UA9" << true;
    QTest::newRow("VP2E") << "VP2E" << true;
    QTest::newRow("F") << "F" << true;
    QTest::newRow("DL1ABC") << "DL1ABC" << true;
    QTest::newRow("DL1 + four letters") << "DL1ABCD" << true;
    QTest::newRow("DL1 + five letters") << "DL1ABCDE" << false;
    QTest::newRow("ABC") << "ABC" << false;
    QTest::newRow("digit only") << "2" << false;
    QTest::newRow("digit digit") << "22" << false;
    QTest::newRow("with slash") << "DL/" << false;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("letters, digits, junk") << "DL1-" << false;
    QTest::newRow("suffix then digit") << "DL1AB2" << false;
}

void TstResolver::isPrefixLike()
{
    QFETCH(QString, text);
    QFETCH(bool, result);
    // The leading :: is needed because the test slot has the same name and would otherwise hide
    // the function under test.
    QCOMPARE(::isPrefixLike(text), result);
}

void TstResolver::matchCallPattern_data()
{
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("call");
    QTest::addColumn<bool>("result");
    QTest::newRow("equal") << "DL1ABC"
                           << "DL1ABC" << true;
    QTest::newRow("pattern shorter, no star") << "DL1AB"
                                              << "DL1ABC" << false;
    QTest::newRow("head star") << "DL1*"
                               << "DL1ABC" << true;
    QTest::newRow("head mismatch") << "DL2*"
                                   << "DL1ABC" << false;
    QTest::newRow("question mark") << "DL?ABC"
                                   << "DL1ABC" << true;
    QTest::newRow("tail star") << "*ABC"
                               << "DL1ABC" << true;
    QTest::newRow("tail mismatch") << "*ABD"
                                   << "DL1ABC" << false;
    QTest::newRow("head and tail") << "DL*C"
                                   << "DL1ABC" << true;
    QTest::newRow("middle run") << "*1A*"
                                << "DL1ABC" << true;
    QTest::newRow("middle run absent") << "*9Z*"
                                       << "DL1ABC" << false;
    // "#" stands for one digit and "@" for one letter, so "#@B" finds "1AB" inside DL1ABC.
    QTest::newRow("middle letter class") << "*#@B*"
                                         << "DL1ABC" << true;
    QTest::newRow("middle digit class fails") << "*##*"
                                              << "DL1ABC" << false;
    // Each run between two stars is searched for in the whole call on its own. "BC" and "1A" are
    // both in DL1ABC, so the pattern matches although they occur there in the opposite order.
    QTest::newRow("runs independent of order") << "*BC*1A*"
                                               << "DL1ABC" << true;
    QTest::newRow("star alone") << "*"
                                << "DL1ABC" << true;
    QTest::newRow("empty pattern") << ""
                                   << "DL1ABC" << false;
}

void TstResolver::matchCallPattern()
{
    QFETCH(QString, pattern);
    QFETCH(QString, call);
    QFETCH(bool, result);
    QCOMPARE(::matchCallPattern(pattern, call), result);
}

// Eight threads look calls up while the cache is emptied and refilled; every
// answer equals the one-thread answer.
void TstResolver::concurrentLookups()
{
    loadSequence({shippedCtyPath()});
    setHomePosition(52.5, 13.4);
    QStringList lCalls = masterCalls();
    // A part of the list is enough, as every call is looked up in each round by each thread.
    lCalls = lCalls.mid(0, 4000);
    QVERIFY(!lCalls.isEmpty());
    // The answers are computed by one thread before the others start, and serve as the reference
    // for all of them.
    QHash<QString, DxccInfoData> hExpected;
    for (const QString &st : qAsConst(lCalls)) {
        DxccInfoData d;
        lookupDxccInfo(st, d);
        hExpected.insert(st, d);
    }
    // The loop above has just filled the cache; emptying it makes the threads compute records
    // themselves and compete to store them.
    clearDxccCache();

    // A failed QCOMPARE inside a thread would only leave the lambda and not the test function, so
    // differences are counted and judged after the join.
    std::atomic<int> iMismatches {0};
    std::atomic<int> iDone {0};
    // std::thread rather than QThread: its join is visible to
    // ThreadSanitizer, which the test is also run under.
    std::vector<std::thread> vThreads;
    for (int t = 0; t < 8; ++t) {
        vThreads.emplace_back([&, t] {
            for (int round = 0; round < 3; ++round) {
                for (int i = 0; i < lCalls.size(); ++i) {
                    // The step of 7 shares no factor with 4000, so each round visits every call
                    // once. The offset of 613 starts the threads at different places: thread 1
                    // begins at call 613 and goes on to 620.
                    const QString &st = lCalls[(i * 7 + t * 613) % lCalls.size()];
                    DxccInfoData d;
                    lookupDxccInfo(st, d);
                    const DxccInfoData &e = hExpected[st];
                    if (d.prefixIndex != e.prefixIndex || d.CountryName != e.CountryName || d.Waz != e.Waz
                        || d.bearing != e.bearing)
                        ++iMismatches;
                    QString stKey;
                    dxccEntityOfCall(st, stKey);
                    // One thread empties the cache at every 500th step, eight times in a round of
                    // 4000 calls, while the other threads are reading and filling it.
                    if (t == 0 && i % 500 == 0)
                        clearDxccCache();
                }
            }
            ++iDone;
        });
    }
    // The threads use local variables by reference, and destroying a thread that has not been
    // joined ends the program, so nothing may leave the function before this loop is done.
    for (std::thread &th : vThreads)
        th.join();
    QCOMPARE(iDone.load(), 8);
    QCOMPARE(iMismatches.load(), 0);
}

// Creates a main() with a QCoreApplication only, so the test runs without a display. The moc file
// has to be included after it because the Q_OBJECT class is defined in a source file and not in a
// header.
QTEST_GUILESS_MAIN(TstResolver)
#include "tst_resolver.moc"
