// The SSB voice keyer's clips: a sox-made stereo file converted to the
// transmit rate, the rate's whole part deciding whether to convert, the
// sample conversion, the format tags, and names that must not load (a FIFO,
// a device, a folder, a huge sparse file, a cut header) without hanging.

#include "plugins/ssb/ssbvoice.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

#include <cmath>

namespace {

// Power of one frequency over the samples (Goertzel), per sample.
double tonePower(const std::vector<float> &x, double f, double rate)
{
    const double w = 2.0 * M_PI * f / rate;
    const double c = 2.0 * std::cos(w);
    double s1 = 0.0;
    double s2 = 0.0;
    for (float v : x) {
        const double s = double(v) + c * s1 - s2;
        s2 = s1;
        s1 = s;
    }
    const double p = s1 * s1 + s2 * s2 - c * s1 * s2;
    return p / double(x.size() * x.size());
}

void put16(QByteArray *b, int v)
{
    b->append(char(v & 0xff));
    b->append(char((v >> 8) & 0xff));
}

void put32(QByteArray *b, qint64 v)
{
    for (int i = 0; i < 4; ++i)
        b->append(char((v >> (8 * i)) & 0xff));
}

// A WAV file with the given format tag and sample width, one channel at
// 8000 Hz, holding `frames` samples of a ramp; dataBytes, when given, is
// what the header claims.
QByteArray wavBytes(int tag, int bits, int frames, qint64 dataBytes = -1)
{
    const int bytes = bits / 8;
    const qint64 data = dataBytes >= 0 ? dataBytes : qint64(frames) * bytes;
    QByteArray b("RIFF");
    put32(&b, 36 + data);
    b.append("WAVEfmt ");
    put32(&b, 16);
    put16(&b, tag);
    put16(&b, 1);
    put32(&b, 8000);
    put32(&b, 8000 * bytes);
    put16(&b, bytes);
    put16(&b, bits);
    b.append("data");
    put32(&b, data);
    for (int i = 0; i < frames; ++i) {
        const qint64 v = qint64(i % 100) << (bits - 8);
        for (int k = 0; k < bytes; ++k)
            b.append(char((v >> (8 * k)) & 0xff));
    }
    return b;
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

} // namespace

class TestSsbVoice : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void stereoResampled();
    void wholeRatePlaysUnresampled();
    void samples_data();
    void samples();
    void formats_data();
    void formats();
    void hostileNames_data();
    void hostileNames();

private:
    QTemporaryDir m_dir;
    QString m_stSox;
};

void TestSsbVoice::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // Left 440 Hz, right 1000 Hz, one second at 22050 Hz, 16 bits.
    m_stSox = m_dir.filePath(QStringLiteral("stereo.wav"));
    QProcess sox;
    sox.start(QStringLiteral("sox"),
              {QStringLiteral("-n"), QStringLiteral("-r"), QStringLiteral("22050"), QStringLiteral("-c"),
               QStringLiteral("2"), QStringLiteral("-b"), QStringLiteral("16"), m_stSox, QStringLiteral("synth"),
               QStringLiteral("1"), QStringLiteral("sine"), QStringLiteral("440"), QStringLiteral("sine"),
               QStringLiteral("1000"), QStringLiteral("vol"), QStringLiteral("0.5")});
    QVERIFY2(sox.waitForFinished(20000) && sox.exitCode() == 0, sox.readAllStandardError().constData());
}

void TestSsbVoice::stereoResampled()
{
    std::vector<float> clip;
    QString why;
    QVERIFY2(loadVoiceClip(m_stSox, 48000.0, &clip, &why), qPrintable(why));
    // 22050 frames at 48000 / 22050.
    QVERIFY2(std::abs(int(clip.size()) - 48000) <= 2, QByteArray::number(int(clip.size())).constData());
    const double p440 = tonePower(clip, 440.0, 48000.0);
    const double p1000 = tonePower(clip, 1000.0, 48000.0);
    QVERIFY2(p440 > 0.01, QByteArray::number(p440).constData());
    QVERIFY2(10.0 * std::log10(p1000 / p440) < -40.0, QByteArray::number(p1000).constData());
}

void TestSsbVoice::wholeRatePlaysUnresampled()
{
    std::vector<float> clip;
    QString why;
    QVERIFY(loadVoiceClip(m_stSox, 22050.7, &clip, &why));
    QCOMPARE(int(clip.size()), 22050);
    // The first channel only, as the file holds it.
    const double p440 = tonePower(clip, 440.0, 22050.0);
    QVERIFY(p440 > 0.01);
    QVERIFY(10.0 * std::log10(tonePower(clip, 1000.0, 22050.0) / p440) < -40.0);
}

void TestSsbVoice::samples_data()
{
    QTest::addColumn<float>("x");
    QTest::addColumn<int>("sample");
    QTest::newRow("1.0") << 1.0f << 32000;
    QTest::newRow("1.1") << 1.1f << 32767;
    QTest::newRow("-1.5") << -1.5f << -32768;
    QTest::newRow("0.00002") << 0.00002f << 0;
    QTest::newRow("-0.5") << -0.5f << -16000;
    QTest::newRow("truncated") << 0.99999f << 31999;
}

void TestSsbVoice::samples()
{
    QFETCH(float, x);
    QFETCH(int, sample);
    QCOMPARE(int(voiceSample(x)), sample);
}

void TestSsbVoice::formats_data()
{
    QTest::addColumn<int>("tag");
    QTest::addColumn<int>("bits");
    QTest::addColumn<int>("frames");
    QTest::addColumn<int>("expected");
    QTest::newRow("16-bit PCM") << 1 << 16 << 800 << 800;
    QTest::newRow("16-bit extensible plays") << 0xFFFE << 16 << 800 << 800;
    QTest::newRow("32-bit PCM") << 1 << 32 << 800 << 800;
    QTest::newRow("32-bit extensible loads nothing") << 0xFFFE << 32 << 800 << -1;
    QTest::newRow("no frames") << 1 << 16 << 0 << -1;
}

void TestSsbVoice::formats()
{
    QFETCH(int, tag);
    QFETCH(int, bits);
    QFETCH(int, frames);
    QFETCH(int, expected);
    const QString path = m_dir.filePath(QStringLiteral("f%1_%2_%3.wav").arg(tag).arg(bits).arg(frames));
    QVERIFY(writeFile(path, wavBytes(tag, bits, frames)));
    std::vector<float> clip(3, 0.5f);
    QString why;
    const bool ok = loadVoiceClip(path, 8000.0, &clip, &why);
    QCOMPARE(ok, expected >= 0);
    // A file that yields nothing leaves the clip as it was.
    QCOMPARE(int(clip.size()), expected >= 0 ? expected : 3);
}

void TestSsbVoice::hostileNames_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("reason");
    QTest::newRow("missing") << "missing"
                             << "no such file";
    QTest::newRow("FIFO") << "fifo"
                          << "not a regular file";
    QTest::newRow("/dev/zero") << "device"
                               << "not a regular file";
    QTest::newRow("folder") << "folder"
                            << "not a regular file";
    QTest::newRow("2-GB sparse file") << "sparse"
                                      << "larger than 64 MiB of samples";
    QTest::newRow("truncated header") << "truncated"
                                      << "not a readable WAV file";
}

void TestSsbVoice::hostileNames()
{
    QFETCH(QString, kind);
    QFETCH(QString, reason);
    QString path = m_dir.filePath(kind);
    if (kind == QLatin1String("fifo")) {
        QVERIFY(::mkfifo(QFile::encodeName(path).constData(), 0600) == 0);
    } else if (kind == QLatin1String("device")) {
        path = QStringLiteral("/dev/zero");
    } else if (kind == QLatin1String("folder")) {
        QVERIFY(QDir(m_dir.path()).mkpath(kind));
    } else if (kind == QLatin1String("sparse")) {
        const qint64 size = qint64(2) * 1024 * 1024 * 1024;
        QVERIFY(writeFile(path, wavBytes(1, 16, 0, size - 44)));
        QFile f(path);
        QVERIFY(f.resize(size));
    } else if (kind == QLatin1String("truncated")) {
        QVERIFY(writeFile(path, wavBytes(1, 16, 100).left(30)));
    }
    std::vector<float> clip;
    QString why;
    QElapsedTimer t;
    t.start();
    QVERIFY(!loadVoiceClip(path, 48000.0, &clip, &why));
    QCOMPARE(why, reason);
    QVERIFY(clip.empty());
    QVERIFY2(t.elapsed() < 1000, QByteArray::number(t.elapsed()).constData());
}

QTEST_GUILESS_MAIN(TestSsbVoice)
#include "tst_ssbvoice.moc"
