// Replies no radio sends, over recording ports: digits that are no BCD
// digits, frequencies beyond the radio, numbers too long for the host's
// 32 bits, and binary replies knocked out of step by a stray or a lost
// byte. Each bad frame is dropped and counted, one log line a burst; the
// good replies around it still arrive, and a binary reply that lost its
// alignment costs one reading, not every later one.

#include "catdrivers/icom/icommodels.h"
#include "catdrivers/icom/rigicom.h"
#include "catdrivers/tentec/rigtentec.h"
#include "catdrivers/yaesu/rigyaesu.h"

#include "platform/folders.h"
#include "platform/installregistry.h"

#include "tests/common/messagerecorder.h"

#include "fakecathost.h"
#include "recordingdriver.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

// One driver of any of the three libraries, reached through its base and
// its recording ports.
struct SRig
{
    std::unique_ptr<CCatBase> pRig;
    RecordingPorts *pPorts = nullptr;
    std::function<QByteArray()> fnBuffer;
    void tick() { QMetaObject::invokeMethod(pRig.get(), "slotAutoHid", Qt::DirectConnection); }
};

template <class TDriver> SRig makeRig(const QString &stName)
{
    auto *pDriver = new RecordingDriver<TDriver>(stName);
    SRig rig;
    rig.pRig.reset(pDriver);
    rig.pPorts = pDriver;
    rig.fnBuffer = [pDriver]() { return pDriver->replyBuffer(); };
    return rig;
}

// A CI-V frame from the radio of model iModel to the controller: FE FE E0
// <radio> then the body given in hex, then FD.
QByteArray civ(int iModel, const char *pszBody)
{
    return QByteArray::fromHex("FEFEE0") + QByteArray(1, char(civAddress(iModel))) + QByteArray::fromHex(pszBody)
           + QByteArray::fromHex("FD");
}

QByteArray hex(const char *psz)
{
    return QByteArray::fromHex(psz);
}

} // namespace

class TestCatBadFrames : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dirData;
    int m_iName = 0;

    SRig rigFor(const QString &stLibrary, int iModel, FakeCatHost *pHost)
    {
        const QString stName = QStringLiteral("bad%1").arg(++m_iName);
        const QJsonObject values {{"imodelID", iModel}, {"iComPort", 5}};
        QFile file(m_dirData.filePath("Rig" + stLibrary + ".json"));
        if (file.open(QIODevice::WriteOnly))
            file.write(QJsonDocument(QJsonObject {{"Settings", QJsonArray {QJsonObject {{stName, values}}}}}).toJson());
        file.close();
        SRig rig;
        if (stLibrary == "Icom")
            rig = makeRig<CRigIcom>(stName);
        else if (stLibrary == "TenTec")
            rig = makeRig<CRigTenTec>(stName);
        else
            rig = makeRig<CRigYaesu>(stName);
        if (!rig.pRig->attachHost(pHost))
            qWarning("attach failed");
        return rig;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dirData.isValid());
        InstallRegistry::setValue(QStringLiteral("Kova4"), QStringLiteral("UserData"), m_dirData.path());
        resetFolderCache();
    }

    // Steps: bytes the radio sends; a null array for one poll tick after
    // the guard time (and any silent gap) has passed.
    void replies_data()
    {
        QTest::addColumn<QString>("library");
        QTest::addColumn<int>("model");
        QTest::addColumn<QList<QByteArray>>("steps");
        QTest::addColumn<QStringList>("events");
        QTest::addColumn<int>("bad");
        const QByteArray poll;
        const QByteArray icom14 = civ(63, "03 00 40 07 14 00");

        QTest::newRow("Icom: a nibble above 9")
            << "Icom" << 63 << QList<QByteArray> {civ(63, "03 00 4A 07 14 00")} << QStringList() << 1;
        QTest::newRow("Icom: BCD digits, 600 MHz on an HF radio")
            << "Icom" << 63 << QList<QByteArray> {civ(63, "03 00 00 00 00 06")} << QStringList() << 1;
        QTest::newRow("Icom: 500 MHz is still a frequency")
            << "Icom" << 63 << QList<QByteArray> {civ(63, "03 00 00 00 00 05")} << QStringList {"fqA 500000000"} << 0;
        QTest::newRow("Icom: ten digits beyond 32 bits")
            << "Icom" << 42 << QList<QByteArray> {civ(42, "03 00 00 00 00 50")} << QStringList() << 1;
        QTest::newRow("Icom: four-byte form, nibble F")
            << "Icom" << 1
            << QList<QByteArray> {QByteArray::fromHex("FEFEE0") + char(civAddress(1)) + hex("03 F0 40 07 14 FD")}
            << QStringList() << 1;
        QTest::newRow("Icom: bad frames between good ones")
            << "Icom" << 63
            << QList<QByteArray> {civ(63, "03 00 4A 07 14 00") + icom14, civ(63, "03 FF FF FF FF FF"),
                                  civ(63, "03 00 40 07 07 00")}
            << QStringList {"fqA 14074000", "fqA 7074000"} << 2;
        QTest::newRow("Icom: 23 cm on an IC-9700")
            << "Icom" << 66 << QList<QByteArray> {civ(66, "03 00 00 20 96 12")} << QStringList {"fqA 1296200000"} << 0;
        QTest::newRow("Icom: 23 cm on an IC-7300")
            << "Icom" << 63 << QList<QByteArray> {civ(63, "03 00 00 20 96 12")} << QStringList() << 1;

        QTest::newRow("Ten-Tec: 4294967295 Hz")
            << "TenTec" << 6 << QList<QByteArray> {hex("41 FF FF FF FF 0D"), hex("41 00 D6 C0 90 0D")}
            << QStringList {"fqA 14074000"} << 1;
        QTest::newRow("Ten-Tec: VFO B beyond the radio")
            << "TenTec" << 6 << QList<QByteArray> {hex("42 20 00 00 00 0D")} << QStringList() << 1;

        QTest::newRow("Yaesu text: 11 digits")
            << "Yaesu" << 33 << QList<QByteArray> {"FA09999999999;FB07074000;", "FA14074000;"}
            << QStringList {"fqB 7074000", "fqA 14074000"} << 1;
        QTest::newRow("Yaesu text: 5 GHz on a 9-digit radio")
            << "Yaesu" << 35 << QList<QByteArray> {"FA5000000000;"} << QStringList() << 1;
        QTest::newRow("Yaesu binary: BCD nibble above 9")
            << "Yaesu" << 8 << QList<QByteArray> {poll, hex("01 4A 74 00 01")} << QStringList() << 1;

        // 7 012 340 Hz is 00 70 12 34 (tens, BCD), mode byte 01 USB. One
        // stray byte ahead of it: the shifted record reads 600 070 120 Hz.
        const QByteArray ft817 = hex("00 70 12 34 01");
        QTest::newRow("Yaesu binary: a stray byte costs one reading")
            << "Yaesu" << 8 << QList<QByteArray> {poll, hex("60") + ft817, poll, ft817, poll, ft817}
            << QStringList {"mode 0 USB", "fqA 7012340"} << 2;
        QTest::newRow("Yaesu binary: a truncated reply costs one reading")
            << "Yaesu" << 8 << QList<QByteArray> {poll, ft817.left(3), poll, ft817, poll, ft817}
            << QStringList {"mode 0 USB", "fqA 7012340"} << 1;
        // A reply arriving in pieces within one poll is still one reply.
        QTest::newRow("Yaesu binary: a reply in two pieces")
            << "Yaesu" << 8 << QList<QByteArray> {poll, ft817.left(2), ft817.mid(2)}
            << QStringList {"mode 0 USB", "fqA 7012340"} << 0;
    }
    void replies()
    {
        QFETCH(QString, library);
        QFETCH(int, model);
        QFETCH(QList<QByteArray>, steps);
        QFETCH(QStringList, events);
        QFETCH(int, bad);
        kovatest::MessageRecorder recorder;
        recorder.allow(QStringLiteral("bad frame dropped"));
        FakeCatHost host;
        SRig rig = rigFor(library, model, &host);
        for (const QByteArray &ba : steps) {
            if (ba.isNull()) {
                rig.pPorts->settle();
                rig.tick();
            } else {
                rig.pPorts->m_pCat->feed(ba);
            }
        }
        QCOMPARE(host.eventsWithout("state"), events);
        QCOMPARE(rig.pRig->badFrameCount(), bad);
        // A burst of bad frames is one line.
        QCOMPARE(recorder.texts("kova.catdriver").filter("bad frame dropped").size(), qMin(bad, 1));
    }
};

QTEST_GUILESS_MAIN(TestCatBadFrames)
#include "tst_catbadframes.moc"
