// The model host (modelhost.h) drives the test plug-in the way a receive
// window and its transmit window do: bind in the fixed order, feed received
// blocks, let a playback thread pull transmit blocks, send commands, switch
// modes and unbind, many times over (run it under ASan to see the heap stay
// clean).

#include "modehost/kovmode.h"
#include "modehost/moderegistry.h"
#include "platform/folders.h"
#include "platform/installregistry.h"
#include "tests/common/testdirs.h"

#include "tests/modehost/modelhost.h"
#include "tests/modehost/testmodeops.h"

#include <QDir>
#include <QFile>
#include <QPointer>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <thread>

namespace {

bool pluginMapped()
{
#ifdef Q_OS_LINUX
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (maps.open(QIODevice::ReadOnly))
        return maps.readAll().contains(testdirs::testPluginDir().toUtf8());
#endif
    return false;
}

// Every sample of a transmit block is silence, the marker in front, or the
// code of a character the transmit window handed out.
bool plausibleTxBlock(const short *p, int n)
{
    if (n <= 0)
        return true;
    if (p[0] == 0)
        return std::all_of(p, p + n, [](short s) { return s == 0; });
    if (p[0] != kTestTxMarker)
        return false;
    return std::all_of(p + 1, p + n, [p, n](short s) { return n < 2 || s == p[1]; })
           && (n < 2 || p[1] == 'C' || p[1] == 'Q' || p[1] == 0xB0 || p[1] == ' ');
}

} // namespace

class TestModeHost : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void bindRunSwitchUnbind();
    void unknownModeBindsNothing();

private:
    QTemporaryDir m_scratch;
    QString m_stUserData;
};

void TestModeHost::initTestCase()
{
    QVERIFY(m_scratch.isValid());
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_scratch.filePath(QStringLiteral("config"))));
    qputenv("XDG_DATA_HOME", QFile::encodeName(m_scratch.filePath(QStringLiteral("data"))));
    m_stUserData = m_scratch.filePath(QStringLiteral("user"));
    QVERIFY(QDir().mkpath(m_stUserData));
    InstallRegistry::setValue(QStringLiteral("Kova4"), QStringLiteral("UserData"), m_stUserData);
    resetFolderCache();
    loadModePlugins(testdirs::testPluginDir());
    QVERIFY(modeRegistry().contains(QStringLiteral("RTTY")));
    QVERIFY(modeRegistry().contains(QStringLiteral("TestModeNoName")));
}

void TestModeHost::bindRunSwitchUnbind()
{
    CFakeTxView tx;
    CFakeRxView rx(&tx, testdirs::testPluginDir());
    short aBlock[256];

    for (int iCycle = 0; iCycle < 100; ++iCycle) {
        const QByteArray baCycle = QByteArray::number(iCycle);
        rx.m_bContest = iCycle % 2 == 1;
        rx.m_stReceived.clear();
        rx.m_aData.clear();
        rx.m_aEvents.clear();
        rx.m_iChecks = 0;
        rx.changeInputDevice(0, 0, 12000.0); // no mode yet: only the rate

        // Bind.
        QVERIFY2(rx.bind(QStringLiteral("RTTY")), baCycle.constData());
        QPointer<CKovMode> pFirst = rx.mode();
        QCOMPARE(pFirst->parent(), static_cast<QObject *>(&rx));
        QCOMPARE(rx.displayedMode(), QStringLiteral("TestMode-A"));
        QCOMPARE(pFirst->onCommand(TestCmd::RxRate, 0, 0, 0), 12000);
        QCOMPARE(pFirst->onCommand(TestCmd::TxRate, 0, 0, 0), 48000);
        QCOMPARE(pFirst->m_iInputDevice, -1);
        QVERIFY(pFirst->m_bShiftTxEnabled);
        QVERIFY(rx.statusBar()->findChild<QWidget *>(QStringLiteral("TestModeRx")));
        QVERIFY(tx.statusBar()->findChild<QWidget *>(QStringLiteral("TestModeTx")));
        if (iCycle > 0)
            QCOMPARE(pFirst->rxFrequency(), 1200.0); // from the settings file

        // The playback thread pulls transmit blocks the whole time.
        tx.queueText(QStringLiteral("CQ CQ") + QChar(0xB0));
        std::atomic<bool> bStop {false};
        std::atomic<int> iBlocks {0};
        std::atomic<int> iBad {0};
        struct SJoin
        {
            std::atomic<bool> &bStop;
            std::thread &thread;
            ~SJoin()
            {
                bStop = true;
                if (thread.joinable())
                    thread.join();
            }
        };
        std::thread playback;
        SJoin joiner {bStop, playback};
        playback = std::thread([&] {
            short aTx[128];
            while (!bStop.load()) {
                std::fill(std::begin(aTx), std::end(aTx), short(0x7777));
                const int n = rx.pullTx(aTx, 128);
                if (n > 0) {
                    iBlocks.fetch_add(1);
                    if (!plausibleTxBlock(aTx, n))
                        iBad.fetch_add(1);
                }
                std::this_thread::yield();
            }
        });

        // Receive.
        for (int i = 0; i < 20; ++i) {
            std::fill(std::begin(aBlock), std::end(aBlock), short(i + 1));
            rx.deliver(aBlock, 256);
        }
        QCOMPARE(rx.m_stReceived, QStringLiteral("abcdefghijklmnopqrst"));
        QCOMPARE(rx.m_iChecks, 2);
        QVERIFY(rx.m_aData.contains(qMakePair(3u, 2u))); // the check's answer
        QCOMPARE(pFirst->onCommand(TestCmd::RxSamples, 0, 0, 0), 20 * 256);

        // Commands, as the CAT side and the macros send them.
        const QByteArray baRx("RXFQ:1200");
        QCOMPARE(pFirst->onCommand(114, quint64(quintptr(baRx.constData())), 0, 0), 0);
        QCOMPARE(pFirst->rxFrequency(), 1200.0);
        QCOMPARE(rx.displayedMode(), QStringLiteral("TestMode-A")); // refreshed on change
        pFirst->onCommand(110, 600, 0, 0);
        pFirst->onCommand(113, 1, 0, 0);
        pFirst->onCommand(54, 0, 0, 0);
        QCOMPARE(pFirst->onCommand(TestCmd::CwPitch, 0, 0, 0), 600);
        rx.changeInputDevice(2, 1, 24000.0);
        QCOMPARE(pFirst->m_iInputDevice, 2);
        QCOMPARE(pFirst->m_iInputChannel, 1);
        QCOMPARE(pFirst->onCommand(TestCmd::RxRate, 0, 0, 0), 24000);

        // While transmitting the host drops received text.
        pFirst->setTxOn(true, true);
        rx.deliver(aBlock, 256);
        QCOMPARE(rx.m_stReceived.size(), 20);
        pFirst->setTxOn(false, true);
        QCOMPARE(rx.m_aEvents, QStringList({"ptt 1 0", "send 1", "ptt 0 0", "send 0"}));

        QTRY_VERIFY_WITH_TIMEOUT(iBlocks.load() >= 10, 30000);

        // Switch.
        QVERIFY(rx.SetMode(QStringLiteral("TestModeNoName")));
        QVERIFY2(pFirst.isNull(), baCycle.constData()); // destroyed by the host
        QPointer<CKovMode> pSecond = rx.mode();
        QVERIFY(pSecond);
        QCOMPARE(pSecond->objectName(), QStringLiteral("TestModeNoName"));
        QCOMPARE(rx.displayedMode(), QStringLiteral("TestModeNoName-A"));
        QCOMPARE(pSecond->m_iInputDevice, -1); // bound after the device change
        QCOMPARE(pSecond->onCommand(TestCmd::RxRate, 0, 0, 0), 24000);
        QVERIFY(!rx.statusBar()->findChild<QWidget *>(QStringLiteral("TestModeRx")));
        QVERIFY(!tx.statusBar()->findChild<QWidget *>(QStringLiteral("TestModeTx")));
        QVERIFY(tx.statusBar()->findChild<QWidget *>(QStringLiteral("TestModeNoNameTx")));
        if (rx.m_bContest) {
            QCOMPARE(pSecond->rxFrequency(), 1200.0);
            QCOMPARE(pSecond->txFrequency(), 1200.0);
        }
        QVERIFY(!rx.SetMode(QStringLiteral("TestModeNoName"))); // already bound
        QCOMPARE(rx.mode(), pSecond.data());
        QVERIFY(!rx.SetMode(QStringLiteral("NOSUCHMODE")));
        QCOMPARE(rx.mode(), pSecond.data());

        rx.m_stReceived.clear();
        rx.deliver(aBlock, 256);
        QCOMPARE(rx.m_stReceived, QStringLiteral("a"));
        const int iBefore = iBlocks.load();
        QTRY_VERIFY_WITH_TIMEOUT(iBlocks.load() > iBefore + 5, 30000);

        bStop = true;
        playback.join();
        QCOMPARE(iBad.load(), 0);

        // Unbind.
        rx.unbind();
        QVERIFY(pSecond.isNull());
        QCOMPARE(rx.mode(), nullptr);
        QVERIFY(rx.centralWidget());
        QVERIFY(!pluginMapped());
        QVERIFY(QFile::exists(m_stUserData + QStringLiteral("/TestMode.JSON")));
        QVERIFY(QFile::exists(m_stUserData + QStringLiteral("/TestModeNoName.JSON")));
        QCOMPARE(rx.pullTx(aBlock, 256), 0); // no mode: nothing to play
    }
    // The control mark stopped the repeating CQ at least once (queued to the
    // transmit window's thread).
    QTRY_VERIFY(tx.m_iStops.loadAcquire() > 0);
}

void TestModeHost::unknownModeBindsNothing()
{
    CFakeTxView tx;
    CFakeRxView rx(&tx, testdirs::testPluginDir());
    QVERIFY(!rx.bind(QStringLiteral("NODELETE"))); // not registered
    QCOMPARE(rx.mode(), nullptr);
    QVERIFY(rx.displayedMode().isEmpty());
    short aBlock[16] = {};
    QVERIFY(rx.feed(aBlock, 16));
    QCOMPARE(rx.pullTx(aBlock, 16), 0);
}

QTEST_MAIN(TestModeHost)
#include "tst_modehost.moc"
