// The PSK plug-in on the real sound path, against fldigi running live: the
// receive window loads PSK.so from the program's plug-in folder with its
// input on the PulseAudio null sink's monitor, fldigi transmits a known
// text into the sink and the receive view shows it; and the other way, text
// handed to the window's transmit view goes through the window's sound
// output into the sink, where fldigi (capturing the monitor) prints it.
// parec records what the sink carried, for a look when a row fails. Runs
// under tests/common/with-fldigi.

#include "modehost/kovaudio.h"
#include "modehost/kovmode.h"
#include "modehost/moderegistry.h"
#include "modehost/sounddevice.h"
#include "modehost/sounddevices.h"
#include "platform/folders.h"
#include "platform/installregistry.h"
#include "textviews/rxview.h"
#include "textviews/rxviewtextedit.h"
#include "textviews/txview.h"

#include "tests/common/fakemainservices.h"
#include "tests/common/fldigipeer.h"
#include "tests/common/pulsepath.h"
#include "tests/common/rxviewpulse.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QtTest>

namespace {

using rxpulse::findByName;
using rxpulse::shown;

const QByteArray kText("CQ CQ de DL9XYZ DL9XYZ: 599 5NN, QTH Berlin? pse K");

} // namespace

class TestPskPulse : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void receivesFldigi_data();
    void receivesFldigi();
    void sendsToFldigi_data();
    void sendsToFldigi();

private:
    void rows();
    QTemporaryDir m_scratch;
    fldigipeer::Peer m_peer;
};

void TestPskPulse::initTestCase()
{
    QVERIFY(m_scratch.isValid());
    QVERIFY(pulsepath::setUpPluginHost(m_scratch, QStringLiteral("PSK")));
    QVERIFY2(m_peer.start(), qPrintable(m_peer.error()));
}

void TestPskPulse::cleanupTestCase()
{
    m_peer.stop();
}

void TestPskPulse::rows()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("baud");
    QTest::newRow("PSK31") << "BPSK31"
                           << "31.25";
    QTest::newRow("PSK63") << "BPSK63"
                           << "62.5";
    QTest::newRow("PSK125") << "BPSK125"
                            << "125";
}

void TestPskPulse::receivesFldigi_data()
{
    rows();
}

void TestPskPulse::receivesFldigi()
{
    QFETCH(QString, mode);
    QFETCH(QString, baud);
    FakeMainServices main;
    SoundDevices reg;
    SoundDeviceInfo *pMonitor = findByName(reg, QStringLiteral("kova_null.monitor"), true);
    QVERIFY2(pMonitor, "the null sink's monitor is listed");
    pMonitor->sampleRate = 48000;
    CRxView view(nullptr, QStringLiteral("PSK"));
    QVERIFY(view.mode());
    QCOMPARE(view.mode()->modeName(), QStringLiteral("PSK"));
    view.show();
    SoundDevice *pDevice = reg.openDevice(*pMonitor, nullptr);
    QVERIFY(pDevice);
    view.setInputDevice(pDevice, false);
    view.setChannel(1);
    view.mode()->setParameter(baud, KovModeParam::BaudRate);
    view.mode()->setRxFrequency(1500.0, true);
    QVERIFY2(m_peer.setup(mode, 1500), qPrintable(m_peer.error()));
    QVERIFY2(m_peer.startRecording(12000), qPrintable(m_peer.error()));
    // The live capture on a loaded machine may drop a block now and then,
    // which costs a character: a second transmission then has to be exact.
    bool exact = false;
    for (int attempt = 0; attempt < 2 && !exact; ++attempt) {
        QVERIFY2(m_peer.transmit(QString::fromLatin1(kText), 120000), qPrintable(m_peer.error()));
        QElapsedTimer wait;
        wait.start();
        while (!(exact = shown(view).contains(QString::fromLatin1(kText))) && wait.elapsed() < 5000)
            QTest::qWait(100);
        if (!exact)
            qInfo() << "attempt" << attempt + 1 << "showed" << shown(view);
    }
    QVERIFY2(exact, qPrintable(shown(view) + QStringLiteral(" | rx ") + QString::number(view.mode()->rxFrequency())));
    QVERIFY(m_peer.stopRecording().size() > 12000 * 2);
    pDevice->stop(); // the registry deletes it
    view.setInputDevice(nullptr, false);
}

void TestPskPulse::sendsToFldigi_data()
{
    rows();
}

void TestPskPulse::sendsToFldigi()
{
    QFETCH(QString, mode);
    QFETCH(QString, baud);
    FakeMainServices main;
    SoundDevices reg;
    SoundDeviceInfo *pSink = findByName(reg, QStringLiteral("kova_null"), false);
    QVERIFY2(pSink, "the null sink is listed");
    pSink->sampleRate = 48000;
    CRxView view(nullptr, QStringLiteral("PSK"));
    QVERIFY(view.mode() && view.txView());
    view.show();
    view.SetOutputDevice(nullptr, pSink);
    QVERIFY(view.audioOut()->isRunning());
    view.mode()->setParameter(baud, KovModeParam::BaudRate);
    view.mode()->setTxFrequency(1500.0, true);
    QVERIFY2(m_peer.setup(mode, 1500), qPrintable(m_peer.error()));
    m_peer.received();
    CTxView *pTx = view.txView();
    pTx->AddTxText(QString::fromLatin1(kText) + QStringLiteral("\n"));
    view.setModeTx(1);
    QTRY_VERIFY_WITH_TIMEOUT(pTx->pendingText().isEmpty() && !pTx->snapshot().isEmpty()
                                 && pTx->sentPos() >= pTx->snapshot().length(),
                             60000);
    QTest::qWait(1500); // the last characters and some idle after them
    view.setModeTx(0);
    QByteArray got;
    QTRY_VERIFY2_WITH_TIMEOUT((got += m_peer.received()).contains(kText), got.constData(), 5000);
}

QTEST_MAIN(TestPskPulse)
#include "tst_pskpulse.moc"
