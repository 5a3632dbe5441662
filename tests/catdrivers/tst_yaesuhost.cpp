// A CAT host built apart from the driver: loads RigYaesu.so from the build's
// CatDLLs folder with QLibrary, one CAT of the binary command set and one
// of the text set, each on a fake radio on a pseudo-terminal, driven only
// through the exports and the signal/slot connections.

#include "catlibraryloader.h"
#include "driverhome.h"
#include "fakecathost.h"
#include "fakeradio.h"

#include <QTemporaryDir>
#include <QtTest>

namespace {

QByteArray hex(const char *psz)
{
    return QByteArray::fromHex(psz);
}

} // namespace

class TestYaesuHost : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dirData;
    CatLibraryLoader m_yaesu;
    FakeRadio m_radioBinary; // FT-817
    FakeRadio m_radioText; // FT-991
    CatMessageWatch m_watch;

private slots:
    void initTestCase()
    {
        QVERIFY(m_dirData.isValid());
        QVERIFY(m_radioBinary.isValid() && m_radioText.isValid());
        QVERIFY(prepareDriverHome(
            m_dirData.path(), {{61, m_radioBinary.slaveName()}, {62, m_radioText.slaveName()}}, "RigYaesu.json",
            {{"FT-817 bar", {{"imodelID", 8}, {"iComPort", 61}, {"iBaudRate", 3}, {"bPTTviaCat", true}}},
             {"FT-991 bar", {{"imodelID", 35}, {"iComPort", 62}, {"iBaudRate", 3}, {"bPTTviaCat", true}}}}));
        m_watch.startLoading({{&m_yaesu, "RigYaesu.so"}});
    }

    void cleanupTestCase() { m_watch.stopUnloading(); }

    void cleanup() { m_watch.recorder().check(); }

    void identity()
    {
        m_yaesu.checkIdentity("Yaesu", "FullName=Transiver Yaesu", 37);
        const QStringList names = m_yaesu.modelNames();
        QVERIFY(names.contains("FTdx-101MP") && names.contains("FTdx-101D") && names.contains("FT-817"));
    }

    // Both CATs poll on their own, their radios' answers reach their own
    // host, settings go out as each command set writes them; closing one
    // leaves the other polling.
    void twoCatsOnPtys()
    {
        FakeCatHost hostBinary;
        FakeCatHost hostText;
        bool bOpen = false;
        const quint32 uBinary = m_yaesu.connectCat("FT-817 bar", &hostBinary, &bOpen);
        QVERIFY(uBinary != 0 && bOpen);
        const quint32 uText = m_yaesu.connectCat("FT-991 bar", &hostText, &bOpen);
        QVERIFY(uText != 0 && bOpen);
        QCOMPARE(hostBinary.m_listStates, (QList<int> {1, 0}));
        QCOMPARE(hostText.m_listStates, (QList<int> {1, 0}));
        QCOMPARE(m_watch.connectWarnings(), QStringList());

        // The binary poll (status request) and the text cycle.
        QVERIFY(m_radioBinary.waitFor(hex("0000000003")));
        QVERIFY(m_radioText.waitFor("FA;"));
        QVERIFY(m_radioText.waitFor("FB;"));

        m_radioBinary.reply(hex("0140740001"));
        m_radioText.reply("FA014074000;");
        QTRY_COMPARE(hostBinary.eventsWithout("state"), (QStringList {"mode 0 USB", "fqA 14074000"}));
        QTRY_COMPARE(hostText.eventsWithout("state"), QStringList {"fqA 14074000"});

        m_radioBinary.m_baReceived.clear();
        m_radioText.m_baReceived.clear();
        emit hostBinary.signalOnFqChanged_A(7074000);
        emit hostText.signalOnFqChanged_A(7074000);
        QVERIFY(m_radioBinary.waitFor(hex("0070740001")));
        QVERIFY(m_radioText.waitFor("FA007074000;"));
        emit hostBinary.signalSetPttOn();
        emit hostText.signalSetPttOn();
        QVERIFY(m_radioBinary.waitFor(hex("0000000008")));
        QVERIFY(m_radioText.waitFor("TX1;"));

        // Closing sends PTT off and reports -1 once.
        m_yaesu.exports().pfnDisconnect(uBinary);
        QCOMPARE(hostBinary.m_listStates, (QList<int> {1, 0, -1}));
        QVERIFY(m_radioBinary.waitFor(hex("0000000088")));
        m_radioBinary.drain(300);
        m_radioBinary.m_baReceived.clear();
        m_radioText.m_baReceived.clear();
        m_radioBinary.drain(400);
        QCOMPARE(m_radioBinary.m_baReceived, QByteArray());
        QVERIFY(m_radioText.waitFor("FA;"));

        m_yaesu.exports().pfnDisconnect(uText);
        QCOMPARE(hostText.m_listStates, (QList<int> {1, 0, -1}));
        QVERIFY(m_radioText.waitFor("TX0;"));
    }
};

QTEST_MAIN(TestYaesuHost)
#include "tst_yaesuhost.moc"
