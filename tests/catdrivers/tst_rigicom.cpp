// The Icom driver over recording ports: the model table and addresses, the
// CI-V frames of every setting (one write each, queued mode and data-mode
// frames on the event loop), the per-driver poll and its guard time on a
// hand-moved clock, and the frame splitter and decoder, each reply fed
// whole, byte by byte and in random chunks.

#include "catdrivers/icom/icommodels.h"
#include "catdrivers/icom/rigicom.h"

#include "driverhome.h"
#include "fakecathost.h"
#include "recordingdriver.h"

#include <QElapsedTimer>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QtTest>

#include <memory>

namespace {

using Rig = RecordingDriver<CRigIcom>;

// fromHex() skips characters that are not hex digits, so spaced literals work and a text without
// any digits gives an empty array.
QByteArray hex(const QString &st)
{
    return QByteArray::fromHex(st.toLatin1());
}

// One list entry per write, in upper case with spaces, so a frame split over two writes or two
// frames joined in one fails the comparison.
QStringList hexList(const QList<QByteArray> &list)
{
    QStringList out;
    for (const QByteArray &ba : list)
        out << QString::fromLatin1(ba.toHex(' ').toUpper());
    return out;
}

// The host's request of an action text (request()); "reply <hex>" feeds
// the radio's bytes.
void request(FakeCatHost &host, Rig &rig, const QString &stAction)
{
    // The six characters of "reply " are cut off and the rest goes in as received bytes. Other
    // actions go on to the two-argument request().
    if (stAction.startsWith("reply "))
        rig.m_pCat->feed(hex(stAction.mid(6)));
    else
        request(host, stAction);
}

// The frequency answer of a radio at an address: 14 000 000 Hz.
QString fq14(const char *pszAddress)
{
    // The five data bytes are BCD with the lowest digit pair first: 00 00 00 14 00 reads backwards
    // as 0014000000 Hz. E0 is the receiver, the given address the sender.
    return QStringLiteral("reply FEFEE0") + QLatin1String(pszAddress) + QStringLiteral("030000001400FD");
}

// Drops the entries that begin with "state", so tests can compare just what the radio's bytes made
// the driver report.
QStringList radioEvents(const FakeCatHost &host)
{
    QStringList out;
    for (const QString &st : host.m_listEvents) {
        if (!st.startsWith("state"))
            out << st;
    }
    return out;
}

} // namespace

// Each test builds its own host and driver, so no buffer, poll step or guard time carries over.
// The host is declared before the driver and is therefore still alive when the driver is
// destroyed.
class TestRigIcom : public QObject, private DriverBench<Rig>
{
    Q_OBJECT
public:
    TestRigIcom() : DriverBench("RigIcom.json", "icom") {}

private slots:
    // QtTest runs this before the other slots and skips them if it fails.
    void initTestCase() { QVERIFY(install()); }

    void modelTable()
    {
        const CCatModelTable &table = icomModels();
        QCOMPARE(table.size(), 67);
        QCOMPARE(int(sizeof(civAddresses)), 68);
        // Ids outside 0 to 67 fall back to 04 instead of indexing the array; 68 is the first one
        // past its end.
        for (int iId : {-1, -5, 68, 1000})
            QCOMPARE(civAddress(iId), quint8(0x04));
        // For id 42 the array entry and the function differ: the array holds 04, civAddress()
        // answers 58. Code that needs an address has to call the function.
        QCOMPARE(civAddresses[42], quint8(0x04));
        QCOMPARE(civAddress(42), quint8(0x58));
        QCOMPARE(table.modelName(42), QStringLiteral("Other"));
        // Id 27 has an address but no name, which is why the array has 68 entries and the table
        // 67.
        QCOMPARE(civAddress(27), quint8(0x66));
        QVERIFY(table.modelName(27).isEmpty());
        QCOMPARE(table.modelId("575"), 1);
        QCOMPARE(civAddress(table.modelId("575")), quint8(0x16));
        QCOMPARE(table.modelPicture("575"), QStringLiteral("575_dlg.png"));
        QCOMPARE(civAddress(table.modelId("M-710")), quint8(0x01));
        QCOMPARE(civAddress(table.modelId("M-7000Pro")), quint8(0x02));
        QCOMPARE(civAddress(table.modelId("IC-7300")), quint8(0x94));
        QCOMPARE(table.modelPicture("IC-7300"), QStringLiteral("7300_dlg.png"));
        QCOMPARE(table.modelPicture("707"), QStringLiteral("icom_dlg.png"));
        // The name lookup is case-sensitive, and an unknown name gives -1.
        QCOMPARE(table.modelId("ic-7300"), -1);
        // Every id but 27 has exactly one name, and every name a picture.
        QSet<int> ids;
        for (const QString &st : table.modelNames()) {
            ids.insert(table.modelId(st));
            QVERIFY2(table.modelPicture(st).endsWith(".png"), qPrintable(st));
        }
        // The set drops duplicates, so 67 means 67 different ids. With the loop below, which finds
        // all of 0 to 67 except 27, no room is left for a -1 or any other id out of range.
        QCOMPARE(ids.size(), 67);
        for (int i = 0; i < 68; ++i)
            QCOMPARE(ids.contains(i), i != 27);
    }

    void attach()
    {
        FakeCatHost host;
        auto rig = rigFor({{"imodelID", 63}});
        QVERIFY(rig->attachHost(&host));
        // The whole list is compared, so a further state report or another order fails as well.
        QCOMPARE(host.m_listStates, (QList<int> {1, 0}));
        QCOMPARE(rig->pollTimer()->interval(), 200);
        QVERIFY(rig->pollTimer()->isActive());
        QCOMPARE(rig->settingsFileName(), QStringLiteral("RigIcom.json"));
        QCOMPARE(rig->modeNames().size(), 8);
        // Only eight codes have a name. The others are reported with an empty one, which is why
        // rows in replies_data() expect texts such as "mode 6 " with a trailing space.
        QCOMPARE(rig->modeNames().value(11), QStringLiteral("CWR"));
        // The data mode value is already 1 while data mode is off. It is the byte sent with a data
        // mode as long as the radio has not reported another one.
        QCOMPARE(rig->dataModeValue(), 1);
        QVERIFY(!rig->dataModeOn());
        // 30 is also what decodeMode() gives for a byte it does not know.
        QCOMPARE(rig->reportedMode(), 30);
    }

    void closeSendsPttOffOnce()
    {
        FakeCatHost host;
        auto rig = rigFor({{"imodelID", 63}, {"bPTTviaCat", true}});
        QVERIFY(rig->attachHost(&host));
        RecordingPort *pCat = rig->m_pCat;
        pCat->clearRecords();
        QByteArray baAtClose;
        // The bytes are copied while the port is closing, because the driver no longer has the
        // port once closeConnection() returns.
        connect(pCat, &QIODevice::aboutToClose, this, [&baAtClose, pCat] { baAtClose = pCat->written(); });
        rig->closeConnection();
        // This is everything written since the records were cleared, so the PTT-off frame went out
        // exactly once and before the port closed.
        QCOMPARE(baAtClose, hex("FEFE94E01C0000FD"));
        QVERIFY(!rig->hasPort(CAT_PORT_CAT));
        QVERIFY(!rig->pollTimer()->isActive());
        QCOMPARE(host.m_listStates.count(-1), 1);
        const QStringList events = host.m_listEvents;
        // Neither a second close nor the destruction of the driver may add an event, so the -1
        // state stays a single report.
        rig->closeConnection();
        rig.reset();
        QCOMPARE(host.m_listEvents, events);
    }

    // Every frame of a setting, in order, each in one write; queued frames
    // are collected once the event loop has run past them.
    void frames_data()
    {
        // The prelude brings the driver into a state and its writes are discarded; only what the
        // actions cause is compared with the frames column.
        QTest::addColumn<QJsonObject>("settings");
        QTest::addColumn<QStringList>("prelude");
        QTest::addColumn<QStringList>("actions");
        QTest::addColumn<QStringList>("frames");
        const QJsonObject none {{"imodelID", -1}};
        const QJsonObject ic7300 {{"imodelID", 63}};
        const QJsonObject other {{"imodelID", 42}};
        const QJsonObject cat7300 {{"imodelID", 63}, {"bPTTviaCat", true}};
        const QString fqNone = fq14("04");
        const QString fq7300 = fq14("94");
        // 14074000 / 10 = 1407400, padded to 01407400 and sent pair by pair from the low end: 00
        // 74 40 01. The answer in the prelude is needed because a frequency is not set before one
        // has been read.
        QTest::newRow("no model: 4 BCD bytes of Hz/10") << none << QStringList {fqNone} << QStringList {"fqA 14074000"}
                                                        << QStringList {"FE FE 04 E0 00 00 74 40 01 FD"};
        // 14074000 padded to ten digits is 0014074000, sent from the low end as 00 40 07 14 00.
        // The 00 in front of it is the command.
        QTest::newRow("IC-7300: 5 BCD bytes") << ic7300 << QStringList {fq7300} << QStringList {"fqA 14074000"}
                                              << QStringList {"FE FE 94 E0 00 00 40 07 14 00 FD"};
        // The fifth byte carries the hundreds of MHz: wrong from 100 MHz up.
        const QJsonObject ic9700 {{"imodelID", 66}};
        QTest::newRow("IC-9700: 2 m in 5 BCD bytes")
            << ic9700 << QStringList {fq14("A2")} << QStringList {"fqA 144174000"}
            << QStringList {"FE FE A2 E0 00 00 40 17 44 01 FD"};
        // 0432065000 is sent as 00 50 06 32 04; the 04 at the end is the 400 MHz digit.
        QTest::newRow("IC-9700: 70 cm in 5 BCD bytes")
            << ic9700 << QStringList {fq14("A2")} << QStringList {"fqA 432065000"}
            << QStringList {"FE FE A2 E0 00 00 50 06 32 04 FD"};
        // The answer arrives before the switch to VFO 2 and so counts for VFO A. Setting the VFO
        // that is not current takes three writes in this order, with the frequency frame between
        // 07 A0 and 07 B0.
        QTest::newRow("VFO A set while B is current")
            << ic7300 << QStringList {fq7300, "vfo 2"} << QStringList {"fqA 14074000"}
            << QStringList {"FE FE 94 E0 07 A0 FD", "FE FE 94 E0 00 00 40 07 14 00 FD", "FE FE 94 E0 07 B0 FD"};
        // The reverse order of the prelude: the answer arrives while B is current, so B is the VFO
        // that has been read when A is selected again.
        QTest::newRow("VFO B set while A is current")
            << ic7300 << QStringList {"vfo 2", fq7300, "vfo 1"} << QStringList {"fqB 7074000"}
            << QStringList {"FE FE 94 E0 07 A0 FD", "FE FE 94 E0 00 00 40 07 07 00 FD", "FE FE 94 E0 07 B0 FD"};
        // The current VFO needs no 07 frames around the frequency.
        QTest::newRow("VFO B set while B is current")
            << ic7300 << QStringList {"vfo 2", fq7300} << QStringList {"fqB 7074000"}
            << QStringList {"FE FE 94 E0 00 00 40 07 07 00 FD"};
        // The radio reported 14000000 already, so setting the same value writes nothing.
        QTest::newRow("unchanged frequency")
            << ic7300 << QStringList {fq7300} << QStringList {"fqA 14000000"} << QStringList {};
        QTest::newRow("frequency not read yet")
            << ic7300 << QStringList {} << QStringList {"fqA 14074000"} << QStringList {};
        // Whether a frequency has been read is kept per VFO: the answer for A does not allow
        // setting B.
        QTest::newRow("only VFO A read") << ic7300 << QStringList {fq7300} << QStringList {"fqB 7074000"}
                                         << QStringList {};
        QTest::newRow("PKTR, data mode 1") << ic7300 << QStringList {} << QStringList {"mode 6"}
                                           << QStringList {"FE FE 94 E0 01 01 FD", "FE FE 94 E0 1A 06 01 FD"};
        QTest::newRow("CWN") << ic7300 << QStringList {} << QStringList {"mode 12"}
                             << QStringList {"FE FE 94 E0 01 03 02 FD", "FE FE 94 E0 1A 06 00 FD"};
        QTest::newRow("CWNR narrow as well") << ic7300 << QStringList {} << QStringList {"mode 15"}
                                             << QStringList {"FE FE 94 E0 01 03 02 FD", "FE FE 94 E0 1A 06 00 FD"};
        QTest::newRow("CWR is the CW byte") << ic7300 << QStringList {} << QStringList {"mode 11"}
                                            << QStringList {"FE FE 94 E0 01 03 FD", "FE FE 94 E0 1A 06 00 FD"};
        // A reported value of 7 is not taken over and the frame falls back to 01. The row below
        // shows a 3 being remembered and sent back.
        QTest::newRow("PKT, data mode 7 reported")
            << ic7300 << QStringList {"reply FEFEE0941A0607FD"} << QStringList {"mode 5"}
            << QStringList {"FE FE 94 E0 01 00 FD", "FE FE 94 E0 1A 06 01 FD"};
        QTest::newRow("PKT, data mode 3 reported")
            << ic7300 << QStringList {"reply FEFEE0941A0603FD"} << QStringList {"mode 5"}
            << QStringList {"FE FE 94 E0 01 00 FD", "FE FE 94 E0 1A 06 03 FD"};
        QTest::newRow("PKTFM") << ic7300 << QStringList {} << QStringList {"mode 24"}
                               << QStringList {"FE FE 94 E0 01 05 FD", "FE FE 94 E0 1A 06 01 FD"};
        QTest::newRow("USB") << ic7300 << QStringList {} << QStringList {"mode 0"}
                             << QStringList {"FE FE 94 E0 01 01 FD", "FE FE 94 E0 1A 06 00 FD"};
        QTest::newRow("FM") << ic7300 << QStringList {} << QStringList {"mode 4"}
                            << QStringList {"FE FE 94 E0 01 05 FD", "FE FE 94 E0 1A 06 00 FD"};
        QTest::newRow("RTTY is the RTTY byte") << ic7300 << QStringList {} << QStringList {"mode 7"}
                                               << QStringList {"FE FE 94 E0 01 04 FD", "FE FE 94 E0 1A 06 00 FD"};
        QTest::newRow("NONE selects nothing") << ic7300 << QStringList {} << QStringList {"mode 30"} << QStringList {};
        // The host counts VFOs from 1, the frame from 0: VFO 2 is sent as 07 01, VFO 1 as 07 00.
        QTest::newRow("VFO 2 without a model")
            << none << QStringList {} << QStringList {"vfo 2"} << QStringList {"FE FE 04 E0 07 01 FD"};
        // Unlike a frequency, a VFO choice is not compared with the current one; a repeated
        // request is written again.
        QTest::newRow("VFO 1 sent again")
            << ic7300 << QStringList {"vfo 1"} << QStringList {"vfo 1"} << QStringList {"FE FE 94 E0 07 00 FD"};
        QTest::newRow("VFO 0 sends nothing") << ic7300 << QStringList {} << QStringList {"vfo 0"} << QStringList {};
        QTest::newRow("VFO 3 sends nothing") << ic7300 << QStringList {} << QStringList {"vfo 3"} << QStringList {};
        QTest::newRow("PTT on") << cat7300 << QStringList {} << QStringList {"ptt"}
                                << QStringList {"FE FE 94 E0 1C 00 01 FD"};
        QTest::newRow("PTT off") << cat7300 << QStringList {} << QStringList {"pttoff"}
                                 << QStringList {"FE FE 94 E0 1C 00 00 FD"};
        // Without bPTTviaCat a PTT request leaves the CAT port untouched, so no 1C frame may show
        // up.
        QTest::newRow("PTT by lines sends no frame")
            << ic7300 << QStringList {} << QStringList {"ptt"} << QStringList {};
        // The bytes go out as given, without an added preamble, address or end byte.
        QTest::newRow("raw hex as it is")
            << ic7300 << QStringList {} << QStringList {"hex fe fe 94 e0 03 fd"} << QStringList {"FE FE 94 E0 03 FD"};
        QTest::newRow("raw hex without digits") << ic7300 << QStringList {} << QStringList {"hex zz"} << QStringList {};
        QTest::newRow("raw text sends nothing")
            << ic7300 << QStringList {} << QStringList {"raw FA;"} << QStringList {};
        QTest::newRow("Other: address 58")
            << other << QStringList {} << QStringList {"vfo 1"} << QStringList {"FE FE 58 E0 07 00 FD"};
    }
    void frames()
    {
        QFETCH(QJsonObject, settings);
        QFETCH(QStringList, prelude);
        QFETCH(QStringList, actions);
        QFETCH(QStringList, frames);
        FakeCatHost host;
        auto rig = rigFor(settings);
        QVERIFY(rig->attachHost(&host));
        for (const QString &st : prelude)
            request(host, *rig, st);
        QTest::qWait(40); // the event loop runs before the records clear
        rig->m_pCat->clearRecords();
        for (const QString &st : actions)
            request(host, *rig, st);
        // A row that expects nothing still gives late frames time to show.
        QTest::qWait(40);
        // An empty expectation matches at once, so for such rows only the wait above can catch an
        // unwanted frame. The long timeout is for rows with frames on a slow machine.
        QTRY_COMPARE_WITH_TIMEOUT(hexList(rig->m_pCat->writes()), frames, 3000);
    }

    // The mode frame on the next turn of the event loop, the data-mode frame
    // not before 25 ms.
    void queuedTiming()
    {
        FakeCatHost host;
        auto rig = rigFor({{"imodelID", 63}});
        QVERIFY(rig->attachHost(&host));
        RecordingPort *pCat = rig->m_pCat;
        pCat->clearRecords();
        QElapsedTimer timer;
        timer.start();
        emit host.signalOnModeChanged(6, QStringLiteral("PKTR"));
        // Nothing may be written inside the signal call itself; both frames come from the event
        // loop.
        QVERIFY(pCat->writes().isEmpty());
        QCoreApplication::processEvents();
        const qint64 iTurn = timer.elapsed();
        // Checked before first() is used, which must not be called on an empty list.
        QVERIFY(!pCat->writes().isEmpty());
        QCOMPARE(hexList(pCat->writes()).first(), QStringLiteral("FE FE 94 E0 01 01 FD"));
        // A loaded machine may stall past 25 ms before that turn; only a
        // quick turn proves the data-mode frame waits.
        if (iTurn < 20)
            QCOMPARE(pCat->writes().size(), 1);
        QTRY_COMPARE_WITH_TIMEOUT(pCat->writes().size(), 2, 2000);
        // The timer started before the signal, so a slow machine can only make this value larger
        // and the lower bound holds under load.
        QVERIFY(timer.elapsed() >= 25);
        QCOMPARE(hexList(pCat->writes()).last(), QStringLiteral("FE FE 94 E0 1A 06 01 FD"));
    }

    void queuedFrameDroppedWithoutPort()
    {
        FakeCatHost host;
        auto rig = rigFor({{"imodelID", 63}});
        QVERIFY(rig->attachHost(&host));
        RecordingPort *pCat = rig->m_pCat;
        pCat->clearRecords();
        QStringList writes;
        // The writes are saved while the port closes, since they cannot be read from it
        // afterwards.
        connect(pCat, &QIODevice::aboutToClose, this, [&writes, pCat] { writes = hexList(pCat->writes()); });
        emit host.signalOnModeChanged(0, QStringLiteral("USB"));
        emit host.signalSendCatCommand(QStringLiteral("FEFE94E003FD"), true);
        // The port closes before the event loop has run, so the mode frame, the data-mode frame
        // and the raw hex are all still pending. The wait below lets them come due with no port to
        // write to.
        rig->closePorts();
        QTest::qWait(40);
        QCOMPARE(writes, QStringList {});
        QVERIFY(!rig->hasPort(CAT_PORT_CAT));
    }

    void pollCycle()
    {
        FakeCatHost host;
        auto rig = rigFor({{"imodelID", 63}});
        QVERIFY(rig->attachHost(&host));
        rig->settle();
        rig->m_pCat->clearRecords();
        // Three steps, then the first again: frequency (03), data mode (1A 06), mode (04). The
        // clock stands still between the calls, so a poll does not start the guard time for the
        // next one.
        for (int i = 0; i < 4; ++i)
            QVERIFY(rig->pollRig());
        QCOMPARE(hexList(rig->m_pCat->writes()),
                 (QStringList {"FE FE 94 E0 03 FD", "FE FE 94 E0 1A 06 FD", "FE FE 94 E0 04 FD", "FE FE 94 E0 03 FD"}));
    }

    void pollOther()
    {
        FakeCatHost host;
        auto rig = rigFor({{"imodelID", 42}});
        QVERIFY(rig->attachHost(&host));
        rig->settle();
        rig->m_pCat->clearRecords();
        rig->tick();
        // The poll uses the same address 58 as the settings, not the 04 from the array.
        QCOMPARE(hexList(rig->m_pCat->writes()), QStringList {"FE FE 58 E0 03 FD"});
    }

    // Each driver object has its own step: two CATs polled in turn both run
    // the whole cycle.
    void pollPerDriver()
    {
        FakeCatHost host1, host2;
        auto rig1 = rigFor({{"imodelID", 63}});
        QVERIFY(rig1->attachHost(&host1));
        auto rig2 = rigFor({{"imodelID", 63}});
        QVERIFY(rig2->attachHost(&host2));
        rig1->settle();
        rig2->settle();
        rig1->m_pCat->clearRecords();
        rig2->m_pCat->clearRecords();
        // With one shared step the first driver would send 03, 04, 1A 06 and the second 1A 06, 03,
        // 04, so both comparisons below would fail.
        for (int i = 0; i < 3; ++i) {
            rig1->tick();
            rig2->tick();
        }
        const QStringList cycle {"FE FE 94 E0 03 FD", "FE FE 94 E0 1A 06 FD", "FE FE 94 E0 04 FD"};
        QCOMPARE(hexList(rig1->m_pCat->writes()), cycle);
        QCOMPARE(hexList(rig2->m_pCat->writes()), cycle);
    }

    void pollGuard()
    {
        FakeCatHost host;
        auto rig = rigFor({{"imodelID", 63}});
        QVERIFY(rig->attachHost(&host));
        // A frequency has to be read first, or the set below would be dropped and no guard time
        // would start.
        rig->m_pCat->feed(hex("FEFEE09403000000"
                              "1400FD"));
        // The answer itself restarts the guard time. It has to run out here so that the times
        // below count from the set alone.
        rig->settle();
        emit host.signalOnFqChanged_A(14074000);
        rig->m_pCat->clearRecords();
        rig->m_clock.advance(100);
        QVERIFY(!rig->pollRig());
        // 100 + 199 = 299 ms after the set is still too early; one more makes 300 and the poll
        // goes. The refused try at 100 ms did not start the time anew.
        rig->m_clock.advance(199);
        QVERIFY(!rig->pollRig());
        QVERIFY(rig->m_pCat->writes().isEmpty());
        rig->m_clock.advance(1);
        QVERIFY(rig->pollRig());
        QCOMPARE(rig->m_pCat->writes().size(), 1);
    }

    void pollWithoutPort()
    {
        auto rig = rigFor({{"imodelID", 63}});
        // With the guard time out of the way, the missing port is the only reason left for the
        // refusal.
        rig->settle();
        QVERIFY(!rig->pollRig());
    }

    // Replies with the IC-7300 chosen: the host's reports, whether the poll
    // may go at once afterwards (guard time not restarted), and what waits
    // in the buffer. Each row is fed whole, byte by byte and in chunks.
    void replies_data()
    {
        QTest::addColumn<bool>("lsb");
        QTest::addColumn<QString>("bytes");
        QTest::addColumn<QStringList>("events");
        QTest::addColumn<bool>("pollFree");
        QTest::addColumn<int>("left");
        QTest::newRow("frequency answer")
            << false << "FEFEE09403 0040071400 FD" << QStringList {"fqA 14074000"} << false << 0;
        QTest::newRow("frequency, 4 bytes")
            << false << "FEFEE09403 00744001 FD" << QStringList {"fqA 14074000"} << false << 0;
        // Three data bytes are too few for a frequency: the frame is consumed but neither reported
        // nor counted for the guard time.
        QTest::newRow("frequency, 3 bytes") << false << "FEFEE09403 744001 FD" << QStringList {} << true << 0;
        // Address 00 is accepted as receiver next to E0, and command 00 from the radio is decoded
        // like an answer to 03.
        QTest::newRow("transceive frequency")
            << false << "FEFE009400 0040071400 FD" << QStringList {"fqA 14074000"} << false << 0;
        // A mode sent unasked (command 01) is reported but leaves the guard time alone, while the
        // answer to a mode poll (04) restarts it.
        QTest::newRow("transceive mode: CWW, guard kept")
            << false << "FEFE00940103 01FD" << QStringList {"mode 13 "} << true << 0;
        // An echo carries the radio's address as receiver, so it is dropped. Otherwise the driver
        // would take its own frames for answers.
        QTest::newRow("echo of a poll") << false << "FEFE94E003FD" << QStringList {} << true << 0;
        QTest::newRow("echo of a frequency set") << false << "FEFE94E000 0040071400 FD" << QStringList {} << true << 0;
        QTest::newRow("another radio") << false << "FEFEE09803 0040071400 FD" << QStringList {} << true << 0;
        QTest::newRow("acknowledgement") << false << "FEFEE094FBFD" << QStringList {} << true << 0;
        // The FC bytes and the lone FD are thrown away without harming the frame that follows.
        QTest::newRow("collision and stray FD")
            << false << "FCFCFD FEFEE094040102FD" << QStringList {"mode 0 USB"} << false << 0;
        // The data mode answer causes no report of its own; it only changes how the next mode byte
        // is read, here 01 as 6 instead of 0.
        QTest::newRow("data mode then USB: PKTR")
            << false << "FEFEE0941A060101FD FEFEE0940401FD" << QStringList {"mode 6 "} << false << 0;
        QTest::newRow("data mode then LSB: PKT")
            << false << "FEFEE0941A0602FD FEFEE0940400FD" << QStringList {"mode 5 "} << false << 0;
        QTest::newRow("data mode off again: USB")
            << false << "FEFEE0941A0601FD FEFEE0941A0600FD FEFEE0940401FD" << QStringList {"mode 0 USB"} << false << 0;
        QTest::newRow("mode 09 ignored") << false << "FEFEE0940409FD" << QStringList {} << true << 0;
        QTest::newRow("mode 0B") << false << "FEFEE094040BFD" << QStringList {"mode 17 "} << false << 0;
        QTest::newRow("same mode twice reported once")
            << false << "FEFEE0940405FD FEFEE0940405FD" << QStringList {"mode 4 FM"} << false << 0;
        // FE and 599 times 11 make 600 bytes with no end byte. The buffer is emptied, so noise
        // cannot make it grow without limit.
        QTest::newRow("600 bytes without FD cleared")
            << false << "FE" + QString("11").repeated(599) << QStringList {} << true << 0;
        // The 33 before the preamble is dropped and FE FE E0 94 03, five bytes, stay until the
        // rest arrives.
        QTest::newRow("partial frame waits") << false << "33FEFEE09403" << QStringList {} << true << 5;
        QTest::newRow("frame then a stray byte")
            << false << "FEFEE09403 0040071400 FD 33" << QStringList {"fqA 14074000"} << false << 0;
        QTest::newRow("CW, wide") << false << "FEFEE094040302FD" << QStringList {"mode 2 CW"} << false << 0;
        QTest::newRow("CW-R, wide") << false << "FEFEE094040702FD" << QStringList {"mode 11 CWR"} << false << 0;
        QTest::newRow("CW, narrow") << false << "FEFEE094040303FD" << QStringList {"mode 12 "} << false << 0;
        QTest::newRow("CW-R, filter 1") << false << "FEFEE094040701FD" << QStringList {"mode 15 "} << false << 0;
        // With bSWisLSB the wide codes trade places: 03 02 gives 11 and 07 02 gives 2. For byte
        // 03, filter 1 gives 14 instead of 13 and filter 3 gives 15 instead of 12.
        QTest::newRow("CW is LSB: CW wide is CWR")
            << true << "FEFEE094040302FD" << QStringList {"mode 11 CWR"} << false << 0;
        QTest::newRow("CW is LSB: CW-R wide is CW")
            << true << "FEFEE094040702FD" << QStringList {"mode 2 CW"} << false << 0;
        QTest::newRow("CW is LSB: CW, filter 1")
            << true << "FEFEE094040301FD" << QStringList {"mode 14 "} << false << 0;
        QTest::newRow("CW is LSB: CW, narrow") << true << "FEFEE094040303FD" << QStringList {"mode 15 "} << false << 0;
    }
    void replies()
    {
        QFETCH(bool, lsb);
        QFETCH(QString, bytes);
        QFETCH(QStringList, events);
        QFETCH(bool, pollFree);
        QFETCH(int, left);
        const QByteArray baReply = hex(bytes.remove(' '));
        // A fixed seed, so a failure in the random chunks can be repeated.
        QRandomGenerator random(45);
        // Host and driver are new for each way of feeding, as a kept mode would suppress the
        // second report of the same mode.
        for (int iFeed = 0; iFeed < 3; ++iFeed) {
            FakeCatHost host;
            auto rig = rigFor({{"imodelID", 63}, {"bSWisLSB", lsb}});
            QVERIFY(rig->attachHost(&host));
            // Gives the driver a known frequency that differs from the 14074000 in the rows, so
            // their answers count as a change. The event it causes is cleared again below.
            rig->m_pCat->feed(hex("FEFEE094030000001400FD"));
            QCOMPARE(radioEvents(host), QStringList {"fqA 14000000"});
            host.m_listEvents.clear();
            // Ends the guard time started by that answer, so pollFree depends on the row's bytes
            // alone.
            rig->settle();
            int iPos = 0;
            while (iPos < baReply.size()) {
                // Chunks are 1 to 6 bytes long; mid() shortens the last one at the end of the
                // reply.
                const int n = iFeed == 0 ? baReply.size() : iFeed == 1 ? 1 : 1 + int(random.bounded(6));
                rig->m_pCat->feed(baReply.mid(iPos, n));
                iPos += n;
            }
            const char *pszFeed = iFeed == 0 ? "whole" : iFeed == 1 ? "byte by byte" : "in chunks";
            QVERIFY2(radioEvents(host) == events, pszFeed);
            // A poll that may go also writes its frame and moves the step on, so it is tried only
            // once per feed.
            QVERIFY2(rig->pollRig() == pollFree, pszFeed);
            QVERIFY2(rig->replyBuffer().size() == left, pszFeed);
        }
    }

    void decodeModeTable_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("filter");
        QTest::addColumn<bool>("data");
        QTest::addColumn<int>("code");
        // Columns are mode byte, filter, data flag and expected code. The data flag changes only
        // 00, 01 and 05 (1, 0, 4 become 5, 6, 24); 02 and 03 keep their code. Unknown and negative
        // bytes give 30 with or without it.
        const int rows[][4] = {
            {0x00, 0, 0, 1},  {0x01, 0, 0, 0},  {0x02, 0, 0, 3},  {0x03, 1, 0, 13}, {0x03, 3, 0, 12},
            {0x03, 2, 0, 2},  {0x04, 0, 0, 9},  {0x05, 0, 0, 4},  {0x06, 0, 0, 19}, {0x07, 1, 0, 15},
            {0x07, 3, 0, 11}, {0x08, 0, 0, 10}, {0x09, 0, 0, 30}, {0x0A, 0, 0, 30}, {0x0B, 0, 0, 17},
            {0x0C, 0, 0, 30}, {-1, 0, 0, 30},   {0x00, 0, 1, 5},  {0x01, 0, 1, 6},  {0x05, 0, 1, 24},
            {0x09, 0, 1, 30}, {0x0C, 0, 1, 30}, {-2, 0, 1, 30},   {0x02, 0, 1, 3},  {0x03, 2, 1, 2},
        };
        for (const auto &r : rows) {
            QTest::newRow(qPrintable(QStringLiteral("%1/%2/%3").arg(r[0]).arg(r[1]).arg(r[2])))
                << r[0] << r[1] << bool(r[2]) << r[3];
        }
    }
    void decodeModeTable()
    {
        QFETCH(int, mode);
        QFETCH(int, filter);
        QFETCH(bool, data);
        QFETCH(int, code);
        auto rig = rigFor({{"imodelID", 63}});
        // No host is attached in this test, so the settings are loaded by hand.
        rig->loadSettings(rig->settingsFileName());
        // The signed 8-bit type keeps the -1 and -2 of the table negative.
        QCOMPARE(rig->decodeMode(qint8(mode), qint8(filter), data), code);
    }
};

// The class with Q_OBJECT is defined in a .cpp file, so its moc output has to be included after
// it.
QTEST_MAIN(TestRigIcom)
#include "tst_rigicom.moc"
