// The QSO sessions on a transceiver under a hand-stepped clock: the word
// parser, the message tables of the three sessions for standard and
// non-standard calls, every row of their state tables from the decoded
// message to the next step, flags, status and what goes on the air, and
// the answers to a picked message.

#include "plugins/ft8/engine/ft8session.h"

#include "tests/ft8/ft8enginetest.h"

#include <QtTest>

#include <memory>

using namespace ft8test;

namespace {

// The data tables carry a kind in an int column, and Qt Test checks a streamed value's type
// against its column, so the rows write int(Standard) rather than the bare enumerator.
enum Kind { Standard, CQWW, Hound };

// Chooses the session class for a table row. A value other than CQWW or Hound gives the standard
// session. The transceiver is borrowed, so it has to outlive the session returned.
std::unique_ptr<FT8V2_Session> makeSession(int kind, FT8V2_Transceiver *tx)
{
    if (kind == CQWW)
        return std::make_unique<FT8V2_CQWWSession>(tx);
    if (kind == Hound)
        return std::make_unique<FT8V2_HoundSession>(tx);
    return std::make_unique<FT8V2_StandardSession>(tx);
}

// The transceiver back at rest between rows.
void idle(FT8V2_Transceiver &tx)
{
    // Ending the exchange comes first and the state is forced afterwards, so whatever state the
    // termination leaves behind is overwritten with Idle.
    tx.TerminateExchange();
    tx.SetExchangeState(int(XState::Idle));
    tx.Transmitting = false;
    // The rows read an empty Message as "nothing was sent". Text left from the row before would
    // make such a row fail.
    tx.Message.clear();
}

} // namespace

// All tests share one clock and one transceiver for the whole run, while each builds its own
// sessions on the stack. A test that looks at the transceiver's state or message therefore calls
// idle() first, or it would see what the previous row left there.
class TestFt8Session : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test pairs a slot with the one of the same name plus "_data" and runs the test once per
    // row, so both names have to change together.
    void parseWords_data();
    void parseWords();
    void nonstandardCalls_data();
    void nonstandardCalls();
    void objectNames();
    void stepsAndTransmission();
    void messageTables_data();
    void messageTables();
    void emptyOwnCall();
    void received_data();
    void received();
    void ignoredWhileStarting_data();
    void ignoredWhileStarting();
    void seventyThreeSent();
    void answer_data();
    void answer();

private:
    // Declared before the transceiver, so it is constructed earlier and destroyed later. The start
    // and report times of the sessions are compared with its NowMs(), which keeps those checks
    // exact.
    FakeClock m_Clock;
    FT8V2_Transceiver m_Tx;
};

void TestFt8Session::parseWords_data()
{
    QTest::addColumn<QString>("message");
    QTest::addColumn<QStringList>("words"); // before the padding

    // Two blanks in a row leave an empty word between them, which moves the call from index 1 to
    // index 2. Code that reads words by position sees that shift.
    QTest::newRow("two blanks") << QStringLiteral("CQ  K1ABC FN42") << QStringList {"CQ", "", "K1ABC", "FN42"};
    // The brackets are taken off while parsing, so a bracketed call compares equal to the plain
    // call stored in a session.
    QTest::newRow("brackets") << QStringLiteral("<PJ4/K1ABC> W9XYZ R-10") << QStringList {"PJ4/K1ABC", "W9XYZ", "R-10"};
    QTest::newRow("outer blanks") << QStringLiteral("  K1ABC W9XYZ 73 ") << QStringList {"K1ABC", "W9XYZ", "73"};
    // The semicolon stays on "RR73;". The second half of the message then starts at index 2, with
    // the report at index 4, which are the places the "hound 0 multi-answer" row depends on.
    QTest::newRow("multi-answer") << QStringLiteral("W9XYZ RR73; K1ABC <PJ4/K1FOX> -12")
                                  << QStringList {"W9XYZ", "RR73;", "K1ABC", "PJ4/K1FOX", "-12"};
}

// Words has ten entries whatever the message holds, the rest being filled with eight blanks. For
// "CQ  K1ABC FN42", indices 0 to 3 are words and 4 to 9 are padding, so reading a late word of a
// short message stays in range.
void TestFt8Session::parseWords()
{
    QFETCH(QString, message);
    QFETCH(QStringList, words);
    FT8V2_StandardSession s(&m_Tx);
    QVERIFY(s.ParseWords(message));
    QCOMPARE(s.Words.size(), 10);
    QCOMPARE(s.Words.mid(0, words.size()), words);
    for (int i = words.size(); i < 10; ++i)
        QCOMPARE(s.Words.at(i), QStringLiteral("        "));
    // An empty message leaves the words of the last one.
    QVERIFY(!s.ParseWords(QStringLiteral("   ")));
    // ParseWords returned false just before, so a caller that ignored the result would go on
    // working with these words of the previous message.
    QCOMPARE(s.Words.mid(0, words.size()), words);
}

void TestFt8Session::nonstandardCalls_data()
{
    QTest::addColumn<QString>("call");
    QTest::addColumn<bool>("nonstandard");
    QTest::newRow("five") << QStringLiteral("K1ABC") << false;
    // The length limit lies between this row and the next: six characters still count as standard,
    // seven do not.
    QTest::newRow("six") << QStringLiteral("KH1ABC") << false;
    QTest::newRow("seven") << QStringLiteral("K1ABCDE") << true;
    QTest::newRow("prefix") << QStringLiteral("PJ4/K1ABC") << true;
    QTest::newRow("suffix") << QStringLiteral("K1ABC/P") << true;
    // A slash in first place does not make a call non-standard. With six characters the call is
    // not too long either, so the answer is false.
    QTest::newRow("leading slash") << QStringLiteral("/K1ABC") << false;
    QTest::newRow("empty") << QString() << false;
}

void TestFt8Session::nonstandardCalls()
{
    QFETCH(QString, call);
    QFETCH(bool, nonstandard);
    QCOMPARE(FT8V2_Session::IsNonstandardCall(call), nonstandard);
}

// Besides the names, this pins the values a new session starts with. Other tests lean on them:
// "+00" appears as the untouched report in the received rows, and "RRR" as the roger sent there.
void TestFt8Session::objectNames()
{
    QCOMPARE(FT8V2_StandardSession(&m_Tx).objectName(), QStringLiteral("FT8V2_StandardSession"));
    // The contest session's object name is short and does not follow its class name as the other
    // two do.
    QCOMPARE(FT8V2_CQWWSession(&m_Tx).objectName(), QStringLiteral("CQWW"));
    QCOMPARE(FT8V2_HoundSession(&m_Tx).objectName(), QStringLiteral("FT8V2_HoundSession"));
    FT8V2_StandardSession s(&m_Tx);
    // A new session stands at step 0, while Reset() puts it at -1.
    QCOMPARE(s.Step, 0);
    QCOMPARE(s.RogerWord, QStringLiteral("RRR"));
    QCOMPARE(s.MaxRetries, 5);
    QVERIFY(s.UseExchange);
    QCOMPARE(s.ReportSent, QStringLiteral("+00"));
    // Without a transceiver nothing can be started or sent.
    FT8V2_StandardSession alone(nullptr);
    // The own call is filled in so that an empty call cannot be the reason for the refusals below;
    // the missing transceiver is.
    alone.MyCall = QStringLiteral("K1ABC");
    QVERIFY(!alone.GenerateMessages());
    QVERIFY(!alone.Start());
    QVERIFY(!alone.TransmitMessage(QStringLiteral("CQ K1ABC"), true));
    QVERIFY(!alone.IsExchangeStarting());
}

// One session goes through its whole life here, and the blocks build on each other: the step, the
// retries and UseExchange set in one block are still in force in the next. Moving a block changes
// what the later ones expect.
void TestFt8Session::stepsAndTransmission()
{
    idle(m_Tx);
    FT8V2_StandardSession s(&m_Tx);
    s.MyCall = QStringLiteral("K1ABC");
    s.MyGrid = QStringLiteral("FN42");
    s.HisCall = QStringLiteral("W9XYZ");
    QVERIFY(s.GenerateMessages());
    // Reset() drops the messages and the step but keeps the calls, so GenerateMessages() alone is
    // enough to make the session usable again.
    s.Reset();
    QCOMPARE(s.Step, -1);
    QVERIFY(s.Messages.isEmpty());
    QCOMPARE(s.CurrentMessage(), QString());
    // Step -1 points at no message, so nothing is handed to the transceiver and it stays Idle.
    QVERIFY(!s.TransmitCurrentStep(true));
    QCOMPARE(m_Tx.State.load(), int(XState::Idle));
    // Calls stay over a reset.
    QCOMPARE(s.HisCall, QStringLiteral("W9XYZ"));

    QVERIFY(s.GenerateMessages());
    QCOMPARE(s.Step, 0);
    // A listed text becomes the step and goes out with the retries.
    s.MaxRetries = 3;
    // The text has to match a table entry exactly. The table was built with the default report
    // "+00", so "R-05" is not in it, and without force the call is refused.
    QVERIFY(s.TransmitMessage(QStringLiteral("W9XYZ K1ABC R-05"), false) == false); // report is "+00"
    QVERIFY(s.TransmitMessage(QStringLiteral("W9XYZ K1ABC R+00"), false));
    // The text is entry 3 of the table, after the CQ, the grid and the plain report, so the
    // session moves from step 0 to step 3.
    QCOMPARE(s.Step, 3);
    QCOMPARE(m_Tx.Message, QStringLiteral("W9XYZ K1ABC R+00"));
    QCOMPARE(m_Tx.State.load(), int(XState::WaitingForStart));
    // The session's MaxRetries reaches the transceiver when the message is handed over, so it has
    // to be set before sending.
    QCOMPARE(m_Tx.RetryLimit, 3);
    // With force an unlisted text sends the current step.
    idle(m_Tx);
    QVERIFY(s.TransmitMessage(QStringLiteral("TNX 73"), true));
    // The forced text itself is not sent. Step 3 is still current, so its message goes out in
    // place of "TNX 73".
    QCOMPARE(m_Tx.Message, QStringLiteral("W9XYZ K1ABC R+00"));
    // The message on the air is left as it is.
    idle(m_Tx);
    // This text is entry 1 of the table while the session stands at step 3. Being on the air
    // already, it is reported as success without the step moving to 1 or the state falling back to
    // WaitingForStart.
    m_Tx.Message = QStringLiteral("W9XYZ K1ABC FN42");
    m_Tx.Transmitting = true;
    m_Tx.SetExchangeState(int(XState::Transmitting));
    QVERIFY(s.TransmitMessage(QStringLiteral("W9XYZ K1ABC FN42"), false));
    QCOMPARE(s.Step, 3);
    QCOMPARE(m_Tx.State.load(), int(XState::Transmitting));
    QVERIFY(s.IsExchangeStarting());
    // Without the exchange a step only becomes the transceiver's message.
    idle(m_Tx);
    s.UseExchange = false;
    // Step 5 is the 73. The text is put into the transceiver, but the state stays Idle, so no
    // exchange is begun for it.
    s.Step = 5;
    QVERIFY(s.TransmitCurrentStep(true));
    QCOMPARE(m_Tx.Message, QStringLiteral("W9XYZ K1ABC 73"));
    QCOMPARE(m_Tx.State.load(), int(XState::Idle));
    // An empty text is refused even with force, although the session has a current step that force
    // would otherwise send.
    QVERIFY(!s.TransmitMessage(QString(), true));
    // Start and stop.
    QVERIFY(s.Start());
    QVERIFY(s.Running);
    // Starting goes back to the first message: the step was 5 until here.
    QCOMPARE(s.Step, 0);
    QCOMPARE(s.StartTime.toMSecsSinceEpoch(), m_Clock.NowMs());
    // Stopping also ends the exchange on the transceiver, which is left at ExchangeDone and not at
    // Idle. A test that follows needs idle() for that reason.
    s.Stop();
    QVERIFY(!s.Running);
    QCOMPARE(m_Tx.State.load(), int(XState::ExchangeDone));
}

// A message's index in the list is its step number, so the order of the strings is part of what is
// tested. The standard session has six steps, the contest five and the Hound two. The four call
// pairings show which call is bracketed at each step.
void TestFt8Session::messageTables_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("myCall");
    QTest::addColumn<QString>("hisCall");
    QTest::addColumn<QStringList>("messages");

    const QString k1 = QStringLiteral("K1ABC"), pj = QStringLiteral("PJ4/K1ABC");
    const QString w9 = QStringLiteral("W9XYZ"), pw = QStringLiteral("PJ4/W9XYZ");
    // Own grid FN42, report sent -10, roger word RR73.
    QTest::newRow("standard, both standard")
        << int(Standard) << k1 << w9 << QStringList {"CQ K1ABC FN42",    "W9XYZ K1ABC FN42", "W9XYZ K1ABC -10",
                                                     "W9XYZ K1ABC R-10", "W9XYZ K1ABC RR73", "W9XYZ K1ABC 73"};
    // His call is bracketed up to the roger. In the closing 73 the brackets change to the own call
    // and his is written in full.
    QTest::newRow("standard, his non-standard")
        << int(Standard) << k1 << pw
        << QStringList {"CQ K1ABC FN42",          "<PJ4/W9XYZ> K1ABC FN42", "<PJ4/W9XYZ> K1ABC -10",
                        "<PJ4/W9XYZ> K1ABC R-10", "<PJ4/W9XYZ> K1ABC RR73", "PJ4/W9XYZ <K1ABC> 73"};
    // A non-standard own call leaves no grid in the CQ or in the first answer. From the report on,
    // the own call is the bracketed one.
    QTest::newRow("standard, mine non-standard")
        << int(Standard) << pj << w9
        << QStringList {"CQ PJ4/K1ABC",           "<W9XYZ> PJ4/K1ABC",      "W9XYZ <PJ4/K1ABC> -10",
                        "W9XYZ <PJ4/K1ABC> R-10", "W9XYZ <PJ4/K1ABC> RR73", "W9XYZ <PJ4/K1ABC> 73"};
    // With two non-standard calls the brackets are on his call for steps 1 to 3 and on the own
    // call for steps 4 and 5.
    QTest::newRow("standard, both non-standard") << int(Standard) << pj << pw
                                                 << QStringList {"CQ PJ4/K1ABC",
                                                                 "<PJ4/W9XYZ> PJ4/K1ABC",
                                                                 "<PJ4/W9XYZ> PJ4/K1ABC -10",
                                                                 "<PJ4/W9XYZ> PJ4/K1ABC R-10",
                                                                 "PJ4/W9XYZ <PJ4/K1ABC> RR73",
                                                                 "PJ4/W9XYZ <PJ4/K1ABC> 73"};
    // Without a partner only the CQ has text. The five empty strings keep the list at six entries,
    // so the step numbers mean the same as in a full table.
    QTest::newRow("standard, no other call")
        << int(Standard) << k1 << QString() << QStringList {"CQ K1ABC FN42", "", "", "", "", ""};
    QTest::newRow("standard, no other call, mine non-standard")
        << int(Standard) << pj << QString() << QStringList {"CQ PJ4/K1ABC", "", "", "", "", ""};

    // The contest session exchanges grids, so it has no step for a signal report: step 2 is "R"
    // with the own grid, step 3 the roger and step 4 the 73. Its RR73 does not come from a roger
    // word, since the received rows set none and expect the same text.
    QTest::newRow("CQ WW, both standard") << int(CQWW) << k1 << w9
                                          << QStringList {"CQ WW K1ABC FN42", "W9XYZ K1ABC FN42", "W9XYZ K1ABC R FN42",
                                                          "W9XYZ K1ABC RR73", "W9XYZ K1ABC 73"};
    QTest::newRow("CQ WW, his non-standard")
        << int(CQWW) << k1 << pw
        << QStringList {"CQ WW K1ABC FN42", "<PJ4/W9XYZ> K1ABC FN42", "<PJ4/W9XYZ> K1ABC R FN42",
                        "PJ4/W9XYZ <K1ABC> RR73", "PJ4/W9XYZ <K1ABC> 73"};
    QTest::newRow("CQ WW, mine non-standard")
        << int(CQWW) << pj << w9
        << QStringList {"CQ WW PJ4/K1ABC", "W9XYZ <PJ4/K1ABC> FN42", "W9XYZ <PJ4/K1ABC> R FN42",
                        "<W9XYZ> PJ4/K1ABC RR73", "<W9XYZ> PJ4/K1ABC 73"};
    QTest::newRow("CQ WW, both non-standard")
        << int(CQWW) << pj << pw
        << QStringList {"CQ WW PJ4/K1ABC", "PJ4/W9XYZ <PJ4/K1ABC> FN42", "PJ4/W9XYZ PJ4/K1ABC R FN42",
                        "<PJ4/W9XYZ> PJ4/K1ABC RR73", "<PJ4/W9XYZ> PJ4/K1ABC 73"};
    QTest::newRow("CQ WW, no other call")
        << int(CQWW) << k1 << QString() << QStringList {"CQ WW K1ABC FN42", "", "", "", ""};
    QTest::newRow("CQ WW, no other call, mine non-standard")
        << int(CQWW) << pj << QString() << QStringList {"CQ PJ4/K1ABC", "", "", "", ""};

    // A Hound has no CQ of its own and no closing 73. Step 0 calls the Fox and step 1 returns the
    // report with an R.
    QTest::newRow("Hound, both standard")
        << int(Hound) << k1 << w9 << QStringList {"W9XYZ K1ABC FN42", "W9XYZ K1ABC R-10"};
    QTest::newRow("Hound, his non-standard")
        << int(Hound) << k1 << pw << QStringList {"<PJ4/W9XYZ> K1ABC FN42", "<PJ4/W9XYZ> K1ABC R-10"};
    QTest::newRow("Hound, mine non-standard")
        << int(Hound) << pj << w9 << QStringList {"<W9XYZ> PJ4/K1ABC", "W9XYZ <PJ4/K1ABC> R-10"};
    QTest::newRow("Hound, both non-standard")
        << int(Hound) << pj << pw << QStringList {"<PJ4/W9XYZ> PJ4/K1ABC", "<PJ4/W9XYZ> PJ4/K1ABC R-10"};
    // Without a Fox there is nothing to send, not even a CQ, so the list is empty instead of
    // holding blank entries.
    QTest::newRow("Hound, no Fox") << int(Hound) << k1 << QString() << QStringList {};
}

// Builds the table for one pairing of calls and compares it whole. An empty expected list also
// stands for GenerateMessages() returning false, so one column covers both results.
void TestFt8Session::messageTables()
{
    QFETCH(int, kind);
    QFETCH(QString, myCall);
    QFETCH(QString, hisCall);
    QFETCH(QStringList, messages);
    idle(m_Tx);
    auto s = makeSession(kind, &m_Tx);
    s->MyCall = myCall;
    s->MyGrid = QStringLiteral("FN42");
    s->HisCall = hisCall;
    s->ReportSent = QStringLiteral("-10");
    // The default is "RRR", so finding RR73 at step 4 shows that the setting reaches the table.
    // The cast is needed because the session is held by its base class.
    if (auto *standard = qobject_cast<FT8V2_StandardSession *>(s.get()))
        standard->RogerWord = QStringLiteral("RR73");
    QCOMPARE(s->GenerateMessages(), !messages.isEmpty());
    QCOMPARE(s->Messages, messages);
    // The guard is needed because first() must not be called on an empty list.
    if (!messages.isEmpty())
        QCOMPARE(s->CurrentMessage(), messages.first());
    // Generating sends nothing.
    QCOMPARE(m_Tx.State.load(), int(XState::Idle));
}

// An empty own call must keep everything off the air, whichever way a message is asked for: by
// step, by text or by answering a picked message.
void TestFt8Session::emptyOwnCall()
{
    for (int kind : {int(Standard), int(CQWW)}) {
        idle(m_Tx);
        auto s = makeSession(kind, &m_Tx);
        s->MyGrid = QStringLiteral("FN42");
        s->HisCall = QStringLiteral("W9XYZ");
        // Cleared on purpose: the report has to be back at "+00" afterwards even though generating
        // the messages fails.
        s->ReportSent.clear();
        QVERIFY(!s->GenerateMessages());
        QVERIFY(s->Messages.isEmpty());
        QCOMPARE(s->ReportSent, QStringLiteral("+00"));
        QVERIFY(!s->TransmitCurrentStep(true));
        // The picked CQ is accepted, yet nothing goes out because there is no own call. The return
        // value tells that the message was taken, not that a transmission was begun.
        QVERIFY(s->AnswerMessage(QStringLiteral("CQ WW K1ABC FN42"), QStringLiteral("-05")));
        QVERIFY(!s->TransmitMessage(QStringLiteral("CQ FN42"), false));
        QCOMPARE(m_Tx.State.load(), int(XState::Idle));
        QVERIFY(m_Tx.Message.isEmpty());
    }
    // The contest session needs its exchange too.
    FT8V2_CQWWSession s(&m_Tx);
    // The own grid is left empty. The missing other call is no reason to fail, as the "CQ WW, no
    // other call" row gets a table without one, so the grid is what is required.
    s.MyCall = QStringLiteral("K1ABC");
    QVERIFY(!s.GenerateMessages());
}

// Each row is one decode arriving at one step, and its name gives the session, the step and the
// case. A refused message can still change fields: the flags and the received column show what was
// taken before the refusal.
void TestFt8Session::received_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("myCall");
    QTest::addColumn<QString>("hisCall"); // before the message
    QTest::addColumn<QString>("hisGrid"); // before the message
    QTest::addColumn<int>("step");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<int>("next");
    QTest::addColumn<QString>("flags"); // F his frequency taken, R reports exchanged, C complete,
                                        // O other QSO seen
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("received"); // HisCall|HisGrid|ReportReceived|ReportSent after it
    QTest::addColumn<QString>("onAir"); // the message sent at once, "-" none, "done" exchange done

    const QString k1 = QStringLiteral("K1ABC"), w9 = QStringLiteral("W9XYZ"), none;
    const QString sending = QStringLiteral("Call Received. Sending Report...");
    const QString done = QStringLiteral("Done.");
    // Decodes at -5 dB ("-05"); the calls K1ABC (mine, grid FN42) and W9XYZ.
    QTest::newRow("std 0 grid") << int(Standard) << k1 << none << none << 0 << "K1ABC W9XYZ EN37" << true << 2 << "F"
                                << sending << "W9XYZ|EN37|+00|-05"
                                << "W9XYZ K1ABC -05";
    // He opened with a report instead of a grid, so the plain report of step 2 is skipped and step
    // 3 answers with R and the own report. His grid stays empty.
    QTest::newRow("std 0 report") << int(Standard) << k1 << none << none << 0 << "K1ABC W9XYZ -12" << true << 3 << "F"
                                  << sending << "W9XYZ||-12|-05"
                                  << "W9XYZ K1ABC R-05";
    // A report with R goes straight to the roger. The reports are not marked as exchanged here,
    // while the same kind of message at step 1 does mark them.
    QTest::newRow("std 0 R report") << int(Standard) << k1 << none << none << 0 << "K1ABC W9XYZ R-12" << true << 4
                                    << "F" << sending << "W9XYZ||-12|-05"
                                    << "W9XYZ K1ABC RRR";
    // A six-character locator counts as a grid and is kept whole, not cut to four.
    QTest::newRow("std 0 grid6") << int(Standard) << k1 << none << none << 0 << "K1ABC W9XYZ EN37AB" << true << 2 << "F"
                                 << sending << "W9XYZ|EN37AB|+00|-05"
                                 << "W9XYZ K1ABC -05";
    QTest::newRow("std 0 no call") << int(Standard) << k1 << none << none << 0 << "K1ABC DX EN37" << false << 0 << ""
                                   << ""
                                   << "||+00|+00"
                                   << "-";
    QTest::newRow("std 0 not me") << int(Standard) << k1 << none << none << 0 << "W2AAA W9XYZ EN37" << false << 0 << ""
                                  << ""
                                  << "||+00|+00"
                                  << "-";
    // A 73 does not open a QSO, so the caller's sign is not taken either.
    QTest::newRow("std 0 73") << int(Standard) << k1 << none << none << 0 << "K1ABC W9XYZ 73" << false << 0 << ""
                              << ""
                              << "||+00|+00"
                              << "-";
    // "RR73" has a locator's form but is the roger.
    QTest::newRow("std 0 RR73") << int(Standard) << k1 << none << none << 0 << "K1ABC W9XYZ RR73" << false << 0 << ""
                                << ""
                                << "||+00|+00"
                                << "-";
    QTest::newRow("std 0 two words") << int(Standard) << k1 << none << none << 0 << "K1ABC W9XYZ" << false << 0 << ""
                                     << ""
                                     << "||+00|+00"
                                     << "-";
    // The brackets are gone once the words are parsed, which is why the decoded "<PJ4/K1ABC>"
    // matches the own call.
    QTest::newRow("std 0 mine non-standard")
        << int(Standard) << "PJ4/K1ABC" << none << none << 0 << "<PJ4/K1ABC> W9XYZ -12" << true << 3 << "F" << sending
        << "W9XYZ||-12|-05"
        << "W9XYZ <PJ4/K1ABC> R-05";
    QTest::newRow("std 1 report") << int(Standard) << k1 << w9 << "EN37" << 1 << "K1ABC W9XYZ -12" << true << 3 << "F"
                                  << ""
                                  << "W9XYZ|EN37|-12|-05"
                                  << "W9XYZ K1ABC R-05";
    // Step 3 is skipped. His R confirms the report as well, so the reports count as exchanged and
    // the roger is next.
    QTest::newRow("std 1 R report") << int(Standard) << k1 << w9 << "EN37" << 1 << "K1ABC W9XYZ R-10" << true << 4
                                    << "FR"
                                    << ""
                                    << "W9XYZ|EN37|-10|-05"
                                    << "W9XYZ K1ABC RRR";
    // The called station is heard answering somebody else. The step stays, and OtherQsoSeen is
    // raised for whoever reads it.
    QTest::newRow("std 1 other QSO") << int(Standard) << k1 << w9 << "EN37" << 1 << "W2AAA W9XYZ -05" << false << 1
                                     << "O"
                                     << ""
                                     << "W9XYZ|EN37|+00|+00"
                                     << "-";
    // His own CQ is not a contact with another station, so it raises no flag.
    QTest::newRow("std 1 his CQ") << int(Standard) << k1 << w9 << "EN37" << 1 << "CQ W9XYZ EN37" << false << 1 << ""
                                  << ""
                                  << "W9XYZ|EN37|+00|+00"
                                  << "-";
    QTest::newRow("std 1 another caller")
        << int(Standard) << k1 << w9 << "EN37" << 1 << "K1ABC W2AAA -12" << false << 1 << ""
        << ""
        << "W9XYZ|EN37|+00|+00"
        << "-";
    // His repeated grid does not move the step and is reported as not accepted, yet his frequency
    // and the report to send (-05) are taken from the decode.
    QTest::newRow("std 1 grid") << int(Standard) << k1 << w9 << "EN37" << 1 << "K1ABC W9XYZ EN37" << false << 1 << "F"
                                << ""
                                << "W9XYZ|EN37|+00|-05"
                                << "-";
    // The report to send stays at "+00" although this decode came in at -05. At step 2 a report is
    // already being sent, and it is not replaced by the newer measurement.
    QTest::newRow("std 2 R report") << int(Standard) << k1 << w9 << "EN37" << 2 << "K1ABC W9XYZ R-08" << true << 4
                                    << "FR"
                                    << ""
                                    << "W9XYZ|EN37|-08|+00"
                                    << "W9XYZ K1ABC RRR";
    QTest::newRow("std 2 mine non-standard")
        << int(Standard) << "PJ4/K1ABC" << w9 << "EN37" << 2 << "<PJ4/K1ABC> W9XYZ R-10" << true << 4 << "FR"
        << ""
        << "W9XYZ|EN37|-10|+00"
        << "W9XYZ <PJ4/K1ABC> RRR";
    // A report without R does not confirm ours, so the step stays and the report is not stored.
    // His frequency is taken all the same.
    QTest::newRow("std 2 plain report") << int(Standard) << k1 << w9 << "EN37" << 2 << "K1ABC W9XYZ -08" << false << 2
                                        << "F"
                                        << ""
                                        << "W9XYZ|EN37|+00|+00"
                                        << "-";
    // A roger at step 3 marks the reports as exchanged and leads to the 73. From this step on the
    // standard rows no longer take his frequency.
    QTest::newRow("std 3 RR73") << int(Standard) << k1 << w9 << "EN37" << 3 << "K1ABC W9XYZ RR73" << true << 5 << "R"
                                << ""
                                << "W9XYZ|EN37|+00|+00"
                                << "W9XYZ K1ABC 73";
    QTest::newRow("std 3 R73") << int(Standard) << k1 << w9 << "EN37" << 3 << "K1ABC W9XYZ R73" << true << 5 << "R"
                               << ""
                               << "W9XYZ|EN37|+00|+00"
                               << "W9XYZ K1ABC 73";
    // A bare 73 skips the rest: the session is complete, goes back to step 0 and ends the exchange
    // without sending another message.
    QTest::newRow("std 3 73") << int(Standard) << k1 << w9 << "EN37" << 3 << "K1ABC W9XYZ 73" << true << 0 << "C"
                              << done << "W9XYZ|EN37|+00|+00"
                              << "done";
    QTest::newRow("std 3 report") << int(Standard) << k1 << w9 << "EN37" << 3 << "K1ABC W9XYZ -10" << false << 3 << ""
                                  << ""
                                  << "W9XYZ|EN37|+00|+00"
                                  << "-";
    QTest::newRow("std 4 RRR") << int(Standard) << k1 << w9 << "EN37" << 4 << "K1ABC W9XYZ RRR" << true << 5 << "R"
                               << ""
                               << "W9XYZ|EN37|+00|+00"
                               << "W9XYZ K1ABC 73";
    QTest::newRow("std 4 73") << int(Standard) << k1 << w9 << "EN37" << 4 << "K1ABC W9XYZ 73" << true << 0 << "C"
                              << done << "W9XYZ|EN37|+00|+00"
                              << "done";
    QTest::newRow("std 4 other") << int(Standard) << k1 << w9 << "EN37" << 4 << "K1ABC W2AAA 73" << false << 4 << ""
                                 << ""
                                 << "W9XYZ|EN37|+00|+00"
                                 << "-";
    QTest::newRow("std 5 73") << int(Standard) << k1 << w9 << "EN37" << 5 << "K1ABC W9XYZ 73" << true << 0 << "C"
                              << done << "W9XYZ|EN37|+00|+00"
                              << "done";
    // While the 73 is the current step, a repeated roger closes the QSO just as his 73 does.
    QTest::newRow("std 5 RR73") << int(Standard) << k1 << w9 << "EN37" << 5 << "K1ABC W9XYZ RR73" << true << 0 << "C"
                                << done << "W9XYZ|EN37|+00|+00"
                                << "done";
    QTest::newRow("std 5 another") << int(Standard) << k1 << w9 << "EN37" << 5 << "K1ABC W2AAA 73" << false << 5 << ""
                                   << ""
                                   << "W9XYZ|EN37|+00|+00"
                                   << "-";

    // The last field is "+22" although the decodes come in with "-05", so the contest session does
    // not take over the measured report.
    const QString w9grid = QStringLiteral("W9XYZ|EN37|+00|+22");
    QTest::newRow("ww 0 third word") << int(CQWW) << k1 << none << none << 0 << "K1ABC W9XYZ EN37" << true << 2 << "F"
                                     << "" << w9grid << "W9XYZ K1ABC R FN42";
    // With a word between call and grid the grid is found at index 3, and the step goes to 3
    // instead of 2: the answer is RR73, without sending the own grid.
    QTest::newRow("ww 0 fourth word") << int(CQWW) << k1 << none << none << 0 << "K1ABC W9XYZ 599 EN37" << true << 3
                                      << "F"
                                      << "" << w9grid << "W9XYZ K1ABC RR73";
    // The message is refused for lack of a grid, but the call was taken before that check. HisCall
    // therefore holds W9XYZ after a refusal.
    QTest::newRow("ww 0 no exchange") << int(CQWW) << k1 << none << none << 0 << "K1ABC W9XYZ 599 15" << false << 0
                                      << ""
                                      << ""
                                      << "W9XYZ||+00|+00"
                                      << "-";
    QTest::newRow("ww 0 no call") << int(CQWW) << k1 << none << none << 0 << "K1ABC 599 EN37" << false << 0 << ""
                                  << ""
                                  << "||+00|+00"
                                  << "-";
    QTest::newRow("ww 1 exchange") << int(CQWW) << k1 << w9 << none << 1 << "K1ABC W9XYZ EN37" << true << 3 << "FR"
                                   << "" << w9grid << "W9XYZ K1ABC RR73";
    QTest::newRow("ww 1 R exchange") << int(CQWW) << k1 << w9 << none << 1 << "K1ABC W9XYZ R EN37" << true << 3 << "FR"
                                     << "" << w9grid << "W9XYZ K1ABC RR73";
    // RR73 looks like a four-character grid and must not be stored as his exchange.
    QTest::newRow("ww 1 RR73") << int(CQWW) << k1 << w9 << none << 1 << "K1ABC W9XYZ RR73" << false << 1 << ""
                               << ""
                               << "W9XYZ||+00|+00"
                               << "-";
    QTest::newRow("ww 1 no exchange") << int(CQWW) << k1 << w9 << none << 1 << "K1ABC W9XYZ 599" << false << 1 << ""
                                      << ""
                                      << "W9XYZ||+00|+00"
                                      << "-";
    QTest::newRow("ww 2 roger") << int(CQWW) << k1 << w9 << "EN37" << 2 << "K1ABC W9XYZ RR73" << true << 4 << "FR"
                                << "" << w9grid << "W9XYZ K1ABC 73";
    // In the contest session a 73 at step 2 counts as a roger. It leads to the own 73 at step 4
    // and does not complete the QSO at once.
    QTest::newRow("ww 2 73") << int(CQWW) << k1 << w9 << "EN37" << 2 << "K1ABC W9XYZ 73" << true << 4 << "FR"
                             << "" << w9grid << "W9XYZ K1ABC 73";
    // The same grid again, EN37 as stored, is as good as a roger and moves on to the 73.
    QTest::newRow("ww 2 exchange again") << int(CQWW) << k1 << w9 << "EN37" << 2 << "K1ABC W9XYZ R EN37" << true << 4
                                         << "FR"
                                         << "" << w9grid << "W9XYZ K1ABC 73";
    // The grid differs from the stored EN37, so the step stays and the stored grid is not
    // overwritten.
    QTest::newRow("ww 2 another exchange")
        << int(CQWW) << k1 << w9 << "EN37" << 2 << "K1ABC W9XYZ FN20" << false << 2 << ""
        << ""
        << "W9XYZ|EN37|+00|+00"
        << "-";
    QTest::newRow("ww 3 roger") << int(CQWW) << k1 << w9 << "EN37" << 3 << "K1ABC W9XYZ RRR" << true << 0 << "FC"
                                << done << w9grid << "done";
    QTest::newRow("ww 3 exchange") << int(CQWW) << k1 << w9 << "EN37" << 3 << "K1ABC W9XYZ EN37" << false << 3 << ""
                                   << ""
                                   << "W9XYZ|EN37|+00|+00"
                                   << "-";
    // At the last step his messages change nothing. This QSO is completed when the own 73 has been
    // sent, as seventyThreeSent() checks.
    QTest::newRow("ww 4 roger") << int(CQWW) << k1 << w9 << "EN37" << 4 << "K1ABC W9XYZ RR73" << false << 4 << ""
                                << ""
                                << "W9XYZ|EN37|+00|+00"
                                << "-";

    const QString fox = QStringLiteral("PJ4/K1FOX");
    const QString report = QStringLiteral("Report Received. Sending R+dB...");
    QTest::newRow("hound 0 report") << int(Hound) << k1 << fox << none << 0 << "K1ABC <PJ4/K1FOX> -12" << true << 1
                                    << "FR" << report << "PJ4/K1FOX||-12|-05"
                                    << "<PJ4/K1FOX> K1ABC R-05";
    // The Fox serves two stations in one message. The first half rogers W9XYZ; the own call is the
    // third word and its report, -12, the fifth.
    QTest::newRow("hound 0 multi-answer") << int(Hound) << k1 << fox << none << 0 << "W9XYZ RR73; K1ABC <PJ4/K1FOX> -12"
                                          << true << 1 << "FR" << report << "PJ4/K1FOX||-12|-05"
                                          << "<PJ4/K1FOX> K1ABC R-05";
    // A roger before a report does not advance a Hound that is still calling.
    QTest::newRow("hound 0 roger") << int(Hound) << k1 << fox << none << 0 << "K1ABC <PJ4/K1FOX> RR73" << false << 0
                                   << ""
                                   << ""
                                   << "PJ4/K1FOX||+00|+00"
                                   << "-";
    QTest::newRow("hound 0 another station")
        << int(Hound) << k1 << fox << none << 0 << "K1ABC W9XYZ -12" << false << 0 << ""
        << ""
        << "PJ4/K1FOX||+00|+00"
        << "-";
    // The right Fox but a report for another Hound: both calls have to match before the report is
    // taken.
    QTest::newRow("hound 0 another Hound")
        << int(Hound) << k1 << fox << none << 0 << "W9XYZ <PJ4/K1FOX> -12" << false << 0 << ""
        << ""
        << "PJ4/K1FOX||+00|+00"
        << "-";
    // The first half is the roger for K1ABC. The -08 at the end belongs to W9XYZ, so
    // ReportReceived stays "+00". Completion leaves the transceiver waiting for an answer, unlike
    // the "done" of the other sessions.
    QTest::newRow("hound 1 multi-answer") << int(Hound) << k1 << fox << none << 1 << "K1ABC RR73; W9XYZ <PJ4/K1FOX> -08"
                                          << true << 0 << "RC" << done << "PJ4/K1FOX||+00|+00"
                                          << "-";
    QTest::newRow("hound 1 RR73") << int(Hound) << k1 << fox << none << 1 << "K1ABC <PJ4/K1FOX> RR73" << true << 0
                                  << "RC" << done << "PJ4/K1FOX||+00|+00"
                                  << "-";
    QTest::newRow("hound 1 RR83") << int(Hound) << k1 << fox << none << 1 << "K1ABC <PJ4/K1FOX> RR83" << true << 0
                                  << "RC" << done << "PJ4/K1FOX||+00|+00"
                                  << "-";
    QTest::newRow("hound 1 RRR") << int(Hound) << k1 << fox << none << 1 << "K1ABC <PJ4/K1FOX> RRR" << true << 0 << "RC"
                                 << done << "PJ4/K1FOX||+00|+00"
                                 << "-";
    // The Hound is finished by a roger, and a plain 73 does not count as one.
    QTest::newRow("hound 1 73") << int(Hound) << k1 << fox << none << 1 << "K1ABC <PJ4/K1FOX> 73" << false << 1 << ""
                                << ""
                                << "PJ4/K1FOX||+00|+00"
                                << "-";
    QTest::newRow("hound 1 another Hound")
        << int(Hound) << k1 << fox << none << 1 << "W9XYZ <PJ4/K1FOX> RR73" << false << 1 << ""
        << ""
        << "PJ4/K1FOX||+00|+00"
        << "-";
    // The message names the own call, but no Fox has been set. The Hound does not adopt one from a
    // decode.
    QTest::newRow("hound 0 no Fox") << int(Hound) << k1 << none << none << 0 << "W9XYZ RR73; K1ABC <PJ4/K1FOX> -12"
                                    << false << 0 << ""
                                    << ""
                                    << "||+00|+00"
                                    << "-";
}

// Plays each row twice, on a new session each time: first with transmitNow, checking every field
// and the transceiver, then without it, checking that the step moves the same way while no message
// is handed over.
void TestFt8Session::received()
{
    QFETCH(int, kind);
    QFETCH(QString, myCall);
    QFETCH(QString, hisCall);
    QFETCH(QString, hisGrid);
    QFETCH(int, step);
    QFETCH(QString, message);
    QFETCH(bool, accepted);
    QFETCH(int, next);
    QFETCH(QString, flags);
    QFETCH(QString, status);
    QFETCH(QString, received);
    QFETCH(QString, onAir);

    idle(m_Tx);
    // Waiting for the answer to the step on the air.
    m_Tx.SetExchangeState(int(XState::WaitingForAnswer));
    auto s = makeSession(kind, &m_Tx);
    s->MyCall = myCall;
    s->MyGrid = QStringLiteral("FN42");
    s->HisCall = hisCall;
    s->HisGrid = hisGrid;
    // Has to run before the step is set, because generating the messages puts the session at step
    // 0. The result is not checked, as the Hound row without a Fox gets no table.
    s->GenerateMessages();
    s->Step = step;
    QCOMPARE(s->OnMessageReceived(message, 1234.4, -5.0, QStringLiteral("-05"), 0.9, QStringLiteral("x"), true),
             accepted);
    QCOMPARE(s->Step, next);
    QCOMPARE(s->ReportsExchanged, flags.contains(QLatin1Char('R')));
    QCOMPARE(s->IsComplete, flags.contains(QLatin1Char('C')));
    QCOMPARE(s->OtherQsoSeen, flags.contains(QLatin1Char('O')));
    QCOMPARE(s->StatusText, status);
    // The four fields are joined into one string so that a failing row shows all of them at once.
    QCOMPARE(QStringList({s->HisCall, s->HisGrid, s->ReportReceived, s->ReportSent}).join(QLatin1Char('|')), received);
    if (s->ReportsExchanged)
        QCOMPARE(s->ReportTime.toMSecsSinceEpoch(), m_Clock.NowMs());
    // The decode's 1234.4 is kept as text without the decimals. An empty string means that this
    // message did not set the frequency.
    QCOMPARE(s->HisFrequency, flags.contains(QLatin1Char('F')) ? QStringLiteral("1234") : QString());
    if (onAir == QLatin1String("-")) {
        QVERIFY(m_Tx.Message.isEmpty());
        // The state must still be the one set before the decode, so neither a new transmission nor
        // the end of the exchange was asked for.
        QCOMPARE(m_Tx.State.load(), int(XState::WaitingForAnswer));
    } else if (onAir == QLatin1String("done")) {
        QVERIFY(m_Tx.Message.isEmpty());
        QCOMPARE(m_Tx.State.load(), int(XState::ExchangeDone));
    } else {
        QCOMPARE(m_Tx.Message, onAir);
        QCOMPARE(m_Tx.State.load(), int(XState::WaitingForStart));
        // The session and the transceiver have to agree: the text handed over is the one belonging
        // to the new step.
        QCOMPARE(s->CurrentMessage(), onAir);
    }
    // The same decode without transmitNow leaves the sending to the caller.
    idle(m_Tx);
    m_Tx.SetExchangeState(int(XState::WaitingForAnswer));
    auto quiet = makeSession(kind, &m_Tx);
    quiet->MyCall = myCall;
    quiet->MyGrid = QStringLiteral("FN42");
    quiet->HisCall = hisCall;
    quiet->HisGrid = hisGrid;
    quiet->GenerateMessages();
    quiet->Step = step;
    QCOMPARE(quiet->OnMessageReceived(message, 1234.4, -5.0, QStringLiteral("-05"), 0.9, QString(), false), accepted);
    QCOMPARE(quiet->Step, next);
    if (onAir != QLatin1String("done"))
        QVERIFY(m_Tx.Message.isEmpty());
}

void TestFt8Session::ignoredWhileStarting_data()
{
    QTest::addColumn<int>("state");
    QTest::newRow("starting") << int(XState::Starting);
    QTest::newRow("transmitting") << int(XState::Transmitting);
}

// A decode that comes in while the own transmission is starting or running must not change the
// message under it.
void TestFt8Session::ignoredWhileStarting()
{
    QFETCH(int, state);
    idle(m_Tx);
    FT8V2_StandardSession s(&m_Tx);
    s.MyCall = QStringLiteral("K1ABC");
    s.MyGrid = QStringLiteral("FN42");
    s.GenerateMessages();
    m_Tx.SetExchangeState(state);
    QVERIFY(s.IsExchangeStarting());
    // The same message is accepted at step 0 by the "std 0 grid" row, so the refusal here comes
    // from the transceiver's state alone.
    QVERIFY(
        !s.OnMessageReceived(QStringLiteral("K1ABC W9XYZ EN37"), 1000, -5, QStringLiteral("-05"), 1, QString(), true));
    QCOMPARE(s.Step, 0);
    // The refusal comes before the call is taken, so not even HisCall is touched.
    QVERIFY(s.HisCall.isEmpty());
}

// Shows how each session takes the end of its own transmission: the standard and the contest
// session are complete once the last message is out, the Hound is not.
void TestFt8Session::seventyThreeSent()
{
    idle(m_Tx);
    FT8V2_StandardSession s(&m_Tx);
    s.MyCall = QStringLiteral("K1ABC");
    s.HisCall = QStringLiteral("W9XYZ");
    s.GenerateMessages();
    // Another state change at step 5 is not the end of the 73.
    s.Step = 5;
    // The slot takes the old state first and the new one second.
    s.slotOnTransceiverStateChanged(XState::WaitingForStart, XState::Starting);
    QCOMPARE(s.Step, 5);
    QVERIFY(!s.IsComplete);
    // The transceiver's own signal reaches the session.
    m_Tx.SetExchangeState(int(XState::Transmitting));
    // The slot is not called by hand in this part. Each state is followed by a tick of the
    // transceiver's timer, so the change from Transmitting to TransmissionComplete has to reach
    // the session through its connection.
    m_Tx.slotPreciseTimerTick();
    m_Tx.SetExchangeState(int(XState::TransmissionComplete));
    m_Tx.slotPreciseTimerTick();
    QCOMPARE(s.Step, 0);
    QVERIFY(s.IsComplete);
    QCOMPARE(s.StatusText, QStringLiteral("Done."));
    // The session ends the exchange itself, so the transceiver moves on from TransmissionComplete
    // and does not repeat the 73.
    QCOMPARE(m_Tx.State.load(), int(XState::ExchangeDone));

    // The contest session stays at its last step.
    idle(m_Tx);
    FT8V2_CQWWSession w(&m_Tx);
    w.MyCall = QStringLiteral("K1ABC");
    w.MyGrid = QStringLiteral("FN42");
    w.HisCall = QStringLiteral("W9XYZ");
    w.GenerateMessages();
    w.Step = 4;
    w.slotOnTransceiverStateChanged(XState::Transmitting, XState::TransmissionComplete);
    // Unlike the standard session, which returns to step 0, this one is complete and still at step
    // 4.
    QCOMPARE(w.Step, 4);
    QVERIFY(w.IsComplete);
    QCOMPARE(w.StatusText, QStringLiteral("Done."));
    // The Hound waits for the Fox's roger, not for its own transmission.
    FT8V2_HoundSession h(&m_Tx);
    h.MyCall = QStringLiteral("K1ABC");
    h.HisCall = QStringLiteral("K1FOX");
    h.GenerateMessages();
    h.Step = 1;
    h.slotOnTransceiverStateChanged(XState::Transmitting, XState::TransmissionComplete);
    QCOMPARE(h.Step, 1);
    QVERIFY(!h.IsComplete);
}

// What happens when the operator picks a decoded line: which call, grid and report are taken, at
// which step the session enters the QSO, and what it sends. The measured report "+03" becomes the
// report to send where the message is handled.
void TestFt8Session::answer_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<int>("step");
    QTest::addColumn<QString>("taken"); // HisCall|HisGrid|ReportReceived|ReportSent
    QTest::addColumn<QString>("onAir");

    // Own call W9XYZ, grid EN37; picked at +03.
    QTest::newRow("std CQ") << int(Standard) << "CQ K1ABC FN42" << true << 1 << "K1ABC|FN42|+00|+03"
                            << "K1ABC W9XYZ EN37";
    // The word between CQ and the call is skipped, so the call is found at index 2 and the grid
    // after it.
    QTest::newRow("std CQ DX") << int(Standard) << "CQ DX K1ABC FN42" << true << 1 << "K1ABC|FN42|+00|+03"
                               << "K1ABC W9XYZ EN37";
    QTest::newRow("std his grid to me") << int(Standard) << "W9XYZ K1ABC FN42" << true << 2 << "K1ABC|FN42|+00|+03"
                                        << "K1ABC W9XYZ +03";
    // A message addressed to the own call enters the QSO in the middle: his report is answered at
    // step 3, his R report at step 4 and his RRR at step 5.
    QTest::newRow("std report to me") << int(Standard) << "W9XYZ K1ABC -12" << true << 3 << "K1ABC||-12|+03"
                                      << "K1ABC W9XYZ R+03";
    QTest::newRow("std R report to me") << int(Standard) << "W9XYZ K1ABC R-12" << true << 4 << "K1ABC||-12|+03"
                                        << "K1ABC W9XYZ RRR";
    QTest::newRow("std RRR to me") << int(Standard) << "W9XYZ K1ABC RRR" << true << 5 << "K1ABC||+00|+03"
                                   << "K1ABC W9XYZ 73";
    // The message is meant for K2AAA, so its sender is called as if he had sent a CQ, beginning
    // with the own grid at step 1.
    QTest::newRow("std to another") << int(Standard) << "K2AAA K1ABC FN42" << true << 1 << "K1ABC|FN42|+00|+03"
                                    << "K1ABC W9XYZ EN37";
    // RR73 to the own call leaves nothing to answer. His call is still taken, but the session goes
    // to step 0 and calls CQ.
    QTest::newRow("std RR73 to me") << int(Standard) << "W9XYZ K1ABC RR73" << true << 0 << "K1ABC||+00|+03"
                                    << "CQ W9XYZ EN37";
    // Without a call the session stays as after a reset, at step -1, with just the report to send
    // filled in.
    QTest::newRow("std no call") << int(Standard) << "CQ POTA DX" << false << -1 << "||+00|+03"
                                 << "-";
    // The call is taken but his grid is not: HisGrid stays empty although the CQ carries FN42.
    QTest::newRow("ww CQ WW") << int(CQWW) << "CQ WW K1ABC FN42" << true << 1 << "K1ABC||+00|+03"
                              << "K1ABC W9XYZ EN37";
    // The contest session refuses a CQ without "WW" before touching anything, so even the report
    // to send keeps its default.
    QTest::newRow("ww plain CQ") << int(CQWW) << "CQ K1ABC FN42" << false << 0 << "||+00|+00"
                                 << "-";
    // Any other picked message takes its fourth word, which a grid passes.
    QTest::newRow("ww other modifier") << int(CQWW) << "CQ TEST K1ABC FN42" << true << 1 << "FN42||+00|+03"
                                       << "FN42 W9XYZ EN37";
    // A Hound does not take its Fox from a picked line. The message is refused, and HisCall stays
    // empty.
    QTest::newRow("hound") << int(Hound) << "CQ K1FOX FN42" << false << 0 << "||+00|+03"
                           << "-";
}

// GenerateMessages() is not called here on purpose: answering has to build the table itself after
// taking his call, or there would be no text to send.
void TestFt8Session::answer()
{
    QFETCH(int, kind);
    QFETCH(QString, message);
    QFETCH(bool, accepted);
    QFETCH(int, step);
    QFETCH(QString, taken);
    QFETCH(QString, onAir);
    idle(m_Tx);
    auto s = makeSession(kind, &m_Tx);
    s->MyCall = QStringLiteral("W9XYZ");
    s->MyGrid = QStringLiteral("EN37");
    QCOMPARE(s->AnswerMessage(message, QStringLiteral("+03")), accepted);
    QCOMPARE(s->Step, step);
    QCOMPARE(QStringList({s->HisCall, s->HisGrid, s->ReportReceived, s->ReportSent}).join(QLatin1Char('|')), taken);
    if (onAir == QLatin1String("-")) {
        QVERIFY(m_Tx.Message.isEmpty());
    } else {
        QCOMPARE(m_Tx.Message, onAir);
        // WaitingForStart means the answer is queued on the transceiver for its next start, not
        // yet on the air.
        QCOMPARE(m_Tx.State.load(), int(XState::WaitingForStart));
    }
}

// The sessions and the transceiver need no windows, so a plain core application is enough and the
// test runs without a display.
QTEST_GUILESS_MAIN(TestFt8Session)
#include "tst_ft8session.moc"
