// A CAT host built apart from the drivers: loads RigTenTec.so and RigJrc.so
// from the build's CatDLLs folder with QLibrary, CATs on fake radios on
// pseudo-terminals, driven only through the exports and the signal/slot
// connections.

#include "catlibraryloader.h"
#include "driverhome.h"
#include "fakecathost.h"
#include "fakeradio.h"
#include "hexbytes.h"

#include <QJsonObject>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Builds one receiver answer around the digits: jrcRecord("14074000") gives I01, the byte 02,
// 140740000 and a carriage return.
QByteArray jrcRecord(const QByteArray &baDigits)
{
    return "I01" + QByteArray(1, '\x02') + baDigits + "0\r";
}

} // namespace

// Qt Test runs the private slots in the order they are declared, between initTestCase and
// cleanupTestCase, so the tests share the two loaded libraries and the three radios. Each test
// makes its own hosts and must disconnect its CATs before those hosts go out of scope.
class TestTenTecJrcHost : public QObject
{
    Q_OBJECT

private:
    // Declared first, so it is destroyed last and the folder outlives the loaders and radios
    // below.
    QTemporaryDir m_dirData;
    CatLibraryLoader m_tentec;
    CatLibraryLoader m_jrc;
    FakeRadio m_radioTenTec;
    FakeRadio m_radioJrc1;
    FakeRadio m_radioJrc2;
    CatMessageWatch m_watch;

private slots:
    void initTestCase()
    {
        QVERIFY(m_dirData.isValid());
        QVERIFY(m_radioTenTec.isValid() && m_radioJrc1.isValid() && m_radioJrc2.isValid());
        // The keys are the iComPort numbers in the settings below; they tie each named CAT to one
        // pseudo-terminal.
        const QMap<int, QString> ports {
            {61, m_radioTenTec.slaveName()}, {62, m_radioJrc1.slaveName()}, {63, m_radioJrc2.slaveName()}};
        QVERIFY(prepareDriverHome(m_dirData.path(), ports, "RigTenTec.json",
                                  {{"Omni bar", {{"imodelID", 6}, {"iComPort", 61}, {"bPTTviaCat", true}}}}));
        QVERIFY(writeDriverSettings(m_dirData.path(), "RigJrc.json",
                                    {{"JRC one", {{"imodelID", 0}, {"iComPort", 62}, {"bPTTviaCat", true}}},
                                     {"JRC two", {{"imodelID", 1}, {"iComPort", 63}}}}));
        m_watch.startLoading({{&m_tentec, "RigTenTec.so"}, {&m_jrc, "RigJrc.so"}});
    }

    void cleanupTestCase() { m_watch.stopUnloading(); }

    // Runs after every test function and every data row, so the recorder is checked per test and
    // not just at the end.
    void cleanup() { m_watch.recorder().check(); }

    void libraryIdentity_data()
    {
        QTest::addColumn<bool>("tentec");
        QTest::addColumn<QString>("shortName");
        QTest::addColumn<QStringList>("models");
        QTest::newRow("TenTec") << true << "TenTec" << QStringList {"Argo 516",  "Jupiter 538", "Omni VI 588",
                                                                    "Orion 565", "Orion II",    "RX350"};
        QTest::newRow("JRC") << false << "JRC" << QStringList {"JST-135", "JST-x45"};
    }
    void libraryIdentity()
    {
        QFETCH(bool, tentec);
        QFETCH(QString, shortName);
        QFETCH(QStringList, models);
        const CatLibraryLoader &lib = tentec ? m_tentec : m_jrc;
        lib.checkIdentity(shortName, "FullName=Transiver " + shortName, models.size());
        QCOMPARE(lib.modelNames(), models);
    }

    void tentecOnARadio()
    {
        FakeCatHost host;
        bool bOpen = false;
        const quint32 uId = m_tentec.connectCat("Omni bar", &host, &bOpen);
        QVERIFY(uId != 0 && bOpen);
        QCOMPARE(host.m_listStates, (QList<int> {1, 0}));
        QCOMPARE(m_watch.connectWarnings(), QStringList());

        // The three polls are ?A, ?B and ?M, each ended by a carriage return.
        QVERIFY(m_radioTenTec.waitFor(hex("3F 41 0D 3F 42 0D 3F 4D 0D")));
        // Frequencies are four bytes, high byte first: 00 D6 C0 90 is 14074000 and 00 6A CF C0 is
        // 7000000. In the M answer the character 3 (hex 33) is expected as mode 2.
        m_radioTenTec.reply(hex("41 00 D6 C0 90 0D 42 00 6A CF C0 0D 4D 33 00 0D"));
        QTRY_COMPARE(host.eventsWithout("state"), (QStringList {"fqA 14074000", "fqB 7000000", "mode 2 CW"}));

        // Drops the poll bytes, so the check below and its failure text cover only what arrives
        // from here on.
        m_radioTenTec.m_baReceived.clear();
        emit host.signalOnFqChanged_B(14075000);
        emit host.signalOnModeChanged(0, QString());
        emit host.signalSetPttOn();
        // The frames must follow one another in the order of the signals: *B with 00 D6 C4 78
        // (14075000), *M with 11 for mode 0, then *T with 02 00 for PTT on.
        const QByteArray baExpected = hex("2A 42 00 D6 C4 78 0D 2A 4D 31 31 0D 2A 54 02 00 0D");
        QVERIFY2(m_radioTenTec.waitFor(baExpected), m_radioTenTec.m_baReceived.toHex(' ').constData());

        m_tentec.exports().pfnDisconnect(uId);
        // Compared without waiting, so -1 has to be reported before pfnDisconnect returns.
        QCOMPARE(host.m_listStates, (QList<int> {1, 0, -1}));
        // PTT was left on above, and closing must still send the *T frame with 00 00.
        QVERIFY(m_radioTenTec.waitFor(hex("2A 54 00 00 0D")));
    }

    void twoJrcCats()
    {
        FakeCatHost host1;
        FakeCatHost host2;
        bool bOpen = false;
        quint32 u1 = m_jrc.connectCat("JRC one", &host1, &bOpen);
        QVERIFY(u1 != 0 && bOpen);
        const quint32 u2 = m_jrc.connectCat("JRC two", &host2, &bOpen);
        QVERIFY(u2 != 0 && bOpen);
        QCOMPARE(host1.m_listStates, (QList<int> {1, 0}));
        QCOMPARE(host2.m_listStates, (QList<int> {1, 0}));
        QCOMPARE(m_watch.connectWarnings(), QStringList());

        // Each radio answers every poll of its own, on its own frequency.
        for (int i = 0; i < 3; ++i) {
            m_radioJrc1.m_baReceived.clear();
            m_radioJrc2.m_baReceived.clear();
            // This model is polled with two requests in a row, the one below with the first alone.
            QVERIFY(m_radioJrc1.waitFor(hex("49 01 0D 49 0D")));
            QVERIFY(m_radioJrc2.waitFor(hex("49 01 0D")));
            m_radioJrc1.reply(jrcRecord("14074000"));
            // The digits 00707400 are expected as 7074000, ten times their value, while the first
            // radio's digits come out unchanged.
            m_radioJrc2.reply(jrcRecord("00707400"));
        }
        QTRY_COMPARE(host1.eventsWithout("state"), QStringList {"fqA 14074000"});
        QTRY_COMPARE(host2.eventsWithout("state"), QStringList {"fqA 7074000"});
        // The comparisons above pass at the first event. This extra time lets a repeated report
        // arrive, so the next two lines prove that three equal answers give one event.
        m_radioJrc1.drain(100);
        QCOMPARE(host1.eventsWithout("state"), QStringList {"fqA 14074000"});
        QCOMPARE(host2.eventsWithout("state"), QStringList {"fqA 7074000"});

        // Requests become JST-x45 frames.
        m_radioJrc1.m_baReceived.clear();
        emit host1.signalOnFqChanged_A(14075000);
        emit host1.signalSetPttOn();
        // The frequency goes out as eight digits and A between H1 and H0; X1 comes from the PTT
        // signal.
        QVERIFY2(m_radioJrc1.waitFor("H1\rF14075000A\rH0\rX1\r"), m_radioJrc1.m_baReceived.constData());

        // A new CAT on the same radio reports the frequency again.
        m_jrc.exports().pfnDisconnect(u1);
        QCOMPARE(host1.m_listStates, (QList<int> {1, 0, -1}));
        FakeCatHost host3;
        u1 = m_jrc.connectCat("JRC one", &host3, &bOpen);
        QVERIFY(u1 != 0 && bOpen);
        m_radioJrc1.m_baReceived.clear();
        QVERIFY(m_radioJrc1.waitFor(hex("49 01 0D 49 0D")));
        m_radioJrc1.reply(jrcRecord("14074000"));
        QTRY_COMPARE(host3.eventsWithout("state"), QStringList {"fqA 14074000"});

        m_jrc.exports().pfnDisconnect(u1);
        m_jrc.exports().pfnDisconnect(u2);
        // The exact list also shows that closing JRC one, twice by now, added no state to the
        // other host.
        QCOMPARE(host2.m_listStates, (QList<int> {1, 0, -1}));
    }
};

// Supplies main and runs the class. The moc include after it is needed because a Q_OBJECT class is
// defined in this source file.
QTEST_MAIN(TestTenTecJrcHost)
#include "tst_tentecjrchost.moc"
