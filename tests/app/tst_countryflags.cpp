// Country flag names: from the shipped country file through the override
// table to the 24 x 24 pictures; the styled menu of the log views.

#include "app/widgets/countryflags.h"
#include "app/widgets/styledmenu.h"
#include "country/dxccdatabase.h"
#include "country/resolver.h"
#include "tests/common/messagerecorder.h"
#include "tests/country/countrytest.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPixmap>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

namespace {
// Every picture the program may ask for.
const char *const kFlagNames[] = {
    "afghanistan",
    "albania",
    "algeria",
    "american_samoa",
    "andorra",
    "angola",
    "anguilla",
    "antigua_and_barbuda",
    "argentina",
    "armenia",
    "aruba",
    "australia",
    "austria",
    "azerbaijan",
    "bahamas",
    "bahrain",
    "bangladesh",
    "barbados",
    "belarus",
    "belgium",
    "belize",
    "benin",
    "bermuda",
    "bhutan",
    "bolivia",
    "bosnia_and_herzegovina",
    "botswana",
    "brazil",
    "british_indian_ocean_territory",
    "british_virgin_islands",
    "brunei",
    "bulgaria",
    "burkina_faso",
    "burma",
    "burundi",
    "cambodia",
    "cameroon",
    "canada",
    "cape_verde",
    "cayman_islands",
    "central_african_republic",
    "chad",
    "checkered",
    "chile",
    "china",
    "colombia",
    "comoros",
    "congo_democratic_republic",
    "congo_republic",
    "cook_islands",
    "costa_rica",
    "cote_divoire",
    "croatia",
    "cuba",
    "cyprus",
    "czech_republic",
    "denmark",
    "djibouti",
    "dominica",
    "dominican_republic",
    "east_timor",
    "ecuador",
    "egypt",
    "el_salvador",
    "england",
    "equatorial_guinea",
    "eritrea",
    "estonia",
    "ethiopia",
    "eu",
    "faeroe_islands",
    "falkland_islands",
    "fiji",
    "finland",
    "france",
    "french_polynesia",
    "gabon",
    "gambia",
    "generic",
    "georgia",
    "germany",
    "ghana",
    "gibraltar",
    "greece",
    "greenland",
    "grenada",
    "guam",
    "guatemala",
    "guernsey",
    "guinea",
    "guinea_bissau",
    "guyana",
    "haiti",
    "honduras",
    "hong_kong",
    "hungary",
    "iceland",
    "india",
    "indonesia",
    "iran",
    "iraq",
    "ireland",
    "isle_of_man",
    "israel",
    "italy",
    "itu_hq",
    "jamaica",
    "japan",
    "jersey",
    "jordan",
    "kazakhstan",
    "kenya",
    "kiribati",
    "kosovo",
    "kuwait",
    "kyrgyzstan",
    "laos",
    "latvia",
    "lebanon",
    "lesotho",
    "liberia",
    "libya",
    "liechtenstein",
    "lithuania",
    "luxembourg",
    "macau",
    "macedonia",
    "madagascar",
    "malawi",
    "malaysia",
    "maldives",
    "mali",
    "malta",
    "marshall_islands",
    "martinique",
    "mauritania",
    "mauritius",
    "mexico",
    "micronesia",
    "moldova",
    "monaco",
    "mongolia",
    "montenegro",
    "montserrat",
    "morocco",
    "mozambique",
    "namibia",
    "nauru",
    "nepal",
    "netherlands",
    "netherlands_antilles",
    "new_zealand",
    "nicaragua",
    "niger",
    "nigeria",
    "niue",
    "norfolk_island",
    "north_korea",
    "northern_mariana_islands",
    "norway",
    "oman",
    "order_malta",
    "pakistan",
    "palau",
    "panama",
    "papua_new_guinea",
    "paraguay",
    "peru",
    "philippines",
    "pirate",
    "pitcairn_islands",
    "poland",
    "portugal",
    "puerto_rico",
    "qatar",
    "rainbow",
    "romania",
    "russia",
    "rwanda",
    "saint_helena",
    "saint_kitts_and_nevis",
    "saint_lucia",
    "saint_pierre_and_miquelon",
    "saint_vincent_and_the_grenadines",
    "samoa",
    "san_marino",
    "sao_tome_and_principe",
    "saudi_arabia",
    "scotland",
    "senegal",
    "serbia",
    "seychelles",
    "sierra_leone",
    "singapore",
    "slovakia",
    "slovenia",
    "solomon_islands",
    "somalia",
    "south_africa",
    "south_georgia",
    "south_korea",
    "south_sudan",
    "spain",
    "sri_lanka",
    "sudan",
    "suriname",
    "swaziland",
    "sweden",
    "switzerland",
    "syria",
    "taiwan",
    "tajikistan",
    "tanzania",
    "thailand",
    "tibet",
    "togo",
    "tonga",
    "trinidad_and_tobago",
    "tunisia",
    "turkey",
    "turkmenistan",
    "turks_and_caicos_islands",
    "tuvalu",
    "uganda",
    "ukraine",
    "un",
    "united_arab_emirates",
    "united_kingdom",
    "uruguay",
    "usa",
    "uzbekistan",
    "vanuatu",
    "vatican_city",
    "venezuela",
    "vietnam",
    "virgin_islands",
    "wales",
    "wallis_and_futuna",
    "white",
    "yemen",
    "zambia",
    "zimbabwe",
};

// The first prefix entry of an entity, or -1.
int prefixEntryOfEntity(int iEntity)
{
    // The lock covers the whole scan, because the tables are only borrowed by reference. It is
    // released on return, so the index stays valid only while no other country file is loaded.
    DxccLock lock(dxccMutex());
    const DxccTables &t = dxccTables();
    for (int i = 0; i < t.vPrefixEntries.size(); ++i) {
        // An entity can own several prefix entries. The first one will do, since the tests only
        // need some entry that leads to this entity.
        if (t.vPrefixEntries[i].m_iDxccEntry == iEntity)
            return i;
    }
    return -1;
}

// The loaded entity of a country name, or -1.
int entityNamed(const QString &stCountry)
{
    // The same lock as in prefixEntryOfEntity(). In nested calls of the two helpers this one has
    // returned, and released it, before the other starts, so the lock is never taken twice at
    // once.
    DxccLock lock(dxccMutex());
    const DxccTables &t = dxccTables();
    for (size_t i = 0; i < t.vEntities.size(); ++i) {
        // The match is exact, including case and punctuation, so the names in the test rows must
        // be spelled as in the country file.
        if (t.vEntities[i].m_stCountryName == stCountry)
            return int(i);
    }
    return -1;
}

// The country names of the shipped file's entity lines, in file order.
QStringList fileEntityNames()
{
    // Reads the file itself and not the loaded tables, so that positions in the file can be
    // compared with positions in memory. If the file can't be opened the list is empty, and the
    // caller's comparison fails on an empty name.
    QStringList lNames;
    QFile file(shippedCtyPath());
    if (!file.open(QIODevice::ReadOnly))
        return lNames;
    while (!file.atEnd()) {
        const QString stLine = QString::fromLatin1(file.readLine());
        // An entity line starts in the first column and holds a colon; indented lines below it are
        // skipped. readLine() keeps the line end, so a blank line counts as starting with a space.
        // The test for an empty string must come first, because at(0) needs a character. The name
        // is the part before the first colon.
        if (!stLine.isEmpty() && !stLine.at(0).isSpace() && stLine.contains(QLatin1Char(':')))
            lNames << stLine.section(QLatin1Char(':'), 0, 0).trimmed();
    }
    return lNames;
}
} // namespace

// The tests share two things that last beyond a single test: the country tables loaded by
// initTestCase() and the override table. Nothing empties the override table again, so a test that
// needs it unfilled can't be placed after one that creates a CCountryMap.
class TstCountryFlags : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    // Checking after each test, and not once at the end, ties an unexpected message to the test
    // that caused it.
    void cleanup() { m_pWarnings->check(); }

    // Runs first: the overrides come with the first CCountryMap.
    void withoutTheMapNamesComeFromTheCountryName();
    void callsGiveTheirFlags_data();
    void callsGiveTheirFlags();
    void overridePositionsOfTheShippedFile_data();
    void overridePositionsOfTheShippedFile();
    void nameWithoutOverrideUsesTheCountryName();
    void nameWithoutPictureGivesNoFlag();
    void indexOutsideThePrefixEntries();
    void everyPictureLoadsAt24x24();
    void styledMenuIsAPlainMenu();

private:
    std::unique_ptr<kovatest::MessageRecorder> m_pWarnings;
};

void TstCountryFlags::initTestCase()
{
    // Created before the country file is loaded, so that the recorder is already there for
    // messages from loading. cleanup() dereferences it without a check.
    m_pWarnings = std::make_unique<kovatest::MessageRecorder>();
    loadSequence({shippedCtyPath()});
    DxccInfoData info;
    // A known call must resolve here. If loading failed, the run stops at this point and not in a
    // series of puzzling flag mismatches.
    QVERIFY(lookupDxccInfo(QStringLiteral("DL1ABC"), info) >= 0);
}

void TstCountryFlags::withoutTheMapNamesComeFromTheCountryName()
{
    // The plain rule lower-cases the country name and turns spaces into underscores but keeps
    // dots: "Fed. Rep. of Germany" becomes "fed._rep._of_germany".
    QCOMPARE(countryFlagNameForCall(QStringLiteral("DL1ABC")), QStringLiteral("fed._rep._of_germany"));
    QCOMPARE(countryFlagNameForCall(QStringLiteral("ON4ABC")), QStringLiteral("belgium"));
    {
        // Creating the object is enough to fill the override table. The braces destroy it again
        // before the next check.
        CCountryMap map;
    }
    // The table outlives the object that filled it.
    QCOMPARE(countryFlagNameForCall(QStringLiteral("DL1ABC")), QStringLiteral("germany"));
}

// KL7, EA8 and UA9 belong to Alaska, the Canary Islands and Asiatic Russia. None of them has a
// picture of its own, so they show the flag of the country they belong to.
void TstCountryFlags::callsGiveTheirFlags_data()
{
    QTest::addColumn<QString>("call");
    QTest::addColumn<QString>("flag");
    QTest::newRow("K1ABC") << "K1ABC"
                           << "usa";
    QTest::newRow("KL7ABC") << "KL7ABC"
                            << "usa";
    QTest::newRow("DL1ABC") << "DL1ABC"
                            << "germany";
    QTest::newRow("EA8ABC") << "EA8ABC"
                            << "spain";
    QTest::newRow("UA1ABC") << "UA1ABC"
                            << "russia";
    QTest::newRow("UA9ABC") << "UA9ABC"
                            << "russia";
    QTest::newRow("OM1ABC") << "OM1ABC"
                            << "slovakia";
    QTest::newRow("ON4ABC") << "ON4ABC"
                            << "belgium";
    QTest::newRow("TF3ABC") << "TF3ABC"
                            << "iceland";
    QTest::newRow("ZA1ABC") << "ZA1ABC"
                            << "albania";
    // No entity matches an empty call, so the name is empty as well.
    QTest::newRow("empty call") << ""
                                << "";
}

void TstCountryFlags::callsGiveTheirFlags()
{
    QFETCH(QString, call);
    QFETCH(QString, flag);
    // Created for each row, so that a single row can also be run alone, without the first test
    // having filled the table.
    CCountryMap map;
    QCOMPARE(countryFlagNameForCall(call), flag);
    const QPixmap picture(countryFlagPath(countryFlagNameForCall(call)));
    // A name gives a picture; no name names none, so the icon stays empty.
    QCOMPARE(picture.isNull(), flag.isEmpty());
}

// The entity number counts the file's entity lines from 0, so row 52 is the 53rd such line. An
// entity inserted further up in a newer country file shifts the rows below it and makes them fail,
// a sign that the positions need to be revised.
void TstCountryFlags::overridePositionsOfTheShippedFile_data()
{
    QTest::addColumn<int>("entity");
    QTest::addColumn<QString>("country");
    QTest::addColumn<QString>("flag");
    QTest::newRow("52") << 52 << "West Malaysia"
                        << "malaysia";
    QTest::newRow("53") << 53 << "East Malaysia"
                        << "malaysia";
    // Needs its override: the plain rule keeps the ampersand and would give "trinidad_&_tobago",
    // which is not among the pictures.
    QTest::newRow("59") << 59 << "Trinidad & Tobago"
                        << "trinidad_and_tobago";
    QTest::newRow("74") << 74 << "The Gambia"
                        << "gambia";
    QTest::newRow("94") << 94 << "Fed. Rep. of Germany"
                        << "germany";
    QTest::newRow("101") << 101 << "Bosnia-Herzegovina"
                         << "bosnia_and_herzegovina";
    QTest::newRow("102") << 102 << "Spain"
                         << "spain";
    QTest::newRow("103") << 103 << "Balearic Islands"
                         << "spain";
    QTest::newRow("104") << 104 << "Canary Islands"
                         << "spain";
    // The override decides, not the likeliest picture: a "united_kingdom" flag exists, yet this
    // entity gets "ireland". In the same way the US Virgin Islands get "usa" although there is a
    // "virgin_islands" picture.
    QTest::newRow("141") << 141 << "Northern Ireland"
                         << "ireland";
    QTest::newRow("159") << 159 << "Republic of Korea"
                         << "south_korea";
    QTest::newRow("166") << 166 << "African Italy"
                         << "italy";
    QTest::newRow("171") << 171 << "Guinea-Bissau"
                         << "guinea_bissau";
    QTest::newRow("183") << 183 << "United States of America"
                         << "usa";
    QTest::newRow("196") << 196 << "Alaska"
                         << "usa";
    QTest::newRow("198") << 198 << "US Virgin Islands"
                         << "usa";
    // The plain rule gives this same name, so the row can't show whether an override is in force;
    // it pins the position and the result.
    QTest::newRow("212") << 212 << "Czech Republic"
                         << "czech_republic";
    QTest::newRow("213") << 213 << "Slovak Republic"
                         << "slovakia";
    QTest::newRow("223") << 223 << "Bonaire"
                         << "netherlands";
    QTest::newRow("241") << 241 << "Greece"
                         << "greece";
    QTest::newRow("242") << 242 << "Mount Athos"
                         << "greece";
    QTest::newRow("253") << 253 << "Asiatic Turkey"
                         << "turkey";
    QTest::newRow("254") << 254 << "European Turkey"
                         << "turkey";
    QTest::newRow("260") << 260 << "Corsica"
                         << "france";
    QTest::newRow("268") << 268 << "European Russia"
                         << "russia";
    QTest::newRow("269") << 269 << "Kaliningrad"
                         << "russia";
    QTest::newRow("270") << 270 << "Asiatic Russia"
                         << "russia";
    QTest::newRow("330") << 330 << "Republic of South Sudan"
                         << "south_sudan";
}

void TstCountryFlags::overridePositionsOfTheShippedFile()
{
    QFETCH(int, entity);
    QFETCH(QString, country);
    QFETCH(QString, flag);
    CCountryMap map;
    // The table's positions are those of the file; the loaded list may differ
    // (it leaves out Minami Torishima), so the overrides go by name.
    QCOMPARE(fileEntityNames().value(entity), country);
    // Three different indexes are in play: the position in the file, the position in the loaded
    // list and the prefix entry. countryFlagName() takes the last, so the name leads to the loaded
    // entity and that to its first prefix entry. Using the file position directly would hit a
    // neighbour once an entity has been left out.
    const int iLoaded = entityNamed(country);
    QVERIFY(iLoaded >= 0);
    const int iPrefix = prefixEntryOfEntity(iLoaded);
    QVERIFY(iPrefix >= 0);
    QCOMPARE(countryFlagName(iPrefix), flag);
    QVERIFY(!QPixmap(countryFlagPath(flag)).isNull());
}

void TstCountryFlags::nameWithoutOverrideUsesTheCountryName()
{
    CCountryMap map;
    // The entity after the United States in the file has no override.
    const int iLoaded = entityNamed(QStringLiteral("Guantanamo Bay"));
    QVERIFY(iLoaded >= 0);
    // A name comes back although no such picture is listed. Should the entity have no prefix
    // entry, the index would be -1, the name empty and the comparison would fail.
    QCOMPARE(countryFlagName(prefixEntryOfEntity(iLoaded)), QStringLiteral("guantanamo_bay"));
    QCOMPARE(countryFlagName(prefixEntryOfEntity(entityNamed(QStringLiteral("Japan")))), QStringLiteral("japan"));
}

void TstCountryFlags::nameWithoutPictureGivesNoFlag()
{
    CCountryMap map;
    // A name with dots, not in the table: a name, but no picture behind it.
    const QString stFlag = countryFlagNameForCall(QStringLiteral("1A0KM"));
    QCOMPARE(stFlag, QStringLiteral("sov_mil_order_of_malta"));
    QVERIFY(QPixmap(countryFlagPath(stFlag)).isNull());
    // Only case and spaces change; the ampersand and the dot stay in the name.
    QCOMPARE(countryFlagNameForCall(QStringLiteral("3B6RF")), QStringLiteral("agalega_&_st._brandon"));
    QVERIFY(QPixmap(countryFlagPath(countryFlagNameForCall(QStringLiteral("3B6RF")))).isNull());
    // The path function lower-cases the name itself. Resource paths are case-sensitive, so "USA"
    // would otherwise miss flag_usa.png.
    QCOMPARE(countryFlagPath(QStringLiteral("USA")), QStringLiteral(":/res/flags/24x24/flag_usa.png"));
}

void TstCountryFlags::indexOutsideThePrefixEntries()
{
    int iCount = 0;
    {
        // The inner block releases the lock before countryFlagName() is called, so the test
        // doesn't rely on the mutex being recursive.
        DxccLock lock(dxccMutex());
        iCount = dxccTables().vPrefixEntries.size();
    }
    QVERIFY(iCount > 0);
    QCOMPARE(countryFlagName(-1), QString());
    // Valid indexes run from 0 to iCount - 1. The checks cover both sides of the upper bound, and
    // -1 is what prefixEntryOfEntity() returns when it finds nothing.
    QCOMPARE(countryFlagName(iCount), QString());
    QVERIFY(!countryFlagName(iCount - 1).isEmpty());
}

void TstCountryFlags::everyPictureLoadsAt24x24()
{
    CCountryMap map;
    int iNames = 0;
    for (const char *pszName : kFlagNames) {
        const QImage image(countryFlagPath(QString::fromLatin1(pszName)));
        // A missing or unreadable picture gives a null image, not an error, so it has to be
        // checked for; the message names the flag.
        QVERIFY2(!image.isNull(), pszName);
        QCOMPARE(image.size(), QSize(24, 24));
        ++iNames;
    }
    QCOMPARE(iNames, 242);
    // Every listed name has loaded, so equal counts mean that the directory holds no picture
    // missing from the list. This relies on the list having no duplicates. A new picture needs a
    // line in kFlagNames and both numbers raised by one.
    QCOMPARE(QDir(QStringLiteral(":/res/flags/24x24")).entryList(QDir::Files).size(), 242);
    // A flag is a picture, not a blank square: its middle row is opaque.
    const QImage usa(countryFlagPath(QStringLiteral("usa")));
    QCOMPARE(qAlpha(usa.pixel(12, 12)), 255);
    // The second row from the top is transparent: the flag is wider than high and doesn't fill the
    // square.
    QCOMPARE(qAlpha(usa.pixel(12, 1)), 0);
}

void TstCountryFlags::styledMenuIsAPlainMenu()
{
    CStyledMenu menu;
    menu.setObjectName(QStringLiteral("contextMenu"));
    QVERIFY(!menu.parent());
    // This holds only while CStyledMenu has no Q_OBJECT macro of its own. Adding one would change
    // the class name that style sheet selectors and className() see from "QMenu" to the new class.
    QCOMPARE(menu.metaObject(), &QMenu::staticMetaObject);
    QAction *pAction = menu.addAction(QStringLiteral("Edit QSO"));
    QSignalSpy spy(&menu, &QMenu::triggered);
    // Triggering the action directly makes the menu emit triggered() without being shown, so no
    // popup or mouse input is needed.
    pAction->trigger();
    QCOMPARE(spy.count(), 1);
}

QTEST_MAIN(TstCountryFlags)
#include "tst_countryflags.moc"
