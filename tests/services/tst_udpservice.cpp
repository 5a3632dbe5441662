// The local UDP service against socat: what sendData puts on the wire, as
// socat receives it, and what the service makes of datagrams socat sends.
// Every datagram goes to and from 127.0.0.1 or ::1.

#include "app/hub/managerslotsignal.h"
#include "config/settings.h"
#include "country/locator.h"
#include "services/udprecordcheck.h"
#include "services/udpservice.h"
#include "tests/common/messagerecorder.h"
#include "tests/common/udpqsorecords.h"

#include <QFile>
#include <QNetworkInterface>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>
#include <QUdpSocket>
#include <QtEndian>
#include <QtTest>

#include <cstring>

namespace {

// The number after each colon is the length of the value, so text and length must change together.
// Other tests look up pieces such as "<call:6>", "101500" and "<eor>" literally, and depend on
// this spelling.
const QByteArray kAdif = "<station_callsign:6>DL1XYZ<call:6>DL1ABC<qso_date:8>20261218<time_on:6>101500"
                         "<band:3>20m<mode:3>FT8<freq:9>14.074000<eor>";

// Binding to port 0 lets the system choose a free port. The probe closes on return and nothing
// reserves the number afterwards, so callers should bind it soon.
quint16 freePort(const QHostAddress &address = QHostAddress(QHostAddress::LocalHost))
{
    QUdpSocket probe;
    probe.bind(address, 0);
    return probe.localPort();
}

// Builds the sample format of the service byte by byte, so it comes out little-endian on any host:
// {1, -2} becomes 01 00 fe ff.
QByteArray samplesOf(const QVector<qint16> &lSamples)
{
    QByteArray data(lSamples.size() * 2, '\0');
    for (int i = 0; i < lSamples.size(); ++i)
        qToLittleEndian<qint16>(lSamples.at(i), data.data() + 2 * i);
    return data;
}

// The four bytes at the offset must exist, as nothing checks for it. Going through an integer and
// memcpy avoids an unaligned read and handles the byte order: 00 00 80 3f gives 1.0.
float floatAt(const QByteArray &data, int iOffset)
{
    const quint32 uBits = qFromLittleEndian<quint32>(data.constData() + iOffset);
    float f = 0;
    std::memcpy(&f, &uBits, sizeof f);
    return f;
}

// socat -u UDP-RECV:<port> OPEN:<file>: every datagram it receives, its
// bytes appended to the file.
class SocatReceiver
{
public:
    // Returns once the port is taken, or after 5 s at the latest, so that a datagram sent right
    // after construction finds a listener. The block size of 65536 has room for a whole UDP
    // datagram.
    explicit SocatReceiver(const QString &stFile) : m_stFile(stFile)
    {
        m_iPort = freePort();
        m_process.start(QStringLiteral("socat"), {QStringLiteral("-u"), QStringLiteral("-b"), QStringLiteral("65536"),
                                                  QStringLiteral("UDP4-RECV:%1,bind=127.0.0.1").arg(m_iPort),
                                                  QStringLiteral("OPEN:%1,creat,append").arg(stFile)});
        m_process.waitForStarted();
        // socat binds once it runs: wait until the port is taken.
        QDeadlineTimer deadline(5000);
        while (!deadline.hasExpired()) {
            QUdpSocket probe;
            // A successful bind shows that socat is not there yet; a failed one is taken as the
            // sign that it is.
            if (!probe.bind(QHostAddress(QHostAddress::LocalHost), m_iPort))
                break;
            // The probe has to let go of the port before the wait, or it would itself stand in
            // socat's way.
            probe.close();
            QTest::qWait(20);
        }
    }
    ~SocatReceiver()
    {
        // The receiving socat runs until it is told to stop, so each object ends its own process.
        m_process.terminate();
        m_process.waitForFinished(3000);
    }
    quint16 port() const { return m_iPort; }
    // The file once it holds at least iBytes (or after iMs).
    QByteArray received(int iBytes, int iMs = 3000) const
    {
        // The file is read at least once, whatever the time given. When time runs out the caller
        // gets what is there, and when more than iBytes has arrived it gets all of it, so tests
        // compare the size or content themselves.
        QDeadlineTimer deadline(iMs);
        QByteArray data;
        do {
            QFile file(m_stFile);
            if (file.open(QIODevice::ReadOnly))
                data = file.readAll();
            if (data.size() >= iBytes)
                break;
            QTest::qWait(20);
        } while (!deadline.hasExpired());
        return data;
    }

private:
    QString m_stFile;
    quint16 m_iPort = 0;
    QProcess m_process;
};

// What the hub hands on to be stored (its signal takes the QSO by
// reference, which QSignalSpy cannot keep).
struct HubSaves
{
    // Each signal adds one entry to both lists, so equal indexes belong together. The lambda keeps
    // a pointer to this object, which therefore must not be copied or moved.
    explicit HubSaves(CManagerSlotSignal &hub)
    {
        QObject::connect(&hub, &CManagerSlotSignal::signalSaveQSO, &hub, [this](QObject *pSender, QsoData &qso) {
            m_lSenders << pSender;
            m_lQsos << qso;
        });
    }
    int count() const { return m_lQsos.size(); }
    QList<QObject *> m_lSenders;
    QList<QsoData> m_lQsos;
};

// One datagram of the file's bytes from socat to the address and port.
bool socatSend(const QByteArray &datagram, const QString &stTarget, const QString &stFile)
{
    QFile file(stFile);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    file.write(datagram);
    // Closing flushes the bytes to disk before socat opens the file.
    file.close();
    QProcess socat;
    // The block size lets socat read the whole file at once and send it as one datagram; smaller
    // blocks would split a long record.
    socat.start(QStringLiteral("socat"), {QStringLiteral("-u"), QStringLiteral("-b"), QStringLiteral("65536"),
                                          QStringLiteral("OPEN:%1").arg(stFile), stTarget});
    // Blocks until socat has ended. False stands for a time-out as well as for a non-zero exit
    // code.
    return socat.waitForFinished(5000) && socat.exitCode() == 0;
}

} // namespace

// Drives CUdpService over real sockets. A test that receives binds the service to port 0 and sends
// to the boundPort() the system chose, then waits with QTRY macros, which keep the event loop
// running so that records can reach the hub. HubSaves collects what the hub would store, and the
// recorder holds the log lines that several tests count.
class TstUdpService : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void constructionBindsNothing();
    void reBindUsesAddressAndPort();
    void reBindSharesThePort();
    void closeAndSettersTakeEffectAtReBind();
    void addressThatIsNoAddressStaysClosed();
    void savedQsosReachTheHub();

    void sendData_data();
    void sendData();
    void samplesArriveAsFloats();
    void emptyDataSendsNothing();

    void adifRecordReachesTheHubOnce();
    void datagramsThatAreNoRecordAreDropped_data();
    void datagramsThatAreNoRecordAreDropped();
    void sampleStreamReportsItsSamples();
    void ipv6LoopbackIsHeard();
    void manyDatagramsAtOnceAllArrive();
    void closedReceiverHearsNothingButSends();
    void senderRule_data();
    void senderRule();
    void foreignSenderIsDroppedAndLoggedOnce();
    void randomDatagramsLeaveTheServiceReceiving();
    void recordCheck_data();
    void recordCheck();
    void mutatedDatagramsStoreOnlyValidRecords();
    void refusalsAreLoggedBounded();
    void fullQueueDropsAndSaysSo();

private:
    // Gives a path in the directory of the current test; it creates nothing.
    QString file(const char *pszName) const { return m_pDir->filePath(QLatin1String(pszName)); }
    // The service must be bound already, as the address is built from its actual port and not from
    // the configured one.
    QString target(const CUdpService &service) const
    {
        return QStringLiteral("UDP4-SENDTO:127.0.0.1:%1").arg(service.boundPort());
    }

    // Replaced before each test, so files received or sent in one test are not seen by the next.
    std::unique_ptr<QTemporaryDir> m_pDir;
    // One recorder serves the whole run; cleanup() empties it after each test.
    kovatest::MessageRecorder *m_pRecorder = nullptr;
};

void TstUdpService::initTestCase()
{
    // A failure here keeps all tests from running, which gives one clear message in place of many
    // time-outs.
    QVERIFY2(!QStandardPaths::findExecutable(QStringLiteral("socat")).isEmpty(), "socat is not installed");
    m_pRecorder = new kovatest::MessageRecorder;
    // The dropped datagrams' lines are read, not shown.
    m_pRecorder->quiet("kova.services.udp");
}

void TstUdpService::cleanupTestCase()
{
    delete m_pRecorder;
}

void TstUdpService::init()
{
    // Assigning the new directory deletes the one of the test before.
    m_pDir = std::make_unique<QTemporaryDir>();
    // A new settings file per test also drops the list of allowed senders that
    // foreignSenderIsDroppedAndLoggedOnce() stores.
    setSettingsFile(m_pDir->filePath(QStringLiteral("Kova4.ini")));
}

void TstUdpService::cleanup()
{
    // The check has to come before clear(), which empties the recorder. Without clear(), lines of
    // one test would be counted in the next, where exact numbers of lines are compared.
    m_pRecorder->check();
    m_pRecorder->clear();
}

// The address and port given are only kept at first; a socket is opened by reBind().
void TstUdpService::constructionBindsNothing()
{
    CUdpService service(nullptr, "127.0.0.1", 2333);
    QCOMPARE(service.hostAddress(), QString("127.0.0.1"));
    QCOMPARE(service.port(), quint16(2333));
    QVERIFY(!service.isBound());
}

void TstUdpService::reBindUsesAddressAndPort()
{
    CUdpService service(nullptr, "127.0.0.1", 0);
    QVERIFY(service.reBind());
    QVERIFY(service.isBound());
    // With port 0 the system picks the number and boundPort() tells it. The test then sets that
    // number as the fixed port, so the second bind has to get the same one again.
    QVERIFY(service.boundPort() != 0);
    // Binding again (close first) keeps working.
    service.setPort(service.boundPort());
    const quint16 iPort = service.port();
    QVERIFY(service.reBind());
    QCOMPARE(service.boundPort(), iPort);
}

// Both services are bound at the same moment, so the second bind succeeds only if the sockets
// allow the address to be shared.
void TstUdpService::reBindSharesThePort()
{
    CUdpService first(nullptr, "127.0.0.1", 0);
    QVERIFY(first.reBind());
    CUdpService second(nullptr, "127.0.0.1", first.boundPort());
    QVERIFY(second.reBind());
    QCOMPARE(second.boundPort(), first.boundPort());
}

void TstUdpService::closeAndSettersTakeEffectAtReBind()
{
    const quint16 iFree = freePort();
    CUdpService service(nullptr, "127.0.0.1", 0);
    QVERIFY(service.reBind());
    service.closeReceiver();
    QVERIFY(!service.isBound());
    // The setters only store their values. The service stays closed until reBind() puts them to
    // use.
    service.setHostAddress("127.0.0.1");
    service.setPort(iFree);
    QVERIFY(!service.isBound());
    QVERIFY(service.reBind());
    QCOMPARE(service.boundPort(), iFree);
}

void TstUdpService::addressThatIsNoAddressStaysClosed()
{
    CUdpService service(nullptr, "127.0.0.1", 0);
    QVERIFY(service.reBind());
    // Neither a host name nor an added port is accepted here; the text has to be a literal IP
    // address.
    service.setHostAddress("localhost:2333");
    QVERIFY(!service.reBind());
    // The service was bound before, so a failed reBind() leaves it closed and not on its old
    // address.
    QVERIFY(!service.isBound());
    // -1 tells a failed send from an empty one, for which emptyDataSendsNothing() expects 0.
    QCOMPARE(service.sendData("xx", 1), qint64(-1));
}

void TstUdpService::savedQsosReachTheHub()
{
    CManagerSlotSignal hub;
    CUdpService service(nullptr, "127.0.0.1", 2333, &hub);
    QSignalSpy contest(&hub, &CManagerSlotSignal::signalContestSaveQSO);
    QList<QsoData> lQsos;
    lQsos << QsoData() << QsoData();
    // The signal is emitted by hand, so what is tested is the connection made by the constructor
    // that was given a hub. The two QSOs must arrive in one signal, as one list.
    emit service.signalSaveQSO(&service, lQsos);
    QCOMPARE(contest.count(), 1);
    QCOMPARE(contest.at(0).at(0).value<QObject *>(), &service);
    QCOMPARE(contest.at(0).at(1).value<QList<QsoData>>().size(), 2);

    // Without a hub the service connects nothing.
    CUdpService alone(nullptr, "127.0.0.1", 2333);
    emit alone.signalSaveQSO(&alone, lQsos);
    QCOMPARE(contest.count(), 1);
}

// The size is that of the whole datagram: a header of 4 bytes, then the payload. Kind 0 turns
// 16-bit samples into 4-byte floats, kind 1 passes the bytes on as they are, and another kind
// sends the header alone.
void TstUdpService::sendData_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("size");
    // 20000 bytes are 10000 samples, but a datagram carries 8192 at most: 4 + 8192 * 4 = 32772
    // bytes.
    QTest::newRow("audio, more than 8192 samples") << QByteArray(20000, '\x01') << 0 << 4 + 8192 * 4;
    QTest::newRow("audio, exactly 8192 samples") << QByteArray(16384, '\x01') << 0 << 4 + 8192 * 4;
    QTest::newRow("audio, 5 samples") << QByteArray(10, '\x01') << 0 << 24;
    // 11 bytes hold 5 whole samples, which gives 4 + 5 * 4 = 24 bytes as in the row before.
    QTest::newRow("audio, odd byte left out") << QByteArray(11, '\x01') << 0 << 24;
    QTest::newRow("spectrum line") << QByteArray(16384, '\x07') << 1 << 16388;
    QTest::newRow("other kind") << QByteArray(100, '\x07') << 2 << 4;
}

void TstUdpService::sendData()
{
    QFETCH(QByteArray, data);
    QFETCH(int, kind);
    QFETCH(int, size);
    SocatReceiver socat(file("received"));
    CUdpService service(nullptr, "127.0.0.1", socat.port());
    // The return value counts the header too, so it equals the size that socat receives.
    QCOMPARE(service.sendData(data, kind), qint64(size));
    const QByteArray received = socat.received(size);
    QCOMPARE(received.size(), size);
    QVERIFY(received.startsWith(QByteArray("KV2\x01", 4)));
    if (kind == 1)
        QCOMPARE(received.mid(4), data);
    // Two bytes of 01 make the sample 0x0101 = 257, which must arrive as 257.0 and not scaled to
    // the range of 1.
    if (kind == 0)
        QCOMPARE(floatAt(received, 4), 257.0f);
}

void TstUdpService::samplesArriveAsFloats()
{
    SocatReceiver socat(file("received"));
    CUdpService service(nullptr, "127.0.0.1", socat.port());
    // Four samples give 4 + 4 * 4 = 20 bytes. The two extremes of the 16-bit range come first, as
    // a wrong sign or any scaling shows there.
    QCOMPARE(service.sendData(samplesOf({32767, -32768, -1200, 0}), 0), qint64(20));
    const QByteArray received = socat.received(20);
    QCOMPARE(received.size(), 20);
    // 32767.0 and -32768.0 as little-endian IEEE-754 singles, not scaled.
    QCOMPARE(received.mid(4, 8).toHex(), QByteArray("00feff46000000c7"));
    QCOMPARE(floatAt(received, 12), -1200.0f);
    QCOMPARE(floatAt(received, 16), 0.0f);
}

void TstUdpService::emptyDataSendsNothing()
{
    SocatReceiver socat(file("received"));
    CUdpService service(nullptr, "127.0.0.1", socat.port());
    // Empty input gives 0 bytes for each kind, not even a header.
    for (int iKind : {0, 1, 2})
        QCOMPARE(service.sendData(QByteArray(), iKind), qint64(0));
    // Works as a marker: it sends just the header, so the file must hold exactly these 4 bytes if
    // the empty calls before it sent nothing.
    QCOMPARE(service.sendData("x", 2), qint64(4));
    // Only the one datagram of the last send arrives.
    QTest::qWait(100);
    // Asks for one byte more than is expected, so received() waits its full 200 ms and a stray
    // datagram would still lengthen the file.
    QCOMPARE(socat.received(5, 200), QByteArray("KV2\x01", 4));
}

void TstUdpService::adifRecordReachesTheHubOnce()
{
    CManagerSlotSignal hub;
    CUdpService service(nullptr, "127.0.0.1", 0, &hub);
    QVERIFY(service.reBind());
    HubSaves saved(hub);
    QVERIFY(socatSend(kAdif, target(service), file("out")));
    QTRY_COMPARE(saved.count(), 1);
    QCOMPARE(saved.m_lSenders.at(0), &service);
    const QsoData qso = saved.m_lQsos.at(0);
    QCOMPARE(qso.stCall, QStringLiteral("DL1ABC"));
    QCOMPARE(qso.stMyCall, QStringLiteral("DL1XYZ"));
    QCOMPARE(qso.stMode, QStringLiteral("FT8"));
    // Leaves time for a second report of the same datagram, which the next line would catch.
    QTest::qWait(100);
    QCOMPARE(saved.count(), 1);
    QCOMPARE(service.droppedCount(), 0);
}

void TstUdpService::datagramsThatAreNoRecordAreDropped_data()
{
    QTest::addColumn<QByteArray>("datagram");
    // A complete QSO otherwise, but the station call is what marks a datagram as a record for this
    // service.
    QTest::newRow("record without station call") << QByteArray("<call:6>DL1ABC<band:3>20m<mode:3>FT8<eor>");
    // Has the mark of a record but no call of the other station, so it gets as far as the record
    // check and is refused there.
    QTest::newRow("record the log refuses") << QByteArray("<STATION_CALLSIGN:6>DL1XYZ<mode:3>FT8<eor>");
    // The length is 13 bytes of marker plus 4 of data. The stream marker counts in capitals only,
    // whereas ADIF field names may be in either case.
    QTest::newRow("stream marker in lower case") << QByteArray("<data_stream>\x01\x02\x03\x04", 17);
    // Starts with the header that sendData() writes, so the service must not take its own output
    // for input.
    QTest::newRow("own datagram back") << QByteArray("KV2\x01\x00\x00\x80\x3f", 8);
    // The search for the station call stops at the first zero byte, so a valid record behind one
    // is not found.
    QTest::newRow("station call after a zero byte") << QByteArray("x\0", 2) + kAdif;
}

void TstUdpService::datagramsThatAreNoRecordAreDropped()
{
    QFETCH(QByteArray, datagram);
    CManagerSlotSignal hub;
    CUdpService service(nullptr, "127.0.0.1", 0, &hub);
    QVERIFY(service.reBind());
    HubSaves saved(hub);
    int iStreams = 0;
    connect(&service, &CUdpService::signalAddRxSamplesUDP, this, [&iStreams] { ++iStreams; });
    QVERIFY(socatSend(datagram, target(service), file("out")));
    // Waiting for the drop first makes sure that the datagram has been dealt with; the zero counts
    // below would otherwise pass simply by being read too early.
    QTRY_COMPARE(service.droppedCount(), 1);
    const QString stLine = QStringLiteral("a datagram of %1 bytes is dropped").arg(datagram.size());
    QCOMPARE(m_pRecorder->texts().filter(stLine).size(), 1);
    QCOMPARE(saved.count(), 0);
    QCOMPARE(iStreams, 0);
    // The service keeps receiving.
    QVERIFY(socatSend(kAdif, target(service), file("out")));
    QTRY_COMPARE(saved.count(), 1);
}

void TstUdpService::sampleStreamReportsItsSamples()
{
    CUdpService service(nullptr, "127.0.0.1", 0);
    QVERIFY(service.reBind());
    QVector<short> lGot;
    int iEmits = 0;
    connect(&service, &CUdpService::signalAddRxSamplesUDP, this, [&](QObject *pSender, const short *buf, uint length) {
        QCOMPARE(pSender, &service);
        ++iEmits;
        // The samples are copied inside the slot, so the test does not rely on the buffer once the
        // signal has returned.
        lGot = QVector<short>(buf, buf + length);
    });
    // 13 + 7 bytes: three samples and an odd byte.
    QVERIFY(socatSend(QByteArray("<DATA_STREAM>") + samplesOf({1, -2, 32767}) + 'z', target(service), file("out")));
    // The 7 bytes after the marker give 7 / 2 = 3 samples; the odd 'z' at the end is left out.
    QTRY_COMPARE(iEmits, 1);
    QCOMPARE(lGot, (QVector<short> {1, -2, 32767}));
}

void TstUdpService::ipv6LoopbackIsHeard()
{
    CManagerSlotSignal hub;
    CUdpService service(nullptr, "::1", 0, &hub);
    if (!service.reBind())
        QSKIP("no IPv6 loopback here");
    HubSaves saved(hub);
    // socat needs the brackets to tell the colons of the address from the one before the port.
    QVERIFY(socatSend(kAdif, QStringLiteral("UDP6-SENDTO:[::1]:%1").arg(service.boundPort()), file("out")));
    QTRY_COMPARE(saved.count(), 1);
}

void TstUdpService::manyDatagramsAtOnceAllArrive()
{
    CManagerSlotSignal hub;
    CUdpService service(nullptr, "127.0.0.1", 0, &hub);
    QVERIFY(service.reBind());
    HubSaves saved(hub);
    QUdpSocket sender;
    for (int i = 0; i < 200; ++i) {
        // Puts minutes and seconds made from i in place of 101500, so no two records are alike: i
        // = 0 gives 100000, i = 61 gives 100101 and i = 199 gives 100319.
        const QByteArray record = QByteArray(kAdif).replace("101500", QStringLiteral("10%1%2")
                                                                          .arg(i / 60, 2, 10, QLatin1Char('0'))
                                                                          .arg(i % 60, 2, 10, QLatin1Char('0'))
                                                                          .toLatin1());
        // The loop sends without returning to the event loop, so the records pile up and have to
        // be worked off together.
        QCOMPARE(sender.writeDatagram(record, QHostAddress::LocalHost, service.boundPort()), qint64(record.size()));
    }
    // All of them, without any later datagram to wake the service.
    QTRY_COMPARE(saved.count(), 200);
    QCOMPARE(service.receivedCount(), 200);
}

void TstUdpService::closedReceiverHearsNothingButSends()
{
    SocatReceiver socat(file("received"));
    CManagerSlotSignal hub;
    CUdpService service(nullptr, "127.0.0.1", 0, &hub);
    QVERIFY(service.reBind());
    // Read while the service is still bound, because the datagram has to go to the port it has
    // just given up.
    const quint16 iPort = service.boundPort();
    service.closeReceiver();
    HubSaves saved(hub);
    QUdpSocket sender;
    sender.writeDatagram(kAdif, QHostAddress::LocalHost, iPort);
    service.setPort(socat.port());
    // Sending does not need the receiver to be bound: 4 bytes of header and 3 of data make 7.
    QCOMPARE(service.sendData("abc", 1), qint64(7));
    // The literal is in two parts because a, b and c are hex digits: written in one, the escape
    // would run on as \x01abc.
    QCOMPARE(socat.received(7), QByteArray("KV2\x01"
                                           "abc",
                                           7));
    QTest::qWait(100);
    QCOMPARE(saved.count(), 0);
    QCOMPARE(service.receivedCount(), 0);
}

void TstUdpService::senderRule_data()
{
    QTest::addColumn<QString>("sender");
    QTest::addColumn<QStringList>("allowed");
    QTest::addColumn<bool>("heard");
    const QStringList none;
    QTest::newRow("127.0.0.1") << "127.0.0.1" << none << true;
    QTest::newRow("127.0.0.5") << "127.0.0.5" << none << true;
    QTest::newRow("127.255.255.254") << "127.255.255.254" << none << true;
    QTest::newRow("::1") << "::1" << none << true;
    // An IPv4 address in its IPv6-mapped form is judged like the plain one. A socket that serves
    // both protocols may report senders this way.
    QTest::newRow("::ffff:127.0.0.1") << "::ffff:127.0.0.1" << none << true;
    QTest::newRow("192.0.2.2") << "192.0.2.2" << none << false;
    QTest::newRow("fe80::1") << "fe80::1" << none << false;
    QTest::newRow("128.0.0.1") << "128.0.0.1" << none << false;
    QTest::newRow("0.0.0.0") << "0.0.0.0" << none << false;
    // Blanks around an entry are ignored, and a match in any place of the list is enough.
    QTest::newRow("192.0.2.2 listed") << "192.0.2.2" << QStringList {"198.51.100.7", " 192.0.2.2 "} << true;
    QTest::newRow("::ffff:192.0.2.2 listed as v4") << "::ffff:192.0.2.2" << QStringList {"192.0.2.2"} << true;
    QTest::newRow("fe80::1 listed") << "fe80::1" << QStringList {"fe80::1"} << true;
    QTest::newRow("192.0.2.2 in a listed net") << "192.0.2.2" << QStringList {"192.0.2.0/24"} << true;
    QTest::newRow("192.0.2.3 not listed") << "192.0.2.3" << QStringList {"192.0.2.2", "fe80::1"} << false;
    // Entries that cannot be read match nobody. A prefix of 99 is longer than the 32 bits of an
    // IPv4 address and must not be taken as a net that includes the sender.
    QTest::newRow("rubbish entries") << "192.0.2.2" << QStringList {"", "x", "192.0.2.2/99"} << false;
}

void TstUdpService::senderRule()
{
    QFETCH(QString, sender);
    QFETCH(QStringList, allowed);
    QFETCH(bool, heard);
    // The rule is a static function of address and list, so addresses this machine does not have
    // can be tested without a socket.
    QCOMPARE(CUdpService::udpSenderAllowed(QHostAddress(sender), allowed), heard);
}

// A sender that is not local: the service bound to every address of the
// machine hears a datagram sent to one of them that is not loopback.
void TstUdpService::foreignSenderIsDroppedAndLoggedOnce()
{
    QHostAddress own;
    // Looks for an IPv4 address of this machine outside loopback; if there are several, the last
    // one is used.
    for (const QHostAddress &address : QNetworkInterface::allAddresses())
        if (address.protocol() == QAbstractSocket::IPv4Protocol && !address.isLoopback())
            own = address;
    if (own.isNull())
        QSKIP("no address besides loopback");
    CManagerSlotSignal hub;
    CUdpService service(nullptr, own.toString(), 0, &hub);
    QVERIFY(service.reBind());
    HubSaves saved(hub);
    QUdpSocket sender;
    // Binding the sender fixes its source address. That address is what the service judges, so it
    // must not be a loopback one.
    QVERIFY(sender.bind(own, 0));
    for (int i = 0; i < 3; ++i)
        sender.writeDatagram(kAdif, own, service.boundPort());
    // The datagrams hold a valid record, so the sender is the only reason to drop them.
    QTRY_COMPARE(service.droppedCount(), 3);
    QCOMPARE(saved.count(), 0);
    const QStringList lLines = m_pRecorder->texts().filter(QStringLiteral("are dropped: not a local sender"));
    // Three drops make one line, so a busy foreign sender cannot fill the log.
    QCOMPARE(lLines.size(), 1);
    // The line must not quote anything from the datagram.
    QVERIFY(!lLines.at(0).contains(QLatin1String("DL1ABC")));

    // Listed, the same sender is heard.
    Settings().setValue(CUdpService::allowedPeersKey(), QStringList {own.toString()});
    // The configured port is still 0, so the system may choose another number; it is read again
    // for the next datagram.
    QVERIFY(service.reBind());
    sender.writeDatagram(kAdif, own, service.boundPort());
    QTRY_COMPARE(saved.count(), 1);
}

void TstUdpService::randomDatagramsLeaveTheServiceReceiving()
{
    CManagerSlotSignal hub;
    CUdpService service(nullptr, "127.0.0.1", 0, &hub);
    QVERIFY(service.reBind());
    HubSaves saved(hub);
    // 1,000 datagrams of 0 to 9000 random bytes from another process, a few
    // milliseconds apart so that the socket's buffer holds what the event
    // loop has not read yet. One sender for all of them: a process per
    // datagram cost seconds of CPU and checked nothing more.
    QProcess sender;
    sender.start(QStringLiteral("python3"), {QStringLiteral("-c"),
                                             QStringLiteral("import os, random, socket, sys, time\n"
                                                            "s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)\n"
                                                            "for _ in range(1000):\n"
                                                            "    s.sendto(os.urandom(random.randint(0, 9000)),"
                                                            " ('127.0.0.1', int(sys.argv[1])))\n"
                                                            "    time.sleep(0.004)\n"),
                                             QString::number(service.boundPort())});
    // Sending takes at least 1000 * 4 ms = 4 s. The macro runs the event loop in the meantime, so
    // the service keeps up with the sender.
    QTRY_VERIFY_WITH_TIMEOUT(sender.state() == QProcess::NotRunning, 120000);
    QCOMPARE(sender.exitStatus(), QProcess::NormalExit);
    QCOMPARE(sender.exitCode(), 0);
    QTest::qWait(100);
    // UDP may lose datagrams even on loopback, so up to 99 may be missing. The comparison after it
    // is exact, as it uses what did arrive.
    QVERIFY2(service.receivedCount() > 900, qPrintable(QString::number(service.receivedCount())));
    QCOMPARE(service.droppedCount(), service.receivedCount());
    QCOMPARE(saved.count(), 0);
    // A good record after all the random bytes shows that the receiver still works.
    QVERIFY(socatSend(kAdif, target(service), file("out")));
    QTRY_COMPARE(saved.count(), 1);
}

namespace {

// kAdif with one piece replaced, or with text added at the end.
QByteArray changed(const char *pszFrom, const QByteArray &to)
{
    QByteArray record = kAdif;
    // An empty search text means that the new bytes go at the end, after <eor>.
    if (!*pszFrom)
        return record + to;
    const int i = record.indexOf(pszFrom);
    // Only the first occurrence is replaced. When the piece is missing, the result is text that is
    // no record, so a row with a misspelled piece fails and does not quietly test the unchanged
    // record.
    return i < 0 ? QByteArray("no such piece in the record") : record.replace(i, int(qstrlen(pszFrom)), to);
}

QByteArray withField(const QByteArray &field)
{
    // Inserts before <eor>, since text after it is an error of its own.
    return changed("<eor>", field + "<eor>");
}

// Why a QSO that reached the log cannot be right, or empty.
QString implausible(const QsoData &q, const QDateTime &dtNow)
{
    // The check is written apart from checkUdpRecord(), so that a gap in one is not repeated in
    // the other.
    if (!isValidCallCached(q.stCall))
        return QStringLiteral("call ") + q.stCall;
    // The own call may be missing but must not be wrong.
    if (!q.stMyCall.isEmpty() && !isValidCallCached(q.stMyCall))
        return QStringLiteral("station call ") + q.stMyCall;
    const QDateTime dtStart = q.startTime(false);
    const QDateTime dtEnd = q.endTime(false);
    // A start up to one day ahead of now is accepted, to allow for clocks and time zones that
    // differ. An invalid date has year 0 and falls under the first condition.
    if (dtStart.date().year() < 1930 || dtStart > dtNow.addDays(1) || dtEnd < dtStart || dtEnd > dtStart.addDays(1))
        return QStringLiteral("times ") + dtStart.toString(Qt::ISODate) + QLatin1Char(' ')
               + dtEnd.toString(Qt::ISODate);
    if (q.uiFqTx == 0 || q.uiFqRx == 0)
        return QStringLiteral("frequency");
    // Covers the text fields of the QSO. U+FFFD is what decoding puts in place of bytes that are
    // not UTF-8, so finding it means that damaged text got through.
    for (const QString *pText : {&q.stMode, &q.stRstSent, &q.stRstRcvd, &q.stName, &q.stQTH, &q.stInfo, &q.stLoc,
                                 &q.stExchgSent, &q.stExchgRcvd, &q.stState, &q.stCnty, &q.stIota, &q.stQslVia,
                                 &q.stCont, &q.stCountry, &q.stLat, &q.stLon, &q.stRegion})
        for (const QChar c : *pText)
            if (c.unicode() < 0x20 || c.unicode() == 0x7f || c == QChar::ReplacementCharacter)
                return QStringLiteral("control or replacement character in \"%1\"").arg(*pText);
    // The groups are nested, so a locator has 0, 2, 4, 6 or 8 characters: JO62 and JO62QM55 pass,
    // JO6 does not. The control characters are ruled out above, as $ alone would also match before
    // a final line break.
    static const QRegularExpression reLocator(QStringLiteral("^([A-R]{2}([0-9]{2}([A-X]{2}([0-9]{2})?)?)?)?$"),
                                              QRegularExpression::CaseInsensitiveOption);
    if (!reLocator.match(q.stLoc).hasMatch())
        return QStringLiteral("locator ") + q.stLoc;
    // Only the upper ends are tested, so 0, a zone that was not given, passes.
    if (q.iCqz > 40 || q.iItuz > 90)
        return QStringLiteral("zone");
    return QString();
}

} // namespace

void TstUdpService::recordCheck_data()
{
    QTest::addColumn<QByteArray>("datagram");
    // The text is searched for within the reason, so a row pins which check refused the record and
    // not its full wording.
    QTest::addColumn<QString>("problem"); // a part of the reason; empty: taken
    const QDate today = QDate::currentDate();
    QTest::newRow("plain record") << kAdif << "";
    QTest::newRow("header and blanks") << udptest::qsoRecord(0, QDateTime(QDate(2026, 12, 18), QTime(10, 15), Qt::UTC))
                                       << "";
    // ADIF allows a type letter after the length, and field names in any case.
    QTest::newRow("typed field, mixed case") << changed("<call:6>", "<Call:6:s>") << "";
    // The name has 4 characters but 5 bytes in UTF-8. Programs count either way, so this row and
    // the next expect both lengths to be accepted.
    QTest::newRow("UTF-8 name in characters") << withField("<name:4>J\xc3\xb6rg") << "";
    QTest::newRow("UTF-8 name in bytes") << withField("<name:5>J\xc3\xb6rg") << "";
    // Notes may run over several lines: 4 + 2 + 3 = 9 characters with the line break. In a name
    // the same characters are refused below.
    QTest::newRow("notes over two lines") << withField("<notes:9>line\r\ntwo") << "";
    QTest::newRow("eight-character locator") << withField("<gridsquare:8>JO62QM55") << "";
    // The band alone is enough, but the stored QSO must still have a frequency, as implausible()
    // refuses 0.
    QTest::newRow("band without frequency") << changed("<freq:9>14.074000", "") << "";
    // Zero bytes as padding are harmless; the row "bytes after a zero byte" shows that anything
    // else behind them is not.
    QTest::newRow("zero bytes after the record") << kAdif + QByteArray(3, '\0') << "";
    QTest::newRow("portable call") << changed("<call:6>DL1ABC", "<call:8>DL1ABC/P") << "";

    QTest::newRow("call not a call sign") << changed("<call:6>DL1ABC", "<call:6>DL!ABC") << "CALL \"DL!ABC\"";
    QTest::newRow("station call with a control character")
        << changed("<station_callsign:6>DL1XYZ", "<station_callsign:6>DL1X\x19Z") << "control character";
    QTest::newRow("control character in a name") << withField("<name:4>Jo\x01n") << "control character in NAME";
    QTest::newRow("line break in a name") << withField("<name:5>Jo\nhn") << "control character in NAME";
    // A lone f6 byte is the letter in Latin-1 but no valid sequence in UTF-8.
    QTest::newRow("not UTF-8") << withField("<name:4>J\xf6rg") << "not UTF-8";
    QTest::newRow("bytes after a zero byte") << kAdif + QByteArray("\0x", 2) << "after a zero byte";
    // With length 7 the value swallows the "<" of the next field, whose name is then left as loose
    // text. With length 5 in the next row it is the last letter of the call that is left over.
    QTest::newRow("length too long") << changed("<call:6>", "<call:7>") << "text outside the fields";
    QTest::newRow("length too short") << changed("<call:6>", "<call:5>") << "text outside the fields";
    QTest::newRow("length not a number") << changed("<call:6>", "<call:x>") << "field length";
    QTest::newRow("damaged field name") << changed("<call:6>", "<ca ll:6>") << "field name";
    QTest::newRow("damaged type") << changed("<call:6>", "<call:6:#>") << "field type";
    // A length of 99 reaches past the end of the datagram and must be refused before that many
    // bytes are read.
    QTest::newRow("field past the end") << changed("<freq:9>", "<freq:99>") << "longer than the record";
    QTest::newRow("no <EOR>") << changed("<eor>", "") << "does not end with <EOR>";
    QTest::newRow("two records") << kAdif + kAdif << "text after <EOR>";
    QTest::newRow("month 13") << changed("20261218", "20261318") << "QSO_DATE";
    // The second character is the letter O, not a zero.
    QTest::newRow("letter in the date") << changed("20261218", "2O261218") << "QSO_DATE";
    QTest::newRow("before 1930") << changed("20261218", "19291231") << "QSO_DATE";
    QTest::newRow("minute 65") << changed("101500", "106500") << "TIME_ON";
    // Taken from the clock, so the date lies three days ahead whenever the test runs.
    QTest::newRow("start days ahead") << changed("20261218", today.addDays(3).toString("yyyyMMdd").toLatin1())
                                      << "implausible";
    // The end lies on the day before the start. The next row has it seven days after, where one
    // day is the most that is accepted.
    QTest::newRow("end before start") << withField("<qso_date_off:8>20261217<time_off:6>101600") << "implausible";
    QTest::newRow("end days after start") << withField("<qso_date_off:8>20261225<time_off:6>101600") << "implausible";
    // Number parsers commonly accept nan and inf as text, so a successful conversion is not enough
    // to trust a frequency.
    QTest::newRow("frequency nan") << changed("<freq:9>14.074000", "<freq:3>nan") << "FREQ";
    QTest::newRow("frequency inf") << changed("<freq:9>14.074000", "<freq:3>inf") << "FREQ";
    QTest::newRow("negative frequency") << changed("<freq:9>14.074000", "<freq:10>-14.074000") << "FREQ";
    QTest::newRow("frequency 0") << changed("<freq:9>14.074000", "<freq:1>0") << "FREQ";
    QTest::newRow("frequency 1e308") << changed("<freq:9>14.074000", "<freq:5>1e308") << "FREQ";
    QTest::newRow("frequency the log cannot hold") << changed("<freq:9>14.074000", "<freq:7>10368.1") << "FREQ";
    QTest::newRow("receive frequency damaged") << withField("<freq_rx:6>14.0#4") << "FREQ_RX";
    QTest::newRow("unknown band") << changed("<band:3>20m", "<band:3>20x") << "unknown band";
    // The zones end at 40, so this is the first number past the range.
    QTest::newRow("CQ zone 41") << withField("<cqz:2>41") << "CQZ";
    QTest::newRow("DXCC not a number") << withField("<dxcc:3>2A0") << "DXCC";
    QTest::newRow("damaged locator") << withField("<gridsquare:4>JO6!") << "GRIDSQUARE";
    QTest::newRow("damaged latitude") << withField("<lat:11>N052 3x.000") << "LAT";
    // The fields are all well formed here; it is the reader behind the field checks that does not
    // know the mode.
    QTest::newRow("unknown mode") << changed("<mode:3>FT8", "<mode:3>FU8") << "reader refuses";
    QTest::newRow("no call") << changed("<call:6>DL1ABC", "") << "no CALL";
}

void TstUdpService::recordCheck()
{
    QFETCH(QByteArray, datagram);
    QFETCH(QString, problem);
    const SUdpRecordCheck check = checkUdpRecord(datagram, QDateTime::currentDateTimeUtc());
    if (problem.isEmpty()) {
        QVERIFY2(check.stProblem.isEmpty(), qPrintable(check.stProblem));
        // An accepted record also has to pass the independent check, so being taken with wrong
        // content counts as a failure too.
        QCOMPARE(implausible(check.qso, QDateTime::currentDateTimeUtc()), QString());
    } else {
        QVERIFY2(check.stProblem.contains(problem), qPrintable(check.stProblem));
    }
}

// 20,000 datagrams, each a QSO record with bits flipped, a byte deleted or
// added, or cut short, through the socket: what reaches the hub is only
// what passes the check, and nothing of it is implausible.
void TstUdpService::mutatedDatagramsStoreOnlyValidRecords()
{
    CManagerSlotSignal hub;
    CUdpService service(nullptr, "127.0.0.1", 0, &hub);
    QVERIFY(service.reBind());
    HubSaves saved(hub);
    const QDateTime dtNow = QDateTime::currentDateTimeUtc();
    // Six different base records are taken in turn, k % 6, so the damage falls on short records as
    // well as on ones with many fields.
    QList<QByteArray> lBases {kAdif, withField("<name:4>John<qth:6>Berlin<gridsquare:6>JO62QM<cqz:2>14<ituz:2>28")};
    for (int i = 0; i < 4; ++i)
        lBases << udptest::qsoRecord(i * 977, dtNow.addDays(-3));
    // A fixed seed gives the same sequence of random choices in each run, which helps to repeat a
    // failure.
    QRandomGenerator rng(86);
    QUdpSocket sender;
    int iExpected = 0;
    QStringList lWrong;
    constexpr int kCount = 20000;
    for (int k = 0; k < kCount; ++k) {
        QByteArray datagram = lBases.at(k % lBases.size());
        // The ten values set the shares: 0 to 5 flip one bit, 6 flips two, 7 deletes a byte, 8
        // inserts one and 9 cuts the record off.
        const int iKind = int(rng.bounded(10));
        const int iAt = int(rng.bounded(datagram.size()));
        if (iKind <= 5) {
            datagram[iAt] = char(datagram.at(iAt) ^ (1 << rng.bounded(8)));
        } else if (iKind == 6) {
            datagram[iAt] = char(datagram.at(iAt) ^ (1 << rng.bounded(8)));
            // May hit the same byte and bit again, which restores the record; it is then simply
            // expected to be stored.
            const int iOther = int(rng.bounded(datagram.size()));
            datagram[iOther] = char(datagram.at(iOther) ^ (1 << rng.bounded(8)));
        } else if (iKind == 7) {
            datagram.remove(iAt, 1);
        } else if (iKind == 8) {
            datagram.insert(iAt, char(rng.bounded(256)));
        } else {
            // iAt can be 0, so an empty datagram is possible; it has to be counted as received
            // like the others.
            datagram.truncate(iAt);
        }
        // Repeats how the service tells a record from other datagrams: the station call field, in
        // any case, ahead of the first zero byte. If that rule changes in the service, this has to
        // change with it.
        const int iZero = datagram.indexOf('\0');
        const bool bRecord = QString::fromUtf8(datagram.left(iZero < 0 ? datagram.size() : iZero))
                                 .contains(QLatin1String("<STATION_CALLSIGN:"), Qt::CaseInsensitive);
        // The expected number comes from the same checkUdpRecord() the datagrams are held to, so
        // it shows that the service stores exactly what passes. Whether the check itself is strict
        // enough is left to implausible().
        if (bRecord && checkUdpRecord(datagram, QDateTime::currentDateTimeUtc()).stProblem.isEmpty())
            ++iExpected;
        sender.writeDatagram(datagram, QHostAddress::LocalHost, service.boundPort());
        // Every 500 datagrams the sender waits for the service, first at k = 499 for a count of
        // 500. Without these pauses the socket's buffer could overflow, and one lost datagram
        // would upset the exact counts below.
        if (k % 500 == 499)
            QTRY_COMPARE(service.receivedCount(), k + 1);
    }
    QTRY_COMPARE(service.receivedCount(), kCount);
    for (const QsoData &qso : qAsConst(saved.m_lQsos)) {
        const QString stWhy = implausible(qso, dtNow);
        if (!stWhy.isEmpty())
            lWrong << stWhy;
    }
    QVERIFY2(lWrong.isEmpty(), qPrintable(QStringLiteral("%1 implausible QSOs stored, such as: %2")
                                              .arg(lWrong.size())
                                              .arg(lWrong.mid(0, 5).join(QStringLiteral("; ")))));
    QCOMPARE(saved.count(), iExpected);
    // Each datagram is either stored or dropped, so the two numbers add up to 20000.
    QCOMPARE(service.droppedCount(), kCount - iExpected);
    // The log was told of each refusal, in a bounded number of lines.
    QVERIFY(m_pRecorder->texts().filter(QStringLiteral("is dropped")).size() <= CUdpService::kRefusalLinesPerMinute);
}

// The first refusals of a minute are logged with their reasons; the rest
// are only counted, for one line at the end of the minute.
void TstUdpService::refusalsAreLoggedBounded()
{
    CUdpService service(nullptr, "127.0.0.1", 0);
    // logRefusal() is called directly, so no socket is needed. The 25 calls must stay above
    // kRefusalLinesPerMinute, or the limit would not be reached.
    for (int i = 0; i < 25; ++i)
        service.logRefusal(QStringLiteral("record %1").arg(i), QStringLiteral("CALL \"X%1\" does not decode").arg(i));
    const QStringList lLines = m_pRecorder->texts().filter(QStringLiteral("is dropped"));
    QCOMPARE(lLines.size(), CUdpService::kRefusalLinesPerMinute);
    QVERIFY(lLines.at(0).contains(QLatin1String("record 0 is dropped: CALL \"X0\" does not decode")));
    // The summary line is due only when the minute is over, so it must not be there yet.
    QVERIFY(m_pRecorder->texts().filter(QStringLiteral("more dropped")).isEmpty());
}

// 12,000 records while the GUI thread is busy elsewhere: the receive thread
// keeps 10,000 of them, drops the rest and the log says so; all that were
// kept reach the hub.
void TstUdpService::fullQueueDropsAndSaysSo()
{
    CManagerSlotSignal hub;
    CUdpService service(nullptr, "127.0.0.1", 0, &hub);
    QVERIFY(service.reBind());
    HubSaves saved(hub);
    QUdpSocket sender;
    // The loop does not run the event loop, so nothing is taken from the queue while it fills:
    // 10,000 places for 12,000 records.
    for (int i = 0; i < CUdpReceiver::kMaxQueued + 2000; ++i)
        sender.writeDatagram(kAdif, QHostAddress::LocalHost, service.boundPort());
    // The receive thread has had its time to read what the kernel holds.
    QThread::msleep(500);
    // The waiting macro lets the GUI thread work off the queue at last. Dropped records are not in
    // receivedCount(), which therefore stops at exactly kMaxQueued.
    QTRY_COMPARE_WITH_TIMEOUT(service.receivedCount(), CUdpReceiver::kMaxQueued, 30000);
    QTRY_COMPARE(saved.count(), CUdpReceiver::kMaxQueued);
    // No exact number is asked for, because the kernel may discard some of the extra 2,000
    // datagrams before the receive thread sees them.
    QVERIFY(service.droppedCount() > 0);
    const QStringList lLines = m_pRecorder->texts().filter(QStringLiteral("the receive queue was full"));
    QCOMPARE(lLines.size(), 1);
    // The drops in a row make one line, and the number in it has to agree with droppedCount().
    QVERIFY(lLines.at(0).contains(QStringLiteral("a run of %1 datagrams").arg(service.droppedCount())));
    // Once the queue has been emptied there is room again, so a new record must be taken as usual.
    QVERIFY(socatSend(kAdif, target(service), file("out")));
    QTRY_COMPARE(saved.count(), CUdpReceiver::kMaxQueued + 1);
}

QTEST_GUILESS_MAIN(TstUdpService)
#include "tst_udpservice.moc"
