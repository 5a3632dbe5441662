// The JRC driver over recording ports: frequency frames in both model
// forms, mode bytes, PTT by command or lines, the polls and their guard
// time on a hand-moved clock, the status-record parser (every complete
// record of an arrival, digit places checked, the last reported frequency
// per driver), attaching and closing.

#include "catdrivers/jrc/jrcmodels.h"
#include "catdrivers/jrc/rigjrc.h"

#include "driverhome.h"
#include "fakecathost.h"
#include "hexbytes.h"
#include "recordingdriver.h"

#include <QJsonObject>
#include <QtTest>

#include <memory>

namespace {

using Rig = RecordingDriver<CRigJrc>;

// A status record: "I", three bytes, the eight digits, two bytes (CR last).
QByteArray record(const QByteArray &baDigits)
{
    // With eight digits this makes 1 + 3 + 8 + 2 = 14 bytes, the length of a complete record. The
    // helper does not check baDigits, so another digit count would shift the CR away from the last
    // place.
    return "I01" + QByteArray(1, '\x02') + baDigits + "0\r";
}

} // namespace

// A test declares its host before its driver, so the driver is destroyed first, while the host it
// reports to still exists. Requests go through the host and are checked on the recording port;
// replies are fed into the port and checked as host events.
class TestRigJrc : public QObject, private DriverBench<Rig>
{
    Q_OBJECT
public:
    TestRigJrc() : DriverBench("RigJrc.json", "jrc") {}

private slots:
    // QtTest runs this first and skips the tests if it fails, so no driver is built without the
    // installed data.
    void initTestCase() { QVERIFY(install()); }

    void attachAndClose()
    {
        FakeCatHost host;
        // PTT by CAT is switched on so that closing has a PTT-off command to write.
        auto rig = rigFor(withModel(-1, {{"bPTTviaCat", true}}));
        QVERIFY(rig->attachHost(&host));
        // State 1 comes while the driver sets itself up and 0 once it is attached; closing later
        // adds -1.
        QCOMPARE(host.m_listStates, (QList<int> {1, 0}));
        QCOMPARE(rig->pollTimer()->interval(), 300);
        QCOMPARE(rig->settings().imodelID, -1); // left as loaded
        QCOMPARE(rig->settingsFileName(), QStringLiteral("RigJrc.json"));
        QCOMPARE(rig->modeNames().keys(), (QList<quint32> {0, 1, 2, 3, 4, 9, 10, 11}));
        // The value before any record: all 32 bits set, so the first real frequency differs from
        // it and is reported.
        QCOMPARE(rig->lastReportedFrequency(), 0xFFFFFFFFu);
        RecordingPort *pCat = rig->m_pCat;
        pCat->clearRecords();
        QByteArray baAtClose;
        // QIODevice emits aboutToClose before it closes, so the copy holds what was written by
        // then. Looking at the port after closeConnection() could not prove that order.
        connect(pCat, &QIODevice::aboutToClose, this, [&baAtClose, pCat] { baAtClose = pCat->written(); });
        rig->closeConnection();
        // "X0" and CR, the PTT-off command, so that a closed connection does not leave the radio
        // transmitting.
        QCOMPARE(baAtClose, hex("58 30 0D"));
        QVERIFY(!rig->pollTimer()->isActive());
        // Neither the second close nor the destructor's may add another -1 to the states.
        rig->closeConnection();
        rig.reset();
        QCOMPARE(host.m_listStates, (QList<int> {1, 0, -1}));
    }

    // One element of the writes column is one write to the port, so a row fixes both the bytes and
    // how they are grouped.
    void commands_data()
    {
        QTest::addColumn<QJsonObject>("settings");
        QTest::addColumn<QStringList>("actions");
        QTest::addColumn<QList<QByteArray>>("writes");
        const QJsonObject cat {{"bPTTviaCat", true}};
        // In text: H1 CR, F14074000A CR, H0 CR. The x45 form carries eight digits in Hz and a
        // closing A.
        QTest::newRow("14.074 MHz, JST-x45") << withModel(0) << QStringList {"fqA 14074000"}
                                             << frames({"48 31 0D 46 31 34 30 37 34 30 30 30 41 0D 48 30 0D"});
        // The JST-135 form counts in 10 Hz and has no closing A: 14074000 / 10 = 1407400, padded
        // to 01407400.
        QTest::newRow("14.074 MHz, JST-135") << withModel(1) << QStringList {"fqA 14074000"}
                                             << frames({"48 31 0D 46 30 31 34 30 37 34 30 30 0D 48 30 0D"});
        // 144300000 has nine digits and the frame has eight places, so the leading 1 is lost and
        // 44300000 goes out.
        QTest::newRow("144.3 MHz, JST-x45 drops the hundreds")
            << withModel(0) << QStringList {"fqA 144300000"}
            << frames({"48 31 0D 46 34 34 33 30 30 30 30 30 41 0D 48 30 0D"});
        // In steps of 10 Hz the same frequency is 14430000, which fits the eight places.
        QTest::newRow("144.3 MHz, JST-135") << withModel(1) << QStringList {"fqA 144300000"}
                                            << frames({"48 31 0D 46 31 34 34 33 30 30 30 30 0D 48 30 0D"});
        QTest::newRow("no model takes the x45 form") << withModel(-1) << QStringList {"fqA 14074000"}
                                                     << frames({"48 31 0D 46 31 34 30 37 34 30 30 30 41 0D 48 30 0D"});
        QTest::newRow("model 7 takes the x45 form") << withModel(7) << QStringList {"fqA 14074000"}
                                                    << frames({"48 31 0D 46 31 34 30 37 34 30 30 30 41 0D 48 30 0D"});
        // A repeated request is not held back, unlike in the Kenwood and Elecraft drivers, which
        // do not send the value they already hold.
        QTest::newRow("two equal requests, two frames") << withModel(1) << QStringList {"fqA 14074000", "fqA 14074000"}
                                                        << frames({"48 31 0D 46 30 31 34 30 37 34 30 30 0D 48 30 0D",
                                                                   "48 31 0D 46 30 31 34 30 37 34 30 30 0D 48 30 0D"});
        QTest::newRow("0 Hz") << withModel(0) << QStringList {"fqA 0"} << frames({});
        // The mode byte after D is a plain number, not an ASCII digit. Code 7 has no JRC number
        // and goes out as 0.
        QTest::newRow("RTTY") << withModel(0) << QStringList {"mode 7"} << frames({"48 31 0D 44 00 0D 48 30 0D"});
        QTest::newRow("USB") << withModel(1) << QStringList {"mode 0"} << frames({"48 31 0D 44 02 0D 48 30 0D"});
        // Codes 2 and 11 share the number 1, so this frame looks the same with or without the
        // swap; swappedModeIsStored() shows the swap itself.
        QTest::newRow("CW, CW is LSB") << withModel(0, {{"bSWisLSB", true}}) << QStringList {"mode 2"}
                                       << frames({"48 31 0D 44 01 0D 48 30 0D"});
        QTest::newRow("PTT by CAT") << withModel(0, cat) << QStringList {"ptt", "pttoff"}
                                    << frames({"58 31 0D", "58 30 0D"});
        // Without bPTTviaCat keying moves port lines and writes no bytes; lineRoles() checks the
        // lines.
        QTest::newRow("PTT by lines") << withModel(0) << QStringList {"ptt", "pttoff"} << frames({});
        QTest::newRow("VFO B, VFO switch and raw commands write nothing")
            << withModel(0) << QStringList {"fqB 14074000", "vfo 2", "vfo 1", "raw H1", "hex 48 31 0d"} << frames({});
    }
    void commands()
    {
        QFETCH(QJsonObject, settings);
        QFETCH(QStringList, actions);
        QFETCH(QList<QByteArray>, writes);
        FakeCatHost host;
        auto rig = rigFor(settings);
        QVERIFY(rig->attachHost(&host));
        // Drops what attaching recorded, so the comparison sees the actions alone.
        rig->m_pCat->clearRecords();
        for (const QString &st : actions)
            request(host, st);
        // writes() keeps the bounds between writes, so a frame sent in two parts would fail here.
        QCOMPARE(rig->m_pCat->writes(), writes);
    }

    void modeBytes()
    {
        // Every code 0 to 31: the JRC mode number in the frame's fourth byte.
        FakeCatHost host;
        auto rig = rigFor(withModel(0));
        QVERIFY(rig->attachHost(&host));
        // Grouped by JRC number. Codes that are not listed, 5 to 10 and 24 to 31, fall back to 0
        // in value() below.
        const QMap<quint32, char> numbers {{0, 2}, {20, 2}, {21, 2}, {1, 3},  {22, 3}, {23, 3},
                                           {2, 1}, {11, 1}, {12, 1}, {13, 1}, {14, 1}, {15, 1},
                                           {3, 4}, {16, 4}, {17, 4}, {4, 5},  {18, 5}, {19, 5}};
        for (quint32 uCode = 0; uCode <= 31; ++uCode) {
            rig->m_pCat->clearRecords();
            request(host, QStringLiteral("mode %1").arg(uCode));
            // "H1", CR and "D" take offsets 0 to 3, so the mode number sits at offset 4. Adding a
            // char appends that one byte even when it is 0, where a C string would end.
            const QByteArray baExpected = QByteArray("H1\rD") + numbers.value(uCode, 0) + "\rH0\r";
            QCOMPARE(rig->m_pCat->writes(), QList<QByteArray> {baExpected});
        }
    }

    // The driver takes over the mode at the request, without waiting for a reply, and stores it
    // after the swap: with bSWisLSB set, 2 becomes 11.
    void swappedModeIsStored()
    {
        FakeCatHost host;
        auto rig = rigFor(withModel(0, {{"bSWisLSB", true}}));
        QVERIFY(rig->attachHost(&host));
        request(host, "mode 2");
        QCOMPARE(rig->currentMode(), 11);
    }

    // The x45 form asks with two commands in one write, "I" 0x01 CR and "I" CR; the JST-135 gets
    // the first alone. Without a model the x45 form is used, as it is for frequencies.
    void polls_data()
    {
        QTest::addColumn<int>("model");
        QTest::addColumn<QByteArray>("poll");
        QTest::newRow("JST-x45") << 0 << hex("49 01 0D 49 0D");
        QTest::newRow("JST-135") << 1 << hex("49 01 0D");
        QTest::newRow("no model") << -1 << hex("49 01 0D 49 0D");
    }
    // The guard time already runs from construction: at 299 ms the poll is refused, at 300 ms it
    // goes out. The records are not cleared here, so the test also shows that attaching writes
    // nothing.
    void polls()
    {
        QFETCH(int, model);
        QFETCH(QByteArray, poll);
        FakeCatHost host;
        auto rig = rigFor(withModel(model));
        QVERIFY(rig->attachHost(&host));
        rig->m_clock.advance(299);
        QVERIFY(!rig->pollRig());
        rig->m_clock.advance(1);
        QVERIFY(rig->pollRig());
        QCOMPARE(rig->m_pCat->writes(), QList<QByteArray> {poll});
    }

    // The polls column counts the polls written over all steps. In the first row the request comes
    // at 1000 ms, the tick at 1299 is refused and the one at 1300 polls, which makes 1.
    void guardTime_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<int>("polls");
        QTest::newRow("none within 300 ms of a frequency")
            << QStringList {"+1000", "fqA 14074000", "+299", "tick", "+1", "tick"} << 1;
        // The reply splits into I, 000, the digits 01407400, 0 and CR. guardTime() uses the
        // JST-135, so it reads as 14074000 Hz.
        QTest::newRow("none within 300 ms of a reported change")
            << QStringList {"+1000", "reply I000014074000\r", "+299", "tick", "+1", "tick"} << 1;
        // The change is at 1000 ms and the equal report at 1300. If that report restarted the
        // guard time, the tick at 1300 would be refused and the count would be 0.
        QTest::newRow("an unchanged report does not hold it")
            << QStringList {"+1000", "reply I000014074000\r", "+300", "reply I000014074000\r", "tick"} << 1;
        QTest::newRow("a mode does not hold it") << QStringList {"+1000", "mode 0", "tick"} << 1;
        QTest::newRow("PTT does not hold it") << QStringList {"+1000", "ptt", "tick"} << 1;
    }
    // The driver is a temporary that lives until the whole call is done. PTT by CAT is on so that
    // the PTT row tests a written command, and model 1 fixes the poll bytes to look for.
    void guardTime() { checkGuardTimeRow(*rigFor(withModel(1, {{"bPTTviaCat", true}})), hex("49 01 0D")); }

    // The driver is not attached, so it has no port. settle() comes first so that the guard time
    // is not what refuses the poll.
    void pollWithoutPort()
    {
        auto rig = rigFor(withModel(0));
        rig->settle();
        QVERIFY(!rig->pollRig());
    }

    // One chunk is one arrival at the port. The rest column is what must still wait in the reply
    // buffer after the last one.
    void records_data()
    {
        QTest::addColumn<int>("model");
        QTest::addColumn<QList<QByteArray>>("chunks");
        QTest::addColumn<QStringList>("events");
        QTest::addColumn<QByteArray>("rest");
        QTest::newRow("x45 14074000 once") << 0 << QList<QByteArray> {record("14074000"), record("14074000")}
                                           << QStringList {"fqA 14074000"} << QByteArray();
        // 01407400 times 10 gives 14074000 Hz, the reverse of the JST-135 frequency frame.
        QTest::newRow("JST-135 counts in 10 Hz")
            << 1 << QList<QByteArray> {record("01407400")} << QStringList {"fqA 14074000"} << QByteArray();
        QTest::newRow("no model reads Hz")
            << -1 << QList<QByteArray> {record("07074000")} << QStringList {"fqA 7074000"} << QByteArray();
        QTest::newRow("two records in one chunk, both")
            << 0 << QList<QByteArray> {record("14074000") + record("14075000")}
            << QStringList {"fqA 14074000", "fqA 14075000"} << QByteArray();
        // The bad record goes as a whole and does not hold up the good one behind it, nor is a
        // frequency made from the digits before the letter.
        QTest::newRow("a letter among the digits: dropped")
            << 0 << QList<QByteArray> {record("1407A000") + record("07000000")} << QStringList {"fqA 7000000"}
            << QByteArray();
        QTest::newRow("bytes before I go at once")
            << 0 << QList<QByteArray> {"xyz\rI01"} << QStringList {} << QByteArray("I01");
        // The literal is split after \x02 because a hex escape takes all hex digits that follow,
        // and 140 would become part of it. The arrivals have 7, 5 and 2 bytes, 14 together.
        QTest::newRow("a record over three arrivals") << 0
                                                      << QList<QByteArray> {"I01\x02"
                                                                            "140",
                                                                            "74000", "0\r"}
                                                      << QStringList {"fqA 14074000"} << QByteArray();
        // 4 + 10 bytes reach the full length, but the last one is x, so the record is neither read
        // nor dropped.
        QTest::newRow("14 bytes without CR wait") << 0
                                                  << QList<QByteArray> {"I01\x02"
                                                                        "140740000x"}
                                                  << QStringList {}
                                                  << QByteArray("I01\x02"
                                                                "140740000x");
        QTest::newRow("600 bytes without I cleared")
            << 0 << QList<QByteArray> {QByteArray(600, 'x')} << QStringList {} << QByteArray();
        QTest::newRow("bytes without I wait")
            << 0 << QList<QByteArray> {QByteArray(20, 'x')} << QStringList {} << QByteArray(20, 'x');
    }
    void records()
    {
        QFETCH(int, model);
        QFETCH(QList<QByteArray>, chunks);
        QFETCH(QStringList, events);
        QFETCH(QByteArray, rest);
        FakeCatHost host;
        auto rig = rigFor(withModel(model));
        QVERIFY(rig->attachHost(&host));
        for (const QByteArray &ba : chunks)
            rig->m_pCat->feed(ba);
        // The state events from attaching are left out, so the list holds what the records caused.
        QCOMPARE(host.eventsWithout("state"), events);
        QCOMPARE(rig->replyBuffer(), rest);
        // mid(4) cuts "fqA " from the event and leaves the frequency in Hz. A row without events
        // has nothing to compare.
        if (!events.isEmpty())
            QCOMPARE(rig->lastFrequencyA(), events.last().mid(4).toUInt());
    }

    void eachDriverReportsItsOwn()
    {
        // Two CATs on radios that stay on different frequencies: each
        // reports its own once.
        FakeCatHost host1;
        FakeCatHost host2;
        auto rig1 = rigFor(withModel(0));
        auto rig2 = rigFor(withModel(0));
        QVERIFY(rig1->attachHost(&host1));
        QVERIFY(rig2->attachHost(&host2));
        // The feeds alternate on purpose. With one last frequency shared by both drivers, each
        // record would differ from the one before and all ten would be reported.
        for (int i = 0; i < 5; ++i) {
            rig1->m_pCat->feed(record("14074000"));
            rig2->m_pCat->feed(record("07074000"));
        }
        QCOMPARE(host1.eventsWithout("state"), QStringList {"fqA 14074000"});
        QCOMPARE(host2.eventsWithout("state"), QStringList {"fqA 7074000"});
        // A new driver reports the first record, whatever came before.
        FakeCatHost host3;
        auto rig3 = rigFor(withModel(0));
        QVERIFY(rig3->attachHost(&host3));
        rig3->m_pCat->feed(record("14074000"));
        QCOMPARE(host3.eventsWithout("state"), QStringList {"fqA 14074000"});
    }

    void lineRoles_data() { addLineRoleRows(); }
    void lineRoles()
    {
        QFETCH(QJsonObject, settings);
        FakeCatHost host;
        auto rig = rigFor(withModel(0, settings));
        QVERIFY(rig->attachHost(&host));
        checkLineRoleRow(host, *rig);
        // Keying by lines must leave the CAT data stream alone.
        QCOMPARE(rig->m_pCat->written(), QByteArray());
    }

    void modelTable()
    {
        // Sorted first, so the test does not depend on the order in which the table lists its
        // models.
        QStringList names = jrcModels().modelNames();
        names.sort();
        QCOMPARE(names, (QStringList {"JST-135", "JST-x45"}));
        // These ids are the imodelID values that the other tests pass to withModel(), and they
        // choose between the two frame forms.
        QCOMPARE(jrcModels().modelId("JST-x45"), 0);
        QCOMPARE(jrcModels().modelId("JST-135"), 1);
        QCOMPARE(jrcModels().modelPicture("JST-135"), QStringLiteral("all_jrc.png"));
        QCOMPARE(jrcModels().modelPicture("JST-x45"), QStringLiteral("all_jrc.png"));
    }
};

// A class with Q_OBJECT defined in a .cpp needs its moc output included below, under a name that
// follows this file's name.
QTEST_MAIN(TestRigJrc)
#include "tst_rigjrc.moc"
