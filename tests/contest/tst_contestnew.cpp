// The module selection of a new contest over a temporary contests folder
// (listing, progress, the module cache read back by sqlite3, errors, dates,
// no network for module code) and the custom contest rules dialog.

#include "app/widgets/progressdlg.h"
#include "contest/contestmode.h"
#include "contest/dlgcontestnew.h"
#include "contest/dlgcustomcontest.h"
#include "logbook/bandplan.h"
#include "logbook/cdbquorvel.h"
#include "modehost/adifmodes.h"
#include "platform/crc12.h"
#include "platform/folders.h"
#include "platform/scriptedprompt.h"
#include "tests/cluster/bandrows.h"
#include "tests/contest/contestfolder.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QGroupBox>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlQuery>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <memory>

namespace {

// What the message handler saw: the module instantiations (each module
// logs "made <name>") and the progress texts.
QStringList s_lMessages;

// Messages are stored and not passed on to the previous handler, so what Qt code logs between
// init() and cleanup() does not show in the test output.
void recordMessage(QtMsgType, const QMessageLogContext &, const QString &stMessage)
{
    s_lMessages << stMessage;
}

// The count runs from the last clearing of s_lMessages. A test that opens several dialogs
// therefore compares running totals: an unchanged number means that the later opening created no
// module.
int instantiations()
{
    int n = 0;
    for (const QString &st : s_lMessages)
        n += st.startsWith(QLatin1String("made ")) ? 1 : 0;
    return n;
}

// The name goes between QML quotes without escaping, and properties is pasted in as it is, so it
// has to hold complete declarations. The Component.onCompleted handler logs when the object has
// been created, which is what instantiations() counts; a module that fails to compile logs
// nothing.
QByteArray module(const QByteArray &stName, const QByteArray &properties = {})
{
    return moduleText("    property string contestName: \"" + stName + "\"\n" + properties
                      + "\n    Component.onCompleted: console.log(\"made \" + contestName)");
}

// Rows come back in display order, so comparing with an expected list checks the sorting as well
// as the content. The widget is found by its object name; if that changes, pList is null and the
// loop crashes.
QStringList listed(const CDlgContestNew &dlg)
{
    QStringList l;
    auto *pList = dlg.findChild<QListWidget *>(QStringLiteral("listContest"));
    for (int i = 0; i < pList->count(); ++i)
        l << pList->item(i)->text();
    return l;
}

// The match is on the whole text, and null means there is no such row. Passing that null on to
// itemClicked would test deselection instead of a click.
QListWidgetItem *item(const CDlgContestNew &dlg, const QString &stText)
{
    const QList<QListWidgetItem *> items =
        dlg.findChild<QListWidget *>(QStringLiteral("listContest"))->findItems(stText, Qt::MatchExactly);
    return items.isEmpty() ? nullptr : items.first();
}

// Emitting the signal stands in for a mouse click, so the dialog need not be shown. The label is
// read straight after the emit, which relies on the slot running synchronously. A missing row
// gives a marker text, so the caller's comparison fails with a readable message.
QString infoAfterClick(CDlgContestNew &dlg, const QString &stText)
{
    QListWidgetItem *pItem = item(dlg, stText);
    if (!pItem)
        return QStringLiteral("<not listed>");
    emit dlg.findChild<QListWidget *>(QStringLiteral("listContest"))->itemClicked(pItem);
    return dlg.findChild<QLabel *>(QStringLiteral("lblInfo"))->text();
}

// The search goes through the whole object tree and matches both type and object name. Callers use
// the result unchecked, so a renamed widget, or one of another class, ends in a null dereference.
template <class T> T *child(QObject *pParent, const char *pszName)
{
    return pParent->findChild<T *>(QLatin1String(pszName));
}

} // namespace

// The database is opened once for the whole class, while the contests folder, the settings table,
// the prompt and the recorded messages start afresh for each test function and data row.
class TstContestNew : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void listing_data();
    void listing();
    void disabledStaysAbsent();
    void cacheKeysInTheSettingsTable();
    void changedModuleIsReadAgain();
    void editKeepingTheChecksumIsNotReadAgain();
    void brokenModuleIsListedAndRefused_data();
    void brokenModuleIsListedAndRefused();
    void infoTextAndDates_data();
    void infoTextAndDates();
    void doubleClickAccepts();
    void moduleCodeHasNoNetwork();

    void customExclusiveGroups_data();
    void customExclusiveGroups();
    void customBandsAndModesInListOrder();
    void customHintFileCancelledEmpties();
    void customAutoIncDisablesTheNumber();
    void customAutoGrabHiddenCancelKeeps();

private:
    QTemporaryDir m_dir;
    // Kept as a path because sqliteValue() is given the database file, not the application's
    // connection.
    QString m_stDb;
    // Parent of the dialogs. listing() also searches it for the progress window, which exists only
    // while a constructor runs.
    QWidget m_owner;
    // Made anew in init(), so m_lEntries starts empty and the tests can compare absolute counts.
    std::unique_ptr<ScriptedUserPrompt> m_pPrompt;
    QtMessageHandler m_previous = nullptr;
};

void TstContestNew::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_stDb = m_dir.filePath(QStringLiteral("quorvel.db3"));
    QVERIFY(CDBQuorvel::instance()->openFile(m_stDb));
}

void TstContestNew::init()
{
    // Removing the folder takes the folder itself away too, hence the mkpath that follows.
    QDir(contestsDir()).removeRecursively();
    QVERIFY(QDir().mkpath(contestsDir()));
    // Without this, modules cached by an earlier row would be taken from the table and not
    // created. The text of off.qml is the same in listing() and in disabledStaysAbsent(), so the
    // latter would count 0 instantiations where it expects 1.
    QSqlQuery(CDBQuorvel::instance()->database()).exec(QStringLiteral("DELETE FROM tbl_settings"));
    m_pPrompt = std::make_unique<ScriptedUserPrompt>();
    s_lMessages.clear();
    m_previous = qInstallMessageHandler(&recordMessage);
}

// QtTest calls this after a failed test function too, so the recording handler does not stay
// installed.
void TstContestNew::cleanup()
{
    qInstallMessageHandler(m_previous);
    m_pPrompt.reset();
}

void TstContestNew::listing_data()
{
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("empty folder") << QStringList() << QStringList();
    QTest::newRow("default.qml and X.QML counted, not listed")
        << QStringList({"default.qml", "X.QML", "b.qml", "a.qml"}) << QStringList({"A", "B"});
    QTest::newRow("disabled absent") << QStringList({"off.qml", "a.qml"}) << QStringList({"A"});
    QTest::newRow("other files not counted")
        << QStringList({"a.qml", "notes.txt", "contest.json"}) << QStringList({"A"});
}

void TstContestNew::listing()
{
    QFETCH(QStringList, files);
    QFETCH(QStringList, expected);
    // Files whose suffix is .qml in either case, listed or not. This is the number the progress
    // bar and its texts must show, so notes.txt and contest.json add nothing.
    int iFiles = 0;
    for (const QString &stFile : files) {
        const QByteArray name = QFileInfo(stFile).baseName().toUpper().toUtf8();
        writeFile(stFile, module(name, stFile == QLatin1String("off.qml") ? "property bool isEnabled: false" : ""));
        iFiles += stFile.endsWith(QLatin1String(".qml"), Qt::CaseInsensitive) ? 1 : 0;
    }
    // The progress window exists while the constructor runs; it processes
    // events once, which lets this timer look at it.
    int iMin = -1, iMax = -1;
    // The timer has to be started before the dialog is constructed. If it fired too late or found
    // no bar, iMin and iMax would keep their -1 and the comparisons below would fail, so they also
    // prove that the window was there.
    QTimer::singleShot(0, this, [&] {
        auto *pProgress = m_owner.findChild<CProgressDlg *>();
        QProgressBar *pBar = pProgress ? pProgress->findChild<QProgressBar *>() : nullptr;
        if (pBar) {
            iMin = pBar->minimum();
            iMax = pBar->maximum();
        }
    });
    CDlgContestNew dlg(&m_owner);
    QCOMPARE(iMin, 0);
    QCOMPARE(iMax, iFiles);
    // The window has to be destroyed by the end of the constructor; hiding it would not be enough,
    // because findChild sees hidden children too.
    QVERIFY(!m_owner.findChild<CProgressDlg *>());
    QCOMPARE(listed(dlg), expected);
    QStringList lProgress;
    for (const QString &st : s_lMessages)
        if (st.startsWith(QLatin1String("File ")))
            lProgress << st;
    // One "File ..." text is logged for each counted file, including the unlisted ones. With four
    // files the last one ends in ", 4 file from 4 modules".
    QCOMPARE(lProgress.size(), iFiles);
    // With an empty folder there is no last text, and last() must not be called on an empty list.
    if (iFiles)
        QVERIFY2(lProgress.last().endsWith(QStringLiteral(", %1 file from %1 modules").arg(iFiles)),
                 qPrintable(lProgress.last()));
    // A disabled module has to be created once before its isEnabled can be known, so off.qml adds
    // one although it is not in the list.
    QCOMPARE(instantiations(), expected.size() + (files.contains(QStringLiteral("off.qml")) ? 1 : 0));
    QVERIFY(!dlg.selectedContest());
}

// The stored isEnabled of "0" is what lets the second opening leave the module out without
// creating it.
void TstContestNew::disabledStaysAbsent()
{
    writeFile(QStringLiteral("off.qml"), module("OFF", "property bool isEnabled: false"));
    for (int i = 0; i < 2; ++i) {
        CDlgContestNew dlg(&m_owner);
        QCOMPARE(listed(dlg), QStringList());
    }
    // Instantiated once; the second opening read the cache.
    QCOMPARE(instantiations(), 1);
    QCOMPARE(sqliteValue(m_stDb, QStringLiteral("off.qml"), QStringLiteral("isEnabled")), QStringLiteral("0"));
}

// The first dialog fills the table, which is then read from outside the application. The second
// dialog has to rebuild an equal contest object from those values.
void TstContestNew::cacheKeysInTheSettingsTable()
{
    writeFile(QStringLiteral("full.qml"), module("FULL", R"(
    property string contestVersion: "2.10"
    property string contestShortDescription: "Full test"
    property string contestStartDateTime: "2024-11-30 00:00:00"
    property string contestEndDateTime: "48"
    property var validBand: ["20m", "40m"]
    property var validMode: ["CW", "RTTY"]
    property var extFields: ["Power;100;0", "Category;SO#MO;1"]
    property bool mnr: true
    property bool snr: false
    property bool userDefined: true)"));
    writeFile(QStringLiteral("broken.qml"), "import QtQuick 2.5\nItem { property string x: \n");
    {
        // The dialog lives only for this block, so the values below are what remains after it has
        // closed.
        CDlgContestNew dlg(&m_owner);
    }
    // The checksum covers the file's bytes as they are on disk, including what moduleText() puts
    // around the properties, so the file is read back instead of reusing the text above.
    const QByteArray data = [] {
        QFile f(contestPath(QStringLiteral("full.qml")));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    // All values are stored as text. Flags become "1" or "0". Bands and modes end each entry with
    // a semicolon, so ["20m", "40m"] gives "20m;40m;". Extra fields contain semicolons themselves
    // and are therefore joined by "::::", with none after the last.
    const struct
    {
        const char *pszKey;
        QString stValue;
    } keys[] = {
        {"crc", QString::number(crc12(data.constData(), quint32(data.size())))},
        {"isEnabled", "1"},
        {"contestVersion", "2.10"},
        // The cache is shared with the contest list, which shows its own
        // name above description and version.
        {"contestInfo", "Full test\r\n2.10"},
        {"contestName", "FULL"},
        {"userDefined", "1"},
        {"startDateTime", "2024-11-30 00:00:00"},
        {"endDateTime", "48"},
        {"validBand", "20m;40m;"},
        {"validMode", "CW;RTTY;"},
        {"extFields", "Power;100;0::::Category;SO#MO;1"},
        {"mnr", "1"},
        {"snr", "0"},
    };
    for (const auto &k : keys)
        QCOMPARE(sqliteValue(m_stDb, QStringLiteral("full.qml"), QLatin1String(k.pszKey)), k.stValue);
    // A module that cannot be created leaves no checksum, so a later opening has nothing to match
    // and tries it again.
    QCOMPARE(sqliteValue(m_stDb, QStringLiteral("broken.qml"), QStringLiteral("crc")), QString());

    // The cached opening fills the same contest object.
    CDlgContestNew dlg(&m_owner);
    // Two openings and two files, but one creation: full.qml came from the cache the second time,
    // and broken.qml does not get as far as logging its name.
    QCOMPARE(instantiations(), 1);
    emit child<QListWidget>(&dlg, "listContest")->itemClicked(item(dlg, QStringLiteral("FULL")));
    CContestMode *p = dlg.selectedContest();
    QVERIFY(p);
    QCOMPARE(p->moduleFile(), QStringLiteral("full.qml"));
    QCOMPARE(p->versionText(), QStringLiteral("2.10"));
    QCOMPARE(p->validBands(), QStringLiteral("20m;40m;"));
    QCOMPARE(p->validModes(), QStringLiteral("CW;RTTY;"));
    // The "::::" separator has to be split back into two fields, with the semicolons and the "#"
    // inside them untouched.
    QCOMPARE(p->extFieldCaptions(), QStringList({"Power;100;0", "Category;SO#MO;1"}));
    // The stored "0" for snr has to read back as false; that the key is present must not count as
    // set.
    QVERIFY(p->definition().bManualNR() && !p->definition().bSpaceNR() && p->definition().bUserDefined());
}

// Three openings: the first creates both modules, the second neither, and the third only the one
// whose file changed in between.
void TstContestNew::changedModuleIsReadAgain()
{
    writeFile(QStringLiteral("a.qml"), module("A"));
    writeFile(QStringLiteral("b.qml"), module("B"));
    {
        CDlgContestNew dlg(&m_owner);
    }
    QCOMPARE(instantiations(), 2);
    {
        CDlgContestNew dlg(&m_owner);
    }
    QCOMPARE(instantiations(), 2);
    const QString stOldCrc = sqliteValue(m_stDb, QStringLiteral("a.qml"), QStringLiteral("crc"));
    writeFile(QStringLiteral("a.qml"), module("A2"));
    // Cleared so that the filter below sees the third opening alone; "made A" and "made B" from
    // the first would otherwise be in the list.
    s_lMessages.clear();
    CDlgContestNew dlg(&m_owner);
    QCOMPARE(s_lMessages.filter(QStringLiteral("made ")), QStringList({"made A2"}));
    QCOMPARE(listed(dlg), QStringList({"A2", "B"}));
    // The new text must have another checksum, or the cached name "A" would still be shown.
    // editKeepingTheChecksumIsNotReadAgain() covers that other case.
    QVERIFY(sqliteValue(m_stDb, QStringLiteral("a.qml"), QStringLiteral("crc")) != stOldCrc);
    QCOMPARE(sqliteValue(m_stDb, QStringLiteral("a.qml"), QStringLiteral("contestName")), QStringLiteral("A2"));
}

void TstContestNew::editKeepingTheChecksumIsNotReadAgain()
{
    const QByteArray original = module("A");
    writeFile(QStringLiteral("a.qml"), original);
    {
        CDlgContestNew dlg(&m_owner);
    }
    QCOMPARE(instantiations(), 1);
    // An edit (another name, a comment) whose 12-bit checksum happens to
    // be the old one: the cache is keyed by the checksum alone.
    const quint16 uiCrc = crc12(original.constData(), quint32(original.size()));
    QByteArray edited;
    // A 12-bit checksum has 4096 values, so 65536 numbered comments give about 16 expected
    // matches. The trailing comment changes the checksum but not what the module does.
    for (int n = 0; n < 65536 && edited.isEmpty(); ++n) {
        const QByteArray candidate = module("A2") + "// " + QByteArray::number(n) + "\n";
        if (crc12(candidate.constData(), quint32(candidate.size())) == uiCrc)
            edited = candidate;
    }
    // If the search found nothing, an empty file would be written and the comparisons below would
    // test something else.
    QVERIFY(!edited.isEmpty());
    writeFile(QStringLiteral("a.qml"), edited);
    CDlgContestNew dlg(&m_owner);
    // The file now says "A2", but with a matching checksum the dialog does not create the module
    // and keeps showing the cached "A".
    QCOMPARE(instantiations(), 1);
    QCOMPARE(listed(dlg), QStringList({"A"}));
}

// The first content has unclosed braces. The second is well-formed apart from the bytes FF FE,
// which cannot occur in UTF-8, so it needs a reason of its own and not a QML error text.
void TstContestNew::brokenModuleIsListedAndRefused_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("reason"); // a part of the info text
    QTest::newRow("QML error") << QByteArray("import QtQuick 2.5\nItem { property string x: \n")
                               << QStringLiteral("broken.qml:");
    QTest::newRow("not UTF-8") << QByteArray("import QtQuick 2.5\nItem { property string contestName: \"\xff\xfe\" }\n")
                               << QStringLiteral("not valid UTF-8");
}

void TstContestNew::brokenModuleIsListedAndRefused()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, reason);
    writeFile(QStringLiteral("broken.qml"), content);
    writeFile(QStringLiteral("a.qml"), module("A"));
    // In the second pass a.qml comes from the cache, while the broken module must be listed and
    // refused just as before.
    for (int i = 0; i < 2; ++i) {
        CDlgContestNew dlg(&m_owner);
        // With no contest name to be read, the file name takes its place in the list, so the
        // operator can select the entry and see the reason.
        QCOMPARE(listed(dlg), QStringList({"A", "broken.qml"}));
        const QString stInfo = infoAfterClick(dlg, QStringLiteral("broken.qml"));
        QVERIFY2(stInfo.contains(reason), qPrintable(stInfo));
        QVERIFY(stInfo.endsWith(QLatin1String("File name: broken.qml")));
        child<QPushButton>(&dlg, "okButton")->click();
        // Rejected is also the initial result of a dialog, so this shows only that OK did not
        // accept. The warning checked next proves that the click was handled.
        QCOMPARE(dlg.result(), int(QDialog::Rejected));
        // One prompt object serves both passes, so its entries add up: one after the first click,
        // two after the second.
        QCOMPARE(m_pPrompt->m_lEntries.size(), i + 1);
        QCOMPARE(m_pPrompt->m_lEntries.last().stKind, QStringLiteral("warning"));
        QCOMPARE(m_pPrompt->m_lEntries.last().stTitle, QStringLiteral("Warning"));
        QCOMPARE(m_pPrompt->m_lEntries.last().stText,
                 QStringLiteral("There are errors in script.\r\nPlease fix and try again."));
        // Never cached: checked again at the next opening.
        QCOMPARE(sqliteValue(m_stDb, QStringLiteral("broken.qml"), QStringLiteral("crc")), QString());
    }
    // This one is a.qml in the first pass. The broken module logs nothing in either pass.
    QCOMPARE(instantiations(), 1);
}

void TstContestNew::infoTextAndDates_data()
{
    const QString stFormat = QStringLiteral("dd.MM.yyyy hh:mm");
    // "current" as a start date means today at 00:00, labelled UTC, and an end given as a bare
    // number is a length in hours: "48" adds 48 * 3600 = 172800 seconds.
    const QDateTime today(QDate::currentDate(), QTime(0, 0), Qt::UTC);
    QTest::addColumn<QByteArray>("properties");
    QTest::addColumn<QString>("info");
    QTest::addColumn<QString>("version");
    // A missing version leaves its line in the info text blank, while versionText() answers
    // "1.00".
    QTest::newRow("no version") << QByteArray("property string contestShortDescription: \"Desc\"\n"
                                              "property string contestStartDateTime: \"2025-01-02 03:04:00\"\n"
                                              "property string contestEndDateTime: \"2025-01-03 03:04:00\"")
                                << QStringLiteral("N\r\nDesc\r\n\nStart date & time : 02.01.2025 03:04\n"
                                                  "End date & time : 03.01.2025 03:04\n\n\nFile name: n.qml")
                                << QStringLiteral("1.00");
    // Here the description is missing: its line stays blank between the name and the version.
    QTest::newRow("current and 48 hours")
        << QByteArray("property string contestVersion: \"3.1\"\n"
                      "property string contestStartDateTime: \"current\"\n"
                      "property string contestEndDateTime: \"48\"")
        << QStringLiteral("N\r\n\r\n3.1\nStart date & time : %1\nEnd date & time : %2\n\n\nFile name: n.qml")
               .arg(today.toString(stFormat), today.addSecs(48 * 3600).toString(stFormat))
        << QStringLiteral("3.1");
    // The display has no seconds, and they are cut, not rounded: 23:59:59 shows as 23:59.
    QTest::newRow("fixed dates") << QByteArray("property string contestStartDateTime: \"2024-11-30 12:00:00\"\n"
                                               "property string contestEndDateTime: \"2024-12-01 23:59:59\"")
                                 << QStringLiteral("N\r\n\r\n\nStart date & time : 30.11.2024 12:00\n"
                                                   "End date & time : 01.12.2024 23:59\n\n\nFile name: n.qml")
                                 << QStringLiteral("1.00");
}

void TstContestNew::infoTextAndDates()
{
    QFETCH(QByteArray, properties);
    QFETCH(QString, info);
    QFETCH(QString, version);
    writeFile(QStringLiteral("n.qml"), module("N", properties));
    // Read from the module, then from the cache: the same.
    for (int i = 0; i < 2; ++i) {
        CDlgContestNew dlg(&m_owner);
        QCOMPARE(infoAfterClick(dlg, QStringLiteral("N")), info);
        QCOMPARE(dlg.selectedContest()->versionText(), version);
        // What the new contest's definition keeps is the label's first part.
        const QString stInfo = dlg.selectedContest()->definition().ContestInfo();
        QCOMPARE(dlg.selectedContest()->moduleInfo(), stInfo);
        // For the first row the kept part is "N\r\nDesc\r\n", and the label goes on with "\nStart
        // date". The single line feed belongs to the label, not to the stored info.
        QVERIFY2(info.startsWith(stInfo + QStringLiteral("\nStart date")), qPrintable(stInfo));
        // A click without an item has to be accepted by the slot and must undo the selection made
        // above.
        emit child<QListWidget>(&dlg, "listContest")->itemClicked(nullptr);
        QCOMPARE(child<QLabel>(&dlg, "lblInfo")->text(), QStringLiteral("Please select contest!"));
        QVERIFY(!dlg.selectedContest());
    }
    QCOMPARE(instantiations(), 1);
}

void TstContestNew::doubleClickAccepts()
{
    writeFile(QStringLiteral("a.qml"), module("A"));
    writeFile(QStringLiteral("broken.qml"), "import QtQuick 2.5\nItem { property string x: \n");
    CDlgContestNew dlg(&m_owner);
    auto *pList = child<QListWidget>(&dlg, "listContest");
    // Double-clicking goes through the same refusal as OK: a warning appears and the dialog stays
    // usable, which the next double click on the same object shows.
    emit pList->itemDoubleClicked(item(dlg, QStringLiteral("broken.qml")));
    QCOMPARE(dlg.result(), int(QDialog::Rejected));
    QCOMPARE(m_pPrompt->count(QStringLiteral("warning")), 1);
    emit pList->itemDoubleClicked(item(dlg, QStringLiteral("A")));
    QCOMPARE(dlg.result(), int(QDialog::Accepted));
    QCOMPARE(dlg.selectedContest()->contestName(), QStringLiteral("A"));
    // The selected contest is a child of the dialog and is deleted with it, so a caller has to
    // take what it needs while the dialog exists.
    QCOMPARE(dlg.selectedContest()->parent(), &dlg);

    CDlgContestNew closed(&m_owner);
    child<QPushButton>(&closed, "btnClose")->click();
    QCOMPARE(closed.result(), int(QDialog::Rejected));
}

void TstContestNew::moduleCodeHasNoNetwork()
{
    QTcpServer server;
    // With no port given the system picks a free one, which the module text then receives through
    // serverPort().
    QVERIFY(server.listen(QHostAddress::LocalHost));
    const QByteArray url = "http://127.0.0.1:" + QByteArray::number(server.serverPort()) + "/steal";
    // The raw string is split to insert the address. The request sits in a property binding, so it
    // is made when the module is created, without a click or another call.
    writeFile(QStringLiteral("net.qml"), module("NET", R"(
    property var request: {
        var r = new XMLHttpRequest();
        r.onreadystatechange = function() { if (r.readyState === 4) console.log("answer " + r.status); };
        r.open("GET", ")" + url + R"(");
        r.send();
        return r;
    })"));
    {
        CDlgContestNew dlg(&m_owner);
        QCOMPARE(listed(dlg), QStringList({"NET"}));
    }
    // Long enough for a connection to a local server to arrive.
    QTest::qWait(300);
    QVERIFY(!server.hasPendingConnections());
    // Waits another 100 ms for a late connection, after the check for one that is already queued.
    QVERIFY(!server.waitForNewConnection(100));
    // The module's code did run, so the missing connection is not due to a module that was never
    // created.
    QCOMPARE(instantiations(), 1);
}

// Flags shown as radio buttons of one group exclude each other, and the last one set while loading
// stays: serial, ITU and CQ together leave CQ. Check boxes keep their values, even those in a
// hidden group.
void TstContestNew::customExclusiveGroups_data()
{
    QTest::addColumn<QJsonObject>("in");
    QTest::addColumn<QJsonObject>("out");
    QTest::newRow("CQ and DXCC: DXCC") << QJsonObject {{"suggestCQ", true}, {"suggestDXCC", true}}
                                       << QJsonObject {{"suggestDXCC", true}};
    QTest::newRow("none set: unchanged") << QJsonObject {{"dupeBand", true}, {"multPrefix", true}}
                                         << QJsonObject {{"dupeBand", true}, {"multPrefix", true}};
    QTest::newRow("serial ITU CQ: CQ") << QJsonObject {{"grabSerial", true}, {"grabITU", true}, {"grabCQ", true}}
                                       << QJsonObject {{"grabCQ", true}};
    QTest::newRow("hidden check boxes kept")
        << QJsonObject {{"grabNumber", true}, {"grabTime", true}, {"grabDomain", true}, {"grabSerial", true}}
        << QJsonObject {{"grabNumber", true}, {"grabTime", true}, {"grabDomain", true}, {"grabSerial", true}};
    QTest::newRow("all mult and dupe") << QJsonObject {{"dupeMode", true},
                                                       {"multBand", true},
                                                       {"multMode", true},
                                                       {"multCountry", true},
                                                       {"suggestNumber", true}}
                                       << QJsonObject {{"dupeMode", true},
                                                       {"multBand", true},
                                                       {"multMode", true},
                                                       {"multCountry", true},
                                                       {"suggestNumber", true}};
}

void TstContestNew::customExclusiveGroups()
{
    QFETCH(QJsonObject, in);
    QFETCH(QJsonObject, out);
    CUserDefined rules;
    rules.fromJson(in);
    CDlgCustomContest dlg(rules, &m_owner);
    // OK is clicked with no other input, so a difference between in and out comes from loading the
    // rules into the widgets and reading them back.
    child<QDialogButtonBox>(&dlg, "buttonBox")->button(QDialogButtonBox::Ok)->click();
    QCOMPARE(dlg.result(), int(QDialog::Accepted));
    // The expected flags go through a record too, so that both sides hold the defaults for keys
    // the row does not name.
    CUserDefined expected;
    expected.fromJson(out);
    QCOMPARE(dlg.rules().toJson(), expected.toJson());
}

void TstContestNew::customBandsAndModesInListOrder()
{
    const QList<BandRecord> saved = activeBandsList;
    using clustertest::bandRow;
    // The dialog takes its bands from this global list, so it is replaced before the dialog is
    // made. 80m occurs twice, and the five rows must give four list entries.
    activeBandsList = {bandRow("160m", "ALL", 1810, 2000), bandRow("80m", "CW", 3500, 3600),
                       bandRow("80m", "ALL", 3500, 3800), bandRow("40m", "ALL", 7000, 7200),
                       bandRow("20m", "ALL", 14000, 14350)};
    CUserDefined rules;
    rules.bands = QStringLiteral("20m;6m;80m;");
    rules.modes = QStringLiteral("RTTY;NOMODE;CW");
    CDlgCustomContest dlg(rules, &m_owner);
    auto *pBands = child<QListWidget>(&dlg, "listBand");
    QCOMPARE(pBands->count(), 4);
    QCOMPARE(pBands->item(1)->text(), QStringLiteral("80m"));
    // The check marks carry the selection, so an entry that cannot be checked by the operator
    // would be useless.
    QVERIFY(pBands->item(1)->flags() & Qt::ItemIsUserCheckable);
    auto *pModes = child<QListWidget>(&dlg, "listMode");
    QCOMPARE(pModes->count(), adifModeTable().size());
    QCOMPARE(pModes->item(0)->text(), adifModeTable().firstKey());
    // The operator adds 40m.
    pBands->item(2)->setCheckState(Qt::Checked);
    child<QDialogButtonBox>(&dlg, "buttonBox")->button(QDialogButtonBox::Ok)->click();
    activeBandsList = saved;
    // "20m;6m;80m;" plus 40m comes back in list order and without a final semicolon; 6m is not in
    // the band plan and is dropped.
    QCOMPARE(dlg.rules().bands, QStringLiteral("80m;40m;20m"));
    // NOMODE is unknown and dropped, and CW precedes RTTY because the order is that of the mode
    // table, not of the input.
    QCOMPARE(dlg.rules().modes, QStringLiteral("CW;RTTY"));
}

void TstContestNew::customHintFileCancelledEmpties()
{
    CUserDefined rules;
    rules.suggestHintsIn = QStringLiteral("/old/states.lst");
    CDlgCustomContest dlg(rules, &m_owner);
    auto *pEdit = child<QLineEdit>(&dlg, "editHintsIn");
    QCOMPARE(pEdit->text(), rules.suggestHintsIn);
    // A single answer is queued. The first click uses it up, and the second finds the queue empty,
    // which counts as cancelling the file dialog.
    m_pPrompt->m_qFiles.enqueue(QStringLiteral("/new/cantons.lst"));
    child<QPushButton>(&dlg, "buttonDomainIn")->click();
    QCOMPARE(pEdit->text(), QStringLiteral("/new/cantons.lst"));
    QCOMPARE(m_pPrompt->m_lEntries.last().stTitle, QStringLiteral("List of states, counties, cantons, etc."));
    QCOMPARE(m_pPrompt->m_lEntries.last().stText, userDataDir());
    QCOMPARE(m_pPrompt->m_lEntries.last().stFilter, QStringLiteral("List files (*.lst);;All files (*.*)"));
    child<QPushButton>(&dlg, "buttonDomainIn")->click(); // cancelled
    // Cancelling clears the path instead of keeping it; it is how the operator gets rid of a hint
    // file.
    QCOMPARE(pEdit->text(), QString());
    child<QDialogButtonBox>(&dlg, "buttonBox")->button(QDialogButtonBox::Ok)->click();
    QCOMPARE(dlg.rules().suggestHintsIn, QString());
}

void TstContestNew::customAutoIncDisablesTheNumber()
{
    CUserDefined rules;
    rules.nrSent = QStringLiteral("001");
    CDlgCustomContest dlg(rules, &m_owner);
    auto *pNr = child<QLineEdit>(&dlg, "editNRSent");
    QVERIFY(pNr->isEnabled());
    child<QCheckBox>(&dlg, "checkBoxAutoInc")->click();
    QVERIFY(!pNr->isEnabled());
    // setText() works on a disabled field as well, and the value must still be saved: disabling is
    // for the operator's input, not a sign that the number is unused.
    pNr->setText(QStringLiteral("100"));
    child<QDialogButtonBox>(&dlg, "buttonBox")->button(QDialogButtonBox::Ok)->click();
    QVERIFY(dlg.rules().autoInc);
    QCOMPARE(dlg.rules().nrSent, QStringLiteral("100"));

    rules.autoInc = true;
    CDlgCustomContest again(rules, &m_owner);
    // The state has to be right from construction, not just after a click on the check box.
    QVERIFY(!child<QLineEdit>(&again, "editNRSent")->isEnabled());
    child<QCheckBox>(&again, "checkBoxAutoInc")->click();
    QVERIFY(child<QLineEdit>(&again, "editNRSent")->isEnabled());
}

void TstContestNew::customAutoGrabHiddenCancelKeeps()
{
    CUserDefined rules;
    rules.grabNumber = true;
    rules.multCountry = true;
    CDlgCustomContest dlg(rules, &m_owner);
    QCOMPARE(dlg.windowTitle(), QStringLiteral("Custom contest"));
    // The dialog is not shown in this test, so isVisible() would be false for both groups.
    // isVisibleTo() tells whether a group would appear once the dialog is shown.
    QVERIFY(!child<QGroupBox>(&dlg, "groupAutoGrab")->isVisibleTo(&dlg));
    QVERIFY(child<QGroupBox>(&dlg, "groupMult")->isVisibleTo(&dlg));
    // The grab-number rule applies from the first change on.
    auto *pSerial = child<QRadioButton>(&dlg, "grabSerial");
    QVERIFY(pSerial->isEnabled());
    // The box is loaded as checked, so checking it again would emit no change. It is cleared first
    // to make the second call a real one.
    child<QCheckBox>(&dlg, "grabNumber")->setChecked(false);
    child<QCheckBox>(&dlg, "grabNumber")->setChecked(true);
    QVERIFY(!pSerial->isEnabled());
    child<QCheckBox>(&dlg, "multCountry")->click();
    child<QRadioButton>(&dlg, "suggestITU")->click();
    child<QDialogButtonBox>(&dlg, "buttonBox")->button(QDialogButtonBox::Cancel)->click();
    QCOMPARE(dlg.result(), int(QDialog::Rejected));
    // The clicks above changed only widgets; after Cancel rules() still returns what the
    // constructor was given.
    QCOMPARE(dlg.rules().toJson(), rules.toJson());
}

// The dialogs are widgets, so a full application object is needed here, not the core one.
QTEST_MAIN(TstContestNew)
#include "tst_contestnew.moc"
