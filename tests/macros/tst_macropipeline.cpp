/*
 * Sends macro texts through the macro engine and checks them at three stages: the text after
 * references and files are pasted, the list of parts after splitting, and what the fake host
 * receives. The rig is shared by the tests and reset before each one, so a test sets up just the
 * active macros, contact fields and host flags it needs. Part lists are compared as one readable
 * string. The host also records questions, edits and sent parts, which is how the slots without a
 * return value are checked.
 */
#include "../common/messagerecorder.h"
#include "enginerig.h"
#include "macros/macroengine.h"
#include "macros/macroset.h"
#include "macros/macrosmanager.h"
#include "macrotestutil.h"
#include "platform/scriptedprompt.h"

#include <QtTest>

#include <memory>

Q_DECLARE_METATYPE(QList<SMacroPart>)

namespace {

// Closes a text part that a command cuts off. Text after the last command goes without it.
const QChar kEnd(26);

// The SMacro constructor takes the text before the name, the other way round from this helper. The
// label is made from the id, so id 3 gives "L3".
SMacro named(int iId, const QString &stName, const QString &stText)
{
    return SMacro(iId, QStringLiteral("L%1").arg(iId), stText, stName, QColor(Qt::white), false, MacroSetDefault);
}

// Writes each part as kind:text, where kind 1 is a command and 0 is text. "TU<SAVEQSO>" thus reads
// "0:TU^Z | 1:<SAVEQSO>", and an empty list gives an empty string. The replacement works on a copy
// of the text, so the part itself keeps its control character.
QString describe(const QList<SMacroPart> &parts)
{
    QStringList out;
    for (const SMacroPart &p : parts)
        out << QStringLiteral("%1:%2").arg(p.kind).arg(QString(p.text).replace(kEnd, QStringLiteral("^Z")));
    return out.join(QStringLiteral(" | "));
}

} // namespace

class TstMacroPipeline : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void split_data();
    void split();
    void macroReferences();
    void selfReferenceEnds();
    void nestingIsBounded();
    void fileTags();
    void fileQuestion();
    void sizeIsBounded();
    void valuesAreNeverScannedAgain();
    void controlBar();
    void runByName();
    void scheduler();
    void smartMacros();
    void contestKeys_data();
    void contestKeys();
    void editMacro();

private:
    // Collects the messages issued during the tests; selfReferenceEnds searches them for the
    // warning about a macro that names itself.
    std::unique_ptr<kovatest::MessageRecorder> m_pRecorder;
    macrotest::EngineRig m_rig;
};

void TstMacroPipeline::initTestCase()
{
    m_pRecorder = std::make_unique<kovatest::MessageRecorder>();
}

// The rig goes first, so the recorder still exists while the rig is being released.
void TstMacroPipeline::cleanupTestCase()
{
    m_rig.release();
    m_pRecorder.reset();
}

// Gives each test a fresh rig. The call must be set after the reset, and it is the reason why
// <CALL> turns into F5ABC in the expected texts; tests that need no call clear it again.
void TstMacroPipeline::init()
{
    m_rig.reset();
    m_rig.pHost->bar.qso.stCall = QStringLiteral("F5ABC");
}

// Each row holds a macro text and the describe() form of its parts. Commands become parts of their
// own in the order typed, except <TX>, which moves to the front.
void TstMacroPipeline::split_data()
{
    QTest::addColumn<QString>("macro");
    QTest::addColumn<QString>("parts");
    QTest::newRow("words, TX, words") << "a b<TX>c d"
                                      << "1:<TX> | 0:a b^Z | 0:c d";
    // The text is cut into x, y and z. <TX> leaves its place between y and z for the front, while
    // <CLEARTX> stays between x and y; x and y are both closed by the end character because a
    // command followed them.
    QTest::newRow("TX goes first") << "x<CLEARTX>y<TX>z"
                                   << "1:<TX> | 0:x^Z | 1:<CLEARTX> | 0:y^Z | 0:z";
    QTest::newRow("command at the start") << "<TX>CQ"
                                          << "1:<TX> | 0:CQ";
    // Blanks and tabs alone in front of a command make no text part.
    QTest::newRow("white space before a command") << "  \t<SAVEQSO>"
                                                  << "1:<SAVEQSO>";
    QTest::newRow("command last") << "TU<SAVEQSO>"
                                  << "0:TU^Z | 1:<SAVEQSO>";
    // <RX> is no command part: it becomes character 174 at the end of the text, and no end
    // character follows it.
    QTest::newRow("variables and end of transmission")
        << "<CALL> de <MYCALL><RX>" << QStringLiteral("0:F5ABC de DL0KOV") + QChar(174);
    // A tag that is neither keyword nor macro name is ordinary text and does not cut the part in
    // two.
    QTest::newRow("unknown tag stays") << "hi <FOO> there"
                                       << "0:hi <FOO> there";
    QTest::newRow("lower-case tag stays") << "<tx>"
                                          << "0:<tx>";
    QTest::newRow("not a keyword: TUNE") << "<TUNE>x"
                                         << "0:<TUNE>x";
    // The tag search goes on after <TX>, finds "<ef" without a closing bracket and leaves the
    // whole rest as one text part.
    QTest::newRow("no closing bracket: sent as text") << "ab<TX>cd<ef"
                                                      << "1:<TX> | 0:ab^Z | 0:cd<ef";
    QTest::newRow("no closing bracket at once") << "1 < 2"
                                                << "0:1 < 2";
    QTest::newRow("command with argument") << "<MODE:PSK31>"
                                           << "1:<MODE:PSK31>";
    QTest::newRow("empty") << ""
                           << "";
    QTest::newRow("a lone > stays") << "a>b"
                                    << "0:a>b";
}

void TstMacroPipeline::split()
{
    QFETCH(QString, macro);
    QFETCH(QString, parts);
    QCOMPARE(describe(m_rig.pEngine->prepareMacroText(macro)), parts);
}

// References are replaced by the text of the active macro with that name, again inside the pasted
// text. Variables such as <CALL> survive this step and get their values when the parts are
// prepared.
void TstMacroPipeline::macroReferences()
{
    m_rig.pManager->activeMacros() = {named(0, QStringLiteral("CQ"), QStringLiteral("CQ de <MYCALL> <SIG>")),
                                      named(1, QStringLiteral("SIG"), QStringLiteral("<CALL> k")),
                                      named(2, QStringLiteral("RUN"), QStringLiteral("<TX><CQ><CQ>"))};
    // <RUN> gives <TX><CQ><CQ>, each <CQ> gives "CQ de <MYCALL> <SIG>", and each <SIG> gives
    // "<CALL> k". Nothing is put between two pastes, hence "kCQ" in the middle.
    QCOMPARE(m_rig.pEngine->expandMacroReferences(QStringLiteral("<RUN>")),
             QStringLiteral("<TX>CQ de <MYCALL> <CALL> kCQ de <MYCALL> <CALL> k"));
    QCOMPARE(describe(m_rig.pEngine->prepareMacroText(QStringLiteral("<RUN>"))),
             QStringLiteral("1:<TX> | 0:CQ de DL0KOV F5ABC kCQ de DL0KOV F5ABC k"));
    // Names are exact.
    QCOMPARE(m_rig.pEngine->expandMacroReferences(QStringLiteral("<cq>")), QStringLiteral("<cq>"));
    // The blank slots' empty name is no reference.
    m_rig.pManager->activeMacros().append(named(3, QString(), QStringLiteral("blank")));
    QCOMPARE(m_rig.pEngine->expandMacroReferences(QStringLiteral("a<>b")), QStringLiteral("a<>b"));
}

// A macro is not pasted again inside its own paste, which ends direct loops as well as loops
// through a second macro. The inner reference stays in the text as typed.
void TstMacroPipeline::selfReferenceEnds()
{
    m_rig.pManager->activeMacros() = {named(0, QStringLiteral("SELF"), QStringLiteral("me <SELF>")),
                                      named(1, QStringLiteral("A"), QStringLiteral("a<B>")),
                                      named(2, QStringLiteral("B"), QStringLiteral("b<A>"))};
    QCOMPARE(m_rig.pEngine->expandMacroReferences(QStringLiteral("<SELF>")), QStringLiteral("me <SELF>"));
    // <A> gives "a<B>", <B> gives "b<A>", and A is already being pasted, so the result is "ab<A>".
    // Starting from B gives "ba<B>" in the same way.
    QCOMPARE(m_rig.pEngine->expandMacroReferences(QStringLiteral("<A>")), QStringLiteral("ab<A>"));
    QCOMPARE(m_rig.pEngine->expandMacroReferences(QStringLiteral("x<B>y")), QStringLiteral("xba<B>y"));
    // What is left is sent as typed.
    QCOMPARE(describe(m_rig.pEngine->prepareMacroText(QStringLiteral("<A>"))), QStringLiteral("0:ab<A>"));
    // The loop is also reported, so a user can find out why a tag went out as text.
    QVERIFY(m_pRecorder->texts().join(QLatin1Char('\n')).contains(QStringLiteral("names itself")));
}

void TstMacroPipeline::nestingIsBounded()
{
    // Each macro holds its own number and names the next one, so there is no loop and only the
    // depth limit can end the pasting. The digits in the result count the pastes made.
    QList<SMacro> chain;
    for (int i = 0; i < 12; ++i)
        chain.append(named(i, QStringLiteral("M%1").arg(i), QStringLiteral("%1<M%2>").arg(i).arg(i + 1)));
    m_rig.pManager->activeMacros() = chain;
    // Eight pastes: M0 ... M7; the reference to M8 stays as typed.
    QCOMPARE(m_rig.pEngine->expandMacroReferences(QStringLiteral("<M0>")), QStringLiteral("01234567<M8>"));
}

void TstMacroPipeline::fileTags()
{
    // One line of 2500 letters, longer than the piece length used in pasting. The paste breaks it
    // after 1000 and 2000 letters and ends the remaining 500 with a newline too, which makes 2503
    // characters.
    QByteArray data;
    for (int i = 0; i < 2500; ++i)
        data.append(char('a' + i % 26));
    macrotest::writeFile(macrosDir() + QStringLiteral("/long.txt"), data);
    const QString stExpected = QString::fromLatin1(data.left(1000)) + QLatin1Char('\n')
                               + QString::fromLatin1(data.mid(1000, 1000)) + QLatin1Char('\n')
                               + QString::fromLatin1(data.mid(2000)) + QLatin1Char('\n');
    QCOMPARE(m_rig.pEngine->expandMacroReferences(QStringLiteral("<FILE:long.txt>")), stExpected);
    // Only the piece between the first and the second colon is the path.
    QCOMPARE(m_rig.pEngine->expandMacroReferences(QStringLiteral("<FILE:long.txt:\\more>")), stExpected);
    // A full path, and a file with tags: pasted before splitting, then split.
    macrotest::writeFile(QDir::temp().filePath(QStringLiteral("tags.txt")), "hello <CALL><TX>");
    // The file has no newline at its end, but the paste adds one. It lands behind <TX> and becomes
    // the last text part by itself: white space after a command is kept, unlike white space before
    // one.
    QCOMPARE(describe(m_rig.pEngine->prepareMacroText(QStringLiteral("<FILE:") + QDir::temp().filePath("tags.txt")
                                                      + QStringLiteral(">"))),
             QStringLiteral("1:<TX> | 0:hello F5ABC^Z | 0:\n"));
    // A contest command file whose path holds FILE is pasted as a file tag.
    macrotest::writeFile(macrosDir() + QStringLiteral("/MYFILE.json"), "{}");
    QCOMPARE(m_rig.pEngine->expandMacroReferences(QStringLiteral("<CONTESTCMDF:MYFILE.json>")), QStringLiteral("{}\n"));
    // Every occurrence of the tag gets the content.
    macrotest::writeFile(macrosDir() + QStringLiteral("/s.txt"), "S");
    QCOMPARE(m_rig.pEngine->expandMacroReferences(QStringLiteral("<FILE:s.txt>-<FILE:s.txt>")),
             QStringLiteral("S\n-S\n"));
    // None of the pastes so far may have shown a prompt, so the one warning counted below belongs
    // to the file that cannot be opened.
    QCOMPARE(m_rig.pPrompt->m_lEntries.size(), 0);

    // A file that cannot be opened: the warning, nothing pasted.
    QCOMPARE(m_rig.pEngine->expandMacroReferences(QStringLiteral("x<FILE:gone.txt>y")), QStringLiteral("xy"));
    QCOMPARE(m_rig.pPrompt->count(QStringLiteral("warning")), 1);
    // A bare file name is looked up in the macros folder, and the warning names the full path that
    // was tried.
    QCOMPARE(m_rig.pPrompt->m_lEntries.at(0).stText, QStringLiteral("Cannot open ") + macrosDir() + "/gone.txt");
    QCOMPARE(m_rig.pPrompt->m_lEntries.at(0).stTitle, QCoreApplication::applicationName());
    // An empty file.
    macrotest::writeFile(macrosDir() + QStringLiteral("/empty.txt"), "");
    // No line is read from an empty file, so not even the newline is pasted.
    QCOMPARE(m_rig.pEngine->expandMacroReferences(QStringLiteral("<FILE:empty.txt>")), QString());
}

// A file tag without a path asks the host for one. The question is asked once per different tag,
// and the answer serves each place where that tag stands.
void TstMacroPipeline::fileQuestion()
{
    macrotest::writeFile(macrosDir() + QStringLiteral("/asked.txt"), "asked");
    // A single answer is queued although <FILE> stands twice in the text; a second question would
    // find the queue empty.
    m_rig.pHost->answers.enqueue(QStringLiteral("asked.txt"));
    QCOMPARE(m_rig.pEngine->expandMacroReferences(QStringLiteral("<FILE>+<FILE>")), QStringLiteral("asked\n+asked\n"));
    QCOMPARE(m_rig.pHost->questions.size(), 1); // one question for the tag
    // Refers into the host's list, so it has to be read before the next expansion, which asks
    // another question.
    const FakeMacroHost::Question &q = m_rig.pHost->questions.at(0);
    QCOMPARE(q.stTitle, QStringLiteral("Open SendFile"));
    QCOMPARE(q.stLabel, QStringLiteral("Enter file name"));
    QCOMPARE(q.stInitial, QString());
    QCOMPARE(q.stFilter, QStringLiteral("Text files (*.txt);; All files (*.*)"));
    QCOMPARE(q.stFolder, macrosDir());
    QVERIFY(q.bFileList);
    // Cancelled: nothing pasted, the tag removed.
    QCOMPARE(m_rig.pEngine->expandMacroReferences(QStringLiteral("a<SENDFILE>b")), QStringLiteral("ab"));
    QCOMPARE(m_rig.pPrompt->m_lEntries.size(), 0);
}

// The limit covers the whole expanded text, not one file. Pasting stops before the text would pass
// it, and the tags not yet replaced remain.
void TstMacroPipeline::sizeIsBounded()
{
    QByteArray big(40 * 1024, 'x');
    macrotest::writeFile(macrosDir() + QStringLiteral("/big.txt"), big);
    m_rig.pManager->activeMacros() = {named(0, QStringLiteral("BIG"), QStringLiteral("<FILE:big.txt>"))};
    // Each reference stands for 40960 letters and three of them would make 122880. The first goes
    // through two pastes, <BIG> and the file tag inside it. Only the first 1000 letters can be
    // compared in one run, because the file paste breaks lines after 1000 characters.
    const QString st = m_rig.pEngine->expandMacroReferences(QStringLiteral("<BIG>|<FILE:big.txt>|<BIG>"));
    QVERIFY(st.size() <= CMacroEngine::kMaxExpandedSize);
    // The first paste fits, the rest stays as typed; nothing typed is lost.
    QVERIFY(st.startsWith(QString(1000, QLatin1Char('x'))));
    QVERIFY(st.endsWith(QStringLiteral("|<FILE:big.txt>|<BIG>")));
}

// Contact fields can hold text that looks like tags, for example a name received on the air. Such
// a value must reach the output as text and must not start a transmission or change the mode.
void TstMacroPipeline::valuesAreNeverScannedAgain()
{
    m_rig.pHost->bar.qso.stName = QStringLiteral("<TX><CLEARTX>");
    m_rig.pHost->bar.qso.stQTH = QStringLiteral("<MYCALL>");
    m_rig.pHost->bar.qso.stInfo = QStringLiteral("<MODE:FT8>");
    // The values go out in the form the transmit window's tag scan cannot
    // see, and read as typed once it turns them back.
    const QString stOut = describe(m_rig.pEngine->prepareMacroText(QStringLiteral("hi <NAME> from <QTH>, <NOTES>")));
    QCOMPARE(stOut, QStringLiteral("0:hi ") + MacroValue::opaque(QStringLiteral("<TX><CLEARTX>"))
                        + QStringLiteral(" from ") + MacroValue::opaque(QStringLiteral("<MYCALL>"))
                        + QStringLiteral(", ") + MacroValue::opaque(QStringLiteral("<MODE:FT8>")));
    // Without an opening bracket in the output, a later tag search has nothing to take hold of.
    // The next check shows that plain() gives the values back unchanged.
    QVERIFY(!stOut.contains(QLatin1Char('<')));
    QCOMPARE(MacroValue::plain(stOut), QStringLiteral("0:hi <TX><CLEARTX> from <MYCALL>, <MODE:FT8>"));
    // A value in front of a command goes out as text of its part.
    QCOMPARE(describe(m_rig.pEngine->prepareMacroText(QStringLiteral("<NAME><TX>"))),
             QStringLiteral("1:<TX> | 0:") + MacroValue::opaque(QStringLiteral("<TX><CLEARTX>"))
                 + QStringLiteral("^Z"));
    // A value holding an unfinished tag does not swallow what follows.
    m_rig.pHost->bar.qso.stName = QStringLiteral("a<b");
    QCOMPARE(describe(m_rig.pEngine->prepareMacroText(QStringLiteral("<NAME> <TX>"))),
             QStringLiteral("1:<TX> | 0:") + MacroValue::opaque(QStringLiteral("a<b")) + QStringLiteral(" ^Z"));
}

// A button index picks an active macro. The host gets its text with the tags still in it, together
// with the prepared parts.
void TstMacroPipeline::controlBar()
{
    m_rig.pManager->activeMacros() = {named(0, QStringLiteral("CQ"), QStringLiteral("CQ <MYCALL><TX>")),
                                      named(1, QStringLiteral("E"), QString())};
    m_rig.pEngine->slotControlBar(0);
    QCOMPARE(m_rig.pHost->rx.sent.size(), 1);
    QCOMPARE(m_rig.pHost->rx.sent.at(0).stText, QStringLiteral("CQ <MYCALL><TX>"));
    QCOMPARE(describe(m_rig.pHost->rx.sent.at(0).parts), QStringLiteral("1:<TX> | 0:CQ DL0KOV^Z"));
    m_rig.pEngine->slotControlBar(1); // no parts: not handed over
    m_rig.pEngine->slotControlBar(2); // beyond the list: the blank macro
    m_rig.pEngine->slotControlBar(800);
    m_rig.pEngine->slotControlBar(-1);
    QCOMPARE(m_rig.pHost->rx.sent.size(), 1);
    // The blank macro had no text until now, so index 2 sent nothing. With a text, index 5 sends
    // it, while 900 still sends nothing: an index too far out does not fall back to the blank
    // macro.
    m_rig.pManager->blankMacro().m_stText = QStringLiteral("blank");
    m_rig.pEngine->slotControlBar(5);
    QCOMPARE(m_rig.pHost->rx.sent.size(), 2);
    m_rig.pEngine->slotControlBar(900);
    QCOMPARE(m_rig.pHost->rx.sent.size(), 2);
    // Without a focused window the parts are dropped.
    m_rig.pHost->bFocused = false;
    m_rig.pEngine->slotControlBar(0);
    QCOMPARE(m_rig.pHost->rx.sent.size(), 2);
}

// The argument is first taken as the name of an active macro and otherwise as macro text itself.
void TstMacroPipeline::runByName()
{
    m_rig.pManager->activeMacros() = {named(0, QStringLiteral("CQ"), QStringLiteral("cq cq"))};
    m_rig.pEngine->slotRunMacroByName(QStringLiteral("CQ"));
    m_rig.pHost->rx.stGrab = QStringLiteral("G4XYZ");
    // With the call cleared, G4XYZ in the last macro can only come from the grab. The order of the
    // next two runs matters for the same reason: the first stores the call, the second reads it.
    m_rig.pHost->bar.qso.stCall.clear();
    m_rig.pEngine->slotRunMacroByName(QStringLiteral("<ABSGRABCALL>")); // a text: no parts, but the call is taken
    m_rig.pEngine->slotRunMacroByName(QStringLiteral("plain <CALL>"));
    QCOMPARE(m_rig.pHost->rx.sent.size(), 2);
    // A run by name hands over an empty text next to the parts, whereas the control bar and the
    // scheduler pass the macro text along.
    QCOMPARE(m_rig.pHost->rx.sent.at(0).stText, QString());
    QCOMPARE(describe(m_rig.pHost->rx.sent.at(0).parts), QStringLiteral("0:cq cq"));
    QCOMPARE(describe(m_rig.pHost->rx.sent.at(1).parts), QStringLiteral("0:plain G4XYZ"));
    QCOMPARE(m_rig.pHost->bar.calls, QStringList {QStringLiteral("G4XYZ")});
}

// The scheduler passes macro text, not a name, and the host gets both that text and its parts.
void TstMacroPipeline::scheduler()
{
    m_rig.pEngine->schedulerMacro(QStringLiteral("<TX>QRL?<RX>"));
    QCOMPARE(m_rig.pHost->rx.sent.size(), 1);
    QCOMPARE(m_rig.pHost->rx.sent.at(0).stText, QStringLiteral("<TX>QRL?<RX>"));
    QCOMPARE(describe(m_rig.pHost->rx.sent.at(0).parts), QStringLiteral("1:<TX> | 0:QRL?") + QChar(174));
}

void TstMacroPipeline::smartMacros()
{
    // The interpreter's choice is run as macro text: the active macro of
    // that name supplies it.
    m_rig.pHost->bar.qso.stCall.clear();
    const SMacro m = named(3, QStringLiteral("S"), QStringLiteral("<INT><CALL>"));
    // No active macro is called INTCQ yet, so the choice stays as a tag in a text part. Once such
    // a macro exists, the same run gives its text, split as usual.
    QCOMPARE(describe(m_rig.pEngine->executeMacro(m)), QStringLiteral("0:<INTCQ>"));
    m_rig.pManager->activeMacros() = {named(5, QStringLiteral("INTCQ"), QStringLiteral("cq test <MYCALL><TX>"))};
    QCOMPARE(describe(m_rig.pEngine->executeMacro(m)), QStringLiteral("1:<TX> | 0:cq test DL0KOV^Z"));
    // "<int>" is not the interpreter's tag.
    QCOMPARE(describe(m_rig.pEngine->executeMacro(named(3, QStringLiteral("S"), QStringLiteral("<int>")))),
             QStringLiteral("0:<int>"));
}

// Ctrl with Space or keypad Enter runs a macro that depends on run or S&P mode; the star, plus and
// minus keys run the macros named after them.
void TstMacroPipeline::contestKeys_data()
{
    QTest::addColumn<bool>("contest");
    QTest::addColumn<bool>("sp");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("sent"); // the text part of the macro run, empty: none
    const int ctrl = Qt::ControlModifier;
    QTest::newRow("ctrl space, run") << true << false << int(Qt::Key_Space) << ctrl << "qrz2";
    QTest::newRow("ctrl space, S&P") << true << true << int(Qt::Key_Space) << ctrl << "de2";
    // Keypad Enter carries the keypad modifier in addition to Ctrl and must still match. An added
    // Shift must not, as the row with Ctrl, Shift and Space shows.
    QTest::newRow("ctrl keypad enter") << true << false << int(Qt::Key_Enter) << int(ctrl | Qt::KeypadModifier)
                                       << "qrz2";
    QTest::newRow("ctrl return is not keypad enter") << true << false << int(Qt::Key_Return) << ctrl << "";
    QTest::newRow("space without ctrl") << true << false << int(Qt::Key_Space) << 0 << "";
    QTest::newRow("ctrl shift space") << true << false << int(Qt::Key_Space) << int(ctrl | Qt::ShiftModifier) << "";
    QTest::newRow("star") << true << false << int(Qt::Key_Asterisk) << int(Qt::KeypadModifier) << "star";
    // The star, plus and minus keys are accepted with whatever modifiers come along, so the main
    // keyboard works like the keypad.
    QTest::newRow("plus, any modifiers") << true << false << int(Qt::Key_Plus) << ctrl << "plus";
    QTest::newRow("minus") << true << true << int(Qt::Key_Minus) << 0 << "minus";
    QTest::newRow("no contest") << false << false << int(Qt::Key_Asterisk) << 0 << "";
}

void TstMacroPipeline::contestKeys()
{
    QFETCH(bool, contest);
    QFETCH(bool, sp);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QString, sent);
    m_rig.pHost->bContest = contest;
    m_rig.pHost->bSP = sp;
    // The five texts differ, so the text sent tells which macro a key has run.
    m_rig.pManager->activeMacros() = {
        named(48, QStringLiteral("INTQRZ2"), QStringLiteral("qrz2")),
        named(49, QStringLiteral("INTDE2"), QStringLiteral("de2")),
        named(50, QStringLiteral("Gray*"), QStringLiteral("star")),
        named(51, QStringLiteral("Gray+"), QStringLiteral("plus")),
        named(52, QStringLiteral("Gray-"), QStringLiteral("minus")),
    };
    m_rig.pEngine->runContestKeyMacro(key, modifiers);
    // An empty expectation means that the key must send nothing at all, not an empty macro.
    QCOMPARE(m_rig.pHost->rx.sent.size(), sent.isEmpty() ? 0 : 1);
    if (!sent.isEmpty())
        QCOMPARE(describe(m_rig.pHost->rx.sent.at(0).parts), QStringLiteral("0:") + sent);
}

void TstMacroPipeline::editMacro()
{
    CMacrosManager &mgr = *m_rig.pManager;
    // Loading fills the slots, so index 2 exists when it is assigned below. The callback is set
    // afterwards and therefore counts just the reloads caused by editing.
    mgr.load();
    int iLoaded = 0;
    mgr.onMacrosLoaded = [&](const QList<SMacro> &) { ++iLoaded; };
    mgr.activeMacros()[2] = SMacro(2, QStringLiteral("L"), QStringLiteral("old"), QStringLiteral("n"), QColor(Qt::red),
                                   false, MacroSetDefault);

    // Cancelled: nothing changes.
    m_rig.pHost->iEditResult = 0;
    m_rig.pEngine->slotEditMacro(2);
    QCOMPARE(m_rig.pHost->editScopes, QList<int> {MacroSetDefault});
    QCOMPARE(iLoaded, 0);
    QVERIFY(m_rig.pHost->changed.isEmpty());

    // Saved: written back, saved, rebuilt, announced.
    m_rig.pHost->iEditResult = 1;
    m_rig.pHost->editedTo = SMacro(2, QStringLiteral("New"), QStringLiteral("new text"), QStringLiteral("n"),
                                   QColor(Qt::blue), false, MacroSetDefault);
    m_rig.pEngine->slotEditMacro(2);
    QCOMPARE(iLoaded, 1);
    QCOMPARE(m_rig.pHost->changed.size(), 1);
    QCOMPARE(m_rig.pHost->changed.at(0).m_stLabel, QStringLiteral("New"));
    QCOMPARE(mgr.activeMacros().at(2).m_stText, QStringLiteral("new text"));
    QVERIFY(macrotest::readAll(macrosDir() + QStringLiteral("/Macros.json")).contains("new text"));

    // An empty slot during a contest is offered for the contest.
    m_rig.pHost->bContest = true;
    m_rig.pHost->iEditResult = 0;
    m_rig.pEngine->slotEditMacro(7);
    QCOMPARE(m_rig.pHost->editScopes.last(), int(MacroSetContest));
    m_rig.pEngine->slotEditMacro(2); // a filled slot keeps its own scope
    QCOMPARE(m_rig.pHost->editScopes.last(), int(MacroSetDefault));
    m_rig.pEngine->slotEditMacro(99); // the blank macro has no slot
    QCOMPARE(m_rig.pHost->editScopes.last(), int(MacroSetContest));
    m_rig.pHost->bContest = false;
    m_rig.pEngine->slotEditMacro(7);
    QCOMPARE(m_rig.pHost->editScopes.last(), int(MacroSetEmptySlot));

    // Removed: comes back empty and is saved so.
    m_rig.pHost->iEditResult = -1;
    // A removed macro has lost its label and text but still has its slot number and name.
    m_rig.pHost->editedTo = SMacro(2, QString(), QString(), QStringLiteral("n"), QColor(Qt::white), false, 0);
    m_rig.pEngine->slotEditMacro(2);
    QVERIFY(!macrotest::readAll(macrosDir() + QStringLiteral("/Macros.json")).contains("new text"));
    // Saving and removing are each announced once; the cancelled edits in between add nothing.
    QCOMPARE(m_rig.pHost->changed.size(), 2);
}

QTEST_GUILESS_MAIN(TstMacroPipeline)
#include "tst_macropipeline.moc"
