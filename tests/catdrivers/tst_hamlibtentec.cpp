// Our Ten-Tec frames beside hamlib's for the same request: rigctl drives a
// scripted radio on a socat pseudo-terminal pair, our driver the same
// request over a recording port, and the frame of the operation is picked
// out of what hamlib wrote. Where the two differ by design, the difference
// is asserted.
//
// hamlib's Omni VI speaks CI-V and is not compared. JRC is checked against
// its own frames only: hamlib 4.5.4's JST-145 and JST-245 (rigctl -m 6001,
// 6002) die at open (after "H1" CR "X" CR), so there is no peer frame to
// compare with.

#include "catdrivers/tentec/rigtentec.h"

#include "driverhome.h"
#include "fakecathost.h"
#include "hamlibtools.h"
#include "hexbytes.h"
#include "recordingdriver.h"

#include <QJsonObject>
#include <QtTest>

#include <memory>

namespace {

// The scripted radio: 14.074 MHz on both VFOs, USB; the Orion's version,
// VFO, mode and filter queries. Every read hamlib makes is answered, so no
// read waits out its time-out and the time-out can be long enough for a
// loaded machine: the Argonaut ends each answer with "G" CR and takes its
// settings with "G" CR, the Jupiter refuses what the script does not know
// with "Z" CR, as the radios do.
QMap<QByteArray, QByteArray> radioAnswers(int iHamlib)
{
    QMap<QByteArray, QByteArray> map {
        {"?A\r", hex("41 00 D6 C0 90 0D")},
        {"?B\r", hex("42 00 D6 C0 90 0D")},
        {"?M\r", "M11\r"},
        {"?V\r", "Version 1.372\r"},
        {"?AF\r", "@AF14074000\r"},
        {"?BF\r", "@BF14074000\r"},
        {"?KV\r", "@KVAAA\r"},
        {"?RMM\r", "@RMM0\r"},
        {"?RMF\r", "@RMF2400\r"},
    };
    if (iHamlib == 16007) {
        map.insert("?E\r", "EVA\rG\r");
        map.insert("?A\r", hex("41 00 D6 C0 90 0D") + "G\r");
        map.insert("?B\r", hex("42 00 D6 C0 90 0D") + "G\r");
        map.insert("?O\r", hex("4F 00 0D") + "G\r");
        map.insert("?M\r", "M11\rG\r");
        map.insert("?W\r", hex("57 0F 0D") + "G\r");
        map.insert("#1\r", "G\r");
        map.insert("#0\r", "G\r");
    } else if (iHamlib == 16002) {
        map.insert("?O\r", "O0\r");
        map.insert("?W\r", hex("57 0F 0D"));
    }
    return map;
}

// hamlib's reply time-out: every read is answered, so it costs nothing when
// the answer is prompt, and a loaded machine gets a second to answer.
const QStringList kPeerTimeouts {"-C", "timeout=1000,retry=0"};

} // namespace

class TestHamlibTenTec : public QObject
{
    Q_OBJECT

private:
    DriverDataFolder m_data;

    // Every write of our driver for the request.
    QList<QByteArray> ours(int iModel, const QString &stAction)
    {
        const QString stName = m_data.cat("RigTenTec.json", "tt", {{"imodelID", iModel}, {"bPTTviaCat", true}});
        if (stName.isEmpty())
            return {"no settings file"};
        RecordingDriver<CRigTenTec> rig(stName);
        FakeCatHost host;
        if (!rig.attachHost(&host))
            return {"not attached"};
        rig.m_pCat->clearRecords();
        request(host, stAction);
        return rig.m_pCat->writes();
    }

    // The records hamlib wrote for the rigctl command.
    QList<QByteArray> theirs(int iHamlib, const QStringList &args, QString *pOut)
    {
        hamlib::PtyPair pair(m_data.path(), m_data.freshName(QStringLiteral("tt%1-").arg(iHamlib)));
        if (!pair.isValid())
            return {};
        hamlib::ScriptedResponder radio(radioAnswers(iHamlib), '\r');
        if (!radio.start(pair.radioEnd()))
            return {};
        *pOut = hamlib::rigctl(QStringList {"-m", QString::number(iHamlib), "-r", pair.rigEnd(), "-s", "9600"}
                                   + kPeerTimeouts + args,
                               30000);
        radio.stop();
        return radio.received();
    }

private slots:
    void initTestCase() { hamlib::prepare(m_data); }

    void sameFrame_data()
    {
        // hamlib's radio, its command, our model and request, and which of
        // our frames (by index) hamlib must have written as a record.
        QTest::addColumn<int>("hamlibModel");
        QTest::addColumn<QStringList>("rigctl");
        QTest::addColumn<int>("ourModel");
        QTest::addColumn<QString>("action");
        QTest::newRow("Argonaut V T 1 = Argo 516") << 16007 << QStringList {"T", "1"} << 3 << "ptt";
        QTest::newRow("Argonaut V T 0 = Argo 516") << 16007 << QStringList {"T", "0"} << 3 << "pttoff";
        QTest::newRow("Orion T 1") << 16008 << QStringList {"T", "1"} << 4 << "ptt";
        QTest::newRow("Orion T 0") << 16008 << QStringList {"T", "0"} << 4 << "pttoff";
        QTest::newRow("Orion M USB 0") << 16008 << QStringList {"M", "USB", "0"} << 4 << "mode 0";
        QTest::newRow("Orion M CW 0") << 16008 << QStringList {"M", "CW", "0"} << 4 << "mode 2";
        QTest::newRow("Orion M CWR 0") << 16008 << QStringList {"M", "CWR", "0"} << 4 << "mode 11";
        QTest::newRow("Orion M FM 0") << 16008 << QStringList {"M", "FM", "0"} << 4 << "mode 4";
    }
    void sameFrame()
    {
        QFETCH(int, hamlibModel);
        QFETCH(QStringList, rigctl);
        QFETCH(int, ourModel);
        QFETCH(QString, action);
        const QList<QByteArray> baOurs = ours(ourModel, action);
        QVERIFY(!baOurs.isEmpty());
        QString stOut;
        const QList<QByteArray> records = theirs(hamlibModel, rigctl, &stOut);
        QVERIFY2(
            records.contains(baOurs.first()),
            qPrintable(QStringLiteral("ours %1; hamlib %2; rigctl: %3")
                           .arg(hamlib::hexFrames(baOurs), hamlib::hexFrames(records), stOut.simplified().left(300))));
        if (action.startsWith("mode")) {
            // Our second Orion frame sets the sub receiver's mode; hamlib's
            // second one sets a filter.
            QCOMPARE(baOurs.size(), 2);
            QVERIFY(baOurs.at(1).startsWith("*RSM"));
            QVERIFY2(!records.contains(baOurs.at(1)), qPrintable(hamlib::hexFrames(records)));
            QVERIFY2(records.indexOf(baOurs.first()) + 1 < records.size()
                         && records.at(records.indexOf(baOurs.first()) + 1).startsWith("*RMF"),
                     qPrintable(hamlib::hexFrames(records)));
        }
    }

    void orionFrequencyDiffers()
    {
        // hamlib sets an Orion's frequency in ASCII digits; ours (as for
        // every Ten-Tec) in four raw bytes.
        const QList<QByteArray> baOurs = ours(4, "fqA 14074000");
        QCOMPARE(baOurs, QList<QByteArray> {hex("2A 41 00 D6 C0 90 0D")});
        QString stOut;
        const QList<QByteArray> records = theirs(16008, {"F", "14074000"}, &stOut);
        QVERIFY2(records.contains("*AF14074000\r"),
                 qPrintable(hamlib::hexFrames(records) + " / " + stOut.simplified()));
        QVERIFY(!records.contains(baOurs.first()));
    }

    void jupiter_data()
    {
        QTest::addColumn<QStringList>("rigctl");
        QTest::addColumn<QString>("action");
        QTest::newRow("M USB 0") << QStringList {"M", "USB", "0"} << "mode 0";
        QTest::newRow("M CW 0") << QStringList {"M", "CW", "0"} << "mode 2";
        QTest::newRow("M FM 0") << QStringList {"M", "FM", "0"} << "mode 4";
    }
    void jupiter()
    {
        // Our mode frame "*M c c" beside hamlib's: the first code byte is
        // the same; hamlib's second is the one the radio reported ("M11").
        QFETCH(QStringList, rigctl);
        QFETCH(QString, action);
        const QList<QByteArray> baOurs = ours(2, action);
        QCOMPARE(baOurs.size(), 1);
        QString stOut;
        const QList<QByteArray> records = theirs(16002, rigctl, &stOut);
        QByteArray baTheirs;
        for (const QByteArray &ba : records) {
            const int i = ba.indexOf("*M");
            if (i >= 0)
                baTheirs = ba.mid(i);
        }
        QVERIFY2(baTheirs.size() == 5, qPrintable(hamlib::hexFrames(records) + " / " + stOut.simplified().left(300)));
        QCOMPARE(baTheirs.left(3), baOurs.first().left(3));
        QCOMPARE(baTheirs.at(3), '1');
        QCOMPARE(baTheirs.at(4), '\r');
    }

    void jupiterFrequencyAndPtt()
    {
        // The frequency: the same six bytes, but hamlib sends no final CR
        // (its frame runs into the next query, here the mode read of "M USB 0"). PTT: hamlib keys a Jupiter
        // with "Q1" CR, ours has no PTT command for it.
        const QList<QByteArray> baOurs = ours(2, "fqA 14074000");
        QCOMPARE(baOurs, QList<QByteArray> {hex("2A 41 00 D6 C0 90 0D")});
        QString stOut;
        QList<QByteArray> records = theirs(16002, {"F", "14074000", "M", "USB", "0"}, &stOut);
        bool bFound = false;
        for (const QByteArray &ba : records)
            bFound = bFound || (ba.startsWith(baOurs.first().left(6)) && ba != baOurs.first());
        QVERIFY2(bFound, qPrintable(hamlib::hexFrames(records) + " / " + stOut.simplified().left(300)));
        QVERIFY(!records.contains(baOurs.first()));

        QCOMPARE(ours(2, "ptt"), QList<QByteArray>());
        records = theirs(16002, {"T", "1"}, &stOut);
        QVERIFY2(records.contains(hex("51 31 0D")), qPrintable(hamlib::hexFrames(records)));
    }
};

QTEST_MAIN(TestHamlibTenTec)
#include "tst_hamlibtentec.moc"
