// The SSB voice keyer on its whole real path: the main window's macro
// button expands "<WAVE:cq>" to the recorded message in the user's macros
// folder, the SSB receive window (SSB.so from the program's plug-in folder)
// under a spectrum window sends it through its sound output into the
// PulseAudio null sink of tests/sound/with-pulse, and parec records the
// sink's monitor. The recording holds the message's tone for the message's
// length; the end mark after it switches the radio's PTT (the CAT bar's)
// off only once the sound server has played the message.

#include "app/mainwindow.h"
#include "config/settings.h"
#include "macros/macrosmanager.h"
#include "modehost/kovmode.h"
#include "modehost/moderegistry.h"
#include "modehost/sounddevices.h"
#include "platform/folders.h"
#include "platform/scriptedprompt.h"
#include "spectrum/spectrumtitlebar.h"
#include "spectrum/spectrumwidget.h"
#include "textviews/rxview.h"
#include "textviews/rxviewdock.h"

#include "tests/common/messagerecorder.h"
#include "tests/common/peertools.h"
#include "tests/common/pulsepath.h"
#include "tests/common/rxviewpulse.h"

#include <QDockWidget>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>
#include <mutex>

namespace {

constexpr int kRate = 48000;
// The message: one second, left channel 440 Hz, right 1000 Hz, at 22050 Hz
// (so that the window's 48-kHz output converts it).
constexpr double kMessageSeconds = 1.0;

// Power of one frequency over a stretch of samples (Goertzel), per sample.
double tonePower(const qint16 *x, int n, double f)
{
    const double c = 2.0 * std::cos(2.0 * M_PI * f / kRate);
    double s1 = 0.0;
    double s2 = 0.0;
    for (int i = 0; i < n; ++i) {
        const double s = double(x[i]) + c * s1 - s2;
        s2 = s1;
        s1 = s;
    }
    return (s1 * s1 + s2 * s2 - c * s1 * s2) / (double(n) * double(n));
}

// The PTT changes the radio is given, with the time each came.
struct PttLog
{
    std::mutex lock;
    QElapsedTimer clock;
    QList<QPair<bool, qint64>> changes;
    void add(bool on)
    {
        std::lock_guard<std::mutex> guard(lock);
        changes << qMakePair(on, clock.elapsed());
    }
    QList<QPair<bool, qint64>> copy()
    {
        std::lock_guard<std::mutex> guard(lock);
        return changes;
    }
};

} // namespace

class TestSsbPulse : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void macroPlaysTheMessageThenEnds();

private:
    QTemporaryDir m_scratch;
};

void TestSsbPulse::initTestCase()
{
    QVERIFY2(qgetenv("KOVA_PULSE_READY") == "1", "the private PulseAudio daemon of tests/sound/with-pulse answers");
    QVERIFY(peer::available(QStringLiteral("parec")) && peer::available(QStringLiteral("sox")));
    QVERIFY(m_scratch.isValid());
    setSettingsFile(m_scratch.filePath(QStringLiteral("Kova4.ini")));
    QVERIFY(pulsepath::setUpPluginHost(m_scratch, QStringLiteral("SSB")));
    QVERIFY(QDir().mkpath(macrosDir()));
    QProcess sox;
    sox.start(QStringLiteral("sox"),
              {QStringLiteral("-n"), QStringLiteral("-r"), QStringLiteral("22050"), QStringLiteral("-c"),
               QStringLiteral("2"), QStringLiteral("-b"), QStringLiteral("16"), macrosDir() + QStringLiteral("/cq.wav"),
               QStringLiteral("synth"), QString::number(kMessageSeconds), QStringLiteral("sine"), QStringLiteral("440"),
               QStringLiteral("sine"), QStringLiteral("1000"), QStringLiteral("vol"), QStringLiteral("0.5")});
    QVERIFY2(sox.waitForFinished(20000) && sox.exitCode() == 0, sox.readAllStandardError().constData());
}

void TestSsbPulse::macroPlaysTheMessageThenEnds()
{
    kovatest::MessageRecorder recorder;
    recorder.allow(QStringLiteral("QSqlQuery::exec: database not open"));
    ScriptedUserPrompt prompt;
    MainWindow window;
    // The window scans its own plug-in folder; the build's is scanned after.
    loadModePlugins(testdirs::binDir("/plugins"));
    // The receive window under a spectrum window, which hands its PTT to the
    // CAT bar.
    QSettings spectrumSettings(m_scratch.filePath(QStringLiteral("spectrum.ini")), QSettings::IniFormat);
    auto *pSpectrum = window.createSpectrumDock(0, &spectrumSettings)->findChild<SpectrumWidget *>();
    QVERIFY(pSpectrum);
    // Bound to the window's CAT bar (a name it does not know: its first).
    pSpectrum->slotSWBindCatChanged(QStringLiteral("CAT"));
    QVERIFY(pSpectrum->catBar());
    QDockWidget *pDock = window.createRxView(QStringLiteral("SSB"), true, pSpectrum);
    auto *pRxDock = qobject_cast<CRxViewDock *>(pDock);
    QVERIFY(pRxDock);
    pRxDock->onVisibilityChanged(true, false);
    CRxView *pRx = pDock->findChild<CRxView *>();
    QVERIFY(pRx && pRx->mode() && pRx->txView());
    CKovMode *pMode = pRx->mode();
    QCOMPARE(pMode->modeName(), QStringLiteral("SSB"));

    SoundDevices reg;
    SoundDeviceInfo *pSink = rxpulse::findByName(reg, QStringLiteral("kova_null"), false);
    QVERIFY2(pSink, "the null sink is listed");
    pSink->sampleRate = kRate;
    pRx->SetOutputDevice(nullptr, pSink);
    QVERIFY(pRx->audioOut()->isRunning());

    QCOMPARE(pRx->spectrum(), pSpectrum);

    PttLog ptt;
    ptt.clock.start();
    CSpectrumTitleBar *pCat = pSpectrum->catBar();
    connect(pCat, &CSpectrumTitleBar::signalSetPttOn, this, [&ptt]() { ptt.add(true); });
    connect(pCat, &CSpectrumTitleBar::signalSetPttOff, this, [&ptt]() { ptt.add(false); });

    const QString stFile = m_scratch.filePath(QStringLiteral("sink.raw"));
    QProcess parec;
    parec.setStandardOutputFile(stFile);
    parec.start(QStringLiteral("parec"),
                {QStringLiteral("-d"), QStringLiteral("kova_null.monitor"), QStringLiteral("--rate=48000"),
                 QStringLiteral("--channels=1"), QStringLiteral("--format=s16le"), QStringLiteral("--raw")});
    QVERIFY(parec.waitForStarted(5000));
    // parec is recording once its file grows.
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(stFile).size() > kRate / 10, 10000);

    // A macro button: the message on a line of its own, then the end mark.
    window.macrosManager()->activeMacros()[3].m_stText = QStringLiteral("<TX><WAVE:cq>\n<RX>");
    window.slotControlBar(3);
    QTRY_VERIFY_WITH_TIMEOUT(!ptt.copy().isEmpty() && !ptt.copy().last().first, 20000);
    QTest::qWait(1000); // the output's buffer drains into the sink
    parec.terminate();
    if (!parec.waitForFinished(3000)) {
        parec.kill();
        parec.waitForFinished(1000);
    }
    pRx->SetOutputDevice(nullptr, nullptr);

    // The tone in the recording: from its first to its last sample above a
    // quarter of its amplitude (16000: half scale of 32000).
    QFile raw(stFile);
    QVERIFY(raw.open(QIODevice::ReadOnly));
    const QByteArray ba = raw.readAll();
    const auto *x = reinterpret_cast<const qint16 *>(ba.constData());
    const int n = int(ba.size() / 2);
    int first = -1;
    int last = -1;
    for (int i = 0; i < n; ++i) {
        if (std::abs(int(x[i])) > 4000) {
            if (first < 0)
                first = i;
            last = i;
        }
    }
    QVERIFY2(first >= 0, "the message reached the null sink");
    const double ms = 1000.0 * double(last - first) / kRate;
    qInfo("recorded tone: %.1f ms from %.3f s into the recording", ms, double(first) / kRate);
    QVERIFY2(std::fabs(ms - 1000.0 * kMessageSeconds) <= 30.0, qPrintable(QString::number(ms)));
    // The left channel's 440 Hz; the right channel's 1000 Hz stays out.
    const int len = last - first;
    const double p440 = tonePower(x + first, len, 440.0);
    const double p1000 = tonePower(x + first, len, 1000.0);
    QVERIFY2(p440 > 1.0e7, QByteArray::number(p440).constData());
    QVERIFY2(10.0 * std::log10(p1000 / p440) < -40.0, QByteArray::number(p1000 / p440).constData());

    // PTT: on while the message plays, off last and only after it.
    const QList<QPair<bool, qint64>> changes = ptt.copy();
    QVERIFY2(changes.size() >= 2, qPrintable(QString::number(changes.size())));
    QVERIFY(!changes.last().first);
    int lastOn = -1;
    for (int i = 0; i < changes.size(); ++i)
        if (changes.at(i).first)
            lastOn = i;
    QVERIFY(lastOn >= 0);
    for (int i = lastOn + 1; i < changes.size(); ++i)
        QVERIFY(!changes.at(i).first);
    const qint64 held = changes.at(lastOn + 1).second - changes.at(lastOn).second;
    qInfo("PTT held %lld ms from the message's start", held);
    QVERIFY2(held >= qint64(1000.0 * kMessageSeconds) - 30, qPrintable(QString::number(held)));
    QVERIFY(!pMode->isTxOn());
}

QTEST_MAIN(TestSsbPulse)
#include "tst_ssbpulse.moc"
