/*
 * Checks the text the macro engine puts in place of a tag such as MYCALL, and the effects some
 * tags have on the log bar, the logbook lookups and the operator prompt. init() builds a new host,
 * manager and engine for each test function and data row, and fills in a station and a current
 * QSO. A test then changes the fake host, passes a tag to the engine, mostly through sub(), and
 * checks both the returned text and what the fakes recorded. Table-driven tests fetch their rows
 * from the matching _data() slot by column name, so both must use the same names.
 */
#include "../common/messagerecorder.h"
#include "app/widgets/selectnamedlg.h"
#include "fakemacrohost.h"
#include "logbook/bandplan.h"
#include "macros/macroengine.h"
#include "macros/macrosmanager.h"
#include "macrotestutil.h"
#include "platform/scriptedprompt.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

#include <memory>

namespace {

// Runs the name dialog as the operator would: reads what it shows, types
// the answer into its line and presses OK or Cancel.
class TypingPrompt : public UserPrompt
{
public:
    // The current instance is read in the initializer list, before the body installs this object.
    // In the other order m_pBefore would point at the object itself and the destructor could not
    // bring the earlier prompt back.
    TypingPrompt() : m_pBefore(instance()) { setInstance(this); }
    ~TypingPrompt() override { setInstance(m_pBefore); }
    void information(const QString &, const QString &) override {}
    void warning(const QString &, const QString &) override {}
    void critical(const QString &, const QString &) override {}
    bool question(const QString &, const QString &) override { return false; }
    QString getOpenFileName(const QString &, const QString &, const QString &) override { return QString(); }
    QString getSaveFileName(const QString &, const QString &, const QString &) override { return QString(); }
    QString getFileName(const QString &, const QString &, const QString &) override { return QString(); }

    // Not owned. It has to outlive this object, because the destructor installs it again.
    UserPrompt *m_pBefore;
    // stTyped and bOk are set by the test before the tag is substituted. The stShown strings are
    // filled by runDialog() and hold what the latest dialog displayed.
    QString stTyped;
    bool bOk = true;
    QString stShownTitle, stShownLabel, stShownText;
    // Drives the dialog with synthetic events instead of a nested event loop, so the call returns
    // as soon as the button has been clicked. A dialog of another type counts as cancelled and
    // leaves the recorded strings alone.
    bool runDialog(QObject *pDialog) override
    {
        auto *pDlg = qobject_cast<SelectNameDlg *>(pDialog);
        if (!pDlg)
            return false;
        pDlg->show();
        auto *pEdit = pDlg->findChild<QLineEdit *>();
        // Title, label and text are copied before the typing starts; afterwards the line would
        // hold the answer and the proposed value could no longer be checked.
        stShownTitle = pDlg->windowTitle();
        stShownLabel = pDlg->findChild<QLabel *>(QStringLiteral("label"))->text();
        stShownText = pEdit->text();
        // With the proposed text selected, the first key replaces it. Otherwise typing 569 into a
        // line that holds 599 would leave a mixture of both.
        pEdit->selectAll();
        QTest::keyClicks(pEdit, stTyped);
        auto *pBox = pDlg->findChild<QDialogButtonBox *>();
        QTest::mouseClick(pBox->button(bOk ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel), Qt::LeftButton);
        return pDlg->result() == QDialog::Accepted;
    }
};

// The engine rewrites its argument in place, so the tag is copied first and the copy is returned.
// The bool result is dropped here: an unrecognised tag comes back unchanged, while a recognised
// one without a value comes back empty.
QString sub(CMacroEngine &engine, const QString &stTag)
{
    QString st = stTag;
    engine.substituteMacroVariable(st);
    return st;
}

} // namespace

class TstMacroVariables : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();
    void plainValues_data();
    void plainValues();
    void notAVariable();
    void grabbedCalls();
    void contestCalls();
    void earlierQsos();
    void greeting_data();
    void greeting();
    void counters();
    void clock();
    void reportsAndCutNumbers();
    void prompts_data();
    void prompts();
    void promptThroughTheNameDialog();
    void workedBeforeMacro();
    void waveAndSaveWav();

private:
    std::unique_ptr<kovatest::MessageRecorder> m_pRecorder;
    // The engine is constructed from the manager and the host, so both are declared before it.
    // Members are destroyed in reverse order, which lets the engine go first.
    std::unique_ptr<FakeMacroHost> m_pHost;
    std::unique_ptr<CMacrosManager> m_pManager;
    std::unique_ptr<CMacroEngine> m_pEngine;
    std::unique_ptr<ScriptedUserPrompt> m_pPrompt;
};

void TstMacroVariables::initTestCase()
{
    m_pRecorder = std::make_unique<kovatest::MessageRecorder>();
    // The VER row in plainValues_data() expects exactly this version after "Kova4-".
    QCoreApplication::setApplicationVersion(QStringLiteral("4.2.1"));
}

void TstMacroVariables::cleanupTestCase()
{
    // Released in the reverse order of creation: the engine before the manager it was built on,
    // and the message recorder last, so that it is still in place while the other two are
    // destroyed.
    m_pEngine.reset();
    m_pManager.reset();
    m_pRecorder.reset();
}

// Qt Test calls this before each test function and again before each data row, so changes a test
// makes to the host, such as a cleared call, do not reach the next one. The folders are renewed
// before the manager is created.
void TstMacroVariables::init()
{
    macrotest::freshFolders();
    m_pPrompt = std::make_unique<ScriptedUserPrompt>();
    m_pHost = std::make_unique<FakeMacroHost>();
    m_pManager = std::make_unique<CMacrosManager>();
    m_pEngine = std::make_unique<CMacroEngine>(*m_pManager, *m_pHost);
    m_pHost->me.call = QStringLiteral("DL0KOV");
    m_pHost->me.name = QStringLiteral("Erna");
    m_pHost->me.qth = QStringLiteral("Kiel");
    m_pHost->me.stLocator = QStringLiteral("JO54AI");
    m_pHost->me.equipments = QStringLiteral("100 W, dipole");
    // A reference into the fake log bar, so these assignments change the QSO the engine sees.
    // Neither a name nor any reports are set, and several tests rely on that: NAME falls back to
    // "my friend" and MYRST is empty.
    QsoData &q = m_pHost->bar.qso;
    q.stCall = QStringLiteral("F5ABC");
    q.stQTH = QStringLiteral("Lyon");
    q.stLoc = QStringLiteral("JN25");
    q.stMode = QStringLiteral("CW");
    // In hertz. KHZ shows it as 14,074.00 and MHZ as 14.07, that is 14.074 cut to two decimals.
    q.uiFqRx = 14074000;
    // The angle brackets are deliberate input: NOTES has to return them untouched and not treat
    // the inner part as another tag.
    q.stInfo = QStringLiteral("nice <QSO>");
}

// One row for each tag whose value follows directly from what init() set up. Some tags yield a
// single control character instead of readable text, for example QChar(174) for RX, and others
// yield an empty string because their condition does not hold.
void TstMacroVariables::plainValues_data()
{
    QTest::addColumn<QString>("tag");
    QTest::addColumn<QString>("value");
    const struct
    {
        const char *pszTag;
        QString stValue;
    } cases[] = {
        {"<MYCALL>", "DL0KOV"},
        {"<MYNAME>", "Erna"},
        {"<MYQTH>", "Kiel"},
        {"<MYWWLOC>", "JO54AI"},
        {"<MYEQUIPT>", "100 W, dipole"},
        {"<CALL>", "F5ABC"},
        {"<NAME>", "my friend"},
        {"<QTH>", "Lyon"},
        {"<WWLOC>", "JN25"},
        {"<VER>", "Kova4-4.2.1"},
        {"<MODE>", "CW"},
        {"<KHZ>", "14,074.00"},
        {"<MHZ>", "14.07"},
        {"<NOTES>", "nice <QSO>"},
        {"<MYRST>", ""},
        {"<RX>", QString(QChar(174))},
        {"<RXANDCLEAR>", QString(QChar(176))},
        {"<CR>", "\r"},
        {"<LF>", "\n"},
        {"<CRLF>", "\r\n"},
        {"<PIC:sun.png>", QString(QChar(155))},
        {"<ACALL>", "F5ABC"}, // outside contests
        {"<CCALL>", QString(QChar(166))},
        {"<WPM>", ""}, // the window runs PSK
        {"<FIXSTARTTIME>", ""},
        {"<GRABCALL>", ""},
    };
    // The tag doubles as the row name, so a failure report shows which variable went wrong.
    for (const auto &c : cases)
        QTest::newRow(c.pszTag) << QString::fromLatin1(c.pszTag) << c.stValue;
}

// The result must be true even where the expected value is empty, as for WPM. That is how a caller
// tells a variable without a value from text that is not a variable.
void TstMacroVariables::plainValues()
{
    QFETCH(QString, tag);
    QFETCH(QString, value);
    QString st = tag;
    QCOMPARE(m_pEngine->substituteMacroVariable(st), true);
    QCOMPARE(st, value);
}

// Text that is not a variable must give false and stay exactly as it was. The list includes a
// lower-case name, since matching is case-sensitive, and a WAVE tag without its closing bracket.
void TstMacroVariables::notAVariable()
{
    for (const char *psz : {"<TX>", "<CLEARTX>", "<FILE:x>", "<mycall>", "<WAVE:nothing"}) {
        QString st = QString::fromLatin1(psz);
        QVERIFY2(!m_pEngine->substituteMacroVariable(st), psz);
        QCOMPARE(st, QString::fromLatin1(psz));
    }
    QVERIFY(m_pHost->questions.isEmpty());
}

// Both grab tags vanish from the text; their effect is a call handed to the log bar. GRABCALL does
// so only while the call field is empty, whereas ABSGRABCALL also replaces a call already there,
// here the F5ABC from init().
void TstMacroVariables::grabbedCalls()
{
    FakeLogBar &bar = m_pHost->bar;
    m_pHost->rx.stGrab = QStringLiteral("G4XYZ");
    QCOMPARE(sub(*m_pEngine, QStringLiteral("<GRABCALL>")), QString());
    QVERIFY(bar.calls.isEmpty()); // the call field is taken
    QCOMPARE(sub(*m_pEngine, QStringLiteral("<ABSGRABCALL>")), QString());
    QCOMPARE(bar.calls, QStringList {QStringLiteral("G4XYZ")});
    bar.qso.stCall.clear();
    m_pHost->rx.stGrab = QStringLiteral("K1ABC");
    sub(*m_pEngine, QStringLiteral("<GRABCALL>"));
    QCOMPARE(bar.calls.last(), QStringLiteral("K1ABC"));
    // Without a focused window nothing is grabbed.
    m_pHost->bFocused = false;
    bar.qso.stCall.clear();
    sub(*m_pEngine, QStringLiteral("<ABSGRABCALL>"));
    // Still the two earlier entries, G4XYZ and K1ABC.
    QCOMPARE(bar.calls.size(), 2);
}

// While a contest is active ACALL yields character 177 in place of the plain call that
// plainValues() expects, and it tells the log bar to transmit the call. CCALL and FIXSTARTTIME are
// checked by their effect on the bar: one mark as sent, and the host's current time as start time.
void TstMacroVariables::contestCalls()
{
    FakeLogBar &bar = m_pHost->bar;
    bar.bContestActive = true;
    QCOMPARE(sub(*m_pEngine, QStringLiteral("<ACALL>")), QString(QChar(177)));
    QCOMPARE(bar.callTransmits, QList<bool> {true});
    sub(*m_pEngine, QStringLiteral("<CCALL>"));
    QCOMPARE(bar.iMarkedSent, 1);
    sub(*m_pEngine, QStringLiteral("<FIXSTARTTIME>"));
    QCOMPARE(bar.startTimes, QList<QDateTime> {m_pHost->now});
}

// Covers two separate lookups. The QSOBEFORE tags use the last QSO with the current call, the PREV
// tags the last QSO of the log. In both, stateFlags decides whether a record counts as found: 2
// gives its values, 0 gives empty text even though the other fields are still filled.
void TstMacroVariables::earlierQsos()
{
    FakeLogbook &log = m_pHost->log;
    QsoData &before = log.lastWithCall;
    before.stateFlags = 2;
    before.stBand = QStringLiteral("40m");
    before.stMode = QStringLiteral("RTTY");
    before.dtEndTime = QDateTime(QDate(2025, 7, 4), QTime(21, 5, 9), Qt::UTC);
    QCOMPARE(sub(*m_pEngine, QStringLiteral("<QSOBEFOREDATE>")), QStringLiteral("04 July 2025"));
    // The fake logbook notes a query as the other call, a slash and the own call.
    QCOMPARE(log.asked.last(), QStringLiteral("F5ABC/DL0KOV"));
    QCOMPARE(sub(*m_pEngine, QStringLiteral("<QSOBEFORETIME>")), QStringLiteral("21:05:09"));
    QCOMPARE(sub(*m_pEngine, QStringLiteral("<QSOBEFOREBAND>")), QStringLiteral("40m"));
    QCOMPARE(sub(*m_pEngine, QStringLiteral("<QSOBEFOREMODE>")), QStringLiteral("RTTY"));
    before.stateFlags = 0; // not found
    QCOMPARE(sub(*m_pEngine, QStringLiteral("<QSOBEFOREBAND>")), QString());
    // Marked as found again, so that the empty result below can only come from the cleared call.
    before.stateFlags = 2;
    m_pHost->bar.qso.stCall.clear(); // no call: the logbook is not asked
    const int iAsked = log.asked.size();
    QCOMPARE(sub(*m_pEngine, QStringLiteral("<QSOBEFOREMODE>")), QString());
    QCOMPARE(log.asked.size(), iAsked);

    QsoData &prev = log.last;
    prev.stateFlags = 2;
    prev.stCall = QStringLiteral("OK1AB");
    prev.stExchgSent = QStringLiteral("019");
    prev.stExchgRcvd = QStringLiteral("109");
    prev.stRstSent = QStringLiteral("599");
    prev.stRstRcvd = QStringLiteral("579");
    // Cut numbers need the receive window in CW as well as the option. Each 9 then becomes N and
    // other digits stay: 019 gives 01N, 109 gives 10N and 579 gives 57N.
    m_pHost->rx.stMode = QStringLiteral("CW");
    m_pHost->bCutNines = true;
    QCOMPARE(sub(*m_pEngine, QStringLiteral("<PREVCALL>")), QStringLiteral("OK1AB"));
    // Both parts are empty: this lookup is not limited to a call.
    QCOMPARE(log.asked.last(), QStringLiteral("/"));
    QCOMPARE(sub(*m_pEngine, QStringLiteral("<PREVNRS>")), QStringLiteral("01N"));
    QCOMPARE(sub(*m_pEngine, QStringLiteral("<PREVNRR>")), QStringLiteral("10N"));
    QCOMPARE(sub(*m_pEngine, QStringLiteral("<PREVRSTS>")), QStringLiteral("5NN"));
    QCOMPARE(sub(*m_pEngine, QStringLiteral("<PREVRSTR>")), QStringLiteral("57N"));
    prev.stateFlags = 0;
    QCOMPARE(sub(*m_pEngine, QStringLiteral("<PREVCALL>")), QString());
}

// Offsets are minutes to subtract from UTC, so places east of Greenwich have negative ones. For
// 300 at 03 UTC, 3 - 5 is -2, which wraps to 22 and gives GE; for -540 at 10 UTC, 10 + 9 is 19,
// also GE. For 330 the division leaves 5 hours, so 05 UTC is hour 0 and GM; rounding up to 6 would
// give 23 and GE. The rows put 12 and 18 in GA and 19 in GE.
void TstMacroVariables::greeting_data()
{
    QTest::addColumn<QString>("call");
    QTest::addColumn<int>("utcHour");
    QTest::addColumn<QString>("greeting");
    QTest::newRow("offset 300 at 03 UTC: 22 local") << "W1AW" << 3 << "GE";
    QTest::newRow("offset 300 at 14 UTC: 9 local") << "W1AW" << 14 << "GM";
    QTest::newRow("offset 300 at 17 UTC: 12 local") << "W1AW" << 17 << "GA";
    QTest::newRow("offset 300 at 23 UTC: 18 local") << "W1AW" << 23 << "GA";
    QTest::newRow("offset -540 at 10 UTC: 19 local") << "JA1XX" << 10 << "GE";
    QTest::newRow("offset 330 minutes, fraction dropped") << "VU2AB" << 5 << "GM";
    QTest::newRow("no country") << "XX0XX" << 14 << "Hello";
    QTest::newRow("no call") << "" << 14 << "Hello";
}

// XX0XX is left out of the offsets on purpose, which makes it the call without a country. Setting
// only the time keeps the host's date, and the half hour shows that minutes do not shift the
// result: 23:30 UTC less 5 hours is still hour 18, GA.
void TstMacroVariables::greeting()
{
    QFETCH(QString, call);
    QFETCH(int, utcHour);
    QFETCH(QString, greeting);
    m_pHost->offsets = {{QStringLiteral("W1AW"), 300}, {QStringLiteral("JA1XX"), -540}, {QStringLiteral("VU2AB"), 330}};
    m_pHost->bar.qso.stCall = call;
    m_pHost->now.setTime(QTime(utcHour, 30));
    QCOMPARE(sub(*m_pEngine, QStringLiteral("<GA>")), greeting);
}

// QSONR is the number of the next QSO, so 120 logged ones give 121. The MODE and BAND forms return
// the stored counts without adding one, here 30 and 7.
void TstMacroVariables::counters()
{
    FakeLogbook &log = m_pHost->log;
    log.iAll = 120;
    log.byMode.insert(QStringLiteral("CW"), 30);
    log.byBand.insert(QStringLiteral("20m"), 7);
    // The band list is shared program state and not a member of this test, so it is emptied before
    // use and again at the end.
    allBandsList.clear();
    BandRecord band;
    band.bandName = QStringLiteral("20m");
    band.modeName = QStringLiteral("ALL");
    // Band edges are in kHz while the QSO frequency is in Hz. The engine drops the remainder
    // before comparing: 14074000 becomes 14074 and lies within 14000 to 14350. The lower edge
    // belongs to the band, the upper one does not.
    band.startFq = 14000;
    band.endFq = 14350;
    allBandsList.append(band);
    QCOMPARE(sub(*m_pEngine, QStringLiteral("<QSONR>")), QStringLiteral("121"));
    QCOMPARE(sub(*m_pEngine, QStringLiteral("<QSONR:MODE>")), QStringLiteral("30"));
    QCOMPARE(sub(*m_pEngine, QStringLiteral("<QSONR:BAND>")), QStringLiteral("7"));
    m_pHost->bar.qso.uiFqRx = 14350999; // 14350 kHz: past the upper edge
    QCOMPARE(sub(*m_pEngine, QStringLiteral("<QSONR:BAND>")), QString());
    m_pHost->bar.qso.uiFqRx = 14000999; // whole kHz: 14000, the lower edge
    QCOMPARE(sub(*m_pEngine, QStringLiteral("<QSONR:BAND>")), QStringLiteral("7"));
    allBandsList.clear();
}

void TstMacroVariables::clock()
{
    m_pHost->now = QDateTime(QDate(2026, 3, 14), QTime(3, 4, 5), Qt::UTC);
    QCOMPARE(sub(*m_pEngine, QStringLiteral("<TIME>")), QStringLiteral("03:04:05"));
    QCOMPARE(sub(*m_pEngine, QStringLiteral("<DATE>")), QStringLiteral("14 March 2026"));
    m_pHost->bLocalClock = true;
    // The expected text is computed with the machine's own zone, so the comparison holds wherever
    // the test runs. The fixed value below is checked only when TZ names Berlin, which is still
    // one hour ahead of UTC on 14 March.
    const QDateTime local = m_pHost->now.toLocalTime();
    QCOMPARE(sub(*m_pEngine, QStringLiteral("<TIME>")), local.toString(QStringLiteral("hh:mm:ss")));
    if (qgetenv("TZ") == "Europe/Berlin")
        QCOMPARE(sub(*m_pEngine, QStringLiteral("<TIME>")), QStringLiteral("04:04:05"));
    // The start time the log bar gets is UTC whatever the clock shows.
    sub(*m_pEngine, QStringLiteral("<FIXSTARTTIME>"));
    QCOMPARE(m_pHost->bar.startTimes.last(), m_pHost->now);
}

// RSTS fills an empty report with a default suited to the mode, 599 for CW and 59 for SSB, and
// stores it in the QSO. Cut numbers affect only the text that is returned: the log keeps 599 while
// 5NN is sent.
void TstMacroVariables::reportsAndCutNumbers()
{
    QsoData &q = m_pHost->bar.qso;
    m_pHost->rx.stMode = QStringLiteral("CW");
    m_pHost->bCutNines = true;
    QCOMPARE(sub(*m_pEngine, QStringLiteral("<RSTS>")), QStringLiteral("5NN"));
    QCOMPARE(q.stRstSent, QStringLiteral("599"));
    QCOMPARE(sub(*m_pEngine, QStringLiteral("<MYRST>")), QStringLiteral("599")); // no cut numbers
    q.stMode = QStringLiteral("SSB");
    // Cleared so that the default is chosen anew; the 599 stored by the CW step would otherwise
    // count as a report already given.
    q.stRstSent.clear();
    m_pHost->rx.stMode = QStringLiteral("SSB");
    QCOMPARE(sub(*m_pEngine, QStringLiteral("<RSTS>")), QStringLiteral("59"));
    // A report already received shows no prompt.
    q.stRstRcvd = QStringLiteral("57");
    QCOMPARE(sub(*m_pEngine, QStringLiteral("<RSTR>")), QStringLiteral("57"));
    QVERIFY(m_pHost->questions.isEmpty());
}

// Three tags that may ask the operator. RSTR proposes 599 and asks even during a contest; NRS and
// NRR start with an empty line and do not ask in a contest. The value column serves twice: as the
// substituted text and as the content of the QSO field afterwards.
void TstMacroVariables::prompts_data()
{
    QTest::addColumn<QString>("tag");
    QTest::addColumn<bool>("contest");
    QTest::addColumn<QString>("answer"); // null: cancel
    QTest::addColumn<QString>("title"); // empty: no prompt
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("initial");
    QTest::addColumn<QString>("value");
    QTest::newRow("RSTR, OK") << "<RSTR>" << false << "579"
                              << "Enter RSTR"
                              << "RST Received"
                              << "599"
                              << "579";
    QTest::newRow("RSTR, cancel") << "<RSTR>" << false << QString() << "Enter RSTR"
                                  << "RST Received"
                                  << "599"
                                  << "";
    QTest::newRow("RSTR in a contest still asks") << "<RSTR>" << true << "559"
                                                  << "Enter RSTR"
                                                  << "RST Received"
                                                  << "599"
                                                  << "559";
    QTest::newRow("NRS, OK") << "<NRS>" << false << "001"
                             << "Enter NRS"
                             << "Exchange to Send"
                             << ""
                             << "001";
    QTest::newRow("NRS, cancel") << "<NRS>" << false << QString() << "Enter NRS"
                                 << "Exchange to Send"
                                 << ""
                                 << "";
    QTest::newRow("NRS in a contest") << "<NRS>" << true << "x"
                                      << ""
                                      << ""
                                      << ""
                                      << "";
    QTest::newRow("NRR, OK") << "<NRR>" << false << "DL"
                             << "Enter NRR"
                             << "Exchange Received"
                             << ""
                             << "DL";
    QTest::newRow("NRR in a contest") << "<NRR>" << true << "x"
                                      << ""
                                      << ""
                                      << ""
                                      << "";
}

void TstMacroVariables::prompts()
{
    QFETCH(QString, tag);
    QFETCH(bool, contest);
    QFETCH(QString, answer);
    QFETCH(QString, title);
    QFETCH(QString, label);
    QFETCH(QString, initial);
    QFETCH(QString, value);
    m_pHost->bar.bContestRunning = contest;
    // Queued even for rows that expect no prompt. If the engine asked after all, the "x" of the
    // contest rows would turn up in the result and the question count would be 1.
    m_pHost->answers.enqueue(answer);
    QString st = tag;
    m_pEngine->substituteMacroVariable(st);
    QCOMPARE(st, value);
    QCOMPARE(m_pHost->questions.size(), title.isEmpty() ? 0 : 1);
    if (!title.isEmpty()) {
        QCOMPARE(m_pHost->questions.at(0).stTitle, title);
        QCOMPARE(m_pHost->questions.at(0).stLabel, label);
        QCOMPARE(m_pHost->questions.at(0).stInitial, initial);
        QVERIFY(!m_pHost->questions.at(0).bFileList);
    }
    const QsoData &q = m_pHost->bar.qso;
    // Picks the QSO field the tag writes to; the last branch is NRR. A cancelled prompt must leave
    // that field empty as well as the text.
    const QString stStored = tag == QLatin1String("<RSTR>")  ? q.stRstRcvd
                             : tag == QLatin1String("<NRS>") ? q.stExchgSent
                                                             : q.stExchgRcvd;
    QCOMPARE(stStored, value);
}

void TstMacroVariables::promptThroughTheNameDialog()
{
    TypingPrompt prompt; // replaces the scripted one while it lives
    // Replaces the host's queued answers with the real dialog. The question's fields go to
    // SelectNameDlg::ask(), the dialog ends up in TypingPrompt::runDialog(), and the typed line
    // comes back through pAnswer.
    m_pHost->realDialog = [](const FakeMacroHost::Question &q, QString *pAnswer) {
        return SelectNameDlg::ask(q.stTitle, q.stLabel, q.stInitial, q.bFileList, nullptr, q.stFilter, q.stFolder,
                                  pAnswer);
    };
    prompt.stTyped = QStringLiteral("569");
    QCOMPARE(sub(*m_pEngine, QStringLiteral("<RSTR>")), QStringLiteral("569"));
    QCOMPARE(prompt.stShownTitle, QStringLiteral("Enter RSTR"));
    QCOMPARE(prompt.stShownLabel, QStringLiteral("RST Received"));
    QCOMPARE(prompt.stShownText, QStringLiteral("599"));
    QCOMPARE(m_pHost->bar.qso.stRstRcvd, QStringLiteral("569"));

    // Cancel must discard what was typed: "ignored" appears neither in the text nor in the QSO.
    prompt.bOk = false;
    prompt.stTyped = QStringLiteral("ignored");
    QCOMPARE(sub(*m_pEngine, QStringLiteral("<NRS>")), QString());
    QCOMPARE(prompt.stShownTitle, QStringLiteral("Enter NRS"));
    QVERIFY(m_pHost->bar.qso.stExchgSent.isEmpty());
}

// ONQSOBEFORE inserts the text of the named macro when the call state is 0; states -1 and 1 give
// nothing. Two macros share the name B4 and the first in the list wins. An unknown name, or a tag
// without a name, gives empty text.
void TstMacroVariables::workedBeforeMacro()
{
    QList<SMacro> &active = m_pManager->activeMacros();
    active.append(SMacro(0, QStringLiteral("B4"), QStringLiteral(" QSO B4"), QStringLiteral("b4"), QColor(), false, 0));
    active.append(
        SMacro(1, QStringLiteral("B4"), QStringLiteral(" second"), QStringLiteral("b4b"), QColor(), false, 0));
    m_pHost->bar.iCallState = 0;
    QCOMPARE(sub(*m_pEngine, QStringLiteral("<ONQSOBEFORE:B4>")), QStringLiteral(" QSO B4"));
    QCOMPARE(sub(*m_pEngine, QStringLiteral("<ONQSOBEFORE:none>")), QString());
    QCOMPARE(sub(*m_pEngine, QStringLiteral("<ONQSOBEFORE>")), QString());
    m_pHost->bar.iCallState = -1; // outside contests
    QCOMPARE(sub(*m_pEngine, QStringLiteral("<ONQSOBEFORE:B4>")), QString());
    m_pHost->bar.iCallState = 1;
    QCOMPARE(sub(*m_pEngine, QStringLiteral("<ONQSOBEFORE:B4>")), QString());
}

// WAVE turns a name into the full path of a file in the macros folder, adding ".wav" if it is not
// there, so cq and cq.wav give the same path. A file that does not exist, or a window in CW, gives
// empty text.
void TstMacroVariables::waveAndSaveWav()
{
    // Four bytes are enough, because the tag is resolved to a path and the sound data is not
    // needed.
    macrotest::writeFile(macrosDir() + QStringLiteral("/cq.wav"), "RIFF");
    m_pHost->rx.stMode = QStringLiteral("SSB");
    QCOMPARE(sub(*m_pEngine, QStringLiteral("<WAVE:cq>")), macrosDir() + QStringLiteral("/cq.wav"));
    QCOMPARE(sub(*m_pEngine, QStringLiteral("<WAVE:cq.wav>")), macrosDir() + QStringLiteral("/cq.wav"));
    QCOMPARE(sub(*m_pEngine, QStringLiteral("<WAVE:missing>")), QString());
    m_pHost->rx.stMode = QStringLiteral("CW");
    QCOMPARE(sub(*m_pEngine, QStringLiteral("<WAVE:cq>")), QString());
    m_pHost->bFocused = false;
    QCOMPARE(sub(*m_pEngine, QStringLiteral("<WAVE:cq>")), QString());
    QCOMPARE(sub(*m_pEngine, QStringLiteral("<SAVE_WAV>")), QString());
    // SAVE_WAV leaves no text, and the host is asked to save although no window is focused.
    QCOMPARE(m_pHost->iWavSaves, 1);
}

QTEST_MAIN(TstMacroVariables)
#include "tst_macrovariables.moc"
