// Our Yaesu frames beside hamlib's for the same request: rigctl drives a
// radio on a socat pseudo-terminal pair (binary models: a recorder that
// answers nothing, with short peer timeouts; text models: a scripted radio
// answering in the model's digit count), our driver the same request over a
// recording port, and our frame must be among those hamlib wrote. Known
// differences are asserted as differences.

#include "catdrivers/yaesu/rigyaesu.h"

#include "platform/folders.h"
#include "platform/installregistry.h"

#include "fakecathost.h"
#include "hamlibtools.h"
#include "recordingdriver.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtTest>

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

QString shown(const QList<QByteArray> &list)
{
    QStringList out;
    for (const QByteArray &ba : list)
        out << QString::fromLatin1(ba.toHex(' ').toUpper());
    return out.join(" | ");
}

// Short timeouts and no retries: the recorder answers nothing, so every
// read of the peer ends at its timeout.
// Each run is bounded by twice this (a loaded machine starts rigctl
// slowly); a peer still waiting then is stopped.
constexpr int kPeerMs = 3000;

const QStringList kFastPeer {"-s", "4800", "-C", "timeout=100,retry=0,post_write_delay=0,write_delay=0"};

} // namespace

class TestHamlibYaesu : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dirData;
    int m_iName = 0;

    // What our driver writes for the request, the radio having reported
    // 7074000 Hz on both VFOs.
    QList<QByteArray> ours(int iModel, bool bSwap, const QString &stAction)
    {
        const QString stName = QStringLiteral("cat%1").arg(++m_iName);
        QFile file(m_dirData.filePath("RigYaesu.json"));
        if (!file.open(QIODevice::WriteOnly))
            return {"no settings file"};
        const QJsonObject values {{"imodelID", iModel}, {"iComPort", 5}, {"bPTTviaCat", true}, {"bSWisLSB", bSwap}};
        file.write(QJsonDocument(QJsonObject {{"Settings", QJsonArray {QJsonObject {{stName, values}}}}}).toJson());
        file.close();
        PrimedRig rig(stName);
        FakeCatHost host;
        if (!rig.attachHost(&host))
            return {"not attached"};
        rig.prime(7074000);
        rig.m_pCat->clearRecords();
        const QString stArg = stAction.section(' ', 1);
        if (stAction.startsWith("fqA"))
            emit host.signalOnFqChanged_A(stArg.toUInt());
        else if (stAction.startsWith("mode"))
            emit host.signalOnModeChanged(stArg.toUInt(), QString());
        else if (stAction == "ptt")
            emit host.signalSetPttOn();
        else if (stAction == "pttoff")
            emit host.signalSetPttOff();
        return rig.m_pCat->writes();
    }

private slots:
    void initTestCase()
    {
        if (!hamlib::toolsAvailable())
            QSKIP("hamlib's tools or socat are not installed (scripts/install-deps installs them)");
        QVERIFY(m_dirData.isValid());
        InstallRegistry::setValue(QStringLiteral("Kova4"), QStringLiteral("UserData"), m_dirData.path());
        resetFolderCache();
    }

    void binaryFrames_data()
    {
        QTest::addColumn<int>("hamlibModel");
        QTest::addColumn<int>("ourModel");
        QTest::addColumn<bool>("swap");
        QTest::addColumn<QStringList>("rigctl");
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("frame"); // ours, as transcribed
        QTest::addColumn<QString>("hamlibOnly"); // a known difference: hamlib's frame instead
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
                      const char *pszFrame, bool bSwap = false, const char *pszHamlib = "") {
            QTest::newRow(qPrintable(QStringLiteral("%1: %2").arg(r.pszName, pszWhat)))
                << r.iHamlib << r.iOurs << bSwap << args << stAction << QString(pszFrame) << QString(pszHamlib);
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
        const QList<QByteArray> listOurs = ours(ourModel, swap, action);
        QCOMPARE(shown(listOurs), frame);
        // A loaded machine can slow rigctl's open past the cut; such a run,
        // which never reached the command, is made again with more time.
        const QByteArray baWanted =
            hamlibOnly.isEmpty() ? listOurs.first() : QByteArray::fromHex(hamlibOnly.toLatin1());
        QString stOut;
        QList<QByteArray> frames;
        for (int iTry = 0; iTry < 3 && !frames.contains(baWanted); ++iTry) {
            hamlib::PtyPair pair(m_dirData.path(), QStringLiteral("b%1_%2").arg(hamlibModel).arg(iTry));
            QVERIFY(pair.isValid());
            hamlib::ByteRecorder radio;
            QVERIFY(radio.start(pair.radioEnd()));
            stOut = hamlib::rigctl(QStringList {"-m", QString::number(hamlibModel), "-r", pair.rigEnd()} + kFastPeer
                                       + rigctl,
                                   (iTry == 0 ? 2 : 6 * iTry) * kPeerMs);
            radio.stop();
            frames = radio.frames();
        }
        const QString stWhat = QStringLiteral("hamlib wrote %1; rigctl: %2").arg(shown(frames), stOut.simplified());
        if (hamlibOnly.isEmpty()) {
            QVERIFY2(frames.contains(listOurs.first()), qPrintable(stWhat));
        } else {
            QVERIFY2(!frames.contains(listOurs.first()), qPrintable(stWhat));
            QVERIFY2(frames.contains(QByteArray::fromHex(hamlibOnly.toLatin1())), qPrintable(stWhat));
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
        struct SRadio
        {
            const char *pszName;
            int iHamlib;
            int iOurs;
            int iDigits;
        };
        const SRadio radios[] = {{"FT-950", 1028, 33, 8},   {"FT-450", 1027, 32, 8}, {"FT-2000", 1029, 31, 8},
                                 {"FT-991", 1035, 35, 9},   {"FT-891", 1036, 38, 9}, {"FTDX-10", 1042, 40, 9},
                                 {"FTDX-101D", 1040, 39, 9}};
        for (const SRadio &r : radios) {
            auto row = [&](const char *pszWhat, const QStringList &args, const QString &stAction, const char *pszCmd) {
                QTest::newRow(qPrintable(QStringLiteral("%1: %2").arg(r.pszName, pszWhat)))
                    << r.iHamlib << r.iOurs << r.iDigits << args << stAction << QByteArray(pszCmd);
            };
            row("F 14074000", {"F", "14074000"}, "fqA 14074000", r.iDigits == 8 ? "FA14074000;" : "FA014074000;");
            row("M USB 0", {"M", "USB", "0"}, "mode 0", "MD02;");
            row("M PKTUSB 0 = our PKTR", {"M", "PKTUSB", "0"}, "mode 6", "MD0C;");
            row("T 1", {"T", "1"}, "ptt", "TX1;");
            row("T 0", {"T", "0"}, "pttoff", "TX0;");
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
        const QList<QByteArray> listOurs = ours(ourModel, false, action);
        QCOMPARE(listOurs, QList<QByteArray> {command});
        const QByteArray baFq = QByteArray::number(7074000).rightJustified(digits, '0');
        hamlib::PtyPair pair(m_dirData.path(), QStringLiteral("t%1").arg(hamlibModel));
        QVERIFY(pair.isValid());
        hamlib::ScriptedResponder radio({
            {"FA;", "FA" + baFq + ";"},
            {"FB;", "FB" + baFq + ";"},
            {"IF;", "IF001" + baFq + "+000000200000;"},
            {"VS;", "VS0;"},
            {"MD0;", "MD02;"},
            {"PS;", "PS1;"},
            {"AI;", "AI0;"},
        });
        QVERIFY(radio.start(pair.radioEnd()));
        // A mode set waits for width read-backs the scripted radio does not
        // answer; the run is cut after twice kPeerMs, the command already
        // written — or, on a loaded machine, not yet: then once more with
        // more time.
        QString stOut = hamlib::rigctl(
            QStringList {"-m", QString::number(hamlibModel), "-r", pair.rigEnd()} + kFastPeer + rigctl, 2 * kPeerMs);
        if (!radio.received().contains(command))
            stOut = hamlib::rigctl(QStringList {"-m", QString::number(hamlibModel), "-r", pair.rigEnd()} + kFastPeer
                                       + rigctl,
                                   6 * kPeerMs);
        radio.stop();
        QByteArray baAll;
        for (const QByteArray &ba : radio.received())
            baAll += ba;
        QVERIFY2(
            radio.received().contains(command),
            qPrintable(
                QStringLiteral("hamlib wrote %1; rigctl: %2").arg(QString::fromLatin1(baAll), stOut.simplified())));
    }
};

QTEST_GUILESS_MAIN(TestHamlibYaesu)
#include "tst_hamlibyaesu.moc"
