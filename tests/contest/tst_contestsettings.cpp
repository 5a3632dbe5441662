// Contest definitions and "contest.json": the record's defaults and copies,
// reading and writing the file (also in a time zone with daylight saving),
// files that hold no list, a failed write, the custom rules record, and the
// default contest macro sets a new contest is given.

#include "contest/contestqmltypes.h"
#include "contest/contestsettings.h"
#include "contest/userdefined.h"
#include "macros/macro.h"
#include "macros/macroset.h"
#include "platform/folders.h"
#include "tests/common/filesizelimit.h"
#include "tests/common/messagerecorder.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMetaProperty>
#include <QProcess>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QtTest>
#include <memory>

namespace {

// An empty result stands for an empty file as well as for one that is missing or cannot be opened.
QByteArray readAll(const QString &stPath)
{
    QFile f(stPath);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// QVERIFY needs a void function and returns from this helper only: a failed open marks the test as
// failed, but the calling function goes on. The data reaches the disk when f is destroyed at the
// end.
void writeAll(const QString &stPath, const QByteArray &data)
{
    QDir().mkpath(QFileInfo(stPath).absolutePath());
    QFile f(stPath);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(data);
}

QString contestFile(const QString &stName = QStringLiteral("contest.json"))
{
    return contestsDir() + QLatin1Char('/') + stName;
}

QString macroFile(const QString &stName)
{
    return contestMacrosDir() + QLatin1Char('/') + stName;
}

// "i.key=value" for every key of every saved object, values as text.
QStringList savedFacts(const QString &stPath)
{
    QStringList l;
    // A file that is missing or holds no array gives an empty array here, and so no facts.
    const QJsonArray a = QJsonDocument::fromJson(readAll(stPath)).array();
    for (int i = 0; i < a.size(); ++i) {
        const QJsonObject o = a.at(i).toObject();
        for (auto it = o.begin(); it != o.end(); ++it) {
            const QJsonValue v = it.value();
            // A nested object such as userDefinedData has no text form and appears with an empty
            // value, so its content cannot be checked through these facts.
            QString stValue =
                v.isBool() ? (v.toBool() ? QStringLiteral("true") : QStringLiteral("false")) : v.toVariant().toString();
            // The number is the position in the saved array, which differs from the input once a
            // record has been dropped. Key and value are filled in by one call, so a percent sign
            // in the key is not taken for a place marker.
            l << QStringLiteral("%1.%2=%3").arg(i).arg(it.key(), stValue);
        }
    }
    return l;
}

} // namespace

class TstContestSettings : public QObject
{
    Q_OBJECT
private slots:
    void init();

    void defaults();
    void copiesLeaveTheCacheBehind();
    void extFieldsFromList();
    void fileRoundTrip_data();
    void fileRoundTrip();
    void python3ReadsTheFile();
    void filesWithoutAList_data();
    void filesWithoutAList();
    void failedWriteKeepsTheOldFile_data();
    void failedWriteKeepsTheOldFile();

    void userDefinedKeysAndCopies();
    void userDefinedFromJson_data();
    void userDefinedFromJson();
    void userDefinedPropertiesInOrder();
    void userDefinedVarData_data();
    void userDefinedVarData();
    void userDefinedInQml();

    void ensureMacroFile_data();
    void ensureMacroFile();
    void defaultSetsAreInstalledAndRead();
};

// Runs before each data row. The row "a missing default answers false" depends on this: macro sets
// installed by an earlier row must be gone.
void TstContestSettings::init()
{
    QDir(contestsDir()).removeRecursively();
    QDir().mkpath(contestsDir());
    QDir().mkpath(contestMacrosDir());
}

void TstContestSettings::defaults()
{
    // The second of margin allows for a start time stored without its fraction: created at
    // 12:00:00.7 it may read 12:00:00, which is still later than 11:59:59.7.
    const QDateTime before = QDateTime::currentDateTimeUtc().addSecs(-1);
    SContestSettings s;
    QVERIFY(s.Name().isEmpty());
    QVERIFY(s.Macros().isEmpty());
    QVERIFY(s.FileName().isEmpty());
    QCOMPARE(s.stContestVerion(), QStringLiteral("1.00.000"));
    QCOMPARE(s.viewWidth(), 200);
    QCOMPARE(s.viewHeight(), 100);
    QVERIFY(!s.bUserDefined());
    QVERIFY(s.extFields().isEmpty());
    QVERIFY(s.jsonCache().isEmpty());
    QCOMPARE(s.startDate().timeSpec(), Qt::UTC);
    QVERIFY(s.startDate() >= before && s.startDate() <= QDateTime::currentDateTimeUtc());
    // Both dates must come from one reading of the clock; two readings could differ by a
    // millisecond and make this fail now and then.
    QCOMPARE(s.endDate(), s.startDate());
}

void TstContestSettings::copiesLeaveTheCacheBehind()
{
    SContestSettings a;
    a.setName(QStringLiteral("CQ WW"));
    a.setExtFields({QStringLiteral("Zone;14;0;14")});
    a.userDefinedData().dupeBand = true;
    // Called for its side effect: writing the record out fills its cache.
    a.toJson();
    QVERIFY(!a.jsonCache().isEmpty());

    const SContestSettings copy(a);
    // The cache belongs to the object that was written, so a copy starts without one although its
    // data are equal.
    QVERIFY(copy.jsonCache().isEmpty());
    QCOMPARE(copy.Name(), a.Name());
    QCOMPARE(copy.extFields(), a.extFields());
    QVERIFY(copy.userDefinedData().dupeBand);

    // Assignment keeps the target's own cache.
    SContestSettings b;
    b.setName(QStringLiteral("other"));
    // Fills the target's cache with the record named "other", so that the assignment has something
    // it could overwrite.
    const QJsonObject own = b.toJson();
    b = a;
    QCOMPARE(b.Name(), QStringLiteral("CQ WW"));
    // After an assignment the cache still describes the old content ("other") while Name() already
    // gives the new one. It must not be taken for the current record until toJson() has run again.
    QCOMPARE(b.jsonCache(), own);
}

void TstContestSettings::extFieldsFromList()
{
    SContestSettings s;
    s.setExtFields({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
    QCOMPARE(s.extFields().keys(), QList<int>({0, 1, 2}));
    s.setExtFields({QStringLiteral("x")});
    // Setting a list replaces the previous one completely: keys 1 and 2 of the longer list must
    // not survive.
    QCOMPARE(s.extFields().keys(), QList<int>({0}));
    QCOMPARE(s.extFields().value(0), QStringLiteral("x"));
}

void TstContestSettings::fileRoundTrip_data()
{
    QTest::addColumn<QByteArray>("file");
    // How many records loading gives, which can be more than are written back, since records
    // without a name are dropped only on saving.
    QTest::addColumn<int>("count");
    // "i.key=value" that the file written back holds; "!i.key" that it lacks.
    QTest::addColumn<QStringList>("saved");
    QTest::addColumn<QDateTime>("start"); // of the first record, when valid

    // Array elements that are not objects are skipped without spoiling the rest of the list.
    QTest::newRow("array of a number, a string and an object")
        << QByteArray(R"([12, "text", {"Name": "One"}])") << 1 << QStringList {"0.Name=One"} << QDateTime();
    // The "1.00.000" of a new record applies only to records made in the program; a file without
    // the key gives an empty version.
    QTest::newRow("no version reads empty, not the default")
        << QByteArray(R"([{"Name": "V"}])") << 1 << QStringList {"0.stContestVerion="} << QDateTime();
    // Reading counts up from extField_0 and stops at the first missing number. With 0, 1 and 3
    // present, the third value is lost and is not moved to 2.
    QTest::newRow("extra fields after a gap are not read")
        << QByteArray(R"([{"Name": "E", "extField_0": "a;1;0;x", "extField_1": "b;;1;true", "extField_3": "d"}])") << 1
        << QStringList {"0.extField_0=a;1;0;x", "0.extField_1=b;;1;true", "!0.extField_2", "!0.extField_3"}
        << QDateTime();
    // Read as local time and converted, these values would shift by the zone's offset, and the
    // last second of 2024 could land in another year.
    QTest::newRow("last second of a year stays in UTC")
        << QByteArray(R"([{"Name": "D", "startDate": "31.12.2024 23:59:59", "endDate": "01.01.2025 00:00:00"}])") << 1
        << QStringList {"0.startDate=31.12.2024 23:59:59", "0.endDate=01.01.2025 00:00:00"}
        << QDateTime(QDate(2024, 12, 31), QTime(23, 59, 59), Qt::UTC);
    // 02:30 of that day does not exist in Central European local time.
    QTest::newRow("a clock value of a daylight-saving gap")
        << QByteArray(R"([{"Name": "G", "startDate": "31.03.2024 02:30:00"}])") << 1
        << QStringList {"0.startDate=31.03.2024 02:30:00"} << QDateTime(QDate(2024, 3, 31), QTime(2, 30), Qt::UTC);
    // The file's dates are written day.month.year. The ISO form does not match, gives an invalid
    // date, and goes out as an empty string, so the original text is lost on saving.
    QTest::newRow("malformed date reads invalid and writes empty")
        << QByteArray(R"([{"Name": "M", "startDate": "2024-12-31 23:59:59"}])") << 1 << QStringList {"0.startDate="}
        << QDateTime();
    // In the raw string the \r\n are JSON escapes, in the expected list they are C++ escapes; both
    // stand for the same two characters after reading.
    QTest::newRow("non-ASCII letters")
        << QByteArray(R"([{"Name": "Кубок Чёрного моря", "YourCall": "RÖ3A", "ContestInfo": "Été\r\n3.00"}])") << 1
        << QStringList {"0.Name=Кубок Чёрного моря", "0.YourCall=RÖ3A", "0.ContestInfo=Été\r\n3.00"} << QDateTime();
    // Two records are loaded but one is written, and "Kept" moves from index 1 to 0. The text
    // "yes" is no boolean, so bSpaceNR reads as false.
    QTest::newRow("a record without a name is dropped")
        << QByteArray(R"([{"Name": ""}, {"Name": "Kept", "bManualNR": true, "bSpaceNR": "yes"}])") << 2
        << QStringList {"0.Name=Kept", "0.bManualNR=true", "0.bSpaceNR=false", "!1.Name"} << QDateTime();
    // Only the outer flag is looked up here; the nested rules are covered by the byte comparison
    // of the two saved files.
    QTest::newRow("custom rules nest") << QByteArray(
        R"([{"Name": "U", "bUserDefined": true, "userDefinedData": {"dupeBand": true, "bands": "20m;"}}])")
                                       << 1 << QStringList {"0.bUserDefined=true"} << QDateTime();
}

void TstContestSettings::fileRoundTrip()
{
    QFETCH(QByteArray, file);
    QFETCH(int, count);
    QFETCH(QStringList, saved);
    QFETCH(QDateTime, start);

    writeAll(contestFile(), file);
    const ContestList list = loadContestList(QStringLiteral("contest.json"));
    QCOMPARE(list.size(), count);
    // An invalid date in the table means that the row makes no statement about the start date.
    if (start.isValid()) {
        QCOMPARE(list.first()->startDate(), start);
        QCOMPARE(list.first()->startDate().timeSpec(), Qt::UTC);
    }
    QVERIFY(saveContestList(list, QStringLiteral("saved.json")));
    const QStringList facts = savedFacts(contestFile(QStringLiteral("saved.json")));
    for (const QString &st : saved) {
        if (st.startsWith(QLatin1Char('!'))) {
            // The equals sign ends the key, so that "0.extField_2" does not also match a longer
            // key such as "0.extField_20".
            const QString stKey = st.mid(1) + QLatin1Char('=');
            for (const QString &fact : facts)
                QVERIFY2(!fact.startsWith(stKey), qPrintable(fact));
        } else {
            QVERIFY2(facts.contains(st), qPrintable(st + QStringLiteral(" not in ") + facts.join(QLatin1Char('|'))));
        }
    }
    // What was written reads back the same.
    const ContestList again = loadContestList(QStringLiteral("saved.json"));
    // The second file is compared with the first saved one and not with the input, because the
    // first save already tidies up: it drops nameless records and empties malformed dates.
    QVERIFY(saveContestList(again, QStringLiteral("saved2.json")));
    QCOMPARE(readAll(contestFile(QStringLiteral("saved2.json"))), readAll(contestFile(QStringLiteral("saved.json"))));
}

// A second, independent JSON reader confirms that the file is proper UTF-8 JSON, which reading it
// back with the same library could not show. The test needs python3 on the search path.
void TstContestSettings::python3ReadsTheFile()
{
    ContestList list;
    auto p = QSharedPointer<SContestSettings>::create();
    p->setName(QStringLiteral("Чемпионат"));
    p->setExtFields({QStringLiteral("Zone;14;0;15")});
    list << p;
    QVERIFY(saveContestList(list, QStringLiteral("contest.json")));
    QProcess py;
    py.start(QStringLiteral("python3"),
             {QStringLiteral("-c"),
              QStringLiteral("import json,sys; a=json.load(open(sys.argv[1],encoding='utf-8')); "
                             "print(len(a), a[0]['Name'], a[0]['extField_0'], a[0]['stContestVerion'])"),
              contestFile()});
    // Also false when python3 could not be started, not just after the 20 seconds.
    QVERIFY(py.waitForFinished(20000));
    QCOMPARE(py.exitCode(), 0);
    // The output is decoded as UTF-8, so Python has to print in that encoding for the Cyrillic
    // name to compare equal.
    QCOMPARE(QString::fromUtf8(py.readAllStandardOutput()).trimmed(),
             QStringLiteral("1 Чемпионат Zone;14;0;15 1.00.000"));
}

void TstContestSettings::filesWithoutAList_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<int>("warnings");
    QTest::newRow("truncated") << QByteArray(R"([{"Name": "Cut", "YourCall": "DL)") << 1;
    // Valid JSON is not enough: without an array at the top there is no contest list, and a
    // warning is due.
    QTest::newRow("an object") << QByteArray("{}") << 1;
    QTest::newRow("empty file") << QByteArray() << 1;
    // An empty list is a regular content and gives no warning, although the result is as empty as
    // in the other rows.
    QTest::newRow("empty array") << QByteArray("[]") << 0;
}

void TstContestSettings::filesWithoutAList()
{
    QFETCH(QByteArray, file);
    QFETCH(int, warnings);
    // Created before loading, so that the warnings of the first load are recorded.
    kovatest::MessageRecorder recorder;
    writeAll(contestFile(), file);
    QVERIFY(loadContestList(QStringLiteral("contest.json")).isEmpty());
    QCOMPARE(recorder.texts("kova.contest.file").size(), warnings);
    // Left as it was until the operator saves.
    QCOMPARE(readAll(contestFile()), file);
    QVERIFY(loadContestList(QStringLiteral("missing.json")).isEmpty());
    // The number is unchanged from above: a file that does not exist is the normal first start and
    // adds no warning.
    QCOMPARE(recorder.texts("kova.contest.file").size(), warnings);
}

void TstContestSettings::failedWriteKeepsTheOldFile_data()
{
    // A short list waits in the file buffer and is cut when flushed; a long
    // one goes to the disk at once and comes back short.
    QTest::addColumn<int>("contests");
    // Even three records have to take more than the 200 bytes allowed below, or the save would
    // succeed.
    QTest::newRow("short list") << 3;
    QTest::newRow("long list") << 500;
}

void TstContestSettings::failedWriteKeepsTheOldFile()
{
    QFETCH(int, contests);
    const QByteArray old = R"([{"Name": "Old"}])";
    writeAll(contestFile(), old);
    ContestList list;
    for (int i = 0; i < contests; ++i) {
        auto p = QSharedPointer<SContestSettings>::create();
        p->setName(QStringLiteral("Contest %1").arg(i));
        list << p;
    }
    kovatest::MessageRecorder recorder;
    // Starts as true, so that only the return value of the save can make the check below pass.
    bool bSaved = true;
    {
        // Files may grow to 200 bytes only: the write fails half-way.
        const kovatest::FileSizeLimit limit(200);
        // Without a working limit the save would succeed and the test would blame the wrong code.
        // The block keeps the limit to the single save, because the rest of the test may need to
        // write as well.
        QVERIFY(limit.isSet());
        bSaved = saveContestList(list, QStringLiteral("contest.json"));
    }
    QVERIFY(!bSaved);
    QCOMPARE(recorder.texts("kova.contest.file").size(), 1);
    // The old list must survive byte for byte, so the new one may take its place only after it has
    // been written completely.
    QCOMPARE(readAll(contestFile()), old);
    // A half-written temporary file would show up here as a second entry.
    QCOMPARE(QDir(contestsDir()).entryList(QDir::Files), QStringList {QStringLiteral("contest.json")});
}

void TstContestSettings::userDefinedKeysAndCopies()
{
    CUserDefined rules;
    const QJsonObject defaults = rules.toJson();
    // 18 flags and 4 texts. A new rule changes this number, the key list below and the order
    // checked in userDefinedPropertiesInOrder().
    QCOMPARE(defaults.size(), 22);
    const QStringList keys = {"autoInc",     "grabNumber",    "grabTime",   "grabDomain",     "grabSerial",
                              "grabITU",     "grabCQ",        "suggestCQ",  "suggestITU",     "suggestDomain",
                              "suggestDXCC", "suggestNumber", "dupeBand",   "dupeMode",       "multBand",
                              "multMode",    "multCountry",   "multPrefix", "suggestHintsIn", "bands",
                              "modes",       "nrSent"};
    for (const QString &k : keys)
        QVERIFY2(defaults.contains(k), qPrintable(k));

    // Every key set, then read into a record: all of them arrive.
    QJsonObject all;
    // The first 18 names are the flags, so their order in the list matters. The texts differ by
    // index, from "t18" for suggestHintsIn to "t21" for nrSent, so that two swapped fields are
    // noticed.
    for (int i = 0; i < keys.size(); ++i)
        all.insert(keys.at(i), i < 18 ? QJsonValue(true) : QJsonValue(QStringLiteral("t%1").arg(i)));
    rules.fromJson(all);
    QCOMPARE(rules.toJson(), all);

    // Reading starts from the defaults: absent keys do not keep older values.
    rules.fromJson(QJsonObject {{"dupeBand", true}, {"bands", "40m;"}});
    QVERIFY(rules.dupeBand);
    QVERIFY(!rules.multPrefix);
    QCOMPARE(rules.bands, QStringLiteral("40m;"));
    QVERIFY(rules.nrSent.isEmpty());
    // Filled again because the reading before it had put most fields back to their defaults.
    rules.fromJson(all);

    QObject parent;
    rules.setParent(&parent);
    CUserDefined copy(rules);
    // Copying takes over the rules but not the place in the object tree. Otherwise the parent
    // would delete an object that lives on the stack.
    QVERIFY(!copy.parent());
    QVERIFY(copy == rules);
    CUserDefined assigned;
    assigned = rules;
    QVERIFY(assigned == rules);
    QVERIFY(!assigned.parent());
    // parent was declared after rules and is destroyed first. As its child, rules would then be
    // deleted although it is a local variable.
    rules.setParent(nullptr);
    // Copies are independent: a change of one leaves the others.
    rules.dupeBand = false;
    rules.nrSent = QStringLiteral("changed");
    QVERIFY(copy.dupeBand && assigned.dupeBand);
    QCOMPARE(copy.nrSent, all.value(QStringLiteral("nrSent")).toString());
    QCOMPARE(assigned.toJson(), all);
    // The two copies must be independent of each other too, not just of the source.
    copy.multMode = false;
    QVERIFY(assigned.multMode);
}

// Values are taken only in their own JSON type, with no conversion: "true" and 1 do not set a
// flag, and 599 does not become the text "599".
void TstContestSettings::userDefinedFromJson_data()
{
    QTest::addColumn<QJsonObject>("in");
    QTest::addColumn<QJsonObject>("changed"); // what differs from the defaults after reading
    QTest::newRow("empty gives the defaults") << QJsonObject() << QJsonObject();
    QTest::newRow("bool flag") << QJsonObject {{"suggestDXCC", true}} << QJsonObject {{"suggestDXCC", true}};
    QTest::newRow("string true reads false") << QJsonObject {{"autoInc", "true"}} << QJsonObject();
    QTest::newRow("number flag reads false") << QJsonObject {{"multBand", 1}} << QJsonObject();
    QTest::newRow("number text reads empty") << QJsonObject {{"nrSent", 599}} << QJsonObject();
    QTest::newRow("bool text reads empty") << QJsonObject {{"bands", true}} << QJsonObject();
    QTest::newRow("text") << QJsonObject {{"modes", "CW;RTTY"}} << QJsonObject {{"modes", "CW;RTTY"}};
    QTest::newRow("unknown key ignored") << QJsonObject {{"grabAll", true}, {"grabCQ", true}}
                                         << QJsonObject {{"grabCQ", true}};
}

void TstContestSettings::userDefinedFromJson()
{
    QFETCH(QJsonObject, in);
    QFETCH(QJsonObject, changed);
    // Start from a record with everything set, so that a key that kept its
    // older value shows.
    CUserDefined rules;
    // The defaults serve as a template that knows the type of each key: booleans become true and
    // texts "old".
    QJsonObject all = CUserDefined().toJson();
    for (auto it = all.begin(); it != all.end(); ++it)
        *it = it->isBool() ? QJsonValue(true) : QJsonValue(QStringLiteral("old"));
    rules.fromJson(all);
    QCOMPARE(rules.toJson(), all);

    rules.fromJson(in);
    // What should come out is the defaults overlaid with the row's differences. A key left at true
    // or "old" from the filling above breaks the comparison.
    QJsonObject expected = CUserDefined().toJson();
    for (auto it = changed.constBegin(); it != changed.constEnd(); ++it)
        expected.insert(it.key(), it.value());
    const QJsonObject out = rules.toJson();
    // Still 22 keys, so an unknown one such as grabAll is not carried along.
    QCOMPARE(out.size(), 22);
    QCOMPARE(out, expected);
    for (auto it = out.constBegin(); it != out.constEnd(); ++it)
        QVERIFY2(it->isBool() || it->isString(), qPrintable(it.key()));

    // reset brings back the defaults after any reading.
    rules.reset();
    QCOMPARE(rules.toJson(), CUserDefined().toJson());
}

void TstContestSettings::userDefinedPropertiesInOrder()
{
    const QMetaObject *pMeta = &CUserDefined::staticMetaObject;
    const QStringList expected = {"autoInc",     "grabNumber",    "grabTime",   "grabDomain",     "grabSerial",
                                  "grabITU",     "grabCQ",        "suggestCQ",  "suggestITU",     "suggestDomain",
                                  "suggestDXCC", "suggestNumber", "dupeBand",   "dupeMode",       "multBand",
                                  "multMode",    "multCountry",   "multPrefix", "suggestHintsIn", "nrSent",
                                  "bands",       "modes",         "varData"};
    QStringList names;
    // Starting at the offset skips the properties inherited from QObject, such as objectName.
    for (int i = pMeta->propertyOffset(); i < pMeta->propertyCount(); ++i) {
        const QMetaProperty prop = pMeta->property(i);
        names << QString::fromLatin1(prop.name());
        // The name has just been added, so the size is the property's position counted from 1: 1
        // to 18 are flags, 19 to 22 texts, and 23 is varData, the only one that can be written.
        if (names.size() <= 22) {
            QVERIFY2(prop.isConstant() && !prop.isWritable() && !prop.hasNotifySignal(), prop.name());
            QCOMPARE(int(prop.userType()), names.size() <= 18 ? int(QMetaType::Bool) : int(QMetaType::QString));
        } else {
            QVERIFY(prop.isWritable() && !prop.isConstant());
        }
    }
    QCOMPARE(names, expected);

    // Read-only and constant apply to the property system. C++ code changes the values through
    // setters, and property() then returns the new ones.
    CUserDefined rules;
    rules.setNrSent(QStringLiteral("001"));
    rules.setBands(QStringLiteral("20m"));
    rules.setModes(QStringLiteral("CW"));
    rules.setSuggestHintsIn(QStringLiteral("x.lst"));
    QCOMPARE(rules.property("nrSent").toString(), QStringLiteral("001"));
    QCOMPARE(rules.getBands(), QStringLiteral("20m"));
    QCOMPARE(rules.getModes(), QStringLiteral("CW"));
    QCOMPARE(rules.property("suggestHintsIn").toString(), QStringLiteral("x.lst"));
}

void TstContestSettings::userDefinedVarData_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<bool>("copies"); // false: the target resets
    CUserDefined source;
    source.grabITU = true;
    source.nrSent = QStringLiteral("5NN");
    // The row stores only the address, and the test function uses it after this one has returned,
    // so the object has to be static.
    static CUserDefined s_pointed(source);
    QTest::newRow("value") << source.varData() << true;
    QTest::newRow("pointer") << QVariant::fromValue(&s_pointed) << true;
    QTest::newRow("number") << QVariant(5) << false;
    QTest::newRow("text") << QVariant(QStringLiteral("grabITU")) << false;
    QTest::newRow("invalid") << QVariant() << false;
    // Has the same type as the valid pointer row, so checking the type alone does not do; the
    // pointer must be tested before it is followed.
    QTest::newRow("null pointer") << QVariant::fromValue(static_cast<CUserDefined *>(nullptr)) << false;
}

void TstContestSettings::userDefinedVarData()
{
    QFETCH(QVariant, value);
    QFETCH(bool, copies);
    qRegisterMetaType<CUserDefined>("CUserDefined");
    CUserDefined target;
    // Set on the target but not on the source, so that values left over after a copy or a reset
    // are noticed.
    target.multMode = true;
    target.bands = QStringLiteral("80m");
    // The write is accepted for the unusable values too; their refusal shows only in the target
    // going back to its defaults.
    QVERIFY(target.setProperty("varData", value));
    if (copies) {
        // The whole record is replaced, not merged: grabITU arrives, and the multMode set above is
        // gone.
        QVERIFY(target.grabITU && !target.multMode);
        QCOMPARE(target.nrSent, QStringLiteral("5NN"));
        QVERIFY(target.bands.isEmpty());
    } else {
        QCOMPARE(target.toJson(), CUserDefined().toJson());
    }

    // What varData reads is a copy: changing the record later leaves it.
    const QVariant held = target.property("varData");
    QCOMPARE(held.userType(), qMetaTypeId<CUserDefined>());
    // Flipped instead of set, so the held copy must differ whatever the flag was before.
    target.dupeBand = !target.dupeBand;
    QVERIFY(held.value<CUserDefined>().dupeBand != target.dupeBand);
}

void TstContestSettings::userDefinedInQml()
{
    // Has to come before the component is compiled, because the import of ContestData would fail
    // otherwise.
    registerContestQmlTypes(nullptr);
    QQmlEngine engine;
    QQmlComponent component(&engine);
    // The binding on cq counts its own evaluations, so the test can tell whether a change of
    // second triggers it again.
    component.setData("import QtQml 2.15\n"
                      "import ContestData 1.0\n"
                      "QtObject {\n"
                      "  property ContestData first: ContestData {}\n"
                      "  property ContestData second: ContestData {}\n"
                      "  property int evaluations: 0\n"
                      "  property bool cq: { evaluations++; return second.suggestCQ }\n"
                      "  function copy() { second.varData = first.varData }\n"
                      "  function spoil(v) { second.varData = v }\n"
                      "}\n",
                      QUrl());
    // create() leaves the ownership to the caller, and the two records are reached only through
    // this root, so it has to live until the end of the test.
    std::unique_ptr<QObject> pRoot(component.create());
    QVERIFY2(pRoot, qPrintable(component.errorString()));
    auto *pFirst = pRoot->property("first").value<CUserDefined *>();
    auto *pSecond = pRoot->property("second").value<CUserDefined *>();
    QVERIFY(pFirst && pSecond);
    QCOMPARE(pSecond->toJson(), CUserDefined().toJson());
    // Taken as the starting value, since only evaluations after this point matter.
    const int iEvaluations = pRoot->property("evaluations").toInt();

    QJsonObject all = CUserDefined().toJson();
    // Each text is given its own key as value, so a copy that mixes up two fields does not go
    // unnoticed.
    for (auto it = all.begin(); it != all.end(); ++it)
        *it = it->isBool() ? QJsonValue(true) : QJsonValue(it.key());
    pFirst->fromJson(all);
    QVERIFY(QMetaObject::invokeMethod(pRoot.get(), "copy"));
    QCOMPARE(pSecond->toJson(), all);
    // Later changes of the first do not follow.
    pFirst->reset();
    // second.varData = first.varData passes on the values, not a link to first, so resetting first
    // leaves second as it was.
    QCOMPARE(pSecond->toJson(), all);
    // The values are constant for QML: the binding was not evaluated again.
    QCOMPARE(pRoot->property("evaluations").toInt(), iEvaluations);
    // suggestCQ of second is true by now, but cq keeps the false from creation. QML code that
    // needs current values has to read them in a function and not rely on a binding.
    QCOMPARE(pRoot->property("cq").toBool(), false);

    for (const QVariant &v : {QVariant(7), QVariant(QStringLiteral("x"))}) {
        // Filled again before each wrong value, so that the reset can be told from a record that
        // was empty anyway.
        pSecond->fromJson(all);
        QVERIFY(QMetaObject::invokeMethod(pRoot.get(), "spoil", Q_ARG(QVariant, v)));
        QCOMPARE(pSecond->toJson(), CUserDefined().toJson());
    }
}

// CW is looked for before SSB, and DIGI takes the rest. "SSB;CW;" therefore gives the CW set,
// while "cw;" does not match because of its case and ends at DIGI.
void TstContestSettings::ensureMacroFile_data()
{
    QTest::addColumn<QString>("modes");
    QTest::addColumn<QString>("macros");
    QTest::addColumn<bool>("existing"); // the target is there already
    QTest::addColumn<bool>("defaults"); // the default sets are there
    QTest::addColumn<bool>("copied");
    QTest::addColumn<QString>("source"); // whose bytes the target holds afterwards
    QTest::addColumn<QString>("target");

    QTest::newRow("RTTY takes DIGI") << "RTTY;"
                                     << "WAE.json" << false << true << true << "DIGI.json"
                                     << "WAE.json";
    QTest::newRow("CW takes CW") << "CW;"
                                 << "CQWW.json" << false << true << true << "CW.json"
                                 << "CQWW.json";
    QTest::newRow("SSB and CW take CW") << "SSB;CW;"
                                        << "Mix.json" << false << true << true << "CW.json"
                                        << "Mix.json";
    QTest::newRow("SSB takes SSB") << "SSB;"
                                   << "Fone.json" << false << true << true << "SSB.json"
                                   << "Fone.json";
    QTest::newRow("no modes take DIGI") << ""
                                        << "Any.json" << false << true << true << "DIGI.json"
                                        << "Any.json";
    QTest::newRow("case-sensitive") << "cw;"
                                    << "Low.json" << false << true << true << "DIGI.json"
                                    << "Low.json";
    // The answer is false although the contest has its macro file: true means that a file was
    // copied, not that one exists.
    QTest::newRow("an existing set is kept") << "CW;"
                                             << "Mine.json" << true << true << false << ""
                                             << "Mine.json";
    QTest::newRow("a missing default answers false") << "CW;"
                                                     << "New.json" << false << false << false << ""
                                                     << "New.json";
    QTest::newRow("no name") << "CW;"
                             << "" << false << true << false << ""
                             << "";
    // The folders in the name are cut off, so "../../outside.json" becomes outside.json inside the
    // contest macros folder.
    QTest::newRow("only the file part counts") << "CW;"
                                               << "../../outside.json" << false << true << true << "CW.json"
                                               << "outside.json";
    // Here the part after the last slash is "..", which is a folder, so nothing may be copied.
    QTest::newRow("a name that names no file") << "CW;"
                                               << "sub/.." << false << true << false << ""
                                               << "";
}

void TstContestSettings::ensureMacroFile()
{
    QFETCH(QString, modes);
    QFETCH(QString, macros);
    QFETCH(bool, existing);
    QFETCH(bool, defaults);
    QFETCH(bool, copied);
    QFETCH(QString, source);
    QFETCH(QString, target);

    if (defaults)
        QCOMPARE(installDefaultContestMacroSets().size(), 3);
    // Valid JSON but unlike the default sets, so an overwritten file would be noticed.
    const QByteArray mine = "[]";
    if (existing)
        writeAll(macroFile(target), mine);
    // Taken after the preparations, so that the comparison at the end shows only what
    // ensureContestMacroFile() adds.
    const QStringList before = QDir(contestsDir()).entryList(QDir::Files);

    SContestSettings s;
    s.setValidModes(modes);
    s.setMacros(macros);
    QCOMPARE(ensureContestMacroFile(s), copied);
    if (!source.isEmpty())
        QCOMPARE(readAll(macroFile(target)), readAll(macroFile(source)));
    if (existing)
        QCOMPARE(readAll(macroFile(target)), mine);
    // An empty target would make the path name the folder itself, which does exist.
    if (!defaults && !target.isEmpty())
        QVERIFY(!QFile::exists(macroFile(target)));
    // Nothing lands outside the contest macros folder.
    QCOMPARE(QDir(contestsDir()).entryList(QDir::Files), before);
}

void TstContestSettings::defaultSetsAreInstalledAndRead()
{
    // The return value names the sets copied by this call, in this order; sets that are already
    // there are left out, as the second call shows.
    QCOMPARE(installDefaultContestMacroSets(),
             QStringList({QStringLiteral("CW.json"), QStringLiteral("SSB.json"), QStringLiteral("DIGI.json")}));
    // A set the operator changed is kept.
    writeAll(macroFile(QStringLiteral("SSB.json")), "[]");
    QFile::remove(macroFile(QStringLiteral("DIGI.json")));
    QCOMPARE(installDefaultContestMacroSets(), QStringList {QStringLiteral("DIGI.json")});
    QCOMPARE(readAll(macroFile(QStringLiteral("SSB.json"))), QByteArray("[]"));
    // The copies are the operator's to change.
    QVERIFY(QFileInfo(macroFile(QStringLiteral("CW.json"))).isWritable());

    // SSB.json is left out because it was replaced by an empty list above.
    for (const QString &stName : {QStringLiteral("CW.json"), QStringLiteral("DIGI.json")}) {
        CMacroSet set(stName, MacroSetContest);
        QVERIFY(set.load());
        // 65 macros: the 48 at index 0 to 47, then the 17 smart ones from OnCR at 48 to OnTX at
        // 64. Their positions are fixed, so inserting an ordinary macro would shift them.
        QCOMPARE(set.macros().size(), 65);
        QCOMPARE(set.macros().at(0).m_stLabel, QStringLiteral("CQ"));
        QVERIFY(set.macros().at(0).m_stText.contains(QLatin1String("<MYCALL>")));
        QCOMPARE(set.macros().at(1).m_stLabel, QStringLiteral("Exch"));
        // The smart macros close every contest set.
        QCOMPARE(set.macros().at(48).m_stName, QStringLiteral("OnCR"));
        QCOMPARE(set.macros().at(64).m_stName, QStringLiteral("OnTX"));
        // Written back, the set is the shipped file.
        const QByteArray shipped = readAll(macroFile(stName));
        // Parsed documents are compared, not bytes, so indentation and key order may differ, but
        // no key or value may be lost or added.
        QCOMPARE(QJsonDocument::fromJson(shipped), set.toJsonDocument());
    }
}

// No widgets are used, so the core application is enough and the test runs without a display.
QTEST_GUILESS_MAIN(TstContestSettings)
#include "tst_contestsettings.moc"
