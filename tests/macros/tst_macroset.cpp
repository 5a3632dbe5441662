/*
 * Checks how a macro set goes to and from its JSON file, and how modes are matched to files.
 * Building a set already reads its file, or creates it with defaults if there is none, so many
 * tests prepare a file, build a set and look at slots, file and warnings. Written files are judged
 * by a Python script instead of the reader under test, so an error shared by reader and writer
 * cannot hide. Each test gets fresh folders and a scripted prompt that records warnings, and the
 * program-wide smart set is dropped afterwards.
 */
#include "macros/macroset.h"
#include "macros/macrosetlist.h"
#include "macrotestutil.h"
#include "platform/scriptedprompt.h"
#include "tests/common/filesizelimit.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QtTest>

using namespace macrotest;

namespace {

// Checks a macro file with python's json module: a list of n elements, each
// a single "Macros_<number>" member (the element's position + 1 unless the
// third argument is "any") holding the four strings, written exactly as
// json.dumps with sorted keys and four-space indent renders it. Prints the
// elements' (label, color, name, text) lines after "OK", and with "any" the
// keys on one line last.
const char *const kGoldenScript = R"PY(
import json, re, sys
path, count = sys.argv[1], int(sys.argv[2])
anykey = len(sys.argv) > 3 and sys.argv[3] == "any"
raw = open(path, encoding="utf-8").read()
data = json.loads(raw)
assert isinstance(data, list), "not a list"
assert len(data) == count, "%d elements" % len(data)
keys = []
for i, el in enumerate(data):
    assert len(el) == 1, el.keys()
    key = list(el.keys())[0]
    keys.append(key)
    assert re.fullmatch(r"Macros_[1-9][0-9]*", key) if anykey else key == "Macros_%d" % (i + 1), key
    inner = el[key]
    assert sorted(inner.keys()) == ["color", "label", "name", "text"], inner.keys()
    assert all(isinstance(v, str) for v in inner.values())
assert raw == json.dumps(data, indent=4, sort_keys=True, ensure_ascii=False) + "\n", "not sorted and indented"
print("OK")
for el in data:
    inner = list(el.values())[0]
    print("|".join([inner["label"], inner["color"], inner["name"], inner["text"]]))
if anykey:
    print(" ".join(keys))
)PY";

QStringList golden(const QString &stPath, int iCount, bool bAnyKey = false)
{
    QStringList args {stPath, QString::number(iCount)};
    if (bAnyKey)
        args << QStringLiteral("any");
    return python(QString::fromLatin1(kGoldenScript), args).split(QLatin1Char('\n'));
}

// Element i has the key Macros_(i + 1) but the label, text and name number i. arrayOf(10, "m")
// therefore ends with Macros_10, whose label is "m9".
QByteArray arrayOf(int n, const QString &stLabelPrefix)
{
    QJsonArray a;
    for (int i = 0; i < n; ++i) {
        QJsonObject inner {{QStringLiteral("label"), stLabelPrefix + QString::number(i)},
                           {QStringLiteral("text"), QStringLiteral("T%1").arg(i)},
                           {QStringLiteral("name"), QStringLiteral("N%1").arg(i)},
                           {QStringLiteral("color"), QStringLiteral("#102030")}};
        a.append(QJsonObject {{QStringLiteral("Macros_%1").arg(i + 1), inner}});
    }
    return QJsonDocument(a).toJson();
}

} // namespace

class TstMacroSet : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void newDefaultFileIsBlank();
    void newSmartFileHoldsBuiltIns();
    void smartFileFollowsProgramWideSet();
    void newContestSetEndsWithSmartMacros();
    void reading_data();
    void reading();
    void colours_data();
    void colours();
    void belongingDecidesWhatIsWritten();
    void saveAsRestoresNameAndType();
    void failedWriteIsReported();
    void fullDiskKeepsTheOldFile_data();
    void fullDiskKeepsTheOldFile();
    void contestFileStaysInItsFolder_data();
    void contestFileStaysInItsFolder();
    void refusedContestNames_data();
    void refusedContestNames();
    void olderIniFileImports();
    void jsonImportKeepsOwnFile();
    void autoCqTags_data();
    void autoCqTags();
    void setListEntries();

private:
    // Made anew for each test and deleted after it, so the warnings counted are those of one test.
    ScriptedUserPrompt *m_pPrompt = nullptr;
};

void TstMacroSet::init()
{
    freshFolders();
    m_pPrompt = new ScriptedUserPrompt;
}

// Runs after a failed test too. A program-wide smart set left behind would replace the built-in
// macros that later tests expect.
void TstMacroSet::cleanup()
{
    delete m_pPrompt;
    m_pPrompt = nullptr;
    delete g_pSmartMacroSet;
    g_pSmartMacroSet = nullptr;
}

void TstMacroSet::newDefaultFileIsBlank()
{
    CMacroSet set(QStringLiteral("Macros.json"), MacroSetDefault);
    QCOMPARE(set.macros().size(), 48);
    const QStringList lines = golden(macrosDir() + QStringLiteral("/Macros.json"), 48);
    QCOMPARE(lines.value(0), QStringLiteral("OK"));
    // One line for "OK" and 48 for the slots.
    QCOMPARE(lines.size(), 49);
    // A blank slot has an empty label, name and text but a white background, so only the colour
    // field is filled.
    for (int i = 1; i < lines.size(); ++i)
        QCOMPARE(lines.at(i), QStringLiteral("|#ffffff||"));
    QCOMPARE(m_pPrompt->m_lEntries.size(), 0);
}

void TstMacroSet::newSmartFileHoldsBuiltIns()
{
    CMacroSet set(QStringLiteral("smart-input.json"), MacroSetSmart);
    QCOMPARE(set.macros().size(), 17);
    // The built-in macros keep their slots 48-64 of the table's order, so
    // the elements, in name order, carry those numbers.
    const QStringList lines = golden(macrosDir() + QStringLiteral("/smart-input.json"), 17, true);
    QCOMPARE(lines.value(0), QStringLiteral("OK"));
    QCOMPARE(lines.value(18), QStringLiteral("Macros_62 Macros_63 Macros_64 Macros_56 Macros_55 Macros_61 Macros_51 "
                                             "Macros_52 Macros_53 Macros_59 Macros_60 Macros_50 Macros_57 Macros_58 "
                                             "Macros_54 Macros_49 Macros_65"));
    // Names sort by character code, so star comes before plus and plus before minus.
    const QStringList names {"Gray*",  "Gray+",   "Gray-",  "INTAGNCALL", "INTAGNNR", "INTCALLQRZ",
                             "INTCQ",  "INTDE",   "INTDE2", "INTGA",      "INTQB4",   "INTQRL",
                             "INTQRZ", "INTQRZ2", "INTQSL", "OnCR",       "OnTX"};
    QCOMPARE(lines.size(), 19);
    for (int i = 0; i < names.size(); ++i) {
        const QStringList fields = lines.at(i + 1).split(QLatin1Char('|'));
        QCOMPARE(fields.value(0), QStringLiteral("*"));
        QCOMPARE(fields.value(1), QStringLiteral("#ffffff"));
        QCOMPARE(fields.value(2), names.at(i));
    }
    // Takes everything from the fourth field on, so a bar inside the text would not cut it short.
    QCOMPARE(lines.at(1).section(QLatin1Char('|'), 3),
             QStringLiteral("<CLEARTXWINDOW><TX><PREVCALL> 73 NW <ACALL> <RSTS> <NRS><RXANDCLEAR>"));
    QCOMPARE(lines.at(16).section(QLatin1Char('|'), 3), QStringLiteral("<INT>"));
    QCOMPARE(lines.at(17).section(QLatin1Char('|'), 3), QString());
    // The ids of the built-in table's order, 48-64, travel with them.
    QCOMPARE(smartMacroDefaults().value(QStringLiteral("OnCR")).m_iId, 48);
    QCOMPARE(smartMacroDefaults().value(QStringLiteral("OnTX")).m_iId, 64);
}

// A new smart set copies the program-wide set if that one is large enough, and uses the built-in
// macros otherwise.
void TstMacroSet::smartFileFollowsProgramWideSet()
{
    QJsonArray a;
    // The numbers in the names are padded to two digits because the elements are written in name
    // order: "Own02" sorts before "Own10", but "Own2" would not. Name order and number order agree
    // this way, and the strict key check can be used.
    for (int i = 0; i < 17; ++i) {
        QJsonObject inner {{QStringLiteral("label"), QStringLiteral("L%1").arg(i)},
                           {QStringLiteral("text"), QStringLiteral("text %1").arg(i)},
                           {QStringLiteral("name"), QStringLiteral("Own%1").arg(i, 2, 10, QLatin1Char('0'))},
                           {QStringLiteral("color"), QStringLiteral("#00ff00")}};
        a.append(QJsonObject {{QStringLiteral("Macros_%1").arg(i + 1), inner}});
    }
    writeFile(macrosDir() + QStringLiteral("/own.json"), QJsonDocument(a).toJson());
    // Has to be in place before the next set is built, since that set takes its contents from
    // here. The cleanup after the test deletes it.
    g_pSmartMacroSet = new CMacroSet(QStringLiteral("own.json"), MacroSetSmart);
    QCOMPARE(g_pSmartMacroSet->macros().size(), 17);
    CMacroSet set(QStringLiteral("smart-input.json"), MacroSetSmart);
    const QStringList lines = golden(macrosDir() + QStringLiteral("/smart-input.json"), 17);
    QCOMPARE(lines.value(0), QStringLiteral("OK"));
    QCOMPARE(lines.value(1), QStringLiteral("L0|#00ff00|Own00|text 0"));
    QCOMPARE(lines.value(17), QStringLiteral("L16|#00ff00|Own16|text 16"));

    // 16 macros are too few: the built-in ones come back.
    g_pSmartMacroSet->macros().removeLast();
    QCOMPARE(smartMacroDefaults().size(), 17);
    QVERIFY(smartMacroDefaults().contains(QStringLiteral("Gray*")));
}

// A contest set has 65 slots: 48 blank ones for the function keys, then the 17 smart macros in
// name order from slot 48 on.
void TstMacroSet::newContestSetEndsWithSmartMacros()
{
    CMacroSet set(QStringLiteral("contest.json"), MacroSetContest);
    QCOMPARE(set.macros().size(), 65);
    for (int i = 0; i < 48; ++i)
        QVERIFY(set.macro(i).m_stLabel.isEmpty());
    QCOMPARE(set.macro(48).m_stName, QStringLiteral("Gray*"));
    QCOMPARE(set.macro(64).m_stName, QStringLiteral("OnTX"));
    QCOMPARE(set.macro(64).m_iSetType, int(MacroSetContest));
    // The keys are checked loosely because the smart macros were written with the numbers of their
    // own ids: slot 48 holds "Gray*" as Macros_62.
    QCOMPARE(golden(contestMacrosDir() + QStringLiteral("/contest.json"), 65, true).value(0), QStringLiteral("OK"));
    // Read back from the file it created: slots by position.
    QCOMPARE(set.macro(48).m_iId, 48);
    QCOMPARE(set.macro(65).m_iId, -1); // the blank macro beyond the list
}

// The types are plain numbers here: 0 default, 1 per mode, 2 contest and 4 smart. Slot -1 means
// that the number of slots is the only thing to check.
void TstMacroSet::reading_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<int>("slotCount");
    QTest::addColumn<int>("slot");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("color");

    // Ten elements fill slots 0 to 9 and the rest is padded up to 48. This row looks at the last
    // slot read, the next row at the first one padded.
    QTest::newRow("10 into a per-mode set, read slot") << 1 << arrayOf(10, "m") << 48 << 9 << "m9"
                                                       << "#102030";
    QTest::newRow("10 into a per-mode set, padded") << 1 << arrayOf(10, "m") << 48 << 10 << ""
                                                    << "#ffffff";
    // Elements beyond the size of the set are dropped: 70 leave 65 in a contest set, the last
    // being c64, and 48 in a default set, the last being d47.
    QTest::newRow("70 into a contest set") << 2 << arrayOf(70, "c") << 65 << 64 << "c64"
                                           << "#102030";
    QTest::newRow("70 into a default set") << 0 << arrayOf(70, "d") << 48 << 47 << "d47"
                                           << "#102030";
    // A smart set has no fixed size, so it keeps the three elements it was given.
    QTest::newRow("3 into a smart set, not padded") << 4 << arrayOf(3, "s") << 3 << 2 << "s2"
                                                    << "#102030";
    // The number in the key does not choose the slot; the position does. If the key for the
    // position is absent, the first object in the element is taken.
    QTest::newRow("Macros_7 in position 0")
        << 0 << QByteArray(R"([{"Macros_7": {"label": "seven", "color": "#abcdef"}}])") << 48 << 0 << "seven"
        << "#abcdef";
    // Macros_1 is the key that belongs to position 0, so it is preferred although "A" comes first.
    // A macro without a colour member gets white.
    QTest::newRow("own key wins over the first object")
        << 0 << QByteArray(R"([{"A": {"label": "a"}, "Macros_1": {"label": "own"}}])") << 48 << 0 << "own"
        << "#ffffff";
    // The number 17 is no macro, yet it takes up position 0 and leaves that slot blank.
    QTest::newRow("element that is no object")
        << 0 << QByteArray(R"([17, {"Macros_2": {"label": "b"}}])") << 48 << 0 << ""
        << "#ffffff";
    QTest::newRow("no object member") << 0 << QByteArray(R"([{"Macros_1": "flat"}])") << 48 << 0 << ""
                                      << "#ffffff";
    QTest::newRow("not an array") << 0 << QByteArray(R"({"Macros_1": {"label": "x"}})") << 48 << 0 << ""
                                  << "#ffffff";
    QTest::newRow("no JSON at all") << 2 << QByteArray("garbage") << 65 << 3 << ""
                                    << "#ffffff";
    // Nothing can be read and smart sets are not padded, so the set ends up empty and has no slot
    // to look at.
    QTest::newRow("smart set of no JSON") << 4 << QByteArray("garbage") << 0 << -1 << ""
                                          << "";
}

void TstMacroSet::reading()
{
    QFETCH(int, type);
    QFETCH(QByteArray, file);
    QFETCH(int, slotCount);
    QFETCH(int, slot);
    QFETCH(QString, label);
    QFETCH(QString, color);
    // Contest sets live in a folder of their own, so the file has to be placed where the set will
    // look for it.
    const QString stDir = type == MacroSetContest ? contestMacrosDir() : macrosDir();
    writeFile(stDir + QStringLiteral("/in.json"), file);
    CMacroSet set(QStringLiteral("in.json"), type);
    QCOMPARE(set.macros().size(), slotCount);
    if (slot < 0)
        return;
    const SMacro &m = set.macro(slot);
    QCOMPARE(m.m_iId, slot);
    QCOMPARE(m.m_stLabel, label);
    QCOMPARE(m.m_color.name(), color);
    // The type and the mode flag are not in the file; both come from the set that reads it.
    QCOMPARE(m.m_iSetType, type);
    QCOMPARE(m.m_bModeMacro, type == MacroSetMode);
    // Reading never writes an existing file.
    QCOMPARE(readAll(stDir + QStringLiteral("/in.json")), file);
}

// Colours are written back as lower-case #rrggbb, whatever form was read.
void TstMacroSet::colours_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("written");
    QTest::newRow("hex") << "#A0B0C0"
                         << "#a0b0c0";
    QTest::newRow("SVG name") << "red"
                              << "#ff0000";
    QTest::newRow("short hex") << "#fff"
                               << "#ffffff";
    // A text that is no colour gives an invalid QColor, whose name is black. That differs from a
    // macro without any colour member, which becomes white.
    QTest::newRow("not a colour") << "bluish"
                                  << "#000000";
    QTest::newRow("empty") << ""
                           << "#000000";
}

void TstMacroSet::colours()
{
    QFETCH(QString, text);
    QFETCH(QString, written);
    QJsonArray a {QJsonObject {{QStringLiteral("Macros_1"), QJsonObject {{QStringLiteral("label"), QStringLiteral("x")},
                                                                         {QStringLiteral("color"), text}}}}};
    writeFile(macrosDir() + QStringLiteral("/c.json"), QJsonDocument(a).toJson());
    // Reading and saving again is enough to bring the colour into its written form; the one
    // element is padded to 48 on the way.
    CMacroSet set(QStringLiteral("c.json"), MacroSetDefault);
    QVERIFY(set.save());
    const QStringList lines = golden(macrosDir() + QStringLiteral("/c.json"), 48);
    QCOMPARE(lines.value(0), QStringLiteral("OK"));
    QCOMPARE(lines.value(1), QStringLiteral("x|%1||").arg(written));
}

// A macro for one mode is left out of the default set's file, and a macro for all modes is left
// out of a per-mode file. A blank element takes its place, so the slots after it keep their
// positions. The other set types write a macro in full.
void TstMacroSet::belongingDecidesWhatIsWritten()
{
    const SMacro modeMacro(3, QStringLiteral("lab"), QStringLiteral("txt"), QStringLiteral("nm"),
                           QColor(QStringLiteral("#123456")), true, MacroSetMode);
    const SMacro allModes(3, QStringLiteral("lab"), QStringLiteral("txt"), QStringLiteral("nm"),
                          QColor(QStringLiteral("#123456")), false, MacroSetDefault);
    struct
    {
        SMacro macro;
        int iType;
        bool bComplete;
    } cases[] = {
        {modeMacro, MacroSetDefault, false}, {modeMacro, MacroSetMode, true},    {allModes, MacroSetDefault, true},
        {allModes, MacroSetMode, false},     {modeMacro, MacroSetContest, true}, {allModes, MacroSetSmart, true},
        {modeMacro, MacroSetCat, true},
    };
    for (auto &c : cases) {
        const QJsonObject el = c.macro.toJson(c.iType);
        // The key comes from the macro's id, 3 + 1, even when the contents are blanked.
        QCOMPARE(el.keys(), QStringList {QStringLiteral("Macros_4")});
        const QJsonObject inner = el.value(QStringLiteral("Macros_4")).toObject();
        QCOMPARE(inner.value(QStringLiteral("label")).toString(), c.bComplete ? QStringLiteral("lab") : QString());
        QCOMPARE(inner.value(QStringLiteral("text")).toString(), c.bComplete ? QStringLiteral("txt") : QString());
        QCOMPARE(inner.value(QStringLiteral("name")).toString(), c.bComplete ? QStringLiteral("nm") : QString());
        QCOMPARE(inner.value(QStringLiteral("color")).toString(),
                 c.bComplete ? QStringLiteral("#123456") : QStringLiteral("#ffffff"));
        // toJson() also stores the element it built in the macro.
        QCOMPARE(c.macro.m_jsObj, el);
    }
}

// Saving as another set changes name and type only for the time of writing. Otherwise a later
// plain save would go to the copy instead of the set's own file.
void TstMacroSet::saveAsRestoresNameAndType()
{
    CMacroSet set(QStringLiteral("Macros.json"), MacroSetDefault);
    set.macros()[0] = SMacro(0, QStringLiteral("CQ"), QStringLiteral("cq text"), QStringLiteral("CQ"), QColor(Qt::red),
                             false, MacroSetDefault);
    QVERIFY(set.saveAs(QStringLiteral("copy.json"), MacroSetContest));
    QCOMPARE(set.fileName(), QStringLiteral("Macros.json"));
    QCOMPARE(set.type(), int(MacroSetDefault));
    // Written as a contest set: its folder and its 65 slots.
    const QStringList lines = golden(contestMacrosDir() + QStringLiteral("/copy.json"), 65);
    QCOMPARE(lines.value(0), QStringLiteral("OK"));
    QCOMPARE(lines.value(1), QStringLiteral("CQ|#ff0000|CQ|cq text"));
    QVERIFY(!QFile::exists(macrosDir() + QStringLiteral("/copy.json")));
}

// The folder in the path does not exist, so the file can be neither created nor read. Each failure
// has to be reported and the set still has its 48 blank slots.
void TstMacroSet::failedWriteIsReported()
{
    const QString stPath = macrosDir() + QStringLiteral("/missing-folder/x.json");
    CMacroSet set(stPath, MacroSetDefault);
    QVERIFY(!set.save());
    QVERIFY(!set.load());
    QVERIFY(!QFile::exists(stPath));
    QCOMPARE(set.macros().size(), 48);
    // Building the set gives two warnings, one for creating the file and one for loading it. The
    // call of save() adds one and the call of load() another two, which makes five.
    QCOMPARE(m_pPrompt->count(QStringLiteral("warning")), 5);
    QVERIFY(m_pPrompt->m_lEntries.at(0).stText.startsWith(QStringLiteral("Can't open file ") + stPath
                                                          + QStringLiteral("\r\nSave error: ")));
    QVERIFY(m_pPrompt->m_lEntries.at(1).stText.startsWith(QStringLiteral("Can't load file ") + stPath
                                                          + QStringLiteral("\r\nLoading error:")));
    QCOMPARE(m_pPrompt->m_lEntries.at(0).stTitle, QCoreApplication::applicationName());
}

void TstMacroSet::fullDiskKeepsTheOldFile_data()
{
    // Short texts wait in the file buffer and are cut when flushed; long
    // ones go to the disk at once and come back short.
    QTest::addColumn<int>("textLength");
    QTest::newRow("short texts") << 4;
    QTest::newRow("long texts") << 1000;
}

// A save that runs out of room must leave the old file as it was, because it may be the only copy
// of the user's macros.
void TstMacroSet::fullDiskKeepsTheOldFile()
{
    QFETCH(int, textLength);
    const QString stPath = macrosDir() + QStringLiteral("/Macros.json");
    const QByteArray baOld = arrayOf(1, QStringLiteral("old"));
    writeFile(stPath, baOld);
    CMacroSet set(QStringLiteral("Macros.json"), MacroSetDefault);
    // Fills the slots so that the new contents are far larger than the limit set below, in both
    // data rows.
    for (int i = 0; i < set.macros().size(); ++i)
        set.macros()[i] = SMacro(i, QStringLiteral("L%1").arg(i), QString(textLength, QLatin1Char('x')),
                                 QStringLiteral("N%1").arg(i), QColor(Qt::red), false, MacroSetDefault);
    // Starts as true, so only a failed save can make it false. The inner block lifts the size
    // limit before the checks below begin.
    bool bSaved = true;
    {
        // Files may grow to 200 bytes only: the write fails half-way.
        const kovatest::FileSizeLimit limit(200);
        QVERIFY(limit.isSet());
        bSaved = set.save();
    }
    QVERIFY(!bSaved);
    // The old file is still there byte for byte, and the next check shows that no half-written
    // helper file is left beside it.
    QCOMPARE(readAll(stPath), baOld);
    QCOMPARE(QDir(macrosDir()).entryList(QDir::Files), QStringList {QStringLiteral("Macros.json")});
    // One failed save gives one warning, whether the shortage shows while writing or only when the
    // buffer is flushed.
    QCOMPARE(m_pPrompt->count(QStringLiteral("warning")), 1);
    QVERIFY(m_pPrompt->m_lEntries.at(0).stText.startsWith(QStringLiteral("Can't open file ") + stPath
                                                          + QStringLiteral("\r\nSave error: ")));
}

// Of a contest file name just the last component counts, with slashes and backslashes both taken
// as separators. Each of these names therefore leads to x.json in the contest folder.
void TstMacroSet::contestFileStaysInItsFolder_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("climbs out") << "../../x.json";
    QTest::newRow("absolute elsewhere") << "/tmp/x.json";
    QTest::newRow("backslashes") << "..\\..\\x.json";
    QTest::newRow("older full path into the folder") << contestMacrosDir() + "/x.json";
    QTest::newRow("bare name") << "x.json";
}

void TstMacroSet::contestFileStaysInItsFolder()
{
    QFETCH(QString, name);
    // A file left over from an earlier run would make the checks at the end fail, so both places
    // outside the folder are cleared first.
    QFile::remove(QStringLiteral("/tmp/x.json"));
    // This is where the name "../../x.json" would lead if it were joined to the contest folder
    // without being shortened.
    const QString stOutside = QDir::cleanPath(contestMacrosDir() + QStringLiteral("/../../x.json"));
    QFile::remove(stOutside);
    writeFile(contestMacrosDir() + QStringLiteral("/x.json"), arrayOf(2, "inside"));
    CMacroSet set(name, MacroSetContest);
    QCOMPARE(set.filePath(), contestMacrosDir() + QStringLiteral("/x.json"));
    // The label proves that the existing file in the folder was read and not replaced by defaults.
    QCOMPARE(set.macro(1).m_stLabel, QStringLiteral("inside1"));
    QVERIFY(set.save());
    QVERIFY(!QFile::exists(QStringLiteral("/tmp/x.json")));
    QVERIFY(!QFile::exists(stOutside));
    // The folder part is dropped without a message, since older files can hold full paths as a
    // normal case.
    QCOMPARE(m_pPrompt->m_lEntries.size(), 0);
}

// After the folders are dropped, none of these names leaves a usable file name: the rest is empty,
// a dot or two dots.
void TstMacroSet::refusedContestNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("empty") << "";
    QTest::newRow("dot") << ".";
    QTest::newRow("dot dot") << "..";
    QTest::newRow("folder only") << "/tmp/";
    QTest::newRow("parent by backslash") << "a\\..";
}

void TstMacroSet::refusedContestNames()
{
    QFETCH(QString, name);
    // The listing is compared again at the end, to show that a refused name creates neither a file
    // nor a folder.
    const QStringList before = QDir(contestMacrosDir()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    CMacroSet set(name, MacroSetContest);
    QCOMPARE(set.macros().size(), 65);
    // An empty path marks the set as having no file. It still works in memory with its 65 slots,
    // but it cannot be saved.
    QVERIFY(set.filePath().isEmpty());
    QVERIFY(!set.save());
    QCOMPARE(m_pPrompt->count(QStringLiteral("warning")), 2);
    QCOMPARE(QDir(contestMacrosDir()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), before);
}

// The older format numbers its entries Name0, Label0, Text0 and BkColor0 upwards, with nItems as
// their count. The name of a key decides the slot, not the position in the file, and tags for
// automatic calling are converted on the way.
void TstMacroSet::olderIniFileImports()
{
    // Fails instead of skipping, so a machine without Python does not look as if the import had
    // been tested.
    if (!peer::available(QStringLiteral("python3")))
        QFAIL("python3 is needed (scripts/install-deps)");
    const QString stIni = QDir::temp().filePath(QStringLiteral("old.mc"));
    // The older edition's files, as python's configparser writes INI files
    // (key case kept, no interpolation of the texts).
    const QString stScript = QStringLiteral(R"PY(
import configparser, sys
cp = configparser.RawConfigParser()
cp.optionxform = str
entries = [
    ("Ctrl-F5", "Run", "<AUTOCQ> <ACQDELAY:25>", "255"),
    ("Shift-F12", "S12", "shift twelve", None),
    ("Ctrl-Shift-F1", "CS1", "<ASAUTOCQ><ACQDELAY:0>", "16711680"),
    ("F12", "Twelve", "<AUTOCQ>", "65280"),
    ("CQ", "free", "dropped", "0"),
    ("", "unnamed", "skipped", "0"),
]
cp["Macros"] = {"nItems": str(len(entries))}
for i, (name, label, text, color) in enumerate(entries):
    cp["Macros"]["Name%d" % i] = name
    cp["Macros"]["Label%d" % i] = label
    cp["Macros"]["Text%d" % i] = text
    if color is not None:
        cp["Macros"]["BkColor%d" % i] = color
with open(sys.argv[1], "w") as f:
    cp.write(f)
print("OK")
)PY");
    QCOMPARE(python(stScript, {stIni}), QStringLiteral("OK"));
    CMacroSet set(QStringLiteral("Macros.json"), MacroSetDefault);
    QVERIFY(set.importOldMacros(stIni));
    QCOMPARE(set.macros().size(), 48);
    const QString stCq = QStringLiteral("<TX>CQ CQ CQ de <MYCALL> <MYCALL> <MYCALL> CQ CQ CQ de <MYCALL> <MYCALL> "
                                        "<MYCALL> pse K<RXANDCLEAR>");
    // The 48 slots are four groups of twelve function keys: plain, Ctrl, Shift and Ctrl-Shift.
    // Ctrl-F5 is 12 + 4 = 16 and Shift-F12 is 24 + 11 = 35. The colour is a decimal number read as
    // red, green and blue: 255 is #0000ff and 16711680 is #ff0000. An entry without one gets
    // #4f4f4f.
    struct
    {
        int iSlot;
        const char *pszName;
        const char *pszLabel;
        QString stText;
        const char *pszColor;
    } expected[] = {
        {16, "Ctrl-F5", "Run", QStringLiteral("<AUTOCQ:25>") + stCq + QStringLiteral(" "), "#0000ff"},
        {35, "Shift-F12", "S12", QStringLiteral("shift twelve"), "#4f4f4f"},
        {36, "Ctrl-Shift-F1", "CS1", QStringLiteral("<ASAUTOCQ:10>") + stCq, "#ff0000"},
        {11, "F12", "Twelve", QStringLiteral("<AUTOCQ:10>") + stCq, "#00ff00"},
    };
    // Counting the filled slots shows that the two entries without a key did not end up in some
    // other slot.
    int iFilled = 0;
    for (const SMacro &m : set.macros())
        iFilled += m.m_stLabel.isEmpty() ? 0 : 1;
    QCOMPARE(iFilled, 4); // "CQ" has no key slot and falls away
    for (const auto &e : expected) {
        const SMacro &m = set.macro(e.iSlot);
        QCOMPARE(m.m_iId, e.iSlot);
        QCOMPARE(m.m_stName, QString::fromLatin1(e.pszName));
        QCOMPARE(m.m_stLabel, QString::fromLatin1(e.pszLabel));
        QCOMPARE(m.m_stText, e.stText);
        QCOMPARE(m.m_color.name(), QString::fromLatin1(e.pszColor));
        QCOMPARE(m.m_iSetType, int(MacroSetDefault));
    }
    // The set's own file is left alone until it is saved.
    QVERIFY(set.save());
    QCOMPARE(golden(macrosDir() + QStringLiteral("/Macros.json"), 48).value(12),
             QStringLiteral("Twelve|#00ff00|F12|<AUTOCQ:10>") + stCq);

    // A file without the group gives the blank defaults.
    writeFile(stIni, "[Other]\nnItems=3\n");
    // The import starts from blank defaults and does not add to what is there, so slot 16, filled
    // by the first import, is empty again.
    set.importOldMacros(stIni);
    QVERIFY(set.macro(16).m_stLabel.isEmpty());
}

// Importing a JSON file takes over its macros but not its name, so a later save goes to the set's
// own file and leaves the imported one alone.
void TstMacroSet::jsonImportKeepsOwnFile()
{
    writeFile(macrosDir() + QStringLiteral("/other.json"), arrayOf(5, "o"));
    CMacroSet set(QStringLiteral("mode_CW.json"), MacroSetMode);
    QVERIFY(set.importOldMacros(macrosDir() + QStringLiteral("/other.json")));
    QCOMPARE(set.macro(4).m_stLabel, QStringLiteral("o4"));
    // The imported macros take on the type of the importing set; without that, a per-mode set
    // would write them as blanks.
    QVERIFY(set.macro(4).m_bModeMacro);
    QCOMPARE(set.fileName(), QStringLiteral("mode_CW.json"));
    QVERIFY(set.save());
    QCOMPARE(golden(macrosDir() + QStringLiteral("/mode_CW.json"), 48).value(5), QStringLiteral("o4|#102030|N4|T4"));
    // Another suffix keeps the blank defaults.
    QVERIFY(set.importOldMacros(macrosDir() + QStringLiteral("/other.txt")));
    QVERIFY(set.macro(4).m_stLabel.isEmpty());
}

// The older tags kept the delay in a tag of its own and had no calling text. Conversion moves the
// delay into the calling tag, puts a standard CQ text behind it and removes the delay tag.
void TstMacroSet::autoCqTags_data()
{
    const QString stCq = QStringLiteral("<TX>CQ CQ CQ de <MYCALL> <MYCALL> <MYCALL> CQ CQ CQ de <MYCALL> <MYCALL> "
                                        "<MYCALL> pse K<RXANDCLEAR>");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("converted");
    // The 25 moves into <AUTOCQ:25> with the CQ text right behind it. The text around the delay
    // tag closes up, so "b" and "c" become "bc".
    QTest::newRow("delay 25") << "a<AUTOCQ>b<ACQDELAY:25>c"
                              << "a<AUTOCQ:25>" + stCq + "bc";
    // A delay of 0 is replaced by 10, and so is one that is absent or no number.
    QTest::newRow("delay 0") << "<AUTOCQ><ACQDELAY:0>"
                             << "<AUTOCQ:10>" + stCq;
    QTest::newRow("delay without number") << "<AUTOCQ><ACQDELAY>"
                                          << "<AUTOCQ:10>" + stCq;
    QTest::newRow("delay not a number") << "<AUTOCQ><ACQDELAY:x>"
                                        << "<AUTOCQ:10>" + stCq;
    QTest::newRow("no delay, twice") << "<AUTOCQ><AUTOCQ>"
                                     << "<AUTOCQ:10>" + stCq + "<AUTOCQ:10>" + stCq;
    QTest::newRow("with text") << "<ASAUTOCQ><ACQDELAY:7>"
                               << "<ASAUTOCQ:7>" + stCq;
    // The delay tag is touched only together with a calling tag.
    QTest::newRow("delay alone stays") << "x<ACQDELAY:5>"
                                       << "x<ACQDELAY:5>";
    QTest::newRow("lower case is no tag") << "<autocq>"
                                          << "<autocq>";
}

void TstMacroSet::autoCqTags()
{
    QFETCH(QString, text);
    QFETCH(QString, converted);
    QCOMPARE(CMacroSet::convertAutoCqTags(text), converted);
}

void TstMacroSet::setListEntries()
{
    CMacroSetList list({QStringLiteral("BPSK31"), QStringLiteral("CW"), QStringLiteral("RTTY")});
    // Two fixed entries, the default set and the smart set, come first, then one entry per mode in
    // the order given. CW is the second mode and so has key 3 and index 1.
    QCOMPARE(list.m_mapSets.size(), 5);
    QCOMPARE(list.m_mapSets.value(0).m_stTitle, QStringLiteral("Default, for all modes"));
    QCOMPARE(list.m_mapSets.value(1).m_stFileName, QStringLiteral("smart-input.json"));
    QCOMPARE(list.m_mapSets.value(1).m_iIndex, 257);
    QCOMPARE(list.m_mapSets.value(3).m_stFileName, QStringLiteral("mode_CW.json"));
    QCOMPARE(list.m_mapSets.value(3).m_iIndex, 1);
    QVERIFY(list.m_mapSets.value(3).m_bValid);

    // BPSK63 and BPSK125 share the file of BPSK31. Mode names are compared with case, so "cw" is
    // unknown, and an unknown mode gives the invalid "Dummy" entry. An empty mode name means the
    // default set.
    struct
    {
        const char *pszMode;
        const char *pszFile;
        bool bValid;
    } cases[] = {
        {"BPSK63", "mode_BPSK31.json", true},
        {"BPSK125", "mode_BPSK31.json", true},
        {"CW", "mode_CW.json", true},
        {"cw", "Dummy", false},
        {"Dummy", "Dummy", false},
        {"", "Macros.json", true},
    };
    for (const auto &c : cases) {
        const SMacroSetInfo &info = list.findByMode(QString::fromLatin1(c.pszMode));
        QCOMPARE(info.m_stFileName, QString::fromLatin1(c.pszFile));
        QCOMPARE(info.m_bValid, c.bValid);
    }
    // A default-built entry carries the name "Dummy" too and is not valid either.
    const SMacroSetInfo def;
    QCOMPARE(def.m_stTitle, QStringLiteral("Dummy"));
    QCOMPARE(def.m_iIndex, 255);
    QVERIFY(!def.m_bValid);
    // A per-mode set of an unknown mode lives in "Dummy".
    CMacroSet dummy(list.findByMode(QStringLiteral("Olivia")).m_stFileName, MacroSetMode);
    QVERIFY(QFile::exists(macrosDir() + QStringLiteral("/Dummy")));
}

QTEST_GUILESS_MAIN(TstMacroSet)
#include "tst_macroset.moc"
