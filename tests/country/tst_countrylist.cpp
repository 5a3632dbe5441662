/*
 * Checks the entity list kept in dxccEntity.json and the lookups around it: loading and saving the
 * file, matching its records with the entities of the country files, the SQL script built from it,
 * and the install of the default data files. The entity tables and the list are process-wide, so
 * init() empties both before each case and gives it a new folder. A case that needs entities calls
 * loadSequence() first, then loads the JSON list, and only then runs verifyDxcc_DxPfx(), which
 * matches the two by name. Results are read from cty2DxccSnapshot(), a copy that later calls leave
 * unchanged.
 */
#include "countrytest.h"

#include "country/countrylist.h"
#include "country/defaultdata.h"
#include "country/dxcccodes.h"
#include "country/dxccdatabase.h"
#include "country/resolver.h"
#include "platform/scriptedprompt.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

#include <memory>

class TstCountryList : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanupTestCase();

    void firstStartWritesTheCodeTable();
    void readsExistingFile();
    void missingKeysReadAsDefaults();
    void notAnArrayGivesEmptyList();
    void unreadableFile();
    void verifyAppendsMissingEntities();
    void nameMatchingTwoRecords();
    void scriptDoublesApostrophes();
    void lookups_data();
    void lookups();
    void prefixIndexLookups();
    void defaultDataFiles();

private:
    // Replaced in init(); dropping the old object also deletes the folder of the case before.
    std::unique_ptr<QTemporaryDir> m_pDir;
    // Valid only once init() has run, as the pointer is null until then.
    QTemporaryDir &dir() { return *m_pDir; }
};

// Runs before each case. The list is cleared apart from the tables, under the mutex that guards
// it, so that no records of an earlier case are left to be matched or counted.
void TstCountryList::init()
{
    m_pDir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_pDir->isValid());
    clearDxccTables();
    DxccLock lock(dxccMutex());
    convCty2Dxcc().clear();
}

void TstCountryList::cleanupTestCase()
{
    clearDxccTables();
}

// With no file in the folder, loading creates it from the built-in code table and still returns
// true. In the records checked here the position is the code less one: code 1 at index 0, code 73
// at 72 and Cote d'Ivoire (428) at 427.
void TstCountryList::firstStartWritesTheCodeTable()
{
    const QString stPath = dir().filePath(QStringLiteral("dxccEntity.json"));
    QVERIFY(loadDxccEntityJson(stPath));
    QVERIFY(QFile::exists(stPath));
    const QVector<Cty2DxccEntry> list = cty2DxccSnapshot();
    QCOMPARE(list.size(), 522);
    QCOMPARE(list[0].stCountry, QStringLiteral("Canada"));
    QCOMPARE(list[0].iCountryCode, 1);
    QCOMPARE(list[0].stCountryFlag, QStringLiteral("flag_canada.png"));
    QCOMPARE(list[0].stEntityDeleted, QStringLiteral("N"));
    // -1 means that the record is not yet tied to an entity; verifyDxcc_DxPfx() has not run here.
    QCOMPARE(list[0].iDxPfx, -1);
    QCOMPARE(list[1].stEntityDeleted, QStringLiteral("Y")); // Abu Ail Is
    QCOMPARE(list[72].iCountryCode, 73); // unassigned code
    QVERIFY(list[72].stCountry.isEmpty());
    QCOMPARE(list[72].stEntityDeleted, QStringLiteral("Y"));

    // The file: one array of objects, indented, keys in code-point order.
    QFile f(stPath);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray ba = f.readAll();
    QVERIFY(ba.startsWith("[\n    {\n"));
    // Cuts out the first record, up to its closing brace, so that a key found in a later record
    // cannot satisfy the order check.
    const int iFirst = ba.indexOf('{');
    const QByteArray first = ba.mid(iFirst, ba.indexOf('}') - iFirst);
    const QList<QByteArray> keys = {"\"CRC12\"",         "\"Country\"", "\"CountryCode\"", "\"CountryFlag\"",
                                    "\"EntityDeleted\"", "\"dxPfx\"",   "\"notes\"",       "\"reserv2\"",
                                    "\"reserv3\"",       "\"reserv4\""};
    // Each key has to lie behind the one before it. A missing key gives -1 from indexOf(), which
    // is never greater than iLast, so absent and misplaced keys both fail.
    int iLast = -1;
    for (const QByteArray &k : keys) {
        const int i = first.indexOf(k);
        QVERIFY2(i > iLast, k.constData());
        iLast = i;
    }
    // Read back, it gives the same list.
    QVERIFY(loadDxccEntityJson(stPath));
    // This time the file exists, so the size shows that loading replaces the list: appending would
    // give 1044 records.
    QCOMPARE(cty2DxccSnapshot().size(), 522);
    QCOMPARE(cty2DxccSnapshot()[427].stCountry, QStringLiteral("Cote d'Ivoire"));
}

// The array has four elements, but 42 and "text" take no place in the list, so Atlantis lands at
// index 1 and not at 3.
void TstCountryList::readsExistingFile()
{
    const QString stPath = writeTextFile(
        dir(), QStringLiteral("dxccEntity.json"),
        "[{\"Country\":\"Canada\",\"CountryCode\":1,\"CountryFlag\":\"flag_canada.png\",\"EntityDeleted\":\"N\","
        "\"CRC12\":7,\"dxPfx\":12,\"reserv2\":\"a\",\"reserv3\":\"b\",\"reserv4\":\"c\",\"notes\":\"n\"},"
        "42, \"text\", {\"Country\":\"Atlantis\"}]");
    QVERIFY(loadDxccEntityJson(stPath));
    const QVector<Cty2DxccEntry> list = cty2DxccSnapshot();
    QCOMPARE(list.size(), 2); // elements that are not objects are skipped
    QCOMPARE(list[0].iCRC12, 7);
    QCOMPARE(list[0].iDxPfx, 12);
    QCOMPARE(list[0].stReserv3, QStringLiteral("b"));
    QCOMPARE(list[0].stNotes, QStringLiteral("n"));
    QCOMPARE(list[1].stCountry, QStringLiteral("Atlantis"));
}

// Absent numbers do not share one default: the code and the entity index read as -1, the checksum
// as 0. An absent deletion mark stays empty and does not become "N".
void TstCountryList::missingKeysReadAsDefaults()
{
    const QString stPath = writeTextFile(dir(), QStringLiteral("dxccEntity.json"), "[{}]");
    QVERIFY(loadDxccEntityJson(stPath));
    const Cty2DxccEntry e = cty2DxccSnapshot().value(0);
    QVERIFY(e.stCountry.isEmpty());
    QCOMPARE(e.iCountryCode, -1);
    QCOMPARE(e.iCRC12, 0);
    QCOMPARE(e.iDxPfx, -1);
    QVERIFY(e.stEntityDeleted.isEmpty());
}

// A true result means that the file could be read, not that it held records: an object at the top
// level and a text cut off in the middle both load as an empty list.
void TstCountryList::notAnArrayGivesEmptyList()
{
    const QString stPath = writeTextFile(dir(), QStringLiteral("dxccEntity.json"), "{\"Country\":\"Canada\"}");
    QVERIFY(loadDxccEntityJson(stPath));
    QVERIFY(cty2DxccSnapshot().isEmpty());
    const QString stBroken = writeTextFile(dir(), QStringLiteral("broken.json"), "[{\"Country\":");
    QVERIFY(loadDxccEntityJson(stBroken));
    QVERIFY(cty2DxccSnapshot().isEmpty());
}

void TstCountryList::unreadableFile()
{
    // A folder in the place of the file exists but cannot be read as one.
    const QString stPath = dir().filePath(QStringLiteral("dxccEntity.json"));
    // mkpath() makes a folder named dxccEntity.json. Because the path exists, loading does not
    // take the first-start branch, and both loading and saving report failure.
    QVERIFY(QDir().mkpath(stPath));
    QVERIFY(!loadDxccEntityJson(stPath));
    QVERIFY(cty2DxccSnapshot().isEmpty());
    QVERIFY(!saveDxccEntityJson(stPath));
}

// The entities must be loaded before the check, since names are matched against them. 522 records
// from the code table and 8 appended ones make 530.
void TstCountryList::verifyAppendsMissingEntities()
{
    loadSequence({shippedCtyPath()});
    const QString stPath = dir().filePath(QStringLiteral("dxccEntity.json"));
    QVERIFY(loadDxccEntityJson(stPath));
    // The eight names that the code table lacks get records of their own.
    QCOMPARE(verifyDxcc_DxPfx(), 8);
    const QVector<Cty2DxccEntry> list = cty2DxccSnapshot();
    QCOMPARE(list.size(), 530);
    const Cty2DxccEntry &added = list.last();
    QCOMPARE(added.iCountryCode, -1);
    QCOMPARE(added.stEntityDeleted, QStringLiteral("N"));
    QCOMPARE(added.stNotes, QStringLiteral("Missed data for dxPfx"));
    // Tested before the cast below, as -1 turned into size_t would index far outside the vector.
    QVERIFY(added.iDxPfx >= 0);
    {
        DxccLock lock(dxccMutex());
        QCOMPARE(dxccTables().vEntities[size_t(added.iDxPfx)].m_stCountryName, added.stCountry);
    }
    // Records of known names get their entity index.
    const Cty2DxccEntry &canada = list[0];
    QVERIFY(canada.iDxPfx >= 0);
    {
        DxccLock lock(dxccMutex());
        QCOMPARE(dxccTables().vEntities[size_t(canada.iDxPfx)].m_stCountryName, QStringLiteral("Canada"));
    }
    // A second check finds nothing more to add.
    QCOMPARE(verifyDxcc_DxPfx(), 0);
    // Saving after the check puts the appended records into the file; without it the reload would
    // give 522 again.
    QVERIFY(saveDxccEntityJson(stPath));
    QVERIFY(loadDxccEntityJson(stPath));
    QCOMPARE(cty2DxccSnapshot().size(), 530);
}

// Matching does not stop at the first hit: both Austria records get entity index 1, whatever their
// codes. One matched entity and ten appended ones account for eleven in the file.
void TstCountryList::nameMatchingTwoRecords()
{
    loadSequence({countryData(QStringLiteral("resolver_cty.dat"))});
    const QString stPath =
        writeTextFile(dir(), QStringLiteral("dxccEntity.json"),
                      "[{\"Country\":\"Austria\",\"CountryCode\":206},{\"Country\":\"Austria\",\"CountryCode\":999}]");
    QVERIFY(loadDxccEntityJson(stPath));
    const int iAdded = verifyDxcc_DxPfx();
    QCOMPARE(iAdded, 10); // every other entity of the file
    const QVector<Cty2DxccEntry> list = cty2DxccSnapshot();
    QCOMPARE(list[0].iDxPfx, 1);
    QCOMPARE(list[1].iDxPfx, 1);
}

// Inside an SQL literal an apostrophe is written twice. The record's checksum 5 appears in the
// script as '0', while the list itself keeps 5.
void TstCountryList::scriptDoublesApostrophes()
{
    const QString stPath =
        writeTextFile(dir(), QStringLiteral("dxccEntity.json"),
                      "[{\"Country\":\"Cote d'Ivoire\",\"CountryCode\":428,\"CountryFlag\":\"flag_ivory_coast.png\","
                      "\"EntityDeleted\":\"N\",\"CRC12\":5,\"dxPfx\":3,\"notes\":\"#stCountry#\"}]");
    QVERIFY(loadDxccEntityJson(stPath));
    const QString stScript = buildCty2DxccScript();
    QVERIFY(stScript.startsWith(QLatin1String("DROP TABLE IF EXISTS tbl_Cty2Dxcc;")));
    QVERIFY(stScript.contains(QLatin1String("CREATE TABLE tbl_Cty2Dxcc (\r\n")));
    QVERIFY(stScript.contains(QLatin1String("'Cote d''Ivoire', '428', 'flag_ivory_coast.png', 'N', '0', '3'")));
    // A value that looks like a placeholder is written as it is.
    QVERIFY(stScript.contains(QLatin1String("'#stCountry#');\r\n")));
    // The list keeps the single apostrophe.
    QCOMPARE(cty2DxccSnapshot()[0].stCountry, QStringLiteral("Cote d'Ivoire"));
    QCOMPARE(cty2DxccSnapshot()[0].iCRC12, 5);
}

// Code 0 with an empty flag stands for "not found". Names must match the spelling of the country
// file, and a flag need not follow the name: Hawaii has its own code but shows the flag of the
// USA.
void TstCountryList::lookups_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("flag");
    QTest::newRow("Canada") << "Canada" << 1 << ":/res/flags/24x24/flag_canada.png";
    QTest::newRow("trimmed") << "  Canada " << 1 << ":/res/flags/24x24/flag_canada.png";
    QTest::newRow("Hawaii") << "Hawaii" << 110 << ":/res/flags/24x24/flag_usa.png";
    QTest::newRow("not in the file") << "United States" << 0 << "";
    QTest::newRow("country-file spelling") << "United States of America" << 291 << ":/res/flags/24x24/flag_usa.png";
    QTest::newRow("in neither") << "Atlantis" << 0 << "";
    QTest::newRow("empty") << "" << 0 << "";
}

// Only the country file is loaded, so these lookups are answered without dxccEntity.json.
void TstCountryList::lookups()
{
    QFETCH(QString, name);
    QFETCH(int, code);
    QFETCH(QString, flag);
    loadSequence({shippedCtyPath()});
    QCOMPARE(countryCodeByName(name), code);
    QCOMPARE(flagByCountryName(name), flag);
    // The way back from the code is checked for found names only. It returns the stored name, so "
    // Canada " comes back trimmed.
    if (code > 0) {
        QCOMPARE(countryNameByDxccCode(code), name.trimmed());
        QCOMPARE(flagByDxccCode(code), flag);
    }
}

// lookupDxcc() turns a call into a prefix index, which the name and flag lookups then take.
void TstCountryList::prefixIndexLookups()
{
    loadSequence({shippedCtyPath()});
    const qint32 iCanada = lookupDxcc(QStringLiteral("VE3ABC"));
    QVERIFY(iCanada >= 0);
    QCOMPARE(countryNameByPrefixIndex(iCanada), QStringLiteral("Canada"));
    QCOMPARE(flagByPrefixIndex(iCanada), QStringLiteral(":/res/flags/24x24/flag_canada.png"));
    QCOMPARE(officialPrefixByDxccCode(1), QStringLiteral("VE"));
    const qint32 iUsa = lookupDxcc(QStringLiteral("W1AW"));
    QCOMPARE(countryNameByPrefixIndex(iUsa), QStringLiteral("United States of America"));
    QCOMPARE(flagByPrefixIndex(iUsa), QStringLiteral(":/res/flags/24x24/flag_usa.png"));
    // Indexes below and beyond the table, and negative codes, must give an empty string instead of
    // reading out of range.
    QCOMPARE(countryNameByPrefixIndex(-1), QString());
    QCOMPARE(countryNameByPrefixIndex(100000), QString());
    QCOMPARE(flagByPrefixIndex(100000), QString());
    QCOMPARE(countryNameByDxccCode(-1), QString());
    QCOMPARE(officialPrefixByDxccCode(-5), QString());
    QCOMPARE(flagByDxccCode(-5), QString());
    QCOMPARE(countryNameByDxccCode(291), QStringLiteral("United States of America"));
}

// A first start copies the shipped files into the data folder; files that
// are there already stay as they are.
void TstCountryList::defaultDataFiles()
{
    // The Data folder does not exist yet, so the install has to create it. It returns the names of
    // the files it wrote, in order.
    const QString stData = dir().filePath(QStringLiteral("Data"));
    QCOMPARE(installDefaultDataFiles(stData), QStringList({QStringLiteral("cty.dat"), QStringLiteral("pfx.dat")}));
    QFile copy(stData + QStringLiteral("/cty.dat"));
    QFile shipped(shippedCtyPath());
    QVERIFY(copy.open(QIODevice::ReadOnly) && shipped.open(QIODevice::ReadOnly));
    QCOMPARE(copy.readAll(), shipped.readAll());
    copy.close();
    QVERIFY(QFileInfo(copy.fileName()).isWritable());
    QCOMPARE(QFileInfo(stData + QStringLiteral("/pfx.dat")).size(), 0);

    // The copies read without a warning and resolve calls.
    ScriptedUserPrompt prompt;
    loadSequence({stData + QStringLiteral("/cty.dat"), stData + QStringLiteral("/pfx.dat")});
    QCOMPARE(prompt.m_lEntries.size(), 0);
    QString stName;
    // The results before the country name are not wanted, and null is passed for each of them.
    QVERIFY(lookupDxcc(QStringLiteral("DL1ABC"), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                       nullptr, nullptr, nullptr, nullptr, nullptr, &stName)
            >= 0);
    QCOMPARE(stName, QStringLiteral("Fed. Rep. of Germany"));

    // An operator's own file is kept.
    QVERIFY(QFile::remove(stData + QStringLiteral("/pfx.dat")));
    // Overwrites the installed copy. With pfx.dat removed as well, the next install may restore
    // that one file only, and the call after it finds nothing to do.
    writeTextFile(dir(), QStringLiteral("Data/cty.dat"), "Monaco: 14: 27: EU: 43.73: -7.40: -1.0: 3A:\n    3A;\n");
    QCOMPARE(installDefaultDataFiles(stData), QStringList({QStringLiteral("pfx.dat")}));
    QFile own(stData + QStringLiteral("/cty.dat"));
    QVERIFY(own.open(QIODevice::ReadOnly));
    QVERIFY(own.readAll().startsWith("Monaco"));
    QVERIFY(installDefaultDataFiles(stData).isEmpty());
}

QTEST_GUILESS_MAIN(TstCountryList)
#include "tst_countrylist.moc"
