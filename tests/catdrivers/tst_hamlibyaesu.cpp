// Our Yaesu frames beside hamlib's for the same request: rigctl drives a
// radio on a socat pseudo-terminal pair (binary models: a recorder that
// answers nothing, with short peer timeouts; text models: a scripted radio
// answering every read hamlib makes, in the model's digit count), our driver
// the same request over a recording port, and our frame must be among those
// hamlib wrote. Known differences are asserted as differences: among them
// the passband frames hamlib writes after a mode, which our driver never
// sends (it sets the mode only and leaves the radio's filter alone).

#include "catdrivers/yaesu/rigyaesu.h"

#include "driverhome.h"
#include "fakecathost.h"
#include "hamlibtools.h"
#include "recordingdriver.h"

#include <QJsonObject>
#include <QtTest>

#include <algorithm>
#include <memory>

namespace {

class PrimedRig : public RecordingDriver<CRigYaesu>
{
public:
    using RecordingDriver<CRigYaesu>::RecordingDriver;
    void prime(quint32 uHz)
    {
        m_uLastFqA = uHz;
        m_uLastFqB = uHz;
    }
};

// Short timeouts and no retries: the recorder answers nothing, so every
// read of the peer ends at its timeout.
// Each run is bounded by twice this (a loaded machine starts rigctl
// slowly); a peer still waiting then is stopped.
constexpr int kPeerMs = 3000;

const QStringList kFastPeer {"-s", "4800", "-C", "timeout=100,retry=0,post_write_delay=0,write_delay=0"};

// For a scripted radio that answers every read: the time-out then costs
// nothing while answers are prompt, and a loaded machine gets a second to
// answer before hamlib gives up short of the command looked for.
const QStringList kAnsweredPeer {"-s", "4800", "-C", "timeout=1000,retry=0,post_write_delay=0,write_delay=0"};

} // namespace

class TestHamlibYaesu : public QObject
{
    Q_OBJECT

private:
    DriverDataFolder m_data;

    // What our driver writes for the request, the radio having reported
    // 7074000 Hz on both VFOs.
    QList<QByteArray> ours(int iModel, bool bSwap, const QString &stAction)
    {
        const QString stName =
            m_data.cat("RigYaesu.json", "cat", {{"imodelID", iModel}, {"bPTTviaCat", true}, {"bSWisLSB", bSwap}});
        if (stName.isEmpty())
            return {"no settings file"};
        PrimedRig rig(stName);
        FakeCatHost host;
        if (!rig.attachHost(&host))
            return {"not attached"};
        rig.prime(7074000);
        rig.m_pCat->clearRecords();
        request(host, stAction);
        return rig.m_pCat->writes();
    }

private slots:
    void initTestCase() { hamlib::prepare(m_data); }

    void binaryFrames_data()
    {
        QTest::addColumn<int>("hamlibModel");
        QTest::addColumn<int>("ourModel");
        QTest::addColumn<bool>("swap");
        QTest::addColumn<QStringList>("rigctl");
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("frame"); // ours, as transcribed
        QTest::addColumn<QString>("hamlibOnly"); // a known difference: hamlib's frame instead
        QTest::addColumn<QString>("hamlibAlso"); // a known difference: hamlib's frame besides ours
        struct SRadio
        {
            const char *pszName;
            int iHamlib;
            int iOurs;
        };
        const SRadio groupA[] = {{"FT-900", 1013, 4},  {"FT-920", 1014, 7},    {"FT-100", 1021, 9}, {"FT-890", 1015, 6},
                                 {"FT-840", 1011, 10}, {"FT-747GX", 1005, 20}, {"FT-600", 1039, 24}};
        const SRadio groupB[] = {{"FT-817", 1020, 8}, {"FT-847", 1001, 5}, {"FT-897", 1023, 14}, {"FT-736R", 1010, 22}};
        auto row = [](const SRadio &r, const char *pszWhat, const QStringList &args, const QString &stAction,
                      const char *pszFrame, bool bSwap = false, const char *pszHamlib = "", const char *pszAlso = "") {
            QTest::newRow(qPrintable(QStringLiteral("%1: %2").arg(r.pszName, pszWhat)))
                << r.iHamlib << r.iOurs << bSwap << args << stAction << QString(pszFrame) << QString(pszHamlib)
                << QString(pszAlso);
        };
        const SRadio mp {"FT-1000MP", 1024, 3};
        const SRadio ft857 {"FT-857", 1022, 15};
        for (const SRadio &r : groupA) {
            row(r, "F 14074000", {"F", "14074000"}, "fqA 14074000", "00 74 40 01 0A");
            row(r, "T 1", {"T", "1"}, "ptt", "00 00 00 01 0F");
            row(r, "T 0", {"T", "0"}, "pttoff", "00 00 00 00 0F");
            if (r.iHamlib != 1039)
                row(r, "M CW 0", {"M", "CW", "0"}, "mode 2", "00 00 00 02 0C");
        }
        for (const SRadio &r : groupB) {
            row(r, "F 14074000", {"F", "14074000"}, "fqA 14074000", "01 40 74 00 01");
            row(r, "T 1", {"T", "1"}, "ptt", "00 00 00 00 08");
            if (r.iHamlib == 1001)
                row(r, "T 0", {"T", "0"}, "pttoff", "00 00 00 00 88", false, "00 00 00 01 88");
            else
                row(r, "T 0", {"T", "0"}, "pttoff", "00 00 00 00 88");
            row(r, "M CW 0", {"M", "CW", "0"}, "mode 2", "02 00 00 00 07");
        }
        row(mp, "T 1", {"T", "1"}, "ptt", "00 00 00 01 0F");
        row(mp, "T 0", {"T", "0"}, "pttoff", "00 00 00 00 0F");
        row(ft857, "T 1", {"T", "1"}, "ptt", "00 00 00 00 08");
        row(ft857, "T 0", {"T", "0"}, "pttoff", "00 00 00 00 88");
        row(ft857, "M USB 0", {"M", "USB", "0"}, "mode 0", "01 00 00 00 07");
        row(ft857, "M CW 0", {"M", "CW", "0"}, "mode 2", "02 00 00 00 07");
        for (const SRadio &r : {mp, groupA[1], groupA[2], groupA[5], groupA[6]})
            row(r, "M USB 0", {"M", "USB", "0"}, "mode 0", "00 00 00 01 0C");
        // hamlib's CW on the FT-1000MP is the radio's CW-R byte: ours with
        // CW on LSB.
        row(mp, "M CW 0 = ours with CW on LSB", {"M", "CW", "0"}, "mode 2", "00 00 00 03 0C", true);
        row(groupB[0], "M PKTUSB 0 = our DIG", {"M", "PKTUSB", "0"}, "mode 25", "0A 00 00 00 07");
        // The FT-757GX takes no frequency from us; hamlib writes its
        // frequency frame.
        row({"FT-757GX", 1006, 17}, "F 14074000: hamlib only", {"F", "14074000"}, "fqA 14074000", "", false,
            "00 74 40 01 0A");
        // After the mode frame hamlib sets the passband with a frame of its
        // own (opcode 8C, the filter in byte 3); ours is the mode frame alone.
        row(groupA[1], "M CW 500: hamlib's passband frame too", {"M", "CW", "500"}, "mode 2", "00 00 00 02 0C", false,
            "", "00 00 00 02 8C");
        row(groupA[2], "M CW 500: hamlib's passband frame too", {"M", "CW", "500"}, "mode 2", "00 00 00 02 0C", false,
            "", "00 00 00 02 8C");
        row(groupA[6], "M USB 2400: hamlib's passband frame too", {"M", "USB", "2400"}, "mode 0", "00 00 00 01 0C",
            false, "", "00 00 00 00 8C");
        row(groupA[6], "M LSB 6000: hamlib's passband frame too", {"M", "LSB", "6000"}, "mode 1", "00 00 00 00 0C",
            false, "", "00 00 00 01 8C");
    }
    void binaryFrames()
    {
        QFETCH(int, hamlibModel);
        QFETCH(int, ourModel);
        QFETCH(bool, swap);
        QFETCH(QStringList, rigctl);
        QFETCH(QString, action);
        QFETCH(QString, frame);
        QFETCH(QString, hamlibOnly);
        QFETCH(QString, hamlibAlso);
        const QList<QByteArray> listOurs = ours(ourModel, swap, action);
        QCOMPARE(hamlib::hexFrames(listOurs), frame);
        QVERIFY(!listOurs.isEmpty() || !hamlibOnly.isEmpty());
        // A loaded machine can slow rigctl's open past the cut; such a run,
        // which never reached the command, is made again with more time.
        const QByteArray baWanted =
            hamlibOnly.isEmpty() ? listOurs.first() : QByteArray::fromHex(hamlibOnly.toLatin1());
        const QByteArray baAlso = QByteArray::fromHex(hamlibAlso.toLatin1());
        QString stOut;
        QList<QByteArray> frames;
        auto complete = [&] { return frames.contains(baWanted) && (baAlso.isEmpty() || frames.contains(baAlso)); };
        for (int iTry = 0; iTry < 3 && !complete(); ++iTry) {
            hamlib::PtyPair pair(m_data.path(), QStringLiteral("b%1_%2").arg(hamlibModel).arg(iTry));
            QVERIFY(pair.isValid());
            hamlib::ByteRecorder radio;
            QVERIFY(radio.start(pair.radioEnd()));
            stOut = hamlib::rigctl(QStringList {"-m", QString::number(hamlibModel), "-r", pair.rigEnd()} + kFastPeer
                                       + rigctl,
                                   (iTry == 0 ? 2 : 6 * iTry) * kPeerMs);
            radio.stop();
            frames = radio.frames();
        }
        const QString stWhat =
            QStringLiteral("hamlib wrote %1; rigctl: %2").arg(hamlib::hexFrames(frames), stOut.simplified());
        if (hamlibOnly.isEmpty()) {
            QVERIFY2(frames.contains(listOurs.first()), qPrintable(stWhat));
        } else {
            QVERIFY2(listOurs.isEmpty() || !frames.contains(listOurs.first()), qPrintable(stWhat));
            QVERIFY2(frames.contains(QByteArray::fromHex(hamlibOnly.toLatin1())), qPrintable(stWhat));
        }
        if (!baAlso.isEmpty()) {
            QVERIFY2(frames.contains(baAlso), qPrintable(stWhat));
            QVERIFY2(!listOurs.contains(baAlso), qPrintable(stWhat));
        }
    }

    void textCommands_data()
    {
        QTest::addColumn<int>("hamlibModel");
        QTest::addColumn<int>("ourModel");
        QTest::addColumn<int>("digits");
        QTest::addColumn<QStringList>("rigctl");
        QTest::addColumn<QString>("action");
        QTest::addColumn<QByteArray>("command");
        // A known difference: what hamlib writes besides our command.
        QTest::addColumn<QList<QByteArray>>("hamlibAlso");
        struct SRadio
        {
            const char *pszName;
            int iHamlib;
            int iOurs;
            int iDigits;
            // The passband records (narrow, roofing filter, width) hamlib
            // writes after setting USB with a 500 Hz passband.
            QList<QByteArray> listPassband;
        };
        const SRadio radios[] = {
            {"FT-950", 1028, 33, 8, {"NA01;", "RF03;", "SH003;"}},  {"FT-450", 1027, 32, 8, {"SH008;"}},
            {"FT-2000", 1029, 31, 8, {"NA00;", "RF03;", "SH008;"}}, {"FT-991", 1035, 35, 9, {"NA01;", "SH003;"}},
            {"FT-891", 1036, 38, 9, {"NA01;", "SH0103;"}},          {"FTDX-10", 1042, 40, 9, {"RF04;", "SH0003;"}},
            {"FTDX-101D", 1040, 39, 9, {"RF04;", "SH0003;"}}};
        for (const SRadio &r : radios) {
            auto row = [&](const char *pszWhat, const QStringList &args, const QString &stAction, const char *pszCmd,
                           const QList<QByteArray> &listAlso = {}) {
                QTest::newRow(qPrintable(QStringLiteral("%1: %2").arg(r.pszName, pszWhat)))
                    << r.iHamlib << r.iOurs << r.iDigits << args << stAction << QByteArray(pszCmd) << listAlso;
            };
            row("F 14074000", {"F", "14074000"}, "fqA 14074000", r.iDigits == 8 ? "FA14074000;" : "FA014074000;");
            row("M USB 0", {"M", "USB", "0"}, "mode 0", "MD02;");
            row("M PKTUSB 0 = our PKTR", {"M", "PKTUSB", "0"}, "mode 6", "MD0C;");
            row("T 1", {"T", "1"}, "ptt", "TX1;");
            row("T 0", {"T", "0"}, "pttoff", "TX0;");
            row("M USB 500: hamlib's passband records too", {"M", "USB", "500"}, "mode 0", "MD02;", r.listPassband);
        }
    }
    void textCommands()
    {
        QFETCH(int, hamlibModel);
        QFETCH(int, ourModel);
        QFETCH(int, digits);
        QFETCH(QStringList, rigctl);
        QFETCH(QString, action);
        QFETCH(QByteArray, command);
        QFETCH(QList<QByteArray>, hamlibAlso);
        const QList<QByteArray> listOurs = ours(ourModel, false, action);
        QCOMPARE(listOurs, QList<QByteArray> {command});
        const QByteArray baFq = QByteArray::number(7074000).rightJustified(digits, '0');
        hamlib::PtyPair pair(m_data.path(), QStringLiteral("t%1").arg(hamlibModel));
        QVERIFY(pair.isValid());
        // Every read hamlib makes on these models gets an answer, so that it
        // neither waits out its timeouts nor retries a refused read, and goes
        // on past the mode to the passband it reads and sets. An identity
        // hamlib does not know keeps it from reading model-specific menus.
        hamlib::ScriptedResponder radio({
            {"FA;", "FA" + baFq + ";"},
            {"FB;", "FB" + baFq + ";"},
            {"IF;", "IF001" + baFq + "+000000200000;"},
            {"VS;", "VS0;"},
            {"FT;", "FT0;"},
            {"ST;", "ST0;"},
            {"MD0;", "MD02;"},
            {"SH0;", "SH016;"},
            {"NA0;", "NA00;"},
            {"PS;", "PS1;"},
            {"AI;", "AI0;"},
            {"ID;", "ID0000;"},
            {"TX;", "TX0;"},
        });
        QVERIFY(radio.start(pair.radioEnd()));
        auto complete = [&] {
            const QList<QByteArray> list = radio.received();
            return list.contains(command)
                   && std::all_of(hamlibAlso.cbegin(), hamlibAlso.cend(),
                                  [&](const QByteArray &ba) { return list.contains(ba); });
        };
        // The run is cut after twice kPeerMs; on a loaded machine rigctl can
        // be cut before it wrote what is looked for: then once more with
        // more time.
        QString stOut = hamlib::rigctl(QStringList {"-m", QString::number(hamlibModel), "-r", pair.rigEnd()}
                                           + kAnsweredPeer + rigctl,
                                       2 * kPeerMs);
        if (!complete())
            stOut = hamlib::rigctl(QStringList {"-m", QString::number(hamlibModel), "-r", pair.rigEnd()} + kAnsweredPeer
                                       + rigctl,
                                   6 * kPeerMs);
        radio.stop();
        QByteArray baAll;
        for (const QByteArray &ba : radio.received())
            baAll += ba;
        const QString stWhat =
            QStringLiteral("hamlib wrote %1; rigctl: %2").arg(QString::fromLatin1(baAll), stOut.simplified());
        QVERIFY2(radio.received().contains(command), qPrintable(stWhat));
        for (const QByteArray &ba : hamlibAlso) {
            QVERIFY2(radio.received().contains(ba), qPrintable(stWhat));
            QVERIFY2(!listOurs.contains(ba), qPrintable(stWhat));
        }
    }
};

QTEST_GUILESS_MAIN(TestHamlibYaesu)
#include "tst_hamlibyaesu.moc"
