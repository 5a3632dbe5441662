// A CAT host built apart from the driver: loads RigIcom.so from the build's
// CatDLLs folder with QLibrary, one CAT on a fake radio on a
// pseudo-terminal, driven only through the exports and the signal/slot
// connections.

#include "catlibraryloader.h"
#include "driverhome.h"
#include "fakecathost.h"
#include "fakeradio.h"

#include <QElapsedTimer>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtTest>

namespace {

QByteArray hex(const char *psz)
{
    return QByteArray::fromHex(psz);
}

} // namespace

class TestIcomHost : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dirData;
    CatLibraryLoader m_icom;
    FakeRadio m_radio;
    CatMessageWatch m_watch;

    // Waits until the frame arrives after what was received so far, and
    // gives the milliseconds it took; -1 when it did not come within 3 s.
    qint64 timeUntil(const QByteArray &baFrame)
    {
        QElapsedTimer t;
        t.start();
        const int iFrom = m_radio.m_baReceived.size();
        while (m_radio.m_baReceived.indexOf(baFrame, iFrom) < 0 && t.elapsed() < 3000)
            m_radio.drain(2);
        return m_radio.m_baReceived.indexOf(baFrame, iFrom) < 0 ? -1 : t.elapsed();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dirData.isValid());
        QVERIFY(m_radio.isValid());
        QVERIFY(prepareDriverHome(
            m_dirData.path(), {{53, m_radio.slaveName()}}, "RigIcom.json",
            {{"IC-7300 bar", {{"imodelID", 63}, {"iComPort", 53}, {"iBaudRate", 3}, {"bPTTviaCat", true}}}}));
        m_watch.startLoading({{&m_icom, "RigIcom.so"}});
    }

    void cleanupTestCase() { m_watch.stopUnloading(); }

    void cleanup() { m_watch.recorder().check(); }

    void identity()
    {
        m_icom.checkIdentity("Icom", "FullName=Transiver Icom", 67);
        const QStringList names = m_icom.modelNames();
        QVERIFY(names.contains("IC-7300") && names.contains("Other") && names.contains("575"));
    }

    void catOnPty()
    {
        FakeCatHost host;
        bool bOpen = false;
        const quint32 uId = m_icom.connectCat("IC-7300 bar", &host, &bOpen);
        QVERIFY(uId != 0 && bOpen);
        QCOMPARE(host.m_listStates, (QList<int> {1, 0}));
        QCOMPARE(m_watch.connectWarnings(), QStringList());

        // The poll: one request a tick, frequency, data mode, mode.
        QVERIFY(timeUntil(hex("FEFE94E003FD")) >= 0);
        const qint64 iDataMode = timeUntil(hex("FEFE94E01A06FD"));
        // One 200 ms tick apart; the bound leaves room for a coarse timer
        // and a tick that came late on a loaded machine.
        QVERIFY2(iDataMode >= 100, qPrintable(QString::number(iDataMode)));
        QVERIFY(timeUntil(hex("FEFE94E004FD")) >= 100);

        // Answers reach the host.
        m_radio.reply(hex("FEFEE094030040071400FD"
                          "FEFEE0940403FD"));
        QTRY_COMPARE(host.eventsWithout("state"), (QStringList {"fqA 14074000", "mode 2 CW"}));

        // The mode frame at once, the data-mode frame 25 ms after it.
        m_radio.drain();
        m_radio.m_baReceived.clear();
        QElapsedTimer t;
        t.start();
        emit host.signalOnModeChanged(6, QStringLiteral("PKTR"));
        QVERIFY(timeUntil(hex("FEFE94E00101FD")) >= 0);
        QVERIFY(timeUntil(hex("FEFE94E01A0601FD")) >= 0);
        QVERIFY(t.elapsed() >= 25);
        const QByteArray baSeen = m_radio.m_baReceived;
        QVERIFY(baSeen.indexOf(hex("FEFE94E00101FD")) < baSeen.indexOf(hex("FEFE94E01A0601FD")));

        m_radio.m_baReceived.clear();
        emit host.signalOnFqChanged_A(14075000);
        QVERIFY(timeUntil(hex("FEFE94E0000050071400FD")) >= 0);

        m_icom.exports().pfnDisconnect(uId);
        QCOMPARE(host.m_listStates, (QList<int> {1, 0, -1}));
        QVERIFY(m_radio.waitFor(hex("FEFE94E01C0000FD")));
        m_radio.drain(300);
        m_radio.m_baReceived.clear();
        m_radio.drain(400);
        QCOMPARE(m_radio.m_baReceived, QByteArray());
    }
};

QTEST_MAIN(TestIcomHost)
#include "tst_icomhost.moc"
