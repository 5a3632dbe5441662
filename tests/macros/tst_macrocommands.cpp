// The command tags over fakes: every row of the tag table with what it does
// to the mode, the dial, the log bar, the main window and the contest; the
// spot tag; the contest file commands; the cluster's mode switch.

#include "../common/messagerecorder.h"
#include "enginerig.h"
#include "macros/macroengine.h"
#include "macros/macrosmanager.h"
#include "macrotestutil.h"
#include "platform/scriptedprompt.h"

#include <QtTest>

#include <memory>

// Drives the macro engine against a fake host and compares what the fakes recorded with expected
// text. Qt Test calls init() before each row, which resets the shared rig; the row then changes
// the fakes, runs one macro and reads the traces back. For the tag table and the spot modes,
// effects() flattens those traces into a single string, so a row states its full outcome and an
// empty string means that nothing happened. The spot and contest file tests look at the fakes'
// lists directly, because they also check the spot's fields, the questions asked and the warnings
// shown.
class TstMacroCommands : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    // Qt Test finds the rows of a test by name: a slot called X_data runs first and fills the
    // table that X then reads with QFETCH. Renaming one of the pair without the other separates
    // the test from its rows.
    void tags_data();
    void tags();
    void sendSpot_data();
    void sendSpot();
    void contestFileChosen();
    void contestFileCancelled();
    void contestFileUnreadable();
    void contestFileNamed();
    void spotMode_data();
    void spotMode();

private:
    // Everything the fakes saw, in groups: mode and window, dial, main
    // window, log bar, contest.
    QString effects() const;
    void applySetup(const QString &stSetup);

    // Declared before the rig, so it is destroyed after it: members go in reverse order of
    // declaration. It stays null until initTestCase(), while the rig already exists by then.
    std::unique_ptr<kovatest::MessageRecorder> m_pRecorder;
    macrotest::EngineRig m_rig;
};

void TstMacroCommands::initTestCase()
{
    // Runs once, before the first test, so a single recorder spans all the rows; init() does not
    // renew it.
    m_pRecorder = std::make_unique<kovatest::MessageRecorder>();
}

void TstMacroCommands::init()
{
    // The rig is one member shared by all tests, and the fakes collect their traces in lists.
    // Without this reset a row would also see the traces and the setup of the rows before it.
    m_rig.reset();
    // Set after the reset so that the row starts with a call in the log bar. The save row depends
    // on it: with a call the tag gives "bar save", while the "nocall" setup empties it and gives
    // "bar clear".
    m_rig.pHost->bar.qso.stCall = QStringLiteral("F5ABC");
}

QString TstMacroCommands::effects() const
{
    // The order of the result is by group, not by time. For the "shift, USB" row the operations
    // "rx 1000 forced" and "tx 1000 forced" come first and the dial's "A 14070500" follows with
    // its "vfo " prefix, whichever call came first. Order is kept only within a group, so a row
    // cannot prove that the dial moved after the audio.
    QStringList out = m_rig.pHost->rx.ops;
    for (const QString &st : m_rig.pHost->rx.tune.sets)
        out << QStringLiteral("vfo ") + st;
    out += m_rig.pHost->events;
    for (const QString &st : m_rig.pHost->bar.commands)
        out << QStringLiteral("bar ") + st;
    for (const QString &st : m_rig.pHost->contest.commands)
        out << QStringLiteral("contest ") + st;
    // An empty list joins to an empty string, which is what the rows with "" as their effects
    // expect.
    return out.join(QStringLiteral(" | "));
}

// Words of a setup: "cw" (the mode is CW), "nomode", "nowindow",
// "notuner", "cat=N" (the bar's CAT mode code), "vfo=N" (0 none, 1 A,
// 2 B), "rx=Hz" (the mode's receive audio frequency), "sp", "contest",
// "nocall" (the log bar's call empty).
void TstMacroCommands::applySetup(const QString &stSetup)
{
    // Skipping empty parts makes an empty setup do no work at all, so such a row keeps the state
    // that init() left. Words are applied from left to right on top of that state.
    for (const QString &stWord : stSetup.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        // A word without "=" is its own key and has an empty value: "cw" gives "cw" and "", while
        // "cat=5" gives "cat" and "5".
        const QString stKey = stWord.section(QLatin1Char('='), 0, 0);
        const QString stValue = stWord.section(QLatin1Char('='), 1);
        if (stKey == QLatin1String("cw"))
            m_rig.pHost->rx.stMode = QStringLiteral("CW");
        else if (stKey == QLatin1String("nomode"))
            m_rig.pHost->rx.bHasMode = false;
        else if (stKey == QLatin1String("nowindow"))
            m_rig.pHost->bFocused = false;
        else if (stKey == QLatin1String("notuner"))
            m_rig.pHost->rx.bHasTuner = false;
        else if (stKey == QLatin1String("cat"))
            m_rig.pHost->rx.tune.iCatMode = stValue.toInt();
        else if (stKey == QLatin1String("vfo"))
            m_rig.pHost->rx.tune.iVfo = stValue.toInt();
        else if (stKey == QLatin1String("rx"))
            m_rig.pHost->rx.dRxFq = stValue.toDouble();
        else if (stKey == QLatin1String("sp"))
            m_rig.pHost->bSP = true;
        else if (stKey == QLatin1String("contest"))
            m_rig.pHost->bContest = true;
        else if (stKey == QLatin1String("nocall"))
            m_rig.pHost->bar.qso.stCall.clear();
        else
            QFAIL(qPrintable(QStringLiteral("unknown setup word ") + stWord));
    }
}

// Each row gives the tag text, the setup words for applySetup() and the expected result of
// effects(). Many rows expect an empty string: they pin down the input or the state in which a tag
// must do nothing.
void TstMacroCommands::tags_data()
{
    // The columns are QString, and Qt Test converts the plain string literals streamed into the
    // rows. The names here must match the QFETCH names in tags().
    QTest::addColumn<QString>("tag");
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QString>("effects");

    // Receive audio frequency 1500 Hz, VFO A 14 070 000 Hz current, VFO B
    // 7 074 000 Hz, the panel's VFO 14 070 000 Hz, CAT mode code 0 (USB).
    QTest::newRow("audio +50") << "<AUDIOFQ:+50>"
                               << ""
                               << "rx 1550 soft | tx 1550 soft";
    QTest::newRow("audio -50") << "<AUDIOFQ:-50>"
                               << ""
                               << "rx 1450 soft | tx 1450 soft";
    // The setup starts at 1000 Hz, so that reaching 1500 shows a number without a sign to be
    // absolute; from the default 1500 it would look like no change.
    QTest::newRow("audio 1500") << "<AUDIOFQ:1500>"
                                << "rx=1000"
                                << "rx 1500 soft | tx 1500 soft";
    QTest::newRow("audio 0") << "<AUDIOFQ:0>"
                             << ""
                             << "";
    // A signed value is added first and the sum is judged: 1500 - 1500 = 0, and 0 is refused just
    // as the plain "0" above is. The next row gives 1500 - 2000 = -500 and is refused too.
    QTest::newRow("audio relative to 0") << "<AUDIOFQ:-1500>"
                                         << ""
                                         << "";
    QTest::newRow("audio relative below 0") << "<AUDIOFQ:-2000>"
                                            << ""
                                            << "";
    QTest::newRow("audio without a colon") << "<AUDIOFQ>"
                                           << ""
                                           << "";
    QTest::newRow("audio not a number") << "<AUDIOFQ:abc>"
                                        << ""
                                        << "";
    QTest::newRow("audio without a window") << "<AUDIOFQ:1500>"
                                            << "nowindow"
                                            << "";
    QTest::newRow("audio without a mode") << "<AUDIOFQ:1500>"
                                          << "nomode"
                                          << "";
    // One run carries out a single row of the engine's table, so the AFC tag behind the audio tag
    // leaves no "afc 1".
    QTest::newRow("first row wins") << "<AUDIOFQ:+50><AFCON>"
                                    << ""
                                    << "rx 1550 soft | tx 1550 soft";

    // The signal stays on its radio frequency while its audio tone moves, so the dial takes up the
    // difference: 1500 - 1000 = 500 Hz, and 14070000 + 500 = 14070500.
    QTest::newRow("shift, USB") << "<SHIFTTOAUDIOFQ:1000>"
                                << ""
                                << "rx 1000 forced | tx 1000 forced | vfo A 14070500";
    // With the lower sideband, audio counts downwards from the dial, so the same 500 Hz is
    // subtracted: 14070000 - 500 = 14069500. Of the codes tried here, 1 and 5 subtract while 0, 2
    // and 4 add.
    QTest::newRow("shift, LSB subtracts") << "<SHIFTTOAUDIOFQ:1000>"
                                          << "cat=1"
                                          << "rx 1000 forced | tx 1000 forced | vfo A 14069500";
    QTest::newRow("shift, PKT subtracts") << "<SHIFTTOAUDIOFQ:1000>"
                                          << "cat=5"
                                          << "rx 1000 forced | tx 1000 forced | vfo A 14069500";
    QTest::newRow("shift, CW adds") << "<SHIFTTOAUDIOFQ:1000>"
                                    << "cat=2"
                                    << "rx 1000 forced | tx 1000 forced | vfo A 14070500";
    QTest::newRow("shift, code 4 adds") << "<SHIFTTOAUDIOFQ:1000>"
                                        << "cat=4"
                                        << "rx 1000 forced | tx 1000 forced | vfo A 14070500";
    // The current VFO is the one corrected, from its own frequency. The target lies above the
    // present tone, so the offset is negative: 1500 - 2000 = -500, and 7074000 - 500 = 7073500.
    QTest::newRow("shift, VFO B") << "<SHIFTTOAUDIOFQ:2000>"
                                  << "vfo=2"
                                  << "rx 2000 forced | tx 2000 forced | vfo B 7073500";
    // The offset is 1500.6 - 1000 = 500.6 Hz and is rounded to 501, not cut to 500, before it
    // reaches the dial.
    QTest::newRow("shift rounds the offset") << "<SHIFTTOAUDIOFQ:1000>"
                                             << "rx=1500.6"
                                             << "rx 1000 forced | tx 1000 forced | vfo A 14070501";
    // With no current VFO the audio still moves and only the dial step drops out. Without a tuner,
    // in the next row, the audio is left alone as well.
    QTest::newRow("shift without a current VFO") << "<SHIFTTOAUDIOFQ:1000>"
                                                 << "vfo=0"
                                                 << "rx 1000 forced | tx 1000 forced";
    QTest::newRow("shift without a title bar") << "<SHIFTTOAUDIOFQ:1000>"
                                               << "notuner"
                                               << "";
    QTest::newRow("shift to 0") << "<SHIFTTOAUDIOFQ:0>"
                                << ""
                                << "";
    QTest::newRow("shift not a number") << "<SHIFTTOAUDIOFQ:x>"
                                        << ""
                                        << "";
    // The choice follows the engine's table and not the order in the text: the shift parameter
    // stands first here, yet the audio shift is what runs, and no "param 170/12" appears.
    QTest::newRow("shift before the shift parameter") << "<SHIFT:170><SHIFTTOAUDIOFQ:1000>"
                                                      << ""
                                                      << "rx 1000 forced | tx 1000 forced | vfo A 14070500";

    QTest::newRow("AFC on") << "<AFCON>"
                            << ""
                            << "afc 1";
    QTest::newRow("AFC off") << "<AFCOFF>"
                             << ""
                             << "afc 0";

    // One name yields two steps: the mode is selected, then the digits in the name become its
    // speed parameter. The BPSK and QPSK names below end in the same mode PSK, and a name without
    // digits sets no parameter.
    QTest::newRow("mode PSK63") << "<MODE:PSK63>"
                                << ""
                                << "mode PSK | param 63/11";
    QTest::newRow("mode PSK31") << "<MODE:PSK31>"
                                << ""
                                << "mode PSK | param 31/11";
    QTest::newRow("mode BPSK125") << "<MODE:BPSK125>"
                                  << ""
                                  << "mode PSK | param 125/11";
    QTest::newRow("mode QPSK250") << "<MODE:QPSK250>"
                                  << ""
                                  << "mode PSK | param 250/11";
    QTest::newRow("mode PSK without a speed") << "<MODE:PSK>"
                                              << ""
                                              << "mode PSK";
    QTest::newRow("mode RTTY") << "<MODE:RTTY>"
                               << ""
                               << "mode RTTY";
    QTest::newRow("mode without a window") << "<MODE:RTTY>"
                                           << "nowindow"
                                           << "";
    QTest::newRow("mode settings") << "<MODESETTINGS>"
                                   << ""
                                   << "settings";
    QTest::newRow("clear rx window") << "<CLEARRXWINDOW>"
                                     << ""
                                     << "clear";
    QTest::newRow("clear rx") << "<CLEARRX>"
                              << ""
                              << "clear";

    QTest::newRow("save QSO") << "<SAVEQSO>"
                              << ""
                              << "bar save";
    QTest::newRow("save QSO without a call") << "<SAVEQSO>"
                                             << "nocall"
                                             << "bar clear";
    // The eQSL tag changes how the save is done and does not add a second one: "eqsl save" stands
    // in place of "bar save", and the log bar gets no command.
    QTest::newRow("save QSO with eQSL") << "<SAVEQSO><SENDEQSL>"
                                        << ""
                                        << "eqsl save";
    QTest::newRow("save QSO with eQSL NP") << "<SAVEQSO><SENDEQSLNP>"
                                           << ""
                                           << "eqsl save";
    QTest::newRow("clear QSO") << "<CLEARQSO>"
                               << ""
                               << "bar clear";

    // The value is in kHz and the dial in Hz: +1.5 kHz is 1500 Hz, so 14070000 becomes 14071500.
    QTest::newRow("fq +1.5") << "<FQ:+1.5>"
                             << ""
                             << "vfo A 14071500";
    QTest::newRow("fq -1.5") << "<FQ:-1.5>"
                             << ""
                             << "vfo A 14068500";
    // VFO B is current here, yet the absolute frequency goes to VFO A, unlike the audio shift,
    // which follows the current VFO.
    QTest::newRow("fq 14070") << "<FQ:14070>"
                              << "vfo=2"
                              << "vfo A 14070000";
    // Spaces inside the number are dropped before it is read: " 7 074.5" is 7074.5 kHz, or 7074500
    // Hz.
    QTest::newRow("fq with spaces") << "<FQ: 7 074.5>"
                                    << ""
                                    << "vfo A 7074500";
    QTest::newRow("fq 0") << "<FQ:0>"
                          << ""
                          << "";
    QTest::newRow("fq not a number") << "<FQ:abc>"
                                     << ""
                                     << "";
    // The sum is checked and not only the text: 14070 - 20000 = -5930 kHz, so the dial stays where
    // it is.
    QTest::newRow("fq below 0 Hz") << "<FQ:-20000>"
                                   << ""
                                   << "";
    QTest::newRow("fq without a title bar") << "<FQ:14070>"
                                            << "notuner"
                                            << "";

    // The expected value implies a present speed of 24.4 words per minute. The CPM row below fits
    // it at five characters a word: 24.4 * 5 = 122, and 122 - 10 = 112.
    QTest::newRow("wpm +2 in CW") << "<WPM:+2>"
                                  << "cw"
                                  << "wpm 26.4";
    QTest::newRow("wpm 30 in CW") << "<WPM: 30>"
                                  << "cw"
                                  << "wpm 30";
    // The speed tags act only in CW. The default mode of the fakes is another one, so the same tag
    // without the "cw" setup does nothing.
    QTest::newRow("wpm +2 in PSK") << "<WPM:+2>"
                                   << ""
                                   << "";
    QTest::newRow("wpm not a number") << "<WPM:fast>"
                                      << "cw"
                                      << "";
    QTest::newRow("cpm -10 in CW") << "<CPM:-10>"
                                   << "cw"
                                   << "cpm 112";

    QTest::newRow("shift parameter") << "<SHIFT:170>"
                                     << ""
                                     << "param 170/12";
    QTest::newRow("baud rate") << "<BAUDRATE:45.45>"
                               << ""
                               << "param 45.45/11";
    QTest::newRow("tones") << "<SET TONES:8>"
                           << ""
                           << "param 8/9";
    QTest::newRow("bandwidth") << "<SET BW:500>"
                               << ""
                               << "param 500/10";
    // The value is valid, but a parameter belongs to a mode, so without one it is dropped.
    QTest::newRow("parameter without a mode") << "<SET BW:500>"
                                              << "nomode"
                                              << "";

    QTest::newRow("CAT command") << "<CATCMD:ZZFA00007074000;>"
                                 << ""
                                 << "cat ZZFA00007074000;/text";
    // An empty command is still passed on, unlike the empty or unusable numbers of the tags above.
    QTest::newRow("empty CAT command") << "<CATCMD:>"
                                       << ""
                                       << "cat /text";
    // The digits are handed over as written, with only the "hex" mark to tell them from text; the
    // row below shows that spaces are kept too. Turning them into bytes is left to the receiver.
    QTest::newRow("CAT command in hex") << "<CATCMDHEX:5A5A46413B>"
                                        << ""
                                        << "cat 5A5A46413B/hex";
    QTest::newRow("CAT command in spaced hex") << "<CATCMDHEX:0A 3F 56 08>"
                                               << ""
                                               << "cat 0A 3F 56 08/hex";

    QTest::newRow("lock tx") << "<LOCKTX>"
                             << ""
                             << "txlock 1";
    QTest::newRow("lock rx") << "<LOCKRX>"
                             << ""
                             << "rxlock 1";
    QTest::newRow("unlock tx") << "<UNLOCKTX>"
                               << ""
                               << "txlock 0";
    QTest::newRow("unlock rx") << "<UNLOCKRX>"
                               << ""
                               << "rxlock 0";

    QTest::newRow("cursor 3") << "<CURSOR:3>"
                              << ""
                              << "bar focus 3";
    // Only a positive number moves the focus. Text, 0 and a missing value are all ignored.
    QTest::newRow("cursor TX") << "<CURSOR:TX>"
                               << ""
                               << "";
    QTest::newRow("cursor 0") << "<CURSOR:0>"
                              << ""
                              << "";
    QTest::newRow("cursor without a value") << "<CURSOR>"
                                            << ""
                                            << "";

    // This form toggles, so its result depends on the state before it: 1 from run, 0 from S&P. The
    // SP forms below set a fixed state instead.
    QTest::newRow("S/P from run") << "<S/P>"
                                  << ""
                                  << "sp 1";
    QTest::newRow("S/P from S&P") << "<S/P>"
                                  << "sp"
                                  << "sp 0";
    QTest::newRow("SP:1") << "<SP:1>"
                          << ""
                          << "sp 1";
    QTest::newRow("SP:0") << "<SP:0>"
                          << "sp"
                          << "sp 0";
    QTest::newRow("SP1") << "<SP1>"
                         << ""
                         << "sp 1";
    QTest::newRow("SP0") << "<SP0>"
                         << "sp"
                         << "sp 0";
    QTest::newRow("OnSP1") << "<OnSP1>"
                           << ""
                           << "sp 1";
    QTest::newRow("OnSP0") << "<OnSP0>"
                           << "sp"
                           << "sp 0";
    // The state is already 0, and the call is made all the same; there is no shortcut for an
    // unchanged value.
    QTest::newRow("SP0 in run still announced") << "<SP0>"
                                                << ""
                                                << "sp 0";

    QTest::newRow("plug-in") << "<PLG:Rotor 90 10>"
                             << ""
                             << "plugin Rotor 90 10";

    // Raw string literals keep the JSON quotes readable. The contest receives only the text inside
    // the tag, without the tag's name and brackets.
    QTest::newRow("contest command") << R"(<CONTESTCMD:{"cmd":"NEXT"}>)"
                                     << "contest"
                                     << R"(contest {"cmd":"NEXT"})";
    QTest::newRow("contest command outside a contest") << R"(<CONTESTCMD:{"cmd":"NEXT"}>)"
                                                       << ""
                                                       << "";
    // A tag that no row of the table takes goes to the running contest whole, brackets included.
    // Outside a contest it has no effect.
    QTest::newRow("other tag in a contest") << "<INTQRZ>"
                                            << "contest"
                                            << "contest <INTQRZ>";
    QTest::newRow("other tag outside a contest") << "<INTQRZ>"
                                                 << ""
                                                 << "";
    QTest::newRow("contest file named, outside a contest") << "<CONTESTCMDF:x.json>"
                                                           << ""
                                                           << "";
}

void TstMacroCommands::tags()
{
    QFETCH(QString, tag);
    QFETCH(QString, setup);
    QFETCH(QString, effects);
    // The setup must come before the run, since the engine reads the state of the fakes while it
    // handles the tag.
    applySetup(setup);
    m_rig.pEngine->runSingleMacro(tag);
    // The fetched variable hides the member function of the same name, hence the explicit this.
    QCOMPARE(this->effects(), effects);
    // Spots and prompts are not part of effects(), so they are checked apart: no row of this table
    // may send a spot or show a message, not even the rows with bad values.
    QCOMPARE(m_rig.pHost->spots.size(), 0);
    QCOMPARE(m_rig.pPrompt->m_lEntries.size(), 0);
}

// The rows settle whose QSO is spotted. The log bar wins if it has a call, then the logbook's last
// QSO; if neither has one, the log bar's data is used with its empty call. Frequencies go in as Hz
// and come out as kHz, so 14074500 is expected as 14074.5.
void TstMacroCommands::sendSpot_data()
{
    QTest::addColumn<QString>("barCall");
    // Qt Test checks the type of each value against its column when the row is added, so the u
    // suffix and the decimal point in the rows are needed.
    QTest::addColumn<uint>("barHz");
    QTest::addColumn<QString>("logCall");
    QTest::addColumn<uint>("logHz");
    QTest::addColumn<QString>("contest"); // empty: none runs
    QTest::addColumn<QString>("call");
    QTest::addColumn<double>("kHz");
    QTest::addColumn<QString>("comment");

    QTest::newRow("the log bar's QSO") << "F5ABC" << 14074500u << "G4XYZ" << 7074000u << ""
                                       << "F5ABC" << 14074.5 << "TNX 73";
    QTest::newRow("empty bar: the logbook's last QSO") << "" << 14074500u << "G4XYZ" << 7074000u << ""
                                                       << "G4XYZ" << 7074.0 << "TNX 73";
    QTest::newRow("both empty: the bar's") << "" << 3573000u << "" << 7074000u << ""
                                           << "" << 3573.0 << "TNX 73";
    // In a contest the comment is the contest's name with its dashes turned into spaces, in place
    // of the usual text.
    QTest::newRow("in a contest: its name") << "F5ABC" << 21025000u << "" << 0u << "CQ-WW-DX"
                                            << "F5ABC" << 21025.0 << "CQ WW DX";
    QTest::newRow("contest name without dashes") << "F5ABC" << 21025000u << "" << 0u << "IARU HF"
                                                 << "F5ABC" << 21025.0 << "IARU HF";
}

void TstMacroCommands::sendSpot()
{
    QFETCH(QString, barCall);
    QFETCH(uint, barHz);
    QFETCH(QString, logCall);
    QFETCH(uint, logHz);
    QFETCH(QString, contest);
    QFETCH(QString, call);
    QFETCH(double, kHz);
    QFETCH(QString, comment);

    m_rig.pHost->bar.qso.stCall = barCall;
    m_rig.pHost->bar.qso.uiFqRx = barHz;
    m_rig.pHost->log.last.stCall = logCall;
    m_rig.pHost->log.last.uiFqRx = logHz;
    m_rig.pHost->bContest = !contest.isEmpty();
    m_rig.pHost->contest.stName = contest;
    m_rig.pEngine->runSingleMacro(QStringLiteral("<SENDSPOT>"));

    // The logbook is asked exactly once in each row, also when the log bar has a call and the
    // answer is not used.
    QCOMPARE(m_rig.pHost->log.asked, QStringList {QStringLiteral("/")});
    QCOMPARE(m_rig.pHost->spots.size(), 1);
    const CKovDxData &spot = m_rig.pHost->spots.at(0);
    // This holds for the row with the empty call as well, so validity here does not mean that a
    // call is present.
    QVERIFY(spot.isValid());
    QCOMPARE(spot.m_stCall, call);
    QCOMPARE(spot.m_iFq, kHz);
    QCOMPARE(spot.spotterCount(), 1);
    QCOMPARE(spot.spotters().at(0).m_stCallSpotter, QStringLiteral("DL0KOV"));
    QCOMPARE(spot.spotters().at(0).m_stInfo, comment);
    // Even in a contest the tag is handled by the engine and is not also passed on, unlike a tag
    // the table does not know.
    QCOMPARE(m_rig.pHost->contest.commands, QStringList());
}

void TstMacroCommands::contestFileChosen()
{
    const QString stPath = macrosDir() + QStringLiteral("/next.json");
    // The line break sits in an ordinary literal joined to the raw one, because a raw literal
    // would keep the backslash and the n as two characters. It is part of the expected command
    // below: the file's text is not trimmed.
    macrotest::writeFile(stPath, R"({"cmd":"NEXT","n":1})"
                                 "\n");
    m_rig.pHost->bContest = true;
    // The answer is queued before the run, since the fake host needs it when the engine asks for
    // the file name in the middle of the macro.
    m_rig.pHost->answers.enqueue(stPath);
    m_rig.pEngine->runSingleMacro(QStringLiteral("<CONTESTCMDF>"));
    QCOMPARE(m_rig.pHost->questions.size(), 1);
    const FakeMacroHost::Question &q = m_rig.pHost->questions.at(0);
    QCOMPARE(q.stTitle, QStringLiteral("Open SendFile"));
    QCOMPARE(q.stLabel, QStringLiteral("Enter file name"));
    QCOMPARE(q.stFilter, QStringLiteral("JSON files (*.json);; All files (*.*)"));
    QVERIFY(q.bFileList);
    QCOMPARE(m_rig.pHost->contest.commands, QStringList {QStringLiteral("{\"cmd\":\"NEXT\",\"n\":1}\n")});
    QCOMPARE(m_rig.pPrompt->m_lEntries.size(), 0);
}

void TstMacroCommands::contestFileCancelled()
{
    m_rig.pHost->bContest = true;
    // An empty answer stands for a cancelled question. No file is read and no warning is due, but
    // one command, an empty one, still reaches the contest.
    m_rig.pHost->answers.enqueue(QString());
    m_rig.pEngine->runSingleMacro(QStringLiteral("<CONTESTCMDF>"));
    // The tag removed, the rest is the command.
    QCOMPARE(m_rig.pHost->contest.commands, QStringList {QString()});
    QCOMPARE(m_rig.pPrompt->m_lEntries.size(), 0);
}

void TstMacroCommands::contestFileUnreadable()
{
    m_rig.pHost->bContest = true;
    // This file is not created, so opening it fails after the user has chosen it. That case warns
    // once, with the path in the text.
    const QString stPath = macrosDir() + QStringLiteral("/missing.json");
    m_rig.pHost->answers.enqueue(stPath);
    m_rig.pEngine->runSingleMacro(QStringLiteral("<CONTESTCMDF>"));
    QCOMPARE(m_rig.pPrompt->count(QStringLiteral("warning")), 1);
    QCOMPARE(m_rig.pPrompt->m_lEntries.at(0).stText, QStringLiteral("Cannot open ") + stPath);
    QCOMPARE(m_rig.pPrompt->m_lEntries.at(0).stTitle, QCoreApplication::applicationName());
    // The text stays as it was and goes to the contest.
    QCOMPARE(m_rig.pHost->contest.commands, QStringList {QStringLiteral("<CONTESTCMDF>")});
}

void TstMacroCommands::contestFileNamed()
{
    m_rig.pHost->bContest = true;
    const QString stPath = macrosDir() + QStringLiteral("/named.json");
    macrotest::writeFile(stPath, R"({"cmd":"DUPE"})");
    // A name inside the tag replaces the question, which is why no answer is queued and the count
    // of questions stays 0.
    m_rig.pEngine->runSingleMacro(QStringLiteral("<CONTESTCMDF:") + stPath + QLatin1Char('>'));
    // Adding a suffix gives a path that does not exist. A named file that cannot be read is passed
    // over without a warning, and the whole tag goes to the contest as it stands.
    const QString stMissing = QStringLiteral("<CONTESTCMDF:") + stPath + QStringLiteral(".gone>");
    m_rig.pEngine->runSingleMacro(stMissing);
    // Both runs share one rig with no reset between them, so their commands stand in the list in
    // order. The extra parentheses keep the comma inside the braces from splitting the macro's
    // arguments.
    QCOMPARE(m_rig.pHost->contest.commands, (QStringList {QStringLiteral(R"({"cmd":"DUPE"})"), stMissing}));
    QCOMPARE(m_rig.pHost->questions.size(), 0);
    QCOMPARE(m_rig.pPrompt->m_lEntries.size(), 0);
}

void TstMacroCommands::spotMode_data()
{
    QTest::addColumn<QString>("spotMode");
    QTest::addColumn<QString>("effects");
    QTest::newRow("PSK63") << "PSK63"
                           << "mode PSK | param 63/11";
    QTest::newRow("BPSK31") << "BPSK31"
                            << "mode PSK | param 31/11";
    QTest::newRow("RTTY") << "RTTY"
                          << "mode RTTY";
    // Text that closes one tag and opens another must not run as a macro. Put between "<MODE:" and
    // ">", it would read as two tags, and the audio shift would move the audio and the dial.
    QTest::newRow("a tag after the mode") << "x><SHIFTTOAUDIOFQ:100"
                                          << "";
    // The valid name in front is still used, while the frequency tag behind it leaves no "vfo"
    // entry.
    QTest::newRow("a PSK name with a tag: the mode only") << "PSK63><FQ:7000"
                                                          << "mode PSK | param 63/11";
    QTest::newRow("not registered") << "FT8"
                                    << "";
    QTest::newRow("empty") << ""
                           << "";
}

void TstMacroCommands::spotMode()
{
    QFETCH(QString, spotMode);
    QFETCH(QString, effects);
    // With a contest running, a tag left unhandled would be passed on and show up as a "contest"
    // entry, so the empty rows prove more than they would outside one.
    m_rig.pHost->bContest = true; // nothing reaches the contest either
    m_rig.pEngine->switchToSpotMode(spotMode);
    QCOMPARE(this->effects(), effects);
}

// Creates a QCoreApplication without a GUI, which the application name in the warning test relies
// on. The moc file is included below the class because a class with Q_OBJECT defined in a source
// file needs its generated code in the same unit.
QTEST_GUILESS_MAIN(TstMacroCommands)
#include "tst_macrocommands.moc"
