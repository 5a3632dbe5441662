// A CAT host built apart from the drivers: loads RigKenwood.so and
// RigElecraft.so from the build's CatDLLs folder with QLibrary, one CAT of
// each on a fake radio on a pseudo-terminal, and drives them only through
// their exports and the signal/slot connections.

#include "catlibraryloader.h"
#include "driverhome.h"
#include "fakecathost.h"
#include "fakeradio.h"

#include <QJsonObject>
#include <QTemporaryDir>
#include <QtTest>

// Runs the two driver libraries side by side in one process and checks that each serves its own
// host and radio. initTestCase writes the port map and both settings files before it starts the
// loading, and the tests then work on the shared loaders and fake radios. A CAT is opened by
// instance name, which yields a handle that the later export calls take. Data goes from a host
// signal to radio bytes, and from a radio reply back to host events.
class TestKenwoodHost : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dirData;
    CatLibraryLoader m_kenwood;
    CatLibraryLoader m_elecraft;
    FakeRadio m_radioKenwood;
    FakeRadio m_radioElecraft;
    CatMessageWatch m_watch;

private slots:
    void initTestCase()
    {
        QVERIFY(m_dirData.isValid());
        QVERIFY(m_radioKenwood.isValid() && m_radioElecraft.isValid());
        // Port numbers tie the pieces together: 51 maps to the Kenwood pseudo-terminal and is the
        // iComPort of "TS-480 bar", as 52 is for Elecraft.
        QVERIFY(prepareDriverHome(
            m_dirData.path(), {{51, m_radioKenwood.slaveName()}, {52, m_radioElecraft.slaveName()}}, "RigKenwood.json",
            {{"TS-480 bar", {{"imodelID", 3}, {"iComPort", 51}, {"iBaudRate", 3}, {"bPTTviaCat", true}}}}));
        QVERIFY(writeDriverSettings(
            m_dirData.path(), "RigElecraft.json",
            {{"K3 bar", {{"imodelID", 3}, {"iComPort", 52}, {"iBaudRate", 3}, {"bPTTviaCat", true}}}}));

        m_watch.startLoading({{&m_kenwood, "RigKenwood.so"}, {&m_elecraft, "RigElecraft.so"}});
    }

    void cleanupTestCase() { m_watch.stopUnloading(); }

    // QtTest runs this after each data row too, so libraryIdentity has the recorder checked twice.
    void cleanup() { m_watch.recorder().check(); }

    void libraryIdentity_data()
    {
        QTest::addColumn<bool>("kenwood");
        QTest::addColumn<QString>("shortName");
        QTest::addColumn<QStringList>("models");
        QTest::newRow("Kenwood") << true << "Kenwood" << QStringList {"All Kenwood", "TS-2000", "TS-271", "TS-480"};
        QTest::newRow("Elecraft") << false << "Elecraft" << QStringList {"K2", "K3", "KX3"};
    }
    void libraryIdentity()
    {
        QFETCH(bool, kenwood);
        QFETCH(QString, shortName);
        QFETCH(QStringList, models);
        const CatLibraryLoader &lib = kenwood ? m_kenwood : m_elecraft;
        lib.checkIdentity(shortName, "FullName=Transiver " + shortName, models.size());
        QVERIFY(lib.exports().pfnDoSettingsDecorated());
        // Compares whole lists, so the order of the names counts as well.
        QCOMPARE(lib.modelNames(), models);
    }

    void oneCatEach()
    {
        FakeCatHost hostK;
        FakeCatHost hostE;
        bool bOpen = false;
        const quint32 uK = m_kenwood.connectCat("TS-480 bar", &hostK, &bOpen);
        QVERIFY(uK != 0 && bOpen);
        const quint32 uE = m_elecraft.connectCat("K3 bar", &hostE, &bOpen);
        QVERIFY(uE != 0 && bOpen);
        QCOMPARE(hostK.m_listStates, (QList<int> {1, 0}));
        QCOMPARE(hostE.m_listStates, (QList<int> {0}));
        QCOMPARE(m_watch.connectWarnings(), QStringList());

        QStringList list;
        m_kenwood.exports().pfnDescription(uK, &list);
        // The first two entries are skipped; this test asserts nothing about them.
        QCOMPARE(list.mid(2), (QStringList {"DefDIG=USB", "DefCW=CW", "DefVoice=SSB"}));

        // Both poll on their own.
        QVERIFY(m_radioKenwood.waitFor("FA;FB;MD;FT;"));
        QVERIFY(m_radioElecraft.waitFor("FA;FB;MD;FT;"));

        // Replies reach each host in order.
        m_radioKenwood.reply("FA00014074000;FB00007074000;MD3;FT1;");
        m_radioElecraft.reply("FT0;MD6;FA00021074000;");
        QTRY_COMPARE(hostK.eventsWithout("state"), (QStringList {"fqA 14074000", "fqB 7074000", "mode 2 CW", "vfo 2"}));
        QTRY_COMPARE(hostE.eventsWithout("state"), (QStringList {"vfo 1", "mode 5 ", "fqA 21074000"}));

        // Requests become each vendor's commands.
        m_radioKenwood.m_baReceived.clear();
        m_radioElecraft.m_baReceived.clear();
        emit hostK.signalOnFqChanged_A(14075000);
        emit hostK.signalSetPttOn();
        // The true flag marks hex text: 46 41 3b is "FA;", the last part of the bytes expected
        // below.
        emit hostK.signalSendCatCommand("46 41 3b", true);
        QVERIFY2(m_radioKenwood.waitFor("FA00014075000;TX1;FA;"), m_radioKenwood.m_baReceived.constData());
        emit hostE.signalSendCatCommand("KY TEST;", false);
        emit hostE.signalSetPttOn();
        emit hostE.signalOnModeChanged(0, QString());
        QVERIFY2(m_radioElecraft.waitFor("TX0;MD2;"), m_radioElecraft.m_baReceived.constData());
        // KY was requested before PTT and mode, so by the time "TX0;MD2;" is in, a forwarded KY
        // would have shown up ahead of it.
        QVERIFY(!m_radioElecraft.m_baReceived.contains("KY"));

        // Closing one leaves the other polling and reporting.
        m_kenwood.exports().pfnDisconnect(uK);
        QCOMPARE(hostK.m_listStates, (QList<int> {1, 0, -1}));
        // PTT was still on from the request above, and closing has to send the radio back to
        // receive.
        QVERIFY(m_radioKenwood.waitFor("RX;"));
        // Collects late bytes before the buffer is emptied, or they would count as polling in the
        // check for silence below.
        m_radioKenwood.drain(400);
        m_radioKenwood.m_baReceived.clear();
        m_radioElecraft.m_baReceived.clear();
        QVERIFY(m_radioElecraft.waitFor("FA;FB;MD;FT;"));
        m_radioElecraft.reply("FB00003573000;");
        QTRY_COMPARE(hostE.eventsWithout("state").last(), QStringLiteral("fqB 3573000"));
        m_radioKenwood.drain(400);
        QCOMPARE(m_radioKenwood.m_baReceived, QByteArray());
        // The host outlives its connection; a request it emits now must reach no port.
        emit hostK.signalSetPttOn();
        m_radioKenwood.drain(100);
        QCOMPARE(m_radioKenwood.m_baReceived, QByteArray());

        m_elecraft.exports().pfnDisconnect(uE);
        QCOMPARE(hostE.m_listStates, (QList<int> {0, -1}));
        // Disconnecting the same handle again must not report a second -1.
        m_elecraft.exports().pfnDisconnect(uE);
        QCOMPARE(hostE.m_listStates, (QList<int> {0, -1}));
    }
};

QTEST_MAIN(TestKenwoodHost)
#include "tst_kenwoodhost.moc"
