// MFSK16 against fldigi, an independent MFSK16 modem, on the real sound
// path: a receive window loads MFSK.so from the program's plug-in folder
// with its input on the PulseAudio null sink's monitor and its output on
// the sink. fldigi's transmission is shown by the window live, and again
// when its recording is played back into the sink with white noise at
// -6 dB S/N in 3 kHz; the window's own transmission, ended by the transmit
// text's end mark, is printed by fldigi live and again from its recording
// with that noise. Both recordings must hold 16 tones 15.625 Hz apart
// centred on 1500 Hz. Runs under tests/common/with-fldigi; a missing
// fldigi fails the test.

#include "bench/audionoise.h"
#include "modehost/kovmode.h"
#include "modehost/sounddevice.h"
#include "modehost/sounddevices.h"
#include "textviews/rxview.h"
#include "textviews/txview.h"

#include "tests/common/fakemainservices.h"
#include "tests/common/fldigipeer.h"
#include "tests/common/pulsepath.h"
#include "tests/common/rxviewpulse.h"
#include "tests/rtty/rttypeer.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>
#include <cstring>

namespace {

using rxpulse::findByName;
using rxpulse::shown;

// First and last characters are letters, so that a lost one shows.
const QByteArray kText("CQ CQ DE K1ABC K1ABC: 599 5NN, QTH Berlin? 73 PSE K");
const double kRecordRate = 12000.0;
const double kCentre = 1500.0;
const double kSpacing = 15.625;
const double kSnr = -6.0;

std::vector<int16_t> samples(const QByteArray &raw)
{
    std::vector<int16_t> out(size_t(raw.size() / 2));
    std::memcpy(out.data(), raw.constData(), out.size() * 2);
    return out;
}

double goertzel(const std::vector<int16_t> &audio, double f, double rate)
{
    const double c = 2.0 * std::cos(2.0 * M_PI * f / rate);
    double s1 = 0.0, s2 = 0.0;
    for (int16_t x : audio) {
        const double s0 = x + c * s1 - s2;
        s2 = s1;
        s1 = s0;
    }
    return s1 * s1 + s2 * s2 - c * s1 * s2;
}

// Energy of the recording in slots one tone spacing wide around the tone
// positions -2..17 of an MFSK16 signal centred on kCentre (tone k at
// kCentre + (k - 7.5) spacings), as fractions of their sum. The slots are
// sampled on a 1.25 Hz grid.
std::vector<double> toneSlots(const std::vector<int16_t> &audio)
{
    std::vector<double> energy(20, 0.0);
    double total = 0.0;
    for (int k = -2; k <= 17; ++k) {
        const double centre = kCentre + (k - 7.5) * kSpacing;
        for (double f = centre - kSpacing / 2; f < centre + kSpacing / 2 - 0.01; f += 1.25) {
            const double e = goertzel(audio, f, kRecordRate);
            energy[size_t(k + 2)] += e;
            total += e;
        }
    }
    for (double &s : energy)
        s /= std::max(total, 1e-9);
    return energy;
}

// The lowest tone and the highest carry energy, the slots beside the
// signal little (the keying's sidebands) and those two spacings out next
// to none: the 16 tones lie at 1500 +- 117.19 Hz.
QString tonesProblem(const std::vector<int16_t> &audio)
{
    const std::vector<double> s = toneSlots(audio);
    QString table;
    for (size_t i = 0; i < s.size(); ++i)
        table += QStringLiteral(" %1:%2").arg(int(i) - 2).arg(s[i] * 100.0, 0, 'f', 1);
    qInfo().noquote() << "tone slots -2..17 in %:" << table;
    if (s[2] < 0.005 || s[17] < 0.005 || s[1] > 0.03 || s[18] > 0.03 || s[0] > 0.005 || s[19] > 0.005)
        return QStringLiteral("tone slots in %:") + table;
    return QString();
}

} // namespace

class TestMfskPulse : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void receivesFldigi();
    void sendsToFldigi();

private:
    // The recording with noise at kSnr, played into the null sink.
    bool playNoisy(const std::vector<int16_t> &recording, unsigned seed, const QString &name);
    QTemporaryDir m_scratch;
    fldigipeer::Peer m_peer;
};

void TestMfskPulse::initTestCase()
{
    QVERIFY(m_scratch.isValid());
    QVERIFY(pulsepath::setUpPluginHost(m_scratch, QStringLiteral("MFSK")));
    QVERIFY2(m_peer.start(), qPrintable(m_peer.error()));
}

void TestMfskPulse::cleanupTestCase()
{
    m_peer.stop();
}

bool TestMfskPulse::playNoisy(const std::vector<int16_t> &recording, unsigned seed, const QString &name)
{
    // Down to an RMS of 1000 first, so that the noise does not clip.
    std::vector<int16_t> noisy = recording;
    const double scale = 1000.0 / std::sqrt(std::max(1.0, audionoise::signalPower(recording)));
    for (int16_t &v : noisy)
        v = int16_t(std::lround(v * scale));
    audionoise::addNoise(&noisy, kRecordRate, kSnr, seed);
    const QString wav = m_peer.scratch(name);
    if (!rttytest::writeWav(wav, noisy, kRecordRate)) {
        qWarning() << "cannot write" << wav;
        return false;
    }
    if (!m_peer.play(wav, int(double(noisy.size()) / kRecordRate * 1000.0) + 30000)) {
        qWarning().noquote() << m_peer.error();
        return false;
    }
    return true;
}

void TestMfskPulse::receivesFldigi()
{
    FakeMainServices main;
    SoundDevices reg;
    SoundDeviceInfo *pMonitor = findByName(reg, QStringLiteral("kova_null.monitor"), true);
    QVERIFY2(pMonitor, "the null sink's monitor is listed");
    pMonitor->sampleRate = 48000;
    CRxView view(nullptr, QStringLiteral("MFSK"));
    QVERIFY(view.mode());
    QCOMPARE(view.mode()->objectName(), QStringLiteral("MFSK"));
    view.show();
    SoundDevice *pDevice = reg.openDevice(*pMonitor, nullptr);
    QVERIFY(pDevice);
    view.setInputDevice(pDevice, false);
    view.setChannel(1);
    view.mode()->setRxFrequency(kCentre, true);
    QVERIFY2(m_peer.setup(QStringLiteral("MFSK16"), int(kCentre)), qPrintable(m_peer.error()));
    const QString text = QString::fromLatin1(kText);
    // On a loaded machine fldigi's output stream now and then starves, and
    // what it plays after that reads as noise to fldigi's own receiver as
    // well: up to three transmissions are made, one has to arrive whole.
    std::vector<int16_t> recording;
    bool whole = false;
    for (int attempt = 0; attempt < 3 && !whole; ++attempt) {
        QVERIFY2(m_peer.startRecording(int(kRecordRate)), qPrintable(m_peer.error()));
        QTest::qWait(300);
        QVERIFY2(m_peer.transmit(text, 120000), qPrintable(m_peer.error()));
        QElapsedTimer wait;
        wait.start();
        while (!(whole = shown(view).contains(text)) && wait.elapsed() < 5000)
            QTest::qWait(100);
        recording = samples(m_peer.stopRecording());
        if (!whole)
            qInfo() << "attempt" << attempt + 1 << "showed" << shown(view);
    }
    QVERIFY2(whole, qPrintable(shown(view) + QStringLiteral(" | rx ") + QString::number(view.mode()->rxFrequency())));
    QVERIFY2(audionoise::signalPower(recording) > 1000.0, "fldigi's audio reached the null sink");
    const QString tones = tonesProblem(recording);
    QVERIFY2(tones.isEmpty(), qPrintable(tones));

    // fldigi's recording with noise, played into the sink: the window
    // shows the text a second time, noise printed around it allowed.
    const int before = shown(view).count(text);
    QVERIFY(playNoisy(recording, 62, QStringLiteral("fldigi-noisy.wav")));
    QTRY_VERIFY2_WITH_TIMEOUT(shown(view).count(text) > before, qPrintable(shown(view)), 5000);
    pDevice->stop(); // the registry deletes it
    view.setInputDevice(nullptr, false);
}

void TestMfskPulse::sendsToFldigi()
{
    FakeMainServices main;
    SoundDevices reg;
    SoundDeviceInfo *pSink = findByName(reg, QStringLiteral("kova_null"), false);
    QVERIFY2(pSink, "the null sink is listed");
    pSink->sampleRate = 48000;
    CRxView view(nullptr, QStringLiteral("MFSK"));
    QVERIFY(view.mode() && view.txView());
    view.show();
    view.SetOutputDevice(nullptr, pSink);
    QVERIFY(view.audioOut()->isRunning());
    view.mode()->setTxFrequency(kCentre, true);
    QVERIFY2(m_peer.setup(QStringLiteral("MFSK16"), int(kCentre)), qPrintable(m_peer.error()));
    m_peer.received();
    QVERIFY2(m_peer.startRecording(int(kRecordRate)), qPrintable(m_peer.error()));
    QTest::qWait(300);
    CTxView *pTx = view.txView();
    // The end mark: the mode sends its tail and switches itself off.
    pTx->AddTxText(QString::fromLatin1(kText) + QChar(174));
    view.setModeTx(1);
    QTRY_VERIFY_WITH_TIMEOUT(view.mode()->isTxOn(), 5000);
    QTRY_VERIFY_WITH_TIMEOUT(!view.mode()->isTxOn(), 90000);
    QTest::qWait(1500); // the sound server's tail
    const std::vector<int16_t> recording = samples(m_peer.stopRecording());
    QByteArray got;
    QTRY_VERIFY2_WITH_TIMEOUT((got += m_peer.received()).contains(kText), got.constData(), 5000);
    QVERIFY2(audionoise::signalPower(recording) > 1000.0, "our audio reached the null sink");
    const QString tones = tonesProblem(recording);
    QVERIFY2(tones.isEmpty(), qPrintable(tones));

    // Our recording with noise, played to fldigi. On a loaded machine the
    // sound server can starve and fldigi lose a character of a copy: the
    // file is played again, up to three times; a fault of ours fails every
    // time.
    bool printed = false;
    for (int attempt = 1; attempt <= 3 && !printed; ++attempt) {
        const int from = m_peer.rxLength();
        QVERIFY(playNoisy(recording, 63, QStringLiteral("ours-noisy.wav")));
        // fldigi's text is read until it holds the whole message or 20 s
        // have gone.
        QElapsedTimer wait;
        wait.start();
        do {
            QTest::qWait(500);
            got = m_peer.rxText(from);
            // fldigi breaks its receive text into lines of the window's
            // width, a line break in place of a space.
            got.replace('\n', ' ').replace('\r', QByteArray());
            printed = got.contains(kText);
        } while (!printed && wait.elapsed() < 20000);
        if (!printed)
            qInfo().noquote() << "attempt" << attempt << ": fldigi printed" << got;
    }
    QVERIFY2(printed, got.constData());
}

QTEST_MAIN(TestMfskPulse)
#include "tst_mfskpulse.moc"
