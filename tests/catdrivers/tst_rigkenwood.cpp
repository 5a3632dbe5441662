// The Kenwood and Elecraft drivers over recording ports, one table for both
// where they agree and a vendor column where they differ: frequency, mode,
// VFO and PTT commands, raw commands, the poll and its guard time on a
// hand-moved clock, the reply parser, attaching and closing.

#include "catdrivers/elecraft/elecraftmodels.h"
#include "catdrivers/elecraft/rigelecraft.h"
#include "catdrivers/kenwood/kenwoodmodels.h"
#include "catdrivers/kenwood/rigkenwood.h"

#include "driverhome.h"
#include "fakecathost.h"
#include "recordingdriver.h"

#include "tests/common/messagerecorder.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QUdpSocket>
#include <QtTest>

#include <memory>

namespace {

// One driver of either library with its records.
struct SRig
{
    // Owns the driver. pPorts points to the same object seen through its recording side, so it
    // dangles once pRig is reset.
    std::unique_ptr<CKenwoodTextRig> pRig;
    RecordingPorts *pPorts = nullptr;
    RecordingPort *cat() const { return pPorts->m_pCat; }
    // The slot is called by name through the meta-object system. The direct connection runs it
    // within this call, so the writes of a tick are recorded when it returns.
    void tick() { QMetaObject::invokeMethod(pRig.get(), "slotAutoHid", Qt::DirectConnection); }
};

// Only here is the full type known, and the one pointer converts to both the driver and its
// recording side. After this the tests handle both vendors through the same two types.
template <class T> SRig makeRig(const QString &stName)
{
    auto *p = new RecordingDriver<T>(stName);
    SRig rig;
    rig.pRig.reset(p);
    rig.pPorts = p;
    return rig;
}

// The spelling matters: rigFor() builds the settings file name from it, "Rig" + "Kenwood" +
// ".json", and chooses the driver class by it.
const QStringList kVendors {"Kenwood", "Elecraft"};

} // namespace

// Vendors are covered in two ways: data functions make one row per vendor, and tests without a
// vendor column loop over them in the body. Requests are checked as bytes on the recording port,
// replies as events of the fake host.
class TestRigKenwood : public QObject
{
    Q_OBJECT

private:
    // Has to be installed before rigFor() is used, since the settings a driver loads are stored
    // through it.
    DriverDataFolder m_data;

    // A driver of the vendor under a fresh instance name whose settings
    // hold values.
    SRig rigFor(const QString &stVendor, const QJsonObject &values)
    {
        const QString stName = m_data.cat("Rig" + stVendor + ".json", "cat", values);
        // Any name other than "Kenwood" gives an Elecraft driver.
        return stVendor == "Kenwood" ? makeRig<CRigKenwood>(stName) : makeRig<CRigElecraft>(stName);
    }

    // Every test row runs for both vendors unless it names one.
    template <class F> static void forVendors(const QString &stOnly, const F &fnRow)
    {
        // An empty stOnly means both vendors. A name that is not in kVendors would match nothing
        // and silently add no row.
        for (const QString &stVendor : kVendors) {
            if (stOnly.isEmpty() || stOnly == stVendor)
                fnRow(stVendor);
        }
    }

private slots:
    // A failure here makes QtTest skip the tests, which could not load their settings.
    void initTestCase() { QVERIFY(m_data.install()); }

    // State 1 is the setting-up state that the Kenwood driver alone reports, 0 means attached and
    // 2 a port error.
    void attachStates_data()
    {
        QTest::addColumn<QString>("vendor");
        QTest::addColumn<bool>("portFails");
        QTest::addColumn<QList<int>>("states");
        QTest::newRow("Kenwood") << "Kenwood" << false << QList<int> {1, 0};
        QTest::newRow("Elecraft, no setting-up state") << "Elecraft" << false << QList<int> {0};
        QTest::newRow("Kenwood, port error") << "Kenwood" << true << QList<int> {1, 2};
        QTest::newRow("Elecraft, port error") << "Elecraft" << true << QList<int> {2};
    }
    void attachStates()
    {
        QFETCH(QString, vendor);
        QFETCH(bool, portFails);
        QFETCH(QList<int>, states);
        FakeCatHost host;
        SRig rig = rigFor(vendor, {{"imodelID", -1}});
        // Has to be set before attachHost(), which opens the port.
        rig.pPorts->m_bCatFails = portFails;
        QCOMPARE(rig.pRig->attachHost(&host), !portFails);
        QCOMPARE(host.m_listStates, states);
        // The poll timer must not run after a failed attach, as there is no port to poll.
        QCOMPARE(rig.pRig->pollTimer()->isActive(), !portFails);
        if (!portFails)
            QCOMPARE(rig.pRig->pollTimer()->interval(), 300);
        QCOMPARE(rig.pRig->settings().imodelID, -1); // left as loaded
        // Eight modes have names. Code 5 has none, which is why the "PKT has no name" row of
        // replies_data() expects an event that ends in a blank.
        QCOMPARE(rig.pRig->modeNames().size(), 8);
        QCOMPARE(rig.pRig->modeNames().value(10), QStringLiteral("FSKR"));
        QVERIFY(!rig.pRig->modeNames().contains(5));
        QCOMPARE(rig.pRig->settingsFileName(), "Rig" + vendor + ".json");
    }

    void closeIsIdempotent()
    {
        // A failed check inside the lambda leaves the lambda, not the test function, so the other
        // vendor still runs.
        forVendors(QString(), [this](const QString &stVendor) {
            FakeCatHost host;
            SRig rig = rigFor(stVendor, {{"bPTTviaCat", true}});
            QVERIFY(rig.pRig->attachHost(&host));
            // Fetched before closing, because the driver gives up its CAT port there, as hasPort()
            // shows below.
            RecordingPort *pCat = rig.cat();
            pCat->clearRecords();
            // PTT off goes out before the port closes.
            QByteArray baAtClose;
            // The bytes are copied while the port is about to close; a check after
            // closeConnection() could not tell whether RX; went out in time.
            connect(pCat, &QIODevice::aboutToClose, this, [&baAtClose, pCat] { baAtClose = pCat->written(); });
            rig.pRig->closeConnection();
            QCOMPARE(baAtClose, QByteArray("RX;"));
            QVERIFY(!rig.pRig->hasPort(CAT_PORT_CAT));
            QVERIFY(rig.pRig->isClosed());
            QVERIFY(!rig.pRig->pollTimer()->isActive());
            // The driver has let go of the host's signals, so a PTT request after closing no
            // longer reaches it.
            QCOMPARE(host.receiversOf(SIGNAL(signalSetPttOn())), 0);
            QCOMPARE(host.m_listStates.count(-1), 1);
            QCOMPARE(host.m_listStates.last(), -1);
            // Closing again and the destructor's close report nothing more.
            const QStringList events = host.m_listEvents;
            rig.pRig->closeConnection();
            // Destroys the driver while the host is still in scope, so a second -1 from the
            // destructor's close would show up in the event list.
            rig.pRig.reset();
            QCOMPARE(host.m_listEvents, events);
        });
    }

    // The replies column is fed before the action and puts the driver in the state the row needs.
    // The written column is what the action alone may send.
    void commands_data()
    {
        QTest::addColumn<QString>("vendor");
        QTest::addColumn<QJsonObject>("settings");
        QTest::addColumn<QByteArray>("replies");
        QTest::addColumn<QString>("action");
        QTest::addColumn<QByteArray>("written");
        // No settings given: PTT by CAT is off and CW is not swapped.
        const QJsonObject plain;
        const QJsonObject lsb {{"bSWisLSB", true}};
        // PTT by CAT is switched on along with the model, since without it the PTT rows would
        // write nothing at all.
        auto model = [](int iModel) { return QJsonObject {{"imodelID", iModel}, {"bPTTviaCat", true}}; };
        auto row = [](const char *pszName, const QString &stOnly, const QJsonObject &settings,
                      const QByteArray &replies, const QString &stAction, const QByteArray &written) {
            // Makes one data row per vendor and puts the vendor into its name, so that the two can
            // be told apart and run singly.
            forVendors(stOnly, [&](const QString &stVendor) {
                QTest::newRow(qPrintable(stVendor + ": " + pszName))
                    << stVendor << settings << replies << stAction << written;
            });
        };
        // Frequencies: only once the radio reported that VFO, never the
        // value just read back.
        row("VFO A 14074000", {}, plain, "FA00007074000;", "fqA 14074000", "FA00014074000;");
        // The number is padded with zeros to eleven digits, however small it is.
        row("VFO A 7 Hz", {}, plain, "FA00007074000;", "fqA 7", "FA00000000007;");
        // The largest 32-bit value, ten digits and one zero in front. It must not turn negative on
        // its way into the text.
        row("VFO A 4294967295 Hz", {}, plain, "FA00007074000;", "fqA 4294967295", "FA04294967295;");
        row("VFO B", {}, plain, "FB00014074000;", "fqB 7000000", "FB00007000000;");
        row("no VFO A before its reply", {}, plain, "", "fqA 14074000", "");
        // The two VFOs are unlocked separately: a reply for one does not allow requests for the
        // other.
        row("no VFO A after a VFO B reply", {}, plain, "FB00014074000;", "fqA 14074000", "");
        row("no VFO B after a VFO A reply", {}, plain, "FA00014074000;", "fqB 14074000", "");
        row("not the value read", {}, plain, "FA00014074000;", "fqA 14074000", "");
        // Modes, every code of the table.
        const int kDigits[31] = {2, 1, 3,  5, 4, 6, 9, 6, 9, 6,  9,  7,  3,  3,  7, 7,
                                 5, 5, -1, 4, 2, 2, 1, 1, 6, -1, -1, -1, -1, -1, -1};
        // kDigits is indexed by the mode code and holds the digit for the MD command. -1 marks a
        // code that sends nothing, here 18 and 25 to 30; code 11, for example, gives MD7;.
        for (int iCode = 0; iCode <= 30; ++iCode) {
            const QByteArray baMd = kDigits[iCode] < 0 ? QByteArray() : "MD" + QByteArray::number(kDigits[iCode]) + ';';
            row(qPrintable(QStringLiteral("mode %1").arg(iCode)), {}, plain, "", QStringLiteral("mode %1").arg(iCode),
                baMd);
        }
        // The first code past the table's 31 entries. It must be refused before the table is read.
        row("mode above 30", {}, plain, "", "mode 31", "");
        // 4294967295 is -1 in 32 bits. As a signed index it would point in front of the table.
        row("mode -1 as unsigned", {}, plain, "", "mode 4294967295", "");
        // Modes differ here from frequencies and VFOs, where a value equal to the one read back is
        // not sent again.
        row("mode just read back is sent all the same", {}, plain, "MD2;", "mode 0", "MD2;");
        // Code 2 normally gives MD3; and code 11 MD7;, so the setting exchanges the two digits.
        // Code 12 keeps the MD3; it has in the table.
        row("CW is LSB: CW", {}, lsb, "", "mode 2", "MD7;");
        row("CW is LSB: CWR", {}, lsb, "", "mode 11", "MD3;");
        row("CW is LSB: CWN unchanged", {}, lsb, "", "mode 12", "MD3;");
        // VFO: the index starts unknown, so both are sent at first.
        row("VFO A at start", {}, plain, "", "vfo 1", "FT0;");
        row("VFO B", {}, plain, "", "vfo 2", "FT1;");
        // The reply FT1; already told the driver that B is active, so there is nothing to send.
        row("VFO B while B", {}, plain, "FT1;", "vfo 2", "");
        row("VFO A after reply B", {}, plain, "FT1;", "vfo 1", "FT0;");
        row("VFO 0 before any request sends nothing", {}, plain, "", "vfo 0", "");
        row("VFO 3 sends nothing", {}, plain, "", "vfo 3", "");
        // PTT by CAT command, per model.
        for (int iModel : {-1, 0, 1})
            row(qPrintable(QStringLiteral("PTT on, model %1").arg(iModel)), "Kenwood", model(iModel), "", "ptt", "TX;");
        // Model ids belong to a vendor: 3 is the TS-480 with TX1; here but the K3 with TX0; for
        // Elecraft, and 4 is the TS-2000 with TX0; but the KX3 with a bare TX;.
        row("PTT on, TS-480", "Kenwood", model(3), "", "ptt", "TX1;");
        row("PTT on, TS-2000", "Kenwood", model(4), "", "ptt", "TX0;");
        row("PTT on, K2", "Elecraft", model(0), "", "ptt", "TX1;");
        row("PTT on, K3", "Elecraft", model(3), "", "ptt", "TX0;");
        row("PTT on, KX3", "Elecraft", model(4), "", "ptt", "TX;");
        row("PTT on, no model", "Elecraft", model(-1), "", "ptt", "TX;");
        // Switching off does not depend on the model: both vendors send RX; for all four ids
        // tried, -1 for no model included.
        for (int iModel : {-1, 0, 3, 4})
            row(qPrintable(QStringLiteral("PTT off, model %1").arg(iModel)), {}, model(iModel), "", "pttoff", "RX;");
        // bPTTviaCat is not set in plain, so no command goes out; pttAndCwByLines() checks the
        // lines that move instead.
        row("PTT by lines sends nothing", {}, plain, "", "ptt", "");
        // Raw commands: Kenwood sends them as built, Elecraft ignores them.
        row("hex 46 41 3b", "Kenwood", plain, "", "hex 46 41 3b", "FA;");
        row("hex without digits", "Kenwood", plain, "", "hex zz;", "");
        // Raw text is neither put in upper case nor stripped of its blank.
        row("text as it is", "Kenwood", plain, "", "raw fa 1;", "fa 1;");
        row("hex ignored", "Elecraft", plain, "", "hex 46 41 3b", "");
        row("text ignored", "Elecraft", plain, "", "raw FA;", "");
    }
    void commands()
    {
        QFETCH(QString, vendor);
        QFETCH(QJsonObject, settings);
        QFETCH(QByteArray, replies);
        QFETCH(QString, action);
        QFETCH(QByteArray, written);
        FakeCatHost host;
        SRig rig = rigFor(vendor, settings);
        QVERIFY(rig.pRig->attachHost(&host));
        // Has to come after attaching, which opens the port, and before the action, which may
        // depend on what was read.
        if (!replies.isEmpty())
            rig.cat()->feed(replies);
        // Clears what attaching and the replies caused, so a write seen below comes from the
        // action.
        rig.cat()->clearRecords();
        request(host, action);
        QCOMPARE(rig.cat()->written(), written);
        // written() joins all writes, so a command sent in pieces would pass the comparison above;
        // this line catches it.
        QVERIFY(rig.cat()->writes().size() <= 1); // each command in one write
    }

    void modeRequestIsReadBack()
    {
        // The mode request changes nothing of the driver's own: the next
        // poll reads it back and reports it.
        forVendors(QString(), [this](const QString &stVendor) {
            FakeCatHost host;
            SRig rig = rigFor(stVendor, {});
            QVERIFY(rig.pRig->attachHost(&host));
            request(host, "mode 0");
            // Still no mode after the request, where the JRC driver stores the mode at once. If it
            // were stored here, the reply below would be no change and the host would get no
            // event.
            QCOMPARE(rig.pRig->currentMode(), qint32(CAT_MODE_NONE));
            rig.cat()->feed("MD2;");
            QCOMPARE(host.eventsWithout("state"), QStringList {"mode 0 USB"});
        });
    }

    void sentFrequencyIsNotReportedBack()
    {
        // After a request the radio's confirmation is no news; a value of
        // its own is.
        forVendors(QString(), [this](const QString &stVendor) {
            FakeCatHost host;
            SRig rig = rigFor(stVendor, {});
            QVERIFY(rig.pRig->attachHost(&host));
            // Both VFOs have to be reported first, since the driver sends no frequency for a VFO
            // it has not heard of.
            rig.cat()->feed("FA00007074000;FB00007074000;");
            request(host, "fqA 14074000");
            request(host, "fqB 3573000");
            // The request itself updates the last frequency, before any reply. That is what makes
            // the confirmation below silent.
            QCOMPARE(rig.pRig->lastFrequencyA(), quint32(14074000));
            // The first two records repeat what was sent and cause no event. The third, 14075000,
            // differs from the 14074000 just confirmed and is reported.
            rig.cat()->feed("FA00014074000;FB00003573000;FA00014075000;");
            QCOMPARE(host.eventsWithout("state"), (QStringList {"fqA 7074000", "fqB 7074000", "fqA 14075000"}));
        });
    }

    // One chunk is one arrival at the port. The events are in the order the host got them, and the
    // rest column is what still waits in the reply buffer.
    void replies_data()
    {
        QTest::addColumn<QString>("vendor");
        QTest::addColumn<bool>("swLsb");
        QTest::addColumn<QList<QByteArray>>("chunks");
        QTest::addColumn<QStringList>("events");
        QTest::addColumn<QByteArray>("rest");
        auto row = [](const char *pszName, bool bLsb, const QList<QByteArray> &chunks, const QStringList &events,
                      const QByteArray &rest) {
            forVendors(QString(), [&](const QString &stVendor) {
                QTest::newRow(qPrintable(stVendor + ": " + pszName)) << stVendor << bLsb << chunks << events << rest;
            });
        };
        row("poll answer", false, {"FA00014074000;FB00007074000;MD2;FT0;"},
            {"fqA 14074000", "fqB 7074000", "mode 0 USB", "vfo 1"}, "");
        // The second arrival repeats all three values, so none of them is reported again.
        row("same values once", false, {"FA00014074000;FT1;MD3;", "FA00014074000;FT1;MD3;"},
            {"fqA 14074000", "vfo 2", "mode 2 CW"}, "");
        row("frequency 0 dropped", false, {"FA00000000000;FB00000000000;"}, {}, "");
        // A zero must not replace the last good frequency, whether it has eleven digits or one.
        row("frequency 0 after a real one dropped", false, {"FA00014074000;FB00007074000;", "FA00000000000;FB0;"},
            {"fqA 14074000", "fqB 7074000"}, "");
        // 99999999999 is above 4294967295. The record is dropped, since cutting it to 32 bits
        // would report a frequency the radio never sent.
        row("beyond 32 bits dropped", false, {"FA99999999999;"}, {}, "");
        row("a record over three arrivals", false, {"FA000", "1407400", "0;"}, {"fqA 14074000"}, "");
        row("without ; it waits", false, {"FA00014074000"}, {}, "FA00014074000");
        // The length is given because a QByteArray made from a C string ends at the first zero
        // byte, here at once: 1 + 14 = 15.
        row("a zero byte first", false, {QByteArray("\0FA00014074000;", 15)}, {"fqA 14074000"}, "");
        // Length 10 again counts the zero byte. The garbage goes up to its semicolon and FT1;
        // behind it is still read.
        row("a zero byte inside the garbage", false, {QByteArray("xx\0yy;FT1;", 10)}, {"vfo 2"}, "");
        // FA12a4; does not have the form of a record, so it stays in the buffer until FT1; is read
        // and takes it along. The empty rest shows that nothing of it is left.
        row("non-digits wait and go with the next record", false, {"FA12a4;", "FT1;"}, {"vfo 2"}, "");
        // The reverse of the mode table, one code per digit: 7 gives 11 and 9 gives 6. Codes 5 and
        // 6 have no name, so their events end in a blank.
        row("mode digits", false, {"MD1;MD2;MD3;MD4;MD5;MD7;MD9;"},
            {"mode 1 LSB", "mode 0 USB", "mode 2 CW", "mode 4 FM", "mode 3 AM", "mode 11 CWR", "mode 6 "}, "");
        row("PKT has no name", false, {"MD6;"}, {"mode 5 "}, "");
        // 10 must not be read as the digit 1 followed by something else.
        row("mode 0 and 8 dropped", false, {"MD0;MD8;MD10;"}, {}, "");
        // The setting swaps replies the same way as requests: CW goes out as MD7; and MD7; comes
        // back as CW.
        row("CW is LSB: 3 reads as CWR", true, {"MD3;"}, {"mode 11 CWR"}, "");
        row("CW is LSB: 7 reads as CW", true, {"MD7;"}, {"mode 2 CW"}, "");
        row("VFO 2 dropped", false, {"FT2;"}, {}, "");
        // The VFO starts as unknown, not as A. Otherwise the first FT0; would look like no change
        // and the host would not learn of it.
        row("first FT0 reported", false, {"FT0;"}, {"vfo 1"}, "");
        // XFA00014074000; contains a valid frequency record, but a code is matched from its first
        // letter, so it is not taken for FA.
        row("other codes dropped", false, {"TX0;XFA00014074000;IF1;"}, {}, "");
        // 495 + 8 = 503 bytes are over the limit, and the buffer is emptied before FT1; in it is
        // read. With 496 + 4 = 500 bytes in the next row the record still counts.
        row("501 bytes emptied with the arrival", false, {QByteArray(495, 'x'), "FT1;FA1;"}, {}, "");
        row("500 bytes kept", false, {QByteArray(496, 'x') + "FT1;"}, {"vfo 2"}, "");
    }
    void replies()
    {
        QFETCH(QString, vendor);
        QFETCH(bool, swLsb);
        QFETCH(QList<QByteArray>, chunks);
        QFETCH(QStringList, events);
        QFETCH(QByteArray, rest);
        FakeCatHost host;
        SRig rig = rigFor(vendor, {{"bSWisLSB", swLsb}});
        QVERIFY(rig.pRig->attachHost(&host));
        for (const QByteArray &ba : chunks)
            rig.cat()->feed(ba);
        QCOMPARE(host.eventsWithout("state"), events);
        // Checked after the last arrival, so it shows both that read records are taken out and
        // that an unfinished one stays.
        QCOMPARE(rig.pRig->replyBuffer(), rest);
    }

    void unsupportedRecordsAreLogged()
    {
        // Created before the records are fed, since it can collect only messages logged while it
        // exists.
        kovatest::MessageRecorder recorder;
        FakeCatHost host;
        SRig rig = rigFor("Kenwood", {});
        QVERIFY(rig.pRig->attachHost(&host));
        rig.cat()->feed("TX0;XFA00014074000;");
        // The filter leaves out other messages of the category, so the comparison covers the
        // dropped records alone.
        const QStringList log = recorder.texts("kova.catdriver").filter("unsupported:");
        QCOMPARE(log, (QStringList {"===> unsupported: TX0;", "===> unsupported: XFA00014074000;"}));
        QCOMPARE(host.eventsWithout("state"), QStringList());
    }

    void pollAndGuardTime_data()
    {
        // Steps: "+N" moves the clock N ms, "tick" is a poll-timer tick,
        // other texts are host requests or "reply <text>". The polls column
        // counts the polls written.
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<int>("polls");
        // The guard time counts from construction, so a new driver does not poll at once.
        QTest::newRow("300 ms after construction") << QStringList {"+299", "tick"} << 0;
        QTest::newRow("at 300 ms") << QStringList {"+300", "tick"} << 1;
        QTest::newRow("every tick while nothing changes")
            << QStringList {"+300", "tick", "+300", "tick", "+300", "tick"} << 3;
        // On the clock: requests at 1000 and 1200 ms, ticks at 1400, 1499 and 1500. Only the last
        // is 300 ms after the later request, so there is one poll. Counted from the first request,
        // the tick at 1400 would poll as well.
        QTest::newRow("held until 300 ms after the later of two requests") << QStringList {"reply FA00007074000;",
                                                                                           "+1000",
                                                                                           "fqA 14074000",
                                                                                           "+200",
                                                                                           "fqA 14075000",
                                                                                           "+200",
                                                                                           "tick",
                                                                                           "+99",
                                                                                           "tick",
                                                                                           "+1",
                                                                                           "tick"}
                                                                           << 1;
        // Requests and replies hold the poll differently. A requested frequency or VFO holds it
        // and a requested mode does not; of the values read back, a frequency or a mode holds it
        // and a VFO does not.
        QTest::newRow("a VFO request holds it") << QStringList {"+1000", "vfo 2", "+299", "tick", "+1", "tick"} << 1;
        QTest::newRow("a mode request does not") << QStringList {"+1000", "mode 0", "tick"} << 1;
        QTest::newRow("a frequency read back holds it")
            << QStringList {"+1000", "reply FA00014074000;", "+299", "tick", "+1", "tick"} << 1;
        QTest::newRow("a mode read back holds it")
            << QStringList {"+1000", "reply MD2;", "+299", "tick", "+1", "tick"} << 1;
        QTest::newRow("a VFO read back does not") << QStringList {"+1000", "reply FT1;", "tick"} << 1;
    }
    void pollAndGuardTime()
    {
        QFETCH(QStringList, steps);
        QFETCH(int, polls);
        forVendors(QString(), [&](const QString &stVendor) {
            FakeCatHost host;
            SRig rig = rigFor(stVendor, {});
            QVERIFY(rig.pRig->attachHost(&host));
            // The tick is passed in as a callback, so the shared step runner needs to know nothing
            // of this driver's slot.
            runSteps(
                host, *rig.pPorts, [&rig] { rig.tick(); }, steps);
            const QList<QByteArray> writes = rig.cat()->writes();
            // Only writes equal to the whole poll are counted; commands from the steps, such as
            // FT1;, are in the list as well.
            QCOMPARE(writes.count(QByteArray("FA;FB;MD;FT;")), polls);
            // A frequency command has digits between FA and the semicolon, so FA; can only come
            // from a poll, and then the whole poll must be in that write.
            for (const QByteArray &ba : writes) // the poll is one write or none
                QVERIFY2(!ba.contains("FA;") || ba == "FA;FB;MD;FT;", ba.constData());
        });
    }

    void pollWithoutPort()
    {
        forVendors(QString(), [this](const QString &stVendor) {
            SRig rig = rigFor(stVendor, {});
            // Lets the guard time pass, so that the missing port is what makes pollRig() return
            // false.
            rig.pPorts->settle();
            QVERIFY(!rig.pRig->pollRig());
        });
    }

    // The two settings of a port name one arrangement together: 0 and 0 make RTS the PTT line and
    // DTR the CW line, 1 and 1 the other way round. If they differ, neither line is keyed.
    void pttAndCwByLines_data()
    {
        QTest::addColumn<QJsonObject>("settings");
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("catLines"); // "RTS DTR"
        QTest::addColumn<QString>("pttLines");
        // With a PTT port of its own, both PTT and CW move there, and the lines of the CAT port
        // stay low.
        const QJsonObject usePttPort {{"bUsePttPort", true}, {"iComPortPtt", 6}, {"iPttRTS", 1}, {"iPttDTR", 1}};
        QTest::newRow("RTS is PTT") << QJsonObject {{"iRTS", 0}, {"iDTR", 0}} << "ptt"
                                    << "1 0"
                                    << "0 0";
        QTest::newRow("DTR is PTT") << QJsonObject {{"iRTS", 1}, {"iDTR", 1}} << "ptt"
                                    << "0 1"
                                    << "0 0";
        QTest::newRow("DTR is CW") << QJsonObject {{"iRTS", 0}, {"iDTR", 0}} << "cw"
                                   << "0 1"
                                   << "0 0";
        QTest::newRow("mixed roles key nothing") << QJsonObject {{"iRTS", 0}, {"iDTR", 1}} << "ptt"
                                                 << "0 0"
                                                 << "0 0";
        QTest::newRow("PTT port, DTR is PTT") << usePttPort << "ptt"
                                              << "0 0"
                                              << "0 1";
        QTest::newRow("PTT port, RTS is CW") << usePttPort << "cw"
                                             << "0 0"
                                             << "1 0";
    }
    void pttAndCwByLines()
    {
        QFETCH(QJsonObject, settings);
        QFETCH(QString, action);
        QFETCH(QString, catLines);
        QFETCH(QString, pttLines);
        forVendors(QString(), [&](const QString &stVendor) {
            FakeCatHost host;
            SRig rig = rigFor(stVendor, settings);
            QVERIFY(rig.pRig->attachHost(&host));
            rig.cat()->clearRecords();
            request(host, action);
            QCOMPARE(rig.cat()->lineStates(), catLines);
            // Checked in rows without a PTT port too, where its lines must stay low.
            QCOMPARE(rig.pPorts->m_pPtt->lineStates(), pttLines);
            QCOMPARE(rig.cat()->written(), QByteArray());
        });
    }

    void keyingThreadKeysPttByCommand()
    {
        // The CW process keys PTT from its own thread: the model's command
        // goes out from the driver's thread, in order, and the key line
        // moves.
        QT_WARNING_PUSH
        QT_WARNING_DISABLE_DEPRECATED
        const QByteArray baKeying =
            QJsonDocument(QJsonObject {{"command", "CW"}, {"subcommand", "CH"}, {"data", "4,1;1,40;0,10;4,0"}})
                .toBinaryData();
        // The warnings were off because toBinaryData() is deprecated in Qt 5.15. From here on
        // deprecated calls are reported again.
        QT_WARNING_POP
        forVendors(QString(), [&](const QString &stVendor) {
            FakeCatHost host;
            // Id 3 is the TS-480 for Kenwood and the K3 for Elecraft, so the two expect different
            // PTT commands below.
            SRig rig = rigFor(stVendor, {{"imodelID", 3}, {"bPTTviaCat", true}});
            QVERIFY(rig.pRig->attachHost(&host));
            rig.cat()->clearRecords();
            QUdpSocket keyer;
            // Sent over the loopback interface to the port the driver's CW process listens on, the
            // way a keying request reaches it from outside.
            keyer.writeDatagram(baKeying, QHostAddress(QHostAddress::LocalHost), rig.pRig->processCW()->inPort());
            const QByteArray baOn = stVendor == "Kenwood" ? "TX1;" : "TX0;";
            // QTRY_COMPARE runs the event loop until the values match or its time is up. A plain
            // comparison would come too early, since the write has to pass from the keying thread
            // to the driver's thread, which is this one.
            QTRY_COMPARE(rig.cat()->written(), baOn + "RX;");
            // The key line is already down again by now, so the recorded events have to prove that
            // it was up in between.
            QVERIFY(rig.cat()->events().contains("DTR=1"));
            QVERIFY(!rig.cat()->dtr());
        });
    }

    void cwSettingsReachTheHost()
    {
        forVendors(QString(), [this](const QString &stVendor) {
            FakeCatHost host;
            SRig rig = rigFor(stVendor, {{"bCWout", true}, {"bSWisLSB", true}, {"iCWPitch", 650}});
            QVERIFY(rig.pRig->attachHost(&host));
            // The host asks for the settings through its own signal, and the driver answers with
            // one event. 650 at its end is the iCWPitch from the row above, passed on unchanged.
            emit host.signalRXGetCatSettings();
            QCOMPARE(host.eventsWithout("state"), QStringList {"cw 1 0 1 650"});
        });
    }

    void modelTables()
    {
        QStringList kenwood = kenwoodModels().modelNames();
        // Sorted, so the order of the table does not matter here.
        kenwood.sort();
        QCOMPARE(kenwood, (QStringList {"All Kenwood", "TS-2000", "TS-271", "TS-480"}));
        QCOMPARE(kenwoodModels().modelId("TS-480"), 3);
        // Ids have gaps: 2 is not in the Kenwood table and 1 not in the Elecraft one. Such an id
        // gives an empty name.
        QCOMPARE(kenwoodModels().modelName(2), QString());
        QCOMPARE(kenwoodModels().modelPicture("TS-2000"), QStringLiteral("ts_2000_dlg.png"));
        QCOMPARE(kenwoodModels().modelPicture("All Kenwood"), QStringLiteral("all_kenwood.png"));
        QStringList elecraft = elecraftModels().modelNames();
        elecraft.sort();
        QCOMPARE(elecraft, (QStringList {"K2", "K3", "KX3"}));
        // The ids are what imodelID holds, and commands_data() relies on the same numbers, so
        // changing one changes the PTT command that is expected there.
        QCOMPARE(elecraftModels().modelId("KX3"), 4);
        QCOMPARE(elecraftModels().modelName(1), QString());
        QCOMPARE(elecraftModels().modelPicture("KX3"), QStringLiteral("k3x_dlg.png"));
    }
};

// The test class is defined in this .cpp, so the moc output included below must carry this file's
// name.
QTEST_MAIN(TestRigKenwood)
#include "tst_rigkenwood.moc"
