// The FT8 mode object's QSO path: the session it keeps, decodes offered to
// it, sending, stopping, clearing, the session timer's completion and log
// hand-off; and whole QSOs on the air: two mode objects (or a Hound and a
// scripted Fox) in one process under one hand-stepped clock, each one's
// transmit audio mixed with noise into the other's receiver, the slots
// checked with jt9.

#include "plugins/ft8/engine/ft8receiver.h"
#include "plugins/ft8/engine/ft8session.h"
#include "plugins/ft8/ft8kovmode.h"
#include "plugins/ft8/ft8widgets.h"
#include "plugins/weaksignal/ui/ft8listwidget.h"

#include "tests/ft8/ft8enginetest.h"

#include <QComboBox>
#include <QListWidget>
#include <QLoggingCategory>
#include <QMainWindow>
#include <QRadioButton>
#include <QSignalSpy>
#include <QtTest>

#include <cmath>
#include <functional>
#include <random>

using namespace ft8test;

namespace {

using LogEntry = QPair<int, QString>;

// A mode object in a receive window of its own, its log hand-off recorded.
struct Station
{
    // Declared ahead of the mode because members are built in this order and destroyed in reverse:
    // the mode gets the window's address in its constructor and is gone before the window is.
    QMainWindow window;
    FT8V2_KovMode mode;
    // Every hand-off in the order it was signalled, as kind and data. The tests use kind 5 for the
    // other call, 6 for the grid, 3 for the report received, 4 for the report sent and 8, with
    // empty data, as the last one.
    QList<LogEntry> log;

    // Sets the station up through the mode's own setters: parameter 1 is the own call, parameter 2
    // the grid. Both frequencies start at hz, and the QSO mode is left at its initial standard
    // session.
    Station(const QString &call, const QString &grid, double hz) : mode(&window)
    {
        window.setCentralWidget(mode.Container);
        mode.setParameter(call, 1);
        mode.setParameter(grid, 2);
        mode.PromptToLog = false;
        mode.setTxFrequency(hz, true);
        mode.setRxFrequency(hz, true);
        QObject::connect(&mode, &FT8V2_KovMode::SignalOnLogQSOData, &mode,
                         [this](qint32 kind, QString data, QString) { log << LogEntry(kind, data); });
    }
    // The kinds in hand-off order, so that one comparison with {5, 6, 3, 4, 8} checks
    // completeness, order and the absence of repeats.
    QList<int> kinds() const
    {
        QList<int> k;
        for (const LogEntry &e : log)
            k << e.first;
        return k;
    }
    // Gives the data of the first entry of that kind. The text for a missing entry differs from an
    // empty string, because kind 8 is rightly logged with empty data.
    QString logged(int kind) const
    {
        for (const LogEntry &e : log) {
            if (e.first == kind)
                return e.second;
        }
        return QStringLiteral("(none)");
    }
};

// One party on the air: its tick, transmit pull, receive push and
// decoders.
struct Party
{
    // Not owned. It points into a Station or at the Fox's own transceiver, either of which has to
    // outlive the Party.
    FT8V2_Transceiver *tx = nullptr;
    // Fills a block with the next n samples this party puts on the air; push is the opposite way
    // and takes n samples of what it hears.
    std::function<void(short *, int)> pull;
    std::function<void(short *, int)> push;
    // Slot -> what this party sent in it.
    QMap<int, QString> sent;
    // Slot -> what this party heard in it.
    QMap<int, QVector<short>> heard;
};

// Wires a station up through its mode object, not straight to the transceiver, so the mode's audio
// path is under test too. Both functions keep a bare pointer to the mode, so the Station must
// outlive the Party and the Air using it.
Party stationParty(Station &s)
{
    Party p;
    p.tx = s.mode.Transceiver;
    FT8V2_KovMode *mode = &s.mode;
    p.pull = [mode](short *b, int n) { mode->getTxSamples(b, n); };
    p.push = [mode](short *b, int n) { mode->processRxSamples(b, n); };
    return p;
}

// Two parties, each hearing the other in white noise of its own (fixed
// seeds), in 50-ms steps of the clock.
class Air
{
public:
    // 12000 samples/s x 0.05 s = 600. A 15-s slot is then 300 blocks or 180000 samples, which the
    // loops and the jt9 check rely on.
    static constexpr int kBlock = 600; // 50 ms at 12 kHz

    // Keeps references to the clock and both parties, so all three must outlive this object. Their
    // tx pointers must already be set, since the constructor connects to them.
    Air(FakeClock &clock, Party &a, Party &b, double noiseSigma)
        : m_Clock(clock), m_A(a), m_B(b), m_Noise(noiseSigma, 20261217, 17122026)
    {
        for (Party *p : {&m_A, &m_B}) {
            QObject::connect(p->tx, &FT8V2_Transceiver::SignalStateChanged, p->tx,
                             [this, p](FT8V2_MessagesExchandeState, FT8V2_MessagesExchandeState next) {
                                 // The text is read at the moment the state turns to Transmitting,
                                 // so the map holds what went on the air and not what was merely
                                 // queued. A second start within one slot would overwrite the
                                 // first.
                                 if (next == XState::Transmitting)
                                     p->sent[slot()] = p->tx->Message;
                             });
        }
    }
    // The slot of the block after the present tick.
    int slot() const { return int(m_Clock.Elapsed() / FT8V2_Transceiver::kSlotMs); }

    // One step; std::function hooks run between steps.
    void step()
    {
        // The clock moves first, then both ticks, so each transceiver has settled its state for
        // this block before its audio is pulled. Both blocks are pulled before either is pushed,
        // so the two sides hear the same 50 ms and neither has a head start.
        m_Clock.Advance(50);
        m_A.tx->slotPreciseTimerTick();
        m_B.tx->slotPreciseTimerTick();
        short ta[kBlock], tb[kBlock], ra[kBlock], rb[kBlock];
        m_A.pull(ta, kBlock);
        m_B.pull(tb, kBlock);
        for (int i = 0; i < kBlock; ++i) {
            // Crosswise: A hears what B sent, with A's own noise added, and the other way round. A
            // party's own signal does not reach its receiver.
            ra[i] = m_Noise.toA(tb[i]);
            rb[i] = m_Noise.toB(ta[i]);
        }
        m_A.push(ra, kBlock);
        m_B.push(rb, kBlock);
        const int s = slot();
        m_A.heard[s] += QVector<short>(ra, ra + kBlock);
        m_B.heard[s] += QVector<short>(rb, rb + kBlock);
        // The decoders run in real time while the clock stands still; their
        // results reach the modes through the event loop.
        for (Party *p : {&m_A, &m_B}) {
            // Without this wait a slow machine would deliver a decode at a later clock time than a
            // fast one, and the answer could miss its slot.
            while (p->tx->Receiver->m_FastBank.Busy() || p->tx->Receiver->m_DeepBank.Busy())
                QThread::msleep(2);
        }
        QCoreApplication::processEvents();
    }

private:
    FakeClock &m_Clock;
    Party &m_A;
    Party &m_B;
    NoisyAir m_Noise;
};

// Whole seconds in UTC, the form DefineTimeSlotFromTime reads. The fraction is dropped, so 13.95 s
// becomes second 13.
QString utcTime(const FakeClock &clock)
{
    return QDateTime::fromMSecsSinceEpoch(clock.NowMs(), Qt::UTC).toString(QStringLiteral("hh:mm:ss"));
}

} // namespace

// Tests of three depths. The early ones call the mode's slots directly, with decodes and timer
// ticks fed in by hand; the log tests also wait in real time for the hand-off; the last two run
// complete QSOs as audio through Air. Each test that needs stations makes its FakeClock first, so
// the clock is in place when the mode objects are built and is destroyed after them. Nothing is
// carried from one test to the next.
class TestFt8Qso : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void reportText_data();
    void reportText();
    void qsoMode();
    void slotParity_data();
    void slotParity();
    void decodesOffered();
    void sending();
    void freeText_data();
    void freeText();
    void clearing();
    void stopping();
    void completion();
    void logOnce();
    void logContinuation();
    void twoStations();
    void houndAndFox();
};

void TestFt8Qso::initTestCase()
{
    QLoggingCategory::setFilterRules(QStringLiteral("kova.ft8.debug=false\nqt.qpa.*=false"));
}

// A report is the SNR rounded to the nearest whole dB, halves away from zero, with a sign and two
// digits: -9.5 gives -10 and 7.4 gives +07. Zero is written +00 even when reached from below, as
// with -0.4, and a value that is not a number also becomes +00.
void TestFt8Qso::reportText_data()
{
    QTest::addColumn<double>("snr");
    QTest::addColumn<QString>("report");
    QTest::newRow("-9.5") << -9.5 << "-10";
    QTest::newRow("0.3") << 0.3 << "+00";
    QTest::newRow("25") << 25.0 << "+25";
    QTest::newRow("7.4") << 7.4 << "+07";
    QTest::newRow("-3.6") << -3.6 << "-04";
    QTest::newRow("-15") << -15.0 << "-15";
    QTest::newRow("12") << 12.0 << "+12";
    QTest::newRow("-0.4") << -0.4 << "+00";
    QTest::newRow("nan") << std::nan("") << "+00";
}

void TestFt8Qso::reportText()
{
    QFETCH(double, snr);
    QFETCH(QString, report);
    QCOMPARE(FT8V2_KovMode::ReportText(snr), report);
}

// Modes 0, 1 and 2 stand for the standard, Hound and CQWW sessions. The second argument of
// setQSOMode forces a new session even when the kind stays the same.
void TestFt8Qso::qsoMode()
{
    FakeClock clock;
    Station s(QStringLiteral("K1ABC"), QStringLiteral("FN42"), 1200);
    QVERIFY(qobject_cast<FT8V2_StandardSession *>(s.mode.Session));
    QCOMPARE(s.mode.Session->MyCall, QStringLiteral("K1ABC"));
    QCOMPARE(s.mode.Session->MyGrid, QStringLiteral("FN42"));
    s.mode.setParameter(QStringLiteral("FN31PR"), 2);
    // A six-character locator is cut to the four that the messages carry.
    QCOMPARE(s.mode.Session->MyGrid, QStringLiteral("FN31"));
    s.mode.setQSOMode(1, false);
    QVERIFY(qobject_cast<FT8V2_HoundSession *>(s.mode.Session));
    QCOMPARE(s.mode.QSOMode, 1);
    // The same kind keeps the session, and running; the calls follow.
    FT8V2_Session *hound = s.mode.Session;
    hound->Running = true;
    // Set directly instead of through setParameter, so the session can learn the new call only
    // from the setQSOMode that follows.
    s.mode.MyCall = QStringLiteral("W9XYZ");
    s.mode.setQSOMode(1, false);
    QCOMPARE(s.mode.Session, hound);
    QVERIFY(hound->Running);
    QCOMPARE(hound->MyCall, QStringLiteral("W9XYZ"));
    // Out of range: nothing changes.
    s.mode.setQSOMode(7, true);
    QCOMPARE(s.mode.Session, hound);
    QCOMPARE(s.mode.QSOMode, 1);
    s.mode.setQSOMode(2, false);
    QVERIFY(qobject_cast<FT8V2_CQWWSession *>(s.mode.Session));
    QCOMPARE(s.mode.QSOMode, 2);
    // Forced: a new session of the same kind, idle.
    FT8V2_Session *ww = s.mode.Session;
    // A mark on the old session: if it were kept in spite of the force flag, Running would still
    // be true below.
    ww->Running = true;
    s.mode.setQSOMode(2, true);
    QVERIFY(!s.mode.Session->Running);
    QCOMPARE(s.mode.Session->objectName(), QStringLiteral("CQWW"));
}

// Taking the seconds modulo 30, times from 6.3 up to but not including 21.3 choose the odd slots
// and the rest the even ones. So 36.3 counts as 6.3 and is odd, while 51.3 counts as 21.3 and is
// even. A decode late in a slot is thus answered in the next one, even if it shows a few seconds
// into it.
void TestFt8Qso::slotParity_data()
{
    QTest::addColumn<QString>("time");
    QTest::addColumn<bool>("odd");
    QTest::newRow("6.29") << "12:00:06.29" << false;
    QTest::newRow("6.3") << "12:00:06.3" << true;
    QTest::newRow("14") << "12:00:14" << true;
    QTest::newRow("21.29") << "12:00:21.29" << true;
    QTest::newRow("21.3") << "12:00:21.3" << false;
    QTest::newRow("29") << "12:00:29" << false;
    QTest::newRow("36.3") << "12:00:36.3" << true;
    QTest::newRow("51.3") << "12:00:51.3" << false;
    QTest::newRow("59") << "12:00:59" << false;
    QTest::newRow("0") << "12:01:00" << false;
}

void TestFt8Qso::slotParity()
{
    QFETCH(QString, time);
    QFETCH(bool, odd);
    FakeClock clock;
    Station s(QStringLiteral("K1ABC"), QStringLiteral("FN42"), 1200);
    // All four slots start enabled, so the check sees the wrong parity being switched off and not
    // just the right one being on.
    for (int i = 0; i < 4; ++i)
        s.mode.Transceiver->SlotTxEnabled[i] = true;
    s.mode.DefineTimeSlotFromTime(time);
    for (int i = 0; i < 4; ++i)
        QCOMPARE(s.mode.Transceiver->SlotTxEnabled[i], (i & 1) == int(odd));
    QCOMPARE(s.mode.MainWidget->RadioButtonOdd->isChecked(), odd);
    QCOMPARE(s.mode.MainWidget->RadioButtonEven->isChecked(), !odd);
    // Off, or a time that does not convert: nothing changes.
    s.mode.DefineTimeSlotFromTime(QStringLiteral("12:00:xx"));
    s.mode.AutoDefineProperTimeSlotToTransmit = false;
    // Each time is picked to give the opposite parity if it were obeyed: second 0 is even, second
    // 10 is odd.
    s.mode.DefineTimeSlotFromTime(odd ? QStringLiteral("12:00:00") : QStringLiteral("12:00:10"));
    QCOMPARE(s.mode.Transceiver->SlotTxEnabled[1], odd);
}

// Feeds decodes to slotOnNewMessage as text, audio frequency, SNR and two more values, and looks
// at what the mode passes on to its session. The clock stands at second 13, inside the range that
// selects the odd slots.
void TestFt8Qso::decodesOffered()
{
    FakeClock clock(kMinuteStart + 13000);
    Station s(QStringLiteral("K1ABC"), QStringLiteral("FN42"), 1200);
    s.mode.AddSeparator = false;
    FT8V2_Session *session = s.mode.Session;
    s.mode.SendMessage(QStringLiteral("CQ K1ABC FN42"), false);
    QVERIFY(session->Running);
    // Counted after the send, so that any row the send itself adds is left out of the later
    // comparisons.
    const int rows = s.mode.MainWidget->ListWidgetAllMessages->count();

    // Not offered: the own message heard back, and (below) an idle session.
    s.mode.slotOnNewMessage(QStringLiteral("CQ K1ABC FN42"), 1200, -5, 1, QString());
    QCOMPARE(s.mode.MainWidget->ListWidgetAllMessages->count(), rows);

    // An answer moves the session on and goes out in the other parity.
    s.mode.slotOnNewMessage(QStringLiteral("K1ABC W9XYZ EN37"), 1510, -7.4, 1, QString());
    QCOMPARE(s.mode.MainWidget->ListWidgetAllMessages->count(), rows + 1);
    // Step 2 is the report, step 4 the roger and step 5 the 73; step 0 is the CQ. The grid answer
    // to a CQ therefore leads straight to step 2.
    QCOMPARE(session->Step, 2);
    QCOMPARE(s.mode.HisCall, QStringLiteral("W9XYZ"));
    QCOMPARE(s.mode.HisGrid, QStringLiteral("EN37"));
    // The SNR of -7.4 given with the decode becomes -07, and the same text then has to appear in
    // the QSO data, in the transceiver's message and in the selected list row.
    QCOMPARE(s.mode.ReportSent, QStringLiteral("-07"));
    QCOMPARE(s.mode.Transceiver->Message, QStringLiteral("W9XYZ K1ABC -07"));
    QCOMPARE(s.mode.Transceiver->State.load(), int(XState::WaitingForStart));
    // Received at second 13: answered in the odd slots.
    QVERIFY(s.mode.Transceiver->SlotTxEnabled[1] && !s.mode.Transceiver->SlotTxEnabled[0]);
    QCOMPARE(s.mode.MainWidget->ListWidgetManualMessages->currentItem()->text(), QStringLiteral("W9XYZ K1ABC -07"));

    // A decode the session refuses changes only the QSO data shown.
    s.mode.slotOnNewMessage(QStringLiteral("K2AAA W9XYZ -03"), 1510, -3, 1, QString());
    QCOMPARE(session->Step, 2);
    QCOMPARE(s.mode.Transceiver->Message, QStringLiteral("W9XYZ K1ABC -07"));

    // Without the automation nothing is offered.
    s.mode.Automated = false;
    // The R-reports from here on each carry their own number, so the -12 read at the end can only
    // come from the last decode. The three before it are each held back by one condition:
    // automation off, RespondToFirstCall off, session idle.
    s.mode.slotOnNewMessage(QStringLiteral("K1ABC W9XYZ R-09"), 1510, -9, 1, QString());
    QCOMPARE(session->Step, 2);
    s.mode.Automated = true;
    s.mode.RespondToFirstCall = false;
    s.mode.slotOnNewMessage(QStringLiteral("K1ABC W9XYZ R-10"), 1510, -9, 1, QString());
    QCOMPARE(session->Step, 2);
    s.mode.RespondToFirstCall = true;
    session->Running = false;
    s.mode.slotOnNewMessage(QStringLiteral("K1ABC W9XYZ R-11"), 1510, -9, 1, QString());
    QCOMPARE(session->Step, 2);
    session->Running = true;
    s.mode.slotOnNewMessage(QStringLiteral("K1ABC W9XYZ R-12"), 1510, -9, 1, QString());
    // With all three conditions met again, an R-report takes the session from the report to the
    // roger.
    QCOMPARE(session->Step, 4);
    QCOMPARE(s.mode.ReportReceived, QStringLiteral("-12"));
    QVERIFY(session->ReportsExchanged);

    // The Hound listens below 1000 Hz unless "Rx whole band" is set.
    s.mode.setQSOMode(1, false);
    s.mode.HisCall = QStringLiteral("K1FOX");
    // HisCall was set directly, so the messages have to be built again before the session can use
    // them.
    s.mode.GenerateMessages();
    s.mode.Session->Running = true;
    const int before = s.mode.MainWidget->ListWidgetAllMessages->count();
    // 1300 Hz lies above the limit, so the decode is neither listed nor offered. The same decode
    // is repeated below with the option set, which leaves the options as the cause of the
    // difference.
    s.mode.slotOnNewMessage(QStringLiteral("K1ABC K1FOX -15"), 1300, -9, 1, QString());
    QCOMPARE(s.mode.MainWidget->ListWidgetAllMessages->count(), before);
    QCOMPARE(s.mode.Session->Step, 0);
    s.mode.HoundRxWholeBand = true;
    s.mode.AudioSplit = true;
    // Locked on purpose, to show that following the Fox's frequency also releases the lock.
    s.mode.m_bTxLocked = true;
    s.mode.slotOnNewMessage(QStringLiteral("K1ABC K1FOX -15"), 1300, -9, 1, QString());
    QCOMPARE(s.mode.MainWidget->ListWidgetAllMessages->count(), before + 1);
    QCOMPARE(s.mode.Session->Step, 1);
    QCOMPARE(s.mode.ReportReceived, QStringLiteral("-15"));
    // Audio split: the transmit frequency goes to the Fox's.
    QVERIFY(!s.mode.m_bTxLocked);
    QCOMPARE(s.mode.m_dTxFrequency, 1300.0);
    // The Hound answers with its own measurement of the Fox, -9 dB as R-09, and not with the -15
    // it was given.
    QCOMPARE(s.mode.Transceiver->Message, QStringLiteral("K1FOX K1ABC R-09"));
}

// SendMessage has two ways out: a text found among the session's messages starts the session when
// automation is on, and another sendable text goes out as a plain exchange. RetryLimit tells the
// two apart, being 4 from the mode's setting in a session and 1 in a plain exchange.
void TestFt8Qso::sending()
{
    FakeClock clock;
    Station s(QStringLiteral("K1ABC"), QStringLiteral("FN42"), 1200);
    FT8V2_Transceiver *tx = s.mode.Transceiver;
    s.mode.MaxRetriesCount = 4;
    s.mode.SendMessage(QString(), false);
    QCOMPARE(tx->State.load(), int(XState::Idle));

    // A free text is a plain exchange with one try.
    s.mode.SendMessage(QStringLiteral("TNX 73 GL"), false);
    QVERIFY(!s.mode.Session->Running);
    QCOMPARE(tx->Message, QStringLiteral("TNX 73 GL"));
    QCOMPARE(tx->RetryLimit, 1);
    // One slot's length.
    QCOMPARE(tx->AnswerTimeoutMs, 15000);
    QVERIFY(tx->TxEnabled.load());
    // Ends the pending exchange so that the next case starts from a stopped transceiver.
    s.mode.TerminateExchange();

    // A listed CQ starts the session; with the option the QSO data go first.
    s.mode.HisCall = QStringLiteral("W9XYZ");
    s.mode.ClearQsoDataWhenStartCQ = true;
    // The list must be current here, because SendMessage recognises the CQ by looking for its text
    // in it.
    s.mode.GenerateMessages();
    s.mode.SendMessage(QStringLiteral("CQ K1ABC FN42"), false);
    QVERIFY(s.mode.Session->Running);
    QVERIFY(s.mode.HisCall.isEmpty());
    QVERIFY(!s.mode.StartCQInNearestNextTimeSlot);
    QCOMPARE(tx->Message, QStringLiteral("CQ K1ABC FN42"));
    QCOMPARE(tx->RetryLimit, 4);
    QCOMPARE(s.mode.Session->MaxRetries, 4);

    // While it runs every text goes to the session, listed or not.
    s.mode.SendMessage(QStringLiteral("TNX 73 GL"), false);
    // The session decides what is sent, so its CQ stays in place of the free text.
    QCOMPARE(tx->Message, QStringLiteral("CQ K1ABC FN42"));
    QVERIFY(s.mode.Session->Running);

    // Not automated: a listed message picks the step and goes out plainly.
    s.mode.TerminateExchange();
    s.mode.Automated = false;
    s.mode.HisCall = QStringLiteral("W9XYZ");
    s.mode.GenerateMessages();
    s.mode.SendMessage(QStringLiteral("W9XYZ K1ABC 73"), false);
    QCOMPARE(s.mode.Session->Step, 5);
    QVERIFY(!s.mode.Session->Running);
    QCOMPARE(tx->RetryLimit, 1);

    // Without an own call there are no messages: a plain transmission.
    s.mode.TerminateExchange();
    s.mode.Automated = true;
    s.mode.setParameter(QString(), 1);
    // With an empty own call the list is empty, so nothing can match and StartSession has to
    // return false.
    QVERIFY(s.mode.Session->Messages.isEmpty());
    s.mode.SendMessage(QStringLiteral("CQ FN42"), false);
    QVERIFY(!s.mode.Session->Running);
    QCOMPARE(tx->Message, QStringLiteral("CQ FN42"));
    QVERIFY(!s.mode.StartSession(QStringLiteral("CQ FN42")));
}

// Two rules meet here. A free text may have up to 13 characters from digits, letters, space and +
// - . / ?, in either case. A longer text passes if it forms a structured message: "K2AAA W9XYZ
// R-10" has 16 characters and is sent, while "TNX BOB 73 GL2" has 14 and is refused.
void TestFt8Qso::freeText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("sent");
    QTest::newRow("short") << "TNX 73 GL" << true;
    QTest::newRow("13 characters") << "TNX BOB 73 GL" << true;
    QTest::newRow("lower case") << "tnx 73 gl" << true;
    QTest::newRow("punctuation") << "73 + - . / ?" << true;
    QTest::newRow("14 characters") << "TNX BOB 73 GL2" << false;
    QTest::newRow("long") << "THANKS FOR THE QSO" << false;
    QTest::newRow("outside the alphabet") << "TNX_BOB!" << false;
    QTest::newRow("structured") << "K2AAA W9XYZ R-10" << true;
    QTest::newRow("non-standard calls") << "CQ PJ4/K2AAA" << true;
}

void TestFt8Qso::freeText()
{
    QFETCH(QString, text);
    QFETCH(bool, sent);
    FakeClock clock;
    Station s(QStringLiteral("K1ABC"), QStringLiteral("FN42"), 1200);
    // The static check and the send itself must agree, so each row is put through both.
    QCOMPARE(FT8V2_KovMode::IsSendableText(text), sent);
    s.mode.SendMessage(text, false);
    QCOMPARE(s.mode.Transceiver->State.load(), int(sent ? XState::WaitingForStart : XState::Idle));
    // A sent text reaches the transceiver exactly as typed, lower case included; a refused one
    // leaves the message empty and the state Idle, with the reason in the status text.
    QCOMPARE(s.mode.Transceiver->Message, sent ? text : QString());
    QCOMPARE(s.mode.Session->StatusText.startsWith(QLatin1String("Not sent")), !sent);
}

// Clears a QSO in the middle of a transmission. The clock starts 50 ms ahead of the minute, so the
// first step lands exactly on a slot start.
void TestFt8Qso::clearing()
{
    FakeClock clock(kMinuteStart - 50);
    Station s(QStringLiteral("K1ABC"), QStringLiteral("FN42"), 1200);
    FT8V2_Transceiver *tx = s.mode.Transceiver;
    s.mode.HisCall = QStringLiteral("W9XYZ");
    s.mode.HisGrid = QStringLiteral("EN37");
    s.mode.ReportSent = QStringLiteral("-05");
    s.mode.ReportReceived = QStringLiteral("-07");
    s.mode.GenerateMessages();
    s.mode.SendMessage(QStringLiteral("W9XYZ K1ABC -05"), false);
    QVERIFY(s.mode.Session->Running);
    // On the air.
    short block[600];
    // Ten steps reach 450 ms into the slot. Tick and pull go in pairs, as in Air::step, so state
    // and audio advance together.
    for (int i = 0; i < 10; ++i) {
        clock.Advance(50);
        tx->slotPreciseTimerTick();
        s.mode.getTxSamples(block, 600);
    }
    QVERIFY(tx->Transmitting.load());
    s.mode.ClearQSO();
    QCOMPARE(tx->State.load(), int(XState::ExchangeTerminated));
    QVERIFY(!tx->TxEnabled.load());
    QVERIFY(s.mode.HisCall.isEmpty() && s.mode.HisGrid.isEmpty() && s.mode.ReportSent.isEmpty());
    // Goes back to +00 and not to empty, unlike the other QSO data.
    QCOMPARE(s.mode.ReportReceived, QStringLiteral("+00"));
    QVERIFY(!s.mode.Session->Running);
    QCOMPARE(s.mode.Session->Step, 0);
    // With the other call gone, the rebuilt list begins with the CQ, and this is also the message
    // left selected and loaded in the transceiver.
    QCOMPARE(s.mode.Session->Messages.first(), QStringLiteral("CQ K1ABC FN42"));
    QCOMPARE(tx->Message, QStringLiteral("CQ K1ABC FN42"));
    QCOMPARE(s.mode.MainWidget->ListWidgetManualMessages->currentItem()->text(), QStringLiteral("CQ K1ABC FN42"));
}

void TestFt8Qso::stopping()
{
    FakeClock clock(kMinuteStart - 50);
    Station s(QStringLiteral("K1ABC"), QStringLiteral("FN42"), 1200);
    FT8V2_Transceiver *tx = s.mode.Transceiver;
    // No answer: a running QSO stops.
    s.mode.SendMessage(QStringLiteral("CQ K1ABC FN42"), false);
    QVERIFY(s.mode.Session->Running);
    // Puts the state in by hand instead of stepping the clock through all the tries; the tick
    // after it makes the mode act on it.
    tx->SetExchangeState(int(XState::NoAnswer));
    tx->slotPreciseTimerTick();
    QVERIFY(!s.mode.Session->Running);
    QCOMPARE(s.mode.Session->StatusText, QStringLiteral("Stopped"));
    QVERIFY(!tx->TxEnabled.load());

    // The other station seen in another QSO stops it too.
    s.mode.HisCall = QStringLiteral("W9XYZ");
    s.mode.GenerateMessages();
    s.mode.SendMessage(QStringLiteral("W9XYZ K1ABC FN42"), false);
    QVERIFY(s.mode.Session->Running);
    // W9XYZ is working K2AAA, so calling him further is pointless. The decode raises OtherQsoSeen,
    // and the session timer's tick takes it down again and ends the exchange.
    s.mode.slotOnNewMessage(QStringLiteral("K2AAA W9XYZ -11"), 1500, -3, 1, QString());
    QVERIFY(s.mode.Session->OtherQsoSeen);
    s.mode.slotSessionOutputTimerTick();
    QVERIFY(!s.mode.Session->OtherQsoSeen);
    QVERIFY(!s.mode.Session->Running);
    QCOMPARE(tx->State.load(), int(XState::ExchangeDone));
    // The timer has to keep running after a stop, as it serves the following QSOs too.
    QVERIFY(s.mode.SessionOutputTimer->isActive());
}

// The session marks itself complete when the last message arrives; the timer's tick then signals
// SignalQSOComplete and clears the mark. The receiver answers through the intention reference: 0
// lets the session stop, 3 or more keeps it running.
void TestFt8Qso::completion()
{
    FakeClock clock;
    Station s(QStringLiteral("K1ABC"), QStringLiteral("FN42"), 1200);
    int keep = 0;
    QStringList results;
    // The reply is written through a reference, so this relies on a direct connection: the mode
    // reads the value as soon as the signal returns.
    connect(&s.mode, &FT8V2_KovMode::SignalQSOComplete, this, [&](QString result, int &intention) {
        results << result;
        QCOMPARE(intention, 0);
        intention = keep;
    });
    for (int intention : {0, 3}) {
        keep = intention;
        s.mode.HisCall = QStringLiteral("W9XYZ");
        s.mode.GenerateMessages();
        s.mode.SendMessage(QStringLiteral("W9XYZ K1ABC 73"), false);
        FT8V2_Session *session = s.mode.Session;
        QVERIFY(session->Running);
        // Given to the session itself, past the mode, so that completion stays pending until the
        // tick below.
        QVERIFY(session->OnMessageReceived(QStringLiteral("K1ABC W9XYZ 73"), 1500, -3, QStringLiteral("-03"), 1,
                                           QString(), false));
        QVERIFY(session->IsComplete);
        s.mode.slotSessionOutputTimerTick();
        QVERIFY(!session->IsComplete);
        QCOMPARE(session->Running, intention >= 3);
        // A completed QSO keeps its status.
        QCOMPARE(session->StatusText, QStringLiteral("Done."));
        QVERIFY(s.mode.SessionOutputTimer->isActive());
        // After intention 3 the session is still running, and the next round needs a stopped one
        // to start from.
        s.mode.TerminateExchange();
    }
    // One signal for each of the two rounds; a repeat for the same QSO would lengthen the list.
    QCOMPARE(results, QStringList({"Correct", "Correct"}));

    // The options: the QSO list and the QSO data cleared.
    s.mode.MainWidget->ListWidgetQSOMessages->AddPlainRow(QStringLiteral("row"));
    s.mode.ClearMessagesListAfterQSO = true;
    s.mode.ClearAfterComplete = true;
    keep = 0;
    s.mode.HisCall = QStringLiteral("W9XYZ");
    s.mode.GenerateMessages();
    s.mode.SendMessage(QStringLiteral("W9XYZ K1ABC 73"), false);
    // Set by hand, since here it only matters what the tick does with a complete session.
    s.mode.Session->IsComplete = true;
    s.mode.slotSessionOutputTimerTick();
    QCOMPARE(s.mode.MainWidget->ListWidgetQSOMessages->count(), 0);
    QVERIFY(s.mode.HisCall.isEmpty());
    QVERIFY(!s.mode.Session->Running);
}

// ReportsExchanged asks for a log entry, and the tick makes it and clears the flag. The flag can
// rise twice in one QSO, so the mode must remember that this QSO is already logged, and forget it
// when the next one starts.
void TestFt8Qso::logOnce()
{
    FakeClock clock;
    Station s(QStringLiteral("W9XYZ"), QStringLiteral("EN37"), 1500);
    s.mode.setQSOMode(1, false);
    s.mode.HisCall = QStringLiteral("K1FOX");
    s.mode.GenerateMessages();
    s.mode.SendMessage(QStringLiteral("K1FOX W9XYZ EN37"), false);
    FT8V2_Session *hound = s.mode.Session;
    QVERIFY(hound->Running);
    // Counts logged QSOs by kind 5, which is handed over at once; the other kinds follow seconds
    // later and would not be there yet.
    auto fives = [&s]() { return s.kinds().count(5); };

    // The report: logged.
    QVERIFY(hound->OnMessageReceived(QStringLiteral("W9XYZ K1FOX -12"), 500, -9, QStringLiteral("-09"), 1, QString(),
                                     false));
    s.mode.slotSessionOutputTimerTick();
    QCOMPARE(fives(), 1);
    QCOMPARE(s.logged(5), QStringLiteral("K1FOX"));
    QVERIFY(!hound->ReportsExchanged);
    // The Fox's roger completes the same QSO: not logged again.
    QVERIFY(hound->OnMessageReceived(QStringLiteral("W9XYZ RR73; K2AAA <K1FOX> -08"), 500, -9, QStringLiteral("-09"), 1,
                                     QString(), false));
    // The first half of the Fox's message rogers W9XYZ, the second half gives K2AAA a report. The
    // flag rises again here, which is what could cause a second entry.
    QVERIFY(hound->ReportsExchanged && hound->IsComplete);
    s.mode.slotSessionOutputTimerTick();
    QCOMPARE(fives(), 1);
    QVERIFY(!hound->Running);
    // The Log QSO button still logs on demand.
    s.mode.LogQSO(false);
    // A call to LogQSO is not held back by the entry already made.
    QCOMPARE(fives(), 2);

    // The next QSO with the same Fox is logged.
    s.mode.SendMessage(QStringLiteral("K1FOX W9XYZ EN37"), false);
    // Starting the exchange again opens a new QSO, although session object and Fox are the same.
    QVERIFY(hound->Running);
    QVERIFY(hound->OnMessageReceived(QStringLiteral("W9XYZ K1FOX -14"), 500, -9, QStringLiteral("-09"), 1, QString(),
                                     false));
    s.mode.slotSessionOutputTimerTick();
    QCOMPARE(fives(), 3);

    // The standard session: a roger after an R-report exchanges again.
    Station t(QStringLiteral("W9XYZ"), QStringLiteral("EN37"), 1500);
    t.mode.HisCall = QStringLiteral("K1ABC");
    t.mode.GenerateMessages();
    t.mode.SendMessage(QStringLiteral("K1ABC W9XYZ EN37"), false);
    FT8V2_Session *session = t.mode.Session;
    QVERIFY(session->Running);
    QVERIFY(session->OnMessageReceived(QStringLiteral("W9XYZ K1ABC R-10"), 500, -9, QStringLiteral("-09"), 1, QString(),
                                       false));
    t.mode.slotSessionOutputTimerTick();
    QVERIFY(session->OnMessageReceived(QStringLiteral("W9XYZ K1ABC RR73"), 500, -9, QStringLiteral("-09"), 1, QString(),
                                       false));
    QVERIFY(session->ReportsExchanged);
    t.mode.slotSessionOutputTimerTick();
    QCOMPARE(t.kinds().count(5), 1);

    // Overridden personal data are never logged.
    t.mode.OverridePersonalData = true;
    t.mode.LogQSO(false);
    QCOMPARE(t.kinds().count(5), 1);
}

// Kind 5 goes out during LogQSO, the rest follows on real time, not on the stepped clock. The
// values must be taken when logging starts, and the remaining steps must end with the mode object.
void TestFt8Qso::logContinuation()
{
    FakeClock clock;
    Station s(QStringLiteral("K1ABC"), QStringLiteral("FN42"), 1200);
    // On the heap, so that it can be deleted halfway through its hand-off. Its entries are
    // collected in goneKinds because its own log dies with it.
    auto *gone = new Station(QStringLiteral("K2AAA"), QStringLiteral("FN20"), 1200);
    QList<int> goneKinds;
    connect(&gone->mode, &FT8V2_KovMode::SignalOnLogQSOData, this,
            [&goneKinds](qint32 kind, QString, QString) { goneKinds << kind; });
    for (Station *st : {&s, gone}) {
        st->mode.HisCall = QStringLiteral("W9XYZ");
        st->mode.HisGrid = QStringLiteral("EN37");
        st->mode.ReportSent = QStringLiteral("-05");
        st->mode.ReportReceived = QStringLiteral("-07");
        st->mode.LogQSO(false);
    }
    QCOMPARE(s.kinds(), QList<int>({5}));
    QCOMPARE(goneKinds, QList<int>({5}));
    // Changed meanwhile: the QSO is logged as it was handed over.
    s.mode.ClearQSO();
    // Deleted meanwhile: nothing more.
    delete gone;
    QElapsedTimer waited;
    waited.start();
    QTRY_COMPARE_WITH_TIMEOUT(s.kinds(), QList<int>({5, 6, 3, 4, 8}), 8000);
    // A lower bound, so that entries fired off in one burst fail the test.
    QVERIFY2(waited.elapsed() >= 4500, qPrintable(QString::number(waited.elapsed())));
    QCOMPARE(s.log, QList<LogEntry>({{5, "W9XYZ"}, {6, "EN37"}, {3, "-07"}, {4, "-05"}, {8, QString()}}));
    // Both hand-offs began together, so by now the deleted station's would have shown up as well.
    // The wait also catches a straggler.
    QTest::qWait(300);
    QCOMPARE(goneKinds, QList<int>({5}));
}

// The expected course: CQ in slot 0, grid answer in 1, report in 2, R-report in 3, RR73 in 4 and
// 73 in 5. Each side measures the other from noisy audio, so the reports are not fixed beforehand
// but checked against the levels set.
void TestFt8Qso::twoStations()
{
    const bool havePeer = peer::available(QStringLiteral("jt9"));
    // One step before the minute, so the first step brings the clock to the start of slot 0 and
    // that slot gets its full 300 blocks.
    FakeClock clock(kMinuteStart - 50);
    Station a(QStringLiteral("K1ABC"), QStringLiteral("FN42"), 1200);
    Station b(QStringLiteral("W9XYZ"), QStringLiteral("EN37"), 1500);
    // K1ABC is heard at -9 dB, W9XYZ (4 dB weaker) at -13 dB.
    a.mode.TxAttenuationdB = -30.0f;
    b.mode.TxAttenuationdB = -34.0f;
    // Noise that puts a signal sent at -30 dB at an SNR of -9 dB. Both receivers get the same
    // level, so the station sending at -34 dB arrives at -13 dB.
    const double sigma = noiseSigma(-30.0, -9.0);
    Party pa = stationParty(a), pb = stationParty(b);
    Air air(clock, pa, pb, sigma);

    // W9XYZ's operator answers the CQ as soon as it shows.
    bool answered = false;
    connect(b.mode.Transceiver, &FT8V2_Transceiver::SignalOnNewMessage, this,
            [&](QString message, double, double snr, double, QString) {
                if (answered || message != QLatin1String("CQ K1ABC FN42"))
                    return;
                // Set before anything else, so that the CQ heard again is not answered a second
                // time.
                answered = true;
                FT8V2_Session *s = b.mode.Session;
                // A CQ sent in slot 0 decodes late in that slot, which gives the odd slots for the
                // answer.
                b.mode.DefineTimeSlotFromTime(utcTime(clock));
                s->UseExchange = true;
                s->MaxRetries = b.mode.MaxRetriesCount;
                if (!s->AnswerMessage(message, FT8V2_KovMode::ReportText(snr)))
                    return;
                b.mode.ReportSent = s->ReportSent;
                b.mode.HisCall = s->HisCall;
                b.mode.HisGrid = s->HisGrid;
                b.mode.ReportReceived = s->ReportReceived;
                s->Running = true;
                // Comes after the copying above, because the mode builds its messages from its own
                // QSO data and not from the session's.
                b.mode.GenerateMessages();
            });

    auto *roger = qobject_cast<FT8V2_StandardSession *>(a.mode.Session);
    QVERIFY(roger);
    roger->RogerWord = QStringLiteral("RR73");
    // The roger word is part of a message text, so the list is rebuilt before the CQ starts the
    // session.
    a.mode.GenerateMessages();
    a.mode.SendMessage(QStringLiteral("CQ K1ABC FN42"), false);
    QVERIFY(a.mode.Session->Running);

    // Eight slots at the most; the QSO needs six.
    for (int i = 0; i < 8 * 300; ++i) {
        air.step();
        // Every fourth step, or 200 ms of the stepped clock, so that the session timer's work
        // keeps pace with the simulated slots.
        if (i % 4 == 3) {
            a.mode.slotSessionOutputTimerTick();
            b.mode.slotSessionOutputTimerTick();
        }
        // Waiting for slot 6 makes sure that slots 0 to 5 are complete; leaving as soon as both
        // sessions stop could cut the last slot short of its 180000 samples.
        if (air.slot() >= 6 && !a.mode.Session->Running && !b.mode.Session->Running)
            break;
    }
    QVERIFY(answered);
    QCOMPARE(a.mode.Session->StatusText, QStringLiteral("Done."));
    QCOMPARE(b.mode.Session->StatusText, QStringLiteral("Done."));
    QTRY_COMPARE_WITH_TIMEOUT(a.kinds(), QList<int>({5, 6, 3, 4, 8}), 10000);
    QTRY_COMPARE_WITH_TIMEOUT(b.kinds(), QList<int>({5, 6, 3, 4, 8}), 10000);
    QTest::qWait(300);
    QCOMPARE(a.kinds().size(), 5);
    QCOMPARE(b.kinds().size(), 5);

    // Kind 4 is the report a station gave, so aSent is how K1ABC heard W9XYZ and bSent the
    // reverse.
    const QString aSent = a.logged(4), bSent = b.logged(4);
    qInfo("K1ABC heard at %s, W9XYZ at %s", qPrintable(bSent), qPrintable(aSent));
    QCOMPARE(a.logged(5), QStringLiteral("W9XYZ"));
    QCOMPARE(a.logged(6), QStringLiteral("EN37"));
    QCOMPARE(b.logged(5), QStringLiteral("K1ABC"));
    QCOMPARE(b.logged(6), QStringLiteral("FN42"));
    // What one side logs as received must be what the other logs as sent, which shows that the
    // reports crossed the air unchanged.
    QCOMPARE(a.logged(3), bSent);
    QCOMPARE(b.logged(3), aSent);
    // What each heard the other at, against the noise set.
    QVERIFY2(std::abs(bSent.toInt() - (-9)) <= 3, qPrintable(bSent));
    QVERIFY2(std::abs(aSent.toInt() - (-13)) <= 3, qPrintable(aSent));

    // The air: K1ABC in the even slots, W9XYZ in the odd ones.
    const QMap<int, QString> expectA {{0, "CQ K1ABC FN42"}, {2, "W9XYZ K1ABC " + aSent}, {4, "W9XYZ K1ABC RR73"}};
    // With bSent at -09, slot 3 reads "K1ABC W9XYZ R-09".
    const QMap<int, QString> expectB {{1, "K1ABC W9XYZ EN37"}, {3, "K1ABC W9XYZ R" + bSent}, {5, "K1ABC W9XYZ 73"}};
    QCOMPARE(pa.sent, expectA);
    QCOMPARE(pb.sent, expectB);

    // Checked this late so that the QSO and the log are still tested where jt9 is absent.
    if (!havePeer)
        QSKIP("jt9 (Debian package wsjtx) is not installed");
    for (int slot = 0; slot < 6; ++slot) {
        // The slot as the listening station heard it.
        const bool aSends = slot % 2 == 0;
        const QVector<short> &audio = aSends ? pb.heard[slot] : pa.heard[slot];
        QCOMPARE(audio.size(), 180000);
        const QString text = aSends ? expectA[slot] : expectB[slot];
        // An exact list: a second decode, such as a leak of the listener's own signal, fails as
        // well.
        QCOMPARE(jt9Decodes(audio), QStringList {text});
    }
}

// The Fox sends in slots 0, 2 and 4, the Hound in 1 and 3. The Hound is done once its R-report is
// rogered and sends no 73.
void TestFt8Qso::houndAndFox()
{
    FakeClock clock(kMinuteStart - 50);
    Station hound(QStringLiteral("W9XYZ"), QStringLiteral("EN37"), 1500);
    hound.mode.setQSOMode(1, false);
    hound.mode.TxAttenuationdB = -30.0f;
    // The Fox: a transceiver of its own, answering from a script.
    FT8V2_Transceiver fox;
    fox.TxEnabled = true;
    // Below 1000 Hz, where the Hound listens without the whole-band option.
    fox.TxAudioFrequency = 500.0;
    // The Fox has no mode object to turn decibels into gain, so it is done here: 10^(-30/20) is
    // about 0.032, matching the Hound's -30 dB.
    fox.TxGain = float(std::pow(10.0, -30.0 / 20.0));
    for (int i = 0; i < 4; ++i)
        fox.SlotTxEnabled[i] = (i & 1) == 0;
    Party pf;
    pf.tx = &fox;
    pf.pull = [&fox](short *b, int n) { fox.PullTransmitAudio(b, n); };
    pf.push = [&fox](short *b, int n) { fox.AddReceiveSamples(b, n); };
    Party ph = stationParty(hound);
    Air air(clock, pf, ph, noiseSigma(-30.0, -8.0));

    QStringList foxHeard;
    // The script uses double messages. The first gives W9XYZ the report -12 in its second half,
    // and the next rogers W9XYZ in its first half while K2BBB gets a report.
    connect(&fox, &FT8V2_Transceiver::SignalOnNewMessage, this, [&](QString message, double, double, double, QString) {
        foxHeard << message;
        if (message == QLatin1String("K1FOX W9XYZ EN37"))
            fox.StartExchange(QStringLiteral("K2AAA RR73; W9XYZ <K1FOX> -12"), 1, false);
        else if (message.startsWith(QLatin1String("K1FOX W9XYZ R")))
            fox.StartExchange(QStringLiteral("W9XYZ RR73; K2BBB <K1FOX> -08"), 1, false);
    });
    // The Hound's operator answers the Fox's CQ.
    bool answered = false;
    connect(hound.mode.Transceiver, &FT8V2_Transceiver::SignalOnNewMessage, this,
            [&](QString message, double, double, double, QString) {
                if (answered || message != QLatin1String("CQ K1FOX FN42"))
                    return;
                answered = true;
                hound.mode.HisCall = QStringLiteral("K1FOX");
                hound.mode.HisGrid = QStringLiteral("FN42");
                hound.mode.DefineTimeSlotFromTime(utcTime(clock));
                // Must precede SendMessage: the grid answer starts the session only if it is among
                // the messages built for K1FOX.
                hound.mode.GenerateMessages();
                hound.mode.SendMessage(QStringLiteral("K1FOX W9XYZ EN37"), false);
            });
    fox.StartExchange(QStringLiteral("CQ K1FOX FN42"), 1, false);

    for (int i = 0; i < 7 * 300; ++i) {
        air.step();
        if (i % 4 == 3)
            hound.mode.slotSessionOutputTimerTick();
        // The Hound's session is idle until the CQ has been decoded, so without the slot condition
        // the loop would end at its first step.
        if (air.slot() >= 5 && !hound.mode.Session->Running)
            break;
    }
    QVERIFY(answered);
    QCOMPARE(hound.mode.Session->StatusText, QStringLiteral("Done."));
    QTRY_COMPARE_WITH_TIMEOUT(hound.kinds(), QList<int>({5, 6, 3, 4, 8}), 10000);
    QTest::qWait(300);
    QCOMPARE(hound.kinds().size(), 5);
    const QString sent = hound.logged(4);
    QCOMPARE(hound.logged(5), QStringLiteral("K1FOX"));
    QCOMPARE(hound.logged(6), QStringLiteral("FN42"));
    // Fixed by the script, unlike the report sent, which the Hound measures and which may be 3 dB
    // off.
    QCOMPARE(hound.logged(3), QStringLiteral("-12"));
    QVERIFY2(std::abs(sent.toInt() - (-8)) <= 3, qPrintable(sent));
    QCOMPARE(pf.sent,
             (QMap<int, QString> {
                 {0, "CQ K1FOX FN42"}, {2, "K2AAA RR73; W9XYZ <K1FOX> -12"}, {4, "W9XYZ RR73; K2BBB <K1FOX> -08"}}));
    // The map has no slot 5, so a transmission after the Fox's roger would fail here.
    QCOMPARE(ph.sent, (QMap<int, QString> {{1, "K1FOX W9XYZ EN37"}, {3, "K1FOX W9XYZ R" + sent}}));
    // Each message must arrive once; a decode reported twice would lengthen the list.
    QCOMPARE(foxHeard, QStringList({"K1FOX W9XYZ EN37", "K1FOX W9XYZ R" + sent}));
}

QTEST_MAIN(TestFt8Qso)
#include "tst_ft8qso.moc"
