// The FT4 QSO sessions on a transceiver under a hand-stepped clock: the
// word parser and compound calls, the transmit operations, the message
// tables of the three kinds for standard and compound calls, every row of
// their state tables (next step, fields, flags, status, what goes on the
// air), the classifiers and step answers, the 73 sent once, and bad input.

#include "plugins/ft4/engine/ft4session.h"

#include "tests/ft8/ft8enginetest.h"

#include <QtTest>

#include <iterator>
#include <memory>
#include <vector>

using ft8test::FakeClock;

namespace {

// The kinds stay unscoped because the tables carry them as int: a row stores int(RunCQ) and
// makeSession() switches on the number it gets back.
enum Kind { Base, RunCQ, SnP, Hound };

// The session comes back as a base pointer, so a data-driven test can call GenerateMessages(),
// Start() and OnMessageReceived() without knowing the kind. The caller owns the session. tx is
// borrowed and must outlive it; construction() also passes null here.
std::unique_ptr<FT4_Session> makeSession(int kind, FT4_Transceiver *tx)
{
    switch (kind) {
    case RunCQ:
        return std::make_unique<FT4_RunCQSession>(tx);
    case SnP:
        return std::make_unique<FT4_SnPSession>(tx);
    case Hound:
        return std::make_unique<FT4_HoundSession>(tx);
    // Base lands here, and so does a number outside the enum, so a wrong kind in a table row gives
    // a plain session and not an error at this place.
    default:
        return std::make_unique<FT4_Session>(tx);
    }
}

// The transceiver back at rest between rows.
void idle(FT4_Transceiver &tx)
{
    // One transceiver serves the whole test class, so what a row leaves behind has to be cleared
    // by hand. Ending an exchange leaves ExchangeTerminated behind, as transmitOperations() shows,
    // which is why the state is set to Idle afterwards and the tick comes last.
    tx.TerminateExchange();
    tx.SetExchangeState(Idle);
    tx.slotPreciseTimerTick();
    // Rows that send nothing expect an empty currentMessage, so the text of the row before must
    // not survive.
    tx.currentMessage.clear();
    tx.txCount = 0;
}

// Ticks and pulls in 50-ms steps until done() or limitMs.
template <typename Done> bool runUntil(FT4_Transceiver &tx, FakeClock &clock, Done done, int limitMs)
{
    // 600 samples for each 50 ms step make 12000 samples a second, so audio is drawn at the same
    // pace as the clock moves. Changing the step means changing the block size with it.
    std::vector<short> block(600);
    // Both ends count: a limit of 8000 gives 161 passes. An FT4 slot lasts 7.5 s, so 8000 ms
    // always reaches the next slot start.
    for (int t = 0; t <= limitMs; t += 50) {
        tx.slotPreciseTimerTick();
        // The test sits between the tick and the pull. A condition that already holds after the
        // first tick returns with the clock unmoved and no audio taken.
        if (done())
            return true;
        // The samples themselves are thrown away. Pulling them matters because a transmission gets
        // to its end by having its audio taken.
        tx.PullTransmitAudio(block.data(), int(block.size()));
        clock.Advance(50);
    }
    // Running out of time is a normal result: seventyThreeSentOnce() negates it to show that
    // nothing went on the air.
    return false;
}

// The flags as letters: L logRequested, C complete, B dxBusy.
QString flags(const FT4_Session &s)
{
    // The letters are added in the fixed order L, C, B, and the rows compare the whole string. A
    // Hound that gets RR73 must therefore be written "LC", not "CL".
    QString f;
    if (s.logRequested)
        f += QLatin1Char('L');
    if (s.complete)
        f += QLatin1Char('C');
    if (s.dxBusy)
        f += QLatin1Char('B');
    return f;
}

// One decoded message against a session at a step: the session's fields,
// flags (L logRequested, C complete, B dxBusy), status and what sendNow put
// on the air afterwards. The decode's report is -07, the one before -10.
// Run CQ is K1ABC FN42; search and pounce W9XYZ EN37 calling K1ABC; the
// Hound W9XYZ calling the Fox KH1/K1FOX.
struct ReceivedRow
{
    // Becomes the QTest row tag, so it is what a failing run prints and what selects a single row
    // on the command line.
    const char *name;
    int kind;
    const char *myCall;
    const char *dxCall; // before the message
    // Set on the session directly after its messages are generated, so a row can begin in the
    // middle of a QSO without playing the messages before it.
    int step;
    const char *message;
    // The return value of OnMessageReceived(). When false, received() also demands unchanged
    // messages, no partner frequency and an idle transceiver.
    bool accepted;
    int next;
    const char *dxCallAfter;
    const char *dxGrid;
    const char *dxReport;
    // Tells whether the decode's report was taken over: "-07" if it was, "-10" if the session kept
    // the earlier one.
    const char *myReport;
    // An empty text means the session left its status alone, as with a repeated locator or report.
    const char *status;
    const char *flags;
    // An empty text means nothing was sent. Otherwise it must also equal the session's own message
    // at the step it has reached.
    const char *onAir;
};

// These status texts are compared letter for letter, so a change of wording in the sessions has to
// be made here too.
const char kCall[] = "Call Received. Sending Report...";
const char kRR73[] = "Report Received. Sending RR73...";
const char kRdB[] = "Report Received. Sending R+dB...";
const char kDone[] = "Done.";
// The first three words alone are a good answer to a CQ, as the "CQ: locator" row shows. With the
// same start refused here, the refusal must come from the words that follow.
const char k40Words[] = "K1ABC W9XYZ EN37 X X X X X X X X X X X X X X X X X X X X X X X X X X X X X X X X X X X X X";

// clang-format off
const ReceivedRow kReceived[] = {
    {"CQ: locator", RunCQ, "K1ABC", "", 0, "K1ABC W9XYZ EN37", true, 1, "W9XYZ", "EN37", "", "-07", kCall, "", "W9XYZ K1ABC -07"},
    {"CQ: roger-report", RunCQ, "K1ABC", "", 0, "K1ABC W9XYZ R-12", true, 1, "W9XYZ", "", "-12", "-07", kCall, "", "W9XYZ K1ABC -07"},
    {"CQ: plain report, never a grid", RunCQ, "K1ABC", "", 0, "K1ABC W9XYZ +05", true, 1, "W9XYZ", "", "+05", "-07", kCall, "", "W9XYZ K1ABC -07"},
    {"CQ: locator with 73", RunCQ, "K1ABC", "", 0, "K1ABC W9XYZ FN73", true, 1, "W9XYZ", "FN73", "", "-07", kCall, "", "W9XYZ K1ABC -07"},
    {"CQ: compound answer", RunCQ, "K1ABC", "", 0, "K1ABC <PJ4/W9XYZ> EN37", true, 1, "PJ4/W9XYZ", "EN37", "", "-07", kCall, "", "<PJ4/W9XYZ> K1ABC -07"},
    {"CQ: to a compound own call", RunCQ, "PJ4/K1ABC", "", 0, "<PJ4/K1ABC> W9XYZ EN37", true, 1, "W9XYZ", "EN37", "", "-07", kCall, "", "W9XYZ <PJ4/K1ABC> -07"},
    {"CQ: RR73 refused", RunCQ, "K1ABC", "", 0, "K1ABC W9XYZ RR73", false, 0, "", "", "", "-10", "", "", ""},
    {"CQ: 73 refused", RunCQ, "K1ABC", "", 0, "K1ABC W9XYZ 73", false, 0, "", "", "", "-10", "", "", ""},
    {"CQ: two words", RunCQ, "K1ABC", "", 0, "K1ABC W9XYZ", false, 0, "", "", "", "-10", "", "", ""},
    {"CQ: another QSO", RunCQ, "K1ABC", "", 0, "W1AW W9XYZ EN37", false, 0, "", "", "", "-10", "", "", ""},
    {"CQ: hashed caller", RunCQ, "K1ABC", "", 0, "K1ABC <...> EN37", false, 0, "", "", "", "-10", "", "", ""},
    {"CQ: 20-character call", RunCQ, "K1ABC", "", 0, "K1ABC W9XYZABCDEFGHIJKLMNO EN37", false, 0, "", "", "", "-10", "", "", ""},
    {"CQ: 40 words", RunCQ, "K1ABC", "", 0, k40Words, false, 0, "", "", "", "-10", "", "", ""},
    {"CQ: empty", RunCQ, "K1ABC", "", 0, "", false, 0, "", "", "", "-10", "", "", ""},
    {"report: roger-report", RunCQ, "K1ABC", "W9XYZ", 1, "K1ABC W9XYZ R-12", true, 2, "W9XYZ", "", "-12", "-10", kRR73, "L", "W9XYZ K1ABC RR73"},
    {"report: repeated locator", RunCQ, "K1ABC", "W9XYZ", 1, "K1ABC W9XYZ EN37", true, 1, "W9XYZ", "", "", "-07", "", "", "W9XYZ K1ABC -07"},
    {"report: other station", RunCQ, "K1ABC", "W9XYZ", 1, "K1ABC W1AW R-12", false, 1, "W9XYZ", "", "", "-10", "", "", ""},
    {"RR73: 73", RunCQ, "K1ABC", "W9XYZ", 2, "K1ABC W9XYZ 73", true, 0, "W9XYZ", "", "", "-10", kDone, "C", ""},
    {"RR73: 83", RunCQ, "K1ABC", "W9XYZ", 2, "K1ABC W9XYZ 83", true, 0, "W9XYZ", "", "", "-10", kDone, "C", ""},
    {"RR73: RR73 not the end", RunCQ, "K1ABC", "W9XYZ", 2, "K1ABC W9XYZ RR73", false, 2, "W9XYZ", "", "", "-10", "", "", ""},
    {"RR73: other station", RunCQ, "K1ABC", "W9XYZ", 2, "K1ABC W1AW 73", false, 2, "W9XYZ", "", "", "-10", "", "", ""},

    {"SnP: report", SnP, "W9XYZ", "K1ABC", 0, "W9XYZ K1ABC -10", true, 1, "K1ABC", "", "-10", "-07", kRdB, "", "K1ABC W9XYZ R-07"},
    {"SnP: compound partner", SnP, "W9XYZ", "PJ4/K1ABC", 0, "W9XYZ <PJ4/K1ABC> -10", true, 1, "PJ4/K1ABC", "", "-10", "-07", kRdB, "", "<PJ4/K1ABC> W9XYZ R-07"},
    {"SnP: compound own call", SnP, "W9XYZ/P", "K1ABC", 0, "<W9XYZ/P> K1ABC -10", true, 1, "K1ABC", "", "-10", "-07", kRdB, "", "K1ABC <W9XYZ/P> R-07"},
    {"SnP: roger-report refused", SnP, "W9XYZ", "K1ABC", 0, "W9XYZ K1ABC R-10", false, 0, "K1ABC", "", "", "-10", "", "", ""},
    {"SnP: partner busy", SnP, "W9XYZ", "K1ABC", 0, "W1AW K1ABC -10", false, 0, "K1ABC", "", "", "-10", "", "B", ""},
    {"SnP: partner calls CQ", SnP, "W9XYZ", "K1ABC", 0, "CQ K1ABC FN42", false, 0, "K1ABC", "", "", "-10", "", "", ""},
    {"SnP: report from another", SnP, "W9XYZ", "K1ABC", 0, "W9XYZ W1AW -10", false, 0, "K1ABC", "", "", "-10", "", "", ""},
    {"SnP: hashed partner", SnP, "W9XYZ", "K1ABC", 0, "W9XYZ <...> -10", false, 0, "K1ABC", "", "", "-10", "", "", ""},
    {"SnP: RR73", SnP, "W9XYZ", "K1ABC", 1, "W9XYZ K1ABC RR73", true, 2, "K1ABC", "", "", "-10", "", "L", "K1ABC W9XYZ 73"},
    {"SnP: RR83", SnP, "W9XYZ", "K1ABC", 1, "W9XYZ K1ABC RR83", true, 2, "K1ABC", "", "", "-10", "", "L", "K1ABC W9XYZ 73"},
    {"SnP: RRR", SnP, "W9XYZ", "K1ABC", 1, "W9XYZ K1ABC RRR", true, 2, "K1ABC", "", "", "-10", "", "L", "K1ABC W9XYZ 73"},
    {"SnP: RR73X", SnP, "W9XYZ", "K1ABC", 1, "W9XYZ K1ABC RR73X", false, 1, "K1ABC", "", "", "-10", "", "", ""},
    {"SnP: repeated report", SnP, "W9XYZ", "K1ABC", 1, "W9XYZ K1ABC -12", true, 1, "K1ABC", "", "-12", "-07", "", "", "K1ABC W9XYZ R-07"},
    {"SnP: 73 at step 2", SnP, "W9XYZ", "K1ABC", 2, "W9XYZ K1ABC 73", false, 2, "K1ABC", "", "", "-10", "", "", ""},

    {"Hound: direct report", Hound, "W9XYZ", "KH1/K1FOX", 0, "W9XYZ <KH1/K1FOX> -10", true, 1, "KH1/K1FOX", "", "-10", "-07", kRdB, "", "<KH1/K1FOX> W9XYZ R-07"},
    {"Hound: combined report", Hound, "W9XYZ", "KH1/K1FOX", 0, "W1AW RR73; W9XYZ <KH1/K1FOX> -12", true, 1, "KH1/K1FOX", "", "-12", "-07", kRdB, "", "<KH1/K1FOX> W9XYZ R-07"},
    {"Hound: standard Fox, combined", Hound, "W9XYZ", "K1FOX", 0, "W1AW RR73; W9XYZ <K1FOX> -12", true, 1, "K1FOX", "", "-12", "-07", kRdB, "", "K1FOX W9XYZ R-07"},
    {"Hound: combined without report", Hound, "W9XYZ", "KH1/K1FOX", 0, "W1AW RR73; W9XYZ <KH1/K1FOX> RR73", false, 0, "KH1/K1FOX", "", "", "-10", "", "", ""},
    {"Hound: report to another Hound", Hound, "W9XYZ", "KH1/K1FOX", 0, "W1AW <KH1/K1FOX> -10", false, 0, "KH1/K1FOX", "", "", "-10", "", "", ""},
    {"Hound: to us from another", Hound, "W9XYZ", "KH1/K1FOX", 0, "W9XYZ W1AW -10", false, 0, "KH1/K1FOX", "", "", "-10", "", "", ""},
    {"Hound: direct RR73", Hound, "W9XYZ", "KH1/K1FOX", 1, "W9XYZ <KH1/K1FOX> RR73", true, 0, "KH1/K1FOX", "", "", "-10", kDone, "LC", ""},
    {"Hound: combined RR73", Hound, "W9XYZ", "KH1/K1FOX", 1, "W9XYZ RR73; W1AW <KH1/K1FOX> -08", true, 0, "KH1/K1FOX", "", "", "-10", kDone, "LC", ""},
    {"Hound: report again", Hound, "W9XYZ", "KH1/K1FOX", 1, "W9XYZ <KH1/K1FOX> -10", false, 1, "KH1/K1FOX", "", "", "-10", "", "", ""},
    {"Hound: RR73 for another", Hound, "W9XYZ", "KH1/K1FOX", 1, "W1AW RR73; W9XYZ <KH1/K1FOX> -08", false, 1, "KH1/K1FOX", "", "", "-10", "", "", ""},
    {"Hound: 40 words", Hound, "W9XYZ", "KH1/K1FOX", 1, k40Words, false, 1, "KH1/K1FOX", "", "", "-10", "", "", ""},
};
// clang-format on

} // namespace

// Each slot with a _data partner runs once for every row that partner adds. The slots share one
// clock and one transceiver, so those that look at the transceiver's state or message call idle()
// first, and time only moves forward from one test to the next.
class TstFt4Session : public QObject
{
    Q_OBJECT

private slots:
    void parseWords_data();
    void parseWords();
    void compoundCalls_data();
    void compoundCalls();
    void construction();
    void transmitOperations();
    void messageTables_data();
    void messageTables();
    void generateNeedsStations_data();
    void generateNeedsStations();
    void starts_data();
    void starts();
    void received_data();
    void received();
    void repeatedLocatorKeepsCount();
    void seventyThreeSentOnce_data();
    void seventyThreeSentOnce();
    void answers_data();
    void answers();

private:
    // Declared before the transceiver so that it is built first and destroyed last; the
    // transceiver then never exists without the clock.
    FakeClock m_Clock;
    // The sessions are locals of the test functions and point to this object, so each is gone
    // before the transceiver is.
    FT4_Transceiver m_Tx;
};

// The rows fix how a message is split: blanks at the ends are dropped, a double blank inside
// yields an empty word, the angle brackets are removed, and other marks such as the semicolon
// stay.
void TstFt4Session::parseWords_data()
{
    QTest::addColumn<QString>("message");
    QTest::addColumn<QStringList>("words"); // before the padding
    QTest::newRow("two blanks, bracketed call")
        << QStringLiteral("K1ABC  <PJ4/W9XYZ> R-10") << QStringList {"K1ABC", "", "PJ4/W9XYZ", "R-10"};
    QTest::newRow("outer blanks") << QStringLiteral("  CQ K1ABC FN42 ") << QStringList {"CQ", "K1ABC", "FN42"};
    // The semicolon remains part of the second word. In this combined form the second Hound's call
    // is word 2 and its report word 4, counted from 0, where a plain message has the report at
    // word 2.
    QTest::newRow("combined") << QStringLiteral("W1AW RR73; K1ABC <KH1/K1FOX> -12")
                              << QStringList {"W1AW", "RR73;", "K1ABC", "KH1/K1FOX", "-12"};
    // An unresolved hash loses its brackets like a call does and becomes "...", which the sessions
    // then have to refuse as a station.
    QTest::newRow("hash") << QStringLiteral("K1ABC <...> -10") << QStringList {"K1ABC", "...", "-10"};
}

void TstFt4Session::parseWords()
{
    QFETCH(QString, message);
    QFETCH(QStringList, words);
    FT4_Session s(&m_Tx);
    QVERIFY(s.ParseWords(message));
    // The list has ten entries however short the message, which matches wordCount in
    // construction(). Code that reads a word by a fixed index below ten needs no size check
    // because of this.
    QCOMPARE(s.words.size(), 10);
    QCOMPARE(s.words.mid(0, words.size()), words);
    for (int i = words.size(); i < 10; ++i)
        QCOMPARE(s.words.at(i), QString());
    // An empty message is not parsed: the words stay.
    QVERIFY(!s.ParseWords(QStringLiteral("  ")));
    QCOMPARE(s.words.mid(0, words.size()), words);
}

// Two conditions make a call compound: a slash that is not its first character, or more than six
// characters. "/K1ABC" has its slash at index 0 and six characters, so it is not; "K1ABCDE" has no
// slash but seven characters, so it is.
void TstFt4Session::compoundCalls_data()
{
    QTest::addColumn<QString>("call");
    QTest::addColumn<bool>("compound");
    QTest::newRow("leading slash") << QStringLiteral("/K1ABC") << false;
    QTest::newRow("seven") << QStringLiteral("K1ABCDE") << true;
    QTest::newRow("six") << QStringLiteral("KH1ABC") << false;
    QTest::newRow("prefix") << QStringLiteral("PJ4/K1ABC") << true;
    QTest::newRow("suffix") << QStringLiteral("K1ABC/P") << true;
}

void TstFt4Session::compoundCalls()
{
    QFETCH(QString, call);
    QFETCH(bool, compound);
    QCOMPARE(FT4_Session::IsCompoundCall(call), compound);
}

void TstFt4Session::construction()
{
    FT4_Session base(&m_Tx);
    // The base starts at -1, before its first step, while a Hound is at 0 from the start.
    QCOMPARE(base.step, -1);
    QCOMPARE(base.retryCount, 5);
    QCOMPARE(base.wordCount, 10);
    QCOMPARE(FT4_RunCQSession(&m_Tx).objectName(), QStringLiteral("RunCQ"));
    QCOMPARE(FT4_SnPSession(&m_Tx).objectName(), QStringLiteral("SnP"));
    QCOMPARE(FT4_HoundSession(&m_Tx).objectName(), QStringLiteral("Hound"));
    QCOMPARE(FT4_HoundSession(&m_Tx).step, 0);
    // The Hound is no search-and-pounce session.
    FT4_HoundSession hound(&m_Tx);
    // qobject_cast goes by the meta-object, so this would fail if the Hound were ever derived from
    // the search and pounce class, even through another class.
    QVERIFY(!qobject_cast<FT4_SnPSession *>(&hound));

    // The base starts without messages and then has nothing to send.
    idle(m_Tx);
    // An empty table is no error for the base: generating and starting both succeed and the step
    // moves from -1 to 0. Only the attempt to send at that step reports false.
    QVERIFY(base.GenerateMessages());
    QVERIFY(base.Start());
    QCOMPARE(base.step, 0);
    // An exact comparison is possible because the clock is stepped by hand and stands still
    // between Start() and this line.
    QCOMPARE(base.startTime, QDateTime::fromMSecsSinceEpoch(m_Clock.NowMs(), Qt::UTC));
    QVERIFY(!base.TransmitCurrentStep(true));
    QCOMPARE(m_Tx.currentMessage, QString());
    base.myReport = QStringLiteral("-10");
    // The base does not look at the text. It accepts even "X" and takes over the report passed
    // with it, so "-10" becomes "+03".
    QVERIFY(base.OnMessageReceived(QStringLiteral("X"), 0, 0, QStringLiteral("+03"), 1, QString(), false));
    QCOMPARE(base.myReport, QStringLiteral("+03"));
    QCOMPARE(base.StepForMessage(QStringLiteral("K1ABC W9XYZ -10")), -1);

    // Without a transceiver nothing starts or goes out.
    for (int kind : {Base, RunCQ, SnP, Hound}) {
        // The other three kinds build their texts from the stations alone and succeed without a
        // transceiver. The base, which returned true above with one, returns false here.
        auto s = makeSession(kind, nullptr);
        s->myCall = QStringLiteral("K1ABC");
        s->myGrid = QStringLiteral("FN42");
        s->dxCall = QStringLiteral("W9XYZ");
        QCOMPARE(s->GenerateMessages(), kind != Base);
        QVERIFY(!s->Start());
        QVERIFY(!s->TransmitCurrentStep(true));
        QVERIFY(!s->TransmitMessage(QStringLiteral("CQ K1ABC FN42"), true));
        // Nothing to compare here: the call has to return without touching the null transceiver.
        s->Stop();
    }
}

void TstFt4Session::transmitOperations()
{
    idle(m_Tx);
    FT4_SnPSession s(&m_Tx);
    s.myCall = QStringLiteral("W9XYZ");
    s.myGrid = QStringLiteral("EN37");
    s.dxCall = QStringLiteral("K1ABC");
    s.myReport = QStringLiteral("-10");
    QVERIFY(s.GenerateMessages());
    // Differs from the default of 5, so the 3 found in maxTransmissions below must have come from
    // this session.
    s.retryCount = 3;

    // A listed text selects its step.
    QVERIFY(s.TransmitMessage(QStringLiteral("K1ABC W9XYZ R-10"), false));
    QCOMPARE(s.step, 1);
    QCOMPARE(m_Tx.currentMessage, QStringLiteral("K1ABC W9XYZ R-10"));
    QCOMPARE(m_Tx.maxTransmissions, 3);
    // An unlisted text unforced is refused; forced, the current step goes.
    QVERIFY(!s.TransmitMessage(QStringLiteral("TNX 73"), false));
    // Force does not help an empty text: it is refused before the fallback to the current step
    // applies.
    QVERIFY(!s.TransmitMessage(QString(), true));
    s.step = 0;
    // Forcing does not put the foreign text on the air. Step 0 is current, so its message, the
    // call with the locator, goes out in place of "TNX 73".
    QVERIFY(s.TransmitMessage(QStringLiteral("TNX 73"), true));
    QCOMPARE(m_Tx.currentMessage, QStringLiteral("K1ABC W9XYZ EN37"));
    // Search and pounce has three messages, steps 0 to 2, so 3 is the first step past the end of
    // the table.
    s.step = 3;
    QVERIFY(!s.TransmitCurrentStep(true));

    // The text on the air: true, and nothing is restarted.
    s.step = 1;
    QVERIFY(s.TransmitCurrentStep(false));
    // The transmission must really be running, not just waiting for its slot, because the next
    // check is about a text that is already on the air.
    QVERIFY(runUntil(
        m_Tx, m_Clock, [&] { return m_Tx.transmitting.load(); }, 8000));
    // Both values are taken as soon as transmitting is seen. No audio is pulled from here to the
    // comparison, so a difference could only come from a restart.
    const int index = m_Tx.txIndex.load();
    const int count = m_Tx.txCount;
    // Moved off step 1 on purpose. The text belongs to step 1 and would normally select it, so a
    // step still at 0 shows that the call returned before the selection.
    s.step = 0;
    QVERIFY(s.TransmitMessage(QStringLiteral("K1ABC W9XYZ R-10"), false));
    QCOMPARE(s.step, 0);
    QCOMPARE(m_Tx.txIndex.load(), index);
    QCOMPARE(m_Tx.txCount, count);
    QCOMPARE(int(m_Tx.state), int(Transmitting));
    // Stop ends the exchange.
    s.Stop();
    // No tick lies between Stop() and this check, so the transmission has to end inside the call
    // itself.
    QVERIFY(!m_Tx.transmitting.load());
    QCOMPARE(int(m_Tx.state), int(ExchangeTerminated));
    idle(m_Tx);
}

// Where a message names both stations, at most one call is in angle brackets, and which one
// depends on the step and on who has a compound call. A compound own call also costs the locator:
// "CQ PJ4/K1ABC" goes out without FN42.
void TstFt4Session::messageTables_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("myCall");
    QTest::addColumn<QString>("dxCall");
    QTest::addColumn<QStringList>("messages");
    const QString my = QStringLiteral("K1ABC"), myC = QStringLiteral("PJ4/K1ABC");
    const QString dx = QStringLiteral("W9XYZ"), dxC = QStringLiteral("W9XYZ/P");
    QTest::newRow("RunCQ both standard") << int(RunCQ) << my << dx
                                         << QStringList {"CQ K1ABC FN42", "W9XYZ K1ABC -10", "W9XYZ K1ABC RR73"};
    QTest::newRow("RunCQ dx compound") << int(RunCQ) << my << dxC
                                       << QStringList {"CQ K1ABC FN42", "<W9XYZ/P> K1ABC -10", "<W9XYZ/P> K1ABC RR73"};
    QTest::newRow("RunCQ my compound") << int(
        RunCQ) << myC << dx << QStringList {"CQ PJ4/K1ABC", "W9XYZ <PJ4/K1ABC> -10", "W9XYZ <PJ4/K1ABC> RR73"};
    // With two compound calls the brackets change sides during the QSO: the partner is bracketed
    // in the report and the own call in the RR73.
    QTest::newRow("RunCQ both compound") << int(
        RunCQ) << myC << dxC << QStringList {"CQ PJ4/K1ABC", "<W9XYZ/P> PJ4/K1ABC -10", "W9XYZ/P <PJ4/K1ABC> RR73"};
    // Calling CQ needs no partner, so the table is built with an empty one. The blank that would
    // follow it is gone as well, giving "K1ABC -10" without a leading space.
    QTest::newRow("RunCQ no partner yet")
        << int(RunCQ) << my << QString() << QStringList {"CQ K1ABC FN42", "K1ABC -10", "K1ABC RR73"};
    QTest::newRow("SnP both standard") << int(SnP) << my << dx
                                       << QStringList {"W9XYZ K1ABC FN42", "W9XYZ K1ABC R-10", "W9XYZ K1ABC 73"};
    QTest::newRow("SnP dx compound") << int(
        SnP) << my << dxC << QStringList {"<W9XYZ/P> K1ABC FN42", "<W9XYZ/P> K1ABC R-10", "W9XYZ/P <K1ABC> 73"};
    // The partner is bracketed in the first call although W9XYZ is a standard call, because here
    // the compound own call is the one sent in full.
    QTest::newRow("SnP my compound") << int(
        SnP) << myC << dx << QStringList {"<W9XYZ> PJ4/K1ABC", "W9XYZ <PJ4/K1ABC> R-10", "W9XYZ <PJ4/K1ABC> 73"};
    QTest::newRow("SnP both compound") << int(
        SnP) << myC << dxC << QStringList {"<W9XYZ/P> PJ4/K1ABC", "<W9XYZ/P> PJ4/K1ABC R-10", "W9XYZ/P <PJ4/K1ABC> 73"};
    // A Hound has two messages and no 73. Its QSO is over when the Fox's RR73 arrives, as the
    // Hound rows of kReceived show.
    QTest::newRow("Hound both standard") << int(Hound) << my << dx
                                         << QStringList {"W9XYZ K1ABC FN42", "W9XYZ K1ABC R-10"};
    QTest::newRow("Hound dx compound") << int(Hound) << my << dxC
                                       << QStringList {"<W9XYZ/P> K1ABC FN42", "<W9XYZ/P> K1ABC R-10"};
    QTest::newRow("Hound my compound") << int(Hound) << myC << dx
                                       << QStringList {"<W9XYZ> PJ4/K1ABC", "W9XYZ <PJ4/K1ABC> R-10"};
    QTest::newRow("Hound both compound") << int(Hound) << myC << dxC
                                         << QStringList {"<W9XYZ/P> PJ4/K1ABC", "<W9XYZ/P> PJ4/K1ABC R-10"};
}

void TstFt4Session::messageTables()
{
    QFETCH(int, kind);
    QFETCH(QString, myCall);
    QFETCH(QString, dxCall);
    QFETCH(QStringList, messages);
    auto s = makeSession(kind, &m_Tx);
    s->myCall = myCall;
    s->myGrid = QStringLiteral("FN42");
    s->dxCall = dxCall;
    s->myReport = QStringLiteral("-10");
    // A leftover entry. The full comparison below fails if new messages are appended to the old
    // table rather than replacing it.
    s->messages << QStringLiteral("old");
    QVERIFY(s->GenerateMessages());
    QCOMPARE(s->messages, messages);
}

// The CQ side needs its own call and locator, the calling side needs a partner. A missing locator
// does not stop search and pounce, and a missing partner does not stop a CQ, as messageTables()
// shows.
void TstFt4Session::generateNeedsStations_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("myCall");
    QTest::addColumn<QString>("myGrid");
    QTest::addColumn<QString>("dxCall");
    QTest::addColumn<bool>("generated");
    QTest::newRow("RunCQ without call") << int(RunCQ) << ""
                                        << "FN42"
                                        << "W9XYZ" << false;
    QTest::newRow("RunCQ without grid") << int(RunCQ) << "K1ABC"
                                        << ""
                                        << "W9XYZ" << false;
    QTest::newRow("SnP without partner") << int(SnP) << "K1ABC"
                                         << "FN42"
                                         << "" << false;
    QTest::newRow("Hound without Fox") << int(Hound) << "K1ABC"
                                       << "FN42"
                                       << "" << false;
    QTest::newRow("SnP without grid") << int(SnP) << "K1ABC"
                                      << ""
                                      << "W9XYZ" << true;
}

void TstFt4Session::generateNeedsStations()
{
    QFETCH(int, kind);
    QFETCH(QString, myCall);
    QFETCH(QString, myGrid);
    QFETCH(QString, dxCall);
    QFETCH(bool, generated);
    auto s = makeSession(kind, &m_Tx);
    s->myCall = myCall;
    s->myGrid = myGrid;
    s->dxCall = dxCall;
    // Lets the test see that a failed generation leaves the earlier table in place and does not
    // empty it.
    s->messages << QStringLiteral("kept");
    QCOMPARE(s->GenerateMessages(), generated);
    if (!generated)
        QCOMPARE(s->messages, QStringList {"kept"});
}

// Only the CQ session writes a status on starting. The other two must leave the text set
// beforehand, hence "before" as their expected value.
void TstFt4Session::starts_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("onAir");
    QTest::addColumn<QString>("status");
    QTest::newRow("RunCQ") << int(RunCQ) << "CQ K1ABC FN42"
                           << "Sending CQ K1ABC FN42";
    QTest::newRow("SnP") << int(SnP) << "W9XYZ K1ABC FN42"
                         << "before";
    QTest::newRow("Hound") << int(Hound) << "W9XYZ K1ABC FN42"
                           << "before";
}

void TstFt4Session::starts()
{
    QFETCH(int, kind);
    QFETCH(QString, onAir);
    QFETCH(QString, status);
    idle(m_Tx);
    auto s = makeSession(kind, &m_Tx);
    s->retryCount = 4;
    s->status = QStringLiteral("before");
    // Not generated yet: nothing to call with.
    QVERIFY(!s->Start());
    QCOMPARE(m_Tx.currentMessage, QString());
    s->myCall = QStringLiteral("K1ABC");
    s->myGrid = QStringLiteral("FN42");
    s->dxCall = QStringLiteral("W9XYZ");
    QVERIFY(s->GenerateMessages());
    // A step other than 0, so that finding 0 afterwards proves Start() went back to the first
    // message.
    s->step = 1;
    QVERIFY(s->Start());
    QCOMPARE(s->step, 0);
    QCOMPARE(s->status, status);
    QCOMPARE(m_Tx.currentMessage, onAir);
    // No tick has been made since the start, so the transceiver holds the message and waits but is
    // not yet transmitting.
    QCOMPARE(int(m_Tx.state), int(WaitingForTransmissionStart));
    QCOMPARE(m_Tx.maxTransmissions, 4);
    QVERIFY(s->startTime.isValid());
    idle(m_Tx);
}

void TstFt4Session::received_data()
{
    // The row travels as an index into kReceived, which spares registering ReceivedRow as a
    // meta-type for QFETCH.
    QTest::addColumn<int>("row");
    for (int i = 0; i < int(std::size(kReceived)); ++i)
        QTest::newRow(kReceived[i].name) << i;
}

void TstFt4Session::received()
{
    QFETCH(int, row);
    const ReceivedRow &r = kReceived[row];
    const QString flagsAfter = QLatin1String(r.flags), onAir = QLatin1String(r.onAir);

    idle(m_Tx);
    auto s = makeSession(r.kind, &m_Tx);
    s->myCall = QLatin1String(r.myCall);
    s->myGrid = r.kind == RunCQ ? QStringLiteral("FN42") : QStringLiteral("EN37");
    s->dxCall = QLatin1String(r.dxCall);
    // Has to differ from the "-07" passed with the decode; otherwise the myReport column could not
    // show whether it was taken over.
    s->myReport = QStringLiteral("-10");
    QVERIFY(s->GenerateMessages());
    // Kept for the refused rows, where the table has to come out exactly as it went in.
    const QStringList generated = s->messages;
    // Set after generating so that the row's step is the one in force when the message arrives.
    s->step = r.step;
    // The frequency has a fraction so that its rounding shows: 1234.4 must become "1234". The
    // final true asks the session to send its answer at once, which the onAir column checks.
    const bool result =
        s->OnMessageReceived(QLatin1String(r.message), 1234.4, -7.0, QStringLiteral("-07"), 1.0, QString(), true);
    QCOMPARE(result, r.accepted);
    QCOMPARE(s->step, r.next);
    QCOMPARE(s->dxCall, QLatin1String(r.dxCallAfter));
    QCOMPARE(s->dxGrid, QLatin1String(r.dxGrid));
    QCOMPARE(s->dxReport, QLatin1String(r.dxReport));
    QCOMPARE(s->myReport, QLatin1String(r.myReport));
    QCOMPARE(s->status, QLatin1String(r.status));
    QCOMPARE(flags(*s), flagsAfter);
    // The log time must be set exactly when logging is requested, in both directions: a time
    // without the request fails as well.
    QCOMPARE(s->logTime.isValid(), flagsAfter.contains(QLatin1Char('L')));
    QCOMPARE(m_Tx.currentMessage, onAir);
    // The guard is needed because a row that sends nothing still stands at a step with a message,
    // which would not equal the empty onAir.
    if (!onAir.isEmpty())
        QCOMPARE(s->messages.value(s->step), onAir);
    if (!r.accepted) {
        // Refused input changes no message and keeps the exchange at rest.
        QCOMPARE(s->messages, generated);
        QCOMPARE(s->dxFrequencyText, QString());
        QCOMPARE(int(m_Tx.state), int(Idle));
    } else if (r.step == 0 && r.next == 1) {
        // The partner's frequency is checked where the QSO begins, on the move from step 0 to 1.
        QCOMPARE(s->dxFrequencyText, QStringLiteral("1234"));
    }
    // After a 73 the CQ side ends the exchange as done, which is a different state from the
    // ExchangeTerminated left by Stop().
    if (flagsAfter.contains(QLatin1Char('C')) && r.kind == RunCQ)
        QCOMPARE(int(m_Tx.state), int(ExchangeDone));
    idle(m_Tx);
}

// Guards the retry limit: a partner that keeps repeating its locator gets the updated report, but
// the count of transmissions goes on from where it was.
void TstFt4Session::repeatedLocatorKeepsCount()
{
    idle(m_Tx);
    FT4_RunCQSession s(&m_Tx);
    s.myCall = QStringLiteral("K1ABC");
    s.myGrid = QStringLiteral("FN42");
    s.myReport = QStringLiteral("-10");
    QVERIFY(s.GenerateMessages());
    QVERIFY(
        s.OnMessageReceived(QStringLiteral("K1ABC W9XYZ EN37"), 1200, -10, QStringLiteral("-10"), 1, QString(), true));
    QVERIFY(runUntil(
        m_Tx, m_Clock, [&] { return m_Tx.transmitting.load(); }, 8000));
    // The first report must be fully sent before the locator is repeated, so that the count stands
    // at 1 and the transceiver is listening.
    QVERIFY(runUntil(
        m_Tx, m_Clock, [&] { return m_Tx.state == WaitingForAnswer; }, 8000));
    QCOMPARE(m_Tx.txCount, 1);
    // The locator again, heard at -03: the report follows without a new
    // count, as the mode object sends it.
    QVERIFY(s.OnMessageReceived(QStringLiteral("K1ABC W9XYZ EN37"), 1210.6, -3, QStringLiteral("-03"), 1, QString(),
                                false));
    QCOMPARE(s.step, 1);
    QCOMPARE(s.messages.at(1), QStringLiteral("W9XYZ K1ABC -03"));
    QCOMPARE(m_Tx.currentMessage, QStringLiteral("W9XYZ K1ABC -03"));
    // 1210.6 rounds up to 1211, where received() has 1234.4 rounding down; cutting off the
    // fraction would fail here.
    QCOMPARE(s.dxFrequencyText, QStringLiteral("1211"));
    QVERIFY(s.TransmitCurrentStep(true));
    // The new report is only waiting so far. The count rises when it goes on the air, from 1 to 2;
    // a restarted exchange would show 1 again at the end.
    QCOMPARE(m_Tx.txCount, 1);
    QVERIFY(runUntil(
        m_Tx, m_Clock, [&] { return m_Tx.transmitting.load(); }, 8000));
    QCOMPARE(m_Tx.txCount, 2);
    idle(m_Tx);
}

// Completion must follow the 73 whether it is played out or cut off, so both ways run through the
// same checks.
void TstFt4Session::seventyThreeSentOnce_data()
{
    QTest::addColumn<bool>("stopEarly");
    QTest::newRow("73 played to its end") << false;
    QTest::newRow("73 stopped early") << true;
}

void TstFt4Session::seventyThreeSentOnce()
{
    QFETCH(bool, stopEarly);
    idle(m_Tx);
    FT4_SnPSession s(&m_Tx);
    s.myCall = QStringLiteral("W9XYZ");
    s.myGrid = QStringLiteral("EN37");
    s.dxCall = QStringLiteral("K1ABC");
    s.retryCount = 5;
    QVERIFY(s.GenerateMessages());
    s.step = 1;
    QVERIFY(
        s.OnMessageReceived(QStringLiteral("W9XYZ K1ABC RR73"), 1200, -10, QStringLiteral("-10"), 1, QString(), true));
    QCOMPARE(s.step, 2);
    // The RR73 already requests the log entry, but the session is not complete until its own 73
    // has ended. It is checked here while the 73 waits and again once it is on the air.
    QVERIFY(!s.complete);
    QVERIFY(runUntil(
        m_Tx, m_Clock, [&] { return m_Tx.transmitting.load(); }, 8000));
    QVERIFY(!s.complete);
    if (stopEarly)
        m_Tx.TerminateExchange();
    // The test makes no call on the session here; complete has to become true while nothing but
    // the transceiver and the clock are running.
    QVERIFY(runUntil(
        m_Tx, m_Clock, [&] { return s.complete; }, 8000));
    QCOMPARE(s.status, QStringLiteral("Done."));
    // No repeat, whatever the retries.
    QVERIFY(!runUntil(
        m_Tx, m_Clock, [&] { return m_Tx.transmitting.load(); }, 16000));
    QCOMPARE(m_Tx.txCount, 1);
    idle(m_Tx);
}

void TstFt4Session::answers_data()
{
    // The classifiers look at the third word only; the step answers need
    // a message to K1ABC.
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("runCQClass");
    QTest::addColumn<int>("snpClass");
    QTest::addColumn<int>("runCQStep");
    QTest::addColumn<int>("answeringStep"); // search and pounce, Hound
    // Reading the numbers: -1 is no match, 0 is a 73 or 83. For the CQ side 1 is a locator and 2 a
    // roger-report; for the calling side 1 is a plain report and 2 an RR73, RR83 or RRR.
    QTest::newRow("locator") << "K1ABC W9XYZ EN37" << 1 << -1 << 1 << -1;
    QTest::newRow("roger-report") << "K1ABC W9XYZ R-10" << 2 << -1 << 2 << -1;
    QTest::newRow("report") << "K1ABC W9XYZ -10" << -1 << 1 << -1 << 1;
    // RR73 has the shape of a locator, two letters and two digits, yet the CQ side must not take
    // it for one.
    QTest::newRow("RR73") << "K1ABC W9XYZ RR73" << -1 << 2 << -1 << 2;
    QTest::newRow("RR83") << "K1ABC W9XYZ RR83" << -1 << 2 << -1 << 2;
    QTest::newRow("RRR") << "K1ABC W9XYZ RRR" << -1 << 2 << -1 << 2;
    QTest::newRow("four characters with RR") << "K1ABC W9XYZ RRXY" << -1 << -1 << -1 << -1;
    QTest::newRow("RR73X") << "K1ABC W9XYZ RR73X" << -1 << -1 << -1 << -1;
    QTest::newRow("73") << "K1ABC W9XYZ 73" << 0 << 0 << 0 << 0;
    QTest::newRow("83") << "K1ABC W9XYZ 83" << 0 << 0 << 0 << 0;
    // Shows the difference between the two answers: the classifier still says 2 from the third
    // word, while the step is -1 because the message is addressed to W1AW.
    QTest::newRow("not for us") << "W1AW W9XYZ R-10" << 2 << -1 << -1 << -1;
    QTest::newRow("bracketed own call") << "<K1ABC> W9XYZ RR73" << -1 << 2 << -1 << 2;
    // The double blank makes an empty second word, so the third word is W9XYZ and the locator
    // slips to the fourth place, where it is not looked at.
    QTest::newRow("two blanks move the word") << "K1ABC  W9XYZ EN37" << -1 << -1 << -1 << -1;
    QTest::newRow("empty") << "  " << -1 << -1 << -1 << -1;
}

void TstFt4Session::answers()
{
    QFETCH(QString, message);
    QFETCH(int, runCQClass);
    QFETCH(int, snpClass);
    QFETCH(int, runCQStep);
    QFETCH(int, answeringStep);
    QCOMPARE(FT4_RunCQSession::ClassifyMessage(message), runCQClass);
    QCOMPARE(FT4_SnPSession::ClassifyMessage(message), snpClass);
    // Search and pounce and the Hound share one expected column. The sessions get only their own
    // call: the step answer comes from the text and needs no generated messages.
    for (int kind : {RunCQ, SnP, Hound}) {
        auto s = makeSession(kind, &m_Tx);
        s->myCall = QStringLiteral("K1ABC");
        QCOMPARE(s->StepForMessage(message), kind == RunCQ ? runCQStep : answeringStep);
    }
}

// The sessions need no window system, so a core application is enough and the test runs without a
// display.
QTEST_GUILESS_MAIN(TstFt4Session)
#include "tst_ft4session.moc"
