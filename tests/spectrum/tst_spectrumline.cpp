// The waterfall line: the analysis window and the palette against their
// formulas evaluated here in double precision, the level thresholds, and a
// tone made by sox through the whole line of a spectrum window.

#include "modehost/fft.h"
#include "modehost/sounddevice.h"
#include "modehost/sounddeviceinfo.h"
#include "modehost/wavfile.h"
#include "spectrum/spectrumcontrols.h"
#include "spectrum/spectrumline.h"
#include "spectrum/spectrumwidget.h"
#include "tests/common/peertools.h"

#include "tests/common/messagerecorder.h"

#include <QSlider>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>
#include <vector>

class TestSpectrumLine : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { m_pRecorder = new kovatest::MessageRecorder; }
    void cleanup() { m_pRecorder->check(); }
    void cleanupTestCase() { delete m_pRecorder; }

    void windowMatchesTheFormula();
    void paletteEntries();
    void levelThresholds_data();
    void levelThresholds();
    void soxToneThroughTheDevice();

private:
    kovatest::MessageRecorder *m_pRecorder = nullptr;
};

void TestSpectrumLine::windowMatchesTheFormula()
{
    std::vector<float> w(SpectrumLine::kSamples);
    SpectrumLine::analysisWindow(w.data());
    // Blackman-Nuttall of period 8192 (no extra phase: the odd terms change
    // sign), times sqrt(2).
    for (int i = 0; i < SpectrumLine::kSamples; ++i) {
        const double t = 2 * M_PI * i / SpectrumLine::kSamples;
        const double expected =
            (0.3635819 - 0.4891775 * std::cos(t) + 0.1365995 * std::cos(2 * t) - 0.0106411 * std::cos(3 * t))
            * std::sqrt(2.0);
        QVERIFY2(std::fabs(w[i] - expected) < 1e-6, qPrintable(QString::number(i)));
    }
    QVERIFY(std::fabs(w[0] - 0.000513) < 1e-6);
    QVERIFY(std::fabs(w[4096] - std::sqrt(2.0)) < 1e-6);
}

void TestSpectrumLine::paletteEntries()
{
    quint32 p[SpectrumLine::kPaletteSize];
    SpectrumLine::palette(p);
    QCOMPARE(p[0], 0xFF000000u);
    QCOMPARE(p[1], 0xFF000000u);
    QCOMPARE(p[2], 0xFF000002u);
    QCOMPARE(p[3], 0xFF000004u);
    QCOMPARE(p[29], 0xFF000040u);
    QCOMPARE(p[231], 0xFFFF3A00u);
    for (int i = 232; i < 256; ++i)
        QCOMPARE(p[i], 0xFFFF3300u);
    // Every stop occurs twice in a row.
    const quint32 stops[] = {0x000000, 0x000040, 0x000080, 0x0000D9, 0x96935C, 0xB7BA2E, 0xE1E46B, 0xFFFF00};
    for (int k = 0; k < 8; ++k) {
        QCOMPARE(p[29 * k], 0xFF000000u | stops[k]);
        QCOMPARE(p[29 * k + 1], 0xFF000000u | stops[k]);
    }
}

void TestSpectrumLine::levelThresholds_data()
{
    QTest::addColumn<float>("value");
    QTest::addColumn<int>("index");
    QTest::newRow("silence") << -6.088f << 0;
    QTest::newRow("just below the floor") << 2.595f << 0;
    QTest::newRow("just above the floor") << 2.61f << 1;
    QTest::newRow("middle") << 5.0f << 105;
    QTest::newRow("just below the top") << 8.454f << 254;
    QTest::newRow("top") << 8.4545f << 255;
    QTest::newRow("far above") << 40.0f << 255;
}

void TestSpectrumLine::levelThresholds()
{
    QFETCH(float, value);
    QFETCH(int, index);
    QCOMPARE(SpectrumLine::levelIndex(value, 20, 50), index);
}

// A tone from sox reaches the waterfall through the device's spectrum
// signal: line 0 peaks at the tone's bin, 1200 lines later the first line
// has left, and a block of another device or channel changes nothing.
void TestSpectrumLine::soxToneThroughTheDevice()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString stWav = dir.filePath(QStringLiteral("t.wav"));
    // sox says nothing when it succeeds: the file is the answer.
    peer::run(QStringLiteral("sox"), {"-n", "-r", "11025", "-b", "16", stWav, "synth", "5", "sine", "1000"},
              dir.path());
    QVERIFY(QFile::exists(stWav));
    WAVFile wav;
    QCOMPARE(wav.open(stWav, WAVFile::Read), 0);
    std::vector<float> f(8192 * 6);
    const int n = wav.readFloat(f.data(), int(f.size()));
    QVERIFY(n >= 8192 * 6);
    std::vector<short> tone(f.size());
    for (size_t i = 0; i < f.size(); ++i)
        tone[i] = short(std::lround(f[i] * 32767.0f));

    SoundDeviceInfo info;
    info.key = QStringLiteral("test-input");
    info.sampleRate = 11025;
    info.channel = 1;
    SoundDevice device(info);
    SoundDevice other(info);
    SpectrumWidget spectrum;
    spectrum.setSampleRate(11025);
    spectrum.resize(1024, 400);
    spectrum.setSoundDevice(&device, 0, 1);

    emit device.signalSpectrumReady(&device, 1, tone.data() + 8192);
    const quint32 *pFirst = spectrum.image();
    QVERIFY(pFirst);
    const float *pBins = SpectrumWidget::lastBins();
    int iPeak = 1;
    for (int i = 1; i < SpectrumLine::kBins; ++i)
        if (pBins[i] > pBins[iPeak])
            iPeak = i;
    QCOMPARE(iPeak, 743);
    const quint32 uPeak = pFirst[743];
    // The line reads the overlay panel's sliders (120 and 50 at start).
    const int b = spectrum.controls()->brightnessSlider()->value();
    const int c = spectrum.controls()->contrastSlider()->value();
    QCOMPARE(b, 120);
    QCOMPARE(c, 50);
    QCOMPARE(uPeak, quint32(spectrum.paletteColours().at(SpectrumLine::levelIndex(pBins[743], b, c))));
    QCOMPARE(pFirst[100], quint32(spectrum.paletteColours().at(SpectrumLine::levelIndex(pBins[100], b, c))));
    QVERIFY(uPeak != pFirst[100]);

    // Another device, or another channel: no line.
    emit other.signalSpectrumReady(&other, 1, tone.data());
    emit device.signalSpectrumReady(&device, 2, tone.data());
    QCOMPARE(spectrum.image(), pFirst);

    // The tone line moves down one line per block and leaves after 1200.
    std::vector<short> silence(8192, 0);
    for (int i = 1; i < SpectrumWidget::kLines; ++i)
        emit device.signalSpectrumReady(&device, 1, silence.data());
    QCOMPARE(spectrum.image()[(SpectrumWidget::kLines - 1) * SpectrumLine::kBins + 743], uPeak);
    emit device.signalSpectrumReady(&device, 1, silence.data());
    for (int iLine = 0; iLine < SpectrumWidget::kLines; ++iLine)
        QCOMPARE(spectrum.image()[iLine * SpectrumLine::kBins + 743], spectrum.paletteColours().first());

    // The same block twice draws the same line twice; after a brightness
    // change the same block is drawn anew, at the new level.
    emit device.signalSpectrumReady(&device, 1, tone.data() + 8192);
    emit device.signalSpectrumReady(&device, 1, tone.data() + 8192);
    const auto line = [&spectrum](int iLine) {
        const quint32 *p = spectrum.image() + iLine * SpectrumLine::kBins;
        return std::vector<quint32>(p, p + SpectrumLine::kBins);
    };
    QCOMPARE(line(0), line(1));
    QCOMPARE(spectrum.image()[743], uPeak);
    spectrum.slotBrightness(b + 60);
    emit device.signalSpectrumReady(&device, 1, tone.data() + 8192);
    QVERIFY(line(0) != line(1));
    QCOMPARE(spectrum.image()[743],
             quint32(spectrum.paletteColours().at(SpectrumLine::levelIndex(pBins[743], b + 60, c))));
}

QTEST_MAIN(TestSpectrumLine)
#include "tst_spectrumline.moc"
