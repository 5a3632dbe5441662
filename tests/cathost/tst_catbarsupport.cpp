// What the CAT bar decides without widgets: default modes from a driver's
// description, the CAT mode of an operating mode, the settings group of a
// CAT name and the "CatCommands" of a driver settings file.

#include "cathost/catbarsupport.h"
#include "platform/folders.h"
#include "platform/installregistry.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

// Checks the free functions of catbarsupport.h by calling them directly and comparing results,
// with no window or driver loaded. Qt Test runs initTestCase first, then each slot, and a slot
// with a matching _data slot runs once per row of that table. The temporary folder is the shared
// state: initTestCase makes it the user data folder, so a bare name such as RigA.json means the
// same file to the test helpers and to catReadCommands and catWriteCommands. The test slots use
// different file names, so none needs another to have run before it.
class TestCatBarSupport : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void defaultModes_data();
    void defaultModes();
    void operatingMode_data();
    void operatingMode();
    void baseName();
    void groupKeys();
    void readCommands();
    void writeCommands_data();
    void writeCommands();
    void unparsableFileStays();

private:
    // A file that cannot be opened reads as a null array, the same as one that is not there.
    QByteArray fileBytes(const QString &stName) const;
    QJsonObject fileObject(const QString &stName) const { return QJsonDocument::fromJson(fileBytes(stName)).object(); }
    void writeFile(const QString &stName, const QByteArray &ba) const;

    QTemporaryDir m_dir;
};

void TestCatBarSupport::initTestCase()
{
    QVERIFY(m_dir.isValid());
    InstallRegistry::setValue(QStringLiteral("Kova4"), QStringLiteral("UserData"), m_dir.path());
    // Has to come after the new value is set and before userDataDir() is asked, so that the
    // comparison below sees the temporary folder.
    resetFolderCache();
    QCOMPARE(userDataDir(), m_dir.path());
}

QByteArray TestCatBarSupport::fileBytes(const QString &stName) const
{
    QFile file(m_dir.filePath(stName));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void TestCatBarSupport::writeFile(const QString &stName, const QByteArray &ba) const
{
    // The file closes when this helper returns, so the bytes are on disk before the caller reads
    // them. Old content is dropped first: a shorter text leaves no tail of a longer one.
    QFile file(m_dir.filePath(stName));
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(ba);
}

void TestCatBarSupport::defaultModes_data()
{
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<uint>("dig");
    QTest::addColumn<uint>("cw");
    // 30 is the result for a kind that no line gave a usable mode, as the "only identity" row
    // shows for all three.
    QTest::addColumn<uint>("voice");
    const QStringList identity {"FullName=Transiver FlexRadio", "ModelList=1000 series;All models;"};
    QTest::newRow("PKT CWR SSB") << identity + QStringList {"DefDIG=PKT", "DefCW=CWR", "DefVoice=SSB"} << 5u << 11u
                                 << 29u;
    QTest::newRow("only identity") << identity << 30u << 30u << 30u;
    QTest::newRow("NONE") << QStringList {"DefDIG=NONE"} << 30u << 30u << 30u;
    // The refused DefDIG line leaves 30 but does not stop the reading: DefCW on the next line
    // still gives 2.
    QTest::newRow("FSK is no default name") << QStringList {"DefDIG=FSK", "DefCW=CW"} << 30u << 2u << 30u;
    // Three near misses: an unknown kind after "Def", a known key with a letter in front, and a
    // key with no "=" or value.
    QTest::newRow("other Def key") << QStringList {"DefFSK=USB", "XDefDIG=USB", "DefDIG"} << 30u << 30u << 30u;
    // The second DefVoice line replaces the first, so the result is 1 for LSB. DefCW=AM gives 3: a
    // kind takes any known mode name, not just those that suit it.
    QTest::newRow("later wins") << QStringList {"DefVoice=USB", "DefVoice=LSB", "DefCW=AM", "DefDIG=RTTYR"} << 8u << 3u
                                << 1u;
    QTest::newRow("every name") << QStringList {"DefDIG=PKTR", "DefCW=FM", "DefVoice=RTTY"} << 6u << 4u << 7u;
    // Key and value are both case-sensitive; either one in the wrong case leaves 30.
    QTest::newRow("case") << QStringList {"defDIG=USB", "DefDIG=usb"} << 30u << 30u << 30u;
}

void TestCatBarSupport::defaultModes()
{
    QFETCH(QStringList, lines);
    QFETCH(uint, dig);
    QFETCH(uint, cw);
    QFETCH(uint, voice);
    SCatDefaultModes modes;
    catReadDefaultModes(lines, modes);
    QCOMPARE(modes.uDig, dig);
    QCOMPARE(modes.uCw, cw);
    QCOMPARE(modes.uVoice, voice);
}

void TestCatBarSupport::operatingMode_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<uint>("dig");
    QTest::addColumn<uint>("cw");
    QTest::addColumn<uint>("voice");
    QTest::addColumn<bool>("panel");
    QTest::addColumn<double>("hz");
    // -1 means that no mode can be chosen; 0 is a real mode, so callers must not treat the two
    // alike.
    QTest::addColumn<int>("code");
    // A voice default of 29 (SSB) names no sideband, so the frequency decides: 7074000 gives 1
    // (LSB), 14074000 in the next row gives 0 (USB).
    QTest::newRow("SSB 7074000") << "SSB" << 5u << 11u << 29u << true << 7074000.0 << 1;
    QTest::newRow("SSB 14074000") << "SSB" << 5u << 11u << 29u << true << 14074000.0 << 0;
    // The limit itself belongs to the lower side: 10000000 Hz still gives 1, and one hertz more
    // gives 0.
    QTest::newRow("SSB 10000000") << "SSB" << 5u << 11u << 29u << true << 10000000.0 << 1;
    QTest::newRow("SSB 10000001") << "SSB" << 5u << 11u << 29u << true << 10000001.0 << 0;
    QTest::newRow("SSB no panel") << "SSB" << 5u << 11u << 29u << false << 7074000.0 << -1;
    QTest::newRow("SSB 0 Hz") << "SSB" << 5u << 11u << 29u << true << 0.0 << -1;
    // A definite voice default beats the frequency: 7074000 Hz would give 1, yet the 0 set here is
    // returned.
    QTest::newRow("SSB voice USB") << "SSB" << 5u << 11u << 0u << true << 7074000.0 << 0;
    QTest::newRow("SSB voice none") << "SSB" << 5u << 11u << 30u << true << 7074000.0 << -1;
    QTest::newRow("CW") << "CW" << 5u << 11u << 29u << false << 0.0 << 11;
    QTest::newRow("CW none") << "CW" << 5u << 30u << 29u << true << 7074000.0 << -1;
    // AM and FM have fixed codes and need no default, panel or frequency.
    QTest::newRow("AM") << "AM" << 30u << 30u << 30u << false << 0.0 << 3;
    QTest::newRow("FM") << "FM" << 30u << 30u << 30u << false << 0.0 << 4;
    // RTTY takes the digital default, here 5, and not the 7 that the name RTTY stands for in
    // defaultModes_data.
    QTest::newRow("RTTY digital") << "RTTY" << 5u << 11u << 29u << false << 0.0 << 5;
    QTest::newRow("RTTY none") << "RTTY" << 30u << 11u << 29u << true << 7074000.0 << -1;
    QTest::newRow("FT8") << "FT8" << 0u << 11u << 29u << false << 0.0 << 0;
}

void TestCatBarSupport::operatingMode()
{
    QFETCH(QString, mode);
    QFETCH(uint, dig);
    QFETCH(uint, cw);
    QFETCH(uint, voice);
    QFETCH(bool, panel);
    QFETCH(double, hz);
    QFETCH(int, code);
    SCatDefaultModes modes;
    modes.uDig = dig;
    modes.uCw = cw;
    modes.uVoice = voice;
    QCOMPARE(catModeForOperatingMode(mode, modes, panel, hz), code);
}

void TestCatBarSupport::baseName()
{
    QCOMPARE(catLibraryBaseName("RigKenwood.dll"), QStringLiteral("RigKenwood"));
    QCOMPARE(catLibraryBaseName("RigFlexRadio.so"), QStringLiteral("RigFlexRadio"));
    // The name is cut at the first dot, not the last, so "x" goes along with the suffix.
    QCOMPARE(catLibraryBaseName("Rig.x.so"), QStringLiteral("Rig"));
    QCOMPARE(catLibraryBaseName("Rig"), QStringLiteral("Rig"));
}

// Names with separators stay one group in the settings file and come back
// as they were.
void TestCatBarSupport::groupKeys()
{
    const QString stIni = m_dir.filePath("groups.ini");
    // QSettings treats both slashes as group separators. "%2F" is itself what an escaped slash
    // looks like, so the percent sign must be escaped too or this name would come back as "/".
    const QStringList names {" N/A ", "IC-7300", "a\\b", "50%/x", "%2F"};
    {
        QSettings ini(stIni, QSettings::IniFormat);
        ini.beginGroup("CAT_SettingsData/SpectrumTitleBar");
        for (const QString &st : names) {
            ini.beginGroup(catBarGroupKey(st));
            // A group is listed by childGroups() only if it holds a key, so each one gets a value.
            ini.setValue("Stage", 1);
            ini.endGroup();
        }
    }
    QSettings ini(stIni, QSettings::IniFormat);
    ini.beginGroup("CAT_SettingsData/SpectrumTitleBar");
    QStringList back;
    for (const QString &stKey : ini.childGroups())
        back << catBarNameFromGroupKey(stKey);
    // A count that differs would show two names sharing one key. The order of the groups is not
    // that of the list, hence the search by content below.
    QCOMPARE(back.size(), names.size());
    for (const QString &st : names)
        QVERIFY2(back.contains(st), qPrintable(st));
    QCOMPARE(catBarGroupPath(" N/A "), QStringLiteral("CAT_SettingsData/SpectrumTitleBar/ N%2FA "));
}

void TestCatBarSupport::readCommands()
{
    // The two labels differ so that the result shows which element it was read from.
    const QJsonArray first {QJsonObject {{"Macros_1", QJsonObject {{"label", "one"}}}}};
    const QJsonArray later {QJsonObject {{"Macros_1", QJsonObject {{"label", "two"}}}}};
    const QJsonObject root {
        {"Settings", QJsonArray {QJsonObject {{"Other", QJsonObject {{"CatCommands", first}}}},
                                 QJsonObject {{"Flex", QJsonObject {{"imodelID", 3}, {"CatCommands", first}}}},
                                 QJsonObject {{"Flex", QJsonObject {{"imodelID", 4}}}},
                                 QJsonObject {{"Flex", QJsonObject {{"CatCommands", later}}}}}}};
    writeFile("RigA.json", QJsonDocument(root).toJson());
    // Of the three "Flex" elements the last one supplies the commands, not the first.
    QCOMPARE(catReadCommands("RigA.json", "Flex"), later);
    QCOMPARE(catReadCommands("RigA.json", "Other"), first);
    // CAT names are case-sensitive. An unknown name, a missing file and unreadable text all give
    // an empty array.
    QCOMPARE(catReadCommands("RigA.json", "flex"), QJsonArray());
    QCOMPARE(catReadCommands("RigMissing.json", "Flex"), QJsonArray());
    writeFile("RigB.json", "not json");
    QCOMPARE(catReadCommands("RigB.json", "Flex"), QJsonArray());
}

void TestCatBarSupport::writeCommands_data()
{
    QTest::addColumn<QByteArray>("before"); // null: no file
    QTest::addColumn<QString>("cat");
    QTest::addColumn<QByteArray>("after"); // the file as JSON, compact
    // QJsonObject keeps its keys sorted, so the expected texts must list them in that order,
    // "CatCommands" before "iComPort". The "x" member shows that unrelated content survives the
    // write.
    const QByteArray two = R"({"Settings":[{"A":{"iComPort":3}},{"B":{"CatCommands":[],"imodelID":1}}],"x":1})";
    QTest::newRow("existing element")
        << two << "B"
        << QByteArray(R"({"Settings":[{"A":{"iComPort":3}},{"B":{"CatCommands":[1],"imodelID":1}}],"x":1})");
    QTest::newRow("element without commands")
        << two << "A"
        << QByteArray(
               R"({"Settings":[{"A":{"CatCommands":[1],"iComPort":3}},{"B":{"CatCommands":[],"imodelID":1}}],"x":1})");
    QTest::newRow("fresh CAT")
        << two << "C"
        << QByteArray(
               R"({"Settings":[{"A":{"iComPort":3}},{"B":{"CatCommands":[],"imodelID":1}},{"C":{"CatCommands":[1]}}],"x":1})");
    QTest::newRow("no Settings") << QByteArray(R"({"x":1})") << "C"
                                 << QByteArray(R"({"Settings":[{"C":{"CatCommands":[1]}}],"x":1})");
    // With a duplicate name the write changes the first element only. Reading back still finds
    // [1], because the second element has no commands to put in its place.
    QTest::newRow("first of two") << QByteArray(R"({"Settings":[{"B":{"n":1}},{"B":{"n":2}}]})") << "B"
                                  << QByteArray(R"({"Settings":[{"B":{"CatCommands":[1],"n":1}},{"B":{"n":2}}]})");
    QTest::newRow("no file") << QByteArray() << "C" << QByteArray(R"({"Settings":[{"C":{"CatCommands":[1]}}]})");
    // Unlike the null array above, this one creates a file of zero length, which is filled as if
    // it were new.
    QTest::newRow("empty file") << QByteArray("") << "C" << QByteArray(R"({"Settings":[{"C":{"CatCommands":[1]}}]})");
}

void TestCatBarSupport::writeCommands()
{
    QFETCH(QByteArray, before);
    QFETCH(QString, cat);
    QFETCH(QByteArray, after);
    // All rows share this file name; without the removal the "no file" row would find what the row
    // before it wrote.
    QFile::remove(m_dir.filePath("RigW.json"));
    if (!before.isNull())
        writeFile("RigW.json", before);
    QVERIFY(catWriteCommands("RigW.json", cat, QJsonArray {1}));
    const QByteArray baFile = fileBytes("RigW.json");
    QCOMPARE(QJsonDocument::fromJson(baFile).toJson(QJsonDocument::Compact), after);
    // Written whole and indented, as the drivers write it.
    QCOMPARE(baFile, QJsonDocument::fromJson(after).toJson(QJsonDocument::Indented));
    QCOMPARE(catReadCommands("RigW.json", cat), QJsonArray {1});
}

void TestCatBarSupport::unparsableFileStays()
{
    // One text is cut off, the other is valid JSON with an array at its root. Both writes must
    // fail and leave every byte as it was, so a damaged settings file is not replaced by a nearly
    // empty one.
    for (const QByteArray &ba : {QByteArray("{\"Settings\": ["), QByteArray("[1, 2]")}) {
        writeFile("RigU.json", ba);
        QVERIFY(!catWriteCommands("RigU.json", "A", QJsonArray {1}));
        QCOMPARE(fileBytes("RigU.json"), ba);
    }
}

QTEST_MAIN(TestCatBarSupport)
#include "tst_catbarsupport.moc"
