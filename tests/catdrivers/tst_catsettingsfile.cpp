// The driver settings file: loading an instance's element, defaults, the
// reading of wrongly typed values, and saving into the document as read.

#include "catdrivers/framework/catsettings.h"

#include "platform/folders.h"
#include "platform/installregistry.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

// A bare file name: load() and save() get it as it stands, while path() joins it to the temporary
// folder. Both reach the same file because init() makes that folder the user data folder.
const QString kFile = QStringLiteral("RigTest.json");

// Every key with a value unlike its default.
QJsonObject nonDefaultInstance()
{
    // Holds all 30 keys, 18 integers and 12 booleans. readsEveryKey() compares this object with
    // the full output of toJson(), so a key added to the table has to be added here too.
    return QJsonObject {
        {"imodelID", 3},
        {"iComPort", 7},
        {"iBaudRate", 7},
        {"iDataBits", 0},
        {"iParity", 2},
        {"iStopBits", 0},
        {"iRTS", 2},
        {"iDTR", 1},
        {"iPttRTS", 1},
        {"iPttDTR", 4},
        {"bFlowControl", true},
        {"bDisabled", true},
        {"bSaveFq", true},
        {"bPTTviaCat", true},
        {"bCWout", true},
        {"bCWviaCat", true},
        {"bSWisLSB", true},
        {"bZeroBeat", true},
        {"bAFSKinFSK", true},
        {"iDIG", 5},
        {"idefDIG", 2},
        {"idefCW", 6},
        {"idefVoice", 3},
        {"iCWPitch", 650},
        {"iFqFSK", 2125},
        {"iComPortPtt", 75735518},
        {"bUsePttPort", true},
        {"iWinKeyPort", 9},
        {"bUseWinKeyPort", true},
        {"bUseWinKeyPotSpeed", true},
    };
}

// An entry of the "Settings" array is an object with the instance name as its one member.
// Comparing a whole entry with this result therefore also shows up stray members beside the
// instance.
QJsonObject element(const QString &stName, const QJsonObject &obj)
{
    return QJsonObject {{stName, obj}};
}

// The settings as a JSON object, through the key table.
QJsonObject toJson(const SCatDriverSettings &s)
{
    QJsonObject obj;
    // Walks the key table through its member pointers, so the result has one member for each key
    // in the table. A field without a table entry would not appear here, and the comparisons built
    // on this function would not notice it.
    for (const SCatSettingKey &key : kCatSettingKeys) {
        // A table entry has one of the two member pointers set and the other null.
        // keyTableCoversEveryField() checks this, because with both null the else branch would go
        // through a null member pointer.
        if (key.piValue)
            obj.insert(QString::fromLatin1(key.pszKey), s.*key.piValue);
        else
            obj.insert(QString::fromLatin1(key.pszKey), s.*key.pbValue);
    }
    return obj;
}

} // namespace

// Tests put a file in the folder, as raw bytes or as JSON, run it through CCatSettingsFile, and
// compare the settings as JSON objects or read the file back with readRoot(). No file is shared
// between tests, since init() replaces the folder.
class TestCatSettingsFile : public QObject
{
    Q_OBJECT

private:
    // Replaced by init() before each test function and data row. Assigning the new pointer
    // destroys the old QTemporaryDir, which removes its folder and the files in it.
    std::unique_ptr<QTemporaryDir> m_pDir;

    QString path() const { return m_pDir->filePath(kFile); }

    void writeFile(const QByteArray &ba)
    {
        // A failed QVERIFY marks the test as failed but returns from this helper alone, so the
        // calling test still goes on. The file is flushed and closed when f goes out of scope.
        QFile f(path());
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(ba);
    }
    void writeJson(const QJsonObject &root) { writeFile(QJsonDocument(root).toJson()); }

    QJsonObject readRoot() const
    {
        // A file that can't be opened gives an empty object, while bad JSON gives a "parse-error"
        // marker. Without the marker a damaged file would look the same as an empty root.
        QFile f(path());
        if (!f.open(QIODevice::ReadOnly))
            return QJsonObject();
        QJsonParseError err {};
        const QJsonDocument doc = QJsonDocument::fromJson(f.readAll(), &err);
        return err.error == QJsonParseError::NoError ? doc.object() : QJsonObject {{"parse-error", true}};
    }

    static SCatDriverSettings loaded(const QString &stName, bool *pbOk = nullptr)
    {
        // Uses a new CCatSettingsFile, so the values come from the disk and not from a document
        // another instance still holds. A caller that leaves pbOk null sees a failed load only
        // through the returned values.
        SCatDriverSettings s;
        CCatSettingsFile file(stName);
        const bool bOk = file.load(kFile, s);
        if (pbOk)
            *pbOk = bOk;
        return s;
    }

private slots:
    void init()
    {
        // The registry value is set before the cache is reset, so that the next userDataDir()
        // picks up the new folder. If one of the checks fails here, Qt Test skips the test
        // function, which then can't touch a folder left from elsewhere.
        m_pDir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_pDir->isValid());
        InstallRegistry::setValue(QStringLiteral("Kova4"), QStringLiteral("UserData"), m_pDir->path());
        resetFolderCache();
        QCOMPARE(userDataDir(), m_pDir->path());
    }

    void keyTableCoversEveryField()
    {
        // 30 distinct keys, each naming one distinct member.
        QSet<QString> names;
        for (const SCatSettingKey &key : kCatSettingKeys) {
            QVERIFY(key.pszKey);
            // Exactly one pointer may be set: both null and both set fail alike. The check has to
            // pass before toJson() is used further down, which relies on it.
            QVERIFY((key.piValue != nullptr) != (key.pbValue != nullptr));
            names.insert(QString::fromLatin1(key.pszKey));
        }
        QCOMPARE(names.size(), 30);
        // Writing a distinct value through each member shows no two keys
        // share one.
        SCatDriverSettings s;
        // The first integer key writes 1001, the next 1002, and so on. If two keys shared a
        // member, the later write would replace the earlier, toJson() would give the same number
        // twice, and the set would end up smaller than n - 1000. Booleans are left out, as two
        // values can't tell that many members apart.
        int n = 1000;
        for (const SCatSettingKey &key : kCatSettingKeys) {
            if (key.piValue)
                s.*key.piValue = ++n;
        }
        const QJsonObject obj = toJson(s);
        QSet<int> values;
        for (const SCatSettingKey &key : kCatSettingKeys) {
            if (key.piValue)
                values.insert(obj.value(QString::fromLatin1(key.pszKey)).toInt());
        }
        QCOMPARE(values.size(), n - 1000);
    }

    void defaults_data()
    {
        QTest::addColumn<QByteArray>("content"); // "-" for no file
        QTest::newRow("missing file") << QByteArray("-");
        QTest::newRow("empty file") << QByteArray("");
        QTest::newRow("invalid JSON") << QByteArray("{\"Settings\": [");
        QTest::newRow("no Settings") << QByteArray("{\"Other\": 1}");
        // The rows with a pitch of 5 hold a value that a too lenient lookup would pick up. Here it
        // would come from an object taken for an array; the result must still be the default 800.
        QTest::newRow("Settings not an array") << QByteArray("{\"Settings\": {\"Radio\": {\"iCWPitch\": 5}}}");
        QTest::newRow("elements not objects") << QByteArray("{\"Settings\": [1, \"Radio\", null]}");
        QTest::newRow("absent element") << QByteArray("{\"Settings\": [{\"Other\": {\"iCWPitch\": 5}}]}");
        // Instance names are matched with regard to case: "radio" is not "Radio", so its pitch of
        // 5 is ignored.
        QTest::newRow("name differs in case") << QByteArray("{\"Settings\": [{\"radio\": {\"iCWPitch\": 5}}]}");
        QTest::newRow("empty instance object") << QByteArray("{\"Settings\": [{\"Radio\": {}}]}");
    }
    void defaults()
    {
        // The load is expected to succeed in all these rows, broken JSON included. For the "-" row
        // no file is written, and the folder is new, so load() meets a missing file.
        QFETCH(QByteArray, content);
        if (content != "-")
            writeFile(content);
        // Start from other values: a load replaces every one of them.
        SCatDriverSettings s;
        s.iCWPitch = 1;
        s.iBaudRate = 0;
        s.bCWout = true;
        s.imodelID = 4;
        CCatSettingsFile file(QStringLiteral("Radio"));
        QVERIFY(file.load(kFile, s));
        QCOMPARE(toJson(s), toJson(SCatDriverSettings()));
        // The literal numbers pin the defaults themselves. The comparison above takes both sides
        // from the same struct, so it would still pass if a default value were changed there.
        QCOMPARE(s.iCWPitch, 800);
        QCOMPARE(s.iBaudRate, 4);
        QCOMPARE(s.iStopBits, 2);
        QCOMPARE(s.iDataBits, 1);
        QCOMPARE(s.imodelID, -1);
        QCOMPARE(s.iComPort, -1);
        QCOMPARE(s.iComPortPtt, -1);
        QCOMPARE(s.iWinKeyPort, -1);
        QVERIFY(QFile::exists(path()));
        if (content == "-")
            QCOMPARE(QFileInfo(path()).size(), qint64(0)); // created empty, nothing written
    }

    void readsEveryKey()
    {
        writeJson(QJsonObject {{"Settings", QJsonArray {element("Radio", nonDefaultInstance())}}});
        QCOMPARE(toJson(loaded(QStringLiteral("Radio"))), nonDefaultInstance());
    }

    void wronglyTypedValues_data()
    {
        // A key that is present with the wrong type reads as 0 or false, not as its default. A
        // missing iCWPitch gives 800, but the string "700" gives 0. The rows with valid values
        // mark where this begins.
        QTest::addColumn<QString>("key");
        QTest::addColumn<QJsonValue>("value");
        QTest::addColumn<QJsonValue>("expected");
        QTest::newRow("int as string of digits") << "iCWPitch" << QJsonValue("700") << QJsonValue(0);
        QTest::newRow("int with a fraction") << "iCWPitch" << QJsonValue(650.5) << QJsonValue(0);
        QTest::newRow("int above 32 bits") << "iComPort" << QJsonValue(4294967296.0) << QJsonValue(0);
        // One below the smallest int. A conversion that wrapped round would give 2147483647, so
        // the expected 0 shows that the range is checked.
        QTest::newRow("int below 32 bits") << "iComPort" << QJsonValue(-2147483649.0) << QJsonValue(0);
        // The expected value is written as a subtraction because 2147483648 by itself doesn't fit
        // an int, and negating it would give a wider type.
        QTest::newRow("int, smallest 32-bit") << "iFqFSK" << QJsonValue(-2147483648.0) << QJsonValue(-2147483647 - 1);
        QTest::newRow("int, largest 32-bit") << "iFqFSK" << QJsonValue(2147483647.0) << QJsonValue(2147483647);
        QTest::newRow("int as bool") << "iBaudRate" << QJsonValue(true) << QJsonValue(0);
        QTest::newRow("int null") << "imodelID" << QJsonValue(QJsonValue::Null) << QJsonValue(0);
        // A JSON number counts as an integer by its value, not by how it was written: 7e2 is
        // exactly 700 and is taken, while 650.5 above has a fraction and gives 0.
        QTest::newRow("whole number written with exponent") << "iCWPitch" << QJsonValue(7e2) << QJsonValue(700);
        QTest::newRow("bool as number") << "bCWout" << QJsonValue(1) << QJsonValue(false);
        QTest::newRow("bool as string") << "bPTTviaCat" << QJsonValue("true") << QJsonValue(false);
        QTest::newRow("bool true") << "bSWisLSB" << QJsonValue(true) << QJsonValue(true);
        QTest::newRow("bool null") << "bUsePttPort" << QJsonValue(QJsonValue::Null) << QJsonValue(false);
    }
    void wronglyTypedValues()
    {
        QFETCH(QString, key);
        QFETCH(QJsonValue, value);
        QFETCH(QJsonValue, expected);
        writeJson(QJsonObject {{"Settings", QJsonArray {element("Radio", QJsonObject {{key, value}})}}});
        const QJsonObject obj = toJson(loaded(QStringLiteral("Radio")));
        QCOMPARE(obj.value(key), expected);
        // The other keys take their defaults.
        QJsonObject expectedAll = toJson(SCatDriverSettings());
        // Comparing the whole object shows that a bad value affects its own key alone and doesn't
        // make the load drop or reset anything else.
        expectedAll.insert(key, expected);
        QCOMPARE(obj, expectedAll);
    }

    void duplicateElements()
    {
        // Loading and saving pick different entries when a name occurs twice. The load takes 600
        // from the last one, and the save puts 900 into the first, in place of 500. The second
        // keeps its 600 and its CatCommands, which are not copied into the first.
        const QJsonObject objFirst {{"iCWPitch", 500}};
        const QJsonObject objSecond {{"iCWPitch", 600}, {"CatCommands", QJsonArray {"x"}}};
        writeJson(QJsonObject {{"Settings", QJsonArray {element("Radio", objFirst), element("Radio", objSecond)}}});

        SCatDriverSettings s;
        CCatSettingsFile file(QStringLiteral("Radio"));
        QVERIFY(file.load(kFile, s));
        QCOMPARE(s.iCWPitch, 600); // the last match counts
        s.iCWPitch = 900;
        QVERIFY(file.save(kFile, s));

        const QJsonArray array = readRoot().value("Settings").toArray();
        QCOMPARE(array.size(), 2);
        QCOMPARE(array.at(0).toObject().value("Radio").toObject(), toJson(s)); // first replaced
        QCOMPARE(array.at(1).toObject(), element("Radio", objSecond)); // second as it was
    }

    void saveSecondInstanceKeepsFirstAsRead()
    {
        // "Stray" is not in the key table. It survives here because the save rebuilds the element
        // of its own instance, "Second", and passes the other elements through as they were read.
        const QJsonObject objFirst {{"iCWPitch", 500}, {"Stray", 1}, {"CatCommands", QJsonArray {"a"}}};
        writeJson(QJsonObject {{"Settings", QJsonArray {element("First", objFirst)}}});

        SCatDriverSettings s;
        CCatSettingsFile file(QStringLiteral("Second"));
        QVERIFY(file.load(kFile, s));
        // Someone else changes the file after the load: the save starts from
        // the document as this instance read it.
        writeJson(QJsonObject {{"Settings", QJsonArray {element("First", QJsonObject {{"iCWPitch", 1}})}}});
        s.iCWPitch = 720;
        QVERIFY(file.save(kFile, s));

        const QJsonArray array = readRoot().value("Settings").toArray();
        QCOMPARE(array.size(), 2);
        // The pitch is 500 again, not the 1 written after the load: the save overwrites the later
        // change with the document it holds. The new element goes behind the existing one.
        QCOMPARE(array.at(0).toObject(), element("First", objFirst));
        QCOMPARE(array.at(1).toObject(), element("Second", toJson(s)));
        QCOMPARE(file.document().object().value("Settings").toArray(), array);
    }

    void saveKeepsCatCommandsAndDropsOtherKeys()
    {
        const QJsonArray commands {QJsonObject {{"Name", "Tune"}, {"Cmd", "TX1;"}}};
        QJsonObject objOld = nonDefaultInstance();
        // CatCommands has no entry in the key table, so the settings struct can't carry it. The
        // save has to take it from the old element, whereas "NotAKey" is lost when the element is
        // rebuilt.
        objOld.insert("CatCommands", commands);
        objOld.insert("NotAKey", 42);
        QJsonObject objElement = element("Radio", objOld);
        objElement.insert("Extra", "dropped with the element"); // other members of the element go
        writeJson(QJsonObject {{"Settings", QJsonArray {objElement}}, {"Version", 3}});

        SCatDriverSettings s;
        CCatSettingsFile file(QStringLiteral("Radio"));
        QVERIFY(file.load(kFile, s));
        s.iCWPitch = 555;
        QVERIFY(file.save(kFile, s));

        const QJsonObject root = readRoot();
        QCOMPARE(root.value("Version"), QJsonValue(3)); // other root members stay
        const QJsonArray array = root.value("Settings").toArray();
        QCOMPARE(array.size(), 1);
        QJsonObject expected = toJson(s);
        expected.insert("CatCommands", commands);
        QCOMPARE(array.at(0).toObject(), element("Radio", expected));
        // And a fresh instance reads back what was saved.
        QCOMPARE(toJson(loaded(QStringLiteral("Radio"))), toJson(s));
    }

    void saveIntoDocumentWithoutSettings_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QJsonObject>("expectedRoot"); // without our element
        QTest::newRow("missing file") << QByteArray("-") << QJsonObject {};
        QTest::newRow("invalid JSON") << QByteArray("not json") << QJsonObject {};
        // With no "Settings" member the whole root is replaced and "Other" goes. In the next row
        // "Settings" exists with the wrong type, so that member alone is replaced and "Other"
        // stays.
        QTest::newRow("no Settings") << QByteArray("{\"Other\": 1}") << QJsonObject {};
        QTest::newRow("Settings not an array")
            << QByteArray("{\"Settings\": 5, \"Other\": 1}") << QJsonObject {{"Other", 1}};
    }
    void saveIntoDocumentWithoutSettings()
    {
        QFETCH(QByteArray, content);
        QFETCH(QJsonObject, expectedRoot);
        if (content != "-")
            writeFile(content);
        SCatDriverSettings s;
        CCatSettingsFile file(QStringLiteral("Radio"));
        QVERIFY(file.load(kFile, s));
        s.bCWout = true;
        QVERIFY(file.save(kFile, s));
        expectedRoot.insert("Settings", QJsonArray {element("Radio", toJson(s))});
        QCOMPARE(readRoot(), expectedRoot);
    }

    void savedFileIsIndentedJson()
    {
        SCatDriverSettings s;
        CCatSettingsFile file(QStringLiteral("Radio"));
        QVERIFY(file.load(kFile, s));
        QVERIFY(file.save(kFile, s));
        QFile f(path());
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray ba = f.readAll();
        // Compact JSON would contain no line breaks at all, so the count tells the two formats
        // apart.
        QVERIFY(ba.count('\n') > 30); // one key a line
        // Shorter content overwrites longer: the file is truncated first.
        writeFile(QByteArray(5000, ' ') + "{}");
        CCatSettingsFile file2(QStringLiteral("Radio"));
        QVERIFY(file2.load(kFile, s));
        QVERIFY(file2.save(kFile, s));
        // The padded file is 5002 bytes long, well over what a save writes. Without truncation the
        // old "{}" would remain behind the new root, and the parser would reject the file.
        QVERIFY(!readRoot().contains("parse-error"));
        QCOMPARE(readRoot().value("Settings").toArray().size(), 1);
    }

    void unopenableFile()
    {
        // A user data folder that does not exist: the file cannot be opened.
        InstallRegistry::setValue(QStringLiteral("Kova4"), QStringLiteral("UserData"),
                                  m_pDir->filePath(QStringLiteral("missing/folder")));
        // Opening a file doesn't create the folders above it, so both load() and save() fail here.
        // The next init() sets a valid folder again.
        resetFolderCache();
        SCatDriverSettings s;
        s.iCWPitch = 123;
        CCatSettingsFile file(QStringLiteral("Radio"));
        QTest::ignoreMessage(QtWarningMsg, "Couldn't open settingsFile file.");
        QVERIFY(!file.load(kFile, s));
        QCOMPARE(s.iCWPitch, 123); // kept as it was

        // One ignoreMessage() call covers one message, so it is repeated for the save. It also
        // makes the test fail if the warning doesn't come.
        QTest::ignoreMessage(QtWarningMsg, "Couldn't open settingsFile file.");
        QVERIFY(!file.save(kFile, s));
        // The in-memory document is updated all the same.
        const QJsonArray array = file.document().object().value("Settings").toArray();
        QCOMPARE(array.size(), 1);
        QCOMPARE(array.at(0).toObject().value("Radio").toObject().value("iCWPitch"), QJsonValue(123));
    }

    void settingsFileNameForLibrary_data()
    {
        QTest::addColumn<QString>("library");
        QTest::addColumn<QString>("file");
        QTest::newRow("path and suffix") << "/opt/kova/CatDLLs/RigFlexRadio.so"
                                         << "RigFlexRadio.json";
        // The name is cut at its first dot. Removing just the last suffix would give
        // "RigIcom.1.0.json".
        QTest::newRow("several dots") << "RigIcom.1.0.so"
                                      << "RigIcom.json";
        QTest::newRow("windows name") << "RigYaesu.dll"
                                      << "RigYaesu.json";
        QTest::newRow("no suffix") << "RigJrc"
                                   << "RigJrc.json";
    }
    void settingsFileNameForLibrary()
    {
        QFETCH(QString, library);
        QFETCH(QString, file);
        QCOMPARE(catSettingsFileName(library), file);
    }
};

// Runs with a QCoreApplication, so the test needs no display.
QTEST_GUILESS_MAIN(TestCatSettingsFile)
#include "tst_catsettingsfile.moc"
