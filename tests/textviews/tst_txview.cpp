// The transmit window's buffer and character supply: the text tags, the
// control marks, the cursor as send limit, the macro parts and auto-CQ,
// driven tick by tick (the window's 100 ms timer is stopped, the test is the
// clock), and a worker thread pulling characters while the GUI types,
// clears and switches modes (meant to run under ThreadSanitizer too).

#include "app/hub/managerslotsignal.h"
#include "modehost/kovmode.h"
#include "platform/scriptedprompt.h"
#include "textviews/rxview.h"
#include "textviews/txview.h"
#include "textviews/txviewtextedit.h"

#include "tests/common/fakemainservices.h"
#include "tests/common/messagerecorder.h"
#include "tests/textviews/rxviewfixture.h"

#include <QRegularExpression>
#include <QTextBlock>
#include <QTextCursor>
#include <QtTest>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <thread>

namespace {

// Control characters written readably in the tables: "{174}" is QChar(174).
QString decode(const QString &st)
{
    // The pattern is static, so it is built once and reused by later calls.
    static const QRegularExpression s_re(QStringLiteral("\\{(\\d+)\\}"));
    QString stOut;
    int iLast = 0;
    for (auto it = s_re.globalMatch(st); it.hasNext();) {
        const auto m = it.next();
        // Copies the plain text between the previous mark and this one. For "CQ{174}MORE" the
        // match covers positions 2 to 7, so "CQ" is copied, QChar(174) appended and iLast set to
        // 7.
        stOut += st.mid(iLast, m.capturedStart() - iLast);
        stOut += QChar(static_cast<ushort>(m.captured(1).toUInt()));
        iLast = m.capturedEnd();
    }
    // The text after the last mark, "MORE" in the example. Without a match iLast is still 0 and
    // the whole string comes back unchanged.
    return stOut + st.mid(iLast);
}

// The inverse of decode for comparisons and failure messages, with line ends written as escapes
// and embedded images as "{img}". A string already in this form passes through unchanged, because
// braces, digits and backslashes are ordinary characters here.
QString readable(const QString &st)
{
    QString stOut;
    for (const QChar ch : st) {
        const ushort u = ch.unicode();
        // Both line ends are tested before the numeric range below, which would otherwise turn
        // them into "{10}" and "{13}".
        if (u == '\n')
            stOut += QStringLiteral("\\n");
        else if (u == '\r')
            stOut += QStringLiteral("\\r");
        else if (u == QChar::ObjectReplacementCharacter)
            stOut += QStringLiteral("{img}");
        else if (u < 32 || (u >= 127 && u < 192) || u == 0x2029)
            stOut += QStringLiteral("{%1}").arg(u);
        else
            stOut += ch;
    }
    return stOut;
}

// What a run of slotGetData calls brought: the nonzero characters in order, and how many calls
// answered with command 1, the end of a transmission.
struct SPulled
{
    QString stData;
    int iCommands = 0;
};

} // namespace

// Q_OBJECT makes the private slots visible to Qt Test, which finds and runs them by name. The
// helpers below the slots stay outside that list, so they can take arguments.
class TestTxView : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls initTestCase and cleanupTestCase once around the whole run, and init and
    // cleanup around each test function, or around each row when the function has a data table.
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    // A slot ending in _data fills the table for the slot of the same name without the ending,
    // which then runs once per row.
    void cases_data();
    void cases();
    void valuesPassTheTagScan();
    void getCharRepeatsTheCode();
    void autoCqCountsDownAndSendsAgain();
    void autoCqTagsThatDoNotArm_data();
    void autoCqTagsThatDoNotArm();
    void unknownPartKindIsDropped();
    void commandPartsGoToTheMainWindow();
    void voiceAutoCqEndsOnLogBarCall();
    void workerPullsWhileGuiWorks();
    void playbackChainWhileModesSwitch();

private:
    CTxView *txOf(CRxView &view);
    void ticks(CTxView *pTx, int iCount);
    SPulled pull(CTxView *pTx, int iCount);

    QTemporaryDir m_scratch;
    // Lives from initTestCase to cleanupTestCase and is checked after each test, so a finding
    // belongs to the test that has just run.
    kovatest::MessageRecorder *m_pRecorder = nullptr;
    // New for each test and row, so its command list starts without entries from the test before.
    // The tests read m_lCommands from it to see what reached the main window.
    FakeMainServices *m_pMain = nullptr;
};

// A failed check here returns at once and Qt Test then skips the tests. The recorder is created
// last, so in that case it is still null, which the delete in cleanupTestCase accepts.
void TestTxView::initTestCase()
{
    QVERIFY(m_scratch.isValid());
    const QString stProblem = rxtest::preparePlugins(m_scratch);
    QVERIFY2(stProblem.isEmpty(), qPrintable(stProblem));
    // A static setting, made once before the first receive window of this program is created.
    CRxView::setModeSwitchPauseMs(0);
    m_pRecorder = new kovatest::MessageRecorder;
}

void TestTxView::init()
{
    m_pMain = new FakeMainServices;
}

// The fake services are deleted before the recorder is checked, so the check also comes after
// their destructor has run.
void TestTxView::cleanup()
{
    delete m_pMain;
    m_pMain = nullptr;
    m_pRecorder->check();
}

void TestTxView::cleanupTestCase()
{
    delete m_pRecorder;
    m_pRecorder = nullptr;
}

// Gives the transmit window of a receive window with its timer stopped, so text moves on only when
// a test calls ticks. The two thread tests don't use it, because they need the real timer at some
// point.
CTxView *TestTxView::txOf(CRxView &view)
{
    CTxView *pTx = view.txView();
    pTx->updateTimer().stop(); // the test is the clock
    return pTx;
}

// Calls the timer's handler directly. One tick stands for 100 ms, so ten make the second in which
// the auto-CQ status moves on.
void TestTxView::ticks(CTxView *pTx, int iCount)
{
    for (int i = 0; i < iCount; ++i)
        pTx->AsyncUpdateTimerTick();
}

// Plays the consumer on the GUI thread, asking for one character per call. Asking more often than
// there is text is fine: calls that bring no character add nothing to the string, so the tables
// can use generous counts.
SPulled TestTxView::pull(CTxView *pTx, int iCount)
{
    SPulled p;
    for (int i = 0; i < iCount; ++i) {
        uint32_t uData = 0;
        // Any start value other than 1 would do: a call that leaves the command alone must not be
        // counted as an end of transmission.
        uint32_t uCommand = 7;
        pTx->slotGetData(&uData, &uCommand);
        if (uData)
            p.stData += QChar(static_cast<ushort>(uData));
        p.iCommands += uCommand == 1 ? 1 : 0;
    }
    return p;
}

// Each row is a little script run on a fresh receive window with a bound
// mode ("PSK"), then what the document holds, what was sent, how many
// end-of-transmission commands came, the transmit state, the auto-CQ state
// and the command tags that reached the main window.
//   add:T        AddTxText(T)               tick[:N]   N ticks (default 1)
//   pull:N       N calls of slotGetData     cursor:N   the editor's cursor to N
//   end          the editor's cursor to the end
//   cut:A-B      removes the characters A..B-1 of the document
//   macro:P|P    AddMacro with parts "t=text" or "c=<TAG>"
//   tx:0|1       the mode's transmission off or on (as the operator does)
void TestTxView::cases_data()
{
    // The document column is written as readable() prints it, with "\\n" for a line feed. The sent
    // column goes through readable() itself, so it may hold real line feeds beside written marks
    // such as "{178}".
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QString>("document");
    QTest::addColumn<QString>("sent");
    QTest::addColumn<int>("commands");
    QTest::addColumn<bool>("txOn");
    QTest::addColumn<int>("autoCq");
    QTest::addColumn<QStringList>("macros");

    // The tag is replaced by a line feed, which is sent like any other character. Five of the ten
    // calls bring text, the rest find nothing.
    QTest::newRow("<TX> between two words") << QStringList {"add:CQ<TX>DE", "tick", "pull:10"} << "CQ\\nDE"
                                            << "CQ\nDE" << 0 << true << 0 << QStringList();
    // There is no tick here: the tag has already switched the transmission on while its text still
    // waits in the queue and the document is empty.
    QTest::newRow("<TX> switches on only after queueing") << QStringList {"add:CQ CQ<TX>"} << ""
                                                          << "" << 0 << true << 0 << QStringList();
    // Blanks around a leading line feed collapse with it into a single line break, so the two
    // spaces before CD are gone as well.
    QTest::newRow("leading blank with line feed: new line")
        << QStringList {"add:AB", "tick", "add: \n  CD", "tick"} << "AB\\nCD"
        << "" << 0 << false << 0 << QStringList();
    QTest::newRow("other leading blanks dropped") << QStringList {"add:AB", "tick", "add:   CD", "tick"} << "ABCD"
                                                  << "" << 0 << false << 0 << QStringList();
    // Unlike <TX>, this tag leaves no line feed behind.
    QTest::newRow("<TUNE> removed, switches on") << QStringList {"add:VVV<TUNE>", "tick", "pull:5"} << "VVV"
                                                 << "VVV" << 0 << true << 0 << QStringList();
    // The clear is carried out by a tick and not inside AddTxText, so two ticks follow to let both
    // the clear and the new text happen.
    QTest::newRow("<TXCLEAR> clears what was there")
        << QStringList {"add:OLD", "tick", "add:<TXCLEAR>NEW", "tick", "tick"} << "NEW"
        << "" << 0 << false << 0 << QStringList();
    // The tag stands behind NEW, yet NEW survives: the clear applies to what the window held
    // before, not to the text that came with the tag.
    QTest::newRow("<CLEARTXWINDOW> clears too")
        << QStringList {"add:OLD", "tick", "add:NEW<CLEARTXWINDOW>", "tick", "tick"} << "NEW"
        << "" << 0 << false << 0 << QStringList();
    // The search goes by tag and not by position: <TX> acts although <TUNE> stands further left,
    // and <TUNE> then stays in the document as plain text.
    QTest::newRow("only the first tag found acts") << QStringList {"add:A<TUNE>B<TX>", "tick"} << "A<TUNE>B\\n"
                                                   << "" << 0 << true << 0 << QStringList();
    // The text must not be taken for HTML on its way into the editor. It is 18 characters long, so
    // 30 calls fetch all of it.
    QTest::newRow("escapes shown and sent as typed")
        << QStringList {"add:<b>K1ABC</b> & \"x\"", "tick", "pull:30"} << "<b>K1ABC</b> & \"x\""
        << "<b>K1ABC</b> & \"x\"" << 0 << false << 0 << QStringList();
    // The cursor at 3 lets A, B and C out and holds back the rest, although the ten calls would
    // have been enough for all six characters.
    QTest::newRow("sending stops at the cursor and resumes")
        << QStringList {"add:ABCDEF", "tick", "cursor:3", "tick", "pull:10"} << "ABCDEF"
        << "ABC" << 0 << false << 0 << QStringList();
    QTest::newRow("... and resumes after it")
        << QStringList {"add:ABCDEF", "tick", "cursor:3", "tick", "pull:10", "end", "tick", "pull:10"} << "ABCDEF"
        << "ABCDEF" << 0 << false << 0 << QStringList();
    // Four characters are sent, then C to F are removed. The sent position has to fall from 4 to 2
    // with them, or X and Y, which land at 2 and 3, would be skipped.
    QTest::newRow("deleting sent text moves the sent position back")
        << QStringList {"add:ABCDEF", "tick", "pull:4", "cut:2-6", "add:XY", "tick", "pull:10"} << "ABXY"
        << "ABCDXY" << 0 << false << 0 << QStringList();
    // The mark itself is not sent but answered with command 1, and MORE stays unsent. The image in
    // front of the mark comes with the insertion: the auto-CQ rows without any pull show it too.
    QTest::newRow("174 ends the transmission and keeps the text")
        << QStringList {"add:CQ{174}MORE", "tick", "pull:4", "tick"} << "CQ{img}{174}MORE"
        << "CQ" << 1 << false << 0 << QStringList();
    // Same start as the row above, but the tick after the command empties the document, including
    // the unsent MORE.
    QTest::newRow("176 ends the transmission and empties the window")
        << QStringList {"add:CQ{176}MORE", "tick", "pull:4", "tick"} << ""
        << "CQ" << 1 << false << 0 << QStringList();
    // All four marks stay in the document. What differs is the sending: 155 is passed over, while
    // the other three reach the consumer as characters.
    QTest::newRow("invisible marks: 155 dropped, 178 167 186 sent")
        << QStringList {"add:A{155}B{178}{167}{186}C", "tick", "pull:10"} << "A{155}B{178}{167}{186}C"
        << "AB{178}{167}{186}C" << 0 << false << 0 << QStringList();
    QTest::newRow("177 without a log bar ends that source at once")
        << QStringList {"add:A{177}B", "tick", "pull:5"} << "A{177}B"
        << "AB" << 0 << false << 0 << QStringList();
    QTest::newRow("187 switches back to the window's text")
        << QStringList {"add:A{187}B", "tick", "pull:5"} << "A{187}B"
        << "AB" << 0 << false << 0 << QStringList();
    QTest::newRow("166 without a log bar sends nothing for itself")
        << QStringList {"add:A{166}B", "tick", "pull:5"} << "A{166}B"
        << "AB" << 0 << false << 0 << QStringList();
    QTest::newRow("paragraph break sent as line feed") << QStringList {"add:AB\nCD", "tick", "pull:10"} << "AB\\nCD"
                                                       << "AB\nCD" << 0 << false << 0 << QStringList();
    // Here <TX> is a part of its own, so no line feed precedes the text. Auto-CQ ends in state 2,
    // waiting for the next call, and the transmission is still on because nothing in the row
    // switches the mode off.
    QTest::newRow("converted auto-CQ macro: on, armed, sent, ended, cleared")
        << QStringList {"macro:c=<TX>|c=<AUTOCQ:10>|t=CQ CQ de DL9XYZ DL9XYZ pse K{176}", "tick", "pull:60", "tick"}
        << ""
        << "CQ CQ de DL9XYZ DL9XYZ pse K" << 1 << true << 2 << QStringList();
    // Arming alone doesn't transmit. The tick finds auto-CQ armed with the transmission off and
    // takes it back to state 0, while the text stays.
    QTest::newRow("auto-CQ without a transmission tag ends at the next tick")
        << QStringList {"macro:c=<AUTOCQ:10>|t=CQ TEST{174}", "tick"} << "CQ TEST{img}{174}"
        << "" << 0 << false << 0 << QStringList();
    // Three calls send "CQ " before the operator's switch-off. The next tick cancels auto-CQ and
    // leaves the rest of the text unsent.
    QTest::newRow("transmission off by hand ends auto-CQ at the next tick")
        << QStringList {"macro:c=<TX>|c=<AUTOCQ:10>|t=CQ TEST{174}", "tick", "pull:3", "tx:0", "tick"}
        << "CQ TEST{img}{174}"
        << "CQ " << 0 << false << 0 << QStringList();
    // <NEXT> would have waited for the end of ONE. The second AddMacro runs it straight away,
    // without any character being pulled.
    QTest::newRow("second macro starts the first one's next part at once")
        << QStringList {"macro:t=ONE{26}|c=<NEXT>", "macro:t=TWO", "tick", "tick"} << "ONE{26}TWO"
        << "" << 0 << false << 0 << QStringList {"macro <NEXT>"};
    // Mark 26 counts as a sent character, unlike 174 in the next row, and no end command comes
    // with it. Once it has gone out, the waiting part runs.
    QTest::newRow("end-of-part mark is sent and starts the next part")
        << QStringList {"macro:t=ONE{26}|c=<NEXT>", "tick", "pull:5", "tick"} << "ONE{26}"
        << "ONE{26}" << 0 << false << 0 << QStringList {"macro <NEXT>"};
    QTest::newRow("the end mark of a part starts the next part")
        << QStringList {"macro:t=A{174}|c=<NEXT>", "tick", "pull:3", "tick"} << "A{img}{174}"
        << "A" << 1 << false << 0 << QStringList {"macro <NEXT>"};
}

// Interprets one row's steps on a new window and then compares all results at the end. Sent text
// and commands add up over the pull steps, so a row can pull, change something and pull again.
void TestTxView::cases()
{
    QFETCH(QStringList, steps);
    QFETCH(QString, document);
    QFETCH(QString, sent);
    QFETCH(int, commands);
    QFETCH(bool, txOn);
    QFETCH(int, autoCq);
    QFETCH(QStringList, macros);

    CRxView view(nullptr, QStringLiteral("PSK"));
    CTxView *pTx = txOf(view);
    CTxViewTextEdit *pEdit = pTx->textEdit();
    SPulled total;
    for (const QString &stStep : steps) {
        // Splits at the first colon only, so the colon inside "macro:c=<AUTOCQ:10>" stays in the
        // argument.
        const int iColon = stStep.indexOf(QLatin1Char(':'));
        const QString stVerb = iColon < 0 ? stStep : stStep.left(iColon);
        // Marks are decoded before the argument is split further, so macro parts can contain them
        // as well.
        const QString stArg = iColon < 0 ? QString() : decode(stStep.mid(iColon + 1));
        if (stVerb == QLatin1String("add")) {
            pTx->AddTxText(stArg, 0);
        } else if (stVerb == QLatin1String("tick")) {
            ticks(pTx, stArg.isEmpty() ? 1 : stArg.toInt());
        } else if (stVerb == QLatin1String("pull")) {
            const SPulled p = pull(pTx, stArg.toInt());
            total.stData += p.stData;
            total.iCommands += p.iCommands;
        } else if (stVerb == QLatin1String("cursor") || stVerb == QLatin1String("end")) {
            QTextCursor cursor = pEdit->textCursor();
            if (stVerb == QLatin1String("end"))
                cursor.movePosition(QTextCursor::End);
            else
                cursor.setPosition(stArg.toInt());
            pEdit->setTextCursor(cursor);
        } else if (stVerb == QLatin1String("cut")) {
            const QStringList l = stArg.split(QLatin1Char('-'));
            QTextCursor cursor(pEdit->document());
            cursor.setPosition(l.value(0).toInt());
            // KeepAnchor leaves the anchor at the first position and so selects the range up to,
            // but not including, the second. "2-6" removes characters 2 to 5.
            cursor.setPosition(l.value(1).toInt(), QTextCursor::KeepAnchor);
            cursor.removeSelectedText();
        } else if (stVerb == QLatin1String("macro")) {
            QList<SMacroPart> parts;
            for (const QString &stPart : stArg.split(QLatin1Char('|'))) {
                SMacroPart part;
                // Anything that doesn't begin with "c=" becomes text, and two characters are cut
                // off in either case, so a part always needs its prefix.
                part.kind = stPart.startsWith(QLatin1String("c=")) ? SMacroPart::Command : SMacroPart::Text;
                part.text = stPart.mid(2);
                parts << part;
            }
            pTx->AddMacro(parts);
        } else if (stVerb == QLatin1String("tx")) {
            view.setModeTx(stArg.toInt());
        } else {
            QFAIL(qPrintable(QStringLiteral("unknown step ") + stStep));
        }
    }
    QCOMPARE(readable(pEdit->toPlainText()), document);
    QCOMPARE(readable(total.stData), readable(sent));
    QCOMPARE(total.iCommands, commands);
    QCOMPARE(view.mode()->isTxOn(), txOn);
    QCOMPARE(pTx->autoCqState(), autoCq);
    QStringList lMacros;
    // The fake keeps status lines in the same list, and the auto-CQ rows can add some. The prefix
    // picks out the tags that were passed on.
    for (const QString &st : qAsConst(m_pMain->m_lCommands)) {
        if (st.startsWith(QLatin1String("macro ")))
            lMacros << st;
    }
    QCOMPARE(lMacros, macros);
    // Every sent character reached the receive queue (the log of what the
    // window shows ends with it).
    view.processRxQueues();
    // The comparison with the log is limited to plain ASCII without line feeds. Rows that sent
    // marks or line breaks are covered by the comparison of the sent text above.
    const bool bPlain = std::all_of(total.stData.cbegin(), total.stData.cend(),
                                    [](QChar ch) { return ch.unicode() < 128 && ch != QLatin1Char('\n'); });
    if (bPlain)
        QVERIFY2(rxtest::loggedText(view).endsWith(total.stData), qPrintable(readable(rxtest::loggedText(view))));
}

// Inserted values must not be able to key the transmitter or clear the window. MacroValue::opaque
// marks the value so that the tag scan passes over it, and the marking shows neither in the
// document nor in what is sent.
void TestTxView::valuesPassTheTagScan()
{
    CRxView view(nullptr, QStringLiteral("PSK"));
    CTxView *pTx = txOf(view);
    // A log-bar name that looks like two tags is text: shown, sent, keys nothing.
    pTx->AddTxText(
        QStringLiteral("NAME ") + MacroValue::opaque(QStringLiteral("<TX><TXCLEAR>")) + QStringLiteral(" OK"), 0);
    ticks(pTx, 1);
    QCOMPARE(pTx->textEdit()->toPlainText(), QStringLiteral("NAME <TX><TXCLEAR> OK"));
    QVERIFY(!view.mode()->isTxOn());
    QVERIFY(!pTx->isClearPending());
    QCOMPARE(pull(pTx, 30).stData, QStringLiteral("NAME <TX><TXCLEAR> OK"));
    // A tag written in the macro text around the value still acts.
    pTx->AddTxText(QStringLiteral("<TX>") + MacroValue::opaque(QStringLiteral("<TXCLEAR>")), 0);
    // Only the <TX> outside the value acts: it becomes the line feed in front, and the value's
    // <TXCLEAR> remains as text. The first text is still in the window, hence endsWith.
    ticks(pTx, 1);
    QVERIFY(view.mode()->isTxOn());
    QVERIFY(pTx->textEdit()->toPlainText().endsWith(QStringLiteral("\n<TXCLEAR>")));
}

// slotGetChar is the variant with a single result, so it has no way to report a command.
void TestTxView::getCharRepeatsTheCode()
{
    CRxView view(nullptr, QStringLiteral("PSK"));
    CTxView *pTx = txOf(view);
    pTx->AddTxText(QStringLiteral("Q") + QChar(174), 0);
    ticks(pTx, 1);
    quint32 uNext = 0;
    pTx->slotGetChar(&uNext);
    // The code stands in both the low and the high 16 bits: for Q, which is 81, the value is 81 +
    // 81 * 65536 = 5308497.
    QCOMPARE(uNext, quint32('Q') + quint32('Q') * 65536u);
    // The end mark's command is dropped; the character is none.
    pTx->slotGetChar(&uNext);
    QCOMPARE(uNext, 0u);
    pTx->slotGetChar(&uNext);
    QCOMPARE(uNext, 0u);
}

// Follows one full auto-CQ round: armed (state 1), sent, counting down (state 2), sent again, and
// finally stopped. State and countdown are driven by ticks and pulls alone, so the 30 seconds take
// no real time.
void TestTxView::autoCqCountsDownAndSendsAgain()
{
    CRxView view(nullptr, QStringLiteral("PSK"));
    CTxView *pTx = txOf(view);
    const QString stCq = QStringLiteral("CQ DE DL9XYZ K") + QChar(174);
    QVERIFY(pTx->ProcessMacro(QStringLiteral("<AUTOCQ:30>")));
    QCOMPARE(pTx->autoCqState(), 1);
    QCOMPARE(pTx->autoCqPeriod(), 30);
    // The text is remembered together with its <TX> tag. That is what switches the transmission on
    // again when the countdown ends.
    pTx->AddTxText(QStringLiteral("<TX>") + stCq, 0);
    QCOMPARE(pTx->autoCqText(), QStringLiteral("<TX>") + stCq);
    ticks(pTx, 1);
    QVERIFY(view.mode()->isTxOn());
    // While the CQ is sent the status says so, once a second.
    ticks(pTx, 9);
    QCOMPARE(m_pMain->m_lCommands.last(), QStringLiteral("status Auto CQ: Running..."));
    // The text has 15 characters, the line feed from <TX> included. The end mark then gives the
    // command that moves auto-CQ to state 2 and sets the countdown to the period.
    const SPulled first = pull(pTx, 40);
    QCOMPARE(first.stData, QStringLiteral("\nCQ DE DL9XYZ K"));
    QCOMPARE(first.iCommands, 1);
    QCOMPARE(pTx->autoCqState(), 2);
    QCOMPARE(pTx->autoCqCountdown(), 30);
    view.mode()->setTxOn(false, true); // the mode ends its transmission

    // Emptied so that the list size counts the seconds from here: one entry at 29, and 30 - 1 = 29
    // entries at the last pass.
    m_pMain->m_lCommands.clear();
    for (int iSecond = 29; iSecond >= 1; --iSecond) {
        ticks(pTx, 10);
        QCOMPARE(m_pMain->m_lCommands.size(), 30 - iSecond);
        // The number is padded to three places, which gives " 29sec" and later "  9sec".
        QCOMPARE(m_pMain->m_lCommands.last(),
                 QStringLiteral("status Auto CQ:%1sec, ESC to cancel").arg(iSecond, 3, 10, QLatin1Char(' ')));
        QVERIFY(!view.mode()->isTxOn());
    }
    QCOMPARE(m_pMain->m_lCommands.first(), QStringLiteral("status Auto CQ: 29sec, ESC to cancel"));
    // At zero: the window is cleared and the text sent again, transmitting.
    ticks(pTx, 10);
    QCOMPARE(m_pMain->m_lCommands.last(), QStringLiteral("status "));
    QCOMPARE(pTx->autoCqState(), 1);
    QVERIFY(view.mode()->isTxOn());
    // The repeated text was only queued when the countdown ended, and this tick brings it into the
    // document. It stands there once, so the earlier copy was really cleared.
    ticks(pTx, 1);
    QCOMPARE(readable(pTx->textEdit()->toPlainText()), QStringLiteral("\\nCQ DE DL9XYZ K{img}{174}"));
    const SPulled second = pull(pTx, 40);
    QCOMPARE(second.stData, first.stData);
    QCOMPARE(second.iCommands, 1);
    QCOMPARE(pTx->autoCqState(), 2);

    // Escape from the hub's stop: auto-CQ off, transmission off.
    pTx->stopAutoCq();
    QCOMPARE(pTx->autoCqState(), 0);
    QCOMPARE(pTx->autoCqPeriod(), -1);
    QVERIFY(pTx->autoCqText().isEmpty());
    // Two more seconds must not arm it again.
    ticks(pTx, 20);
    QCOMPARE(pTx->autoCqState(), 0);
}

// A refused tag leaves the state at 0 and the period at -1, the same values that stopping auto-CQ
// leaves behind. Only a whole number above zero with the closing bracket arms it.
void TestTxView::autoCqTagsThatDoNotArm_data()
{
    QTest::addColumn<QString>("tag");
    QTest::addColumn<int>("state");
    QTest::addColumn<int>("period");
    QTest::newRow("no colon") << "<AUTOCQ30>" << 0 << -1;
    QTest::newRow("zero") << "<AUTOCQ:0>" << 0 << -1;
    QTest::newRow("negative") << "<AUTOCQ:-5>" << 0 << -1;
    QTest::newRow("not a number") << "<AUTOCQ:ten>" << 0 << -1;
    QTest::newRow("fraction") << "<AUTOCQ:2.5>" << 0 << -1;
    QTest::newRow("no closing bracket") << "<AUTOCQ:10" << 0 << -1;
    QTest::newRow("ASAUTOCQ arms alike") << "<ASAUTOCQ:15>" << 1 << 15;
}

void TestTxView::autoCqTagsThatDoNotArm()
{
    QFETCH(QString, tag);
    QFETCH(int, state);
    QFETCH(int, period);
    CRxView view(nullptr, QStringLiteral("PSK"));
    CTxView *pTx = txOf(view);
    // The return value tells whether the tag belongs to this window, not whether it took effect.
    // <MYCALL> below gets false.
    QVERIFY(pTx->ProcessMacro(tag)); // it is the window's tag either way
    QCOMPARE(pTx->autoCqState(), state);
    QCOMPARE(pTx->autoCqPeriod(), period);
    QVERIFY(!pTx->ProcessMacro(QStringLiteral("<MYCALL>")));
    QVERIFY(view.trace().contains(QStringLiteral("ProcessMacro [") + tag + QLatin1Char(']')));
}

void TestTxView::unknownPartKindIsDropped()
{
    CRxView view(nullptr, QStringLiteral("PSK"));
    CTxView *pTx = txOf(view);
    // Kind 5 is neither Text nor Command.
    SMacroPart odd;
    odd.kind = 5;
    odd.text = QStringLiteral("X");
    SMacroPart next;
    next.kind = SMacroPart::Command;
    next.text = QStringLiteral("<NEXT>");
    pTx->AddMacro({odd, next});
    // Dropped without starting the next part, which waits in the queue.
    QCOMPARE(pTx->queuedParts().size(), 1);
    QVERIFY(m_pMain->m_lCommands.isEmpty());
    QVERIFY(pTx->pendingText().isEmpty());
}

// No tick is needed for any of this: AddMacro works through command parts at once until it comes
// to a text part, which it puts into the pending list for the next tick.
void TestTxView::commandPartsGoToTheMainWindow()
{
    CRxView view(nullptr, QStringLiteral("PSK"));
    CTxView *pTx = txOf(view);
    SMacroPart tx {SMacroPart::Command, QStringLiteral("<TX>")};
    SMacroPart mode {SMacroPart::Command, QStringLiteral("<MODE:CW>")};
    SMacroPart text {SMacroPart::Text, QStringLiteral("HELLO")};
    pTx->AddMacro({tx, mode, text});
    // The window's own tag stays here; the other one goes on; the text
    // follows at once.
    QCOMPARE(m_pMain->m_lCommands, QStringList {QStringLiteral("macro <MODE:CW>")});
    QVERIFY(view.mode()->isTxOn());
    QCOMPARE(pTx->pendingText(), QStringList {QStringLiteral("HELLO")});
    QVERIFY(view.trace().contains(QStringLiteral("AddMacro [HELLO]")));
}

// In voice mode a call entered in the log bar means somebody answered, so the repeated CQ has to
// stop. The second half repeats the same steps in PSK, where the call changes nothing.
void TestTxView::voiceAutoCqEndsOnLogBarCall()
{
    CRxView view(nullptr, QStringLiteral("SSB"));
    CTxView *pTx = txOf(view);
    QVERIFY(pTx->ProcessMacro(QStringLiteral("<AUTOCQ:20>")));
    QCOMPARE(pTx->autoCqState(), 1);
    CManagerSlotSignal::instance()->slotLogBarCallChanged(nullptr, QStringLiteral("DL1ABC"));
    QCOMPARE(pTx->autoCqState(), 0);

    // Not for other modes.
    view.SetMode(QStringLiteral("PSK"));
    QVERIFY(pTx->ProcessMacro(QStringLiteral("<AUTOCQ:20>")));
    CManagerSlotSignal::instance()->slotLogBarCallChanged(nullptr, QStringLiteral("DL1ABC"));
    QCOMPARE(pTx->autoCqState(), 1);
}

// A worker thread is the playback thread: it pulls through slotGetData
// while the GUI thread types, clears and switches modes.
void TestTxView::workerPullsWhileGuiWorks()
{
    CRxView view(nullptr, QStringLiteral("PSK"));
    CTxView *pTx = view.txView();
    pTx->updateTimer().stop();
    // Guards stSent and lCommandsAt, which the worker writes and the GUI thread reads. The two
    // flags are atomic and need no lock.
    std::mutex lock;
    QString stSent;
    QList<int> lCommandsAt; // sent length at each end command
    std::atomic<bool> bStop {false};
    std::atomic<bool> bPulling {true};
    std::thread worker([&] {
        while (!bStop.load()) {
            if (bPulling.load()) {
                uint32_t uData = 0;
                uint32_t uCommand = 0;
                pTx->slotGetData(&uData, &uCommand);
                // Taken after slotGetData has returned, so the test's lock is not held while the
                // window's own code runs and cannot order the two threads there.
                std::lock_guard<std::mutex> guard(lock);
                if (uData)
                    stSent += QChar(static_cast<ushort>(uData));
                if (uCommand == 1)
                    lCommandsAt << stSent.size();
            }
            std::this_thread::sleep_for(std::chrono::microseconds(300));
        }
    });
    // Returns a copy made under the lock, so the comparison afterwards works on a string the
    // worker no longer changes.
    auto sent = [&] {
        std::lock_guard<std::mutex> guard(lock);
        return stSent;
    };
    auto commands = [&] {
        std::lock_guard<std::mutex> guard(lock);
        return lCommandsAt;
    };

    // "CQ" then 174: Command 1 right after it, the text stays.
    pTx->AddTxText(QStringLiteral("CQ") + QChar(174), 0);
    pTx->AsyncUpdateTimerTick();
    // The command comes from the other thread at some later moment, so the check is repeated until
    // it arrives. The 2 says it came directly after C and Q.
    QTRY_COMPARE(commands(), QList<int> {2});
    QCOMPARE(sent(), QStringLiteral("CQ"));
    pTx->AsyncUpdateTimerTick();
    QCOMPARE(pTx->textEdit()->toPlainText(),
             QStringLiteral("CQ") + QChar(QChar::ObjectReplacementCharacter) + QChar(174));

    // 176 also empties the window.
    pTx->AddTxText(QStringLiteral("DE") + QChar(176), 0);
    pTx->AsyncUpdateTimerTick();
    // The second end command comes at a total length of 4, after D and E.
    QTRY_COMPARE(commands(), (QList<int> {2, 4}));
    QCOMPARE(sent(), QStringLiteral("CQDE"));
    pTx->AsyncUpdateTimerTick();
    QCOMPARE(pTx->textEdit()->toPlainText(), QString());

    // Sending stops at the cursor and resumes after it.
    bPulling.store(false);
    // Pulling is paused for this, or the worker could run past position 3 before the cursor is set
    // there.
    pTx->AddTxText(QStringLiteral("ABCDEF"), 0);
    pTx->AsyncUpdateTimerTick();
    QTextCursor cursor = pTx->textEdit()->textCursor();
    cursor.setPosition(3);
    pTx->textEdit()->setTextCursor(cursor);
    pTx->AsyncUpdateTimerTick();
    bPulling.store(true);
    QTRY_COMPARE(sent(), QStringLiteral("CQDEABC"));
    // At about 300 microseconds per round the worker asks many times in this span, and still
    // nothing beyond the cursor may go out.
    QTest::qWait(100);
    QCOMPARE(sent(), QStringLiteral("CQDEABC"));
    cursor.movePosition(QTextCursor::End);
    pTx->textEdit()->setTextCursor(cursor);
    pTx->AsyncUpdateTimerTick();
    QTRY_COMPARE(sent(), QStringLiteral("CQDEABCDEF"));

    // Now the window's own timer runs while the GUI types, clears and
    // switches modes, and the worker keeps pulling.
    pTx->updateTimer().start();
    CTxViewTextEdit *pEdit = pTx->textEdit();
    for (int i = 0; i < 20; ++i) {
        QTest::keyClicks(pEdit, QStringLiteral("TEST%1 ").arg(i));
        QTest::qWait(15);
        // Clears on passes 4, 9, 14 and 19, while the worker may be in the middle of the text.
        if (i % 5 == 4)
            pTx->ClearTX();
        // Pass 6 sets PSK and pass 13 sets CW.
        if (i % 7 == 6)
            view.SetMode(i % 2 ? QStringLiteral("CW") : QStringLiteral("PSK"));
        pTx->AddTxText(QStringLiteral("X%1 ").arg(i), 0);
    }
    QTest::qWait(300);
    bStop.store(true);
    // After the join no further character can arrive, so the sent text and the log are compared in
    // their final state.
    worker.join();
    // Every sent character reached the receive queue.
    view.processRxQueues();
    const QString stAll = sent();
    // Without this an empty string would satisfy the endsWith below and the test would prove
    // nothing.
    QVERIFY(stAll.size() > 10);
    const QString stLogged = rxtest::loggedText(view);
    QVERIFY2(stLogged.endsWith(stAll), qPrintable(stLogged.right(200) + QStringLiteral(" | ") + stAll));
}

// The real chain: the playback side asks the receive window for samples, the
// mode pulls through its signals, while the GUI switches modes.
void TestTxView::playbackChainWhileModesSwitch()
{
    CRxView view(nullptr, QStringLiteral("PSK"));
    CTxView *pTx = view.txView();
    std::atomic<bool> bStop {false};
    std::atomic<int> iBlocks {0};
    std::thread playback([&] {
        QVector<qint16> buffer(64);
        while (!bStop.load()) {
            // Counts a block only if it was filled completely and starts with the test mode's
            // marker, which shows that the mode supplied the samples.
            if (view.getTxSamples(buffer.data(), buffer.size()) == buffer.size() && buffer.at(0) == kTestTxMarker)
                iBlocks.fetch_add(1);
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    });
    for (int i = 0; i < 30; ++i) {
        pTx->AddTxText(QStringLiteral("CQ%1 ").arg(i), 0);
        QTest::qWait(10);
        // The window starts in PSK and pass 0 selects CW, so each pass really changes the mode.
        // Pass 29 ends in PSK.
        view.SetMode(i % 2 ? QStringLiteral("PSK") : QStringLiteral("CW"));
        if (i % 10 == 9)
            pTx->ClearTX();
    }
    pTx->AddTxText(QStringLiteral("TU 73"), 0);
    // The last pass cleared the window, so this new text makes sure there is something left to
    // pull. The check waits until the mode reports characters, which needs both a timer tick and
    // the playback thread.
    QTRY_VERIFY(view.mode()->onCommand(TestCmd::TxChars, 0, 0, 0) > 0);
    bStop.store(true);
    playback.join();
    QVERIFY(iBlocks.load() > 0);
}

// Creates the application object the widgets need and runs the slots. The moc include must stay at
// the end of the file, because a Q_OBJECT class defined in a .cpp gets its meta-object code that
// way.
QTEST_MAIN(TestTxView)
#include "tst_txview.moc"
