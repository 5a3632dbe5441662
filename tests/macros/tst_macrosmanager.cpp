/*
 * Runs the macro manager against real JSON files in a macro folder and an ini file in a temporary
 * directory. A test writes the set files it needs, takes a manager from newManager(), usually
 * calls load(), and then compares the merged active list, the single sets or the bytes on disk.
 * The active list has 65 slots: 0 to 47 come from the set files, and 48 to 64 carry a contest's
 * smart macros. Edits made inside a set reach the active list only through a rebuild, while edits
 * in the active list reach the sets through saveAll(). The onMacrosLoaded callback feeds a counter
 * and a list copy, which show how often the manager announced a new list.
 */
#include "config/settings.h"
#include "macros/macroset.h"
#include "macros/macrosetlist.h"
#include "macros/macrosmanager.h"
#include "macrotestutil.h"
#include "platform/scriptedprompt.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QtTest>

#include <memory>

using namespace macrotest;

namespace {

// A macro file whose given slots carry labels "<prefix><slot>" and names.
QByteArray fileWith(int iCount, const QList<int> &filled, const QString &stPrefix)
{
    QJsonArray a;
    for (int i = 0; i < iCount; ++i) {
        const bool bFilled = filled.contains(i);
        // Unfilled slots are written too, with empty strings, so the file has iCount entries
        // whatever is filled.
        QJsonObject inner {{QStringLiteral("label"), bFilled ? stPrefix + QString::number(i) : QString()},
                           {QStringLiteral("text"), bFilled ? stPrefix + QStringLiteral(" text") : QString()},
                           {QStringLiteral("name"), bFilled ? stPrefix + QStringLiteral("name") : QString()},
                           {QStringLiteral("color"), QStringLiteral("#ffffff")}};
        // Keys count from one, slots from zero: slot 3 is stored under "Macros_4".
        a.append(QJsonObject {{QStringLiteral("Macros_%1").arg(i + 1), inner}});
    }
    return QJsonDocument(a).toJson();
}

QString labelOf(const QList<SMacro> &list, int i)
{
    // value() gives a default SMacro for an index past the end, so a list that is too short fails
    // the comparison instead of asserting as at() would.
    return list.value(i).m_stLabel;
}

} // namespace

class TstMacrosManager : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void loadGivesDefaultSlots();
    void modeSetLayersOverDefault();
    void mergeFlags_data();
    void mergeFlags();
    void removeContestWithoutContest();
    void loadMacroSetBeforeSets();
    void modeFiles();
    void writeBackGoesToTheOwnSet();
    void saveAllReportsAFailedSet();
    void findByNameTakesTheLowerSlot();
    void currentMacrosWrittenAtDestruction();

private:
    std::unique_ptr<ScriptedUserPrompt> m_pPrompt;
    // Lent to each manager by plain pointer, so it has to outlive them. Managers are locals of the
    // tests, and init() replaces the list only between tests.
    std::unique_ptr<CMacroSetList> m_pList;
    QTemporaryDir m_iniDir;
    int m_iLoaded = 0;
    QList<SMacro> m_lastLoaded;

    // Gives a manager that is wired up but not loaded, so a test can look at the state before
    // load(). The callback captures this fixture and counts each announcement.
    std::unique_ptr<CMacrosManager> newManager()
    {
        auto p = std::make_unique<CMacrosManager>();
        p->m_pSetList = m_pList.get();
        p->onMacrosLoaded = [this](const QList<SMacro> &list) {
            ++m_iLoaded;
            m_lastLoaded = list;
        };
        return p;
    }
};

void TstMacrosManager::init()
{
    freshFolders();
    setSettingsFile(m_iniDir.filePath(QStringLiteral("Kova4.ini")));
    // The temporary directory lives as long as the test object, so settings written by one test
    // would otherwise still be there for the next.
    QFile::remove(g_stSettingsFile);
    // The switch is static and currentMacrosWrittenAtDestruction() turns it on, so each test
    // starts by clearing it.
    Settings::setSavingDisabled(false);
    m_pPrompt = std::make_unique<ScriptedUserPrompt>();
    m_pList = std::make_unique<CMacroSetList>(QStringList {"BPSK31", "CW", "RTTY"});
    m_iLoaded = 0;
    m_lastLoaded.clear();
    // The default set for every test: labels D0, D3, D5 and D47, the last being the highest slot a
    // 48-entry file can fill.
    writeFile(macrosDir() + QStringLiteral("/Macros.json"), fileWith(48, {0, 3, 5, 47}, QStringLiteral("D")));
}

void TstMacrosManager::cleanup()
{
    // Managers are held by local pointers, so they are destroyed even when a failed check returns
    // early from a test.
    QCOMPARE(g_pSmartMacroSet, nullptr); // every test's manager is gone
    m_pPrompt.reset();
}

void TstMacrosManager::loadGivesDefaultSlots()
{
    auto p = newManager();
    QVERIFY(p->activeMacros().isEmpty());
    p->load();
    QVERIFY(g_pSmartMacroSet);
    QVERIFY(QFile::exists(macrosDir() + QStringLiteral("/smart-input.json")));
    QCOMPARE(m_iLoaded, 1);
    const QList<SMacro> &active = p->activeMacros();
    QCOMPARE(m_lastLoaded.size(), 65);
    QCOMPARE(active.size(), 65);
    // Each slot carries its own index as id, filled or not. The set type tells them apart: slot 3
    // is MacroSetDefault, while slot 4 and the slots from 48 up are MacroSetEmptySlot.
    for (int i = 0; i < 65; ++i) {
        QCOMPARE(active.at(i).m_iId, i);
        const bool bFilled = i == 0 || i == 3 || i == 5 || i == 47;
        QCOMPARE(active.at(i).m_stLabel, bFilled ? QStringLiteral("D%1").arg(i) : QString());
        QCOMPARE(active.at(i).m_iSetType, bFilled ? int(MacroSetDefault) : int(MacroSetEmptySlot));
    }
    QCOMPARE(m_pPrompt->m_lEntries.size(), 0);
}

void TstMacrosManager::modeSetLayersOverDefault()
{
    // Written before setModeMacros(), which reads it. Slot 3 collides with the default set and
    // slot 7 is free there, so both cases of layering show.
    writeFile(macrosDir() + QStringLiteral("/mode_CW.json"), fileWith(48, {3, 7}, QStringLiteral("M")));
    auto p = newManager();
    p->load();
    p->setModeMacros(QStringLiteral("CW"));
    // One announcement from load() and one from the mode change.
    QCOMPARE(m_iLoaded, 2);
    QCOMPARE(labelOf(p->activeMacros(), 3), QStringLiteral("M3")); // hides the default's slot 3
    QCOMPARE(labelOf(p->activeMacros(), 5), QStringLiteral("D5")); // an empty mode slot lets it show
    QCOMPARE(labelOf(p->activeMacros(), 7), QStringLiteral("M7"));
    QVERIFY(p->activeMacros().at(3).m_bModeMacro);
    QCOMPARE(p->activeMacros().at(3).m_iSetType, int(MacroSetMode));
}

void TstMacrosManager::mergeFlags_data()
{
    // The flags work as bits: 1 lets the default set show under the contest, 2 the mode set. With
    // 3, slot 3 is filled in both and the mode wins, giving M3, while slot 5 is empty in the mode
    // and gives D5.
    QTest::addColumn<int>("flags");
    QTest::addColumn<QStringList>("labels"); // slots 0, 3, 5, 7, 9, 50
    QTest::newRow("0: contest only") << 0 << QStringList {"", "", "", "", "C9", "*"};
    QTest::newRow("1: with default") << 1 << QStringList {"D0", "D3", "D5", "", "C9", "*"};
    QTest::newRow("2: with mode") << 2 << QStringList {"", "M3", "", "M7", "C9", "*"};
    QTest::newRow("3: both") << 3 << QStringList {"D0", "M3", "D5", "M7", "C9", "*"};
}

void TstMacrosManager::mergeFlags()
{
    QFETCH(int, flags);
    QFETCH(QStringList, labels);
    writeFile(macrosDir() + QStringLiteral("/mode_CW.json"), fileWith(48, {3, 7}, QStringLiteral("M")));
    auto p = newManager();
    p->load();
    p->setModeMacros(QStringLiteral("CW"));
    p->loadMacroSet(QStringLiteral("test.json"), MacroSetContest);
    QVERIFY(p->contestSet());
    // Written straight into the set, past the manager, so it shows in the active list only after
    // the rebuild below.
    p->contestSet()->macros()[9].m_stLabel = QStringLiteral("C9");
    p->setMergeFlags(MacroSetContest, flags);
    p->rebuildActiveMacros();
    const QList<int> shown {0, 3, 5, 7, 9, 50};
    for (int i = 0; i < shown.size(); ++i)
        QCOMPARE(labelOf(p->activeMacros(), shown.at(i)), labels.at(i));
    // The contest's smart macros in 48-64, under its own type.
    QCOMPARE(p->activeMacros().at(48).m_stName, QStringLiteral("Gray*"));
    QCOMPARE(p->activeMacros().at(48).m_iSetType, int(MacroSetContest));

    // Taken here so that only the announcement made by the removal is counted, whatever the steps
    // above added.
    const int iBefore = m_iLoaded;
    p->removeContestMacros();
    QCOMPARE(m_iLoaded, iBefore + 1);
    // The flags belonged to the contest set. With it gone the default shows again, even in the row
    // with flags 0, and slot 50 is empty once more.
    QCOMPARE(labelOf(p->activeMacros(), 0), QStringLiteral("D0"));
    QCOMPARE(labelOf(p->activeMacros(), 50), QString());
}

void TstMacrosManager::removeContestWithoutContest()
{
    auto p = newManager();
    p->load();
    p->removeContestMacros();
    // Still the one call from load(): with no contest set to remove, nothing is rebuilt or
    // announced.
    QCOMPARE(m_iLoaded, 1);
    // Merge flags of sets that do not exist, or of other types, change nothing.
    p->setMergeFlags(MacroSetContest, 3);
    p->setMergeFlags(7, 3);
    QCOMPARE(p->defaultSet()->mergeFlags(), 0);
}

void TstMacrosManager::loadMacroSetBeforeSets()
{
    writeFile(macrosDir() + QStringLiteral("/other.json"), fileWith(48, {1}, QStringLiteral("O")));
    auto p = newManager();
    // Before load() there is no default set to read into, and the call does not create one. A mode
    // set, in contrast, is created on demand below, though the call still returns false.
    QVERIFY(!p->loadMacroSet(macrosDir() + QStringLiteral("/other.json"), MacroSetDefault));
    QVERIFY(!p->defaultSet());
    QVERIFY(!p->loadMacroSet(QStringLiteral("other.json"), MacroSetMode));
    QVERIFY(p->modeSet());
    QCOMPARE(p->modeSet()->fileName(), QStringLiteral("other.json"));
    QCOMPARE(p->modeSet()->macro(1).m_stLabel, QStringLiteral("O1"));
    QCOMPARE(m_iLoaded, 0); // no rebuild
    QVERIFY(!p->loadMacroSet(QStringLiteral("other.json"), 4));

    // Into the loaded default set: the content, not the file name.
    writeFile(macrosDir() + QStringLiteral("/another.json"), fileWith(48, {2}, QStringLiteral("A")));
    p->load();
    p->loadMacroSet(macrosDir() + QStringLiteral("/another.json"), MacroSetDefault);
    QCOMPARE(p->defaultSet()->fileName(), QStringLiteral("Macros.json"));
    QCOMPARE(p->defaultSet()->macro(2).m_stLabel, QStringLiteral("A2"));
    QCOMPARE(labelOf(p->activeMacros(), 2), QString()); // not rebuilt yet
    p->rebuildActiveMacros();
    QCOMPARE(labelOf(p->activeMacros(), 2), QStringLiteral("A2"));
    // The new file replaces all 48 slots, empty ones included, so D0 does not survive beside A2.
    QCOMPARE(labelOf(p->activeMacros(), 0), QString()); // the old default content is gone
}

void TstMacrosManager::modeFiles()
{
    auto p = newManager();
    p->load();
    struct
    {
        const char *pszMode;
        const char *pszFile;
    } cases[] = {{"BPSK125", "mode_BPSK31.json"}, {"RTTY", "mode_RTTY.json"}, {"Dummy", "Dummy"}, {"xyz", "Dummy"}};
    // BPSK125 has no entry in the set list and shares the file of BPSK31. A mode that matches
    // nothing, such as "xyz", ends at "Dummy", which is a real file with 48 slots as well.
    for (const auto &c : cases) {
        p->setModeMacros(QString::fromLatin1(c.pszMode));
        QCOMPARE(p->modeSet()->fileName(), QString::fromLatin1(c.pszFile));
        QVERIFY(QFile::exists(macrosDir() + QLatin1Char('/') + QString::fromLatin1(c.pszFile)));
        QCOMPARE(p->modeSet()->macros().size(), 48);
    }
}

void TstMacrosManager::writeBackGoesToTheOwnSet()
{
    auto p = newManager();
    p->load();
    p->setModeMacros(QStringLiteral("CW"));
    // Read only after setModeMacros(), when the mode file is in place, so that any later
    // difference comes from saveAll().
    const QByteArray modeBefore = readAll(macrosDir() + QStringLiteral("/mode_CW.json"));

    // Slot 3 came from the default set: only its file changes.
    SMacro edited = p->activeMacros().at(3);
    edited.m_stText = QStringLiteral("edited");
    p->activeMacros()[3] = edited;
    QVERIFY(p->saveAll());
    p->rebuildActiveMacros();
    QVERIFY(readAll(macrosDir() + QStringLiteral("/Macros.json")).contains("edited"));
    QCOMPARE(readAll(macrosDir() + QStringLiteral("/mode_CW.json")), modeBefore);

    // The same slot edited into the mode's scope: the mode file gets it, the
    // default file keeps its macro, hidden under it.
    SMacro modeMacro = p->activeMacros().at(3);
    modeMacro.m_stText = QStringLiteral("for CW");
    // The set type carried by the active macro decides which set saveAll() writes it to. Changing
    // it moves the edit from Macros.json to mode_CW.json.
    modeMacro.m_iSetType = MacroSetMode;
    modeMacro.m_bModeMacro = true;
    p->activeMacros()[3] = modeMacro;
    QVERIFY(p->saveAll());
    p->rebuildActiveMacros();
    QVERIFY(readAll(macrosDir() + QStringLiteral("/mode_CW.json")).contains("for CW"));
    QVERIFY(readAll(macrosDir() + QStringLiteral("/Macros.json")).contains("edited"));
    QVERIFY(!readAll(macrosDir() + QStringLiteral("/Macros.json")).contains("for CW"));
    QCOMPARE(p->activeMacros().at(3).m_stText, QStringLiteral("for CW"));
    QCOMPARE(p->defaultSet()->macro(3).m_stText, QStringLiteral("edited"));

    // An empty active slot writes nothing back.
    const QByteArray defBefore = readAll(macrosDir() + QStringLiteral("/Macros.json"));
    // Slot 3 is now a mode macro in the active list, so this save must leave the default's hidden
    // copy as it is, byte for byte.
    QVERIFY(p->saveAll());
    QCOMPARE(readAll(macrosDir() + QStringLiteral("/Macros.json")), defBefore);
}

void TstMacrosManager::saveAllReportsAFailedSet()
{
    auto p = newManager();
    p->load();
    // The missing folder makes the file impossible to write, yet the mode set itself exists, so
    // the failure appears only in saveAll().
    p->loadMacroSet(macrosDir() + QStringLiteral("/no-such-folder/m.json"), MacroSetMode);
    QVERIFY(p->modeSet());
    QVERIFY(!p->saveAll());
    QVERIFY(m_pPrompt->count(QStringLiteral("warning")) >= 1);
    // The other sets were still saved.
    QVERIFY(QFile::exists(macrosDir() + QStringLiteral("/Macros.json")));
}

void TstMacrosManager::findByNameTakesTheLowerSlot()
{
    QList<SMacro> list;
    for (int i = 0; i < 5; ++i)
        list.append(SMacro(i, QStringLiteral("L%1").arg(i), QStringLiteral("T%1").arg(i),
                           i == 2 || i == 4 ? QStringLiteral("same") : QStringLiteral("n%1").arg(i), QColor(), false,
                           0));
    SMacro found;
    QVERIFY(CMacrosManager::findMacroByName(list, QStringLiteral("same"), &found));
    QCOMPARE(found.m_iId, 2);
    // Names are compared with case, and a failed search leaves the caller's macro untouched: the
    // id is still 2 from the first search.
    QVERIFY(!CMacrosManager::findMacroByName(list, QStringLiteral("SAME"), &found));
    QCOMPARE(found.m_iId, 2);
}

void TstMacrosManager::currentMacrosWrittenAtDestruction()
{
    writeFile(macrosDir() + QStringLiteral("/mine.json"), fileWith(48, {2}, QStringLiteral("X")));
    {
        // With this key set, load() takes mine.json as the default set in place of Macros.json,
        // hence X2 in slot 2.
        Settings s;
        s.setValue(QStringLiteral("Macros/currentMacros"), QStringLiteral("mine.json"));
    }
    {
        auto p = newManager();
        p->load();
        QCOMPARE(labelOf(p->activeMacros(), 2), QStringLiteral("X2"));
        Settings s;
        // Removed while the manager is alive, so the value read afterwards can only come from its
        // destructor. Locals go in reverse order: s is destroyed first, then p writes the key.
        s.remove(QStringLiteral("Macros/currentMacros"));
    }
    QCOMPARE(Settings().value(QStringLiteral("Macros/currentMacros")).toString(), QStringLiteral("mine.json"));

    // Not under the no-save switch.
    {
        Settings s;
        s.remove(QStringLiteral("Macros/currentMacros"));
    }
    // Stays on until the manager's scope has closed, because the write under test happens in the
    // destructor.
    Settings::setSavingDisabled(true);
    {
        auto p = newManager();
        p->load();
    }
    Settings::setSavingDisabled(false);
    QVERIFY(!Settings().contains(QStringLiteral("Macros/currentMacros")));
    // Nor by a manager that never loaded.
    {
        auto p = newManager();
    }
    QVERIFY(!Settings().contains(QStringLiteral("Macros/currentMacros")));
}

QTEST_GUILESS_MAIN(TstMacrosManager)
#include "tst_macrosmanager.moc"
