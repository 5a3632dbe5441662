// The Ten-Tec driver over recording ports: frequency, mode and PTT frames
// per model, every mode code in every model column, the polls and their
// guard time on a hand-moved clock, the reply parser (every complete frame
// of an arrival, bytes that begin no frame dropped alone), line keying,
// attaching and closing.

#include "catdrivers/tentec/rigtentec.h"
#include "catdrivers/tentec/tentecmodels.h"

#include "driverhome.h"
#include "fakecathost.h"
#include "hexbytes.h"
#include "recordingdriver.h"

#include "tests/common/messagerecorder.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QUdpSocket>
#include <QtTest>

#include <memory>

namespace {

using Rig = RecordingDriver<CRigTenTec>;

// The mode table of the radios, by CAT mode code: the code byte of the
// Orion models, the RX350, the Omni VI and the Jupiter/Argo.
struct SModeColumns
{
    // Matched as quint32 against the code the host sends; a code without a row falls back to the
    // default row built in everyCodeInEveryColumn().
    int iCode;
    quint8 uOrion, uRx350, uOmni, uJupiter;
};
// Each byte is what goes on the wire when the host asks for that code. Code 11, for instance, is
// 0x33 on an Orion, 0x35 on the Omni VI and 0x31 on the RX350 and Jupiter/Argo. Code 10 has a name
// in the driver but no row here, so it is expected to send the fallback bytes.
constexpr SModeColumns kModeTable[] = {
    {0, 0x30, 0x31, 0x31, 0x31},  {1, 0x31, 0x32, 0x32, 0x32},  {2, 0x32, 0x33, 0x33, 0x33},
    {11, 0x33, 0x31, 0x35, 0x31}, {3, 0x34, 0x30, 0x30, 0x30},  {4, 0x35, 0x34, 0x34, 0x34},
    {9, 0x36, 0x31, 0x36, 0x31},  {25, 0x30, 0x38, 0x31, 0x31}, {26, 0x30, 0x35, 0x31, 0x31},
    {27, 0x30, 0x36, 0x31, 0x31}, {28, 0x30, 0x37, 0x31, 0x31},
};

} // namespace

// Qt Test calls a slot ending in _data first and then runs the slot of the same name once for each
// row. Slots that drive a rig build their own, so the driver's memory of the last frequency or
// mode does not leak from one row into the next.
class TestRigTenTec : public QObject, private DriverBench<Rig>
{
    Q_OBJECT
public:
    TestRigTenTec() : DriverBench("RigTenTec.json", "tt") {}

private slots:
    // Qt Test runs this before the other slots and skips them if it fails, so no rig is built on a
    // failed install().
    void initTestCase() { QVERIFY(install()); }

    // Follows one driver through its whole life and checks the states the host is told: 1 and 0
    // while attaching, -1 once on closing. The order within the list matters as much as the
    // values.
    void attachAndClose()
    {
        FakeCatHost host;
        auto rig = rigFor(withModel(6, {{"bPTTviaCat", true}}));
        QVERIFY(rig->attachHost(&host));
        QCOMPARE(host.m_listStates, (QList<int> {1, 0}));
        QCOMPARE(rig->pollTimer()->interval(), 300);
        QVERIFY(rig->pollTimer()->isActive());
        QCOMPARE(rig->settingsFileName(), QStringLiteral("RigTenTec.json"));
        // These are the codes with a name. Codes 25 to 28 are missing here although the mode table
        // gives them bytes, so being sendable and being named are separate things.
        QCOMPARE(rig->modeNames().keys(), (QList<quint32> {0, 1, 2, 3, 4, 9, 10, 11}));
        QCOMPARE(rig->modeNames().value(10), QStringLiteral("FSKR"));
        // PTT off goes out before the port closes; a second close and the
        // destructor report nothing more.
        RecordingPort *pCat = rig->m_pCat;
        // Drops whatever was recorded so far, so that baAtClose can hold only bytes written by the
        // close itself.
        pCat->clearRecords();
        QByteArray baAtClose;
        // aboutToClose is emitted while the device is still open, so the copy taken here proves
        // the frame was written before the port went away. Reading the port after
        // closeConnection() could not show that order.
        connect(pCat, &QIODevice::aboutToClose, this, [&baAtClose, pCat] { baAtClose = pCat->written(); });
        rig->closeConnection();
        // The Omni VI's PTT off frame, sent although PTT was never requested in this test.
        QCOMPARE(baAtClose, hex("2A 54 00 00 0D"));
        QVERIFY(!rig->hasPort(CAT_PORT_CAT));
        QVERIFY(!rig->pollTimer()->isActive());
        QCOMPARE(host.m_listStates, (QList<int> {1, 0, -1}));
        rig->closeConnection();
        // Destroyed while the host still lives, so that a state reported from the destructor would
        // show up in the list.
        rig.reset();
        QCOMPARE(host.m_listStates, (QList<int> {1, 0, -1}));
    }

    // A port that fails to open makes attachHost() return false and ends the states with 2 instead
    // of 0. The failure flag has to be set before attaching, and polling must not have started.
    void attachWithPortError()
    {
        FakeCatHost host;
        auto rig = rigFor(withModel(4));
        rig->m_bCatFails = true;
        QVERIFY(!rig->attachHost(&host));
        QCOMPARE(host.m_listStates, (QList<int> {1, 2}));
        QVERIFY(!rig->pollTimer()->isActive());
    }

    // Each row gives the settings, bytes the radio has sent beforehand, the host's requests in
    // order, and the exact list of writes they must cause. An empty list means that the requests
    // send nothing.
    void commands_data()
    {
        QTest::addColumn<QJsonObject>("settings");
        QTest::addColumn<QByteArray>("replies");
        QTest::addColumn<QStringList>("actions");
        QTest::addColumn<QList<QByteArray>>("writes");
        const QJsonObject lsb {{"bSWisLSB", true}};
        const QJsonObject cat {{"bPTTviaCat", true}};
        // 14074000 is 0x00D6C090, sent high byte first after 2A 41. The leading 00 belongs to the
        // frame; code treating the frame as a zero-terminated string would cut it off after the A.
        QTest::newRow("Omni VI 14074000, the zero byte inside")
            << withModel(6) << QByteArray() << QStringList {"fqA 14074000"} << frames({"2A 41 00 D6 C0 90 0D"});
        QTest::newRow("Orion VFO A needs no read-back")
            << withModel(4) << QByteArray() << QStringList {"fqA 7000000"} << frames({"2A 41 00 6A CF C0 0D"});
        // A frequency of 0 is not turned into a frame of four zero bytes; nothing is sent.
        QTest::newRow("VFO A 0 Hz") << withModel(6) << QByteArray() << QStringList {"fqA 0"} << frames({});
        QTest::newRow("VFO A twice, once")
            << withModel(6) << QByteArray() << QStringList {"fqA 14074000", "fqA 14074000"}
            << frames({"2A 41 00 D6 C0 90 0D"});
        // The reply carries the same bytes as the command without the leading 2A. Having read it,
        // the driver already knows 14074000 and sends no frame for the same value.
        QTest::newRow("VFO A as read back")
            << withModel(6) << hex("41 00 D6 C0 90 0D") << QStringList {"fqA 14074000"} << frames({});
        // Without a 42 reply read first, a VFO B request is dropped. The next row feeds such a
        // reply, 0x006ACFC0 or 7000000, and the same request then goes out.
        QTest::newRow("VFO B ignored until a B reply")
            << withModel(2) << QByteArray() << QStringList {"fqB 14074000"} << frames({});
        QTest::newRow("VFO B after a B reply") << withModel(2) << hex("42 00 6A CF C0 0D")
                                               << QStringList {"fqB 14074000"} << frames({"2A 42 00 D6 C0 90 0D"});
        // The Orion models need two frames for one mode, RMM and then RSM with the same code byte;
        // the others take a single M frame with the byte doubled.
        QTest::newRow("Orion II USB") << withModel(7) << QByteArray() << QStringList {"mode 0"}
                                      << frames({"2A 52 4D 4D 30 0D", "2A 52 53 4D 30 0D"});
        QTest::newRow("Jupiter USB") << withModel(2) << QByteArray() << QStringList {"mode 0"}
                                     << frames({"2A 4D 31 31 0D"});
        // With bSWisLSB set, codes 2 and 11 change places before the column is looked up: code 2
        // sends the Orion's 0x33, which is the byte of code 11, instead of 0x32.
        QTest::newRow("Orion 565 CW, CW is LSB") << withModel(4, lsb) << QByteArray() << QStringList {"mode 2"}
                                                 << frames({"2A 52 4D 4D 33 0D", "2A 52 53 4D 33 0D"});
        // The swap in the other direction: code 11 sends the Omni VI's 0x33, the byte of code 2,
        // instead of 0x35.
        QTest::newRow("Omni VI CWR, CW is LSB")
            << withModel(6, lsb) << QByteArray() << QStringList {"mode 11"} << frames({"2A 4D 33 33 0D"});
        QTest::newRow("RX350 code 25") << withModel(5) << QByteArray() << QStringList {"mode 25"}
                                       << frames({"2A 4D 38 38 0D"});
        // Unlike frequencies, modes are not held back as repeats. Both requests go out even though
        // the reply 4D 31 has already reported code 0.
        QTest::newRow("mode requests are always sent")
            << withModel(2) << hex("4D 31 31 0D") << QStringList {"mode 0", "mode 0"}
            << frames({"2A 4D 31 31 0D", "2A 4D 31 31 0D"});
        // The byte after 54 carries the state, 02 for on and 00 for off, followed by a 00 that is
        // the same in both frames.
        QTest::newRow("Omni VI PTT") << withModel(6, cat) << QByteArray() << QStringList {"ptt", "pttoff"}
                                     << frames({"2A 54 02 00 0D", "2A 54 00 00 0D"});
        // The Argo's PTT frames start with 23 instead of 2A and end in the digit 1 or 0 before the
        // CR.
        QTest::newRow("Argo PTT") << withModel(3, cat) << QByteArray() << QStringList {"ptt", "pttoff"}
                                  << frames({"23 31 0D", "23 30 0D"});
        QTest::newRow("Orion 565 PTT") << withModel(4, cat) << QByteArray() << QStringList {"ptt", "pttoff"}
                                       << frames({"2A 54 4B 0D", "2A 54 55 0D"});
        QTest::newRow("Orion II PTT") << withModel(7, cat) << QByteArray() << QStringList {"ptt", "pttoff"}
                                      << frames({"2A 54 4B 0D", "2A 54 55 0D"});
        QTest::newRow("Jupiter PTT by CAT sends nothing")
            << withModel(2, cat) << QByteArray() << QStringList {"ptt", "pttoff"} << frames({});
        QTest::newRow("RX350 PTT by CAT sends nothing")
            << withModel(5, cat) << QByteArray() << QStringList {"ptt", "pttoff"} << frames({});
        // Without bPTTviaCat even a model that has PTT frames must not send them.
        QTest::newRow("PTT by lines sends nothing")
            << withModel(6) << QByteArray() << QStringList {"ptt", "pttoff"} << frames({});
        QTest::newRow("no model: 7000000 sends nothing, again nothing")
            << withModel(-1, cat) << QByteArray() << QStringList {"fqA 7000000", "fqA 7000000", "mode 0", "ptt"}
            << frames({});
        // The models run from 2 to 7. An id just past the end behaves like -1 and must not pick up
        // a neighbour's frames.
        QTest::newRow("model 8 is no model")
            << withModel(8) << QByteArray() << QStringList {"fqA 7000000", "mode 0"} << frames({});
        QTest::newRow("VFO select and raw commands send nothing")
            << withModel(6) << QByteArray() << QStringList {"vfo 2", "vfo 1", "raw *A;"} << frames({});
    }
    // Replies go in before the records are cleared and before the first request, so the driver's
    // knowledge of the radio is in place and only writes caused by the actions are compared.
    void commands()
    {
        QFETCH(QJsonObject, settings);
        QFETCH(QByteArray, replies);
        QFETCH(QStringList, actions);
        QFETCH(QList<QByteArray>, writes);
        FakeCatHost host;
        auto rig = rigFor(settings);
        QVERIFY(rig->attachHost(&host));
        if (!replies.isEmpty())
            rig->m_pCat->feed(replies);
        rig->m_pCat->clearRecords();
        for (const QString &st : actions)
            request(host, st);
        // Every frame is one write of its own.
        QCOMPARE(rig->m_pCat->writes(), writes);
    }

    // With no model nothing can be sent, yet the requested values are still remembered. The mode
    // is stored as the host gave it: 2 stays 2 although bSWisLSB is set and would swap it to 11 on
    // the wire.
    void noModelKeepsTheRequest()
    {
        FakeCatHost host;
        auto rig = rigFor(withModel(-1, {{"bSWisLSB", true}}));
        QVERIFY(rig->attachHost(&host));
        request(host, "fqA 7000000");
        request(host, "mode 2");
        QCOMPARE(rig->lastFrequencyA(), quint32(7000000));
        QCOMPARE(rig->currentMode(), 2); // the host's code
        QCOMPARE(rig->m_pCat->written(), QByteArray());
    }

    void pttByCatOnlyLogs()
    {
        // Created ahead of the drivers so that it sees their messages. Two models are tried with
        // one request each, hence the two log lines expected at the end.
        kovatest::MessageRecorder recorder;
        for (int iModel : {2, 5}) {
            FakeCatHost host;
            auto rig = rigFor(withModel(iModel, {{"bPTTviaCat", true}}));
            QVERIFY(rig->attachHost(&host));
            rig->m_pCat->clearRecords();
            request(host, "ptt");
            QCOMPARE(rig->m_pCat->written(), QByteArray());
            // No line change may stand in for the missing PTT frame either.
            QCOMPARE(rig->m_pCat->events(), QStringList());
        }
        QCOMPARE(recorder.texts("kova.catdriver").filter("set ON Ptt via CAT").size(), 2);
    }

    // Runs 6 models with 33 codes, 198 cases in one slot. It states the expected frames from the
    // table above instead of asking the driver's own code for them.
    void everyCodeInEveryColumn()
    {
        // Codes 0 to 31 (and one far off) on every model: a code the table
        // does not name takes the column's "any other" byte.
        const QList<int> models {2, 3, 4, 5, 6, 7};
        for (int iModel : models) {
            FakeCatHost host;
            auto rig = rigFor(withModel(iModel));
            QVERIFY(rig->attachHost(&host));
            for (quint32 uCode :
                 QList<quint32> {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15,         16,
                                 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 4294967295u}) {
                // The fallback row, kept when no table row matches. Code 10 therefore expects 0x30
                // on an Orion, giving *RMM0 and *RSM0, and 0x31 on the others, giving *M11. For
                // 4294967295 the int is negative, but the lookup compares uCode itself, so no row
                // matches.
                SModeColumns row {int(uCode), 0x30, 0x31, 0x31, 0x31};
                for (const SModeColumns &r : kModeTable) {
                    if (quint32(r.iCode) == uCode)
                        row = r;
                }
                // Models 4 and 7 share a column and the two-frame form. Models 2 and 3 are left
                // for the last branch below and share the Jupiter column.
                const bool bOrion = iModel == 4 || iModel == 7;
                const quint8 c = bOrion        ? row.uOrion
                                 : iModel == 5 ? row.uRx350
                                 : iModel == 6 ? row.uOmni
                                               : row.uJupiter;
                const QList<QByteArray> expected =
                    bOrion
                        ? QList<QByteArray> {QByteArray("*RMM") + char(c) + '\r', QByteArray("*RSM") + char(c) + '\r'}
                        : QList<QByteArray> {QByteArray("*M") + char(c) + char(c) + '\r'};
                // The port keeps recording, so each code needs a clean start or the comparison
                // would include the writes of earlier codes.
                rig->m_pCat->clearRecords();
                emit host.signalOnModeChanged(uCode, QString());
                // Compares lists of writes, not joined bytes, so an Orion's two frames must be
                // separate and in order. The message names model and code, because the loops give
                // no row name to tell a failure by.
                QVERIFY2(rig->m_pCat->writes() == expected,
                         qPrintable(QStringLiteral("model %1 code %2: %3")
                                        .arg(iModel)
                                        .arg(uCode)
                                        .arg(QString::fromLatin1(rig->m_pCat->written().toHex(' ')))));
            }
        }
    }

    // A row lists the host's requests made first, the arrivals as separate chunks, the events the
    // host must then get, and the bytes that must be left in the reply buffer.
    void replies_data()
    {
        QTest::addColumn<QJsonObject>("settings");
        QTest::addColumn<QStringList>("before"); // host requests first
        QTest::addColumn<QList<QByteArray>>("chunks");
        QTest::addColumn<QStringList>("events");
        QTest::addColumn<QByteArray>("rest");
        const QJsonObject lsb {{"bSWisLSB", true}};
        const QStringList none;
        QTest::newRow("mode and VFO A in one arrival")
            << withModel(2) << none << frames({"4D 31 31 0D 41 00 D6 C0 90 0D"})
            << QStringList {"mode 0 USB", "fqA 14074000"} << QByteArray();
        // In an M reply the byte after 4D decides the mode: 33 gives code 2 although the byte
        // behind it is 00, not a second 33 as in the command.
        QTest::newRow("a poll's three replies in one read")
            << withModel(6) << none << frames({"41 00 D6 C0 90 0D 42 00 6A CF C0 0D 4D 33 00 0D"})
            << QStringList {"fqA 14074000", "fqB 7000000", "mode 2 CW"} << QByteArray();
        QTest::newRow("40 then VFO A") << withModel(2) << none << frames({"40 41 00 D6 C0 90 0D"})
                                       << QStringList {"fqA 14074000"} << QByteArray();
        QTest::newRow("47 then VFO A") << withModel(2) << none << frames({"47 41 00 D6 C0 90 0D"})
                                       << QStringList {"fqA 14074000"} << QByteArray();
        QTest::newRow("CR then VFO B") << withModel(4) << none << frames({"0D 42 00 D6 C0 90 0D"})
                                       << QStringList {"fqB 14074000"} << QByteArray();
        // The sixth byte is 47 instead of 0D, so only the leading 41 is given up and the search
        // goes on with the next byte. The bytes up to 47 fall away, and the following 41 starts
        // the good frame of 7000000. Dropping six bytes at once would work here too, but not where
        // a real frame starts inside them.
        QTest::newRow("a frame not ending in CR loses its first byte")
            << withModel(2) << none << frames({"41 00 D6 C0 90 47 41 00 6A CF C0 0D"}) << QStringList {"fqA 7000000"}
            << QByteArray();
        // Both frames are complete and leave the buffer, but a frequency of 0 is not passed to the
        // host.
        QTest::newRow("41 00 00 00 00 0D unreported")
            << withModel(2) << none << frames({"41 00 00 00 00 0D 42 00 00 00 00 0D"}) << QStringList {}
            << QByteArray();
        QTest::newRow("a frequency twice, reported once")
            << withModel(2) << none << frames({"41 00 D6 C0 90 0D", "41 00 D6 C0 90 0D"})
            << QStringList {"fqA 14074000"} << QByteArray();
        // Three of the six bytes have come, so nothing can be judged yet and they must stay for
        // the next arrival.
        QTest::newRow("a frame still arriving waits")
            << withModel(2) << none << frames({"41 00 D6"}) << QStringList {} << hex("41 00 D6");
        // The swap applies to replies as well: 32 is code 2 on an Orion and reaches the host as
        // 11.
        QTest::newRow("Orion reply, CW is LSB: 32 reads as CWR")
            << withModel(4, lsb) << none << frames({"52 4D 4D 32 0D"}) << QStringList {"mode 11 CWR"} << QByteArray();
        // Request 2 goes out as 33 because of the swap. The radio's 33 reads as 11 and swaps back
        // to 2, which equals the current mode, so no event follows. Swapping in one direction only
        // would report a false change here.
        QTest::newRow("the echo of a mode just set is no news")
            << withModel(4, lsb) << QStringList {"mode 2"} << frames({"52 4D 4D 33 0D"}) << QStringList {}
            << QByteArray();
        QTest::newRow("Orion codes") << withModel(7) << none
                                     << frames({"52 4D 4D 31 0D 52 4D 4D 34 0D 52 4D 4D 35 0D 52 4D 4D 36 0D"})
                                     << QStringList {"mode 1 LSB", "mode 3 AM", "mode 4 FM", "mode 9 FSK"}
                                     << QByteArray();
        // Reading is not the reverse of the RX350's send column. Here 35 reads as code 11 and 36
        // as code 9, while the table sends 35 for code 26, 36 for code 27, and 31 for both 11 and
        // 9.
        QTest::newRow("the others' codes")
            << withModel(5) << none << frames({"4D 30 00 0D 4D 32 00 0D 4D 34 00 0D 4D 35 00 0D 4D 36 00 0D"})
            << QStringList {"mode 3 AM", "mode 1 LSB", "mode 4 FM", "mode 11 CWR", "mode 9 FSK"} << QByteArray();
        // The RX350 is sent 37 for code 28 and 38 for code 25, but neither is reported when it
        // comes back. The frames still have to leave the buffer, or they would block the replies
        // behind them.
        QTest::newRow("RX350 37 and 38 are no mode, but are taken")
            << withModel(5) << none << frames({"4D 37 00 0D 4D 38 00 0D"}) << QStringList {} << QByteArray();
        QTest::newRow("an Orion takes no M reply")
            << withModel(4) << none << frames({"4D 31 31 0D"}) << QStringList {} << QByteArray();
        // Once 52 is dropped, 4D 4D 31 0D is left, which has the shape of an M reply. Its code
        // byte 4D names no mode, so nothing is reported.
        QTest::newRow("the others take no RMM reply")
            << withModel(6) << none << frames({"52 4D 4D 31 0D"}) << QStringList {} << QByteArray();
        QTest::newRow("no model: the bytes stay")
            << withModel(-1) << none << frames({"41 00 D6 C0 90 0D"}) << QStringList {} << hex("41 00 D6 C0 90 0D");
        // 495 bytes stay within the limit; the six that follow make 501, and the whole buffer
        // goes, including the frame that has just arrived.
        QTest::newRow("no model: past 500 bytes the buffer is emptied")
            << withModel(-1) << none << QList<QByteArray> {QByteArray(495, 'x'), hex("41 00 D6 C0 90 0D")}
            << QStringList {} << QByteArray();
    }
    // State events are left out of the comparison because attaching produces them in each row.
    void replies()
    {
        QFETCH(QJsonObject, settings);
        QFETCH(QStringList, before);
        QFETCH(QList<QByteArray>, chunks);
        QFETCH(QStringList, events);
        QFETCH(QByteArray, rest);
        FakeCatHost host;
        auto rig = rigFor(settings);
        QVERIFY(rig->attachHost(&host));
        for (const QString &st : before)
            request(host, st);
        for (const QByteArray &ba : chunks)
            rig->m_pCat->feed(ba);
        QCOMPARE(host.eventsWithout("state"), events);
        QCOMPARE(rig->replyBuffer(), rest);

        // Fed byte by byte, the same reports.
        if (rest.isEmpty() && settings.value("imodelID").toInt() >= 2) {
            // A fresh host and driver are needed: the first pair already knows these values and
            // would not report them again. Rows that leave bytes behind or have no model are left
            // out of this second pass.
            FakeCatHost host2;
            auto rig2 = rigFor(settings);
            QVERIFY(rig2->attachHost(&host2));
            for (const QString &st : before)
                request(host2, st);
            for (const QByteArray &ba : chunks) {
                for (char c : ba)
                    rig2->m_pCat->feed(QByteArray(1, c));
            }
            QCOMPARE(host2.eventsWithout("state"), events);
            QCOMPARE(rig2->replyBuffer(), QByteArray());
        }
    }

    // Each round answers its poll in full, so the buffer must be empty after every one; a byte
    // left over per round would add up and delay later replies.
    void hundredPollsLeaveNoBacklog()
    {
        FakeCatHost host;
        auto rig = rigFor(withModel(4));
        QVERIFY(rig->attachHost(&host));
        const QByteArray baPoll = hex("3F 41 0D 3F 42 0D 3F 52 4D 4D 0D");
        for (int i = 0; i < 100; ++i) {
            // 300 ms is exactly the guard time, so each tick is due to poll.
            rig->m_clock.advance(300);
            rig->m_pCat->clearRecords();
            rig->tick();
            QCOMPARE(rig->m_pCat->written(), baPoll);
            // The radio tunes 10 Hz between polls and swaps USB and LSB.
            QByteArray baA = TenTec::frequencyFrame(false, quint32(14074000 + 10 * i)).mid(1);
            QByteArray baB = TenTec::frequencyFrame(true, 7000000).mid(1);
            rig->m_pCat->feed(baA + baB + "RMM" + char(i % 2 ? 0x31 : 0x30) + '\r');
            QCOMPARE(rig->replyBuffer(), QByteArray());
            // The mode reply is fed last, so its event is the newest one. It alternates each round
            // and is therefore always a change.
            QCOMPARE(host.m_listEvents.last(), i % 2 ? QStringLiteral("mode 1 LSB") : QStringLiteral("mode 0 USB"));
            QCOMPARE(rig->lastFrequencyA(), quint32(14074000 + 10 * i));
        }
        // VFO A takes a new value each round, from 14074000 to 14074990, and the mode flips each
        // time, so both give 100 events. VFO B stays at 7000000 and is reported only the first
        // time.
        QCOMPARE(host.eventsWithout("state").filter("fqA").size(), 100);
        QCOMPARE(host.eventsWithout("state").filter("fqB").size(), 1);
        QCOMPARE(host.eventsWithout("state").filter("mode").size(), 100);
    }

    // A poll is three requests, each starting with 3F and ending in 0D: A, B and the mode. The
    // Orion models are asked with RMM, the others with M.
    void polls_data()
    {
        QTest::addColumn<int>("model");
        QTest::addColumn<QByteArray>("poll");
        QTest::newRow("Jupiter") << 2 << hex("3F 41 0D 3F 42 0D 3F 4D 0D");
        QTest::newRow("Argo") << 3 << hex("3F 41 0D 3F 42 0D 3F 4D 0D");
        QTest::newRow("Orion 565 asks VFO B") << 4 << hex("3F 41 0D 3F 42 0D 3F 52 4D 4D 0D");
        QTest::newRow("RX350") << 5 << hex("3F 41 0D 3F 42 0D 3F 4D 0D");
        QTest::newRow("Omni VI") << 6 << hex("3F 41 0D 3F 42 0D 3F 4D 0D");
        QTest::newRow("Orion II asks VFO B") << 7 << hex("3F 41 0D 3F 42 0D 3F 52 4D 4D 0D");
        QTest::newRow("no model") << -1 << QByteArray();
    }
    void polls()
    {
        QFETCH(int, model);
        QFETCH(QByteArray, poll);
        FakeCatHost host;
        auto rig = rigFor(withModel(model));
        QVERIFY(rig->attachHost(&host));
        // The guard time also runs from attaching: at 299 ms pollRig() refuses and writes nothing,
        // one millisecond later it polls.
        rig->m_clock.advance(299);
        QVERIFY(!rig->pollRig());
        QCOMPARE(rig->m_pCat->written(), QByteArray());
        rig->m_clock.advance(1);
        // True also for the row without a model, where a poll counts as done although it has no
        // bytes to send.
        QVERIFY(rig->pollRig());
        QCOMPARE(rig->m_pCat->written(), poll);
        // The three requests leave in a single write; the comparison allows none for the row
        // without a model.
        QVERIFY(rig->m_pCat->writes().size() <= 1);
    }

    void guardTime_data()
    {
        // Steps as runSteps() reads them.
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<int>("polls");
        // The request comes at 1000 ms. The tick at 1299 is still held and the one at 1300 polls,
        // which makes one poll.
        QTest::newRow("a frequency holds it")
            << QStringList {"+1000", "fqA 14074000", "+299", "tick", "+1", "tick"} << 1;
        QTest::newRow("a mode holds it") << QStringList {"+1000", "mode 0", "+299", "tick", "+1", "tick"} << 1;
        QTest::newRow("PTT does not") << QStringList {"+1000", "ptt", "tick"} << 1;
        // The second request is for a value already set, so it does not start a new hold and the
        // tick 300 ms after the first one polls.
        QTest::newRow("a repeated frequency does not")
            << QStringList {"+1000", "fqA 14074000", "+300", "fqA 14074000", "tick"} << 1;
    }
    // PTT goes by CAT here so that the PTT row really sends a frame. The driver is a temporary
    // that lives until the call returns.
    void guardTime()
    {
        checkGuardTimeRow(*rigFor(withModel(6, {{"bPTTviaCat", true}})), hex("3F 41 0D 3F 42 0D 3F 4D 0D"));
    }

    // No host is attached, so there is no port, and pollRig() must answer false instead of writing
    // to one.
    void pollWithoutPort()
    {
        auto rig = rigFor(withModel(2));
        rig->settle();
        QVERIFY(!rig->pollRig());
    }

    // Adds one row to the shared ones: with PTT by CAT neither RTS nor DTR may move, even though
    // both have a role set.
    void lineRoles_data()
    {
        addLineRoleRows();
        const QString none = "0 0";
        QTest::newRow("by CAT: no line") << QJsonObject {{"bPTTviaCat", true}, {"iRTS", 0}, {"iDTR", 0}} << "ptt"
                                         << none << none;
    }
    void lineRoles()
    {
        QFETCH(QJsonObject, settings);
        FakeCatHost host;
        auto rig = rigFor(withModel(6, settings));
        QVERIFY(rig->attachHost(&host));
        checkLineRoleRow(host, *rig);
        // By CAT the frames go out instead.
        QCOMPARE(rig->m_pCat->written().isEmpty(), !settings.value("bPTTviaCat").toBool());
    }

    void keyingThreadKeysPttByCommand()
    {
        // The CW process keys PTT from its own thread: the model's frames go
        // out from the driver's thread, in order, and the key line moves.
        QT_WARNING_PUSH
        QT_WARNING_DISABLE_DEPRECATED
        const QByteArray baKeying =
            QJsonDocument(QJsonObject {{"command", "CW"}, {"subcommand", "CH"}, {"data", "4,1;1,40;0,10;4,0"}})
                .toBinaryData();
        QT_WARNING_POP
        FakeCatHost host;
        auto rig = rigFor(withModel(6, {{"bPTTviaCat", true}}));
        QVERIFY(rig->attachHost(&host));
        rig->m_pCat->clearRecords();
        QUdpSocket keyer;
        keyer.writeDatagram(baKeying, QHostAddress(QHostAddress::LocalHost), rig->processCW()->inPort());
        // The frames are written from this thread's event loop, which QTRY_COMPARE keeps running
        // until they match or its time runs out. A plain QCOMPARE would look before the datagram
        // had been handled.
        QTRY_COMPARE(rig->m_pCat->writes(), frames({"2A 54 02 00 0D", "2A 54 00 00 0D"}));
        // The recorded event shows that the key line went up at some point; the port's present
        // state shows that it was let go again.
        QVERIFY(rig->m_pCat->events().contains("DTR=1"));
        QVERIFY(!rig->m_pCat->dtr());
    }

    // The names are sorted first, so the test does not depend on the order the table returns them
    // in. Ids 0 and 1 lie below the first model and must give an empty name.
    void modelTable()
    {
        QStringList names = tentecModels().modelNames();
        names.sort();
        QCOMPARE(names, (QStringList {"Argo 516", "Jupiter 538", "Omni VI 588", "Orion 565", "Orion II", "RX350"}));
        QCOMPARE(tentecModels().modelId("Orion II"), 7);
        QCOMPARE(tentecModels().modelId("Jupiter 538"), 2);
        QCOMPARE(tentecModels().modelName(0), QString());
        QCOMPARE(tentecModels().modelName(1), QString());
        for (const QString &st : qAsConst(names))
            QCOMPARE(tentecModels().modelPicture(st), QStringLiteral("all_tentec.png"));
    }
};

// The class is declared in a .cpp file, so the moc output has to be included here, after the
// class, for its slots to be found and linked.
QTEST_MAIN(TestRigTenTec)
#include "tst_rigtentec.moc"
