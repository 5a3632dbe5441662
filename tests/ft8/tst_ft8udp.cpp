// The FT8 mode's status and decode datagrams to 127.0.0.1: read back byte
// for byte by a bound socket, and field by field by an independent python3
// listener (struct, big-endian); the decode's slot time, SNR and frequency
// rules under a hand-stepped clock, and one status a slot from the
// controls ticks.

#include "plugins/ft8/ft8kovmode.h"
#include "plugins/ft8/ft8udp.h"

#include "tests/common/messagerecorder.h"
#include "tests/common/testdirs.h"
#include "tests/ft8/ft8enginetest.h"

#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QMainWindow>
#include <QNetworkDatagram>
#include <QProcess>
#include <QScopeGuard>
#include <QTimer>
#include <QUdpSocket>
#include <QtTest>

#include <memory>

using namespace ft8test;

namespace {

// 2026-12-17 12:00:00 UTC.
constexpr qint64 kAt120000 = 1797508800000;

// The 22 header bytes before the type's own payload.
QByteArray header(char type)
{
    // Magic 0, schema 2, the type, then the length 6 and the bytes of "Kova-4", numbers
    // big-endian. The type takes bytes 8 to 11, so setting byte 11, its lowest, is enough for a
    // small type: header(2) has 00 00 00 02 there.
    QByteArray b = QByteArray::fromHex("000000000000000200000000000000064b6f76612d34");
    b[11] = type;
    return b;
}

// Big-endian pieces written by hand, independent of QDataStream.
QByteArray be32(quint32 v)
{
    // The highest byte goes first, with shifts of 24, 16, 8 and 0: be32(1000) gives 00 00 03 e8.
    QByteArray b(4, '\0');
    for (int i = 0; i < 4; ++i)
        b[i] = char((v >> (24 - 8 * i)) & 0xff);
    return b;
}

// The high half goes first, to match be32. A value of 0 also stands for the double 0.0, whose
// eight bytes are all zero, and decodeFields relies on that.
QByteArray be64(quint64 v)
{
    return be32(quint32(v >> 32)) + be32(quint32(v));
}

// A string on the wire is its byte count and then its bytes, with no terminator. An empty text is
// therefore four zero bytes and not a missing field.
QByteArray text(const char *latin1)
{
    const QByteArray t(latin1);
    return be32(quint32(t.size())) + t;
}

// One byte, strictly 0 or 1.
QByteArray flag(bool on)
{
    return QByteArray(1, on ? '\1' : '\0');
}

// The window is declared before the mode because the mode's constructor takes its address.
// Destruction runs the other way round, so the mode goes while the window still exists.
// setCentralWidget hands the mode's Container to the window.
struct Host
{
    QMainWindow window;
    FT8V2_KovMode mode;
    Host() : mode(&window) { window.setCentralWidget(mode.Container); }
};

// Sets or clears the port the mode sends to, and puts back what was there
// (tests/run-isolated gives every test a port of its own, so that nothing
// of this process goes to 2273, where another test may listen).
struct PortEnv
{
    QByteArray baSaved = qgetenv("KOVA_FT8_UDP_PORT");
    // qgetenv returns an empty array both for an unset and for an empty variable, so this flag is
    // needed to put back the right one of the two.
    bool bWasSet = qEnvironmentVariableIsSet("KOVA_FT8_UDP_PORT");
    void set(const QByteArray &ba) { qputenv("KOVA_FT8_UDP_PORT", ba); }
    void clear() { qunsetenv("KOVA_FT8_UDP_PORT"); }
    ~PortEnv()
    {
        if (bWasSet)
            qputenv("KOVA_FT8_UDP_PORT", baSaved);
        else
            qunsetenv("KOVA_FT8_UDP_PORT");
    }
};

// A socket on 127.0.0.1 whose port the mode sends to.
struct Listener
{
    // Declared before the socket, so the old value is saved before the constructor body overwrites
    // it and is put back when the listener goes.
    PortEnv env;
    QUdpSocket socket;
    explicit Listener(quint16 port = 0)
    {
        // Port 0 lets the system choose a free port, which localPort() then reports. When the bind
        // fails the environment stays as it was, so a test has to check bound() before it relies
        // on the port.
        if (socket.bind(QHostAddress(QHostAddress::LocalHost), port))
            env.set(QByteArray::number(socket.localPort()));
    }
    bool bound() const { return socket.state() == QAbstractSocket::BoundState; }
    // The next datagram (empty after 2 s without one). With a sender port,
    // only a datagram from that port counts: on a shared port (2273) other
    // programs' datagrams are skipped.
    QByteArray next(quint16 fromPort = 0)
    {
        QElapsedTimer t;
        t.start();
        // The 2 s are one budget for the whole call, and skipped datagrams don't renew it.
        while (t.elapsed() < 2000) {
            // Pending datagrams are looked for first, because one may have arrived before the
            // call. The wait is at least 1 ms: the time can run out between the two elapsed()
            // calls, and a timeout of -1 would wait without end.
            if (!socket.hasPendingDatagrams() && !socket.waitForReadyRead(int(qMax<qint64>(1, 2000 - t.elapsed()))))
                break;
            const QNetworkDatagram d = socket.receiveDatagram();
            if (fromPort == 0 || d.senderPort() == fromPort)
                return d.data();
        }
        return QByteArray();
    }
    // Counts and discards what is queued, so a later next() won't see it. The 20 ms run the event
    // loop, which gives a late datagram time to arrive.
    int pending()
    {
        QTest::qWait(20);
        int n = 0;
        while (socket.hasPendingDatagrams()) {
            socket.receiveDatagram();
            ++n;
        }
        return n;
    }
};

} // namespace

class TestFt8Udp : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();
    void port();
    void newModeStatusOnDefaultPort();
    void dialFrequency_data();
    void dialFrequency();
    void statusTexts();
    void statusOncePerSlot();
    void decodeSlotTime_data();
    void decodeSlotTime();
    void decodeFields_data();
    void decodeFields();
    void decodeOfShownMessage();
    void noSocketNothingSent();
    void pythonListener();

private:
    // Made in initTestCase, checked after each test in cleanup and deleted in cleanupTestCase.
    kovatest::MessageRecorder *m_pRecorder = nullptr;
};

void TestFt8Udp::initTestCase()
{
    QLoggingCategory::setFilterRules(QStringLiteral("kova.ft8.debug=false"));
    m_pRecorder = new kovatest::MessageRecorder;
}

void TestFt8Udp::cleanupTestCase()
{
    delete m_pRecorder;
}

void TestFt8Udp::cleanup()
{
    m_pRecorder->check();
}

void TestFt8Udp::port()
{
    PortEnv env;
    env.clear();
    QCOMPARE(FT8V2_Udp::Port(), quint16(2273));
    // Empty, not a number, zero, above 65535 and negative: each has to fall back to 2273 rather
    // than be cut down to 16 bits, where 70000 would become 4464.
    for (const char *junk : {"", "abc", "0", "70000", "-5"}) {
        env.set(junk);
        QCOMPARE(FT8V2_Udp::Port(), quint16(2273));
    }
    env.set("40123");
    QCOMPARE(FT8V2_Udp::Port(), quint16(40123));
}

void TestFt8Udp::newModeStatusOnDefaultPort()
{
    // Port 2273 itself; when another program holds it, a free port stands in.
    auto listener = std::make_unique<Listener>(2273);
    if (listener->bound()) {
        // The listener has just put 2273 into the variable. Clearing it makes the mode find the
        // port through its own default, which is what this test is about.
        listener->env.clear();
    } else {
        QWARN("127.0.0.1:2273 is taken, a free port stands in");
        // The old listener has to go before the new one is made. In a plain assignment it would be
        // destroyed last, and its PortEnv would overwrite the new port with the earlier value.
        listener.reset();
        listener = std::make_unique<Listener>();
    }
    QVERIFY(listener->bound());
    Host h;
    h.mode.loadSettings(QJsonObject());
    h.mode.setParameter(QStringLiteral("K1ABC"), 1);
    h.mode.setParameter(QStringLiteral("FN42"), 2);
    h.mode.SendUDPStatus();
    // The order is dial, mode, his call, report, transmit mode, transmit enabled, transmitting,
    // decoding, receive and transmit frequency, own call, own grid, his grid, watchdog, sub mode
    // and fast mode. Apart from the call and grid set above, these are the values of a mode loaded
    // from empty settings.
    const QByteArray expected = header(1) + be64(14074) + text("FT8") + text("") + text("") + text("FT8") + flag(false)
                                + flag(false) + flag(true) + be32(1000) + be32(1000) + text("K1ABC") + text("FN42")
                                + text("") + flag(false) + text("FT8") + flag(false);
    // A local port of 0 would turn off the sender filter in next(), since 0 means any sender
    // there.
    QVERIFY(h.mode.UdpSocket && h.mode.UdpSocket->localPort() != 0);
    QCOMPARE(listener->next(h.mode.UdpSocket->localPort()).toHex(' '), expected.toHex(' '));
}

void TestFt8Udp::dialFrequency_data()
{
    // The dial goes out as a whole number in the parameter's own unit, rounded to the nearest:
    // 14074.5 gives 14075 and 3573.4 gives 3573. Text that isn't a number leaves the earlier 14074
    // in place.
    QTest::addColumn<QString>("parameter");
    QTest::addColumn<quint64>("sent");
    QTest::newRow("40 m") << "7074" << quint64(7074);
    QTest::newRow("20 m") << "14074" << quint64(14074);
    QTest::newRow("half up") << "14074.5" << quint64(14075);
    QTest::newRow("below half") << "3573.4" << quint64(3573);
    QTest::newRow("not a number keeps 14074") << "abc" << quint64(14074);
}

void TestFt8Udp::dialFrequency()
{
    QFETCH(QString, parameter);
    QFETCH(quint64, sent);
    Listener listener;
    QVERIFY(listener.bound());
    Host h;
    // Parameter 8 is the dial frequency; the other tests set the own call through 1 and the own
    // grid through 2.
    h.mode.setParameter(parameter, 8);
    h.mode.SendUDPStatus();
    const QByteArray d = listener.next();
    QCOMPARE(d.mid(0, 22), header(1));
    // The dial is the first payload field, eight bytes right after the 22 header bytes. 14075
    // reads 00000000000036fb.
    QCOMPARE(d.mid(22, 8).toHex(), be64(sent).toHex());
}

void TestFt8Udp::statusTexts()
{
    // A QSO in progress: its calls, report and grid, the frequencies truncated,
    // the transmit state; texts outside Latin-1 as "?".
    Listener listener;
    QVERIFY(listener.bound());
    Host h;
    h.mode.setParameter(QStringLiteral("K1ABC"), 1);
    h.mode.setParameter(QStringLiteral("FN42"), 2);
    h.mode.HisCall = QStringLiteral("W9XYZ");
    h.mode.ReportReceived = QStringLiteral("-07");
    // The euro sign is one character outside Latin-1 but three bytes in UTF-8. The expected "EN3?"
    // has length 4, so a switch to UTF-8, with length 6, would show up here.
    h.mode.HisGrid = QString::fromUtf8("EN3\u20ac");
    h.mode.setRxFrequency(1234.9, true);
    h.mode.setTxFrequency(1577.99, true);
    h.mode.setShiftTxEnabled(true); // the chosen frequency, not the shifted one
    h.mode.Transceiver->TxEnabled = true;
    h.mode.Transceiver->Transmitting = true;
    h.mode.SendUDPStatus();
    // The audio frequencies lose their fraction, unlike the dial, which is rounded: 1234.9 gives
    // 1234 and 1577.99 gives 1577.
    const QByteArray expected = header(1) + be64(14074) + text("FT8") + text("W9XYZ") + text("-07") + text("FT8")
                                + flag(true) + flag(true) + flag(true) + be32(1234) + be32(1577) + text("K1ABC")
                                + text("FN42") + text("EN3?") + flag(false) + text("FT8") + flag(false);
    QCOMPARE(listener.next().toHex(' '), expected.toHex(' '));
}

void TestFt8Udp::statusOncePerSlot()
{
    // A minute of controls ticks, ten a second: one status at each seventh
    // second of a slot, whatever the tick rate.
    FakeClock clock(kAt120000 - 100);
    Listener listener;
    QVERIFY(listener.bound());
    Host h;
    // The ticks have to come from the loop below alone, in step with the fake clock.
    h.mode.ControlsTimer->stop();
    QList<int> seconds;
    // The clock starts 100 ms early, so the first tick falls on 12:00:00.000 and the 600th on
    // 12:00:59.900. That covers four whole slots of 15 s.
    for (int tick = 0; tick < 600; ++tick) {
        clock.Advance(100);
        h.mode.slotControlsUpdateTimerTick();
        // The socket is emptied after every tick, so the second noted is that of the tick that
        // sent the status. A repeated status would show as a repeated number in the list.
        while (listener.socket.hasPendingDatagrams()) {
            const QByteArray d = listener.socket.receiveDatagram().data();
            QCOMPARE(d.mid(0, 22), header(1));
            seconds << int((clock.NowMs() - kAt120000) / 1000);
        }
    }
    // Seven seconds after the slot starts at 0, 15, 30 and 45.
    QCOMPARE(seconds, QList<int>({7, 22, 37, 52}));
}

void TestFt8Udp::decodeSlotTime_data()
{
    // The rows fit one rule: round to whole seconds with a half going down, take off 10 s, then go
    // back to the start of that 15 s slot. 25.700 becomes 26, then 16, so slot 15; 24.500 becomes
    // 24, then 14, so slot 0. The result is milliseconds since midnight UTC, so 00:00:05 wraps to
    // the last slot of the day before, 86385000.
    QTest::addColumn<qint64>("reported");
    QTest::addColumn<quint32>("slotStart");
    QTest::newRow("12:00:14.400") << kAt120000 + 14400 << quint32(43200000);
    QTest::newRow("12:00:25.700 rounds up into 12:00:15") << kAt120000 + 25700 << quint32(43215000);
    QTest::newRow("12:00:24.500: half a second stays in 12:00:00") << kAt120000 + 24500 << quint32(43200000);
    QTest::newRow("12:00:24.501 rounds up into 12:00:15") << kAt120000 + 24501 << quint32(43215000);
    QTest::newRow("12:00:40.000") << kAt120000 + 40000 << quint32(43230000);
    QTest::newRow("past midnight: 23:59:45") << kAt120000 + 12 * 3600000 + 5000 << quint32(86385000);
}

void TestFt8Udp::decodeSlotTime()
{
    QFETCH(qint64, reported);
    QFETCH(quint32, slotStart);
    QCOMPARE(FT8V2_Udp::DecodeSlotStartMs(reported), slotStart);
    // The same on the air, from the mode under the stepped clock.
    FakeClock clock(reported);
    Listener listener;
    QVERIFY(listener.bound());
    Host h;
    h.mode.SendUDPDecode(QStringLiteral("CQ K2AAA FN42"), -5.0, 1200.0);
    const QByteArray d = listener.next();
    QCOMPARE(d.mid(0, 22), header(2));
    QCOMPARE(d.mid(22, 1), flag(true));
    // The slot time follows the one-byte "new" flag at offset 22.
    QCOMPARE(d.mid(23, 4).toHex(), be32(slotStart).toHex());
}

void TestFt8Udp::decodeFields_data()
{
    // SNR and frequency are cut towards zero, not rounded: -12.7 gives -12, -0.6 gives 0 and
    // 1499.9 gives 1499. The types in a row must match the columns exactly, hence the u suffixes
    // and the explicit QByteArray.
    QTest::addColumn<double>("snr");
    QTest::addColumn<double>("frequency");
    QTest::addColumn<QString>("message");
    QTest::addColumn<qint32>("sentSnr");
    QTest::addColumn<quint32>("sentFrequency");
    QTest::addColumn<QByteArray>("sentText");
    QTest::newRow("-0.6 dB is 0") << -0.6 << 1200.0 << "CQ K2AAA FN42" << 0 << 1200u << QByteArray("CQ K2AAA FN42");
    QTest::newRow("-12.7 dB is -12") << -12.7 << 1499.9 << "K1ABC W9XYZ -07" << -12 << 1499u
                                     << QByteArray("K1ABC W9XYZ -07");
    QTest::newRow("+7.9 dB is 7") << 7.9 << 312.4 << "W9XYZ K1ABC RR73" << 7 << 312u << QByteArray("W9XYZ K1ABC RR73");
    // QDataStream writes a null QString with the length ffffffff. The null text here has to go out
    // with length 0 instead.
    QTest::newRow("empty text has length 0") << -20.0 << 2999.99 << QString() << -20 << 2999u << QByteArray();
}

void TestFt8Udp::decodeFields()
{
    QFETCH(double, snr);
    QFETCH(double, frequency);
    QFETCH(QString, message);
    QFETCH(qint32, sentSnr);
    QFETCH(quint32, sentFrequency);
    QFETCH(QByteArray, sentText);
    FakeClock clock(kAt120000 + 14400);
    Listener listener;
    QVERIFY(listener.bound());
    Host h;
    h.mode.SendUDPDecode(message, snr, frequency);
    // The order is new, slot time, SNR, time offset as a double, frequency, mode "~", message, low
    // confidence and off air. The cast keeps the two's complement bits of a negative SNR, so -12
    // goes out as ff ff ff f4.
    const QByteArray expected = header(2) + flag(true) + be32(43200000) + be32(quint32(sentSnr)) + be64(0)
                                + be32(sentFrequency) + text("~") + be32(quint32(sentText.size())) + sentText
                                + flag(false) + flag(false);
    QCOMPARE(listener.next().toHex(' '), expected.toHex(' '));
}

void TestFt8Udp::decodeOfShownMessage()
{
    // The decode as the transceiver delivered it, not the row shown for it.
    FakeClock clock(kAt120000 + 25700);
    Listener listener;
    QVERIFY(listener.bound());
    Host h;
    h.mode.setParameter(QStringLiteral("K1ABC"), 1);
    // The slot takes the frequency before the SNR, while SendUDPDecode takes the SNR first.
    h.mode.slotOnNewMessage(QStringLiteral("CQ W9XYZ EN37"), 1499.9, -12.7, 1.0, QStringLiteral("a2"));
    const QByteArray d = listener.next();
    QCOMPARE(d.mid(0, 22), header(2));
    QCOMPARE(d.mid(23, 4).toHex(), be32(43215000).toHex());
    QCOMPARE(d.mid(27, 4).toHex(), be32(quint32(-12)).toHex());
    // Offset 39 is 22 for the header, 1 for the flag, 4 for the time, 4 for the SNR and 8 for the
    // time offset.
    QCOMPARE(d.mid(39, 4).toHex(), be32(1499).toHex());
    // Taking everything from offset 43 to the end also proves that nothing follows the last flag.
    QCOMPARE(d.mid(43), text("~") + text("CQ W9XYZ EN37") + flag(false) + flag(false));
    // One message gives exactly one datagram.
    QCOMPARE(listener.pending(), 0);
}

void TestFt8Udp::noSocketNothingSent()
{
    Listener listener;
    QVERIFY(listener.bound());
    Host h;
    delete h.mode.UdpSocket;
    // The pointer is nulled as well as deleted, since a dangling one would not look like a missing
    // socket to the send methods.
    h.mode.UdpSocket = nullptr;
    h.mode.SendUDPStatus();
    h.mode.SendUDPDecode(QStringLiteral("CQ K2AAA FN42"), -5.0, 1200.0);
    QCOMPARE(listener.pending(), 0);
    // The destructor closes the socket it still holds.
    h.mode.UdpSocket = new QUdpSocket(&h.mode);
}

void TestFt8Udp::pythonListener()
{
    const QString script = testdirs::sourceDir("/tests/ft8/udp_listener.py");
    QVERIFY(!script.isEmpty());
    QProcess python;
    // The 3 matches the three datagrams sent below.
    python.start(QStringLiteral("python3"), {script, QStringLiteral("3")});
    QVERIFY2(python.waitForStarted(), "python3 did not start");
    // Killed when the test ends early.
    const auto stop = qScopeGuard([&python] {
        if (python.state() != QProcess::NotRunning) {
            python.kill();
            python.waitForFinished();
        }
    });
    // Output can arrive in pieces, so this waits for a whole line. It gives up when a wait of 10 s
    // brings nothing or the process ends, and the "port " check below then fails.
    while (!python.canReadLine() && python.waitForReadyRead(10000)) {}
    const QByteArray first = python.readLine().trimmed();
    QVERIFY2(first.startsWith("port "), first.constData());
    auto env = std::make_unique<PortEnv>();
    // Drops the five characters of "port ", leaving just the number.
    env->set(first.mid(5));

    FakeClock clock(kAt120000 + 25700);
    {
        Host h;
        h.mode.loadSettings(QJsonObject());
        h.mode.setParameter(QStringLiteral("K1ABC"), 1);
        h.mode.setParameter(QStringLiteral("FN42"), 2);
        h.mode.setParameter(QStringLiteral("7074"), 8);
        h.mode.SendUDPStatus();
        h.mode.SendUDPDecode(QStringLiteral("K1ABC W9XYZ -07"), -12.7, 1499.9);
        h.mode.SendUDPDecode(QString(), -0.6, 1200.0);
    }
    // The sends are done, so the old port is put back now and not at the end of the test.
    env.reset();
    QVERIFY(python.waitForFinished(20000));
    QCOMPARE(python.exitCode(), 0);
    // The listener prints one JSON object a line. The order is that of the sends: the status, the
    // decode with text, the decode with an empty text.
    QList<QVariantMap> got;
    for (const QByteArray &line : python.readAllStandardOutput().split('\n')) {
        if (!line.trimmed().isEmpty())
            got << QJsonDocument::fromJson(line).object().toVariantMap();
    }
    QCOMPARE(got.size(), 3);
    for (const QVariantMap &m : got) {
        QCOMPARE(m.value("magic").toInt(), 0);
        QCOMPARE(m.value("schema").toInt(), 2);
        QCOMPARE(m.value("id").toString(), QStringLiteral("Kova-4"));
        QCOMPARE(m.value("rest").toInt(), 0);
    }
    const QVariantMap status = got.at(0);
    const QVariantMap expectedStatus {
        {"type", 1},         {"dial", 7074},        {"mode", "FT8"},         {"dx_call", ""},    {"report", ""},
        {"tx_mode", "FT8"},  {"tx_enabled", false}, {"transmitting", false}, {"decoding", true}, {"rx_df", 1000},
        {"tx_df", 1000},     {"de_call", "K1ABC"},  {"de_grid", "FN42"},     {"dx_grid", ""},    {"watchdog", false},
        {"sub_mode", "FT8"}, {"fast_mode", false}};
    // Only the keys listed are compared, and a missing one gives an invalid QVariant, so the check
    // fails and names the key.
    for (auto it = expectedStatus.cbegin(); it != expectedStatus.cend(); ++it)
        QVERIFY2(status.value(it.key()) == it.value(), qPrintable(it.key()));
    const QVariantMap expectedDecode {{"type", 2},
                                      {"new", true},
                                      {"time_ms", 43215000},
                                      {"snr", -12},
                                      {"dt", 0.0},
                                      {"df", 1499},
                                      {"mode", "~"},
                                      {"message", "K1ABC W9XYZ -07"},
                                      {"low_confidence", false},
                                      {"off_air", false}};
    for (auto it = expectedDecode.cbegin(); it != expectedDecode.cend(); ++it)
        QVERIFY2(got.at(1).value(it.key()) == it.value(), qPrintable(it.key()));
    // An empty text is an empty text, not Qt's null form (which reads as null).
    QCOMPARE(got.at(2).value("message").toString(), QString(""));
    // The text check alone can't tell the two apart, because a JSON null also turns into an empty
    // string. Only the type shows that a string arrived.
    QCOMPARE(got.at(2).value("message").userType(), int(QMetaType::QString));
    QCOMPARE(got.at(2).value("snr").toInt(), 0);
}

// Creates the application object, which the QMainWindow in Host needs, and runs the tests. The moc
// output is included below because the Q_OBJECT class is defined in this source file and not in a
// header.
QTEST_MAIN(TestFt8Udp)
#include "tst_ft8udp.moc"
