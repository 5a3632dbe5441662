// The FT4 mode object's QSO side under a hand-stepped clock: the standard
// messages, answering a decode row by double-click, sending a chosen text
// (sessions, manual exchange, refused texts), feeding decodes to the
// session, the exchange-state slot, the session output timer and the log
// hand-off with and without the dialog. And whole QSOs on the air: two mode
// objects (or a Hound and a scripted Fox) in one process under one clock,
// each one's transmit audio mixed with noise into the other's receiver, the
// slots saved as WAV files and checked with jt9 -5.

#include "plugins/ft4/engine/ft4session.h"
#include "plugins/ft4/ft4kovmode.h"
#include "plugins/ft4/ft4receiver.h"
#include "plugins/ft4/ft4sharedwidgets.h"
#include "plugins/ft4/ft4widget.h"
#include "plugins/weaksignal/engine/wsrowtext.h"

#include "tests/ft4/ft4peer.h"
#include "tests/ft8/ft8enginetest.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <random>

using ft8test::FakeClock;
using ft8test::noiseSigma;
using ft8test::NoisyAir;

namespace {

using LogEntry = QPair<int, QString>;

// A mode object in a receive window of its own, its timers driven by the
// test and its log hand-off recorded.
struct Station
{
    QMainWindow window;
    // The mode is built with the window as parent, yet the destructor deletes it by hand, so it
    // goes while the log and the window it uses are still alive.
    FT4_KovMode *mode;
    QList<LogEntry> log;

    Station(const QString &call = QStringLiteral("K1ABC"), const QString &grid = QStringLiteral("FN42"))
        : mode(new FT4_KovMode(&window))
    {
        window.setCentralWidget(mode->widget);
        window.resize(1100, 500);
        // With these three timers stopped no tick comes by itself; a test calls the slot that it
        // wants to run, so the number of ticks and their order are fixed.
        mode->controlsTimer->stop();
        mode->sessionOutputTimer->stop();
        mode->transceiver->preciseTimer->stop();
        mode->setParameter(call, KovModeParam::OwnCall);
        mode->setParameter(grid, KovModeParam::OwnLocator);
        mode->promptToLog = false;
        // The log entries that follow the partner's call are held back by this delay. A short one
        // keeps the tests quick: a wait of 150 ms is already three times as long, enough for a
        // second, unwanted log entry to show up.
        mode->logDelayMs = 50;
        // The connection has the mode as its context object, so it ends with the mode and can't
        // write to the log of a Station that is being destroyed.
        QObject::connect(mode, &FT4_KovMode::SignalOnLogQSOData, mode,
                         [this](qint32 kind, QString data, QString) { log << LogEntry(kind, data); });
    }
    // Deleting a null pointer does nothing, so a test may delete the mode itself as long as it
    // sets the pointer to null afterwards.
    ~Station() { delete mode; }
    Station(const Station &) = delete;
    Station &operator=(const Station &) = delete;

    FT4_Transceiver &tx() const { return *mode->transceiver; }
    QList<int> kinds() const
    {
        QList<int> k;
        for (const LogEntry &e : log)
            k << e.first;
        return k;
    }
    QStringList manual() const
    {
        QStringList l;
        for (int i = 0; i < mode->widget->ListWidgetManualMessages->count(); ++i)
            l << mode->widget->ListWidgetManualMessages->item(i)->text();
        return l;
    }
    QString sessionName() const { return mode->session ? mode->session->objectName() : QString(); }
    // A decode row as the list shows it, double-clicked.
    void doubleClick(const QString &message, const QString &time = QStringLiteral("12:00:09"),
                     const QString &frequency = QStringLiteral("1450"))
    {
        // The item lives on the stack and belongs to no list, so it is gone when the slot returns.
        // The -07 is the level in the row; a double-click turns it into the report that we send.
        QListWidgetItem item(FT4_KovMode::DecodeLine(time, QStringLiteral("-07"), frequency, message, QString()));
        mode->slotOnListWidgetAllIncomingMessagesItemDoubleClicked(&item);
    }
    // A session of the kind, running at step with the partner W9XYZ.
    template <typename Kind> Kind *running(int step, const QString &dx = QStringLiteral("W9XYZ"))
    {
        // The old session is deleted before the new one takes its place in the mode. Partner and
        // report have to be set before the standard messages are generated, since the texts are
        // built from them, and the messages have to exist before the session starts.
        auto *s = new Kind(mode->transceiver);
        delete mode->session;
        mode->session = s;
        mode->hisCall = dx;
        mode->myReport = QStringLiteral("-10");
        mode->GenerateStandardMessages();
        // A null result tells the caller that the start failed. QVERIFY can't be used here,
        // because it leaves the function with a plain return and this one returns a pointer; the
        // tests check the result themselves.
        if (!mode->StartSession(QString()))
            return nullptr;
        // The step is changed only after the start and nothing is sent for it, so the transceiver
        // still holds the text of step 0. A Run CQ session set to step 1 or 2 this way therefore
        // shows the CQ as its current message until a decode moves it on.
        s->step = step;
        return s;
    }
};

// Lists the index of each enabled slot, whether odd or even: a station that sends in the even
// slots gives 0, 2, 4, 6.
QList<int> oddSlots(const FT4_Transceiver &tx)
{
    QList<int> l;
    for (int i = 0; i < FT4_Transceiver::kSlots; ++i) {
        if (tx.slotEnabled[i])
            l << i;
    }
    return l;
}

// One party on the air: its tick, transmit pull and receive push, what it
// sent in each slot and what it heard in each.
struct Party
{
    FT4_Transceiver *tx = nullptr;
    std::function<void(short *, int)> pull;
    std::function<void(short *, int)> push;
    // Filled when the transceiver enters the Transmitting state, with the slot number as key, so
    // it holds what really went on the air and not what was merely requested.
    QMap<int, QString> sent;
    // Samples at 12 kHz, gathered for each slot, also for the slots in which the party itself was
    // sending.
    QMap<int, std::vector<short>> heard;
};

// The functions capture the mode pointer and not the Station, so the Party can be used only as
// long as that mode lives.
Party stationParty(Station &s)
{
    Party p;
    p.tx = s.mode->transceiver;
    FT4_KovMode *mode = s.mode;
    p.pull = [mode](short *b, int n) { mode->getTxSamples(b, n); };
    p.push = [mode](short *b, int n) { mode->processRxSamples(b, n); };
    return p;
}

// Two parties under one clock in 50-ms steps, each hearing the other in
// white noise of its own (fixed seeds). The receivers decode in the
// calling thread, so every decode is in before the next step.
class Air
{
public:
    // 50 ms at 12000 samples a second are 600 samples. The clock moves by the same 50 ms in each
    // step, so audio and time stay together; a change here needs the matching change where the
    // clock is advanced.
    static constexpr int kBlock = 600; // 50 ms at 12 kHz

    // Clock and parties are kept by reference and have to outlive this object. The two fixed seeds
    // make the noise, and with it the decodes and the measured levels, repeat from run to run.
    Air(FakeClock &clock, Party &a, Party &b, double noiseSigma)
        : m_Clock(clock), m_A(a), m_B(b), m_Noise(noiseSigma, 20261219, 19122026)
    {
        for (Party *p : {&m_A, &m_B}) {
            // Decoding in a thread would finish at a moment of its own, while the clock runs on in
            // steps. Decoding in the calling thread puts the result of a slot at a fixed step,
            // before the other side has to answer it.
            if (p->tx->receiver)
                p->tx->receiver->m_bThreadedDecoding = false;
            // The text is taken at the moment transmission begins, because a session may replace
            // the current message later. An entry for a slot that already has one overwrites it.
            QObject::connect(p->tx, &FT4_Transceiver::SignalStateChanged, p->tx,
                             [this, p](FT4_MessagesExchandeState, FT4_MessagesExchandeState next) {
                                 if (next == Transmitting)
                                     p->sent[slot()] = p->tx->currentMessage;
                             });
        }
    }
    // The conversion cuts off the fraction: with slots of 7500 ms, 14950 ms is still slot 1 and
    // 15000 ms is slot 2.
    int slot() const { return int(m_Clock.Elapsed() / FT4_Transceiver::kSlotMs); }

    // Moves both parties on by 50 ms. Both ticks run first, so a transmission that begins now is
    // already in the audio pulled next. Both transmit blocks are pulled before either side
    // receives, so an answer to this block can't slip into the same step and neither party gains
    // from being first.
    void step()
    {
        m_A.tx->slotPreciseTimerTick();
        m_B.tx->slotPreciseTimerTick();
        short ta[kBlock], tb[kBlock], ra[kBlock], rb[kBlock];
        m_A.pull(ta, kBlock);
        m_B.pull(tb, kBlock);
        // The signals cross over: A receives what B sent and B what A sent, each through its own
        // noise. A party doesn't hear itself, and while the other is silent it still receives
        // noise.
        for (int i = 0; i < kBlock; ++i) {
            ra[i] = m_Noise.toA(tb[i]);
            rb[i] = m_Noise.toB(ta[i]);
        }
        const int s = slot();
        // Recorded in each step, with or without a signal, so a full slot holds 150 blocks of 600,
        // which is 90000 samples.
        m_A.heard[s].insert(m_A.heard[s].end(), ra, ra + kBlock);
        m_B.heard[s].insert(m_B.heard[s].end(), rb, rb + kBlock);
        m_A.push(ra, kBlock);
        m_B.push(rb, kBlock);
        // Lets events that are waiting, such as the real timer behind the log delay, run between
        // the steps.
        QCoreApplication::processEvents();
        // The clock moves last, so ticks, audio and recording of one step all fall into the same
        // slot.
        m_Clock.Advance(50);
    }

private:
    FakeClock &m_Clock;
    Party &m_A;
    Party &m_B;
    NoisyAir m_Noise;
};

// The all-decodes row of a message, as the operator double-clicks it.
QListWidgetItem *rowOf(const Station &s, const QString &message)
{
    QListWidget *all = s.mode->widget->ListWidgetAllMessages;
    // Searches from the last row upwards, so of several equal messages the lowest in the list is
    // found. The first four words of a row stand before the message and are skipped; comparing
    // only the beginning allows further text after it. Null when there is no such row.
    for (int i = all->count() - 1; i >= 0; --i) {
        if (WS_RowWords(all->item(i)->text()).mid(4).join(QLatin1Char(' ')).startsWith(message))
            return all->item(i);
    }
    return nullptr;
}

// Gives the data of the first entry of that kind. The text for a missing entry differs from an
// empty one on purpose, since entries with empty data are normal, as for kind 8.
QString logged(const Station &s, int kind)
{
    for (const LogEntry &e : s.log) {
        if (e.first == kind)
            return e.second;
    }
    return QStringLiteral("(none)");
}

} // namespace

// Qt Test calls the private slots in turn, and a function with a _data partner once for each row
// of it. Each call builds its own stations, so no mode settings carry over from one row to the
// next.
class TstFt4Qso : public QObject
{
    Q_OBJECT

private slots:
    void standardMessages_data();
    void standardMessages();
    void doubleClick_data();
    void doubleClick();
    void doubleClickWhileSessionRuns();
    void houndFrequencies_data();
    void houndFrequencies();
    void sendMessage_data();
    void sendMessage();
    void listClicksAndButtons();
    void feedSession_data();
    void feedSession();
    void haltTx_data();
    void haltTx();
    void exchangeStates();
    void completion_data();
    void completion();
    void completionNotice();
    void busyPartnerStops();
    void houndCompletesAndLogsOnce();
    void overridePersonalData();
    void logWithoutPrompt();
    void logDialog_data();
    void logDialog();
    void deletedModeSendsNothing_data();
    void deletedModeSendsNothing();
    void twoStations();
    void houndAndFox();

private:
    // Shared by all the test functions and not reset between them. The whole-QSO tests therefore
    // set it to the start of a minute first, because they count slots from 0.
    FakeClock m_Clock;
};

void TstFt4Qso::standardMessages_data()
{
    QTest::addColumn<QString>("my");
    QTest::addColumn<QString>("his");
    QTest::addColumn<bool>("hound");
    QTest::addColumn<QStringList>("rows");
    // The order of the rows matters to other tests, which pick them by index: 0 CQ, 1 call with
    // locator, 2 report, 3 roger-report, 4 RR73, 5 73.
    QTest::newRow("standard calls") << "K1ABC"
                                    << "W9XYZ" << false
                                    << QStringList {"CQ K1ABC FN42",    "W9XYZ K1ABC FN42", "W9XYZ K1ABC -10",
                                                    "W9XYZ K1ABC R-10", "W9XYZ K1ABC RR73", "W9XYZ K1ABC 73"};
    // A Hound gets only the call and the roger-report, so its call with the locator is row 0 and
    // not row 1.
    QTest::newRow("standard calls, Hound") << "K1ABC"
                                           << "W9XYZ" << true << QStringList {"W9XYZ K1ABC FN42", "W9XYZ K1ABC R-10"};
    // Angle brackets mark a call that is sent as a hash. With a locator or report the partner's
    // compound call is hashed and our standard call goes in full; for RR73 and 73 it is the other
    // way round.
    QTest::newRow("partner compound") << "K1ABC"
                                      << "PJ4/W9XYZ" << false
                                      << QStringList {"CQ K1ABC FN42",          "<PJ4/W9XYZ> K1ABC FN42",
                                                      "<PJ4/W9XYZ> K1ABC -10",  "<PJ4/W9XYZ> K1ABC R-10",
                                                      "PJ4/W9XYZ <K1ABC> RR73", "PJ4/W9XYZ <K1ABC> 73"};
    // Our own compound call leaves no room for the locator, in the CQ as well as in the first
    // call. With a standard partner the reports then carry our call as the hash.
    QTest::newRow("own suffix") << "K1ABC/P"
                                << "W9XYZ" << false
                                << QStringList {"CQ K1ABC/P",           "<W9XYZ> K1ABC/P",      "W9XYZ <K1ABC/P> -10",
                                                "W9XYZ <K1ABC/P> R-10", "W9XYZ <K1ABC/P> RR73", "W9XYZ <K1ABC/P> 73"};
    // Seven characters without a slash get the same treatment as a compound call.
    QTest::newRow("own seven characters")
        << "K1ABCDE"
        << "W9XYZ" << false << QStringList {"CQ K1ABCDE",           "<W9XYZ> K1ABCDE",      "W9XYZ <K1ABCDE> -10",
                                            "W9XYZ <K1ABCDE> R-10", "W9XYZ <K1ABCDE> RR73", "W9XYZ <K1ABCDE> 73"};
    // A slash in first place does not make the call compound: the locator stays and nothing is
    // hashed.
    QTest::newRow("leading slash is standard")
        << "/K1ABC"
        << "W9XYZ" << false << QStringList {"CQ /K1ABC FN42",    "W9XYZ /K1ABC FN42", "W9XYZ /K1ABC -10",
                                            "W9XYZ /K1ABC R-10", "W9XYZ /K1ABC RR73", "W9XYZ /K1ABC 73"};
    // With two compound calls the reports hash the partner and spell out our call, the reverse of
    // the case with only our own call compound.
    QTest::newRow("both compound") << "K1ABC/P"
                                   << "PJ4/W9XYZ" << false
                                   << QStringList {"CQ K1ABC/P",
                                                   "<PJ4/W9XYZ> K1ABC/P",
                                                   "<PJ4/W9XYZ> K1ABC/P -10",
                                                   "<PJ4/W9XYZ> K1ABC/P R-10",
                                                   "PJ4/W9XYZ <K1ABC/P> RR73",
                                                   "PJ4/W9XYZ <K1ABC/P> 73"};
    QTest::newRow("Hound, partner compound")
        << "K1ABC"
        << "PJ4/W9XYZ" << true << QStringList {"<PJ4/W9XYZ> K1ABC FN42", "<PJ4/W9XYZ> K1ABC R-10"};
    QTest::newRow("Hound, own compound") << "K1ABC/P"
                                         << "W9XYZ" << true << QStringList {"<W9XYZ> K1ABC/P", "W9XYZ <K1ABC/P> R-10"};
    QTest::newRow("Hound, both compound")
        << "K1ABC/P"
        << "PJ4/W9XYZ" << true << QStringList {"<PJ4/W9XYZ> K1ABC/P", "<PJ4/W9XYZ> K1ABC/P R-10"};
    // Without a partner only the CQ can be built, and for a Hound, which has no CQ row, the list
    // stays empty.
    QTest::newRow("no partner") << "K1ABC"
                                << "" << false << QStringList {"CQ K1ABC FN42"};
    QTest::newRow("no partner, Hound") << "K1ABC"
                                       << "" << true << QStringList();
}

void TstFt4Qso::standardMessages()
{
    QFETCH(QString, my);
    QFETCH(QString, his);
    QFETCH(bool, hound);
    QFETCH(QStringList, rows);
    Station s(my);
    s.mode->hisCall = his;
    s.mode->myReport = QStringLiteral("-10");
    s.mode->houndMode = hound;
    s.mode->GenerateStandardMessages();
    QCOMPARE(s.manual(), rows);
    QCOMPARE(s.mode->widget->ListWidgetManualMessages->currentRow(), rows.isEmpty() ? -1 : 0);
    // Without the own grid only the clearing happens.
    s.mode->myGrid.clear();
    // The list was filled just before, so an empty result shows that the old rows are removed even
    // when no new ones can be made.
    s.mode->GenerateStandardMessages();
    QCOMPARE(s.manual(), QStringList());
}

void TstFt4Qso::doubleClick_data()
{
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("time");
    QTest::addColumn<bool>("automated");
    QTest::addColumn<QString>("session"); // its object name
    QTest::addColumn<int>("step");
    QTest::addColumn<QString>("onAir");
    QTest::addColumn<QString>("hisCall");
    QTest::addColumn<QString>("hisGrid");
    QTest::addColumn<QString>("hisReport");
    QTest::addColumn<bool>("logRequested");
    QTest::addColumn<bool>("odd"); // the slots chosen
    const QString w = QStringLiteral("W9XYZ");
    // The time decides the slots. Second 9 lies in slot 1, which runs from 7.5 to 15 s, so we
    // answer in the odd slots.
    QTest::newRow("CQ shown at second 9") << "CQ W9XYZ EN37"
                                          << "12:00:09" << true << "SnP" << 0 << "W9XYZ K1ABC FN42" << w << "EN37"
                                          << "" << false << true;
    // Second 17 lies in slot 2, from 15 to 22.5 s, which gives the even slots.
    QTest::newRow("CQ shown at second 17") << "CQ W9XYZ EN37"
                                           << "12:00:17" << true << "SnP" << 0 << "W9XYZ K1ABC FN42" << w << "EN37"
                                           << "" << false << false;
    // The word between CQ and the call is skipped: the partner is W9XYZ, not DX, and the same goes
    // for TEST below.
    QTest::newRow("CQ DX") << "CQ DX W9XYZ EN37"
                           << "12:00:09" << true << "SnP" << 0 << "W9XYZ K1ABC FN42" << w << "EN37"
                           << "" << false << true;
    QTest::newRow("CQ TEST") << "CQ TEST W9XYZ EN37"
                             << "12:00:09" << true << "SnP" << 0 << "W9XYZ K1ABC FN42" << w << "EN37"
                             << "" << false << true;
    // A station that sends RR73 to someone else is about to be free, so it is called just like one
    // that calls CQ, only without a known locator.
    QTest::newRow("RR73 of another QSO") << "W1AW W9XYZ RR73"
                                         << "12:00:09" << true << "SnP" << 0 << "W9XYZ K1ABC FN42" << w << ""
                                         << "" << false << true;
    // Here the other QSO is still going on. Partner, report, frequency and slots are taken over,
    // but no session starts and nothing is put on the air.
    QTest::newRow("roger-report of another QSO") << "W1AW W9XYZ R+05"
                                                 << "12:00:09" << true << "" << -1 << "" << w << ""
                                                 << "+05" << false << true;
    // A message to us picks the session and the step that continue the QSO. A locator answers our
    // CQ, so Run CQ goes on at step 1 and sends -07, the level shown in the row.
    QTest::newRow("locator to us") << "K1ABC W9XYZ EN37"
                                   << "12:00:09" << true << "RunCQ" << 1 << "W9XYZ K1ABC -07" << w << "EN37"
                                   << "" << false << true;
    QTest::newRow("report to us") << "K1ABC W9XYZ -10"
                                  << "12:00:09" << true << "SnP" << 1 << "W9XYZ K1ABC R-07" << w << ""
                                  << "-10" << false << true;
    // A roger-report confirms that our report has arrived, so the log is requested at once,
    // together with RR73. The plain report above does not request it yet.
    QTest::newRow("roger-report to us") << "K1ABC W9XYZ R-10"
                                        << "12:00:09" << true << "RunCQ" << 2 << "W9XYZ K1ABC RR73" << w << ""
                                        << "-10" << true << true;
    QTest::newRow("RR73 to us") << "K1ABC W9XYZ RR73"
                                << "12:00:09" << true << "SnP" << 2 << "W9XYZ K1ABC 73" << w << ""
                                << "" << true << true;
    QTest::newRow("not automated") << "CQ W9XYZ EN37"
                                   << "12:00:09" << false << "" << -1 << "" << w << "EN37"
                                   << "" << false << true;
}

void TstFt4Qso::doubleClick()
{
    QFETCH(QString, message);
    QFETCH(QString, time);
    QFETCH(bool, automated);
    QFETCH(QString, session);
    QFETCH(int, step);
    QFETCH(QString, onAir);
    QFETCH(QString, hisCall);
    QFETCH(QString, hisGrid);
    QFETCH(QString, hisReport);
    QFETCH(bool, logRequested);
    QFETCH(bool, odd);
    Station s;
    s.mode->automated = automated;
    s.doubleClick(message, time);
    QCOMPARE(s.sessionName(), session);
    // An empty session name in the table stands for no session at all, so the running flag has to
    // agree with the name.
    QCOMPARE(s.mode->sessionRunning, !session.isEmpty());
    if (s.mode->session) {
        QCOMPARE(s.mode->session->step, step);
        QCOMPARE(s.mode->session->logRequested, logRequested);
        QCOMPARE(s.mode->session->dxCall, hisCall);
    }
    QCOMPARE(s.tx().currentMessage, onAir);
    QCOMPARE(s.mode->hisCall, hisCall);
    QCOMPARE(s.mode->hisGrid, hisGrid);
    QCOMPARE(s.mode->hisReport, hisReport);
    QCOMPARE(s.mode->myReport, QStringLiteral("-07"));
    QCOMPARE(s.mode->widget->EditHisCall->text(), hisCall);
    QCOMPARE(s.mode->widget->EditHisGrID->text(), hisGrid);
    QCOMPARE(s.mode->widget->EditMyReport->text(), QStringLiteral("-07"));
    // Both frequencies move to the one in the row; an untouched station sends on 1000 Hz.
    QCOMPARE(s.mode->txFrequency(), 1450.0);
    QCOMPARE(s.mode->rxFrequency(), 1450.0);
    QCOMPARE(oddSlots(s.tx()), odd ? QList<int>({1, 3, 5, 7}) : QList<int>({0, 2, 4, 6}));
    QCOMPARE(s.mode->widget->RadioButtonOdd->isChecked(), odd);
    QCOMPARE(s.mode->widget->RadioButtonEven->isChecked(), !odd);
    // The standard messages follow the new partner.
    QCOMPARE(s.manual().value(1), QStringLiteral("W9XYZ K1ABC FN42"));
}

void TstFt4Qso::doubleClickWhileSessionRuns()
{
    // Rows that change nothing at all: the own message, a hashed or
    // overlong partner.
    for (const char *row : {"W9XYZ K1ABC FN42", "K1ABC <...> EN37", "K1ABC W9XYZABCDEFGHIJKLMNO EN37"}) {
        // A new station for each row, so the empty fields and the 1000 Hz are the untouched
        // defaults and not leftovers of the row before.
        Station s;
        s.doubleClick(QLatin1String(row));
        QVERIFY2(!s.mode->session, row);
        QCOMPARE(s.mode->hisCall, QString());
        QCOMPARE(s.mode->myReport, QString());
        QCOMPARE(s.mode->txFrequency(), 1000.0);
        QCOMPARE(s.tx().currentMessage, QString());
    }

    // Working someone: another CQ is ignored, unless QSO interrupt is on.
    Station s;
    FT4_SnPSession *snp = s.running<FT4_SnPSession>(1);
    QVERIFY(snp);
    s.doubleClick(QStringLiteral("CQ W1AW FN31"));
    QCOMPARE(s.mode->session, snp);
    QCOMPARE(s.mode->hisCall, QStringLiteral("W9XYZ"));
    s.mode->qsoInterrupt = true;
    // Even with QSO interrupt on, a message from W1AW to a third station leaves the session alone.
    // Only the CQ after it replaces the session with a new one.
    s.doubleClick(QStringLiteral("W2AAA W1AW FN31"));
    QCOMPARE(s.mode->session, snp);
    s.doubleClick(QStringLiteral("CQ W1AW FN31"));
    QCOMPARE(s.sessionName(), QStringLiteral("SnP"));
    QVERIFY(s.mode->session != snp);
    QCOMPARE(s.mode->hisCall, QStringLiteral("W1AW"));
    QCOMPARE(s.tx().currentMessage, QStringLiteral("W1AW K1ABC FN42"));

    // Calling CQ without "respond to first call": the pick is the
    // operator's, and the session goes on from the picked answer.
    Station c;
    c.mode->respondToFirstCall = false;
    // The empty partner makes this a session that is still calling CQ, at step 0.
    FT4_RunCQSession *cq = c.running<FT4_RunCQSession>(0, QString());
    QVERIFY(cq);
    c.doubleClick(QStringLiteral("K1ABC W9XYZ EN37"));
    QCOMPARE(c.mode->session, cq);
    QCOMPARE(cq->step, 1);
    QCOMPARE(c.tx().currentMessage, QStringLiteral("W9XYZ K1ABC -07"));
}

void TstFt4Qso::houndFrequencies_data()
{
    QTest::addColumn<double>("txBefore");
    QTest::addColumn<double>("txAfter");
    QTest::addColumn<bool>("lockAfter");
    // TX at 600 Hz moves to 1350 Hz, which is 1000 above the 350 Hz of the row, and loses its
    // lock. TX at 1500 Hz stays where it is and remains locked.
    QTest::newRow("TX 600 Hz") << 600.0 << 1350.0 << false;
    QTest::newRow("TX 1500 Hz") << 1500.0 << 1500.0 << true;
}

void TstFt4Qso::houndFrequencies()
{
    QFETCH(double, txBefore);
    QFETCH(double, txAfter);
    QFETCH(bool, lockAfter);
    Station s;
    s.mode->houndMode = true;
    s.mode->setTxFrequency(txBefore, true);
    s.mode->m_bTxLocked = true;
    s.doubleClick(QStringLiteral("CQ K1FOX FN42"), QStringLiteral("12:00:09"), QStringLiteral("350"));
    QCOMPARE(s.mode->rxFrequency(), 350.0);
    QCOMPARE(s.mode->txFrequency(), txAfter);
    QCOMPARE(s.tx().txAudioFrequency, txAfter);
    QCOMPARE(s.mode->m_bTxLocked, lockAfter);
    QCOMPARE(s.sessionName(), QStringLiteral("Hound"));
    QCOMPARE(s.tx().currentMessage, QStringLiteral("K1FOX K1ABC FN42"));
}

void TstFt4Qso::sendMessage_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("hound");
    QTest::addColumn<bool>("automated");
    QTest::addColumn<QString>("session");
    QTest::addColumn<int>("step");
    QTest::addColumn<QString>("onAir");
    QTest::addColumn<int>("transmissions");
    QTest::addColumn<QString>("hisCall"); // afterwards
    QTest::addColumn<bool>("refused");
    // The text alone picks session and step. CQ, report and RR73 belong to Run CQ at steps 0, 1
    // and 2; the call, roger-report and 73 belong to SnP at steps 0, 1 and 2. The rows that start
    // Run CQ leave the mode's partner empty, the others keep W9XYZ. A session repeats up to the 7
    // retries set in the test.
    QTest::newRow("CQ") << "CQ K1ABC FN42" << false << true << "RunCQ" << 0 << "CQ K1ABC FN42" << 7 << "" << false;
    QTest::newRow("call") << "W9XYZ K1ABC FN42" << false << true << "SnP" << 0 << "W9XYZ K1ABC FN42" << 7 << "W9XYZ"
                          << false;
    QTest::newRow("report") << "W9XYZ K1ABC -10" << false << true << "RunCQ" << 1 << "W9XYZ K1ABC -10" << 7 << ""
                            << false;
    QTest::newRow("roger-report") << "W9XYZ K1ABC R-10" << false << true << "SnP" << 1 << "W9XYZ K1ABC R-10" << 7
                                  << "W9XYZ" << false;
    QTest::newRow("RR73") << "W9XYZ K1ABC RR73" << false << true << "RunCQ" << 2 << "W9XYZ K1ABC RR73" << 7 << ""
                          << false;
    QTest::newRow("73") << "W9XYZ K1ABC 73" << false << true << "SnP" << 2 << "W9XYZ K1ABC 73" << 7 << "W9XYZ" << false;
    QTest::newRow("Hound roger-report") << "W9XYZ K1ABC R-10" << true << true << "Hound" << 1 << "W9XYZ K1ABC R-10" << 7
                                        << "W9XYZ" << false;
    // Without automation the text goes out once and no session is made, though it is a standard
    // message.
    QTest::newRow("not automated") << "W9XYZ K1ABC FN42" << false << false << "" << -1 << "W9XYZ K1ABC FN42" << 1
                                   << "W9XYZ" << false;
    QTest::newRow("free text") << "TNX 73 GL" << false << true << "" << -1 << "TNX 73 GL" << 1 << "W9XYZ" << false;
    // A well-formed message that is not in the list of standard messages is sent once, like free
    // text.
    QTest::newRow("unlisted message") << "K1ABC W9XYZ EN37" << false << true << "" << -1 << "K1ABC W9XYZ EN37" << 1
                                      << "W9XYZ" << false;
    // Free text has room for 13 characters and this one has 15. In both refused rows the
    // transmission count is not compared, because the test returns before that check.
    QTest::newRow("free text too long") << "TNX BOB 73 GL 1" << false << true << "" << -1 << "" << 1 << "W9XYZ" << true;
    QTest::newRow("outside the alphabet") << "HI@HO" << false << true << "" << -1 << "" << 1 << "W9XYZ" << true;
}

void TstFt4Qso::sendMessage()
{
    QFETCH(QString, text);
    QFETCH(bool, hound);
    QFETCH(bool, automated);
    QFETCH(QString, session);
    QFETCH(int, step);
    QFETCH(QString, onAir);
    QFETCH(int, transmissions);
    QFETCH(QString, hisCall);
    QFETCH(bool, refused);
    Station s;
    s.mode->houndMode = hound;
    s.mode->automated = automated;
    s.mode->maxRetries = 7;
    s.mode->autoEnableTx = true;
    s.mode->hisCall = QStringLiteral("W9XYZ");
    s.mode->myReport = QStringLiteral("-10");
    s.mode->GenerateStandardMessages();
    // Partner and report are set and the messages generated before this, because the text is
    // recognised as a step of the QSO by the standard messages of the moment.
    s.mode->SendMessage(text);
    QCOMPARE(s.sessionName(), session);
    QCOMPARE(s.mode->sessionRunning, !session.isEmpty());
    if (s.mode->session)
        QCOMPARE(s.mode->session->step, step);
    QCOMPARE(s.tx().currentMessage, onAir);
    QCOMPARE(s.mode->hisCall, hisCall);
    // Transmit audio is switched on by a message that is accepted; a refused one must not key the
    // transmitter.
    QCOMPARE(s.tx().audioEnabled.load(), !refused);
    const QLabel *label = s.mode->widget->LabelExchangeState;
    if (refused) {
        QCOMPARE(int(s.tx().state), int(Idle));
        QVERIFY(label->text().startsWith(QLatin1String("Not sent")));
        // The controls timer keeps the note up.
        s.mode->slotControlsUpdateTimerTick();
        QVERIFY(label->text().startsWith(QLatin1String("Not sent")));
        return;
    }
    QCOMPARE(int(s.tx().state), int(WaitingForTransmissionStart));
    QCOMPARE(s.tx().maxTransmissions, transmissions);
    // After the last transmission the exchange waits 7500 ms more, one slot, for an answer.
    QCOMPARE(s.tx().finalWaitMs, 7500);
    s.mode->slotControlsUpdateTimerTick();
    QCOMPARE(label->text(), s.tx().StateText());
    // The row on the air is the current standard message.
    const int row = s.manual().indexOf(onAir);
    // A text that is not in the list, such as free text, leaves the selection on the first row,
    // where generating the messages put it.
    QCOMPARE(s.mode->widget->ListWidgetManualMessages->currentRow(), row >= 0 ? row : 0);
}

void TstFt4Qso::listClicksAndButtons()
{
    Station s;
    s.mode->hisCall = QStringLiteral("W9XYZ");
    s.mode->myReport = QStringLiteral("-10");
    QListWidget *list = s.mode->widget->ListWidgetManualMessages;
    s.mode->widget->ButtonManualGenegate->click();
    QCOMPARE(list->count(), 6);

    // A double-click sends the row.
    s.mode->slotOnListWidgetManualMessagesItemDoubleClicked(list->item(1));
    QCOMPARE(s.mode->widget->ComboBoxFreeText->currentText(), QStringLiteral("W9XYZ K1ABC FN42"));
    QCOMPARE(s.sessionName(), QStringLiteral("SnP"));
    QVERIFY(s.mode->widget->CheckBoxEnableTx->isChecked());
    // A click in a running session picks the step.
    s.mode->slotOnListWidgetManualMessagesItemClicked(list->item(3));
    // Row 3 is the roger-report, step 1 of the SnP session that the double-click on row 1 started.
    // The session is kept and only its step changes.
    QCOMPARE(s.mode->session->step, 1);
    QCOMPARE(s.tx().currentMessage, QStringLiteral("W9XYZ K1ABC R-10"));
    QCOMPARE(list->currentRow(), 3);

    // The free text, upper-cased, goes through the running session: an
    // unlisted text sends the current step.
    s.mode->widget->ComboBoxFreeText->setCurrentText(QStringLiteral(" w9xyz k1abc 73 "));
    s.mode->widget->ButtonFreeTextSend->click();
    // The blanks at both ends are removed and the letters raised before the text is compared. That
    // way it matches the 73 row, and the session goes to step 2.
    QCOMPARE(s.mode->widget->ComboBoxFreeText->currentText(), QStringLiteral("W9XYZ K1ABC 73"));
    QCOMPARE(s.mode->session->step, 2);
    QCOMPARE(s.tx().currentMessage, QStringLiteral("W9XYZ K1ABC 73"));

    // Clear QSO empties the partner's fields and the list follows.
    s.mode->widget->ButtonClearQSO->click();
    QCOMPARE(s.mode->hisCall, QString());
    QCOMPARE(s.mode->widget->EditHisCall->text(), QString());
    // Without a partner the list shrinks from six rows to the CQ alone.
    QCOMPARE(s.manual(), QStringList {"CQ K1ABC FN42"});
}

void TstFt4Qso::feedSession_data()
{
    QTest::addColumn<int>("kind"); // 0 Run CQ, 1 Hound
    QTest::addColumn<int>("step");
    QTest::addColumn<bool>("respondToFirstCall");
    QTest::addColumn<QString>("decode");
    QTest::addColumn<double>("frequency");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QString>("onAir"); // afterwards
    QTest::addColumn<QString>("hisCall");
    QTest::addColumn<QString>("hisGrid");
    QTest::addColumn<QString>("hisReport");
    QTest::addColumn<double>("txAfter");
    const QString cq = QStringLiteral("CQ K1ABC FN42");
    // The level of -7 passed in with the decode becomes the report -07. TX stays at 1000 Hz
    // although the caller is on 1450, because the test locks it.
    QTest::newRow("CQ, first caller") << 0 << 0 << true << "K1ABC W9XYZ EN37" << 1450.0 << true << "W9XYZ K1ABC -07"
                                      << "W9XYZ"
                                      << "EN37"
                                      << "" << 1000.0;
    QTest::newRow("CQ, callers left to the operator")
        << 0 << 0 << false << "K1ABC W9XYZ EN37" << 1450.0 << false << cq << ""
        << ""
        << "" << 1000.0;
    QTest::newRow("roger-report") << 0 << 1 << false << "K1ABC W9XYZ R-12" << 1450.0 << true << "W9XYZ K1ABC RR73"
                                  << "W9XYZ"
                                  << ""
                                  << "-12" << 1000.0;
    // The CQ here is the text the session was started with, since its step was set without
    // sending. It stands for no new transmission: the session is complete and the exchange done.
    QTest::newRow("73 ends without a new CQ") << 0 << 2 << false << "K1ABC W9XYZ 73" << 1450.0 << true << cq << "W9XYZ"
                                              << ""
                                              << "" << 1000.0;
    // With the audio split on, the Hound moves its TX to the 480 Hz of the Fox's report, in spite
    // of the lock. The Run CQ rows stay at 1000 Hz.
    QTest::newRow("Hound report, audio split")
        << 1 << 0 << false << "K1ABC W9XYZ -12" << 480.0 << true << "W9XYZ K1ABC R-07"
        << "W9XYZ"
        << ""
        << "-12" << 480.0;
    // The message comes from our partner but is meant for W1AW, so it must not move the step, the
    // report or the list.
    QTest::newRow("other QSO") << 0 << 1 << false << "W1AW W9XYZ R-12" << 1450.0 << false << cq << "W9XYZ"
                               << ""
                               << "" << 1000.0;
}

void TstFt4Qso::feedSession()
{
    QFETCH(int, kind);
    QFETCH(int, step);
    QFETCH(bool, respondToFirstCall);
    QFETCH(QString, decode);
    QFETCH(double, frequency);
    QFETCH(bool, accepted);
    QFETCH(QString, onAir);
    QFETCH(QString, hisCall);
    QFETCH(QString, hisGrid);
    QFETCH(QString, hisReport);
    QFETCH(double, txAfter);
    Station s;
    s.mode->respondToFirstCall = respondToFirstCall;
    s.mode->audioSplit = true;
    s.mode->m_bTxLocked = true;
    FT4_Session *session = nullptr;
    if (kind == 1) {
        s.mode->houndMode = true;
        session = s.running<FT4_HoundSession>(step);
    } else {
        // At step 0 the session calls CQ and has no partner yet. At the later steps W9XYZ has to
        // be known already, or the decode could not be matched to the QSO.
        session = s.running<FT4_RunCQSession>(0, step == 0 ? QString() : QStringLiteral("W9XYZ"));
        session->step = step;
    }
    QVERIFY(session);
    const QStringList listBefore = s.manual();
    s.mode->slotOnNewMessage(decode, frequency, -7.0, 1.0, QString());
    QCOMPARE(s.tx().currentMessage, onAir);
    QCOMPARE(s.mode->hisCall, hisCall);
    QCOMPARE(s.mode->hisGrid, hisGrid);
    QCOMPARE(s.mode->hisReport, hisReport);
    QCOMPARE(s.mode->txFrequency(), txAfter);
    if (accepted) {
        QCOMPARE(s.mode->widget->EditHisCall->text(), hisCall);
        QCOMPARE(s.mode->widget->EditMyReport->text(), s.mode->myReport);
        // The call with the locator is row 0 in the Hound's list and row 1 in the other, which
        // begins with the CQ.
        QCOMPARE(s.manual().value(kind == 1 ? 0 : 1), hisCall + QStringLiteral(" K1ABC FN42"));
    } else {
        QCOMPARE(s.manual(), listBefore);
    }
    // The blank before 73 matters: without it a message ending in RR73 would match too.
    if (decode.endsWith(QLatin1String(" 73"))) {
        QVERIFY(session->complete);
        QCOMPARE(int(s.tx().state), int(ExchangeDone));
    }
}

void TstFt4Qso::haltTx_data()
{
    QTest::addColumn<bool>("withSession");
    QTest::addColumn<int>("state"); // after the halt during a transmission
    // With a session the exchange is terminated a second time, which takes it from
    // ExchangeTerminated on to ExchangeDone. Without one it stays at ExchangeTerminated.
    QTest::newRow("session running: terminated twice") << true << int(ExchangeDone);
    QTest::newRow("no session: once") << false << int(ExchangeTerminated);
}

void TstFt4Qso::haltTx()
{
    QFETCH(bool, withSession);
    QFETCH(int, state);
    Station s;
    if (withSession)
        QVERIFY(s.running<FT4_SnPSession>(0));
    else
        s.mode->SendMessage(QStringLiteral("TNX 73 GL"));
    std::vector<short> block(600);
    // Ticks, pulls and clock advance together, 600 samples for 50 ms, until the transmitter is
    // keyed. The limit of 200 steps is 10 s of clock time, longer than one slot of 7.5 s. If it
    // runs out, the check after the loop fails instead of the test hanging.
    for (int i = 0; i < 200 && !s.tx().transmitting.load(); ++i) {
        s.tx().slotPreciseTimerTick();
        s.mode->getTxSamples(block.data(), 600);
        m_Clock.Advance(50);
    }
    QVERIFY(s.tx().transmitting.load());
    s.mode->widget->ButtonTerminateExchange->click();
    QVERIFY(!s.tx().transmitting.load());
    QCOMPARE(int(s.tx().state), state);
    QVERIFY(!s.mode->sessionRunning);
    if (withSession)
        QCOMPARE(s.mode->session->status, QStringLiteral("Stopped"));
}

void TstFt4Qso::exchangeStates()
{
    Station s;
    FT4_SnPSession *snp = s.running<FT4_SnPSession>(0);
    QVERIFY(snp);
    s.mode->autoEnableTx = true;
    s.mode->autoDisableTx = true;
    s.tx().audioEnabled = false;
    // The slot in which the transmission starts decides the parity: index 3 is odd, so the slots
    // 1, 3, 5 and 7 are expected. The state change is handed to the slot directly and the
    // transceiver itself does not run, which makes each reaction visible by itself. Audio was
    // switched off just before, so only the automatic enabling can turn it on.
    s.tx().slotIndex = 3;
    s.mode->slotOnTransceiverStateChanged(WaitingForTransmissionStart, StartingTransmission);
    QVERIFY(s.mode->m_bTxOn);
    QVERIFY(s.tx().audioEnabled.load());
    QVERIFY(s.mode->widget->CheckBoxEnableTx->isChecked());
    QCOMPARE(oddSlots(s.tx()), QList<int>({1, 3, 5, 7}));
    // Row 1 is the call with the locator, the message of step 0 in an SnP session.
    QCOMPARE(s.mode->widget->ListWidgetManualMessages->currentRow(), 1);

    // The end of a transmission: key up, audio off, the row in my activity.
    FT4_ListWidget *mine = s.mode->widget->ListWidgetQSOMessages;
    const int rows = mine->count();
    s.mode->slotOnTransceiverStateChanged(Transmitting, TransmissionComplete);
    QVERIFY(!s.mode->m_bTxOn);
    QVERIFY(!s.tx().audioEnabled.load());
    QCOMPARE(mine->count(), rows + 1);
    QVERIFY(mine->item(rows)->text().contains(QLatin1String("Tx")));
    QVERIFY(mine->item(rows)->text().contains(QLatin1String("W9XYZ K1ABC FN42")));

    // No answer after the repeats: the session ends.
    s.mode->slotOnTransceiverStateChanged(WaitingForAnswer, ExchangeCompleteNoAnswer);
    QVERIFY(!s.mode->sessionRunning);
    QCOMPARE(snp->status, QStringLiteral("Stopped"));
    // Ending a session only stops it. The object stays in the mode, so its status can still be
    // read.
    QCOMPARE(s.mode->session, snp);
}

void TstFt4Qso::completion_data()
{
    // The slot connected to the signal answers through a reference argument: 3 lets the session go
    // on, while 2, or no answer at all, ends it.
    QTest::addColumn<int>("intention"); // what a receiver of the signal sets; -1 none
    QTest::addColumn<bool>("running");
    QTest::newRow("nothing connected") << -1 << false;
    QTest::newRow("intention 2") << 2 << false;
    QTest::newRow("intention 3 goes on") << 3 << true;
}

void TstFt4Qso::completion()
{
    QFETCH(int, intention);
    QFETCH(bool, running);
    Station s;
    FT4_RunCQSession *cq = s.running<FT4_RunCQSession>(2);
    QVERIFY(cq);
    QStringList results;
    // The reference works only because sender and receiver are in the same thread: the slot then
    // runs inside the emit, and its answer is there when the mode reads it.
    if (intention >= 0)
        connect(s.mode, &FT4_KovMode::SignalQSOComplete, this, [&](QString result, int &i) {
            results << result;
            i = intention;
        });
    s.mode->clearAfterComplete = true;
    s.mode->clearMessagesListAfterQSO = true;
    // Puts a row into my activity, so that the empty list at the end shows that it was cleared.
    s.mode->AddMessageToLists(QStringLiteral("K1ABC W9XYZ 73"), 1000, QStringLiteral("-07"), QString(), false);
    QVERIFY(s.mode->widget->ListWidgetQSOMessages->count() > 0);
    s.mode->slotSessionOutputTimerTick();
    // A tick on an unfinished session has to leave it running and its messages in place; the 73
    // that follows is what completes it.
    QCOMPARE(s.mode->sessionRunning, true); // not complete yet
    QVERIFY(s.mode->FindManualMessage(QStringLiteral("W9XYZ K1ABC RR73")) >= 0);
    s.mode->slotOnNewMessage(QStringLiteral("K1ABC W9XYZ 73"), 1000, -7.0, 1.0, QString());
    QVERIFY(cq->complete);
    s.mode->slotSessionOutputTimerTick();
    // The tick uses up the flag, so the next one doesn't report the same QSO again, even when the
    // session goes on.
    QVERIFY(!cq->complete);
    QCOMPARE(s.mode->sessionRunning, running);
    QCOMPARE(cq->status, running ? QStringLiteral("Done.") : QStringLiteral("Stopped"));
    if (intention >= 0)
        QCOMPARE(results, QStringList {"Correct"});
    QCOMPARE(s.mode->hisCall, QString());
    QCOMPARE(s.manual(), QStringList {"CQ K1ABC FN42"});
    QCOMPARE(s.mode->widget->ListWidgetManualMessages->currentRow(), 0);
    QCOMPARE(s.mode->widget->ListWidgetQSOMessages->count(), 0);
    // The Station stopped this timer at the start, so an active timer means that handling the
    // completion started it again.
    QVERIFY(s.mode->sessionOutputTimer->isActive());
}

void TstFt4Qso::completionNotice()
{
    Station s;
    s.mode->notifyWhenComplete = true;
    FT4_RunCQSession *cq = s.running<FT4_RunCQSession>(2);
    QVERIFY(cq);
    // The flag is set by hand, since only the reaction of the output tick is of interest here.
    cq->complete = true;
    s.mode->slotSessionOutputTimerTick();
    auto *box = s.window.findChild<QMessageBox *>();
    QVERIFY(box);
    QCOMPARE(box->text(), QStringLiteral("QSO Is Complete"));
    QCOMPARE(box->windowTitle(), QStringLiteral("QSO Is Complete"));
    // While the notice is open the timer rests, so no second notice can appear, and the session
    // counts as running until OK is pressed.
    QVERIFY(!s.mode->sessionOutputTimer->isActive());
    QVERIFY(s.mode->sessionRunning);
    box->button(QMessageBox::Ok)->click();
    QVERIFY(!s.mode->sessionRunning);
    QVERIFY(s.mode->sessionOutputTimer->isActive());
}

void TstFt4Qso::busyPartnerStops()
{
    Station s;
    FT4_SnPSession *snp = s.running<FT4_SnPSession>(0);
    QVERIFY(snp);
    // A new CQ from the partner does not mean that he is busy, so we go on calling.
    s.mode->slotOnNewMessage(QStringLiteral("CQ W9XYZ EN37"), 1000, -7.0, 1.0, QString());
    s.mode->slotSessionOutputTimerTick();
    QVERIFY(s.mode->sessionRunning);
    // Now the partner gives a report to someone else. The decode only sets the flag; the next tick
    // clears it and stops the session.
    s.mode->slotOnNewMessage(QStringLiteral("W1AW W9XYZ -10"), 1000, -7.0, 1.0, QString());
    QVERIFY(snp->dxBusy);
    s.mode->slotSessionOutputTimerTick();
    QVERIFY(!snp->dxBusy);
    QVERIFY(!s.mode->sessionRunning);
    QCOMPARE(snp->status, QStringLiteral("Stopped"));
}

void TstFt4Qso::houndCompletesAndLogsOnce()
{
    Station s(QStringLiteral("W9XYZ"), QStringLiteral("EN37"));
    s.mode->houndMode = true;
    FT4_HoundSession *hound = s.running<FT4_HoundSession>(0, QStringLiteral("KH1/K1FOX"));
    QVERIFY(hound);
    s.mode->slotOnNewMessage(QStringLiteral("W1AW RR73; W9XYZ <KH1/K1FOX> -12"), 500, -9.0, 1.0, QString());
    // A Fox can serve two stations in one message: RR73 for W1AW in the first half and a report of
    // -12 for us in the second. Our answer carries the level of this decode, -9, as R-09.
    QCOMPARE(hound->step, 1);
    QCOMPARE(s.tx().currentMessage, QStringLiteral("<KH1/K1FOX> W9XYZ R-09"));
    s.mode->slotOnNewMessage(QStringLiteral("W9XYZ RR73; W2AAA <KH1/K1FOX> -08"), 500, -9.0, 1.0, QString());
    QVERIFY(hound->complete && hound->logRequested);
    // The Fox is not called again.
    QCOMPARE(s.tx().currentMessage, QStringLiteral("<KH1/K1FOX> W9XYZ R-09"));
    s.mode->slotSessionOutputTimerTick();
    QVERIFY(!s.mode->sessionRunning);
    // The partner's call goes out at once with the tick, the other entries only after the log
    // delay. QTRY_COMPARE keeps the event loop running until they have come.
    QCOMPARE(s.kinds(), QList<int>({5}));
    QTRY_COMPARE(s.kinds(), QList<int>({5, 6, 3, 4, 8}));
    // The kinds are 5 for the partner's call, 6 for his locator, 3 for the report received, 4 for
    // the report sent and 8 as the closing entry without data. The locator is empty because the
    // Fox never sent one.
    QCOMPARE(s.log, QList<LogEntry>({{5, "KH1/K1FOX"}, {6, ""}, {3, "-12"}, {4, "-09"}, {8, ""}}));
    s.mode->slotSessionOutputTimerTick();
    // Waits well beyond the delay of 50 ms, so a second log entry started by the extra tick would
    // be seen.
    QTest::qWait(150);
    QCOMPARE(s.kinds().size(), 5);
}

void TstFt4Qso::overridePersonalData()
{
    Station s;
    s.mode->overridePersonalData = true;
    s.mode->hisCall = QStringLiteral("W9XYZ");
    // Neither the button nor, further down, a session that asks for the log may hand anything over
    // while this option is on.
    s.mode->widget->ButtonLogQSO->click();
    FT4_RunCQSession *cq = s.running<FT4_RunCQSession>(1);
    QVERIFY(cq);
    QVERIFY(s.mode->FindManualMessage(QStringLiteral("W9XYZ K1ABC -10")) >= 0);
    s.mode->slotOnNewMessage(QStringLiteral("K1ABC W9XYZ R-12"), 1000, -7.0, 1.0, QString());
    QVERIFY(cq->logRequested);
    // The request is cleared although nothing is logged, so it doesn't stay pending for later
    // ticks.
    s.mode->slotSessionOutputTimerTick();
    QVERIFY(!cq->logRequested);
    QTest::qWait(150);
    QVERIFY(s.log.isEmpty());
    QVERIFY(!s.window.findChild<FT4_LogQSODialog *>());
}

void TstFt4Qso::logWithoutPrompt()
{
    Station s;
    // Longer than in the other tests, so that the data can surely be cleared before the delayed
    // entries go out.
    s.mode->logDelayMs = 300;
    s.mode->hisCall = QStringLiteral("W9XYZ");
    s.mode->hisGrid = QStringLiteral("EN37");
    s.mode->hisReport = QStringLiteral("-12");
    s.mode->myReport = QStringLiteral("-07");
    QElapsedTimer waited;
    waited.start();
    s.mode->LogQSO(false);
    QCOMPARE(s.kinds(), QList<int>({5}));
    // Changed meanwhile: logged as it was handed over.
    s.mode->ClearQSOData();
    QTRY_COMPARE(s.kinds(), QList<int>({5, 6, 3, 4, 8}));
    // Checking for 250 and not 300 ms leaves room for a timer that fires slightly early, as Qt's
    // coarse timers may by about 5 %.
    QVERIFY2(waited.elapsed() >= 250, qPrintable(QString::number(waited.elapsed())));
    QCOMPARE(s.log, QList<LogEntry>({{5, "W9XYZ"}, {6, "EN37"}, {3, "-12"}, {4, "-07"}, {8, ""}}));
}

void TstFt4Qso::logDialog_data()
{
    QTest::addColumn<bool>("accept");
    QTest::newRow("OK") << true;
    QTest::newRow("Cancel") << false;
}

void TstFt4Qso::logDialog()
{
    QFETCH(bool, accept);
    Station s;
    s.mode->hisCall = QStringLiteral("W9XYZ");
    s.mode->hisGrid = QStringLiteral("EN37");
    s.mode->hisReport = QStringLiteral("-12");
    s.mode->myReport = QStringLiteral("-07");
    // The button opens the dialog although the Station has switched the prompt off; that setting
    // does not hold back the operator's own click.
    s.mode->widget->ButtonLogQSO->click();
    auto *dialog = s.window.findChild<FT4_LogQSODialog *>();
    QVERIFY(dialog);
    QVERIFY(dialog->isVisible());
    QCOMPARE(dialog->MyCall, QStringLiteral("K1ABC"));
    QCOMPARE(dialog->MyGrid, QStringLiteral("FN42"));
    // Finds the fields by object name, so renaming one in the dialog makes this return null.
    auto edit = [dialog](const char *name) { return dialog->findChild<QLineEdit *>(QLatin1String(name)); };
    QCOMPARE(edit("EditHisCall")->text(), QStringLiteral("W9XYZ"));
    QCOMPARE(edit("EditHisGrID")->text(), QStringLiteral("EN37"));
    QCOMPARE(edit("EditHisReport")->text(), QStringLiteral("-12"));
    QCOMPARE(edit("EditMyReport")->text(), QStringLiteral("-07"));
    QCOMPARE(s.kinds(), QList<int>({5}));
    // Every edit of the call goes to the log bar.
    edit("EditHisCall")->setText(QStringLiteral("W9XY"));
    edit("EditHisCall")->setText(QStringLiteral("W9XYW"));
    edit("EditHisGrID")->setText(QStringLiteral("EN38"));
    edit("EditMyReport")->setText(QStringLiteral("-05"));
    // Opening sent the first entry and each change of the call another one. The edits of the
    // locator and the report have sent nothing so far; they wait for the OK.
    QCOMPARE(s.log, QList<LogEntry>({{5, "W9XYZ"}, {5, "W9XY"}, {5, "W9XYW"}}));
    if (accept)
        dialog->accept();
    else
        dialog->reject();
    if (accept) {
        // Skips the three call entries. The rest is there at once, without the delay of logging
        // without a prompt, and OK also writes the edited values back to the mode.
        QCOMPARE(s.log.mid(3), QList<LogEntry>({{6, "EN38"}, {3, "-12"}, {4, "-05"}, {8, ""}}));
        QCOMPARE(s.mode->hisGrid, QStringLiteral("EN38"));
        QCOMPARE(s.mode->myReport, QStringLiteral("-05"));
    } else {
        // Cancel sends a single entry of kind 7 with no data, and the edited locator is dropped.
        QCOMPARE(s.log.mid(3), QList<LogEntry>({{7, ""}}));
        QCOMPARE(s.mode->hisGrid, QStringLiteral("EN37"));
    }
    // The dialog may go only once the event loop runs again, hence the repeated check.
    QTRY_VERIFY(!s.window.findChild<FT4_LogQSODialog *>());
}

void TstFt4Qso::deletedModeSendsNothing_data()
{
    QTest::addColumn<bool>("prompt");
    QTest::newRow("timer pending") << false;
    QTest::newRow("dialog open") << true;
}

void TstFt4Qso::deletedModeSendsNothing()
{
    QFETCH(bool, prompt);
    Station s;
    QList<int> kinds;
    // Recorded outside the mode, so that what a dying mode sent is seen.
    QObject recorder;
    connect(s.mode, &FT4_KovMode::SignalOnLogQSOData, &recorder,
            [&kinds](qint32 kind, QString, QString) { kinds << kind; });
    s.mode->hisCall = QStringLiteral("W9XYZ");
    s.mode->LogQSO(prompt);
    QCOMPARE(kinds, QList<int>({5}));
    if (prompt)
        QVERIFY(s.window.findChild<FT4_LogQSODialog *>());
    delete s.mode;
    // Keeps the Station's destructor from deleting the mode a second time.
    s.mode = nullptr;
    // Four times the log delay, so a timer that had survived the mode would have fired by now.
    QTest::qWait(200);
    QCOMPARE(kinds, QList<int>({5}));
    // The window is still alive here, so a dialog left behind would be found; it has to go with
    // the mode.
    QVERIFY(!s.window.findChild<FT4_LogQSODialog *>());
}

void TstFt4Qso::twoStations()
{
    // Starts at a slot boundary, which makes the first slot number 0 and therefore an even one.
    m_Clock.Set(ft8test::kMinuteStart);
    Station a(QStringLiteral("K1ABC"), QStringLiteral("FN42"));
    Station b(QStringLiteral("W9XYZ"), QStringLiteral("EN37"));
    a.mode->setTxFrequency(1200, true);
    b.mode->setTxFrequency(1500, true);
    a.mode->setRxFrequency(1200, true);
    b.mode->setRxFrequency(1500, true);
    // K1ABC is heard at -9 dB, W9XYZ (4 dB weaker) at -13 dB.
    a.mode->txAttenuationDb = -30.0f;
    b.mode->txAttenuationDb = -34.0f;
    Party pa = stationParty(a), pb = stationParty(b);
    // The noise is scaled so that a signal sent at -30 dB is received at -9 dB. The same noise
    // strength serves both directions, which is why 4 dB more attenuation gives -13 dB.
    Air air(m_Clock, pa, pb, noiseSigma(-30.0, -9.0));

    // W9XYZ's operator double-clicks the CQ as soon as it shows.
    bool answered = false;
    connect(b.mode->transceiver, &FT4_Transceiver::SignalOnNewMessage, this,
            [&](QString message, double, double, double, QString) {
                if (answered || message != QLatin1String("CQ K1ABC FN42"))
                    return;
                QListWidgetItem *row = rowOf(b, message);
                // On failure this leaves only the lambda. The flag then stays false, and the check
                // after the loop fails as well.
                QVERIFY(row);
                answered = true;
                b.mode->slotOnListWidgetAllIncomingMessagesItemDoubleClicked(row);
            });
    a.mode->GenerateStandardMessages();
    a.mode->SendMessage(QStringLiteral("CQ K1ABC FN42"));
    QCOMPARE(a.sessionName(), QStringLiteral("RunCQ"));

    // Eight slots at the most; the QSO needs six.
    for (int i = 0; i < 8 * 150; ++i) {
        air.step();
        // The output tick runs every fourth step, which is every 200 ms of clock time; it notices
        // completed sessions and starts the logging.
        if (i % 4 == 3) {
            a.mode->slotSessionOutputTimerTick();
            b.mode->slotSessionOutputTimerTick();
        }
        // Both sessions being over is not enough: the loop goes on until slot 6 begins, so that
        // the last message in slot 5 is sent to its end and all six recordings are complete.
        if (air.slot() >= 6 && !a.mode->sessionRunning && !b.mode->sessionRunning)
            break;
    }
    QVERIFY(answered);
    QCOMPARE(a.mode->session->status, QStringLiteral("Stopped"));
    QCOMPARE(b.sessionName(), QStringLiteral("SnP"));
    QVERIFY(!a.mode->sessionRunning && !b.mode->sessionRunning);
    QTRY_COMPARE(a.kinds(), QList<int>({5, 6, 3, 4, 8}));
    QTRY_COMPARE(b.kinds(), QList<int>({5, 6, 3, 4, 8}));
    QTest::qWait(100);
    QCOMPARE(a.kinds().size(), 5);
    QCOMPARE(b.kinds().size(), 5);

    // What a station logs as sent is the level at which it heard the other. So K1ABC's logged
    // value tells how well W9XYZ came in, and the reverse.
    const QString aSent = logged(a, 4), bSent = logged(b, 4);
    qInfo("K1ABC heard at %s, W9XYZ at %s", qPrintable(bSent), qPrintable(aSent));
    QCOMPARE(logged(a, 5), QStringLiteral("W9XYZ"));
    QCOMPARE(logged(a, 6), QStringLiteral("EN37"));
    QCOMPARE(logged(b, 5), QStringLiteral("K1ABC"));
    QCOMPARE(logged(b, 6), QStringLiteral("FN42"));
    // The report one station received has to be the one the other sent, which shows that both logs
    // describe the same QSO.
    QCOMPARE(logged(a, 3), bSent);
    QCOMPARE(logged(b, 3), aSent);
    QVERIFY2(std::abs(bSent.toInt() - (-9)) <= 3, qPrintable(bSent));
    QVERIFY2(std::abs(aSent.toInt() - (-13)) <= 3, qPrintable(aSent));

    // The air: K1ABC in the even slots, W9XYZ in the odd ones.
    const QMap<int, QString> expectA {{0, "CQ K1ABC FN42"}, {2, "W9XYZ K1ABC " + aSent}, {4, "W9XYZ K1ABC RR73"}};
    // The measured levels vary a little with the noise, so the expected texts are built from the
    // logged reports: if W9XYZ logged -09 as sent, slot 3 has to carry R-09.
    const QMap<int, QString> expectB {{1, "K1ABC W9XYZ EN37"}, {3, "K1ABC W9XYZ R" + bSent}, {5, "K1ABC W9XYZ 73"}};
    QCOMPARE(pa.sent, expectA);
    QCOMPARE(pb.sent, expectB);

    // Placed after the checks inside the process, so those run even where jt9 is not installed and
    // only the comparison with it is skipped.
    const QString missing = peer::firstMissing({QStringLiteral("jt9")}, QStringLiteral("wsjtx"));
    if (!missing.isEmpty())
        QSKIP(qPrintable(missing));
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    for (int slot = 0; slot < 6; ++slot) {
        // The slot as the listening station heard it, as a 12-kHz file.
        const bool aSends = slot % 2 == 0;
        // In the even slots K1ABC sends, so W9XYZ's recording holds the signal; in the odd slots
        // it is the other way round.
        const std::vector<short> &audio = aSends ? pb.heard[slot] : pa.heard[slot];
        // 7.5 s at 12000 samples a second. Any other number would mean that steps were lost or
        // counted to the wrong slot.
        QCOMPARE(int(audio.size()), 90000);
        // Pads the number to six digits, so slot 0 becomes 000000_000001.wav and each slot has a
        // file of its own.
        const QString path = dir.filePath(QStringLiteral("000000_%1.wav").arg(slot + 1, 6, 10, QLatin1Char('0')));
        QVERIFY(ft4test::writeWav(path, audio, 12000));
        const QList<QPair<QString, double>> decodes = ft4test::jt9Decodes(path, dir.path());
        // Exactly one decode: the message has to be readable and nothing false may turn up beside
        // it.
        QCOMPARE(decodes.size(), 1);
        QCOMPARE(decodes.first().first, aSends ? expectA[slot] : expectB[slot]);
        // The double-click put W9XYZ on the frequency of the CQ.
        QVERIFY2(std::abs(decodes.first().second - 1200) <= 10, qPrintable(QString::number(decodes.first().second)));
    }
}

void TstFt4Qso::houndAndFox()
{
    m_Clock.Set(ft8test::kMinuteStart);
    Station hound(QStringLiteral("W9XYZ"), QStringLiteral("EN37"));
    hound.mode->houndMode = true;
    hound.mode->txAttenuationDb = -30.0f;
    hound.mode->setTxFrequency(1500, true);
    // The Fox: a transceiver of its own in the even slots, answering from
    // a script.
    FT4_Transceiver fox;
    fox.preciseTimer->stop();
    // No mode object looks after this transceiver, so audio, frequency, gain and slots have to be
    // set here before the first exchange.
    fox.audioEnabled = true;
    fox.txAudioFrequency = 500.0;
    // -30 dB as an amplitude factor is 10 to the power of -1.5, about 0.032. It equals the Hound's
    // attenuation, so both are heard at about -8 dB in the same noise.
    fox.gain = float(std::pow(10.0, -30.0 / 20.0));
    for (int i = 0; i < FT4_Transceiver::kSlots; ++i)
        fox.slotEnabled[i] = i % 2 == 0;
    Party pf;
    pf.tx = &fox;
    pf.pull = [&fox](short *b, int n) { fox.PullTransmitAudio(b, n); };
    pf.push = [&fox](short *b, int n) { fox.AddReceiveSamples(b, n); };
    Party ph = stationParty(hound);
    Air air(m_Clock, pf, ph, noiseSigma(-30.0, -8.0));

    QStringList foxHeard;
    connect(&fox, &FT4_Transceiver::SignalOnNewMessage, this, [&](QString message, double, double, double, QString) {
        foxHeard << message;
        // The script follows what the Fox really decodes: the call brings the report, the
        // roger-report brings RR73. Only the beginning of the roger-report is compared, because
        // the level in it is measured and not known beforehand.
        if (message == QLatin1String("K1FOX W9XYZ EN37"))
            fox.StartExchange(QStringLiteral("K2AAA RR73; W9XYZ <K1FOX> -12"), 1, false);
        else if (message.startsWith(QLatin1String("K1FOX W9XYZ R")))
            fox.StartExchange(QStringLiteral("W9XYZ RR73; K2BBB <K1FOX> -08"), 1, false);
    });
    bool answered = false;
    connect(hound.mode->transceiver, &FT4_Transceiver::SignalOnNewMessage, this,
            [&](QString message, double, double, double, QString) {
                if (answered || message != QLatin1String("CQ K1FOX FN42"))
                    return;
                QListWidgetItem *row = rowOf(hound, message);
                QVERIFY(row);
                answered = true;
                hound.mode->slotOnListWidgetAllIncomingMessagesItemDoubleClicked(row);
            });
    fox.StartExchange(QStringLiteral("CQ K1FOX FN42"), 1, false);

    // Seven slots at the most, each of 150 steps. The exchange needs five: three from the Fox in
    // slots 0, 2 and 4, and two from the Hound in between.
    for (int i = 0; i < 7 * 150; ++i) {
        air.step();
        if (i % 4 == 3)
            hound.mode->slotSessionOutputTimerTick();
        // Slot 4 carries the RR73 to us, so the loop doesn't stop before that slot is over.
        if (air.slot() >= 5 && !hound.mode->sessionRunning)
            break;
    }
    QVERIFY(answered);
    QCOMPARE(hound.sessionName(), QStringLiteral("Hound"));
    QCOMPARE(hound.mode->session->status, QStringLiteral("Stopped"));
    // The double-click moved the receiver to the Fox's frequency.
    QCOMPARE(hound.mode->rxFrequency(), 500.0);
    QTRY_COMPARE(hound.kinds(), QList<int>({5, 6, 3, 4, 8}));
    QTest::qWait(100);
    QCOMPARE(hound.kinds().size(), 5);
    const QString sent = logged(hound, 4);
    QCOMPARE(logged(hound, 5), QStringLiteral("K1FOX"));
    QCOMPARE(logged(hound, 6), QStringLiteral("FN42"));
    QCOMPARE(logged(hound, 3), QStringLiteral("-12"));
    QVERIFY2(std::abs(sent.toInt() - (-8)) <= 3, qPrintable(sent));
    // The extra parentheses are needed: the preprocessor would otherwise take the commas inside
    // the braces as further macro arguments.
    QCOMPARE(pf.sent,
             (QMap<int, QString> {
                 {0, "CQ K1FOX FN42"}, {2, "K2AAA RR73; W9XYZ <K1FOX> -12"}, {4, "W9XYZ RR73; K2BBB <K1FOX> -08"}}));
    QCOMPARE(ph.sent, (QMap<int, QString> {{1, "K1FOX W9XYZ EN37"}, {3, "K1FOX W9XYZ R" + sent}}));
    // Exactly two decodes, so the Hound neither repeated itself nor sent a 73 after the RR73.
    QCOMPARE(foxHeard, QStringList({"K1FOX W9XYZ EN37", "K1FOX W9XYZ R" + sent}));
}

// Supplies the main function with an application object. The moc output is included after it
// because the class with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(TstFt4Qso)
#include "tst_ft4qso.moc"
