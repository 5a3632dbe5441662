// The ADIF record reader over thousands of mutated files: it ends, returns
// only parts of its input, and takes only records the log can keep. The
// mutations are seeded, so every run checks the same files; the libFuzzer
// target fuzz_adifrecord (clang builds) runs the same checks unseeded.
#include "adiffuzzentry.h"
#include "logtesthelpers.h"
#include "tests/common/testdirs.h"

#include <QDir>
#include <QFile>
#include <QtTest>

#include <random>

namespace {

QList<QByteArray> seeds()
{
    QList<QByteArray> l;
    const QDir dir(testdirs::testData("/adif"));
    for (const QString &st : dir.entryList({QStringLiteral("*.adi")}, QDir::Files, QDir::Name)) {
        QFile f(dir.filePath(st));
        if (f.open(QIODevice::ReadOnly))
            l.append(f.readAll());
    }
    return l;
}

// Pieces a damaged or hostile file is made of.
const char *const kPieces[] = {"<",
                               "<<<<<<<<<<<<",
                               "<EOR>",
                               "<eoh>",
                               "<CALL:",
                               ":",
                               ">",
                               "<CALL:25>",
                               "<CALL:0>",
                               "<X:99999>",
                               "\r\n",
                               "\xc3\xb6",
                               "\xf0\x9d\x84",
                               "<QSO_DATE:8>",
                               "\xff\xfe",
                               "<FREQ:3>1e9",
                               "<MODE:3>FT8"};

QByteArray mutate(QByteArray b, std::mt19937 &rng)
{
    const auto pick = [&rng](int n) { return n <= 0 ? 0 : int(rng() % unsigned(n)); };
    const int nRounds = 1 + pick(5);
    for (int r = 0; r < nRounds; ++r) {
        switch (pick(6)) {
        case 0: // flip bytes, NUL and control bytes among them
            for (int i = 0, n = 1 + pick(6); i < n && !b.isEmpty(); ++i)
                b[pick(b.size())] = char(pick(3) == 0 ? pick(32) : int(rng()));
            break;
        case 1: // a piece put in somewhere
            b.insert(pick(b.size() + 1), kPieces[pick(int(sizeof kPieces / sizeof kPieces[0]))]);
            break;
        case 2: { // a run of one character
            const char c = "<>:0 \n"[pick(6)];
            b.insert(pick(b.size() + 1), QByteArray(1 + pick(3000), c));
            break;
        }
        case 3: // cut short
            b.truncate(pick(b.size() + 1));
            break;
        case 4: { // a part repeated
            const int iFrom = pick(b.size());
            b.insert(pick(b.size() + 1), b.mid(iFrom, 1 + pick(200)));
            break;
        }
        default: { // a length changed
            const int iColon = b.indexOf(':', pick(b.size()));
            if (iColon >= 0 && iColon + 1 < b.size())
                b[iColon + 1] = char('0' + pick(10));
            break;
        }
        }
    }
    return b;
}

} // namespace

class TestAdifFuzz : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { logtest::quietLogbookLog(); }

    void seedsAreRead()
    {
        const QList<QByteArray> l = seeds();
        QVERIFY(l.size() >= 3);
        for (const QByteArray &ba : l)
            QCOMPARE(exerciseAdifRecords(ba), QString());
    }

    void mutatedFiles_data()
    {
        QTest::addColumn<uint>("seed");
        for (uint s = 1; s <= 8; ++s)
            QTest::newRow(qPrintable(QStringLiteral("seed %1").arg(s))) << s;
    }

    void mutatedFiles()
    {
        QFETCH(uint, seed);
        const QList<QByteArray> base = seeds();
        QVERIFY(!base.isEmpty());
        std::mt19937 rng(seed);
        for (int i = 0; i < 300; ++i) {
            const QByteArray ba = mutate(base.at(int(rng() % unsigned(base.size()))), rng);
            const QString stError = exerciseAdifRecords(ba);
            QVERIFY2(stError.isEmpty(), qPrintable(QStringLiteral("case %1 (%2 bytes, %3): %4")
                                                       .arg(i)
                                                       .arg(ba.size())
                                                       .arg(QString::fromLatin1(ba.left(120).toHex()))
                                                       .arg(stError)));
        }
    }
};

QTEST_GUILESS_MAIN(TestAdifFuzz)
#include "tst_adiffuzz.moc"
