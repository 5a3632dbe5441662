// The contest list's side of the contests folder: the module check with its
// property cache in the settings table (first check, cached check, changed,
// disabled, broken and unreadable modules), and the dialog "Contests" over a
// temporary contests folder: new, clone, delete, save, the extra fields, the
// contest macro editor and the import of the older edition's contests.

#include "contest/contestmacrosdialog.h"
#include "contest/contestmode.h"
#include "contest/contestmodulecheck.h"
#include "contest/contestsettings.h"
#include "contest/dlgcontestlist.h"
#include "contest/dlgcontestnew.h"
#include "contest/dlgcustomcontest.h"
#include "logbook/cdbquorvel.h"
#include "platform/crc12.h"
#include "platform/folders.h"
#include "platform/installregistry.h"
#include "tests/common/dialogprompt.h"
#include "tests/common/messagerecorder.h"
#include "tests/contest/contestfolder.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDialogButtonBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QProcess>
#include <QPushButton>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

#include <memory>

namespace {

// Only the property block: the tests wrap it with moduleText() before writing it. mnr and snr
// differ on purpose, so a mix-up of the two flags would show. isEnabled is left out, yet
// firstCheckFillsTheCache() expects "1" in the cache, so a module without it counts as enabled.
const QByteArray kFullModule = R"(
    property string contestVersion: "2.00"
    property string contestName: "TEST-A"
    property string contestShortDescription: "A test contest"
    property string contestStartDateTime: "2024-11-30 00:00:00"
    property string contestEndDateTime: "2024-12-01 23:59:59"
    property var validBand: ["20m", "40m"]
    property var validMode: ["CW"]
    property var extFields: ["Power;100;0", "Category;SO#MO#MS;2"]
    property bool mnr: true
    property bool snr: false
    property bool userDefined: true
)";

// What the engine of kFullModule holds, read or cached (bSpaceNr as set).
void compareFullModule(CContestMode *p, bool bSpaceNr)
{
    // A failing QCOMPARE returns from this helper alone; the test is marked failed but the
    // caller's next lines still run. Kind 1 marks a module that was read, while the broken and
    // missing modules further down come back with kind 0. The contest name is left to the callers,
    // since cachedCheckLoadsNothing() changes it.
    QCOMPARE(p->kind(), 1);
    QCOMPARE(p->moduleFile(), QStringLiteral("full.qml"));
    QCOMPARE(p->moduleInfo(), QStringLiteral("A test contest\r\n2.00"));
    QCOMPARE(p->versionText(), QStringLiteral("2.00"));
    // Each entry ends with the separator, the last one too: ["20m", "40m"] becomes "20m;40m;" and
    // a single mode becomes "CW;".
    QCOMPARE(p->validBands(), QStringLiteral("20m;40m;"));
    QCOMPARE(p->validModes(), QStringLiteral("CW;"));
    QCOMPARE(p->extFieldCaptions(),
             QStringList({QStringLiteral("Power;100;0"), QStringLiteral("Category;SO#MO#MS;2")}));
    // The module's date text carries no zone and must be taken as UTC. Read as local time it would
    // be another instant on a machine whose zone is not UTC.
    QCOMPARE(p->startDate(), QDateTime(QDate(2024, 11, 30), QTime(0, 0), Qt::UTC));
    QCOMPARE(p->endDate(), QDateTime(QDate(2024, 12, 1), QTime(23, 59, 59), Qt::UTC));
    QVERIFY(p->definition().bManualNR());
    QCOMPARE(p->definition().bSpaceNR(), bSpaceNr);
    QVERIFY(p->definition().bUserDefined());
}

// Overwrites one cached property of a module through the application's own connection; the section
// is the module's file name. The crc row stays as it was, so the cache still matches the file on
// disk.
void setCached(const QString &stSection, const QString &stKey, const QString &stValue)
{
    CDBQuorvel *pDb = CDBQuorvel::instance();
    QVERIFY(pDb->beginGroup(stSection));
    QVERIFY(pDb->setValue(stKey, stValue));
    pDb->endGroup();
}

// A file that cannot be opened gives the same empty array as an empty file. Where two files are
// compared, check first that they exist, as newContestFromAModule() does.
QByteArray readAll(const QString &stPath)
{
    QFile f(stPath);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Reads contest.json from disk, so the tests see what was really saved and not what the dialog
// holds in memory. A missing or malformed file gives an empty array; at(0) is then undefined and
// its fields read as empty, which fails a comparison without a crash.
QJsonArray savedList()
{
    return QJsonDocument::fromJson(readAll(contestPath(QStringLiteral("contest.json")))).array();
}

// Names come in file order with duplicates kept, so one comparison checks the number, the order
// and the content of the saved definitions. A definition without a name appears as an empty
// string.
QStringList savedNames()
{
    QStringList l;
    for (const QJsonValue &v : savedList())
        l << v.toObject().value(QStringLiteral("Name")).toString();
    return l;
}

// A definition of contest.json for module testa.qml.
QJsonObject definitionObject(const QString &stName, const QStringList &lExtFields = {})
{
    // The dates use dd.MM.yyyy here, unlike the year-first form in a module. "Macros" is left out
    // on purpose: macrosWithoutAFile() needs a definition without it, and writeCupWithMacros()
    // adds it.
    QJsonObject o {{QStringLiteral("Name"), stName},
                   {QStringLiteral("FileName"), QStringLiteral("testa.qml")},
                   {QStringLiteral("ContestInfo"), QStringLiteral("info")},
                   {QStringLiteral("startDate"), QStringLiteral("30.11.2024 00:00:00")},
                   {QStringLiteral("endDate"), QStringLiteral("01.12.2024 23:59:59")},
                   {QStringLiteral("validModes"), QStringLiteral("CW;")},
                   {QStringLiteral("stContestVerion"), QStringLiteral("2.00")}};
    // The number in the key is the position in the list, from 0: two fields give extField_0 and
    // extField_1. The dialog names the field's widgets with the same number.
    for (int i = 0; i < lExtFields.size(); ++i)
        o.insert(QStringLiteral("extField_%1").arg(i), lExtFields.at(i));
    return o;
}

// Call this before the code that loads the list. A dialog built with true as its second argument
// already has the list after construction; one built with false needs reloadContestList()
// afterwards.
void writeList(const QJsonArray &a)
{
    writeFile(QStringLiteral("contest.json"), QJsonDocument(a).toJson());
}

// Answers the dialogs the contest list opens: the module selection picks
// the module of that contest name, the custom rules dialog gets AutoInc
// clicked and is accepted (or cancelled); questions get the answer set here, save dialogs are cancelled.
class ScriptedPrompt final : public kovatest::DialogPrompt
{
public:
    // No event loop runs here: the buttons are clicked directly and the dialog's result is read at
    // once. The return value tells whether the dialog ended as accepted.
    bool runDialog(QObject *pDialog) override
    {
        if (auto *pNew = qobject_cast<CDlgContestNew *>(pDialog)) {
            auto *pList = pNew->findChild<QListWidget *>(QStringLiteral("listContest"));
            // The contest name must match exactly. If the module is not in the list, the dialog
            // counts as cancelled and the test then fails on the missing contest.
            const QList<QListWidgetItem *> items = pList->findItems(stModule, Qt::MatchExactly);
            if (items.isEmpty())
                return false;
            pList->setCurrentItem(items.first());
            // setCurrentItem() does not emit itemClicked, so the signal is sent by hand. It has to
            // come before the click on OK, as a user's choice would.
            emit pList->itemClicked(items.first());
            pNew->findChild<QPushButton *>(QStringLiteral("okButton"))->click();
            return pNew->result() == QDialog::Accepted;
        }
        if (auto *pCustom = qobject_cast<CDlgCustomContest *>(pDialog)) {
            // click() toggles the box, so it turns AutoInc on only because a new contest starts
            // with it off. It is clicked before Cancel as well, so the cancelled case has a real
            // change to throw away.
            pCustom->findChild<QCheckBox *>(QStringLiteral("checkBoxAutoInc"))->click();
            auto *pBox = pCustom->findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"));
            pBox->button(bAcceptCustom ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel)->click();
            return pCustom->result() == QDialog::Accepted;
        }
        // A dialog of another class counts as cancelled.
        return false;
    }
    bool question(const QString &stTitle, const QString &stText) override
    {
        // Title and text are joined with "|" so that a test can check both in one string, as
        // importOldContests() does.
        lQuestions << stTitle + QLatin1Char('|') + stText;
        return bYes;
    }
    void warning(const QString &, const QString &stText) override { lWarnings << stText; }
    QString getSaveFileName(const QString &, const QString &stDir, const QString &) override
    {
        // An empty file name is how a cancelled save dialog answers. The proposed path is kept
        // first, since that is what the test wants to see.
        lSaveStarts << stDir;
        return {};
    }

    // The defaults take the accepting way through each dialog. A test that needs another answer
    // must set it before the click that opens the dialog; init() makes a new prompt each time, so
    // no answer carries over.
    QString stModule = QStringLiteral("TEST-A");
    bool bYes = true;
    bool bAcceptCustom = true;
    QStringList lQuestions;
    QStringList lWarnings;
    QStringList lSaveStarts;
};

// Looks through the whole tree below pParent. A wrong name or type prints a warning before null is
// returned, so the log names the widget if the caller then crashes on it. Tests that expect a
// widget to be absent call findChild() directly.
template <class T> T *child(QObject *pParent, const char *pszName)
{
    T *p = pParent->findChild<T *>(QLatin1String(pszName));
    if (!p)
        qWarning("no child %s", pszName);
    return p;
}

// Finds an item by the number in its UserRole data, which the tests take as the position in the
// definition list. That can differ from the row: with an unnamed definition in front, the first
// row stands for definition 1.
QListWidgetItem *itemWithIndex(QListWidget *pList, int iIndex)
{
    for (int row = 0; row < pList->count(); ++row) {
        if (pList->item(row)->data(Qt::UserRole).toInt() == iIndex)
            return pList->item(row);
    }
    return nullptr;
}

// Emitting the signal changes neither the current item nor the selection of the list widget. Any
// highlight a test sees afterwards was therefore set by the dialog itself.
void clickIndex(CDlgContestList &dlg, int iIndex)
{
    auto *pList = child<QListWidget>(&dlg, "listCustomContest");
    QListWidgetItem *pItem = itemWithIndex(pList, iIndex);
    QVERIFY(pItem);
    emit pList->itemClicked(pItem);
}

// A list of one definition with that extra field, loaded and selected.
void selectWithExtraField(CDlgContestList &dlg, const QString &stField)
{
    // The order matters: the file is written, then loaded, then its definition clicked. No
    // testa.qml is written here, so the field's row has to come from the definition alone, without
    // a module in the folder.
    writeList({definitionObject(QStringLiteral("A"), {stField})});
    dlg.reloadContestList(QStringLiteral("contest.json"));
    clickIndex(dlg, 0);
}

// One definition "CUP" whose macro set is "CUP.json".
void writeCupWithMacros()
{
    // The macro file is only named here, not created. Tests that use this helper start with a
    // definition that points to a CUP.json nobody has written yet.
    QJsonObject o = definitionObject(QStringLiteral("CUP"));
    o.insert(QStringLiteral("Macros"), QStringLiteral("CUP.json"));
    writeList({o});
}

// Selects the first definition and presses "..." beside its macro file.
ContestMacrosDialog *startMacroEditor(CDlgContestList &dlg)
{
    // The macro button works on the selected contest, so the click on the list comes first. The
    // result is null when no editor was opened, and the callers check for that.
    clickIndex(dlg, 0);
    child<QToolButton>(&dlg, "toolButtonEditMacros")->click();
    return dlg.findChild<ContestMacrosDialog *>();
}

// A smaller module for the dialog tests. Its contest name equals the default of
// ScriptedPrompt::stModule, so "new contest" finds it; userDefined makes the button for the custom
// rules show up, and the one extra field shows how a default becomes a value.
const QByteArray kModuleTestA = R"(
    property string contestVersion: "2.00"
    property string contestName: "TEST-A"
    property string contestShortDescription: "Test A"
    property var validMode: ["CW"]
    property var extFields: ["Power;100;0"]
    property bool userDefined: true
)";

} // namespace

// Qt Test runs initTestCase() once, then init() and cleanup() around each test function and each
// data row. The database stays open throughout, while its settings table, the contests folder, the
// recorder and the prompt start afresh each time, so no test may count on what another left
// behind.
class TstContestList : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void walkVisitsModulesAndTheList();
    void firstCheckFillsTheCache();
    void cachedCheckLoadsNothing();
    void changedFileIsLoadedAgain();
    void disabledModuleStaysDropped();
    void brokenModuleKeepsItsError();
    void hangingModuleIsStoppedAndTheNextRead();
    void unreadableFileIsLoadedEveryTime();

    void emptyFolderGivesAnEmptyList();
    void progressTellsEveryFile();
    void newContestFromAModule();
    void cloneTwiceThenDelete();
    void saveAndGoSavesCloseDoesNot();
    void unnamedDefinitionIsNotListed();
    void extraFieldsShow_data();
    void extraFieldsShow();
    void extraFieldsSave_data();
    void extraFieldsSave();
    void choiceSetsThePeriod();
    void displayFormatGainsSeconds_data();
    void displayFormatGainsSeconds();
    void customRulesReachTheFile_data();
    void customRulesReachTheFile();
    void macrosWithoutAFile();
    void macroWindowComesBackWhereItWas();
    void saveAsProposesTheContestMacrosFolder();
    void importOldContests();
    void importAnsweredNo();
    void importSkipsWhatItCannotRead();

private:
    // Declared first and so destroyed last among the members; the database file lies in it.
    QTemporaryDir m_dir;
    // Kept so that sqliteValue() can look into the database file by its path, apart from the value
    // functions of CDBQuorvel.
    QString m_stDb;
    // Held by pointer because init() makes a new one and cleanup() ends it, so messages of one
    // test are not charged to another.
    std::unique_ptr<kovatest::MessageRecorder> m_pRecorder;
    std::unique_ptr<ScriptedPrompt> m_pPrompt;
    // Handed to each module check as both of its constructor arguments. The engines become its
    // children, which lets cleanup() delete them and lets disabledModuleStaysDropped() count what
    // was left over.
    QObject m_owner;
};

void TstContestList::initTestCase()
{
    // Qt Quick reads this when its scene graph starts, so it has to be set before the first module
    // is loaded. The software backend needs no graphics driver.
    qputenv("QT_QUICK_BACKEND", "software");
    QVERIFY(m_dir.isValid());
    m_stDb = m_dir.filePath(QStringLiteral("quorvel.db3"));
    QVERIFY(CDBQuorvel::instance()->openFile(m_stDb));
}

void TstContestList::init()
{
    // The recorder starts before the folder is rebuilt, so messages from the setup are recorded
    // too.
    m_pRecorder = std::make_unique<kovatest::MessageRecorder>();
    m_pPrompt = std::make_unique<ScriptedPrompt>();
    QDir dir(contestsDir());
    dir.removeRecursively();
    // mkpath() also creates missing parent folders, and it must follow the removal, or the fresh
    // folder would be deleted again.
    QVERIFY(QDir().mkpath(contestMacrosDir()));
    // The property cache lives in this table. Without the wipe, a row left by
    // firstCheckFillsTheCache() would still match in cachedCheckLoadsNothing(), because both write
    // the same full.qml.
    QSqlQuery(CDBQuorvel::instance()->database()).exec(QStringLiteral("DELETE FROM tbl_settings"));
}

void TstContestList::cleanup()
{
    // Engines go before the recorder is checked, so that a message printed while they are
    // destroyed still counts.
    qDeleteAll(m_owner.children());
    // deleteLater() only posts an event, and no event loop runs between tests. Sending these
    // events now keeps such objects from living on into the next test.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    m_pPrompt.reset();
    // A test that has already failed may have stopped halfway and left messages behind. Checking
    // them would only bury the real cause under a second failure.
    if (!QTest::currentTestFailed())
        m_pRecorder->check();
    m_pRecorder.reset();
}

void TstContestList::walkVisitsModulesAndTheList()
{
    // Five files are written but four are expected in the walk: the three modules and
    // contest.json. other.json is passed over, and default.qml is reported but gives no engine.
    writeFile(QStringLiteral("a.qml"), moduleText("property string contestName: \"A\""));
    writeFile(QStringLiteral("b.qml"), moduleText("property string contestName: \"B\""));
    writeFile(QStringLiteral("default.qml"), moduleText("property string contestName: \"D\""));
    writeFile(QStringLiteral("contest.json"), "[]");
    writeFile(QStringLiteral("other.json"), "{}");
    QStringList lSeen;
    int iLists = 0;
    CContestModuleCheck check(&m_owner, &m_owner);
    // The first callback gets the running number, the total and the file name; the second is
    // called for the contest list. Both capture locals by reference, which is fine because they
    // are used during this call.
    const QList<CContestMode *> engines = check.checkFolder(
        [&](int i, int n, const QString &stName) { lSeen << QStringLiteral("%1/%2 %3").arg(i).arg(n).arg(stName); },
        [&] { ++iLists; });
    QCOMPARE(lSeen.size(), 4);
    // The number counts from 1, so the four calls must read "1/4 ", "2/4 ", "3/4 " and "4/4 " in
    // that order, whichever file comes first.
    for (int i = 0; i < lSeen.size(); ++i)
        QVERIFY2(lSeen.at(i).startsWith(QStringLiteral("%1/4 ").arg(i + 1)), qPrintable(lSeen.join(", ")));
    QVERIFY(!lSeen.join(' ').contains(QLatin1String("other.json")));
    QCOMPARE(iLists, 1);
    QStringList lNames;
    for (CContestMode *p : engines)
        lNames << p->contestName() + QLatin1Char('=') + p->moduleFile();
    // The folder's order is not part of the test, so the names are sorted before they are
    // compared.
    lNames.sort();
    QCOMPARE(lNames, QStringList({QStringLiteral("A=a.qml"), QStringLiteral("B=b.qml")}));
}

void TstContestList::firstCheckFillsTheCache()
{
    writeFile(QStringLiteral("full.qml"), moduleText(kFullModule));
    CContestModuleCheck check(&m_owner, &m_owner);
    CContestMode *p = check.checkModule(QStringLiteral("full.qml"));
    QVERIFY(p);
    // The engine belongs to the object given to the check, not to the check itself. That is why it
    // can be used after the check has gone.
    QCOMPARE(p->parent(), &m_owner);
    QCOMPARE(p->contestName(), QStringLiteral("TEST-A"));
    compareFullModule(p, false);

    QFile f(contestPath(QStringLiteral("full.qml")));
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray data = f.readAll();
    // The checksum is worked out again from the bytes on disk and compared as decimal text. It
    // covers the whole file as written, including what moduleText() put around the properties.
    const QString stCrc = QString::number(crc12(data.constData(), quint32(data.size())));
    const QString sec = QStringLiteral("full.qml");
    QCOMPARE(sqliteValue(m_stDb, sec, QStringLiteral("crc")), stCrc);
    QCOMPARE(sqliteValue(m_stDb, sec, QStringLiteral("isEnabled")), QStringLiteral("1"));
    QCOMPARE(sqliteValue(m_stDb, sec, QStringLiteral("contestVersion")), QStringLiteral("2.00"));
    QCOMPARE(sqliteValue(m_stDb, sec, QStringLiteral("contestName")), QStringLiteral("TEST-A"));
    QCOMPARE(sqliteValue(m_stDb, sec, QStringLiteral("startDateTime")), QStringLiteral("2024-11-30 00:00:00"));
    QCOMPARE(sqliteValue(m_stDb, sec, QStringLiteral("validBand")), QStringLiteral("20m;40m;"));
    // The entries contain ";" and "#" themselves, so the list is joined with "::::" to be split
    // again without doubt. compareFullModule() sees the same two entries after the way through the
    // cache.
    QCOMPARE(sqliteValue(m_stDb, sec, QStringLiteral("extFields")),
             QStringLiteral("Power;100;0::::Category;SO#MO#MS;2"));
    // Flags are stored as "1" and "0", not as true and false; setCached() has to use the same
    // form.
    QCOMPARE(sqliteValue(m_stDb, sec, QStringLiteral("mnr")), QStringLiteral("1"));
    QCOMPARE(sqliteValue(m_stDb, sec, QStringLiteral("snr")), QStringLiteral("0"));
    QCOMPARE(sqliteValue(m_stDb, sec, QStringLiteral("userDefined")), QStringLiteral("1"));
}

void TstContestList::cachedCheckLoadsNothing()
{
    writeFile(QStringLiteral("full.qml"), moduleText(kFullModule));
    {
        // The block ends the first check object, so the second one has no memory of the module and
        // can know it only from the file or the settings table.
        CContestModuleCheck check(&m_owner, &m_owner);
        QVERIFY(check.checkModule(QStringLiteral("full.qml")));
    }
    // Only the cache knows this name: seeing it proves the file was not read.
    setCached(QStringLiteral("full.qml"), QStringLiteral("contestName"), QStringLiteral("FROM-CACHE"));
    // The file says snr false. Turning it on in the cache shows that flags come from there as
    // well, and compareFullModule() is told to expect true.
    setCached(QStringLiteral("full.qml"), QStringLiteral("snr"), QStringLiteral("1"));
    CContestModuleCheck check(&m_owner, &m_owner);
    CContestMode *p = check.checkModule(QStringLiteral("full.qml"));
    QVERIFY(p);
    QCOMPARE(p->contestName(), QStringLiteral("FROM-CACHE"));
    compareFullModule(p, true);
}

void TstContestList::changedFileIsLoadedAgain()
{
    writeFile(QStringLiteral("m.qml"), moduleText("property string contestName: \"OLD\""));
    CContestModuleCheck check(&m_owner, &m_owner);
    // The same check object is used for both versions. A change in the file must be noticed
    // although the name is the same and a cache row for it exists.
    QCOMPARE(check.checkModule(QStringLiteral("m.qml"))->contestName(), QStringLiteral("OLD"));
    writeFile(QStringLiteral("m.qml"), moduleText("property string contestName: \"NEW\""));
    CContestMode *p = check.checkModule(QStringLiteral("m.qml"));
    QCOMPARE(p->contestName(), QStringLiteral("NEW"));
    // Without the property a module is version 1.00.
    QCOMPARE(p->versionText(), QStringLiteral("1.00"));
    // versionText() falls back to 1.00, but the info text does not: with neither description nor
    // version in the module, just the line break between them is left.
    QCOMPARE(p->moduleInfo(), QStringLiteral("\r\n"));
    QCOMPARE(sqliteValue(m_stDb, QStringLiteral("m.qml"), QStringLiteral("contestName")), QStringLiteral("NEW"));
}

void TstContestList::disabledModuleStaysDropped()
{
    writeFile(QStringLiteral("off.qml"),
              moduleText("property bool isEnabled: false\nproperty string contestName: \"OFF\""));
    // The first pass starts without a cache row and the second with the one the first has written.
    // Both must drop the module, and each uses its own check object.
    for (int i = 0; i < 2; ++i) {
        CContestModuleCheck check(&m_owner, &m_owner);
        QVERIFY(!check.checkModule(QStringLiteral("off.qml")));
        // The engine made for the check must not stay behind as a child of the owner when the
        // module is dropped.
        QCOMPARE(m_owner.children().size(), 0);
        QCOMPARE(sqliteValue(m_stDb, QStringLiteral("off.qml"), QStringLiteral("isEnabled")), QStringLiteral("0"));
    }
}

void TstContestList::brokenModuleKeepsItsError()
{
    // Written as it is, without moduleText(), because the text must not parse: the property has no
    // value and the brace is left open.
    writeFile(QStringLiteral("broken.qml"), "import QtQuick 2.5\nItem { property string x: \n");
    for (int i = 0; i < 2; ++i) {
        CContestModuleCheck check(&m_owner, &m_owner);
        CContestMode *p = check.checkModule(QStringLiteral("broken.qml"));
        QVERIFY(p);
        // A module that fails to load still gives an engine, so it can be listed along with its
        // error text. Kind 0 marks it, and the file name takes the place of the contest name that
        // could not be read.
        QCOMPARE(p->kind(), 0);
        QCOMPARE(p->contestName(), QStringLiteral("broken.qml"));
        QVERIFY2(p->moduleInfo().contains(QLatin1String("broken.qml")), qPrintable(p->moduleInfo()));
        // Never cached, so it is loaded again next time.
        QCOMPARE(sqliteValue(m_stDb, QStringLiteral("broken.qml"), QStringLiteral("crc")), QString());
    }
}

void TstContestList::hangingModuleIsStoppedAndTheNextRead()
{
    // The loop runs while the component is being completed, so it blocks the load itself and not
    // some later call into the module.
    writeFile(QStringLiteral("hang.qml"), moduleText("Component.onCompleted: { for (;;) {} }"));
    writeFile(QStringLiteral("full.qml"), moduleText("property string contestName: \"FULL\""));
    CContestModuleCheck check(&m_owner, &m_owner);
    QElapsedTimer timer;
    timer.start();
    CContestMode *p = check.checkModule(QStringLiteral("hang.qml"));
    // The limit in the message is 2 s; the test allows 3 s so that a slow machine does not fail
    // it.
    QVERIFY2(timer.elapsed() < 3000, qPrintable(QString::number(timer.elapsed())));
    QVERIFY(p);
    QCOMPARE(p->kind(), 0);
    QCOMPARE(p->moduleInfo(), QStringLiteral("The module was stopped: a call into it ran for more than 2 s."));
    // Never cached, so it is read again next time.
    QCOMPARE(sqliteValue(m_stDb, QStringLiteral("hang.qml"), QStringLiteral("crc")), QString());
    // The same engine reads the next module's code.
    CContestMode *pNext = check.checkModule(QStringLiteral("full.qml"));
    // An interruption that was not lifted after the first module would also stop this one. Kind 1
    // and the right name show that the check object goes on working.
    QVERIFY(pNext);
    QCOMPARE(pNext->kind(), 1);
    QCOMPARE(pNext->contestName(), QStringLiteral("FULL"));
}

void TstContestList::unreadableFileIsLoadedEveryTime()
{
    for (int i = 0; i < 2; ++i) {
        CContestModuleCheck check(&m_owner, &m_owner);
        // gone.qml is never written. The answer is an engine of kind 0 with an error text, not
        // null, and no checksum is stored, so a file that appears later is not mistaken for a
        // cached one.
        CContestMode *p = check.checkModule(QStringLiteral("gone.qml"));
        QVERIFY(p);
        QCOMPARE(p->kind(), 0);
        QVERIFY(!p->moduleInfo().isEmpty());
        QCOMPARE(sqliteValue(m_stDb, QStringLiteral("gone.qml"), QStringLiteral("crc")), QString());
    }
}

void TstContestList::emptyFolderGivesAnEmptyList()
{
    // init() has emptied the folder, so there is neither a module nor a contest.json. Index -1 and
    // a null engine are the dialog's state for "nothing selected".
    CDlgContestList dlg(nullptr, true);
    QCOMPARE(child<QListWidget>(&dlg, "listCustomContest")->count(), 0);
    QVERIFY(!child<QPushButton>(&dlg, "btnDeleteContest")->isEnabled());
    QVERIFY(!child<QPushButton>(&dlg, "btnCloneContest")->isEnabled());
    QCOMPARE(dlg.currentIndex(), -1);
    QVERIFY(!dlg.currentEngine());
    QCOMPARE(dlg.windowTitle(), QStringLiteral("Contests"));
    // An icon whose picture cannot be found still gives a QIcon; only the null pixmap gives it
    // away. The button's name is passed on as the failure text.
    for (const char *pszButton : {"btnImport", "btnAddNewContest", "btnCloneContest", "btnDeleteContest", "okButton",
                                  "btnSaveContest", "btnClose"})
        QVERIFY2(!child<QPushButton>(&dlg, pszButton)->icon().pixmap(32, 32).isNull(), pszButton);
    QVERIFY(!child<QToolButton>(&dlg, "toolButtonContestSettings")->icon().pixmap(32, 32).isNull());
    // Hidden for good, and the custom rules until a custom contest is chosen.
    for (const char *pszHidden : {"okButton", "groupBoxAutoExchg", "lblTrPower", "cmbTrPower", "lblLocator",
                                  "editLocator", "lblContestSettings", "toolButtonContestSettings"})
        QVERIFY2(!child<QWidget>(&dlg, pszHidden)->isVisibleTo(&dlg), pszHidden);
    // Saving and going without a selection does nothing.
    child<QPushButton>(&dlg, "btnSaveContest")->click();
    // Rejected is also the result of a dialog that was never finished, so this shows that the
    // click on save did not accept it. No file may appear either.
    QCOMPARE(dlg.result(), int(QDialog::Rejected));
    QVERIFY(!QFile::exists(contestPath(QStringLiteral("contest.json"))));
}

void TstContestList::progressTellsEveryFile()
{
    // The folder is walked while the dialog is constructed, so the rule has to be on before that
    // line. It is switched off right afterwards to keep the debug lines of later tests out of the
    // recorder.
    QLoggingCategory::setFilterRules(QStringLiteral("kova.contest.list.debug=true"));
    writeFile(QStringLiteral("testa.qml"), moduleText(kModuleTestA));
    writeList({definitionObject(QStringLiteral("A"))});
    CDlgContestList dlg(nullptr, true);
    QLoggingCategory::setFilterRules(QStringLiteral("kova.contest.list.debug=false"));
    QStringList lExpected;
    const QStringList lFiles = CContestModuleCheck::listedFiles();
    // The expected lines follow the order of listedFiles(). If testa.qml comes first, they read
    // "File testa.qml, 1 file from 2 modules" and then "File contest.json, 2 file from 2 modules":
    // the list counts as a file but gives no engine.
    for (int i = 0; i < lFiles.size(); ++i)
        lExpected << QStringLiteral("File %1, %2 file from 2 modules").arg(lFiles.at(i)).arg(i + 1);
    QCOMPARE(lFiles.size(), 2);
    QCOMPARE(m_pRecorder->texts("kova.contest.list"), lExpected);
    QCOMPARE(dlg.engineList().size(), 1);
    QCOMPARE(child<QListWidget>(&dlg, "listCustomContest")->count(), 1);
}

void TstContestList::newContestFromAModule()
{
    // The default sets must be in place first, because the new contest's macro file is expected to
    // be a copy of CW.json, the set for the module's one mode.
    QVERIFY(!installDefaultContestMacroSets().isEmpty());
    writeFile(QStringLiteral("testa.qml"), moduleText(kModuleTestA));
    CDlgContestList dlg(nullptr, true);
    child<QPushButton>(&dlg, "btnAddNewContest")->click();
    const QString stName = QStringLiteral("%1 TEST-A").arg(QDate::currentDate().year());
    QCOMPARE(savedNames(), QStringList({stName}));
    const QJsonObject o = savedList().at(0).toObject();
    // The macro file is named after the module's contest name, without the year that the new
    // definition's own name carries.
    QCOMPARE(o.value(QStringLiteral("Macros")).toString(), QStringLiteral("TEST-A.json"));
    QCOMPARE(o.value(QStringLiteral("FileName")).toString(), QStringLiteral("testa.qml"));
    // Three lines: the contest name is put before the engine's info text, which is the description
    // and the version.
    QCOMPARE(o.value(QStringLiteral("ContestInfo")).toString(), QStringLiteral("TEST-A\r\nTest A\r\n2.00"));
    QCOMPARE(o.value(QStringLiteral("validModes")).toString(), QStringLiteral("CW;"));
    // The module declares "Power;100;0". The new definition stores the default once more as a
    // fourth part, the current value, which gives "Power;100;0;100".
    QCOMPARE(o.value(QStringLiteral("extField_0")).toString(), QStringLiteral("Power;100;0;100"));
    const QString stMacros = contestMacrosDir() + QStringLiteral("/TEST-A.json");
    QVERIFY(QFile::exists(stMacros));
    QCOMPARE(readAll(stMacros), readAll(contestMacrosDir() + QStringLiteral("/CW.json")));
    QCOMPARE(dlg.currentIndex(), 0);
    QCOMPARE(child<QLineEdit>(&dlg, "editContestName")->text(), stName);
    auto *pList = child<QListWidget>(&dlg, "listCustomContest");
    QCOMPARE(pList->selectedItems().size(), 1);
    QCOMPARE(pList->selectedItems().at(0)->text(), stName);
    QVERIFY(child<QToolButton>(&dlg, "toolButtonContestSettings")->isVisibleTo(&dlg));
}

void TstContestList::cloneTwiceThenDelete()
{
    writeFile(QStringLiteral("testa.qml"), moduleText(kModuleTestA));
    writeList({definitionObject(QStringLiteral("CUP"))});
    CDlgContestList dlg(nullptr, true);
    clickIndex(dlg, 0);
    // Each clone is appended and becomes the selected one, so the index goes from 0 to 1 to 2. A
    // clone keeps the name, which leaves three entries that can be told apart only by their
    // position.
    child<QPushButton>(&dlg, "btnCloneContest")->click();
    child<QPushButton>(&dlg, "btnCloneContest")->click();
    QCOMPARE(savedNames(), QStringList({QStringLiteral("CUP"), QStringLiteral("CUP"), QStringLiteral("CUP")}));
    QCOMPARE(dlg.currentIndex(), 2);
    // The middle one of three equal names is chosen. Saving or deleting by name would hit the
    // wrong entry; the lists below show that the index decides.
    clickIndex(dlg, 1);
    child<QLineEdit>(&dlg, "editContestName")->setText(QStringLiteral("SECOND"));
    dlg.slotSaveContest();
    QCOMPARE(savedNames(), QStringList({QStringLiteral("CUP"), QStringLiteral("SECOND"), QStringLiteral("CUP")}));
    child<QPushButton>(&dlg, "btnDeleteContest")->click();
    QCOMPARE(savedNames(), QStringList({QStringLiteral("CUP"), QStringLiteral("CUP")}));
    // After a deletion no neighbour is selected in its place: the index goes back to -1 and the
    // engine to null, as in an empty list.
    QCOMPARE(dlg.currentIndex(), -1);
    QVERIFY(!dlg.currentEngine());
    QVERIFY(child<QListWidget>(&dlg, "listCustomContest")->selectedItems().isEmpty());
    QVERIFY(!child<QPushButton>(&dlg, "btnDeleteContest")->isEnabled());
}

void TstContestList::saveAndGoSavesCloseDoesNot()
{
    writeFile(QStringLiteral("testa.qml"), moduleText(kModuleTestA));
    writeList({definitionObject(QStringLiteral("CUP"))});
    // The raw bytes are compared later, so even a save that changed just the layout of the file
    // would be noticed.
    const QByteArray before = readAll(contestPath(QStringLiteral("contest.json")));
    {
        // The block destroys the first dialog with its unsaved name before the second one reads
        // the list from disk.
        CDlgContestList dlg(nullptr, true);
        clickIndex(dlg, 0);
        child<QLineEdit>(&dlg, "editContestName")->setText(QStringLiteral("CHANGED"));
        child<QPushButton>(&dlg, "btnClose")->click();
        QCOMPARE(dlg.result(), int(QDialog::Rejected));
    }
    QCOMPARE(readAll(contestPath(QStringLiteral("contest.json"))), before);
    CDlgContestList dlg(nullptr, true);
    clickIndex(dlg, 0);
    child<QLineEdit>(&dlg, "editContestName")->setText(QStringLiteral("CHANGED"));
    // Typed in lower case and expected as "DL1ABC" in the file: the call is put into capitals on
    // its way there.
    child<QLineEdit>(&dlg, "editYourCall")->setText(QStringLiteral("dl1abc"));
    child<QPushButton>(&dlg, "btnSaveContest")->click();
    QCOMPARE(dlg.result(), int(QDialog::Accepted));
    QCOMPARE(savedNames(), QStringList({QStringLiteral("CHANGED")}));
    const QJsonObject o = savedList().at(0).toObject();
    QCOMPARE(o.value(QStringLiteral("YourCall")).toString(), QStringLiteral("DL1ABC"));
    QCOMPARE(o.value(QStringLiteral("startDate")).toString(), QStringLiteral("30.11.2024 00:00:00"));
    QCOMPARE(o.value(QStringLiteral("endDate")).toString(), QStringLiteral("01.12.2024 23:59:59"));
    // The record and the engine stay readable after the dialog was accepted, so a caller can take
    // the chosen contest from them. The engine is the one whose module file the definition names.
    QCOMPARE(dlg.workingRecord().Name(), QStringLiteral("CHANGED"));
    QCOMPARE(dlg.currentEngine()->moduleFile(), QStringLiteral("testa.qml"));
    QCOMPARE(dlg.currentEngine()->kind(), 1);
}

void TstContestList::unnamedDefinitionIsNotListed()
{
    // The definition without a name sits at index 0, so rows and indexes differ by one: B is row 0
    // and index 1, C is row 1 and index 2.
    writeList(
        {definitionObject(QString()), definitionObject(QStringLiteral("B")), definitionObject(QStringLiteral("C"))});
    CDlgContestList dlg(nullptr, true);
    auto *pList = child<QListWidget>(&dlg, "listCustomContest");
    QCOMPARE(pList->count(), 2);
    QCOMPARE(pList->item(0)->text(), QStringLiteral("B"));
    emit pList->itemClicked(pList->item(1));
    // Row 1 was clicked, yet the index must be 2. Taking the row for the index would select B.
    QCOMPARE(dlg.currentIndex(), 2);
    QCOMPARE(child<QLineEdit>(&dlg, "editContestName")->text(), QStringLiteral("C"));
    QCOMPARE(pList->selectedItems().size(), 1);
    QCOMPARE(pList->selectedItems().at(0)->text(), QStringLiteral("C"));
    // The unnamed one is dropped at the next save.
    dlg.slotSaveContest();
    QCOMPARE(savedNames(), QStringList({QStringLiteral("B"), QStringLiteral("C")}));
}

void TstContestList::extraFieldsShow_data()
{
    // A field reads "caption;default or choices;type;value". Type 0, or none, gives a line edit, 1
    // a check box, 2 a list and 3 a list with periods. The value is optional and wins over the
    // default when it is there.
    QTest::addColumn<QString>("stField");
    QTest::addColumn<QString>("stKind"); // widget class, or empty for no row
    QTest::addColumn<QString>("stState"); // text, check state or "current|items"
    QTest::newRow("line edit, two parts") << "Power;100"
                                          << "QLineEdit"
                                          << "100";
    QTest::newRow("line edit, default") << "Power;100;0"
                                        << "QLineEdit"
                                        << "100";
    QTest::newRow("line edit, value") << "Power;100;0;5"
                                      << "QLineEdit"
                                      << "5";
    QTest::newRow("check box, default on") << "Assisted;1;1"
                                           << "QCheckBox"
                                           << "1";
    QTest::newRow("check box, value off") << "Assisted;1;1;0"
                                          << "QCheckBox"
                                          << "0";
    QTest::newRow("list, value") << "Operators;SO#MO#MS;2;MO"
                                 << "QComboBox"
                                 << "MO|SO,MO,MS";
    // Without a fourth part the first choice is shown.
    QTest::newRow("list, default") << "Operators;SO#MO#MS;2"
                                   << "QComboBox"
                                   << "SO|SO,MO,MS";
    // Choices stand before the "&", periods after it, both split by "#". Only the choices are
    // shown, and periods that are not dates, as here, do not keep the list from appearing.
    QTest::newRow("period list") << "Day;Day 1#Day 2&a_b_1#c_d_1;3;Day 2"
                                 << "QComboBox"
                                 << "Day 2|Day 1,Day 2";
    // This row and the next two give no widget at all: an unknown type, a type that is not a
    // number, and a field with more than four parts.
    QTest::newRow("type 9") << "Odd;x;9"
                            << ""
                            << "";
    QTest::newRow("type not a number") << "Odd;x;y"
                                       << ""
                                       << "";
    QTest::newRow("five parts") << "Odd;x;0;1;2"
                                << ""
                                << "";
}

void TstContestList::extraFieldsShow()
{
    QFETCH(QString, stField);
    QFETCH(QString, stKind);
    QFETCH(QString, stState);
    CDlgContestList dlg(nullptr, false);
    selectWithExtraField(dlg, stField);
    // Looked up without child(), since null is the right answer for some rows. The names carry the
    // field's number, as the keys in contest.json do.
    QWidget *pField = dlg.findChild<QWidget *>(QStringLiteral("extField_0"));
    auto *pLabel = dlg.findChild<QLabel *>(QStringLiteral("extLabel_0"));
    if (stKind.isEmpty()) {
        QVERIFY(!pField);
        QVERIFY(!pLabel);
        // A field that cannot be shown must survive a save unchanged; otherwise opening and saving
        // a contest would destroy it.
        dlg.slotSaveContest();
        QCOMPARE(savedList().at(0).toObject().value(QStringLiteral("extField_0")).toString(), stField);
        return;
    }
    QVERIFY(pField);
    QVERIFY(pLabel);
    QCOMPARE(pLabel->text(), stField.section(QLatin1Char(';'), 0, 0));
    // The class is compared first, so the last branch below can take the widget for a combo box
    // without another check.
    QCOMPARE(QString::fromLatin1(pField->metaObject()->className()), stKind);
    if (auto *pEdit = qobject_cast<QLineEdit *>(pField)) {
        QCOMPARE(pEdit->text(), stState);
    } else if (auto *pBox = qobject_cast<QCheckBox *>(pField)) {
        QCOMPARE(pBox->isChecked(), stState == QLatin1String("1"));
    } else {
        auto *pList = qobject_cast<QComboBox *>(pField);
        QStringList lItems;
        for (int i = 0; i < pList->count(); ++i)
            lItems << pList->itemText(i);
        QCOMPARE(pList->currentText() + QLatin1Char('|') + lItems.join(','), stState);
    }
}

void TstContestList::extraFieldsSave_data()
{
    QTest::addColumn<QString>("stField");
    QTest::addColumn<QString>("stEntry"); // typed text, "on"/"off", or an item
    QTest::addColumn<QString>("stSaved");
    QTest::newRow("line edit") << "Power;100;0"
                               << "5"
                               << "Power;100;0;5";
    // A missing type is filled in as 0 on saving, so that the value can stand in fourth place:
    // "Power;100" with 7 becomes "Power;100;0;7".
    QTest::newRow("two parts") << "Power;100"
                               << "7"
                               << "Power;100;0;7";
    // The ";" is swallowed and "56" remains. Let through, it would give "Power;100;0;5;6", five
    // parts, and such a field gets no row at the next opening.
    QTest::newRow("refuses the separator") << "Power;100;0"
                                           << "5;6"
                                           << "Power;100;0;56";
    QTest::newRow("check box on") << "Assisted;0;1"
                                  << "on"
                                  << "Assisted;0;1;1";
    QTest::newRow("check box off") << "Assisted;1;1;1"
                                   << "off"
                                   << "Assisted;1;1;0";
    QTest::newRow("list") << "Operators;SO#MO#MS;2;MO"
                          << "MS"
                          << "Operators;SO#MO#MS;2;MS";
}

void TstContestList::extraFieldsSave()
{
    QFETCH(QString, stField);
    QFETCH(QString, stEntry);
    QFETCH(QString, stSaved);
    CDlgContestList dlg(nullptr, false);
    selectWithExtraField(dlg, stField);
    QWidget *pField = dlg.findChild<QWidget *>(QStringLiteral("extField_0"));
    QVERIFY(pField);
    if (auto *pEdit = qobject_cast<QLineEdit *>(pField)) {
        // The field opens with its default or old value in it, so it is cleared before typing.
        // Real key events are used because they pass the line edit's input check, which setText()
        // would get round.
        pEdit->clear();
        QTest::keyClicks(pEdit, stEntry);
    } else if (auto *pBox = qobject_cast<QCheckBox *>(pField)) {
        pBox->setChecked(stEntry == QLatin1String("on"));
    } else {
        qobject_cast<QComboBox *>(pField)->setCurrentText(stEntry);
    }
    dlg.slotSaveContest();
    QCOMPARE(savedList().at(0).toObject().value(QStringLiteral("extField_0")).toString(), stSaved);
    // The next opening shows what was saved.
    CDlgContestList again(nullptr, false);
    again.reloadContestList(QStringLiteral("contest.json"));
    clickIndex(again, 0);
    QWidget *pShown = again.findChild<QWidget *>(QStringLiteral("extField_0"));
    QVERIFY(pShown);
    // Takes the part after the third separator: "Power;100;0;56" gives "56". The second dialog
    // loads contest.json itself, so this value has been through the file.
    const QString stValue = stSaved.section(QLatin1Char(';'), 3);
    if (auto *pEdit = qobject_cast<QLineEdit *>(pShown))
        QCOMPARE(pEdit->text(), stValue);
    else if (auto *pBox = qobject_cast<QCheckBox *>(pShown))
        QCOMPARE(pBox->isChecked(), stValue == QLatin1String("1"));
    else
        QCOMPARE(qobject_cast<QComboBox *>(pShown)->currentText(), stValue);
}

void TstContestList::choiceSetsThePeriod()
{
    // Each period is start_end_flag and belongs to the choice at the same position. The third one
    // has an empty end and flag 0, so choosing "Other" must leave the dates alone.
    const QString stField = QStringLiteral("Day;Day 1#Day 2#Other&2024-11-30 00:00:00_2024-11-30 23:59:59_1#"
                                           "2024-12-01 00:00:00_2024-12-01 23:59:59_1#2025-01-01 00:00:00__0;3");
    CDlgContestList dlg(nullptr, false);
    selectWithExtraField(dlg, stField);
    auto *pList = dlg.findChild<QComboBox *>(QStringLiteral("extField_0"));
    QVERIFY(pList);
    auto *pStart = child<QDateTimeEdit>(&dlg, "dtStar");
    auto *pEnd = child<QDateTimeEdit>(&dlg, "dtEnd");
    // The list opens on its first choice, as no value is saved. Going to index 1 is therefore a
    // real change and moves both dates to December 1.
    pList->setCurrentIndex(1);
    QCOMPARE(pStart->dateTime(), QDateTime(QDate(2024, 12, 1), QTime(0, 0), Qt::UTC));
    QCOMPARE(pEnd->dateTime(), QDateTime(QDate(2024, 12, 1), QTime(23, 59, 59), Qt::UTC));
    // A flag other than 1 changes nothing.
    pList->setCurrentIndex(2);
    QCOMPARE(pStart->dateTime(), QDateTime(QDate(2024, 12, 1), QTime(0, 0), Qt::UTC));
    dlg.slotSaveContest();
    const QJsonObject o = savedList().at(0).toObject();
    // The dates are still those of Day 2 while the choice saved is "Other": the two are stored
    // independently of each other.
    QCOMPARE(o.value(QStringLiteral("startDate")).toString(), QStringLiteral("01.12.2024 00:00:00"));
    QVERIFY(o.value(QStringLiteral("extField_0")).toString().endsWith(QLatin1String(";3;Other")));
}

void TstContestList::displayFormatGainsSeconds_data()
{
    QTest::addColumn<QString>("stFormat");
    QTest::addColumn<QString>("stExpected");
    // The seconds go directly after the minutes and repeat the separator before them, so "h:mm AP"
    // becomes "h:mm:ss AP" with the AP still at the end. Where hours and minutes touch, the
    // seconds are added without one.
    QTest::newRow("colon") << "dd.MM.yyyy hh:mm"
                           << "dd.MM.yyyy hh:mm:ss";
    QTest::newRow("US") << "M/d/yy h:mm AP"
                        << "M/d/yy h:mm:ss AP";
    QTest::newRow("no separator") << "yyyyMMdd hhmm"
                                  << "yyyyMMdd hhmmss";
    QTest::newRow("has seconds") << "hh:mm:ss"
                                 << "hh:mm:ss";
    QTest::newRow("no minutes") << "dd.MM.yyyy"
                                << "dd.MM.yyyy";
}

void TstContestList::displayFormatGainsSeconds()
{
    QFETCH(QString, stFormat);
    QFETCH(QString, stExpected);
    QCOMPARE(CDlgContestList::formatWithSeconds(stFormat), stExpected);
    CDlgContestList dlg(nullptr, false);
    // The editor's own format may differ from system to system, so only the presence of seconds is
    // checked, and that both editors agree.
    QVERIFY(child<QDateTimeEdit>(&dlg, "dtStar")->displayFormat().contains(QLatin1String("ss")));
    QCOMPARE(child<QDateTimeEdit>(&dlg, "dtEnd")->displayFormat(),
             child<QDateTimeEdit>(&dlg, "dtStar")->displayFormat());
}

void TstContestList::customRulesReachTheFile_data()
{
    QTest::addColumn<bool>("accepted");
    QTest::newRow("OK copies the rules") << true;
    QTest::newRow("Cancel keeps the contest's rules") << false;
}

void TstContestList::customRulesReachTheFile()
{
    QFETCH(bool, accepted);
    // Set before the dialog is opened. It decides just which button is pressed; AutoInc is clicked
    // in both rows.
    m_pPrompt->bAcceptCustom = accepted;
    writeFile(QStringLiteral("testa.qml"), moduleText(kModuleTestA));
    CDlgContestList dlg(nullptr, true);
    child<QPushButton>(&dlg, "btnAddNewContest")->click();
    // The starting point must be off, or the click on the box would turn it off and the two rows
    // would prove nothing.
    QVERIFY(!savedList()
                 .at(0)
                 .toObject()
                 .value(QStringLiteral("userDefinedData"))
                 .toObject()
                 .value(QStringLiteral("autoInc"))
                 .toBool());
    child<QToolButton>(&dlg, "toolButtonContestSettings")->click();
    // The rules reach the file with this save. After Cancel the old value must be written,
    // although the box was changed inside the dialog.
    dlg.slotSaveContest();
    QCOMPARE(savedList()
                 .at(0)
                 .toObject()
                 .value(QStringLiteral("userDefinedData"))
                 .toObject()
                 .value(QStringLiteral("autoInc"))
                 .toBool(),
             accepted);
}

void TstContestList::macrosWithoutAFile()
{
    writeList({definitionObject(QStringLiteral("CUP"))});
    CDlgContestList dlg(nullptr, true);
    clickIndex(dlg, 0);
    // The definition has no "Macros", so the name is made from the contest's own: CUP gives
    // CUP.json.
    QCOMPARE(child<QLineEdit>(&dlg, "editMacros")->text(), QStringLiteral("CUP.json"));
    child<QToolButton>(&dlg, "toolButtonEditMacros")->click();
    auto *pEditor = dlg.findChild<ContestMacrosDialog *>();
    QVERIFY(pEditor);
    QVERIFY(pEditor->isVisible());
    // The editor is open but has no contest file loaded yet. It is a window of the dialog and
    // stays visible beside it, so it does not pass through the scripted prompt.
    QVERIFY(pEditor->contestFileName().isEmpty());
    // Removed in case opening the editor had made it, so that the file found after accept() must
    // have been written by accept().
    QFile::remove(contestMacrosDir() + QStringLiteral("/CUP.json"));
    pEditor->accept();
    QVERIFY(!pEditor->isVisible());
    QVERIFY(QFile::exists(contestMacrosDir() + QStringLiteral("/CUP.json")));
    // No slotSaveContest() is called here: accepting the editor must by itself put the macro
    // file's name into contest.json and the working record.
    QCOMPARE(savedList().at(0).toObject().value(QStringLiteral("Macros")).toString(), QStringLiteral("CUP.json"));
    QCOMPARE(dlg.workingRecord().Macros(), QStringLiteral("CUP.json"));
}

void TstContestList::macroWindowComesBackWhereItWas()
{
    installDefaultContestMacroSets();
    writeCupWithMacros();
    CDlgContestList dlg(nullptr, true);
    ContestMacrosDialog *pEditor = startMacroEditor(dlg);
    QVERIFY(pEditor);
    QCOMPARE(pEditor->contestFileName(), QStringLiteral("CUP.json"));
    QWidget *pWindow = pEditor->window();
    QVERIFY(qobject_cast<QMainWindow *>(pWindow));
    QVERIFY(pWindow->isVisible());
    pWindow->move(123, 211);
    // Read back and not assumed to be 123,211, since the window system may place the window a
    // little differently.
    const QPoint moved = pWindow->pos();
    // Another click on the list stops the editor first.
    clickIndex(dlg, 0);
    QVERIFY(!pWindow->isVisible());
    // Moves the hidden window away from where it was. Without this the last check would pass even
    // if no position were remembered.
    pWindow->move(0, 0);
    child<QToolButton>(&dlg, "toolButtonEditMacros")->click();
    QVERIFY(pWindow->isVisible());
    QCOMPARE(pWindow->pos(), moved);
}

void TstContestList::saveAsProposesTheContestMacrosFolder()
{
    writeCupWithMacros();
    CDlgContestList dlg(nullptr, true);
    ContestMacrosDialog *pEditor = startMacroEditor(dlg);
    QVERIFY(pEditor);
    pEditor->slotSaveAs(false);
    // The proposal is a full path with the file name, taken from the contest's macro file even
    // though that file does not exist. The prompt cancels, so nothing is written.
    QCOMPARE(m_pPrompt->lSaveStarts, QStringList({contestMacrosDir() + QStringLiteral("/CUP.json")}));
}

namespace {

// Takes a full path, unlike writeFile(), because the older edition's files lie outside the
// contests folder.
void writeOld(const QString &stPath, const QByteArray &data)
{
    QFile f(stPath);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(data);
}

// An older edition's user data folder with its contest list of three and
// two single contests.
QString oldEditionFolder(QTemporaryDir &dir)
{
    // The folder is deleted together with dir, so dir has to outlive the import. Both tests that
    // call this keep it as a local for that reason.
    const QString stFolder = dir.filePath(QStringLiteral("old"));
    QDir().mkpath(stFolder);
    // nItems tells how many numbered sections follow. L0 carries the keys whose conversion is
    // checked later; L1 and L2 have a name only and show that this is enough.
    writeOld(stFolder + QStringLiteral("/KovContests.ini"),
             "[Contests]\nnItems=3\n"
             "[Contest-0]\nm_sName=L0\nm_sMyCall=DL1AAA\nm_sMacrosFilename=l0.mc\nm_sNrs=JO62\n"
             "m_sStatsDllName=stats0.dll\nstartDate=20231125000000\nendDate=20231126235959\n"
             "[Contest-1]\nm_sName=L1\n[Contest-2]\nm_sName=L2\n");
    writeOld(stFolder + QStringLiteral("/one.cst"), "[Contest]\nm_sName=C1\nstartDate=20240101120000\n");
    writeOld(stFolder + QStringLiteral("/two.cst"), "[Contest]\nm_sName=C2\n");
    // Has neither of the names the import looks for, so it must not turn up in the question.
    writeOld(stFolder + QStringLiteral("/other.txt"), "x");
    // The import finds the older edition's folder through this entry. Each import test sets it
    // anew, so it does not matter that init() leaves it alone.
    InstallRegistry::setValue(QStringLiteral("Kova-3.2"), QStringLiteral("UserData"), stFolder);
    return stFolder;
}

} // namespace

void TstContestList::importOldContests()
{
    QTemporaryDir dir;
    const QString stFolder = oldEditionFolder(dir);
    writeList({definitionObject(QStringLiteral("EXISTING"))});
    CDlgContestList dlg(nullptr, true);
    child<QPushButton>(&dlg, "btnImport")->click();
    QCOMPARE(m_pPrompt->lQuestions.size(), 1);
    // Only the beginning, the end and single lines are checked, because the files between them
    // come in the folder's own order.
    QVERIFY(m_pPrompt->lQuestions.at(0).startsWith(
        QLatin1String("Import Kova-3 contests|The following files were found:\n")));
    QVERIFY(m_pPrompt->lQuestions.at(0).endsWith(QLatin1String("\nDo you want to import them?")));
    QVERIFY(m_pPrompt->lQuestions.at(0).contains(QLatin1String("\none.cst\n")));
    QVERIFY(!m_pPrompt->lQuestions.at(0).contains(QLatin1String("other.txt")));
    // Five imported after the one there was, in the folder's listing order.
    QStringList lExpected {QStringLiteral("EXISTING")};
    // Lists the folder with the same unsorted order as is expected of the import, so the test
    // holds on any file system. The list file adds three names where it stands, a single contest
    // one.
    for (const QString &stFile : QDir(stFolder).entryList({QStringLiteral("KovContests.ini"), QStringLiteral("*.cst")},
                                                          QDir::Files, QDir::Unsorted)) {
        if (stFile == QLatin1String("KovContests.ini"))
            lExpected << QStringLiteral("L0") << QStringLiteral("L1") << QStringLiteral("L2");
        else
            lExpected << (stFile == QLatin1String("one.cst") ? QStringLiteral("C1") : QStringLiteral("C2"));
    }
    QCOMPARE(savedNames(), lExpected);
    // One that was there, three from the list file and two single contests. None of them is
    // selected afterwards.
    QCOMPARE(child<QListWidget>(&dlg, "listCustomContest")->count(), 6);
    QCOMPARE(dlg.currentIndex(), -1);
    QVERIFY(m_pPrompt->lWarnings.isEmpty());

    // Read back through the real loader, so the values are checked as typed fields after the way
    // through the file.
    const ContestList list = loadContestList(QStringLiteral("contest.json"));
    // L0's place depends on the folder's order, so it is looked up in the expected names, which
    // match the saved ones by now.
    const SContestSettings &l0 = *list.at(lExpected.indexOf(QStringLiteral("L0")));
    QCOMPARE(l0.YourCall(), QStringLiteral("DL1AAA"));
    QCOMPARE(l0.Macros(), QStringLiteral("l0.mc"));
    QCOMPARE(l0.MyLocator(), QStringLiteral("JO62"));
    QCOMPARE(l0.FileName(), QStringLiteral("stats0.dll"));
    // The old form is plain digits: 20231125000000 is 25 November 2023, 00:00:00.
    QCOMPARE(l0.startDate(), QDateTime(QDate(2023, 11, 25), QTime(0, 0), Qt::UTC));
    // Checked on its own because two date-times are equal when they mean the same instant, even if
    // one is in local time.
    QCOMPARE(l0.startDate().timeSpec(), Qt::UTC);
    QCOMPARE(l0.endDate(), QDateTime(QDate(2023, 11, 26), QTime(23, 59, 59), Qt::UTC));
    // The old files have no version, flags or extra fields. These must come out as defaults, not
    // as leftovers of another contest.
    QCOMPARE(l0.stContestVerion(), QStringLiteral("1.00.000"));
    QVERIFY(!l0.bManualNR() && !l0.bSpaceNR() && !l0.bUserDefined() && !l0.bMergeDefaultMacros());
    QVERIFY(l0.extFields().isEmpty());
}

void TstContestList::importAnsweredNo()
{
    QTemporaryDir dir;
    oldEditionFolder(dir);
    writeList({definitionObject(QStringLiteral("EXISTING"))});
    const QByteArray before = readAll(contestPath(QStringLiteral("contest.json")));
    // The answer is set before the click, because the question is asked during it.
    m_pPrompt->bYes = false;
    CDlgContestList dlg(nullptr, true);
    child<QPushButton>(&dlg, "btnImport")->click();
    // The question must have been asked; otherwise an import that found no files would pass this
    // test as well.
    QCOMPARE(m_pPrompt->lQuestions.size(), 1);
    QCOMPARE(readAll(contestPath(QStringLiteral("contest.json"))), before);
    QCOMPARE(child<QListWidget>(&dlg, "listCustomContest")->count(), 1);
}

void TstContestList::importSkipsWhatItCannotRead()
{
    QTemporaryDir dir;
    const QString stFolder = dir.filePath(QStringLiteral("old"));
    QDir().mkpath(stFolder);
    // One contest that can be read and three that cannot: no name, a date with dashes instead of
    // plain digits, and a section line that is not closed.
    writeOld(stFolder + QStringLiteral("/good.cst"), "[Contest]\nm_sName=GOOD\n");
    writeOld(stFolder + QStringLiteral("/noname.cst"), "[Contest]\nm_sMyCall=DL1AAA\n");
    writeOld(stFolder + QStringLiteral("/baddate.cst"), "[Contest]\nm_sName=BAD\nstartDate=2023-11-25\n");
    writeOld(stFolder + QStringLiteral("/broken.cst"), "[Contest\nm_sName=X\n");
    InstallRegistry::setValue(QStringLiteral("Kova-3.2"), QStringLiteral("UserData"), stFolder);
    // The import logs a message about the skipped contests. Without this line the recorder's check
    // in cleanup() would fail the test for it.
    m_pRecorder->allow(QStringLiteral("older-edition contests were not imported"));
    CDlgContestList dlg(nullptr, true);
    child<QPushButton>(&dlg, "btnImport")->click();
    QCOMPARE(savedNames(), QStringList({QStringLiteral("GOOD")}));
    // One warning for all three, not one each, and its text begins with the number: four files
    // less the good one.
    QCOMPARE(m_pPrompt->lWarnings.size(), 1);
    QVERIFY2(m_pPrompt->lWarnings.at(0).startsWith(QLatin1String("3 contest")), qPrintable(m_pPrompt->lWarnings.at(0)));
}

// Makes a main() with a QApplication when Qt Widgets is linked in, which the dialogs need. The moc
// file is included below because the class with Q_OBJECT is declared in this source file and not
// in a header.
QTEST_MAIN(TstContestList)
#include "tst_contestlist.moc"
