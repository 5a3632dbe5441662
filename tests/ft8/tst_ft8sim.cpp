// Decoding of slots made by ft8sim (Debian package wsjtx) through the
// plug-in's engine (the transceiver's receiver, both decoder banks and their
// threads, under a stepped clock): weak single signals, pure noise, and a
// crowded slot of ten signals mixed with sox, where the signals close in
// frequency need the subtraction of the first pass.

#include "bench/ft8_harness.h"
#include "modehost/wavfile.h"
#include "tests/common/testdirs.h"

#include <QDir>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>
#include <memory>

namespace {

bool runTool(const QString &program, const QStringList &args, const QString &dir)
{
    QProcess p;
    p.setWorkingDirectory(dir);
    p.start(program, args);
    return p.waitForFinished(120000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

double rms(const QVector<float> &x)
{
    double s = 0.0;
    for (float v : x)
        s += double(v) * v;
    return x.isEmpty() ? 0.0 : std::sqrt(s / x.size());
}

// Gaussian noise of standard deviation sigma (full scale 1), quantised like
// a 16-bit file; samples.size() must be even.
void fillGaussianNoise(QRandomGenerator &rng, QVector<float> &samples, double sigma)
{
    for (int i = 0; i + 1 < samples.size(); i += 2) {
        double u1 = rng.generateDouble();
        const double u2 = rng.generateDouble();
        if (u1 < 1e-12)
            u1 = 1e-12;
        const double r = std::sqrt(-2.0 * std::log(u1)) * sigma;
        samples[i] = float(std::round(r * std::cos(2 * M_PI * u2) * 32768.0) / 32768.0);
        samples[i + 1] = float(std::round(r * std::sin(2 * M_PI * u2) * 32768.0) / 32768.0);
    }
}

// The samples of a signal delayed by a quarter period of its centre
// frequency, which for a signal as narrow as FT8's (50 Hz) is its quadrature
// to within a few degrees; 0 before the start.
QVector<float> quarterPeriodLater(const QVector<float> &x, int delay)
{
    QVector<float> y(x.size(), 0.0f);
    for (int i = delay; i < x.size(); ++i)
        y[i] = x[i - delay];
    return y;
}

// One path of a slowly fading channel: a complex gain of mean power 1/2
// with a Gaussian spectrum, as a sum of sinusoids of random frequency and
// phase, sampled every 10 ms and interpolated in between. The standard
// deviation of the spectrum is a sixth of ft8sim's spread: with it the
// power of a faded transmission varies from symbol to symbol as in
// ft8sim's faded slots (by 0.45 of its mean, the weakest symbol at 0.4 of
// the mean, measured over 30 slots of spread 0.1 Hz).
struct FadingPath
{
    QVector<double> re, im;

    FadingPath(QRandomGenerator &rng, double spread, int count, double rate)
    {
        constexpr int kSinusoids = 64;
        constexpr int kStep = 120;
        double freq[kSinusoids], phase[kSinusoids];
        for (int k = 0; k < kSinusoids; ++k) {
            double u1 = rng.generateDouble();
            if (u1 < 1e-12)
                u1 = 1e-12;
            freq[k] = std::sqrt(-2.0 * std::log(u1)) * std::cos(2 * M_PI * rng.generateDouble()) * spread / 6;
            phase[k] = 2 * M_PI * rng.generateDouble();
        }
        const int points = count / kStep + 2;
        QVector<double> cre(points), cim(points);
        for (int n = 0; n < points; ++n) {
            const double t = double(n * kStep) / rate;
            double a = 0.0, b = 0.0;
            for (int k = 0; k < kSinusoids; ++k) {
                a += std::cos(2 * M_PI * freq[k] * t + phase[k]);
                b += std::sin(2 * M_PI * freq[k] * t + phase[k]);
            }
            cre[n] = a / std::sqrt(2.0 * kSinusoids);
            cim[n] = b / std::sqrt(2.0 * kSinusoids);
        }
        re.resize(count);
        im.resize(count);
        for (int i = 0; i < count; ++i) {
            const int n = i / kStep;
            const double w = double(i % kStep) / kStep;
            re[i] = cre[n] * (1.0 - w) + cre[n + 1] * w;
            im[i] = cim[n] * (1.0 - w) + cim[n + 1] * w;
        }
    }
};

// The signal through two fading paths, the second delayed by delay
// samples: Re{g1 z(t) + g2 z(t - delay)}, z = signal + j quadrature. The
// result is scaled to the power of the signal, so that the SNR of a faded
// slot is that of the transmission as a whole, as in ft8sim's slots.
QVector<float> faded(const QVector<float> &signal, const QVector<float> &quadrature, QRandomGenerator &rng,
                     double spread, int delay, double rate)
{
    const FadingPath first(rng, spread, signal.size(), rate);
    const FadingPath second(rng, spread, signal.size(), rate);
    QVector<float> out(signal.size());
    for (int i = 0; i < signal.size(); ++i) {
        double v = first.re[i] * signal[i] - first.im[i] * quadrature[i];
        if (i >= delay)
            v += second.re[i] * signal[i - delay] - second.im[i] * quadrature[i - delay];
        out[i] = float(v);
    }
    double in = 0.0, got = 0.0;
    for (int i = 0; i < signal.size(); ++i) {
        in += double(signal[i]) * signal[i];
        got += double(out[i]) * out[i];
    }
    const float scale = got > 0.0 ? float(std::sqrt(in / got)) : 0.0f;
    for (float &v : out)
        v *= scale;
    return out;
}

struct SimSignal
{
    const char *text;
    double frequency;
    double dt;
    double snr; // dB in 2500 Hz
    bool hidden; // within 4 Hz of a stronger signal at the same time
};

// Ten messages. One lies 2.5 Hz above a signal 6 dB stronger with the same
// start: the candidate search keeps one candidate of the two, whose decode
// is the stronger, so the weaker can only come out in a later pass, after
// the stronger has been subtracted. Two more lie 3 Hz apart at different
// times.
const SimSignal kCrowd[10] = {
    {"CQ K1ABC FN42", 400.0, 0.0, -12, false},     {"K1ABC W9XYZ EN37", 650.0, 0.2, -12, false},
    {"W9XYZ K1ABC -11", 880.0, -0.3, -12, false},  {"CQ DX G4ABC IO91", 1020.0, 0.1, -10, false},
    {"G4ABC PA9XYZ JO22", 1022.5, 0.1, -16, true}, {"K1ABC W9XYZ R-09", 1150.0, 0.5, -12, false},
    {"W9XYZ K1ABC RRR", 1400.0, 0.0, -12, false},  {"PA9XYZ G4ABC +05", 2150.0, -0.2, -12, false},
    {"TNX BOB 73 GL", 2400.0, 0.3, -12, false},    {"CQ TEST K9AN EN50", 2403.0, -0.7, -12, false},
};

} // namespace

class TstFt8Sim : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void weakSignals_data();
    void weakSignals();
    void recordedSlots_data();
    void recordedSlots();
    void secondLook();
    void pureNoise();
    void crowdedSlot();

private:
    QString m_sFt8sim;
    QString m_sSox;
    std::unique_ptr<Ft8Harness> m_pHarness;
};

void TstFt8Sim::initTestCase()
{
    m_sFt8sim = QStandardPaths::findExecutable(QStringLiteral("ft8sim"));
    m_sSox = QStandardPaths::findExecutable(QStringLiteral("sox"));
    m_pHarness = std::make_unique<Ft8Harness>();
}

void TstFt8Sim::weakSignals_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("frequency");
    QTest::addColumn<double>("dt");
    QTest::addColumn<QString>("fading"); // Doppler spread (Hz) and delay (ms)
    QTest::addColumn<int>("snr");
    QTest::addColumn<int>("files");
    QTest::addColumn<int>("needed");
    QTest::addColumn<double>("snrTolerance"); // dB, mean reported SNR against the simulated one
    const QString still = QStringLiteral("0 0");
    const QString faded = QStringLiteral("0.1 1.0");
    // The slots are the same in every run (see weakSignals), so a row
    // cannot fail by chance; each mark is set so that a decoder losing one
    // slot in ten more than today fails.
    QTest::newRow("-6 dB, 1000 Hz") << QStringLiteral("CQ K1ABC FN42") << 1000.0 << 0.0 << still << -6 << 5 << 5 << 1.0;
    // About one slot in a thousand at -16 dB is lost (its candidate gets the
    // lag of a partial Costas match): one loss in 20 is allowed, two fail.
    QTest::newRow("-16 dB, 1500 Hz") << QStringLiteral("K1ABC W9XYZ EN37") << 1500.0 << 0.0 << still << -16 << 20 << 19
                                     << 1.5;
    QTest::newRow("-16 dB, 2610 Hz, late")
        << QStringLiteral("CQ DX W9XYZ EN37") << 2610.0 << 0.6 << still << -16 << 20 << 19 << 1.5;
    QTest::newRow("-16 dB, 310 Hz, early")
        << QStringLiteral("W9XYZ K1ABC R-09") << 310.0 << -0.4 << still << -16 << 20 << 19 << 1.5;
    // The last Costas array lies past the end of the decoded window: the
    // signal also matches 36 symbols earlier, where its first array would
    // lie before the window.
    QTest::newRow("-16 dB, 1500 Hz, very late")
        << QStringLiteral("CQ K1ABC FN42") << 1500.0 << 2.2 << still << -16 << 20 << 19 << 1.5;
    // A few per cent of faded slots at -18 dB are lost even by the reference
    // decoder without a-priori help: 3 of these 80 (31 of 640 over eight
    // sets of seeds). 73 leaves room for a small change in either direction.
    QTest::newRow("-18 dB, 1500 Hz, fading")
        << QStringLiteral("K1ABC W9XYZ EN37") << 1500.0 << 0.0 << faded << -18 << 80 << 73 << 2.5;
}

void TstFt8Sim::weakSignals()
{
    if (m_sFt8sim.isEmpty())
        QSKIP("ft8sim (Debian package wsjtx) is not on PATH");
    QFETCH(QString, text);
    QFETCH(double, frequency);
    QFETCH(double, dt);
    QFETCH(QString, fading);
    QFETCH(int, snr);
    QFETCH(int, files);
    QFETCH(int, needed);
    QFETCH(double, snrTolerance);
    // ft8sim draws its noise and fading from a generator of its own that
    // nothing seeds, so its slots differ from run to run and a row near its
    // mark would pass or fail by chance. Without noise (SNR 99) and without
    // fading its signal is the same in every run; the noise, and the fading
    // of the faded row, are mixed in here from generators of fixed seeds,
    // one for each slot.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(runTool(m_sFt8sim,
                    {text, QString::number(frequency), QString::number(dt), QStringLiteral("0"), QStringLiteral("0"),
                     QStringLiteral("1"), QStringLiteral("99")},
                    dir.path()));
    QVector<float> signal;
    double rate = 0.0;
    QVERIFY(Ft8Harness::ReadWav(dir.filePath(QStringLiteral("000000_000001.wav")), signal, &rate));
    QCOMPARE(rate, 12000.0);
    float peak = 0.0f;
    for (float v : signal)
        peak = std::max(peak, std::fabs(v));
    QVERIFY(peak > 0.5f);
    // A signal of S dB in 2500 Hz has the amplitude
    // A^2 / 2 = sigma^2 x 2500/6000 x 10^(S/10).
    const double sigma = 0.1;
    const double amplitude = sigma * std::sqrt(2.0 * 2500.0 / 6000.0 * std::pow(10.0, snr / 10.0));
    for (float &v : signal)
        v = float(v * amplitude / peak);
    const QStringList channel = fading.split(QLatin1Char(' '));
    const double spread = channel.at(0).toDouble();
    const int delay = int(std::lround(channel.at(1).toDouble() * rate / 1000.0));
    QVector<float> quadrature;
    if (spread > 0.0) {
        const double quarter = rate / (4.0 * frequency);
        QVERIFY2(std::fabs(quarter - std::round(quarter)) < 0.05, "a quarter period must be whole samples");
        quadrature = quarterPeriodLater(signal, int(std::lround(quarter)));
    }
    const quint32 rowSeed = quint32(std::lround(frequency * 10.0 + dt * 100.0)) * 1000u;

    // The slots are decoded one after the other, each through the engine's
    // six decoding threads under the harness's stepped clock.
    struct SlotOutcome
    {
        int slot = 0;
        QVector<Ft8HarnessDecode> decodes;
    };
    QVector<SlotOutcome> outcomes;
    for (int slot = 0; slot < files; ++slot) {
        QRandomGenerator rng(rowSeed + quint32(slot));
        QVector<float> samples =
            spread > 0.0 ? faded(signal, quadrature, rng, spread, delay, rate) : QVector<float>(signal);
        QVector<float> noise(samples.size());
        fillGaussianNoise(rng, noise, sigma);
        for (int i = 0; i < samples.size(); ++i)
            samples[i] = float(std::round((samples[i] + noise[i]) * 32768.0) / 32768.0); // as in a 16-bit file
        SlotOutcome o;
        o.slot = slot;
        o.decodes = m_pHarness->DecodeSlot(samples.constData(), samples.size(), rate);
        outcomes.append(o);
    }
    int good = 0;
    double snrSum = 0.0;
    for (const SlotOutcome &o : outcomes) {
        for (const Ft8HarnessDecode &d : o.decodes) {
            // Nothing but the sent message may come out of the slot.
            QVERIFY2(d.m_sMessage == text, qPrintable(QStringLiteral("slot %1: %2").arg(o.slot).arg(d.m_sMessage)));
            if (std::fabs(d.m_dFrequency - frequency) <= 2.0 && std::fabs(d.m_dDT - dt) <= 0.1) {
                ++good;
                snrSum += d.m_dSNR;
            } else {
                qWarning("slot %d: %s at %.1f Hz DT %.2f", o.slot, qPrintable(d.m_sMessage), d.m_dFrequency, d.m_dDT);
            }
        }
    }
    const double meanSnr = good > 0 ? snrSum / good : -99.0;
    qInfo("%d of %d decoded at %d dB, mean reported SNR %.1f dB", good, files, snr, meanSnr);
    QVERIFY2(good >= needed, qPrintable(QStringLiteral("%1 of %2").arg(good).arg(files)));
    // The report sent to the other station is this SNR: it must be the
    // simulator's SNR in 2500 Hz, not a number on some other scale.
    QVERIFY2(std::fabs(meanSnr - snr) <= snrTolerance, qPrintable(QString::number(meanSnr)));
}

void TstFt8Sim::recordedSlots_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("message"); // the one decode wanted; empty for none
    // ft8sim slots that once showed a fault. In the first two the OSD found
    // a codeword of noise whose CRC held: in pure noise ("OK9PUW 8L2IS R 589
    // 3509" near 2913 Hz) and beside a faded -18 dB signal ("<...>
    // BVY0CZCYMK3 RR73" near 3320 Hz).
    QTest::newRow("noise") << QStringLiteral("noise-osd-false.wav") << QString();
    QTest::newRow("faded signal") << QStringLiteral("fading-18db-osd-false.wav") << QStringLiteral("K1ABC W9XYZ EN37");
    // A -16 dB slot (ft8sim "W9XYZ K1ABC R-09" 310 -0.4 0 0 1 -16) in which
    // the middle array alone, its last one outside the slot, once outscored
    // the whole signal at its true lag, so the candidate carried a time 3 s
    // off.
    QTest::newRow("lone middle array") << QStringLiteral("partial-array-lag.wav") << QStringLiteral("W9XYZ K1ABC R-09");
}

void TstFt8Sim::recordedSlots()
{
    QFETCH(QString, file);
    QFETCH(QString, message);
    QVector<float> samples;
    double rate = 0.0;
    QVERIFY(Ft8Harness::ReadWav(testdirs::testData("/ft8/") + file, samples, &rate));
    const QVector<Ft8HarnessDecode> out = m_pHarness->DecodeSlot(samples.constData(), samples.size(), rate);
    QStringList texts;
    for (const Ft8HarnessDecode &d : out)
        texts << d.m_sMessage;
    QCOMPARE(texts, message.isEmpty() ? QStringList() : QStringList {message});
}

void TstFt8Sim::secondLook()
{
    // A faded -18 dB ft8sim slot whose one candidate fails at the search
    // start the candidate finder gives and decodes from half a hertz lower.
    QVector<float> samples;
    double rate = 0.0;
    QVERIFY(Ft8Harness::ReadWav(testdirs::testData("/ft8/fading-18db-second-look.wav"), samples, &rate));
    Ft8Harness once;
    once.m_Settings.m_bSecondLook = false;
    QVERIFY(once.DecodeSlot(samples.constData(), samples.size(), rate).isEmpty());
    const QVector<Ft8HarnessDecode> out = m_pHarness->DecodeSlot(samples.constData(), samples.size(), rate);
    QCOMPARE(out.size(), 1);
    QCOMPARE(out.at(0).m_sMessage, QStringLiteral("K1ABC W9XYZ EN37"));
    QVERIFY(std::fabs(out.at(0).m_dFrequency - 1500.0) <= 2.0);
}

void TstFt8Sim::pureNoise()
{
    // Gaussian noise at the level ft8sim gives its slots. The harness bench
    // runs 200 slots; here KOVA_FT8_NOISE_SLOTS (default 40) keeps ctest short.
    const int slotCount =
        qEnvironmentVariableIsSet("KOVA_FT8_NOISE_SLOTS") ? qEnvironmentVariableIntValue("KOVA_FT8_NOISE_SLOTS") : 40;
    QRandomGenerator rng(20240601);
    QVector<float> samples(180000);
    int decodes = 0;
    for (int s = 0; s < slotCount; ++s) {
        fillGaussianNoise(rng, samples, 0.03);
        const QVector<Ft8HarnessDecode> out = m_pHarness->DecodeSlot(samples.constData(), samples.size(), 12000.0);
        for (const Ft8HarnessDecode &d : out)
            qWarning("noise slot %d: %s", s, qPrintable(d.m_sMessage));
        decodes += out.size();
    }
    QCOMPARE(decodes, 0);
}

void TstFt8Sim::crowdedSlot()
{
    if (m_sFt8sim.isEmpty() || m_sSox.isEmpty())
        QSKIP("ft8sim (package wsjtx) and sox are needed");
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // Noise of a fixed seed, so that the slot is the same in every run and
    // its outcome (which signal needs the subtraction) does not depend on
    // chance; then each message from ft8sim without noise.
    const QString noiseFile = dir.filePath(QStringLiteral("noise.wav"));
    {
        QVector<float> noise(180000);
        QRandomGenerator rng(20241217);
        fillGaussianNoise(rng, noise, 0.1);
        WAVFile w;
        QCOMPARE(w.open(noiseFile, WAVFile::Write), 0);
        w.setChannels(1);
        w.setBytesPerSample(2);
        w.setSampleRate(12000);
        w.writeHeader();
        QVERIFY(w.writeFloat(noise.constData(), noise.size()) > 0);
        w.close();
    }
    QVector<float> noise;
    double rate = 0.0;
    QVERIFY(Ft8Harness::ReadWav(noiseFile, noise, &rate));
    const double sigma = rms(noise);
    QVERIFY(sigma > 0.0);
    // A signal of S dB in 2500 Hz has the amplitude
    // A^2 / 2 = sigma^2 x 2500/6000 x 10^(S/10).
    const double noiseGain = 1.0;
    // Repeatable (-R) and without dither (-D): the mix is the same in every run.
    QStringList mix {QStringLiteral("-R"), QStringLiteral("-D"),       QStringLiteral("-m"),
                     QStringLiteral("-v"), QString::number(noiseGain), noiseFile};
    for (int i = 0; i < 10; ++i) {
        const QString sub = QStringLiteral("s%1").arg(i);
        QDir(dir.path()).mkpath(sub);
        QVERIFY(runTool(m_sFt8sim,
                        {QString::fromLatin1(kCrowd[i].text), QString::number(kCrowd[i].frequency),
                         QString::number(kCrowd[i].dt), QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("1"),
                         QStringLiteral("99")},
                        dir.filePath(sub)));
        const QString file = dir.filePath(sub + QStringLiteral("/000000_000001.wav"));
        QVector<float> sig;
        QVERIFY(Ft8Harness::ReadWav(file, sig, &rate));
        float peak = 0.0f;
        for (float v : sig)
            peak = std::max(peak, std::fabs(v));
        QVERIFY(peak > 0.5f);
        const double amplitude =
            noiseGain * sigma * std::sqrt(2.0 * 2500.0 / 6000.0 * std::pow(10.0, kCrowd[i].snr / 10.0));
        mix << QStringLiteral("-v") << QString::number(amplitude / double(peak), 'g', 8) << file;
    }
    const QString mixed = dir.filePath(QStringLiteral("crowd.wav"));
    mix << mixed;
    QVERIFY(runTool(m_sSox, mix, dir.path()));
    QVector<float> samples;
    QVERIFY(Ft8Harness::ReadWav(mixed, samples, &rate));

    const QVector<Ft8HarnessDecode> out = m_pHarness->DecodeSlot(samples.constData(), samples.size(), rate);
    for (const Ft8HarnessDecode &d : out)
        qInfo("%s at %.1f Hz, sub-band %d, pass %d", qPrintable(d.m_sMessage), d.m_dFrequency, d.m_nSubBand, d.m_nPass);
    for (const SimSignal &s : kCrowd) {
        bool found = false;
        for (const Ft8HarnessDecode &d : out) {
            if (d.m_sMessage == QLatin1String(s.text)) {
                found = true;
                QVERIFY2(std::fabs(d.m_dFrequency - s.frequency) <= 2.0, s.text);
                QVERIFY2(std::fabs(d.m_dDT - s.dt) <= 0.1, s.text);
                if (s.hidden)
                    QVERIFY2(d.m_nPass > 1, s.text);
            }
        }
        QVERIFY2(found, s.text);
    }
    QCOMPARE(out.size(), 10);

    // One pass only: the signals hidden next to stronger ones stay hidden.
    Ft8Harness single;
    single.m_Settings.m_nPasses = 1;
    const QVector<Ft8HarnessDecode> once = single.DecodeSlot(samples.constData(), samples.size(), rate);
    QVERIFY(once.size() < out.size());
}

QTEST_GUILESS_MAIN(TstFt8Sim)
#include "tst_ft8sim.moc"
