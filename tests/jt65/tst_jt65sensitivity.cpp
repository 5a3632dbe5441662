// The JT65 receiver's sensitivity on the fixed jt65sim set (made again
// identically at run time by tests/data/jt65/make-set.sh and checked
// against set.md5): at the 50 % step the receiver reached, each placement
// of the sync tone must still decode at least its figure less two of the
// 20 periods; periods of noise alone must give no decode at all.

#include "plugins/jt65/jt65collector.h"

#include "tests/common/peertools.h"
#include "tests/common/testdirs.h"
#include "wavio.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>

using namespace jt65;

namespace {
// The only text the set may yield; anything else that is decoded counts as a false decode.
const QString kMessage = QStringLiteral("PY2QRS SM5ABC JO89");

// Decodes one 11025 Hz period, the clock following the audio; returns the
// decoded message texts.
QStringList decodePeriod(const std::vector<short> &audio)
{
    // A new collector for each period keeps audio and decodes of an earlier one out of the result.
    CFFTCollector c;
    int second = 0;
    // The lambda reads second by reference, so second has to be set before each addSamples call
    // that should see the new time.
    c.setClock([&second] { return QTime(0, 0, second % 60); });
    for (size_t pos = 0; pos < audio.size(); pos += 512) {
        // The time of a block is that of its first sample: the block at 11264 is the first one in
        // second 1.
        second = int(pos / 11025);
        if (second > CFFTCollector::LastCollectSecond)
            break;
        c.addSamples(audio.data() + pos, int(std::min<size_t>(512, audio.size() - pos)));
    }
    // One more sample with the clock at 59 gives the collector a call after its collecting time.
    // The decodes are read straight after it, so they must be complete when that call returns.
    second = 59;
    const short one = 0;
    c.addSamples(&one, 1);
    QStringList out;
    // An empty field leaves a double blank between its neighbours; simplified() reduces it to one,
    // so the text can be compared with kMessage.
    for (const CJT65Decode &d : c.lastDecodes())
        out << (d.c1.trimmed() + QLatin1Char(' ') + d.c2.trimmed() + QLatin1Char(' ') + d.c3.trimmed()).simplified();
    return out;
}

std::vector<short> gaussianNoise(double sigma, quint32 seed)
{
    QRandomGenerator rng(seed);
    std::vector<short> out(size_t(60 * 11025));
    // The Box-Muller method turns two uniform numbers into two independent normal ones, hence the
    // step of 2. The length, 661500, is even, so every sample gets a value.
    for (size_t i = 0; i + 1 < out.size(); i += 2) {
        // generateDouble() can return 0 but not 1; taking it from 1 keeps the argument of the
        // logarithm above zero.
        const double u1 = 1.0 - rng.generateDouble(), u2 = rng.generateDouble();
        const double r = sigma * std::sqrt(-2.0 * std::log(u1));
        out[i] = short(std::lround(std::clamp(r * std::cos(2 * M_PI * u2), -32768.0, 32767.0)));
        out[i + 1] = short(std::lround(std::clamp(r * std::sin(2 * M_PI * u2), -32768.0, 32767.0)));
    }
    return out;
}
} // namespace

class TestJt65Sensitivity : public QObject
{
    Q_OBJECT
private slots:
    void fixedSetAtThreshold_data();
    void fixedSetAtThreshold();
    void noiseGivesNoDecode();
};

void TestJt65Sensitivity::fixedSetAtThreshold_data()
{
    QTest::addColumn<QString>("placement");
    QTest::addColumn<int>("snr");
    QTest::addColumn<int>("figure"); // periods decoded when the receiver was measured
    // The placement and the level also select the folder of the recordings and the line in
    // set.md5. A figure of 15 means that at least 13 of the 20 periods must decode.
    QTest::newRow("on a channel") << QStringLiteral("on") << -22 << 15;
    QTest::newRow("half a channel off") << QStringLiteral("half") << -22 << 14;
    QTest::newRow("transmitter base") << QStringLiteral("tx") << -22 << 15;
}

void TestJt65Sensitivity::fixedSetAtThreshold()
{
    QFETCH(QString, placement);
    QFETCH(int, snr);
    QFETCH(int, figure);
    for (const char *tool : {"jt65sim", "sox", "md5sum"})
        if (!peer::available(QString::fromLatin1(tool)))
            QSKIP(qPrintable(QStringLiteral("%1 is not installed").arg(QString::fromLatin1(tool))));
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString made = peer::run(
        QStringLiteral("bash"), {testdirs::testData("/jt65/make-set.sh"), dir.path(), placement, QString::number(snr)},
        QString(), 180000);
    QFile sums(testdirs::testData("/jt65/set.md5"));
    QVERIFY(sums.open(QIODevice::ReadOnly));
    // The trailing blank ends the level, so that a step such as -2 would not also match the lines
    // of -22.
    const QString expected = QStringLiteral("%1 %2 ").arg(placement).arg(snr);
    QString line;
    for (const QString &l : QString::fromLatin1(sums.readAll()).split(QLatin1Char('\n')))
        if (l.startsWith(expected))
            line = l;
    // This has to come before the next check, because every string contains the empty string and a
    // missing checksum would pass there.
    QVERIFY2(!line.isEmpty(), "no checksum for this step");
    // The figures hold only for the very set they were measured on, so different audio is an error
    // and not a reason to lower them.
    QVERIFY2(made.contains(line), qPrintable(QStringLiteral("jt65sim made another set: ") + made));

    int decoded = 0;
    for (int n = 1; n <= 20; ++n) {
        std::vector<short> audio;
        int rate = 0;
        // The number is padded to two digits, giving r01.wav to r20.wav.
        const QString path =
            QDir(dir.path())
                .filePath(QStringLiteral("%1/%2/r%3.wav").arg(placement).arg(snr).arg(n, 2, 10, QLatin1Char('0')));
        QVERIFY2(wavio::read(path, audio, rate), qPrintable(path));
        QCOMPARE(rate, 11025);
        const QStringList messages = decodePeriod(audio);
        // contains() adds 0 or 1, so a period counts once even if the message was decoded twice in
        // it.
        decoded += messages.contains(kMessage);
        for (const QString &m : messages)
            QVERIFY2(m == kMessage, qPrintable(QStringLiteral("false decode: ") + m));
    }
    qInfo("%s at %d dB: %d of 20 decoded", qPrintable(placement), snr, decoded);
    QVERIFY2(decoded >= figure - 2, qPrintable(QString::number(decoded)));
}

// KOVA_JT65_NOISE_PERIODS sets the count (200 for the full check).
void TestJt65Sensitivity::noiseGivesNoDecode()
{
    // A value that is not a number reads as 0, and then no period is run.
    const int periods = qEnvironmentVariableIsSet("KOVA_JT65_NOISE_PERIODS")
                            ? qEnvironmentVariableIntValue("KOVA_JT65_NOISE_PERIODS")
                            : 20;
    for (int n = 1; n <= periods; ++n) {
        // Odd periods are quiet and even ones loud. The period number is also the seed, so a
        // reported period can be made again on its own.
        const QStringList messages = decodePeriod(gaussianNoise(n % 2 ? 300.0 : 2000.0, quint32(n)));
        QVERIFY2(messages.isEmpty(),
                 qPrintable(QStringLiteral("period %1: %2").arg(n).arg(messages.join(QLatin1Char('|')))));
    }
}

QTEST_GUILESS_MAIN(TestJt65Sensitivity)
#include "tst_jt65sensitivity.moc"
