// The RTTY plug-in on the real sound path, against minimodem: the receive
// window loads Teleprint.so from the program's plug-in folder with its input
// on a PulseAudio null sink's monitor; minimodem's RTTY of a known text,
// played into the sink with paplay, shows exactly that text in the receive
// view. And the other way: text handed to the window's transmit view goes
// through the window's sound output into the sink, parec records the
// monitor, and minimodem's receiver prints exactly that text. Runs under
// tests/sound/with-pulse, which starts a private daemon.

#include "modehost/kovaudio.h"
#include "modehost/kovmode.h"
#include "modehost/moderegistry.h"
#include "modehost/sounddevice.h"
#include "modehost/sounddevices.h"
#include "platform/folders.h"
#include "platform/installregistry.h"
#include "tests/common/testdirs.h"
#include "textviews/rxview.h"
#include "textviews/rxviewtextedit.h"
#include "textviews/txview.h"

#include "tests/common/fakemainservices.h"
#include "tests/common/pulsepath.h"
#include "tests/common/rxviewpulse.h"
#include "tests/rtty/rttypeer.h"

#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>

namespace {

const QByteArray kText("CQ CQ DE DL9XYZ DL9XYZ PSE K");

} // namespace

using rxpulse::findByName;
using rxpulse::shown;

class TestRttyPulse : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void receivesMinimodem();
    void sendsToMinimodem();

private:
    QTemporaryDir m_scratch;
};

void TestRttyPulse::initTestCase()
{
    // Registered only under tests/sound/with-pulse, and its packages are
    // installed by scripts/install-deps: no daemon is a failure, not a skip.
    QVERIFY2(qgetenv("KOVA_PULSE_READY") == "1", "the private PulseAudio daemon of tests/sound/with-pulse answers");
    QVERIFY2(!rttytest::peer().isEmpty(), "minimodem is installed");
    QVERIFY(m_scratch.isValid());
    QVERIFY(pulsepath::setUpPluginHost(m_scratch, QStringLiteral("RTTY")));
}

void TestRttyPulse::receivesMinimodem()
{
    FakeMainServices main;
    SoundDevices reg;
    SoundDeviceInfo *pMonitor = findByName(reg, QStringLiteral("kova_null.monitor"), true);
    QVERIFY2(pMonitor, "the null sink's monitor is listed");
    pMonitor->sampleRate = 48000;
    CRxView view(nullptr, QStringLiteral("RTTY"));
    QVERIFY(view.mode());
    QCOMPARE(view.mode()->modeName(), QStringLiteral("RTTY"));
    SoundDevice *pDevice = reg.openDevice(*pMonitor, nullptr);
    QVERIFY(pDevice);
    view.setInputDevice(pDevice, false);
    view.setChannel(1); // the monitor's left channel
    // minimodem's RTTY is 45.45 Bd, mark 1585 Hz and space 1415 Hz here.
    view.mode()->setParameter(QStringLiteral("45.45"), KovModeParam::BaudRate);
    view.mode()->setRxFrequency(1500.0, true);

    const QString wav = m_scratch.filePath(QStringLiteral("peer.wav"));
    QVERIFY(rttytest::runPeer({QStringLiteral("--tx"), QStringLiteral("-f"), wav, QStringLiteral("-R"),
                               QStringLiteral("48000"), QStringLiteral("-M"), QStringLiteral("1585"),
                               QStringLiteral("-S"), QStringLiteral("1415"), QStringLiteral("rtty")},
                              kText + "\n\n", nullptr));
    // A second of silence first: paplay's stream start then lies before the
    // signal, not inside its lead-in tone.
    const QString padded = m_scratch.filePath(QStringLiteral("peer_padded.wav"));
    QCOMPARE(QProcess::execute(QStringLiteral("sox"),
                               {wav, padded, QStringLiteral("pad"), QStringLiteral("1"), QStringLiteral("0")}),
             0);
    // The whole file goes into the server's buffer at once (it is 7 s long):
    // with paplay's own 2 s, paplay starved of the CPU for longer left a gap
    // that the receiver rightly read as a character (" M" after the text).
    QProcess play;
    play.start(QStringLiteral("paplay"),
               {QStringLiteral("-d"), QStringLiteral("kova_null"), QStringLiteral("--latency-msec=15000"), padded});
    QVERIFY(play.waitForStarted(5000));
    QTRY_VERIFY_WITH_TIMEOUT(play.state() == QProcess::NotRunning, 30000);
    QCOMPARE(play.exitCode(), 0);
    QTRY_COMPARE_WITH_TIMEOUT(shown(view), QString::fromLatin1(kText), 5000);
    pDevice->stop(); // the registry deletes it
    view.setInputDevice(nullptr, false);
}

void TestRttyPulse::sendsToMinimodem()
{
    FakeMainServices main;
    SoundDevices reg;
    SoundDeviceInfo *pSink = findByName(reg, QStringLiteral("kova_null"), false);
    QVERIFY2(pSink, "the null sink is listed");
    pSink->sampleRate = 48000;
    CRxView view(nullptr, QStringLiteral("RTTY"));
    QVERIFY(view.mode() && view.txView());
    view.SetOutputDevice(nullptr, pSink);
    QVERIFY(view.audioOut()->isRunning());
    view.mode()->setParameter(QStringLiteral("45.45"), KovModeParam::BaudRate);
    view.mode()->setTxFrequency(1500.0, true);

    const QString recorded = m_scratch.filePath(QStringLiteral("monitor.wav"));
    QProcess rec;
    rec.start(QStringLiteral("parec"),
              {QStringLiteral("-d"), QStringLiteral("kova_null.monitor"), QStringLiteral("--rate=48000"),
               QStringLiteral("--channels=1"), QStringLiteral("--format=s16le"), QStringLiteral("--file-format=wav"),
               recorded});
    QVERIFY(rec.waitForStarted(5000));
    QTest::qWait(500);
    // A line end first and last, so the receiver frames every character.
    CTxView *pTx = view.txView();
    pTx->AddTxText(QStringLiteral(" ") + QString::fromLatin1(kText) + QStringLiteral("\n"));
    view.setModeTx(1);
    // Everything typed has gone to the mode.
    QTRY_VERIFY_WITH_TIMEOUT(pTx->pendingText().isEmpty() && !pTx->snapshot().isEmpty()
                                 && pTx->sentPos() >= pTx->snapshot().length(),
                             30000);
    QTest::qWait(1500); // the last characters and some idle after them
    view.setModeTx(0);
    QTest::qWait(300);
    ::kill(pid_t(rec.processId()), SIGINT); // parec closes its file on an interrupt
    QVERIFY(rec.waitForFinished(5000));
    QVERIFY2(QFileInfo(recorded).size() > 48000 * 2 * 3, "some seconds recorded");
    QByteArray out;
    QVERIFY(
        rttytest::runPeer({QStringLiteral("--rx"), QStringLiteral("-q"), QStringLiteral("-R"), QStringLiteral("48000"),
                           QStringLiteral("-M"), QStringLiteral("1585"), QStringLiteral("-S"), QStringLiteral("1415"),
                           QStringLiteral("-f"), recorded, QStringLiteral("rtty")},
                          QByteArray(), &out));
    QCOMPARE(QString::fromLatin1(out).simplified(), QString::fromLatin1(kText));
}

QTEST_MAIN(TestRttyPulse)
#include "tst_rttypulse.moc"
