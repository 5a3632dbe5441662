// The cluster settings record over both stores: a fresh installation, every
// key round-tripping, the telnet list's readings, ranges, the rewritten ini
// group, the password kept only as a marker, and the no-save flag.
#include "cluster/clustersettings.h"
#include "cluster/spotfilterpresets.h"
#include "config/settings.h"
#include "country/countrylist.h"
#include "country/countrymirror.h"
#include "country/dxccdatabase.h"
#include "country/resolver.h"
#include "logbook/cdbquorvel.h"
#include "platform/scriptedprompt.h"
#include "platform/secretstore.h"

#include "../common/messagerecorder.h"
#include "tests/common/testdirs.h"

#include <algorithm>

#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Handed to readIni as the fallback font; its 11 points come back as the table font's size when
// the ini holds none. The static is built at the first call, so the QFont is made after main has
// set up QGuiApplication and not during static initialisation.
const QFont &dialogFont()
{
    static const QFont font(QStringLiteral("DejaVu Sans"), 11);
    return font;
}

// The ini part is read first, then the table part. The own call goes to readTable, where it
// becomes the telnet user if the table has none stored; a stored user wins over it.
void readBoth(SDxClusterSettings &s, CDBQuorvel &db, const QString &stOwnCall = QStringLiteral("DL1OWN"))
{
    Settings ini;
    s.readIni(ini, dialogFont(), QColor(Qt::black), QColor(Qt::white), QColor(Qt::lightGray));
    s.readTable(db, stOwnCall);
}

bool writeBoth(SDxClusterSettings &s, CDBQuorvel &db)
{
    Settings ini;
    const bool bIni = s.writeIni(ini);
    // writeTable stands to the left of the && so that it runs even after a failed ini write; with
    // the operands swapped a false bIni would skip it.
    return s.writeTable(db) && bIni;
}

void setTable(CDBQuorvel &db, const QString &stKey, const QString &stValue)
{
    QVERIFY(db.beginGroup(QStringLiteral("DxClusterSettingsDlg")));
    db.setValue(stKey, stValue);
    db.endGroup();
}

QString tableValue(CDBQuorvel &db, const QString &stKey)
{
    db.beginGroup(QStringLiteral("DxClusterSettingsDlg"));
    const QString st = db.value(stKey, QStringLiteral("<none>"));
    db.endGroup();
    return st;
}

// Reads the table with the sqlite3 command-line program, so the check sees the file's contents and
// not what CDBQuorvel makes of them. If the program cannot be started the result is empty, and the
// caller's search for telNetPWD_0 then fails the test.
QByteArray sqliteDump(const QString &stPath)
{
    QProcess sqlite;
    sqlite.start(QStringLiteral("sqlite3"), {stPath, QStringLiteral(".dump tbl_settings")});
    sqlite.waitForFinished();
    return sqlite.readAllStandardOutput();
}

} // namespace

class TestClusterSettings : public QObject
{
    Q_OBJECT

private:
    // Members are destroyed in reverse order, so the database object goes before the directory its
    // file lies in. Resetting this pointer deletes the previous directory with its contents.
    QScopedPointer<QTemporaryDir> m_pDir;
    QScopedPointer<CDBQuorvel> m_pDb;
    ScriptedUserPrompt m_prompt;
    kovatest::MessageRecorder *m_pRecorder = nullptr;

    QString dbPath() const { return m_pDir->filePath(QStringLiteral("quorvel.db3")); }
    QString iniPath() const { return m_pDir->filePath(QStringLiteral("Kova4.ini")); }

private slots:
    void initTestCase() { m_pRecorder = new kovatest::MessageRecorder; }
    void cleanupTestCase() { delete m_pRecorder; }
    // Qt Test calls this before each test function and each data row, so each starts with an empty
    // directory, no ini file and a new database. The directory has to come first, since iniPath
    // and dbPath resolve inside it.
    void init()
    {
        m_pDir.reset(new QTemporaryDir);
        setSettingsFile(iniPath());
        m_pDb.reset(new CDBQuorvel);
        QVERIFY(m_pDb->openFile(dbPath()));
        // A failed check in noSaveFlagWritesNothing returns while saving is still disabled;
        // setting the flag here keeps that from spilling into the next test.
        Settings::setSavingDisabled(false);
    }
    void cleanup()
    {
        m_pDb.reset();
        m_pRecorder->check();
    }

    void freshInstallation()
    {
        SDxClusterSettings s;
        readBoth(s, *m_pDb);
        QCOMPARE(s.stServerAddress, SDxClusterSettings::defaultServerAddress());
        QVERIFY(s.stServerAddress.endsWith(QLatin1Char('/')));
        QCOMPARE(s.stServerPage, QStringLiteral("text/dx50.html"));
        QCOMPARE(s.telnetServers.size(), 2);
        QList<qint32> ports;
        for (const STelnetServer &server : s.telnetServers)
            ports.append(server.port);
        // The map runs in name order, which says nothing about the ports; sorting makes the
        // comparison independent of the server names.
        std::sort(ports.begin(), ports.end());
        QCOMPARE(ports, (QList<qint32> {7300, 8000}));
        for (auto it = s.telnetServers.cbegin(); it != s.telnetServers.cend(); ++it)
            QCOMPARE(it.key(), it->host);
        // With no server chosen yet the selection falls on the first name in key order, so it
        // names an entry that exists.
        QCOMPARE(s.stTelnetServer, s.telnetServers.firstKey());
        QCOMPARE(s.stTelnetUser, QStringLiteral("DL1OWN"));
        QVERIFY(!s.bTelnetEnable && !s.bWebClusterEnable && !s.bRbnEnable);
        QVERIFY(s.bRefresh);
        QCOMPARE(s.iRefreshDelay, 60);
        QCOMPARE(s.iExpirateIn, 0);
        QCOMPARE(s.iServerPort, 80);
        QCOMPARE(s.iCountSpotters, 2);
        QCOMPARE(s.colorNotRBN, QColor(255, 255, 0));
        QCOMPARE(s.fontColor, QColor(Qt::black));
        QCOMPARE(s.tableFont.family(), dialogFont().family());
        QCOMPARE(s.stRbnHost, SDxClusterSettings::defaultRbnHost());
        QVERIFY(s.filterChecked(QStringLiteral("20m")));
        QCOMPARE(s.dxKeys, SStationFilterKeys());
        QVERIFY(s.stTelnetPassword.isEmpty());
    }

    // Writes one record, reads it into a second one and compares, then looks at the raw forms in
    // both stores. Numbers differ from the fresh-installation defaults, such as 600 against 60 for
    // the refresh delay, so a key that is not written or not read shows up as its default.
    void everyKeyRoundTrips()
    {
        SDxClusterSettings s;
        s.stServerAddress = QStringLiteral("http://127.0.0.1:8080/");
        s.iServerPort = 42;
        s.stServerPage = QStringLiteral("spots.html");
        s.bLoadOnStart = s.bAutoLoad = s.bModeOnClick = s.bEnableSpoting = s.bShowQSL = true;
        s.bRefresh = s.bTuneRX = s.bShowQSONew = s.bShowQSOBefore = s.bShowQSONotAllowed = false;
        s.bImplicitModeByBandPlan = true;
        s.iRefreshDelay = 600;
        s.iExpirateIn = 30;
        s.tableFont = QFont(QStringLiteral("DejaVu Serif"), 14);
        s.fontColor = QColor(0x12, 0x34, 0x56);
        s.backgroundColor = QColor(0xab, 0xcd, 0xef);
        s.alternativeColor = QColor(1, 2, 3);
        s.colorNotRBN = QColor(0xff, 0x80, 0x00);
        s.iCountSpotters = 5;
        s.bHideUndefBands = true;
        s.stRbnHost = QStringLiteral("127.0.0.7");
        s.mapFilterChecks = {
            {QStringLiteral("20m"), false}, {QStringLiteral("40m"), true}, {QStringLiteral("CW"), false}};
        // The DX and DE sides get different changes, so keys swapped between the two sides would
        // be noticed.
        s.dxKeys.abUse[kStationDxcc] = false;
        s.dxKeys.abUse[kStationCq] = true;
        s.dxKeys.aiIndex[kStationCq] = 14;
        s.deKeys.aiIndex[kStationContinent] = 3;
        // Two names that differ in case are two servers. QString orders by code unit, 'L' (0x4C)
        // before 'l' (0x6C), so "Local" comes first in the stored list although it is given second
        // here.
        s.telnetServers = {{QStringLiteral("local"), {QStringLiteral("127.0.0.1"), 7300}},
                           {QStringLiteral("Local"), {QStringLiteral("127.0.0.2"), 23}}};
        s.stTelnetServer = QStringLiteral("Local");
        s.stTelnetUser = QStringLiteral("DL2XYZ");
        s.stTelnetPassword = QStringLiteral("s3cr&t é");
        s.bTelnetEnable = s.bRbnEnable = true;
        s.stPresets = filterPresetsText({{QStringLiteral("one"), QStringLiteral("{}")}});
        QVERIFY(writeBoth(s, *m_pDb));

        SDxClusterSettings r;
        // If the stored telnet user were lost, this text would appear in place of DL2XYZ.
        readBoth(r, *m_pDb, QStringLiteral("UNUSED"));
        QCOMPARE(r.stServerAddress, s.stServerAddress);
        QCOMPARE(r.iServerPort, s.iServerPort);
        QCOMPARE(r.stServerPage, s.stServerPage);
        QCOMPARE(r.bLoadOnStart, true);
        QCOMPARE(r.bAutoLoad, true);
        QCOMPARE(r.bModeOnClick, true);
        QCOMPARE(r.bEnableSpoting, true);
        QCOMPARE(r.bShowQSL, true);
        QCOMPARE(r.bRefresh, false);
        QCOMPARE(r.bTuneRX, false);
        QCOMPARE(r.bShowQSONew, false);
        QCOMPARE(r.bShowQSOBefore, false);
        QCOMPARE(r.bShowQSONotAllowed, false);
        QCOMPARE(r.bImplicitModeByBandPlan, true);
        QCOMPARE(r.iRefreshDelay, 600);
        QCOMPARE(r.iExpirateIn, 30);
        QCOMPARE(r.tableFont.family(), s.tableFont.family());
        QCOMPARE(r.tableFont.pointSize(), 14);
        QCOMPARE(r.fontColor, s.fontColor);
        QCOMPARE(r.backgroundColor, s.backgroundColor);
        QCOMPARE(r.alternativeColor, s.alternativeColor);
        QCOMPARE(r.colorNotRBN, s.colorNotRBN);
        QCOMPARE(r.iCountSpotters, 5);
        QCOMPARE(r.bHideUndefBands, true);
        QCOMPARE(r.stRbnHost, s.stRbnHost);
        QCOMPARE(r.mapFilterChecks, s.mapFilterChecks);
        QCOMPARE(r.dxKeys, s.dxKeys);
        QCOMPARE(r.deKeys, s.deKeys);
        QCOMPARE(r.telnetServers, s.telnetServers);
        QCOMPARE(r.stTelnetServer, s.stTelnetServer);
        QCOMPARE(r.stTelnetUser, s.stTelnetUser);
        QCOMPARE(r.stTelnetPassword, s.stTelnetPassword);
        QCOMPARE(r.bTelnetEnable, true);
        QCOMPARE(r.bRbnEnable, true);
        QCOMPARE(r.stPresets, s.stPresets);

        // The stored forms: colours as "#rrggbb", combos as positions,
        // switches as "1" / "0", the list in name order, the password as a
        // marker only.
        QSettings raw(iniPath(), QSettings::IniFormat);
        raw.beginGroup(QStringLiteral("Panels/DxClusterSettingsDlg"));
        QCOMPARE(raw.value(QStringLiteral("fontColor")).toString(), QStringLiteral("#123456"));
        QCOMPARE(raw.value(QStringLiteral("filter_CqDX")).toInt(), 14);
        QCOMPARE(raw.value(QStringLiteral("filter_UseCqDX")).toBool(), true);
        QCOMPARE(raw.value(QStringLiteral("filter_ContinentDE")).toInt(), 3);
        QCOMPARE(tableValue(*m_pDb, QStringLiteral("telNetEnable")), QStringLiteral("1"));
        QCOMPARE(tableValue(*m_pDb, QStringLiteral("webClusterEnable")), QStringLiteral("0"));
        const QString stList = tableValue(*m_pDb, QStringLiteral("telNetServers"));
        QVERIFY(stList.indexOf(QStringLiteral("\"Local\"")) < stList.indexOf(QStringLiteral("\"local\"")));
        // The database object is released before another process opens the file.
        m_pDb.reset();
        const QByteArray baDump = sqliteDump(dbPath());
        // The two positive searches also prove that the dump is not empty; without them the
        // negative one would pass on no output at all.
        QVERIFY(baDump.contains("telNetPWD_0"));
        QVERIFY(baDump.contains(SecretStore::instance().marker().toUtf8()));
        QVERIFY(!baDump.contains("s3cr"));
    }

    // An unusable entry is dropped by itself, and the defaults step in when the text is no JSON
    // object or no entry is left. In the port row 70000 and -1 fall out, while 65535, the upper
    // end, stays.
    void telnetListReadings_data()
    {
        QTest::addColumn<QString>("stStored");
        QTest::addColumn<QString>("stExpected"); // "defaults" or name=host:port;...
        QTest::newRow("array") << QStringLiteral("[]") << QStringLiteral("defaults");
        QTest::newRow("broken text") << QStringLiteral("{\"a\": {") << QStringLiteral("defaults");
        QTest::newRow("member that is a string")
            << QStringLiteral("{\"a\": \"x\", \"b\": {\"host\": \"h\", \"port\": 9}}") << QStringLiteral("b=h:9");
        // A missing port reads as 0 and the entry is kept, unlike a port that is given but out of
        // range.
        QTest::newRow("host without port") << QStringLiteral("{\"c\": {\"host\": \"h2\"}}") << QStringLiteral("c=h2:0");
        QTest::newRow("port outside 1 to 65535")
            << QStringLiteral("{\"a\": {\"host\": \"h\", \"port\": 70000}, \"b\": {\"host\": \"h\", \"port\": -1}, "
                              "\"c\": {\"host\": \"h3\", \"port\": 65535}}")
            << QStringLiteral("c=h3:65535");
        QTest::newRow("only strings") << QStringLiteral("{\"a\": \"x\"}") << QStringLiteral("defaults");
    }
    void telnetListReadings()
    {
        QFETCH(QString, stStored);
        QFETCH(QString, stExpected);
        setTable(*m_pDb, QStringLiteral("telNetServers"), stStored);
        SDxClusterSettings s;
        readBoth(s, *m_pDb);
        if (stExpected == QLatin1String("defaults")) {
            QCOMPARE(s.telnetServers, SDxClusterSettings::defaultTelnetServers());
            return;
        }
        QStringList got;
        for (auto it = s.telnetServers.cbegin(); it != s.telnetServers.cend(); ++it)
            got.append(QStringLiteral("%1=%2:%3").arg(it.key(), it->host).arg(it->port));
        QCOMPARE(got.join(QLatin1Char(';')), stExpected);
    }

    // Both switches are stored as on, a pair the record does not accept: reading lets telnet win
    // and turns the web cluster off.
    void telnetOnMeansWebOff()
    {
        setTable(*m_pDb, QStringLiteral("telNetEnable"), QStringLiteral("1"));
        setTable(*m_pDb, QStringLiteral("webClusterEnable"), QStringLiteral("1"));
        SDxClusterSettings s;
        readBoth(s, *m_pDb);
        QVERIFY(s.bTelnetEnable);
        QVERIFY(!s.bWebClusterEnable);
    }

    void saveRewritesTheGroupAndBringsNumbersIntoRange()
    {
        {
            // QSettings writes its changes at the latest in its destructor, so this block ends
            // before readBoth opens the same file.
            QSettings raw(iniPath(), QSettings::IniFormat);
            raw.setValue(QStringLiteral("Panels/DxClusterSettingsDlg/oldKey"), 1);
            raw.setValue(QStringLiteral("Panels/DxClusterSettingsDlg/server_port"), 150);
            raw.setValue(QStringLiteral("Panels/DxClusterSettingsDlg/refreshDelay"), 0);
            raw.setValue(QStringLiteral("Panels/Other/keep"), 1);
        }
        SDxClusterSettings s;
        readBoth(s, *m_pDb);
        // Values outside the range move to its nearer end: port 150 becomes 99 and a delay of 0
        // becomes 1. The correction happens at reading, and the save then stores the corrected
        // number.
        QCOMPARE(s.iServerPort, 99);
        QCOMPARE(s.iRefreshDelay, 1);
        // tableFontSize missing: the dialog font's size, written at the save.
        QCOMPARE(s.tableFont.pointSize(), 11);
        QVERIFY(writeBoth(s, *m_pDb));
        QSettings raw(iniPath(), QSettings::IniFormat);
        QVERIFY(!raw.contains(QStringLiteral("Panels/DxClusterSettingsDlg/oldKey")));
        QVERIFY(raw.contains(QStringLiteral("Panels/Other/keep")));
        QCOMPARE(raw.value(QStringLiteral("Panels/DxClusterSettingsDlg/server_port")).toInt(), 99);
        QCOMPARE(raw.value(QStringLiteral("Panels/DxClusterSettingsDlg/tableFontSize")).toInt(), 11);
        // The telnet user is kept in the table, so the ini has no such key and value() returns an
        // invalid QVariant.
        QCOMPARE(raw.value(QStringLiteral("Panels/DxClusterSettingsDlg/telNetUser_0")), QVariant());
    }

    // A stored text that is no marker is taken as the password itself. The save then puts it into
    // the secret store and leaves the marker in the table, and the second record gets the text
    // back through that marker.
    void clearTextPasswordIsReplacedByTheMarker()
    {
        setTable(*m_pDb, QStringLiteral("telNetPWD_0"), QStringLiteral("old clear"));
        SDxClusterSettings s;
        readBoth(s, *m_pDb);
        QCOMPARE(s.stTelnetPassword, QStringLiteral("old clear"));
        QVERIFY(writeBoth(s, *m_pDb));
        QCOMPARE(tableValue(*m_pDb, QStringLiteral("telNetPWD_0")), SecretStore::instance().marker());
        SDxClusterSettings r;
        readBoth(r, *m_pDb);
        QCOMPARE(r.stTelnetPassword, QStringLiteral("old clear"));
    }

    // Reading fails here because the marker names a backend that main has made unreachable. The
    // record comes back with an empty password and bKeepStoredPassword set, and the save must then
    // leave the foreign marker as it is, or the link to the password in that keyring would be
    // lost.
    void unreadablePasswordIsKeptUntilEdited()
    {
        SDxClusterSettings s;
        s.stTelnetPassword = QStringLiteral("kept");
        QVERIFY(writeBoth(s, *m_pDb));
        // A marker naming a keyring that is not there.
        const QString stForeign = SecretStore::markerFor(SecretStore::Backend::Keyring);
        setTable(*m_pDb, QStringLiteral("telNetPWD_0"), stForeign);
        m_pRecorder->clear();
        SDxClusterSettings r;
        readBoth(r, *m_pDb);
        QVERIFY(r.stTelnetPassword.isEmpty());
        QVERIFY(r.bKeepStoredPassword);
        const QStringList lWarnings = m_pRecorder->texts("kova.secrets");
        QCOMPARE(lWarnings.filter(QStringLiteral("cannot be read")).size(), 1);
        QVERIFY(lWarnings.first().contains(QStringLiteral("telNetPWD_0")));
        QVERIFY(writeBoth(r, *m_pDb));
        QCOMPARE(tableValue(*m_pDb, QStringLiteral("telNetPWD_0")), stForeign);
    }

    // A preset is a summary, three underscores and its content; "#" separates presets. A part has
    // to split into exactly two pieces, so "plain" gives one and "a___b___c" three, and both are
    // dropped.
    void presetTexts_data()
    {
        QTest::addColumn<QString>("stText");
        QTest::addColumn<QStringList>("lstSummaries");
        QTest::newRow("empty") << QString() << QStringList();
        QTest::newRow("two in order") << QStringLiteral("b___{\"x\":1}#a___{}") << QStringList {"b", "a"};
        QTest::newRow("part without separator dropped")
            << QStringLiteral("a___{}#plain#c___{}") << QStringList {"a", "c"};
        QTest::newRow("part with two separators dropped") << QStringLiteral("a___b___c#d___{}") << QStringList {"d"};
        QTest::newRow("empty parts dropped") << QStringLiteral("#a___{}#") << QStringList {"a"};
    }
    void presetTexts()
    {
        QFETCH(QString, stText);
        QFETCH(QStringList, lstSummaries);
        const QList<SFilterPreset> presets = parseFilterPresets(stText);
        QStringList got;
        for (const SFilterPreset &p : presets)
            got.append(p.stSummary);
        QCOMPARE(got, lstSummaries);
        // Writing and parsing again must give the same list. The text itself is not compared,
        // since dropped parts do not come back.
        QCOMPARE(parseFilterPresets(filterPresetsText(presets)), presets);
    }

    void presetJsonForms()
    {
        SStationFilterKeys dx;
        dx.abUse[kStationDxcc] = false;
        dx.abUse[kStationCq] = true;
        dx.aiIndex[kStationCq] = 14;
        const QString stJson = presetJsonText(dx, SStationFilterKeys(), {QStringLiteral("20m")}, {});
        SPresetContent content;
        QVERIFY(parsePresetJson(stJson, content));
        QCOMPARE(content.sides[0], dx);
        // Index 0 is the DX side and 1 the DE side. The DE keys are the defaults, yet they are
        // written too and so count as given.
        QVERIFY(content.abGiven[1][kStationContinent]);
        QCOMPARE(content.lstBands, QStringList {QStringLiteral("20m")});
        // UTF-8 text, values that do not split in two, and texts that are
        // no object.
        QVERIFY(parsePresetJson(QStringLiteral("{\"DX_cq\": \"1;14;2\", \"modes\": \"CW;é\"}"), content));
        QVERIFY(!content.abGiven[0][kStationCq]);
        QCOMPARE(content.lstModes, (QStringList {QStringLiteral("CW"), QStringLiteral("é")}));
        // The same object took the first text, which had bands; a flag left over from that parse
        // would show here.
        QVERIFY(!content.bBandsGiven);
        for (const char *pszText : {"[1]", "\"text\"", "{broken", ""})
            QVERIFY(!parsePresetJson(QString::fromLatin1(pszText), content));
    }

    // The CQ list has one entry ahead of zones 1 to 40, so position and zone number agree: at(14)
    // carries 14. That matters because the filter choice is stored as a position. The ITU list
    // runs from 0 to 90, 91 entries.
    void zoneAndContinentTables()
    {
        QCOMPARE(cqZoneChoices().size(), 41);
        QCOMPARE(cqZoneChoices().at(1).stText, QStringLiteral("1 - northwestern zone of NA"));
        QCOMPARE(cqZoneChoices().at(14).stText, QStringLiteral("14 - western zone of EU"));
        QCOMPARE(cqZoneChoices().at(40).stText, QStringLiteral("40 - north atlantic zone"));
        QCOMPARE(cqZoneChoices().at(14).data.toInt(), 14);
        QCOMPARE(continentChoices().size(), 7);
        QCOMPARE(continentChoices().at(3).data.toString(), QStringLiteral("EU"));
        const QList<SFilterChoice> itu = ituZoneChoices();
        QCOMPARE(itu.size(), 91);
        QCOMPARE(itu.first().data.toString(), QStringLiteral("0"));
        QCOMPARE(itu.last().data.toInt(), 90);
    }

    // DXCC items from the country list as the country-data sequence fills
    // it from the shipped country files: each item pairs an entity's DXCC
    // prefix with that entity's country, and its data is the text the
    // look-up gives a call of that country (what spots carry as m_stDxcc).
    void dxccItemsFromTheShippedCountryList()
    {
        QTemporaryDir data;
        for (const char *pszFile : {"cty.dat", "pfx.dat"})
            QVERIFY(QFile::copy(testdirs::sourceDir("/resources/data/") + QLatin1String(pszFile),
                                data.filePath(QLatin1String(pszFile))));
        clearDxccTables();
        loadCountryDataFiles(data.path());
        QVERIFY(syncCountryList(*m_pDb, data.path(), nullptr, false) != MirrorResult::Failed);
        const QList<SFilterChoice> items = dxccChoices();
        QVERIFY(items.size() > 300);
        // Entity prefix -> country names, from the tables themselves.
        QMultiMap<QString, QString> entities;
        {
            // One prefix may occur with several country names, hence the multi-map. The tables are
            // copied under their mutex, and the block releases it before the items are compared.
            DxccLock lock(dxccMutex());
            for (const DxccEntity &e : dxccTables().vEntities)
                entities.insert(e.dxccEntityNamePart(true), e.m_stCountryName);
        }
        for (const SFilterChoice &item : items) {
            const QString stPrefix = item.data.toString();
            QVERIFY2(item.stText.startsWith(stPrefix + QStringLiteral(" - ")), qPrintable(item.stText));
            // The 3 is the length of " - ": after a prefix of two characters the country begins at
            // position 5.
            const QString stCountry = item.stText.mid(stPrefix.size() + 3);
            QVERIFY2(entities.contains(stPrefix, stCountry), qPrintable(item.stText));
        }
        // Calls of a few countries find their own item, under the text the
        // spot parsers store.
        for (const char *pszCall : {"DL1ABC", "VE3ABC", "W1AW", "JA1XYZ", "VK2XX", "ZS6ABC", "G4ABC", "PY2AAA"}) {
            DxccInfoData info;
            QVERIFY(lookupDxccInfo(QLatin1String(pszCall), info) >= 0);
            const QString stWant = info.DxccPfx + QStringLiteral(" - ") + info.CountryName;
            const bool bFound = std::any_of(items.cbegin(), items.cend(), [&](const SFilterChoice &item) {
                return item.stText == stWant && item.data.toString() == info.DxccPfx;
            });
            QVERIFY2(bFound, qPrintable(stWant));
        }
        // Sorted by text; records without a country text or an entity give
        // no item.
        for (int i = 1; i < items.size(); ++i)
            QVERIFY(!(items.at(i).stText < items.at(i - 1).stText));
        // The list is shared by the process, so its state is taken before the three extra records
        // go in and is put back at the end.
        const QVector<Cty2DxccEntry> saved = cty2DxccSnapshot();
        {
            DxccLock lock(dxccMutex());
            QVector<Cty2DxccEntry> &list = convCty2Dxcc();
            // A copy of a good record, spoiled in one respect at a time: no country, then index
            // -1, then 100000, past the end of the entity table. append stores a copy, so e can be
            // changed for the next one.
            Cty2DxccEntry e = list.first();
            e.stCountry.clear();
            list.append(e);
            e.stCountry = QStringLiteral("Nowhere");
            e.iDxPfx = -1;
            list.append(e);
            e.iDxPfx = 100000;
            list.append(e);
        }
        QCOMPARE(dxccChoices().size(), items.size());
        {
            DxccLock lock(dxccMutex());
            convCty2Dxcc() = saved;
        }
    }

    void noSaveFlagWritesNothing()
    {
        SDxClusterSettings s;
        readBoth(s, *m_pDb);
        s.stTelnetPassword = QStringLiteral("never");
        Settings::setSavingDisabled(true);
        QVERIFY(!writeBoth(s, *m_pDb));
        Settings::setSavingDisabled(false);
        QVERIFY(!QFile::exists(iniPath()));
        QCOMPARE(tableValue(*m_pDb, QStringLiteral("telNetServers")), QStringLiteral("<none>"));
        QCOMPARE(tableValue(*m_pDb, QStringLiteral("telNetPWD_0")), QStringLiteral("<none>"));
        QString stSecret;
        SecretStore::instance().read(SDxClusterSettings::passwordEntryName(), stSecret);
        // The secret store is one instance for the process and may hold a password from an earlier
        // test, so the text is compared with this test's own instead of expecting an empty one.
        // The result of read does not matter for that.
        QVERIFY(stSecret != QStringLiteral("never"));
    }
};

int main(int argc, char *argv[])
{
    // The file backend: no test reaches a keyring.
    qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    // The bus address has to be gone before the application object exists and before the first use
    // of the secret store, so main is written out here instead of coming from QTEST_MAIN.
    QGuiApplication app(argc, argv);
    TestClusterSettings test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_clustersettings.moc"
