// The Cabrillo header dialog: its form, its remembered fields and the files
// it writes through the log's Cabrillo export.

#include "../common/messagerecorder.h"
#include "../common/testdirs.h"
#include "../common/typingprompt.h"
#include "../logbook/logtesthelpers.h"

#include "config/personaldata.h"
#include "config/settings.h"
#include "contest/cabrillodlg.h"
#include "country/dxccdatabase.h"
#include "logbook/hamlog.h"
#include "logbook/logdb.h"
#include "platform/folders.h"
#include "platform/scriptedprompt.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QTextEdit>
#include <QtTest>

using namespace logtest;
using kovatest::MessageRecorder;

namespace {

// Country file that initTestCase() loads into the country tables before the log is opened. Without
// it the whole run stops there with a message that names the missing package.
const char kDebianCty[] = "/usr/share/hamradio-files/cty.dat";

// The loop condition tests the pointer first, so a combo box that is not found gives an empty list
// and the comparison in the test fails instead of crashing.
QStringList items(const CabrilloDlg &dlg, const char *szName)
{
    auto *p = dlg.findChild<QComboBox *>(QLatin1String(szName));
    QStringList l;
    for (int i = 0; p && i < p->count(); ++i)
        l << p->itemText(i);
    return l;
}

QString current(const CabrilloDlg &dlg, const char *szName)
{
    auto *p = dlg.findChild<QComboBox *>(QLatin1String(szName));
    return p ? p->currentText() : QStringLiteral("<none>");
}

QString line(const CabrilloDlg &dlg, const char *szName)
{
    auto *p = dlg.findChild<QLineEdit *>(QLatin1String(szName));
    return p ? p->text() : QStringLiteral("<none>");
}

// The button must exist under this name, which form() checks. The two radio buttons stand for one
// answer, so reading the Yes button is enough.
bool yes(const CabrilloDlg &dlg)
{
    return dlg.findChild<QRadioButton *>(QStringLiteral("radioButtonYes"))->isChecked();
}

QByteArray readBytes(const QString &stPath)
{
    QFile f(stPath);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<none>");
}

// Puts a prepared file where the dialog looks for its remembered fields. It has to be called
// before the dialog is constructed, because the tests read the loaded values right after
// construction.
void writeSettingsFile(const QByteArray &data)
{
    // Opening a file for writing creates the file but not its folder, so the folder has to be
    // there first.
    QDir().mkpath(cabrilloDir());
    QFile f(CabrilloDlg::settingsFile());
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(data);
}

// The contest settings handed to the dialog by most tests. LOW is the second item of the power
// list, so a dialog that ignored the definition would show HIGH and be noticed.
SContestSettings definition()
{
    SContestSettings c;
    c.setYourCall(QStringLiteral("DL0KOV"));
    c.setMyName(QStringLiteral("Jan"));
    c.setMyLocator(QStringLiteral("JO62QM"));
    c.setTransiverPower(QStringLiteral("LOW"));
    return c;
}

// The QSOs of the golden files: the frequencies, modes, exchanges and
// transmitter numbers the export must tell apart.
QList<QsoData> goldenQsos()
{
    struct Row
    {
        const char *szCall;
        const char *szTime;
        const char *szMode;
        uint uiFq;
        const char *szSent;
        const char *szRcvd;
        const char *szCustom;
    };
    // The times ascend, so the export sorted by UTC keeps the order of the rows. Changing a row
    // changes the expected text of all eight golden files. unwritableTarget() takes the first row
    // and stateAskedOnce() the first three, so the order matters to them as well.
    const Row kRows[] = {
        {"OK1ABC", "2024-03-02T09:05:41", "CW", 14025000, "599 15", "017", "TX:2"},
        {"SP9XYZ", "2024-03-02T09:07:00", "USB", 7025000, "7", "12 1405", "TX:2 note"},
        {"LZ1AAA", "2024-03-02T09:09:00", "LSB", 144300000, "001", "5", ""},
        {"YU1BBB", "2024-03-02T09:11:00", "RTTY", 432100000, "002 1211", "123 NY", ""},
        {"HA5CCC", "2024-03-02T09:13:00", "PSK31", 1296000000, "003", "16", "TX:1"},
        {"S51DDD", "2024-03-02T09:15:00", "OLIVIA", 14080000, "004", "7 0915", ""},
        {"9A1EEE", "2024-03-02T09:17:00", "FT8", 21074000, "5", "1", ""},
    };
    QList<QsoData> l;
    for (const Row &r : kRows) {
        QsoData q = makeQso(QLatin1String(r.szCall), utc(r.szTime), QLatin1String(r.szMode), r.uiFq);
        q.stExchgSent = QLatin1String(r.szSent);
        q.stExchgRcvd = QLatin1String(r.szRcvd);
        q.stCustom = QLatin1String(r.szCustom);
        // These three fields are the same in every QSO, so what differs between two exported lines
        // comes from the table above.
        q.stName = QStringLiteral("Petr");
        q.stState = QStringLiteral("ON");
        q.stInfo = QStringLiteral("OK1-12345-SWL");
        l << q;
    }
    return l;
}

} // namespace

// Qt Test runs the slots in the order of their declaration and calls a slot once for each row of
// its _data function, with init() and cleanup() around every row. The log is opened once for the
// whole run; its contents, the remembered fields and the prompt are renewed for each row.
class TstCabrilloDlg : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void form();
    void lists();
    void initialValues_data();
    void initialValues();
    void settingsFile_data();
    void settingsFile();
    void brokenSettingsFile_data();
    void brokenSettingsFile();
    void goldenFiles_data();
    void goldenFiles();
    void unwritableTarget();
    void stateAskedOnce_data();
    void stateAskedOnce();

private:
    void addQsos(const QList<QsoData> &qsos);

    // Stays open from initTestCase() to the end. Its folder also holds the settings file and the
    // exported files.
    TempLog m_log;
    // Answers the questions that the dialog and the export put to the operator. It is created in
    // init() and deleted in cleanup(), and is null from the moment stateAskedOnce() replaces it
    // with its own prompt.
    ScriptedUserPrompt *m_pPrompt = nullptr;
};

void TstCabrilloDlg::initTestCase()
{
    quietLogbookLog();
    // With a fixed version, any output that carries it stays the same when the program's own
    // version moves on.
    QCoreApplication::setApplicationVersion(QStringLiteral("4.0.0"));
    QVERIFY2(QFile::exists(QLatin1String(kDebianCty)), "hamradio-files is missing (scripts/install-deps)");
    clearDxccTables();
    CDxccDatabase db;
    QVERIFY(db.loadCtyFile(QLatin1String(kDebianCty)));
    QVERIFY(m_log.open());
    // The settings are redirected into the log's folder, so that values such as the personal data
    // of initialValues() do not land in the user's own settings.
    setSettingsFile(m_log.dir.filePath(QStringLiteral("Kova4.ini")));
}

// goldenFiles() inserts the same seven QSOs for each of its eight rows and requires every
// insertion to succeed, which needs a log emptied in between.
void TstCabrilloDlg::init()
{
    QVERIFY(m_log.reset());
    // The dialog saves its fields even after Cancel, so a file left by one test would replace the
    // initial values that the next one expects.
    QFile::remove(CabrilloDlg::settingsFile());
    m_pPrompt = new ScriptedUserPrompt;
}

// Also runs after a failed test. Deleting a null pointer does nothing, so a test may have removed
// the prompt itself.
void TstCabrilloDlg::cleanup()
{
    delete m_pPrompt;
    m_pPrompt = nullptr;
}

// insertQsoIfNew() must report success for every QSO, so a duplicate in the list fails the test. A
// failing QVERIFY leaves this helper only; the calling test goes on but is already marked as
// failed.
void TstCabrilloDlg::addQsos(const QList<QsoData> &qsos)
{
    for (QsoData q : qsos) {
        CLogDb db;
        QVERIFY(db.insertQsoIfNew(q));
    }
}

void TstCabrilloDlg::form()
{
    MessageRecorder recorder;
    CabrilloDlg dlg(definition());
    QCOMPARE(dlg.windowTitle(), QStringLiteral("Cabrillo"));
    QCOMPARE(dlg.size(), QSize(557, 767));
    const char *const kOrder[] = {
        "lineEditCall",   "lineEditLocation",    "comboBoxContest",  "comboBoxFormat",  "lineEditSntName",
        "lineEditDomain", "comboBoxAssisted",    "comboBoxOperator", "comboBoxBand",    "comboBoxStation",
        "comboBoxMode",   "comboBoxTransmitter", "comboBoxPower",    "comboBoxOverlay", "comboBoxTime",
        "radioButtonYes", "radioButtonNo",       "spinBoxScore",     "lineEditName",    "textEditAddress",
        "lineEditEmail",  "lineEditOperators",   "lineEditClub",     "textEditSoapBox",
    };
    // The fields follow each other in the focus chain in this order.
    QSet<QWidget *> fields;
    // The first pass collects the pointers of all fields, because the walk below needs the
    // complete set to tell fields from other widgets. A missing field fails with its own name.
    for (const char *sz : kOrder) {
        auto *p = dlg.findChild<QWidget *>(QLatin1String(sz));
        QVERIFY2(p, sz);
        fields.insert(p);
    }
    // From each field the walk follows the focus chain to the next widget that is in the set,
    // passing labels, buttons and inner parts of compound widgets. Starting at lineEditCall, the
    // first field met must be lineEditLocation. The chain is circular, so the inner loop ends on
    // the starting field at the latest.
    QWidget *pPrev = nullptr;
    for (const char *sz : kOrder) {
        if (pPrev) {
            QWidget *pNext = pPrev->nextInFocusChain();
            while (!fields.contains(pNext))
                pNext = pNext->nextInFocusChain();
            QCOMPARE(pNext->objectName(), QLatin1String(sz));
        }
        pPrev = dlg.findChild<QWidget *>(QLatin1String(sz));
    }
    // In a combo box that is not editable, setCurrentText() selects a matching item or changes
    // nothing. That is why an unknown format or power leaves the present choice in place.
    for (auto *p : dlg.findChildren<QComboBox *>())
        QVERIFY2(!p->isEditable(), qPrintable(p->objectName()));
    auto *pScore = dlg.findChild<QSpinBox *>(QStringLiteral("spinBoxScore"));
    // A spin box stops at 99 unless told otherwise and cuts larger values to its maximum, so the
    // 4711 of settingsFile() would come back as 99 without this limit.
    QCOMPARE(pScore->maximum(), 999999999);
    // Call and location are upper-cased as they are typed.
    auto *pCall = dlg.findChild<QLineEdit *>(QStringLiteral("lineEditCall"));
    // The field already holds DL0KOV from the definition, and the typed letters would be added to
    // it.
    pCall->clear();
    QTest::keyClicks(pCall, QStringLiteral("dl1abc"));
    QCOMPARE(pCall->text(), QStringLiteral("DL1ABC"));
    auto *pLocation = dlg.findChild<QLineEdit *>(QStringLiteral("lineEditLocation"));
    pLocation->clear();
    QTest::keyClicks(pLocation, QStringLiteral("jo62"));
    QCOMPARE(pLocation->text(), QStringLiteral("JO62"));
    // The button box answers the dialog.
    dlg.findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"))->button(QDialogButtonBox::Cancel)->click();
    QCOMPARE(dlg.result(), int(QDialog::Rejected));
    // The dialog is not shown, so both clicks can be tried on the same object: each one just sets
    // a new result over the previous one.
    dlg.findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"))->button(QDialogButtonBox::Ok)->click();
    QCOMPARE(dlg.result(), int(QDialog::Accepted));
}

// Pins the texts and their order. The order counts because goldenFiles() and stateAskedOnce()
// choose the format by its index, and because the remembered fields are stored as item texts.
void TstCabrilloDlg::lists()
{
    MessageRecorder recorder;
    CabrilloDlg dlg(definition());
    const QStringList contests = items(dlg, "comboBoxContest");
    QCOMPARE(contests.size(), 35);
    QCOMPARE(contests.first(), QStringLiteral("ARRL-10"));
    // Counted from 0, these are the items 19 to 21. A contest inserted further up shifts them and
    // fails here.
    QCOMPARE(contests.mid(19, 3), QStringList({"CQ-WW-CW", "CQ-WW-RTTY", "CQ-WW-SSB"}));
    QCOMPARE(contests.last(), QStringLiteral("UR-DX-DIGI"));
    // The eight texts have the indexes 0 to 7, the same numbers that name the golden files. Index
    // 3, CQ/RJ WW RTTY, is the format that asks for the state.
    QCOMPARE(items(dlg, "comboBoxFormat"),
             QStringList({"Simple (RST & exch number)", "NAQP (name & domain)", "NA Sprint (nr & name & domain)",
                          "CQ/RJ WW RTTY", "BARTG Sprint (no RST)", "BARTG RTTY (with time)", "DIGIFEST, UR-DX-DIGI",
                          "SWL"}));
    QCOMPARE(items(dlg, "comboBoxOperator"), QStringList({"SINGLE-OP", "MULTI-OP", "CHECKLOG"}));
    QCOMPARE(items(dlg, "comboBoxBand"), QStringList({"ALL", "160M", "80M", "40M", "20M", "15M", "10M", "LIMITED"}));
    QCOMPARE(items(dlg, "comboBoxPower"), QStringList({"HIGH", "LOW", "QRP"}));
    QCOMPARE(items(dlg, "comboBoxMode"), QStringList({"CW", "FM", "MIXED", "RTTY", "SSB"}));
    QCOMPARE(items(dlg, "comboBoxAssisted"), QStringList({"ASSISTED", "NON-ASSISTED"}));
    QCOMPARE(items(dlg, "comboBoxStation").size(), 9);
    QCOMPARE(items(dlg, "comboBoxStation").last(), QStringLiteral("SCHOOL"));
    QCOMPARE(items(dlg, "comboBoxTime"), QStringList({"6-HOURS", "12-HOURS", "24-HOURS"}));
    QCOMPARE(items(dlg, "comboBoxTransmitter"), QStringList({"ONE", "TWO", "LIMITED", "UNLIMITED", "SWL"}));
    QCOMPARE(items(dlg, "comboBoxOverlay"), QStringList({"CLASSIC", "ROOKIE", "TB-WIRES", "NOVICE-TECH", "OVER-50"}));
}

void TstCabrilloDlg::initialValues_data()
{
    QTest::addColumn<bool>("fromDefinition");
    QTest::addColumn<QString>("call");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("locator");
    QTest::addColumn<QString>("power");
    QTest::newRow("definition") << true << "DL0KOV"
                                << "Jan"
                                << "JO62QM"
                                << "LOW";
    // The personal data of the test hold a call and a name but no locator, so the location stays
    // empty. HIGH is the first item of the power list, which remains because the given power
    // matches no item.
    QTest::newRow("personal data") << false << "DL1PD"
                                   << "Pavel"
                                   << ""
                                   << "HIGH";
}

void TstCabrilloDlg::initialValues()
{
    QFETCH(bool, fromDefinition);
    QFETCH(QString, call);
    QFETCH(QString, name);
    QFETCH(QString, locator);
    QFETCH(QString, power);
    {
        // The block ends this object before the dialog is made, so the dialog can get the values
        // only from where the object stored them. They are set for the first row too, which shows
        // that the definition goes before them.
        PersonalData personal;
        personal.call = QStringLiteral("DL1PD");
        personal.name = QStringLiteral("Pavel");
    }
    MessageRecorder recorder;
    SContestSettings contest = fromDefinition ? definition() : SContestSettings();
    if (!fromDefinition)
        contest.setTransiverPower(QStringLiteral("100W")); // no such item: the first stays
    CabrilloDlg dlg(contest);
    QCOMPARE(line(dlg, "lineEditCall"), call);
    QCOMPARE(line(dlg, "lineEditName"), name);
    QCOMPARE(line(dlg, "lineEditLocation"), locator);
    QCOMPARE(current(dlg, "comboBoxPower"), power);
    QVERIFY(yes(dlg));
    // These two lists do not start on their first item: NON-ASSISTED is the second of two and
    // OVER-50 the last of five. The contest, format, band and time checked below start at index 0.
    QCOMPARE(current(dlg, "comboBoxAssisted"), QStringLiteral("NON-ASSISTED"));
    QCOMPARE(current(dlg, "comboBoxOverlay"), QStringLiteral("OVER-50"));
    QCOMPARE(current(dlg, "comboBoxContest"), QStringLiteral("ARRL-10"));
    QCOMPARE(current(dlg, "comboBoxFormat"), QStringLiteral("Simple (RST & exch number)"));
    QCOMPARE(current(dlg, "comboBoxBand"), QStringLiteral("ALL"));
    QCOMPARE(current(dlg, "comboBoxTime"), QStringLiteral("6-HOURS"));
    QCOMPARE(dlg.findChild<QSpinBox *>(QStringLiteral("spinBoxScore"))->value(), 0);
}

void TstCabrilloDlg::settingsFile_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("call");
    QTest::addColumn<bool>("certificate");
    QTest::addColumn<QString>("format");
    QTest::newRow("certificate NO") << QByteArray(R"({"Call": "DL2XX", "Certificate": "NO", "Format": "SWL"})")
                                    << "DL2XX" << false << "SWL";
    // The definition has the call DL0KOV, yet once a readable file exists its missing key empties
    // the field. The unknown format matches no item, so the list stays on its first one.
    QTest::newRow("no Call: empty despite the definition")
        << QByteArray(R"({"Certificate": "YES", "Format": "no such format"})") << "" << true
        << "Simple (RST & exch number)";
    // The text is compared with regard to case: "yes" does not count as YES and gives No.
    QTest::newRow("certificate other text: NO")
        << QByteArray(R"({"Call": "DL2XX", "Certificate": "yes"})") << "DL2XX" << false << "Simple (RST & exch number)";
}

// Runs a full round: a prepared file is loaded, fields are changed, the dialog is cancelled, the
// saved file is read as JSON and a second dialog loads it. A missing key empties a text field but
// leaves a combo box as the definition set it, which is why the name is gone while the power is
// still LOW.
void TstCabrilloDlg::settingsFile()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, call);
    QFETCH(bool, certificate);
    QFETCH(QString, format);
    writeSettingsFile(file);
    MessageRecorder recorder;
    {
        // The block destroys the dialog before the file is read, so the check holds whether it
        // saves on closing or on destruction.
        CabrilloDlg dlg(definition());
        QCOMPARE(line(dlg, "lineEditCall"), call);
        QCOMPARE(line(dlg, "lineEditName"), QString()); // a missing key empties
        QCOMPARE(yes(dlg), certificate);
        QCOMPARE(current(dlg, "comboBoxFormat"), format);
        QCOMPARE(current(dlg, "comboBoxPower"), QStringLiteral("LOW")); // kept: no key
        dlg.findChild<QLineEdit *>(QStringLiteral("lineEditClub"))->setText(QStringLiteral("Club ü"));
        dlg.findChild<QTextEdit *>(QStringLiteral("textEditAddress"))->setPlainText(QStringLiteral("Street 1\nTown"));
        dlg.findChild<QSpinBox *>(QStringLiteral("spinBoxScore"))->setValue(4711);
        dlg.reject(); // saved after Cancel as well
    }
    const QByteArray saved = readBytes(CabrilloDlg::settingsFile());
    QVERIFY(saved.contains("\n    \"")); // indented
    const QJsonObject o = QJsonDocument::fromJson(saved).object();
    // The form has 24 input widgets, listed in form(). The two radio buttons share the key
    // Certificate, which leaves 23 keys. Counting them also catches a missing key that toString()
    // would pass off as an empty text.
    QCOMPARE(o.size(), 23);
    QCOMPARE(o.value(QStringLiteral("Call")).toString(), call);
    QCOMPARE(o.value(QStringLiteral("Club")).toString(), QStringLiteral("Club ü"));
    QCOMPARE(o.value(QStringLiteral("Address")).toString(), QStringLiteral("Street 1\nTown"));
    // The score is stored as a string. A JSON number would give an empty text here, since
    // toString() does not convert.
    QCOMPARE(o.value(QStringLiteral("Score")).toString(), QStringLiteral("4711"));
    // What is saved is the item shown, so "no such format" from the loaded file has been replaced
    // by the text of the first item.
    QCOMPARE(o.value(QStringLiteral("Format")).toString(), format);
    QCOMPARE(o.value(QStringLiteral("Certificate")).toString(),
             certificate ? QStringLiteral("YES") : QStringLiteral("NO"));
    QVERIFY(!QFile::exists(QStringLiteral("cabrilloSettings.json"))); // never the working folder
    // The next opening shows what was saved.
    CabrilloDlg again(definition());
    QCOMPARE(line(again, "lineEditClub"), QStringLiteral("Club ü"));
    QCOMPARE(again.findChild<QTextEdit *>(QStringLiteral("textEditAddress"))->toPlainText(),
             QStringLiteral("Street 1\nTown"));
    QCOMPARE(again.findChild<QSpinBox *>(QStringLiteral("spinBoxScore"))->value(), 4711);
}

void TstCabrilloDlg::brokenSettingsFile_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<bool>("accept");
    // This text breaks off after the key and cannot be parsed. "[1, 2]" in the last row is valid
    // JSON but no object, and has to be handled in the same way.
    QTest::newRow("no JSON, cancelled") << QByteArray("{\"Call\": ") << false;
    QTest::newRow("no JSON, accepted") << QByteArray("{\"Call\": ") << true;
    QTest::newRow("an array, cancelled") << QByteArray("[1, 2]") << false;
}

// The initial values stay, with one warning; the file is rewritten on OK only.
void TstCabrilloDlg::brokenSettingsFile()
{
    QFETCH(QByteArray, file);
    QFETCH(bool, accept);
    writeSettingsFile(file);
    // Has to exist before the dialog, or a warning given during construction would go uncounted.
    MessageRecorder recorder;
    {
        CabrilloDlg dlg(definition());
        QCOMPARE(line(dlg, "lineEditCall"), QStringLiteral("DL0KOV"));
        QCOMPARE(line(dlg, "lineEditName"), QStringLiteral("Jan"));
        QVERIFY(yes(dlg));
        if (accept)
            dlg.accept();
        else
            dlg.reject();
    }
    int nWarnings = 0;
    // Each comparison adds 1 when it is true, so only warnings of the dialog's own category are
    // counted and other messages do not disturb the total.
    for (const auto &m : recorder.messages())
        nWarnings += m.eType == QtWarningMsg && m.stCategory == QLatin1String("kova.contest.cabrillo");
    QCOMPARE(nWarnings, 1);
    // After OK the file must be valid JSON again, with the initial call in it. After Cancel it
    // must still hold the same bytes as before, unlike a readable file, which is saved on Cancel
    // too.
    const QByteArray now = readBytes(CabrilloDlg::settingsFile());
    if (accept)
        QCOMPARE(QJsonDocument::fromJson(now).object().value(QStringLiteral("Call")).toString(),
                 QStringLiteral("DL0KOV"));
    else
        QCOMPARE(now, file);
}

void TstCabrilloDlg::goldenFiles_data()
{
    QTest::addColumn<int>("format");
    // The number is both the index in the format list and the number in the golden file's name. A
    // ninth format needs a higher limit here and a file of its own.
    for (int i = 0; i < 8; ++i)
        QTest::addRow("format %d", i) << i;
}

// OK with a scripted file choice writes a file equal to the golden file of
// the format, through the log's Cabrillo export.
void TstCabrilloDlg::goldenFiles()
{
    QFETCH(int, format);
    addQsos(goldenQsos());
    MessageRecorder recorder;
    CabrilloDlg dlg(definition());
    dlg.findChild<QComboBox *>(QStringLiteral("comboBoxFormat"))->setCurrentIndex(format);
    dlg.findChild<QComboBox *>(QStringLiteral("comboBoxContest"))->setCurrentText(QStringLiteral("CQ-WW-RTTY"));
    dlg.findChild<QLineEdit *>(QStringLiteral("lineEditSntName"))->setText(QStringLiteral("Jan"));
    dlg.findChild<QLineEdit *>(QStringLiteral("lineEditDomain"))->setText(QStringLiteral("ba"));
    dlg.findChild<QLineEdit *>(QStringLiteral("lineEditEmail"))->setText(QStringLiteral("jan@example.org"));
    // The line break and the blanks around Town are there on purpose: the golden files fix how an
    // address of several lines is written.
    dlg.findChild<QTextEdit *>(QStringLiteral("textEditAddress"))->setPlainText(QStringLiteral("Street 1\n  Town  "));
    dlg.findChild<QTextEdit *>(QStringLiteral("textEditSoapBox"))->setPlainText(QStringLiteral("Fine conditions"));
    // The name is given without an extension. The result is read from out.cbr below, so the export
    // has to add it.
    const QString stFile = m_log.dir.filePath(QStringLiteral("out"));
    // The answers are queued before the export asks: the first accepts the dialog, the second is
    // the chosen file.
    m_pPrompt->m_qDialogs.enqueue(true);
    m_pPrompt->m_qFiles.enqueue(stFile);
    CHamLog log;
    QVERIFY(log.exportCabrillo(QStringLiteral("sortby=UTC ASC"), dlg, -1, QStringLiteral("DL9OWN")));
    QCOMPARE(m_pPrompt->count(QStringLiteral("dialog")), 1);
    QCOMPARE(m_pPrompt->count(QStringLiteral("warning")), 0);
    const QString stGolden = testdirs::testData("/cabrillo/format%1.cbr").arg(format);
    const QByteArray written = readBytes(stFile + QStringLiteral(".cbr"));
    // Both sides are turned into strings so that a failure shows readable text.
    QCOMPARE(QString::fromUtf8(written), QString::fromUtf8(readBytes(stGolden)));
}

void TstCabrilloDlg::unwritableTarget()
{
    addQsos(goldenQsos().mid(0, 1));
    MessageRecorder recorder;
    CabrilloDlg dlg(definition());
    // The parent folders do not exist, so the file cannot be created even by a user whom file
    // permissions would not stop.
    const QString stFile = m_log.dir.filePath(QStringLiteral("no/such/folder/x.cbr"));
    QVERIFY(!dlg.exportCabrillo(stFile, QString()));
    QCOMPARE(m_pPrompt->count(QStringLiteral("warning")), 1);
    // The warning has to be the first thing the prompt recorded; nothing else may be asked before
    // it.
    QCOMPARE(m_pPrompt->m_lEntries.first().stTitle, QStringLiteral("Error"));
    QCOMPARE(m_pPrompt->m_lEntries.first().stText, QStringLiteral("Can't open/create file \"%1\"").arg(stFile));
    QVERIFY(!QFile::exists(stFile));
}

void TstCabrilloDlg::stateAskedOnce_data()
{
    QTest::addColumn<QString>("call");
    QTest::addColumn<bool>("accept");
    QTest::addColumn<int>("asked");
    QTest::addColumn<QString>("state"); // the own-state column of every line
    // The state is compared as three characters, so two letters are followed by a blank. After a
    // cancelled question, and for a call that is not asked, the column holds DX.
    QTest::newRow("K call, answered") << "K1ABC" << true << 1 << "MA ";
    QTest::newRow("VE call, cancelled") << "VE3ABC" << false << 1 << "DX ";
    QTest::newRow("DL call: not asked") << "DL0KOV" << true << 0 << "DX ";
}

// Three QSOs in the CQ/RJ WW RTTY format from a K call: the state is asked
// once, with the input dialog, and serves every line.
void TstCabrilloDlg::stateAskedOnce()
{
    QFETCH(QString, call);
    QFETCH(bool, accept);
    QFETCH(int, asked);
    QFETCH(QString, state);
    QList<QsoData> qsos = goldenQsos().mid(0, 3);
    // All three QSOs get the same short sent exchange, so the lines do not depend on the differing
    // texts of the golden rows.
    for (QsoData &q : qsos)
        q.stExchgSent = QStringLiteral("5");
    addQsos(qsos);
    // The scripted prompt goes before the typing prompt takes its place. Setting the pointer to
    // null keeps cleanup() from deleting it a second time.
    delete m_pPrompt;
    m_pPrompt = nullptr;
    TypingPrompt prompt;
    QStringList lAsked;
    // Runs for each dialog the prompt is given, so the length of lAsked is the number of
    // questions. It types in lower case, expects upper case and then answers as the row says. In
    // the cancelled row MA has been typed as well, and the DX in the lines shows that the entry
    // was dropped.
    prompt.m_fnDialog = [&](QDialog *pDlg) {
        lAsked << pDlg->windowTitle() + QLatin1Char('|') + pDlg->findChild<QLabel *>()->text();
        auto *pEdit = pDlg->findChild<QLineEdit *>();
        QTest::keyClicks(pEdit, QStringLiteral("ma"));
        QCOMPARE(pEdit->text(), QStringLiteral("MA"));
        if (accept)
            pDlg->accept();
        else
            pDlg->reject();
    };
    MessageRecorder recorder;
    CabrilloDlg dlg(definition());
    // The call is changed in the form and not in the definition, so it is the form's call that
    // decides whether the state is asked.
    dlg.findChild<QLineEdit *>(QStringLiteral("lineEditCall"))->setText(call);
    dlg.findChild<QComboBox *>(QStringLiteral("comboBoxFormat"))->setCurrentIndex(3);
    const QString stFile = m_log.dir.filePath(QStringLiteral("state.cbr"));
    // The export must succeed in all rows, so cancelling the question for the state does not
    // cancel the export.
    QVERIFY(dlg.exportCabrillo(stFile, QStringLiteral("sortby=UTC ASC")));
    QCOMPARE(lAsked.size(), asked);
    if (asked)
        QCOMPARE(lAsked.first(), QStringLiteral("Input|Enter your state abbreviation"));
    const QStringList lines =
        QString::fromUtf8(readBytes(stFile)).split(QLatin1Char('\n')).filter(QStringLiteral("QSO: "));
    QCOMPARE(lines.size(), 3);
    // Takes the characters 51 to 53 of the line, counted from 0. For K1ABC they are "MA " in all
    // three lines although the question came once.
    for (const QString &st : lines)
        QCOMPARE(st.mid(51, 3), state);
}

// Creates the application object that widgets need and runs the slots. The class is declared in a
// source file, so its generated meta-object code has to be included below.
QTEST_MAIN(TstCabrilloDlg)
#include "tst_cabrillodlg.moc"
