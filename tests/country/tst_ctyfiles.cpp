/*
 * Feeds small country, prefix and calls files to a CDxccDatabase and checks what ends up in the
 * tables that dxccTables() returns. Most tests write a text into a temporary folder, load it and
 * then read entities, prefix entries and keys back through the helpers below. Those tables outlive
 * the database object that filled them, so init() has to empty them before each test. Order
 * matters within one database object: the first file that opens creates entities and keys, while a
 * later one adds exceptions and replacements to them.
 */
#include "countrytest.h"

#include "country/countrylist.h"
#include "country/countrymirror.h"
#include "country/dxcccodes.h"
#include "country/dxccdatabase.h"
#include "country/resolver.h"
#include "platform/scriptedprompt.h"

#include <QtTest>

namespace {

// A negative result of findPrefixKey() means the key is absent, so the sign is tested before the
// result serves as an index. The pointer leads into the vector itself, so it must not be kept
// across another load or clearDxccTables().
const DxccPrefixKey *keyOf(const QString &st)
{
    const qint32 i = findPrefixKey(st);
    return i < 0 ? nullptr : &dxccTables().vPrefixIndex[size_t(i)];
}

// The three counters return int so that the tests can compare them with plain numbers, whatever
// size type the container has.
int keyCount()
{
    return int(dxccTables().vPrefixIndex.size());
}
int entityCount()
{
    return int(dxccTables().vEntities.size());
}
int entryCount()
{
    return dxccTables().vPrefixEntries.size();
}

} // namespace

// Each slot loads its own text, so the slots do not depend on each other's order. Names ending in
// _data supply the rows for the slot of the same name.
class TstCtyFiles : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanupTestCase();

    void afghanistanVector();
    void emptyItemMakesNoKey();
    void exactWholeCallKey();
    void zoneOverrides_data();
    void zoneOverrides();
    void badHeaderDropped_data();
    void badHeaderDropped();
    void continentCodes_data();
    void continentCodes();
    void pseudoPrefixes();
    void continuationBeforeFirstHeader();
    void laterFileAddsExceptions();
    void secondSequenceDoesNotDuplicate();
    void missingCtyMakesPfxTheFirstFile();
    void callsFile_data();
    void callsFile();
    void missingCallsFileIsSilent();
    void findPrefixKeyInsertionPoints();
    void codeMaps();
    void realCountryFile();
    void preloadIsTheFolderRead_data();
    void preloadIsTheFolderRead();

private:
    // One folder serves the whole run and is removed with the test object. Files written by
    // earlier tests can still lie in it, which is why the missing-file tests use names that no
    // test writes.
    QTemporaryDir m_dir;
    // Returns what writeTextFile() gives back, which the tests hand straight to the loader as the
    // path. callsFile() uses it too, with another file name.
    QString writeCty(const QByteArray &ba, const QString &stName = QStringLiteral("cty.dat"))
    {
        return writeTextFile(m_dir, stName, ba);
    }
};

// QtTest runs this before every test function and every data row. Without the clearing, a check
// such as entityCount() == 1 would also count what the previous test loaded.
void TstCtyFiles::init()
{
    QVERIFY(m_dir.isValid());
    clearDxccTables();
}

void TstCtyFiles::cleanupTestCase()
{
    // init() clears only before a test, so what the last test loaded is released here.
    clearDxccTables();
}

void TstCtyFiles::afghanistanVector()
{
    // The file counts longitude positive to the west and the table positive to the east, so -65.00
    // becomes 65.0. The offset keeps its sign and is turned into minutes: -4.5 * 60 = -270.
    const QString st = writeCty("Afghanistan: 21: 40: AS: 33.00: -65.00: -4.5: YA:\n    T6,YA;\n");
    CDxccDatabase db;
    QVERIFY(db.loadCtyFile(st));
    QCOMPARE(entityCount(), 1);
    const DxccEntity &e = dxccTables().vEntities[0];
    QCOMPARE(e.m_stCountryName, QStringLiteral("Afghanistan"));
    QCOMPARE(int(e.m_cContinent), 3);
    QCOMPARE(e.m_stOfficialPrefix, QStringLiteral("YA"));
    QCOMPARE(e.GetOfficialPrefix(), QStringLiteral("YA"));
    QCOMPARE(e.GetContinent(), QStringLiteral("AS"));
    QCOMPARE(e.fullContinent(), QStringLiteral("Asia"));
    QVERIFY(e.m_stValidPrefix.isEmpty());
    // Exceptions come only from a later file in the sequence, so after a single file the pointer
    // is still null.
    QVERIFY(!e.m_pExceptions);
    QCOMPARE(entryCount(), 1);
    const DxccPrefixEntry &p = dxccTables().vPrefixEntries[0];
    QCOMPARE(int(p.m_cWaz), 21);
    QCOMPARE(int(p.m_cItu), 40);
    QCOMPARE(p.m_Lat, 33.0);
    QCOMPARE(p.m_Long, 65.0);
    QCOMPARE(p.m_iTimeZone, -270);
    QCOMPARE(p.m_iDxccEntry, 0);
    // Two keys but one prefix entry: T6 and YA both carry the header's zones and position, so both
    // can point at entry 0.
    QCOMPARE(keyCount(), 2);
    QCOMPARE(dxccTables().vPrefixIndex[0].stKey, QStringLiteral("T6"));
    QCOMPARE(dxccTables().vPrefixIndex[1].stKey, QStringLiteral("YA"));
    QCOMPARE(dxccTables().vPrefixIndex[1].iExact, 0);
}

void TstCtyFiles::emptyItemMakesNoKey()
{
    // "3B6," ends a line with a comma: the list then holds an empty item.
    const QString st = writeCty("Agalega & St. Brandon:    39:  53:  AF:  -10.45:   -56.67:    -4.0:  3B6:\n"
                                "    3B6,\n"
                                "\n"
                                "    3B7;\n");
    CDxccDatabase db;
    QVERIFY(db.loadCtyFile(st));
    // The blank line inside the list does not end it: 3B7 after it still becomes a key, and only
    // the ";" closes the list.
    QCOMPARE(keyCount(), 2);
    QVERIFY(keyOf(QStringLiteral("3B6")));
    QVERIFY(keyOf(QStringLiteral("3B7")));
    // The empty item after "3B6," must not have become a key, so a search for the empty string has
    // to report absence.
    QVERIFY(findPrefixKey(QString()) < 0);
    QCOMPARE(entryCount(), 1);
}

void TstCtyFiles::exactWholeCallKey()
{
    // A leading "=" marks an item that stands for one whole call. The sign is taken off before the
    // key is stored and survives as iExact = 1, while the slashes stay part of the key.
    const QString st = writeCty("Monaco: 14: 27: EU: 43.73: -7.40: -1.0: 3A:\n    3A,=3A/4Z5KJ/LH;\n");
    CDxccDatabase db;
    QVERIFY(db.loadCtyFile(st));
    const DxccPrefixKey *pKey = keyOf(QStringLiteral("3A/4Z5KJ/LH"));
    QVERIFY(pKey);
    QCOMPARE(pKey->iExact, 1);
    QCOMPARE(keyOf(QStringLiteral("3A"))->iExact, 0);
    QVERIFY(!keyOf(QStringLiteral("=3A/4Z5KJ/LH")));
}

// The header in zoneOverrides() gives CQ zone 5 and ITU zone 9. Round brackets replace the first
// and square brackets the second, and ownEntry tells whether the result differs from the header
// and so needs a prefix entry of its own.
void TstCtyFiles::zoneOverrides_data()
{
    QTest::addColumn<QByteArray>("item");
    QTest::addColumn<QString>("key");
    QTest::addColumn<int>("waz");
    QTest::addColumn<int>("itu");
    QTest::addColumn<bool>("ownEntry");
    QTest::newRow("CF1(4)[9]") << QByteArray("CF1(4)[9]") << "CF1" << 4 << 9 << true;
    // Zones outside 1 to 40 (CQ) or 1 to 90 (ITU) are ignored rather than making the item invalid.
    // The key still exists, with the header's zone; the row with 40 and 90 pins the upper limits
    // as allowed.
    QTest::newRow("CQ 45 keeps header zone") << QByteArray("CF2(45)") << "CF2" << 5 << 9 << false;
    QTest::newRow("ITU 91 keeps header zone") << QByteArray("CF3[91]") << "CF3" << 5 << 9 << false;
    QTest::newRow("CQ 40 and ITU 90 are kept") << QByteArray("CF6(40)[90]") << "CF6" << 40 << 90 << true;
    QTest::newRow("ITU only") << QByteArray("CF4[2]") << "CF4" << 5 << 2 << true;
    // The text in braces must not end up in the key, and its numbers are not used: zoneOverrides()
    // still expects the header's 44.35 and -78.75 for this row.
    QTest::newRow("braces removed, position kept") << QByteArray("CF5{45.0 70.0 5.0}") << "CF5" << 5 << 9 << false;
    QTest::newRow("exact with zones") << QByteArray("=CF1ABC(3)[4]") << "CF1ABC" << 3 << 4 << true;
}

void TstCtyFiles::zoneOverrides()
{
    QFETCH(QByteArray, item);
    QFETCH(QString, key);
    QFETCH(int, waz);
    QFETCH(int, itu);
    QFETCH(bool, ownEntry);
    // VE comes first in the list and has no brackets, so it holds the entry with the header's
    // values, against which the tested item is compared.
    const QString st = writeCty("Canada: 05: 09: NA: 44.35: 78.75: 5.0: VE:\n    VE," + item + ";\n");
    CDxccDatabase db;
    QVERIFY(db.loadCtyFile(st));
    const DxccPrefixKey *pKey = keyOf(key);
    QVERIFY(pKey);
    const DxccPrefixEntry &e = dxccTables().vPrefixEntries[pKey->iPrefixIdx];
    QCOMPARE(int(e.m_cWaz), waz);
    QCOMPARE(int(e.m_cItu), itu);
    QCOMPARE(e.m_Lat, 44.35);
    QCOMPARE(e.m_Long, -78.75);
    // An entry with the header's values is shared with the plain prefix.
    QCOMPARE(entryCount(), ownEntry ? 2 : 1);
    // Compares the entry indexes, not the contents: CF1(4)[9] must point to another entry than VE,
    // while CF2(45) must point to the same one.
    QCOMPARE(pKey->iPrefixIdx != keyOf(QStringLiteral("VE"))->iPrefixIdx, ownEntry);
}

// Each of the first eight rows spoils one field of an otherwise valid header, mostly by a value
// just outside the range, such as CQ 41 or latitude 91. The last two leave out the prefix or most
// of the fields.
void TstCtyFiles::badHeaderDropped_data()
{
    QTest::addColumn<QByteArray>("header");
    QTest::newRow("CQ 41") << QByteArray("Bad: 41: 40: AS: 33.00: -65.00: -4.5: YA:");
    QTest::newRow("CQ 0") << QByteArray("Bad: 0: 40: AS: 33.00: -65.00: -4.5: YA:");
    QTest::newRow("ITU 91") << QByteArray("Bad: 21: 91: AS: 33.00: -65.00: -4.5: YA:");
    QTest::newRow("lat 91") << QByteArray("Bad: 21: 40: AS: 91.00: -65.00: -4.5: YA:");
    QTest::newRow("lon 181") << QByteArray("Bad: 21: 40: AS: 33.00: 181.00: -4.5: YA:");
    QTest::newRow("offset 16") << QByteArray("Bad: 21: 40: AS: 33.00: -65.00: 16: YA:");
    QTest::newRow("CQ not a number") << QByteArray("Bad: xx: 40: AS: 33.00: -65.00: -4.5: YA:");
    QTest::newRow("lat not a number") << QByteArray("Bad: 21: 40: AS: n: -65.00: -4.5: YA:");
    QTest::newRow("empty prefix") << QByteArray("Bad: 21: 40: AS: 33.00: -65.00: -4.5:");
    QTest::newRow("fields missing") << QByteArray("Bad: 21: 40");
}

void TstCtyFiles::badHeaderDropped()
{
    QFETCH(QByteArray, header);
    // The bad header and its list go; the headers around it are read.
    const QString st = writeCty("Monaco: 14: 27: EU: 43.73: -7.40: -1.0: 3A:\n    3A;\n" + header
                                + "\n    YA,T6;\nMauritius: 39: 53: AF: -20.35: -57.50: -4.0: 3B8:\n    3B8;\n");
    CDxccDatabase db;
    QVERIFY(db.loadCtyFile(st));
    // The bad header leaves no gap in the numbering, so Mauritius gets index 1 right behind
    // Monaco.
    QCOMPARE(entityCount(), 2);
    QCOMPARE(dxccTables().vEntities[0].m_stCountryName, QStringLiteral("Monaco"));
    QCOMPARE(dxccTables().vEntities[1].m_stCountryName, QStringLiteral("Mauritius"));
    // The list under the bad header has to go with it. If it were still read, YA and T6 could be
    // filed under Monaco, the last good entity.
    QVERIFY(!keyOf(QStringLiteral("YA")));
    QVERIFY(!keyOf(QStringLiteral("T6")));
    QVERIFY(keyOf(QStringLiteral("3B8")));
}

// The number is the stored continent code. 5 stands for OC and is also the result for any text
// that is not recognised, so a wrong code does not make the header invalid.
void TstCtyFiles::continentCodes_data()
{
    QTest::addColumn<QByteArray>("field");
    QTest::addColumn<int>("continent");
    QTest::newRow("EU") << QByteArray("EU") << 0;
    QTest::newRow("NA") << QByteArray("NA") << 1;
    QTest::newRow("SA") << QByteArray("SA") << 2;
    QTest::newRow("AS") << QByteArray("AS") << 3;
    QTest::newRow("AF") << QByteArray("AF") << 4;
    QTest::newRow("OC") << QByteArray("OC") << 5;
    QTest::newRow("lower case") << QByteArray("af") << 4;
    // Blanks after the code prevent the match, so "AS  " falls to 5 instead of 3. Blanks in front
    // do no harm: continentCodes() puts three before every field.
    QTest::newRow("code followed by blanks") << QByteArray("AS  ") << 5;
    QTest::newRow("unknown") << QByteArray("XX") << 5;
}

void TstCtyFiles::continentCodes()
{
    QFETCH(QByteArray, field);
    QFETCH(int, continent);
    const QString st = writeCty("Somewhere: 21: 40:   " + field + ": 33.00: -65.00: 5.75: YA:\n    YA;\n");
    CDxccDatabase db;
    QVERIFY(db.loadCtyFile(st));
    QCOMPARE(entityCount(), 1);
    QCOMPARE(int(dxccTables().vEntities[0].m_cContinent), continent);
    // 5.75 hours are 345 minutes; a quarter-hour offset shows that the fraction survives the
    // conversion.
    QCOMPARE(dxccTables().vPrefixEntries[0].m_iTimeZone, 345);
}

void TstCtyFiles::pseudoPrefixes()
{
    // Four headers with special prefix fields: a leading "*", a "/" inside, "*" before a "4U"
    // prefix, and "/" together with "=". The checks below compare the official prefix with
    // m_stValidPrefix, which is filled only for the two that contain "/".
    const QString st = writeCty("European Turkey: 20: 39: EU: 41.02: -28.97: -2.0: *TA1:\n    TA1;\n"
                                "South Orkney Islands: 13: 73: SA: -60.60: 45.50: 3.0: VP8/o:\n    VP8,LU;\n"
                                "Vienna Intl Ctr: 15: 28: EU: 48.20: -16.30: -1.0: *4U1V:\n    =4U0R,=4U1A;\n"
                                "Conway Reef: 32: 56: OC: -22.00: -175.00: -12.0: 3D2/c=X:\n    =3D2C;\n");
    CDxccDatabase db;
    QVERIFY(db.loadCtyFile(st));
    QCOMPARE(entityCount(), 4);
    const std::vector<DxccEntity> &v = dxccTables().vEntities;
    QCOMPARE(v[0].m_stOfficialPrefix, QStringLiteral("TA1"));
    QVERIFY(v[0].m_stValidPrefix.isEmpty());
    QCOMPARE(v[1].m_stOfficialPrefix, QStringLiteral("VP8/o"));
    // "VP8/o" is not a prefix heard on the air, so the first item of the list is kept as the valid
    // one. In the Conway Reef case the first item keeps its "=" as well.
    QCOMPARE(v[1].m_stValidPrefix, QStringLiteral("VP8"));
    // The header's prefix becomes a key although the list names only VP8 and LU.
    QVERIFY(keyOf(QStringLiteral("VP8/o")));
    QCOMPARE(keyOf(QStringLiteral("VP8/O"))->stKey, QStringLiteral("VP8/o")); // keys ignore case
    // "*4U1V": the "*" goes after the "4U" check, which sees "*4U1V" and so
    // does not apply.
    QCOMPARE(v[2].m_stOfficialPrefix, QStringLiteral("4U1V"));
    QVERIFY(v[2].m_stValidPrefix.isEmpty());
    // "3D2/c=X": the pseudo prefix rule sees the whole text, the official
    // prefix is cut before "=".
    QCOMPARE(v[3].m_stOfficialPrefix, QStringLiteral("3D2/c"));
    QCOMPARE(v[3].m_stValidPrefix, QStringLiteral("=3D2C"));
    // The key is made from the whole field, "=X" included, even though the official prefix was cut
    // to "3D2/c".
    QVERIFY(keyOf(QStringLiteral("3D2/c=X")));
}

void TstCtyFiles::continuationBeforeFirstHeader()
{
    const QString st = writeCty("    T6,\nAfghanistan: 21: 40: AS: 33.00: -65.00: -4.5: YA:\n    YA;\n");
    CDxccDatabase db;
    QVERIFY(db.loadCtyFile(st));
    QCOMPARE(entityCount(), 1);
    // An item read before any header is not lost: T6 is a key although the only entity starts on
    // the next line.
    QVERIFY(keyOf(QStringLiteral("T6")));
    QVERIFY(keyOf(QStringLiteral("YA")));
}

void TstCtyFiles::laterFileAddsExceptions()
{
    // The same database object reads both files, which makes the second one a later file. Its
    // header names then become the domain of exceptions, such as "Bavaria [BY]", instead of new
    // entities, so the count stays at the 11 of the first file.
    loadSequence({countryData(QStringLiteral("resolver_cty.dat")), countryData(QStringLiteral("resolver_pfx.dat"))});
    const DxccTables &t = dxccTables();
    QCOMPARE(entityCount(), 11);
    const DxccEntity &dl = t.vEntities[0];
    QCOMPARE(dl.m_stCountryName, QStringLiteral("Fed. Rep. of Germany"));
    QVERIFY(dl.m_pExceptions);
    QCOMPARE(dl.m_pExceptions->size(), 3);
    const DxccPrefixEntry &x0 = dl.m_pExceptions->at(0);
    QCOMPARE(x0.m_stPattern, QStringLiteral("DL1B*"));
    QCOMPARE(x0.m_stDomain, QStringLiteral("Bavaria [BY]"));
    QCOMPARE(x0.m_Lat, 48.79);
    QCOMPARE(x0.m_Long, 11.5);
    // An exception carries the index of the entity it hangs on, here 0 for Germany.
    QCOMPARE(x0.m_iDxccEntry, 0);
    const DxccPrefixEntry &x2 = dl.m_pExceptions->at(2);
    QCOMPARE(x2.m_stPattern, QStringLiteral("DL1S*"));
    QCOMPARE(int(x2.m_cWaz), 15);
    QCOMPARE(int(x2.m_cItu), 29);
    // Plain items go to the replacement map, patterns do not.
    QCOMPARE(t.hReplacements.value(QStringLiteral("DL2ABC")), QStringLiteral("DL"));
    QVERIFY(!t.hReplacements.contains(QStringLiteral("DL1B*")));
    // The later file adds no keys and no prefix entries.
    QVERIFY(!keyOf(QStringLiteral("DL1B*")));
    QCOMPARE(entryCount(), 11);
    QCOMPARE(t.vEntities[1].m_pExceptions->at(0).m_stDomain, QStringLiteral("Lower Austria"));
    QCOMPARE(t.iCtyFileCounter, 2);
}

void TstCtyFiles::secondSequenceDoesNotDuplicate()
{
    const QStringList lFiles = {countryData(QStringLiteral("resolver_cty.dat")),
                                countryData(QStringLiteral("resolver_pfx.dat"))};
    loadSequence(lFiles);
    const int iEntities = entityCount();
    const int iEntries = entryCount();
    const int iKeys = keyCount();
    {
        // A new database object starts its own sequence, so lFiles[0] is read as a first file
        // again, now over full tables. Entities, entries and keys must be recognised as present.
        CDxccDatabase db; // a second sequence over the same tables
        QVERIFY(db.loadCtyFile(lFiles[0]));
        QVERIFY(db.loadCtyFile(lFiles[1]));
    }
    QCOMPARE(entityCount(), iEntities);
    QCOMPARE(entryCount(), iEntries);
    QCOMPARE(keyCount(), iKeys);
    // Exceptions are added again.
    QCOMPARE(dxccTables().vEntities[0].m_pExceptions->size(), 6);
}

void TstCtyFiles::missingCtyMakesPfxTheFirstFile()
{
    // Collects what the loader tells the user, so the warning can be compared as text. It has to
    // exist before the load that fails.
    ScriptedUserPrompt prompt;
    const QString stMissing = m_dir.filePath(QStringLiteral("no-such-cty.dat"));
    CDxccDatabase db;
    QVERIFY(!db.loadCtyFile(stMissing));
    QCOMPARE(prompt.m_lEntries.size(), 1);
    QCOMPARE(prompt.m_lEntries[0].stKind, QStringLiteral("warning"));
    QCOMPARE(prompt.m_lEntries[0].stTitle, QStringLiteral("Dxcc Load"));
    QCOMPARE(prompt.m_lEntries[0].stText, QStringLiteral("Error opening ") + stMissing);
    // A file that cannot be opened does not count, so the next file on the same object is still
    // treated as the first.
    QCOMPARE(dxccTables().iCtyFileCounter, 0);
    QVERIFY(db.loadCtyFile(countryData(QStringLiteral("resolver_pfx.dat"))));
    // Read by the rules of a first file, each header becomes an entity, and both the plain call
    // and the pattern "DL1B*" become keys. There are no exceptions, as no earlier entity exists to
    // hold them.
    QCOMPARE(entityCount(), 2);
    QCOMPARE(dxccTables().vEntities[0].m_stCountryName, QStringLiteral("Bavaria [BY]"));
    QVERIFY(keyOf(QStringLiteral("DL2ABC")));
    QVERIFY(keyOf(QStringLiteral("DL1B*")));
    QVERIFY(!dxccTables().vEntities[0].m_pExceptions);
}

// An empty value in the last column means that the line must leave no replacement at all.
void TstCtyFiles::callsFile_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    // Both sides of the colon are trimmed and put into upper case.
    QTest::newRow("lower case, blanks") << QByteArray("  k9xyz  :  kh6  \n") << "K9XYZ"
                                        << "KH6";
    QTest::newRow("comment cut") << QByteArray("DL1ABC:OE ; moved\n") << "DL1ABC"
                                 << "OE";
    QTest::newRow("one-character key ignored") << QByteArray("X:OE\n") << "X"
                                               << "";
    // The comment is cut off before the colon is looked for, so this line has none left and is
    // skipped.
    QTest::newRow("colon inside comment") << QByteArray("DL1ABC ; :OE\n") << "DL1ABC"
                                          << "";
    QTest::newRow("empty value") << QByteArray("DL1ABC:   \n") << "DL1ABC"
                                 << "";
    QTest::newRow("later line wins") << QByteArray("AB1C:K\nAB1C:VE\n") << "AB1C"
                                     << "VE";
}

void TstCtyFiles::callsFile()
{
    QFETCH(QByteArray, text);
    QFETCH(QString, key);
    QFETCH(QString, value);
    CDxccDatabase db;
    QVERIFY(db.loadCallsFile(writeCty(text, QStringLiteral("calls.dat"))));
    QCOMPARE(dxccTables().hReplacements.value(key), value);
    // value() gives an empty string both for a missing key and for a stored empty value. The size
    // tells the two apart: an ignored line must store nothing.
    QCOMPARE(dxccTables().hReplacements.size(), value.isEmpty() ? 0 : 1);
}

void TstCtyFiles::missingCallsFileIsSilent()
{
    ScriptedUserPrompt prompt;
    CDxccDatabase db;
    // Unlike a missing country file, a missing calls file only returns false; the user is told
    // nothing.
    QVERIFY(!db.loadCallsFile(m_dir.filePath(QStringLiteral("no-calls.dat"))));
    QCOMPARE(prompt.m_lEntries.size(), 0);
}

void TstCtyFiles::findPrefixKeyInsertionPoints()
{
    // When a key is absent, the top bit is set, which makes the result negative, and the remaining
    // bits give the place where the key would go. In empty tables that place is 0.
    QCOMPARE(findPrefixKey(QStringLiteral("DL")), qint32(0x80000000u));
    const QString st = writeCty("X: 14: 28: EU: 51.00: -10.00: -1.0: DL:\n    DL,DA,F,K;\n");
    CDxccDatabase db;
    QVERIFY(db.loadCtyFile(st));
    // The list DL,DA,F,K is stored sorted as DA 0, DL 1, F 2, K 3. A missing "E" therefore yields
    // place 2, before F, and "Z" yields 4, one past the end.
    QCOMPARE(findPrefixKey(QStringLiteral("DA")), 0);
    QCOMPARE(findPrefixKey(QStringLiteral("dl")), 1);
    QCOMPARE(findPrefixKey(QStringLiteral("K")), 3);
    QCOMPARE(findPrefixKey(QStringLiteral("A")), qint32(0x80000000u | 0u));
    QCOMPARE(findPrefixKey(QStringLiteral("E")), qint32(0x80000000u | 2u));
    QCOMPARE(findPrefixKey(QStringLiteral("Z")), qint32(0x80000000u | 4u));
}

void TstCtyFiles::codeMaps()
{
    // Canada's three items have different zones and make entries 0 to 2; ZZ makes entry 3.
    // Atlantis is a valid header whose name is not in the code table.
    const QString st = writeCty("Canada: 05: 09: NA: 44.35: 78.75: 5.0: VE:\n    VE,VA3(4),VO1[4];\n"
                                "Atlantis: 01: 01: EU: 0.0: 0.0: 0.0: ZZ:\n    ZZ;\n");
    CDxccDatabase db;
    QVERIFY(db.loadCtyFile(st));
    const DxccTables &t = dxccTables();
    QCOMPARE(t.hCountryNameToCode.value(QStringLiteral("Canada")), 1);
    QCOMPARE(t.hCodeToOfficialPrefix.value(1), QStringLiteral("VE"));
    QCOMPARE(t.hOfficialPrefixToCode.value(QStringLiteral("VE")), 1);
    // Only entities with a code: Atlantis has none.
    QMap<QString, qint32> expected;
    expected.insert(QStringLiteral("VE"), 1);
    QCOMPARE(dxccCodeByPrefix(), expected);
    QCOMPARE(t.hCodeToCountryName.value(1), QStringLiteral("Canada"));
    QCOMPARE(t.hCodeToFlagPath.value(1), QStringLiteral(":/res/flags/24x24/flag_canada.png"));
    QVERIFY(!t.hCountryNameToCode.contains(QStringLiteral("Atlantis")));
    // The last prefix entry of the entity stands for its code.
    QCOMPARE(entryCount(), 4);
    QCOMPARE(int(dxccPrefixRecordOfEntity(1).m_cItu), 4);
    // Comparing addresses shows that the function returns a reference to the entry in the table,
    // not a copy. Entry 2 is VO1[4], the last one made for Canada.
    QCOMPARE(&dxccPrefixRecordOfEntity(1), &t.vPrefixEntries[2]);
    // No entity with code 291 is loaded here. The function then returns a blank record with zones
    // and position 0, so callers get a valid reference in this case too.
    const DxccPrefixEntry &none = dxccPrefixRecordOfEntity(291);
    QCOMPARE(int(none.m_cWaz), 0);
    QCOMPARE(none.m_Lat, 0.0);
    QVERIFY(none.m_stDomain.isEmpty());
}

void TstCtyFiles::realCountryFile()
{
    CDxccDatabase db;
    QVERIFY(db.loadCtyFile(shippedCtyPath()));
    const DxccTables &t = dxccTables();
    // 346 headers, every one an entity: Minami Torishima in ITU zone 90
    // too, whose prefix resolves to it.
    QCOMPARE(entityCount(), 346);
    QString stMatched;
    const qint32 iEntity = dxccEntityOfCall(QStringLiteral("JD1/JD1YAB"), stMatched);
    QVERIFY(iEntity >= 0);
    QCOMPARE(t.vEntities[size_t(iEntity)].m_stCountryName, QStringLiteral("Minami Torishima"));
    // A lower bound rather than an exact number, so small changes in the shipped file do not break
    // the test.
    QVERIFY(keyCount() > 27000);
    // The index stays sorted without regard to case and unique.
    for (size_t i = 1; i < t.vPrefixIndex.size(); ++i)
        QVERIFY(QString::compare(t.vPrefixIndex[i - 1].stKey, t.vPrefixIndex[i].stKey, Qt::CaseInsensitive) < 0);
    const DxccPrefixKey *pDl = keyOf(QStringLiteral("DL"));
    QVERIFY(pDl);
    // A key leads to an entity in two steps: iPrefixIdx selects the prefix entry, and its
    // m_iDxccEntry selects the entity.
    const DxccPrefixEntry &e = t.vPrefixEntries[pDl->iPrefixIdx];
    QCOMPARE(t.vEntities[size_t(e.m_iDxccEntry)].m_stCountryName, QStringLiteral("Fed. Rep. of Germany"));
    QCOMPARE(int(e.m_cWaz), 14);
    QCOMPARE(int(e.m_cItu), 28);
    QCOMPARE(e.m_Long, 10.0);
    QCOMPARE(e.m_iTimeZone, -60);
    // Every prefix entry belongs to an entity that exists.
    for (const DxccPrefixEntry &p : t.vPrefixEntries)
        QVERIFY(p.m_iDxccEntry >= 0 && size_t(p.m_iDxccEntry) < t.vEntities.size());
}

void TstCtyFiles::preloadIsTheFolderRead_data()
{
    QTest::addColumn<bool>("bPfxFile");
    QTest::newRow("all files") << true;
    QTest::newRow("pfx.dat missing") << false;
}

// The start's read on a worker leaves the tables, and tells the operator,
// as the read of the folder in the GUI thread does; only once.
void TstCtyFiles::preloadIsTheFolderRead()
{
    QFETCH(bool, bPfxFile);
    // A folder of its own, because the test needs exactly these files under their expected names
    // and removes one of them later.
    QTemporaryDir folder;
    QVERIFY(QFile::copy(countryData(QStringLiteral("resolver_cty.dat")), folder.filePath(QStringLiteral("cty.dat"))));
    if (bPfxFile)
        QVERIFY(
            QFile::copy(countryData(QStringLiteral("resolver_pfx.dat")), folder.filePath(QStringLiteral("pfx.dat"))));
    writeTextFile(folder, QStringLiteral("calls.dat"), "DL0XYZ: DL\n");
    // Five counts serve as the fingerprint of the tables, so the direct read and the preloaded one
    // can be compared in one step.
    const auto shape = [] {
        return QList<int> {entityCount(), entryCount(), keyCount(), dxccTables().iCtyFileCounter,
                           int(dxccTables().hReplacements.size())};
    };
    ScriptedUserPrompt prompt;
    loadCountryDataFiles(folder.path());
    const QList<int> lDirect = shape();
    const int nToldDirect = prompt.m_lEntries.size();
    // The missing pfx.dat is reported once. This number is the unit for the totals below.
    QCOMPARE(nToldDirect, bPfxFile ? 0 : 1);

    // Emptied so that the second read starts from the same state as the first; otherwise the
    // exceptions and the file counter would add up.
    clearDxccTables();
    startCountryDataPreload(folder.path());
    loadCountryDataFiles(folder.path());
    QCOMPARE(shape(), lDirect);
    // The prompt is not reset, so the entries accumulate. With pfx.dat missing the total is 2: one
    // from the direct read and one from preload and read together, not one from each of those.
    QCOMPARE(prompt.m_lEntries.size(), 2 * nToldDirect);
    // Taken: the next read of the folder reads the files again (and tells
    // of the one removed now).
    QVERIFY(QFile::remove(folder.filePath(QStringLiteral("cty.dat"))));
    loadCountryDataFiles(folder.path());
    // With pfx.dat missing the total is now 3 * 1 + 1 = 4, as both files are absent in the third
    // read. With all files copied it is 0 + 1, for cty.dat alone.
    QCOMPARE(prompt.m_lEntries.size(), 3 * nToldDirect + 1);
}

QTEST_GUILESS_MAIN(TstCtyFiles)
#include "tst_ctyfiles.moc"
