// The WAV reader over thousands of mutated files: no crash, no hang, and
// nothing it reports points outside the file. The mutations are seeded, so
// every run checks the same files.
#include "wavfixtures.h"
#include "wavfuzzentry.h"

#include <QTemporaryDir>
#include <QtTest>

#include <random>

using namespace wavfix;

namespace {

// Builds five small files that differ in sample format and chunk layout, so mutations start from
// headers that reach different branches of a reader. The sample bytes are a ramp in steps of 7
// that wraps modulo 256.
QList<QByteArray> seeds()
{
    QByteArray samples;
    for (int i = 0; i < 64; ++i)
        samples += char(i * 7);
    QList<QByteArray> s;
    s << riff(chunk("fmt ", fmtBody(1, 1, 12000, 16)) + chunk("data", samples));
    // 24-bit stereo takes 6 bytes a frame, so 60 bytes make ten whole frames, where all 64 would
    // leave 4 over.
    s << riff(chunk("fmt ", fmtBody(1, 2, 48000, 24)) + chunk("data", samples.left(60)));
    // Extensible-style fmt (40 bytes) with a fact chunk, as sox writes 24 bits.
    s << riff(chunk("fmt ", fmtBody(0xFFFE, 1, 8000, 24) + QByteArray(24, '\x01')) + chunk("fact", le32(20))
              + chunk("data", samples.left(60)));
    // The 11-byte LIST body is odd, so chunk() adds a pad byte and the data header stays on an
    // even offset.
    s << riff(chunk("fmt ", fmtBody(3, 1, 96000, 32) + le16(0)) + chunk("LIST", QByteArray("INFOISFTabc", 11))
              + chunk("data", samples));
    // The data size field claims 0xFFFFFFFF while 64 bytes follow. As an int64_t it is positive,
    // so chunk() writes it instead of the true size.
    s << riff(chunk("fmt ", fmtBody(1, 2, 8000, 8)) + chunk("data", samples, 0xFFFFFFFF));
    return s;
}

const quint32 kInteresting[] = {0u,          1u,          2u,          3u,          7u,          8u,      16u,
                                0x7FFFFFFFu, 0x80000000u, 0xFFFFFFFEu, 0xFFFFFFFFu, 0xFFFFFFF8u, 0x10000u};

// Works on its own copy and applies one to four mutations in turn, so later rounds must cope with
// what earlier ones left, even an empty array.
QByteArray mutate(QByteArray b, std::mt19937 &rng)
{
    // An empty range gives 0 without drawing from rng, which also avoids a modulo by zero.
    auto pick = [&rng](int n) { return n <= 0 ? 0 : int(rng() % unsigned(n)); };
    const int rounds = 1 + pick(4);
    for (int r = 0; r < rounds; ++r) {
        switch (pick(6)) {
        case 0: // flip bytes
            for (int i = 0, n = 1 + pick(8); i < n && !b.isEmpty(); ++i)
                b[pick(b.size())] = char(rng());
            break;
        case 1: { // an extreme 32-bit value, often over a size field
            if (b.size() < 4)
                break;
            const int offsets[] = {4, 16, 20, 24, 28, 32, 36, 40, 44, 48, 56, 64};
            // In the first seed, 4 is the RIFF size, 16 the fmt size and 40 the data size. One
            // time in three the place is random instead.
            int at = pick(3) == 0 ? pick(b.size() - 3) : offsets[pick(12)];
            // Keeps the four bytes inside a shortened file: with 10 bytes left, offset 64 becomes
            // 6.
            if (at > b.size() - 4)
                at = b.size() - 4;
            const QByteArray v = le32(kInteresting[pick(int(sizeof kInteresting / sizeof kInteresting[0]))]);
            b.replace(at, 4, v);
            break;
        }
        case 2: // truncate
            b.truncate(pick(b.size() + 1));
            break;
        case 3: // insert random bytes
            b.insert(pick(b.size() + 1), QByteArray(1 + pick(16), char(rng())));
            break;
        case 4: // duplicate a chunk-sized slice
            if (!b.isEmpty()) {
                const int from = pick(b.size());
                // mid() stops at the end of the array, so the slice can be shorter than asked.
                b.insert(pick(b.size() + 1), b.mid(from, 1 + pick(24)));
            }
            break;
        default: // plant a chunk id somewhere
            if (b.size() >= 4) {
                const char *ids[] = {"data", "fmt ", "LIST", "RIFF", "WAVE"};
                b.replace(pick(b.size() - 3), 4, QByteArray(ids[pick(5)], 4));
            }
            break;
        }
    }
    return b;
}

} // namespace

class TestWavFuzz : public QObject
{
    Q_OBJECT
private slots:
    void seedsAreValid();
    void mutatedFiles_data();
    void mutatedFiles();
};

void TestWavFuzz::seedsAreValid()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString p = dir.filePath(QStringLiteral("seed.wav"));
    for (const QByteArray &s : seeds()) {
        QVERIFY(writeFile(p, s));
        QCOMPARE(exerciseWavFile(p), QString());
    }
}

void TestWavFuzz::mutatedFiles_data()
{
    QTest::addColumn<uint>("seed");
    for (uint s = 1; s <= 8; ++s)
        QTest::newRow(qPrintable(QStringLiteral("seed %1").arg(s))) << s;
}

void TestWavFuzz::mutatedFiles()
{
    QFETCH(uint, seed);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString p = dir.filePath(QStringLiteral("m.wav"));
    const QList<QByteArray> base = seeds();
    // Each row starts its own generator, so a row gives the same files when run alone.
    std::mt19937 rng(seed);
    for (int i = 0; i < 400; ++i) {
        const QByteArray bytes = mutate(base.at(int(rng() % unsigned(base.size()))), rng);
        QVERIFY(writeFile(p, bytes));
        const QString error = exerciseWavFile(p);
        // The message carries the whole file in hex, because the temporary directory is gone after
        // the run.
        QVERIFY2(
            error.isEmpty(),
            qPrintable(QStringLiteral("case %1 (%2): %3").arg(i).arg(QString::fromLatin1(bytes.toHex())).arg(error)));
    }
}

QTEST_GUILESS_MAIN(TestWavFuzz)
#include "tst_wavfuzz.moc"
