// The FlexRadio driver over recording ports: attaching, the reply parser,
// the commands of both command sets, polling, the PTT and CW line roles
// (also from the keying thread), the VFO and CW-settings requests, the
// WinKey keyer and closing.

#include "catdrivers/flexradio/flexmodels.h"
#include "catdrivers/flexradio/rigflexradio.h"

#include "platform/folders.h"
#include "platform/installregistry.h"

#include "fakecathost.h"
#include "fakehid.h"
#include "recordingdriver.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkDatagram>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QUdpSocket>
#include <QtTest>

namespace {

// The driver with recording ports in place of serial ports.
using TestFlex = RecordingDriver<CRigFlexRadio>;

// The keying link uses Qt's deprecated binary JSON, so the warning is off for these two helpers
// alone.
QT_WARNING_PUSH
QT_WARNING_DISABLE_DEPRECATED
QJsonObject fromBinary(const QByteArray &ba)
{
    return QJsonDocument::fromBinaryData(ba).object();
}
QByteArray binary(const QJsonObject &obj)
{
    return QJsonDocument(obj).toBinaryData();
}
QT_WARNING_POP

} // namespace

// Each test writes settings for a new instance name, builds a TestFlex on it and attaches a
// FakeCatHost. Replies are fed into the recording CAT port and checked as host events, while host
// signals are checked as written bytes or line levels. Most results are compared without waiting,
// because the driver handles a feed or a request within the call. QTRY and timed waits appear
// where the keying thread or a UDP socket is involved. Model 0 uses Kenwood-style commands, the
// tested models 1 to 4 the ZZ set.
class TestRigFlexRadio : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dirData;
    // Held for the life of the test object, so the fake HID stays in place for every test.
    FakeHidGuard m_hid;
    int m_iName = 0;

    // Writes the settings element of a fresh instance name and returns it.
    QString settingsFor(const QJsonObject &values)
    {
        // Counting up gives each driver its own name, so no test can pick up what another has set.
        const QString stName = QStringLiteral("cat%1").arg(++m_iName);
        QFile file(m_dirData.filePath("RigFlexRadio.json"));
        if (!file.open(QIODevice::WriteOnly))
            return QString();
        // The file is rewritten with this single instance, so the settings of the name before are
        // gone from here on.
        file.write(QJsonDocument(QJsonObject {{"Settings", QJsonArray {QJsonObject {{stName, values}}}}}).toJson());
        return stName;
    }

    // Settings for the parser and command tests: the model and the CW sideband vary, the CAT port
    // stays at 5.
    static QJsonObject model(int iModel, bool bLsb = false)
    {
        return QJsonObject {{"imodelID", iModel}, {"iComPort", 5}, {"bSWisLSB", bLsb}};
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dirData.isValid());
        InstallRegistry::setValue(QStringLiteral("Kova4"), QStringLiteral("UserData"), m_dirData.path());
        // The data folder is cached; without this reset a path looked up earlier would be used in
        // place of the temporary one.
        resetFolderCache();
        m_hid->m_bPresent = false;
    }

    void attachReportsInitThenOn()
    {
        // Leaves out imodelID on purpose, so the default of 0 can be checked below.
        const QString stName = settingsFor(QJsonObject {{"iComPort", 5}});
        FakeCatHost host;
        TestFlex flex(stName);
        QVERIFY(flex.isClosed());
        QVERIFY(flex.attachHost(&host));
        QCOMPARE(host.m_listStates, (QList<int> {1, 0}));
        QVERIFY(!flex.isClosed());
        QVERIFY(flex.pollTimer()->isActive());
        QCOMPARE(flex.pollTimer()->interval(), 300);
        QCOMPARE(flex.settings().imodelID, 0); // a new instance uses the Kenwood-style commands
        QCOMPARE(flex.modeNames().value(0), QStringLiteral("USB"));
        QCOMPARE(flex.modeNames().value(10), QStringLiteral("FSKR"));
        // Mode numbers have gaps: 10 exists and 5 does not, so the 8 names must be looked up by
        // key and not counted through.
        QVERIFY(!flex.modeNames().contains(5));
        QCOMPARE(flex.modeNames().size(), 8);
        for (const char *psz :
             {SIGNAL(signalRXGetCatSettings()), SIGNAL(signalSetPttOn()), SIGNAL(signalSendCatCommand(QString, bool))})
            QCOMPARE(host.receiversOf(psz), 1);

        flex.closeConnection();
        QCOMPARE(host.m_listStates, (QList<int> {1, 0, -1}));
        QVERIFY(flex.isClosed());
        QVERIFY(!flex.pollTimer()->isActive());
        QVERIFY(!flex.hasPort(CAT_PORT_CAT));
        // No receivers are left, so a host that goes on emitting can't reach a closed driver.
        QCOMPARE(host.receiversOf(SIGNAL(signalSetPttOn())), 0);
        QCOMPARE(host.receiversOf(SIGNAL(signalOnFqChanged_A(quint32))), 0);
        // Closing twice is allowed and must not report -1 again.
        flex.closeConnection();
        QCOMPARE(host.m_listStates, (QList<int> {1, 0, -1}));
    }

    void attachWithPortError()
    {
        const QString stName = settingsFor(model(0));
        FakeCatHost host;
        TestFlex flex(stName);
        // Has to be set before attaching, since that is when the port is opened.
        flex.m_bCatFails = true;
        QVERIFY(!flex.attachHost(&host));
        QCOMPARE(host.m_listStates, (QList<int> {1, 2}));
        // A failed open does not count as closed: the host has seen state 2 and still gets its -1
        // from closeConnection().
        QVERIFY(!flex.isClosed());
        QVERIFY(!flex.pollTimer()->isActive());
        QVERIFY(!flex.pollRig());
        flex.closeConnection();
        QCOMPARE(host.m_listStates, (QList<int> {1, 2, -1}));
    }

    void parseReplies_data()
    {
        QTest::addColumn<int>("modelId");
        QTest::addColumn<bool>("swLsb");
        // Each chunk is fed as one read; "events" is what the host must see, in order, and "rest"
        // what must remain in the reply buffer.
        QTest::addColumn<QStringList>("chunks");
        QTest::addColumn<QStringList>("events");
        QTest::addColumn<QByteArray>("rest");
        QTest::newRow("Kenwood replies in one read")
            << 0 << false << QStringList {"FA00014074000;FB00007074000;MD2;FT1;"}
            << QStringList {"fqA 14074000", "fqB 7074000", "mode 0 USB", "vfo 2"} << QByteArray();
        // ZZSW0 names VFO A, which is current already, so no "vfo 1" is expected.
        QTest::newRow("ZZ replies") << 3 << false << QStringList {"ZZFA00014074000;ZZFB00007074000;ZZMD00;ZZSW0;"}
                                    << QStringList {"fqA 14074000", "fqB 7074000", "mode 1 LSB"} << QByteArray();
        QTest::newRow("MD8 ignored") << 0 << false << QStringList {"MD8;"} << QStringList() << QByteArray();
        QTest::newRow("ZZMD02 ignored") << 1 << false << QStringList {"ZZMD02;"} << QStringList() << QByteArray();
        QTest::newRow("frequency 0 ignored")
            << 0 << false << QStringList {"FA00000000000;"} << QStringList() << QByteArray();
        // The zero neither reports nor adds an event after the valid frequency.
        QTest::newRow("frequency 0 after a frequency ignored")
            << 0 << false << QStringList {"FA00014074000;FA00000000000;"} << QStringList {"fqA 14074000"}
            << QByteArray();
        QTest::newRow("same frequency once") << 0 << false << QStringList {"FA00014074000;FA00014074000;"}
                                             << QStringList {"fqA 14074000"} << QByteArray();
        // The first nine characters wait in the buffer until "4000;" completes FA00014074000.
        QTest::newRow("reply split across reads")
            << 0 << false << QStringList {"FA0001407", "4000;"} << QStringList {"fqA 14074000"} << QByteArray();
        QTest::newRow("unfinished reply stays") << 0 << false << QStringList {"FA00014074000;FB0000"}
                                                << QStringList {"fqA 14074000"} << QByteArray("FB0000");
        // An unknown reply is taken out of the buffer as well, so it cannot block the MD3 behind
        // it.
        QTest::newRow("unsupported name removed")
            << 0 << false << QStringList {"XY12;MD3;"} << QStringList {"mode 2 CW"} << QByteArray();
        // There is no semicolon in it, so no reply could ever be cut out; the buffer must not go
        // on growing.
        QTest::newRow("501 bytes emptied")
            << 0 << false << QStringList {QString(501, QLatin1Char('x'))} << QStringList() << QByteArray();
        // Mode 6 has no entry in the name table, so the event ends in an empty name after the
        // space.
        QTest::newRow("PKTR without a name")
            << 2 << false << QStringList {"ZZMD07;"} << QStringList {"mode 6 "} << QByteArray();
        // ZZMD carries the mode of VFO A. Once ZZSW1 has selected B it must not change what the
        // host shows.
        QTest::newRow("VFO A mode ignored while VFO B")
            << 2 << false << QStringList {"ZZSW1;ZZMD07;"} << QStringList {"vfo 2"} << QByteArray();
        // The counterpart: ZZME05 is the mode of VFO B and is reported, while the ZZMD06 after it
        // is dropped.
        QTest::newRow("VFO B mode while VFO B")
            << 2 << false << QStringList {"ZZSW1;ZZME05;ZZMD06;"} << QStringList {"vfo 2", "mode 4 FM"} << QByteArray();
        // With bSWisLSB the two CW sidebands swap roles, so the code for CW-R stands for plain CW.
        // The swap has to match the one used for sending, or the host would see its own choice
        // come back as the other mode.
        QTest::newRow("CW is LSB: CW-R reads as CW")
            << 0 << true << QStringList {"MD7;"} << QStringList {"mode 2 CW"} << QByteArray();
        QTest::newRow("CW is LSB: ZZ CW reads as CW-R")
            << 1 << true << QStringList {"ZZMD04;"} << QStringList {"mode 11 CWR"} << QByteArray();
        QTest::newRow("Kenwood names on a ZZ model")
            << 1 << false << QStringList {"FA00014074000;"} << QStringList() << QByteArray();
        // Id 9 is not in the model table. Frequencies are still read with the Kenwood names, but
        // without a table there is no mode to report.
        QTest::newRow("unknown model: Kenwood names, modes ignored")
            << 9 << false << QStringList {"FA00014074000;MD2;"} << QStringList {"fqA 14074000"} << QByteArray();
        // 99,999,999,999 is above 4,294,967,295, the largest value a quint32 frequency can hold;
        // it is dropped rather than wrapped round.
        QTest::newRow("value beyond 32 bits")
            << 0 << false << QStringList {"FA99999999999;"} << QStringList() << QByteArray();
        // FT2 is no valid VFO, and FT0 repeats the current one, so neither gives an event.
        QTest::newRow("VFO 2 ignored") << 0 << false << QStringList {"FT2;FT0;"} << QStringList() << QByteArray();
        // QChar(0) puts a real zero byte into the text, which a C string could not carry; the
        // reply behind it must still be found.
        QTest::newRow("a zero byte first")
            << 0 << false << QStringList {QString(QChar(0)) + "FT1;"} << QStringList {"vfo 2"} << QByteArray();
        QTest::newRow("text before a match dropped")
            << 0 << false << QStringList {"garbage;FT1;"} << QStringList {"vfo 2"} << QByteArray();
    }
    void parseReplies()
    {
        QFETCH(int, modelId);
        QFETCH(bool, swLsb);
        QFETCH(QStringList, chunks);
        QFETCH(QStringList, events);
        QFETCH(QByteArray, rest);
        FakeCatHost host;
        TestFlex flex(settingsFor(model(modelId, swLsb)));
        QVERIFY(flex.attachHost(&host));
        for (const QString &st : chunks)
            flex.m_pCat->feed(st.toLatin1());
        // The state entries from attaching are filtered out, which leaves what the replies caused.
        QCOMPARE(host.eventsWithout("state"), events);
        QCOMPARE(flex.replyBuffer(), rest);
    }

    void commands_data()
    {
        QTest::addColumn<int>("modelId");
        QTest::addColumn<bool>("swLsb");
        // Fed before the action to set what the driver believes the radio is doing; several rows
        // depend on that state.
        QTest::addColumn<QByteArray>("replies");
        QTest::addColumn<QString>("action");
        QTest::addColumn<QByteArray>("written");
        // The radio must have reported a frequency, and a different one, before a new one is sent;
        // the next rows take these conditions away one at a time.
        QTest::newRow("ZZ frequency A") << 3 << false << QByteArray("ZZFA00007074000;") << "fqA 14074000"
                                        << QByteArray("ZZFA00014074000;");
        QTest::newRow("Kenwood frequency B")
            << 0 << false << QByteArray("FB00014074000;") << "fqB 7000000" << QByteArray("FB00007000000;");
        // Nothing has been read back yet, so the request is dropped.
        QTest::newRow("no frequency before a read-back")
            << 0 << false << QByteArray() << "fqA 14074000" << QByteArray();
        QTest::newRow("frequency equal to the read-back")
            << 0 << false << QByteArray("FA00014074000;") << "fqA 14074000" << QByteArray();
        // The second reply is too large and leaves 14074000 in place, so the request for 7074000
        // differs from it and is sent.
        QTest::newRow("frequency out of range keeps the read-back")
            << 0 << false << QByteArray("FA00014074000;FA99999999999;") << "fqA 7074000"
            << QByteArray("FA00007074000;");
        QTest::newRow("unknown model sends no frequency")
            << 9 << false << QByteArray("FA00014074000;") << "fqA 7000000" << QByteArray();
        QTest::newRow("Kenwood USB") << 0 << false << QByteArray() << "mode 0" << QByteArray("MD2;");
        // With VFO B selected the mode goes out as ZZME instead of ZZMD.
        QTest::newRow("ZZ USB on VFO B") << 4 << false << QByteArray("ZZSW1;") << "mode 0" << QByteArray("ZZME01;");
        QTest::newRow("ZZ PKTR") << 2 << false << QByteArray() << "mode 6" << QByteArray("ZZMD07;");
        QTest::newRow("ZZ PKTFM") << 2 << false << QByteArray() << "mode 24" << QByteArray("ZZMD09;");
        // Mode 21 has no Kenwood code of its own here and goes out as MD2, the same as USB.
        QTest::newRow("Kenwood code 21") << 0 << false << QByteArray() << "mode 21" << QByteArray("MD2;");
        QTest::newRow("FMN sends nothing") << 0 << false << QByteArray() << "mode 18" << QByteArray();
        QTest::newRow("SSB sends nothing") << 1 << false << QByteArray() << "mode 29" << QByteArray();
        // Plain CW goes out as MD7, the code that parseReplies reads back as CW under the same
        // setting.
        QTest::newRow("CW is LSB, Kenwood") << 0 << true << QByteArray() << "mode 2" << QByteArray("MD7;");
        QTest::newRow("CW is LSB, ZZ") << 1 << true << QByteArray() << "mode 2" << QByteArray("ZZMD03;");
        QTest::newRow("current mode sends nothing") << 0 << false << QByteArray("MD2;") << "mode 0" << QByteArray();
        // The comparison with the current mode is made after the swap: MD7 was read as CW, so a
        // request for CW changes nothing.
        QTest::newRow("CW is LSB, current CW sends nothing")
            << 0 << true << QByteArray("MD7;") << "mode 2" << QByteArray();
        QTest::newRow("Kenwood VFO B") << 0 << false << QByteArray() << "vfo 2" << QByteArray("FT1;");
        QTest::newRow("ZZ VFO B") << 1 << false << QByteArray() << "vfo 2" << QByteArray("ZZSW1;");
        // A new driver starts on VFO A, so there is nothing to switch.
        QTest::newRow("VFO A already current") << 0 << false << QByteArray() << "vfo 1" << QByteArray();
        QTest::newRow("ZZ back to VFO A") << 1 << false << QByteArray("ZZSW1;") << "vfo 1" << QByteArray("ZZSW0;");
        QTest::newRow("raw hex") << 0 << false << QByteArray() << "hex fe fe 94 e0 03 fd"
                                 << QByteArray::fromHex("fefe94e003fd");
        // With an odd number of digits the first one stands alone: "abc" becomes 0a bc.
        QTest::newRow("raw hex, odd digits") << 0 << false << QByteArray() << "hex abc" << QByteArray::fromHex("0abc");
        QTest::newRow("raw text") << 0 << false << QByteArray() << "raw FA;" << QByteArray("FA;");
        // "zz" holds no hex digit, which leaves no bytes; nothing may be written then.
        QTest::newRow("raw, nothing to send") << 0 << false << QByteArray() << "hex zz" << QByteArray();
        QTest::newRow("raw on an unknown model") << 9 << false << QByteArray() << "raw FA;" << QByteArray();
    }
    void commands()
    {
        QFETCH(int, modelId);
        QFETCH(bool, swLsb);
        QFETCH(QByteArray, replies);
        QFETCH(QString, action);
        QFETCH(QByteArray, written);
        FakeCatHost host;
        TestFlex flex(settingsFor(model(modelId, swLsb)));
        QVERIFY(flex.attachHost(&host));
        if (!replies.isEmpty())
            flex.m_pCat->feed(replies);
        // Drops what attaching and the replies wrote, so the comparison covers the action alone.
        flex.m_pCat->clearRecords();

        request(host, action);
        QCOMPARE(flex.m_pCat->written(), written);
        // At most one, because rows that expect no bytes make no write at all.
        QVERIFY(flex.m_pCat->writes().size() <= 1); // each command is one write
    }

    void frequencyStateFollowsRequests()
    {
        FakeCatHost host;
        TestFlex flex(settingsFor(model(0)));
        QVERIFY(flex.attachHost(&host));
        emit host.signalOnFqChanged_A(14074000);
        // No frequency has been read back, so the request is neither sent nor remembered.
        QCOMPARE(flex.lastFrequencyA(), quint32(0));
        flex.m_pCat->feed("FA00007074000;");
        emit host.signalOnFqChanged_A(14074000);
        // Once one is known, a request updates the stored value at once, without waiting for the
        // radio to confirm it.
        QCOMPARE(flex.lastFrequencyA(), quint32(14074000));
        // A command holds the poll back.
        QVERIFY(!flex.pollRig());
    }

    void pollSendsTheModelsQueries_data()
    {
        QTest::addColumn<int>("modelId");
        QTest::addColumn<QByteArray>("poll");
        QTest::newRow("Kenwood") << 0 << QByteArray("FA;FB;MD;FT;");
        QTest::newRow("ZZ") << 4 << QByteArray("ZZFA;ZZFB;ZZMD;ZZME;ZZSW;");
        QTest::newRow("unknown model") << 9 << QByteArray();
    }
    void pollSendsTheModelsQueries()
    {
        QFETCH(int, modelId);
        QFETCH(QByteArray, poll);
        FakeCatHost host;
        TestFlex flex(settingsFor(model(modelId)));
        QVERIFY(flex.attachHost(&host));
        // Within 300 ms of construction the tick sends nothing.
        flex.m_clock.advance(299);
        // The test's own clock is moved by hand and the tick is called directly, so the 300 ms
        // limit is met exactly: 299 is too early, 299 + 1 is due.
        flex.tick();
        QCOMPARE(flex.m_pCat->written(), QByteArray());
        flex.m_clock.advance(1);
        flex.tick();
        if (poll.isEmpty()) {
            QCOMPARE(flex.m_pCat->written(), QByteArray());
            // An unknown model has no queries, and the hold-back checks below make no sense
            // without them.
            return;
        }
        QVERIFY(flex.m_pCat->writes().size() >= 1);
        QCOMPARE(flex.m_pCat->writes().first(), poll);
        // True here shows that the poll just sent does not hold back the next one, so the false
        // below is due to the reply.
        QVERIFY(flex.pollRig());
        // A frequency read back holds the next poll back.
        flex.m_pCat->feed(modelId == 0 ? "FA00014074000;" : "ZZFA00014074000;");
        QVERIFY(!flex.pollRig());
    }

    void lineRoles_data()
    {
        QTest::addColumn<QJsonObject>("settings");
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("catLines"); // "RTS DTR" after the action
        QTest::addColumn<QString>("pttLines");
        QTest::addColumn<QByteArray>("catWritten");
        // Port 6 is named but bUsePttPort is not set, so the PTT port exists without being opened
        // unless a row asks for it.
        const QJsonObject base {{"imodelID", 0}, {"iComPort", 5}, {"iComPortPtt", 6}};
        // Works on a copy of the base settings; a key given in the list replaces the base value.
        auto with = [&base](std::initializer_list<QPair<QString, QJsonValue>> list) {
            QJsonObject o = base;
            for (const auto &p : list)
                o.insert(p.first, p.second);
            return o;
        };
        // The same number means opposite roles on the two lines. On RTS 0 is PTT and 1 is CW, on
        // DTR 0 is CW and 1 is PTT, so the pairs 0/0 and 1/1 each give one line to either job.
        QTest::newRow("RTS is PTT") << with({{"iRTS", 0}, {"iDTR", 0}}) << "ptt"
                                    << "1 0"
                                    << "0 0" << QByteArray();
        QTest::newRow("DTR is CW") << with({{"iRTS", 0}, {"iDTR", 0}}) << "cw"
                                   << "0 1"
                                   << "0 0" << QByteArray();
        QTest::newRow("DTR is PTT") << with({{"iRTS", 1}, {"iDTR", 1}}) << "ptt"
                                    << "0 1"
                                    << "0 0" << QByteArray();
        QTest::newRow("RTS is CW") << with({{"iRTS", 1}, {"iDTR", 1}}) << "cw"
                                   << "1 0"
                                   << "0 0" << QByteArray();
        QTest::newRow("RTS always on, PTT") << with({{"iRTS", 2}, {"iDTR", 0}}) << "ptt"
                                            << "1 0"
                                            << "0 0" << QByteArray();
        // With RTS held on, DTR stays low for CW too, although 0 is its CW role in the rows above.
        QTest::newRow("RTS always on, CW") << with({{"iRTS", 2}, {"iDTR", 0}}) << "cw"
                                           << "1 0"
                                           << "0 0" << QByteArray();
        // No action is run: both lines must be up from attaching alone.
        QTest::newRow("both always on") << with({{"iRTS", 2}, {"iDTR", 2}}) << "none"
                                        << "1 1"
                                        << "0 0" << QByteArray();
        QTest::newRow("CW + PTT keys nothing") << with({{"iRTS", 4}, {"iDTR", 4}}) << "ptt"
                                               << "0 0"
                                               << "0 0" << QByteArray();
        // When the PTT port is in use the keying moves there and the CAT port's lines stay low.
        QTest::newRow("PTT port, DTR is PTT") << with({{"bUsePttPort", true}, {"iPttRTS", 1}, {"iPttDTR", 1}}) << "ptt"
                                              << "0 0"
                                              << "0 1" << QByteArray();
        QTest::newRow("PTT port, RTS is CW") << with({{"bUsePttPort", true}, {"iPttRTS", 1}, {"iPttDTR", 1}}) << "cw"
                                             << "0 0"
                                             << "1 0" << QByteArray();
        // The pair 0/1 gives PTT to both lines, and neither is raised; the rows above that key on
        // this port use 1/1.
        QTest::newRow("PTT port with other roles")
            << with({{"bUsePttPort", true}, {"iPttRTS", 0}, {"iPttDTR", 1}}) << "ptt"
            << "0 0"
            << "0 0" << QByteArray();
        // PTT as a command replaces the line, so RTS has to stay low.
        QTest::newRow("PTT by CAT command") << with({{"bPTTviaCat", true}}) << "ptt"
                                            << "0 0"
                                            << "0 0" << QByteArray("TX;");
        QTest::newRow("PTT off by CAT command") << with({{"bPTTviaCat", true}}) << "pttoff"
                                                << "0 0"
                                                << "0 0" << QByteArray("RX;");
        QTest::newRow("ZZ PTT by CAT command") << with({{"bPTTviaCat", true}, {"imodelID", 2}}) << "ptt"
                                               << "0 0"
                                               << "0 0" << QByteArray("ZZTX1;");
        // A CAT command replaces PTT but not the key: CW is still keyed on DTR.
        QTest::newRow("CW key with PTT by CAT still drives a line") << with({{"bPTTviaCat", true}}) << "cw"
                                                                    << "0 1"
                                                                    << "0 0" << QByteArray();
    }
    void lineRoles()
    {
        QFETCH(QJsonObject, settings);
        QFETCH(QString, action);
        QFETCH(QString, catLines);
        QFETCH(QString, pttLines);
        QFETCH(QByteArray, catWritten);
        FakeCatHost host;
        TestFlex flex(settingsFor(settings));
        QVERIFY(flex.attachHost(&host));
        // The port object exists in every row, so its lines can be read even where it is not
        // opened.
        QVERIFY(flex.m_pPtt);
        // Empties the records but not the line levels: "both always on" still expects 1 1
        // afterwards.
        flex.m_pCat->clearRecords();
        if (action != "none")
            request(host, action);
        QCOMPARE(flex.m_pCat->lineStates(), catLines);
        QCOMPARE(flex.m_pPtt->lineStates(), pttLines);
        QCOMPARE(flex.m_pCat->written(), catWritten);
        // Opened just when the settings ask for it; the base settings have no such key, which
        // reads as false.
        QCOMPARE(flex.m_pPtt->isOpen(), settings.value("bUsePttPort").toBool());
    }

    void keyingThreadDrivesTheLines()
    {
        FakeCatHost host;
        TestFlex flex(settingsFor(QJsonObject {{"imodelID", 0}, {"iComPort", 5}, {"bPTTviaCat", true}}));
        QVERIFY(flex.attachHost(&host));
        flex.m_pCat->clearRecords();
        QUdpSocket keyer;
        // PTT on, key down for 40 ms, key up for 10 ms, PTT off.
        const QByteArray ba =
            binary(QJsonObject {{"command", "CW"}, {"subcommand", "CH"}, {"data", "4,1;1,40;0,10;4,0"}});
        keyer.writeDatagram(ba, QHostAddress(QHostAddress::LocalHost), flex.processCW()->inPort());
        // The key line moves in the keying thread; PTT by CAT command goes
        // out from the driver's thread, in order.
        auto commands = [&flex]() { return flex.m_pCat->written().replace("FA;FB;MD;FT;", ""); };
        // The poll timer runs meanwhile and its queries may fall between the two commands, so they
        // are cut out before comparing. RX; comes last, so the key has been down and up again once
        // this holds.
        QTRY_COMPARE(commands(), QByteArray("TX;RX;"));
        const QStringList events = flex.m_pCat->events();
        // The level is low again by now, so the key-down has to be looked up in the recorded
        // events.
        QVERIFY2(events.contains("DTR=1"), qPrintable(events.join(',')));
        QVERIFY(!flex.m_pCat->dtr());
        QVERIFY(!flex.m_pCat->rts());
    }

    void vfoRequests()
    {
        FakeCatHost host;
        TestFlex flex(settingsFor(model(0)));
        QVERIFY(flex.attachHost(&host));
        QSignalSpy spy(&flex, &CCatBase::signalOnVfoIndexChanged);
        flex.m_pCat->clearRecords();
        emit host.signalSetVfoIndex(&host, 2);
        QCOMPARE(flex.requestedVfoIndex(), 2);
        // The host counts VFOs from 1 and the driver from 0, so request 2 becomes index 1.
        QCOMPARE(flex.currentVfoIndex(), 1);
        QCOMPARE(flex.m_pCat->written(), QByteArray("FT1;"));
        emit host.signalSetVfoIndex(&host, 3);
        QCOMPARE(flex.requestedVfoIndex(), 2);
        // The refused 3 is answered as well, with the index still in force, so the host can put
        // its display back.
        QCOMPARE(spy.count(), 2);
        QCOMPARE(spy.at(1).at(0).toInt(), 2);
        QCOMPARE(flex.m_pCat->written(), QByteArray("FT1;"));
    }

    void vfoRequestBeforeAnyChoiceSelectsNothing()
    {
        FakeCatHost host;
        TestFlex flex(settingsFor(model(1)));
        QVERIFY(flex.attachHost(&host));
        flex.m_pCat->clearRecords();
        emit host.signalSetVfoIndex(&host, 0);
        // Index 0 is no choice of VFO: the driver stays on VFO A and sends nothing.
        QCOMPARE(flex.currentVfoIndex(), 0);
        QCOMPARE(flex.m_pCat->written(), QByteArray());
    }

    void cwSettingsReachTheHost()
    {
        FakeCatHost host;
        TestFlex flex(
            settingsFor(QJsonObject {{"iComPort", 5}, {"bCWout", true}, {"bSWisLSB", true}, {"iCWPitch", 650}}));
        QVERIFY(flex.attachHost(&host));
        emit host.signalRXGetCatSettings();
        // The two settings switched on above show as the 1s, and 650 is the pitch.
        QCOMPARE(host.eventsWithout("state"), QStringList {"cw 1 0 1 650"});
    }

    // --- WinKey ------------------------------------------------------------

    void winKeySetupAndPot_data()
    {
        QTest::addColumn<QString>("ini");
        QTest::addColumn<bool>("potSpeed");
        QTest::addColumn<QList<QByteArray>>("initWrites");
        QTest::addColumn<QStringList>("initSent");
        QTest::addColumn<QStringList>("potSent");
        QTest::addColumn<QList<QByteArray>>("potWrites");
        // The second byte of the first write is the lowest speed, 0a for 10, the value used when
        // WinKey.ini sets none.
        QTest::newRow("pot speed, default minimum")
            << QString() << true
            << QList<QByteArray> {QByteArray::fromHex("050a14ff"), QByteArray::fromHex("0200"),
                                  QByteArray::fromHex("07")}
            << QStringList() << QStringList {"WPM 20"} << QList<QByteArray> {QByteArray::fromHex("0200")};
        // The line under [S] is sent first, as byte 00. MINWPM=15 then turns the second byte of
        // the speed command into 0f.
        QTest::newRow("set-up lines and minimum 15")
            << "[S]\n00 W64\n[Q]\n[Setup Speed Pot]\nMINWPM=15\n"
            << true
            << QList<QByteArray> {QByteArray::fromHex("00"), QByteArray::fromHex("050f14ff"),
                                  QByteArray::fromHex("0200"), QByteArray::fromHex("07")}
            << QStringList() << QStringList {"WPM 25"} << QList<QByteArray> {QByteArray::fromHex("0200")};
        // Without the pot the keyer gets no set-up writes; the speed is asked of the keyer program
        // with GWPM, and a pot byte has no effect.
        QTest::newRow("no pot speed: the keyer program is asked")
            << QString() << false << QList<QByteArray>() << QStringList {"GWPM "} << QStringList()
            << QList<QByteArray>();
    }
    void winKeySetupAndPot()
    {
        QFETCH(QString, ini);
        QFETCH(bool, potSpeed);
        QFETCH(QList<QByteArray>, initWrites);
        QFETCH(QStringList, initSent);
        QFETCH(QStringList, potSent);
        QFETCH(QList<QByteArray>, potWrites);

        QFile file(m_dirData.filePath("WinKey.ini"));
        // Truncating matters because the rows share the file, and lines from the row before would
        // otherwise be sent again.
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(ini.toLatin1());
        // Closed before the driver attaches, so the text is on disk when it is read.
        file.close();
        QUdpSocket keyer;
        // Bound first, because the driver is given this port when it is constructed.
        QVERIFY(keyer.bind(QHostAddress(QHostAddress::LocalHost), 0));
        // Waits for the datagrams a step should bring (a loaded machine may
        // deliver them late), then a little longer for any that should not.
        auto received = [&keyer](int iExpected) {
            QStringList list;
            auto take = [&] {
                while (keyer.hasPendingDatagrams()) {
                    const QJsonObject obj = fromBinary(keyer.receiveDatagram().data());
                    list << obj.value("subcommand").toString() + ' ' + obj.value("data").toVariant().toString();
                }
            };
            QElapsedTimer clock;
            clock.start();
            // With 0 expected this loop is skipped and the fixed wait below does the checking.
            while (list.size() < iExpected && clock.elapsed() < 5000) {
                QTest::qWait(10);
                take();
            }
            QTest::qWait(100);
            take();
            return list;
        };

        FakeCatHost host;
        TestFlex flex(
            settingsFor(QJsonObject {
                {"iComPort", 5}, {"bUseWinKeyPort", true}, {"iWinKeyPort", 7}, {"bUseWinKeyPotSpeed", potSpeed}}),
            keyer.localPort());
        QVERIFY(flex.attachHost(&host));
        QVERIFY(flex.m_pWinKey);
        QVERIFY(flex.processCW()->useWinKey());
        // Compared write by write, so the order and the split into commands count, not just the
        // bytes.
        QCOMPARE(flex.m_pWinKey->writes(), initWrites);
        QCOMPARE(received(initSent.size()), initSent);

        flex.m_pWinKey->clearRecords();
        // The low bits hold the pot position above the lowest speed: 8a is 80 + 0a, so 10 is added
        // to the minimum, giving 10 + 10 = 20 and 15 + 10 = 25 WPM.
        flex.m_pWinKey->feed(QByteArray::fromHex("8a"));
        QCOMPARE(received(potSent.size()), potSent);
        QCOMPARE(flex.m_pWinKey->writes(), potWrites);
    }

    void winKeyTextEchoAndPtt()
    {
        // winKeySetupAndPot leaves this file behind; it must be gone to show that attaching
        // creates it.
        QFile::remove(m_dirData.filePath("WinKey.ini"));
        FakeCatHost host;
        TestFlex flex(settingsFor(QJsonObject {{"iComPort", 5}, {"bUseWinKeyPort", true}, {"iWinKeyPort", 7}}));
        QVERIFY(flex.attachHost(&host));
        QVERIFY(QFile::exists(m_dirData.filePath("WinKey.ini"))); // created empty
        flex.m_pWinKey->clearRecords();

        QUdpSocket keyer;
        const QByteArray ba = binary(QJsonObject {{"command", "CW"}, {"subcommand", "CH"}, {"data", "1,60;3,cq test"}});
        keyer.writeDatagram(ba, QHostAddress(QHostAddress::LocalHost), flex.processCW()->inPort());
        QTRY_COMPARE(flex.m_pWinKey->written(), QByteArray("CQ TEST"));
        // In WinKey mode the keyer makes the Morse, so the 1,60 item must not raise the key line.
        QCOMPARE(flex.m_pCat->events().filter("DTR=1"), QStringList());

        // The keyer's echo and status bytes: echoes leave the pending text.
        flex.m_pWinKey->feed(QByteArray("c") + char(0xC4) + "Q");
        // The c and Q echoes take their letters out regardless of case, and C4, a status byte,
        // takes out nothing. The space stays, as it has not been echoed.
        QTRY_COMPARE(flex.processCW()->pendingWinKeyText(), QByteArray(" TEST"));

        // WinKey PTT off: the keyer's PTT command first, then the line.
        flex.m_pWinKey->clearRecords();
        flex.m_pCat->clearRecords();
        flex.slotSetPttChar(true);
        // 18 is the keyer's PTT command, with 01 for on and 00 for off; the RTS line follows along
        // with it.
        QCOMPARE(flex.m_pWinKey->written(), QByteArray::fromHex("1801"));
        QVERIFY(flex.m_pCat->rts());
        flex.m_pWinKey->clearRecords();
        flex.slotSetPttChar(false);
        QCOMPARE(flex.m_pWinKey->written(), QByteArray::fromHex("1800"));
        // Checked after the keyer's command was seen, so both ways of keying PTT are released.
        QVERIFY(!flex.m_pCat->rts());
    }

    void winKeyIniThatCannotOpen()
    {
        QFile::remove(m_dirData.filePath("WinKey.ini"));
        // A folder of that name makes opening the file fail on every system and for every user,
        // which changed permissions would not.
        QVERIFY(QDir(m_dirData.path()).mkdir("WinKey.ini"));
        FakeCatHost host;
        TestFlex flex(settingsFor(QJsonObject {{"iComPort", 5}, {"bUseWinKeyPort", true}, {"iWinKeyPort", 7}}));
        QTest::ignoreMessage(QtWarningMsg, "Couldn't open settings WinKey file.");
        // The missing file does not stop the CAT: attaching succeeds and the keyer port is opened,
        // but the link stays out of WinKey mode.
        QVERIFY(flex.attachHost(&host));
        QVERIFY(flex.m_pWinKey->isOpen());
        QVERIFY(!flex.processCW()->useWinKey());
        // Removed again, so that WinKey.ini can be a file for whatever runs next.
        QVERIFY(QDir(m_dirData.path()).rmdir("WinKey.ini"));
    }

    void modelTableLookUps()
    {
        TestFlex flex(settingsFor(model(0)));
        QCOMPARE(flex.modelId("3000 series"), 2);
        // Names are compared with their case; one that is not found gives -1, because 0 is a real
        // model.
        QCOMPARE(flex.modelId("3000 Series"), -1);
        QCOMPARE(flex.modelName(9), QString());
        QCOMPARE(flex.modelName(4), QStringLiteral("6000 series"));
        QCOMPARE(flex.modelPicture("All models (Kenwood commands)"), QStringLiteral("flex_logo_dlg.png"));
        QCOMPARE(flex.modelNames().size(), 5);
        // Five separators for five names: the last name is followed by one too, so splitting the
        // text yields an empty sixth part.
        QCOMPARE(flex.modelNamesJoined().count(';'), 5);
    }
};

QTEST_MAIN(TestRigFlexRadio)
#include "tst_rigflexradio.moc"
