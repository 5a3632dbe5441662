// LDPC(174,91) code and CRC-14: the compiled tables against the published
// data files, the encoder against the ft8code tool of the Debian package
// wsjtx, and both decoders on ideal and noisy soft bits.

#include "plugins/dsp/callhash.h"
#include "plugins/dsp/dsparray.h"
#include "plugins/dsp/msg77pack.h"
#include "plugins/ft8/core/ft8context.h"
#include "plugins/ft8/core/ft8encoder.h"
#include "plugins/ft8/core/ft8sort.h"
#include "plugins/ft8/core/ldpc174.h"
#include "plugins/ft8/core/ldpctables.h"
#include "tests/common/peertools.h"
#include "tests/common/testdirs.h"

#include <QFile>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QtTest>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// The answer of ft8code for one message, kept as digit text. The 77 message, 14 CRC and 83 parity
// bits, laid end to end, are the 174 bits of a codeword in the order Encode() writes them. The
// flag ok starts false and is set only when the four lengths fit.
struct PeerCode
{
    bool ok = false;
    QByteArray bits; // 77 x '0'/'1'
    QByteArray crc; // 14
    QByteArray parity; // 83
    QByteArray tones; // 79 digits
};

PeerCode runFt8code(const QString &program, const QString &message)
{
    PeerCode r;
    const QString output = peer::run(program, {message});
    // A null output leaves ok false, which the caller turns into a test failure.
    if (output.isNull())
        return r;
    const QStringList lines = output.split(QLatin1Char('\n'));
    // The bound keeps lines.at(i + 1) valid, since the values stand on the line below their
    // heading. The tones stand two lines below theirs, so that branch makes its own bound check.
    for (int i = 0; i + 1 < lines.size(); ++i) {
        const QString &l = lines.at(i);
        if (l.startsWith(QLatin1String("Source-encoded message")))
            r.bits = lines.at(i + 1).trimmed().toLatin1();
        else if (l.startsWith(QLatin1String("14-bit CRC")))
            r.crc = lines.at(i + 1).trimmed().toLatin1();
        else if (l.startsWith(QLatin1String("83 Parity bits")))
            r.parity = lines.at(i + 1).trimmed().toLatin1();
        else if (l.startsWith(QLatin1String("Channel symbols")) && i + 2 < lines.size())
            r.tones = lines.at(i + 2).simplified().remove(QLatin1Char(' ')).toLatin1();
    }
    // A heading that was not found leaves its array empty, so the length test also catches a
    // missing section.
    r.ok = r.bits.size() == 77 && r.crc.size() == 14 && r.parity.size() == 83 && r.tones.size() == 79;
    return r;
}

// As text, a whole bit array goes into one QCOMPARE, and a failure prints both strings.
QByteArray bitText(const bool *bits, int n)
{
    QByteArray s(n, '0');
    for (int i = 0; i < n; ++i)
        s[i] = bits[i] ? '1' : '0';
    return s;
}

// Messages of the 77-bit codec's peer corpus, every type.
const char *const kCorpus[] = {
    "CQ K1ABC FN42",
    "CQ DX K1ABC FN42",
    "CQ 145 K1ABC FN42",
    "QRZ K1ABC FN42",
    "K1ABC W9XYZ EN37",
    "K1ABC W9XYZ R EN37",
    "W9XYZ K1ABC -11",
    "K1ABC W9XYZ R+12",
    "K1ABC W9XYZ -30",
    "W9XYZ K1ABC RRR",
    "K1ABC W9XYZ RR73",
    "K1ABC W9XYZ 73",
    "KH1ABC 2E0XYZ IO91",
    "K1ABC/R W9XYZ EN37",
    "CQ G4ABC/P IO91",
    "PA9XYZ G4ABC/P R-04",
    "<PJ4/K1ABC> W9XYZ",
    "W9XYZ <PJ4/K1ABC> -11",
    "CQ PJ4/K1ABC",
    "CQ YW18FIFA",
    "<W9XYZ> PJ4/K1ABC RRR",
    "PJ4/K1ABC <W9XYZ> RR73",
    "K1ABC RR73; W9XYZ <KH1/KH7Z> -08",
    "K1ABC W9XYZ 6A WI",
    "W9XYZ K1ABC R 2B EMA",
    "W9XYZ K1ABC 17B EMA",
    "K1ABC W9XYZ 579 WI",
    "TU; W9XYZ K1ABC R 529 7999",
    "Z",
    "73 GL",
    "TNX BOB 73 GL",
    "PSE QSY 7.074",
    "WHAT? +-./?",
    "K1ABC W9XYZ HELLO WORLD",
};

// The hash table is local, so calls packed for an earlier message cannot influence this one. The
// type numbers i3 and n3 are needed for the call but not used afterwards.
void encodeText(Ldpc174Decoder &ldpc, const QString &text, bool codeword[174])
{
    unsigned char bits[77];
    int i3 = 0, n3 = 0;
    CallHashTable local;
    PackMessage77(&local, text, &i3, &n3, bits);
    bool msg[77];
    // The packer gives one bit per byte, while Encode() takes bools.
    for (int i = 0; i < 77; ++i)
        msg[i] = bits[i];
    ldpc.Encode(msg, codeword);
}

// The sign convention of the soft bits is that positive means 1. With equal magnitudes no bit is
// more reliable than another.
void idealLlr(const bool codeword[174], float llr[174], float magnitude)
{
    for (int i = 0; i < 174; ++i)
        llr[i] = codeword[i] ? magnitude : -magnitude;
}

// Soft bits of a BPSK-like channel: 2.83 x (sign + Gaussian noise of sigma).
void noisyLlr(const bool codeword[174], float llr[174], double sigma, QRandomGenerator &rng)
{
    for (int i = 0; i < 174; ++i) {
        double u1 = rng.generateDouble();
        const double u2 = rng.generateDouble();
        // generateDouble() can return 0, whose logarithm is minus infinity. The floor of 1e-12
        // limits the noise to about 7.4 sigma.
        if (u1 < 1e-12)
            u1 = 1e-12;
        // Box-Muller: two uniform numbers make one Gaussian number of mean 0 and variance 1.
        const double g = std::sqrt(-2.0 * std::log(u1)) * std::cos(2.0 * M_PI * u2);
        // The noise is added before scaling, so sigma is relative to a signal of 1. At sigma 0.8 a
        // sign flips once g passes 1.25 against the bit, which is about one bit in ten, or some 18
        // of 174.
        llr[i] = float(2.83 * ((codeword[i] ? 1.0 : -1.0) + sigma * g));
    }
}

} // namespace

// The class has no fields: the tests build their own decoder and seed their own generator with
// fixed numbers, so the order of the tests does not matter and a failure can be repeated.
class TstFt8Ldpc : public QObject
{
    Q_OBJECT
private slots:
    void tablesMatchDataFiles();
    void crcEdgeCases();
    void piecewiseAtanh_data();
    void piecewiseAtanh();
    void agreesWithFt8code_data();
    void agreesWithFt8code();
    void beliefPropagationIdeal_data();
    void beliefPropagationIdeal();
    void beliefPropagationWrongCrc();
    void osdDepthZeroAndIdeal();
    void osdRescuesBeliefPropagation();
    void noCrcFailureReportedAsDecode();
    void sortKeepsSelectionOrder_data();
    void sortKeepsSelectionOrder();
};

// Works in three steps: the generator rows against their file, the parity table in both directions
// against its file, and then the two tables against each other by encoding random messages and
// counting parity errors.
void TstFt8Ldpc::tablesMatchDataFiles()
{
    QFile gen(testdirs::testData("/ft8/generator.dat"));
    QVERIFY(gen.open(QIODevice::ReadOnly | QIODevice::Text));
    QStringList rows;
    while (!gen.atEnd()) {
        const QString l = QString::fromLatin1(gen.readLine()).trimmed();
        // Only lines of exactly 91 zeros and ones count as rows, so headings and blank lines drop
        // out. The count of 83 below shows that none was lost.
        if (l.size() == 91 && QString(l).remove(QLatin1Char('0')).remove(QLatin1Char('1')).isEmpty())
            rows << l;
    }
    QCOMPARE(rows.size(), 83);
    for (int r = 0; r < 83; ++r) {
        const QString hex = QString::fromLatin1(kLdpcGeneratorHex[r]);
        QCOMPARE(hex.size(), 23);
        QString bits;
        // Each hex digit becomes four binary digits with leading zeros, so 3 gives 0011. Without
        // the padding the later bits would shift. 23 digits make 92 bits, one more than a row has,
        // and the last must be 0.
        for (QChar c : hex)
            bits += QStringLiteral("%1").arg(QString(c).toInt(nullptr, 16), 4, 2, QLatin1Char('0'));
        QCOMPARE(bits.left(91), rows.at(r));
        QCOMPARE(bits.at(91), QLatin1Char('0'));
    }

    QFile par(testdirs::testData("/ft8/parity.dat"));
    QVERIFY(par.open(QIODevice::ReadOnly | QIODevice::Text));
    QVector<QVector<int>> columns;
    while (!par.atEnd()) {
        const QStringList parts = QString::fromLatin1(par.readLine()).simplified().split(QLatin1Char(' '));
        if (parts.size() != 3)
            continue;
        bool ok1, ok2, ok3;
        QVector<int> c {parts[0].toInt(&ok1), parts[1].toInt(&ok2), parts[2].toInt(&ok3)};
        if (ok1 && ok2 && ok3)
            columns << c;
    }
    QCOMPARE(columns.size(), 174);
    // Turns the table round: the file lists three checks for each bit, and here each check
    // collects its bits. Both numberings start at 1, hence the - 1 and + 1. As n rises, the bits
    // of a check come out in ascending order, the order kLdpcCheckBits must have.
    QVector<QVector<int>> checks(83);
    for (int n = 0; n < 174; ++n) {
        for (int k = 0; k < 3; ++k) {
            QCOMPARE(int(kLdpcBitChecks[n][k]), columns[n][k]);
            checks[columns[n][k] - 1] << n + 1;
        }
    }
    for (int j = 0; j < 83; ++j) {
        QCOMPARE(int(kLdpcCheckWeight[j]), checks[j].size());
        // A check with fewer than seven bits fills its remaining places with 0, which cannot be
        // mistaken for a bit because bits count from 1.
        for (int i = 0; i < 7; ++i)
            QCOMPARE(int(kLdpcCheckBits[j][i]), i < checks[j].size() ? checks[j][i] : 0);
    }

    // Every codeword the generator makes satisfies every check.
    Ldpc174Decoder ldpc;
    QRandomGenerator rng(7);
    for (int t = 0; t < 20; ++t) {
        bool msg[77], cw[174];
        for (bool &b : msg)
            b = rng.bounded(2);
        ldpc.Encode(msg, cw);
        QCOMPARE(ldpc.CountParityErrors(cw), 0);
        QVERIFY(CheckCrc14(cw));
        // Every bit lies in three checks, so one flipped bit breaks three.
        for (int n = 0; n < 174; ++n) {
            cw[n] = !cw[n];
            QCOMPARE(ldpc.CountParityErrors(cw), 3);
            // The bit is restored before the next one is tried, so that the count of three is
            // measured from a valid codeword each time.
            cw[n] = !cw[n];
        }
    }
}

void TstFt8Ldpc::crcEdgeCases()
{
    // Zero bytes must give a CRC of 0. The all-zero message therefore has zero CRC bits, and its
    // parity sums are zero as well, so the whole codeword is zero.
    const unsigned char zeros[12] = {};
    QCOMPARE(Crc14(zeros, 12), 0);
    bool cw[174] = {};
    Ldpc174Decoder ldpc;
    bool msg[77] = {};
    ldpc.Encode(msg, cw);
    for (bool b : cw)
        QVERIFY(!b);

    // The check covers bits 0..90 only; a flipped message or CRC bit fails it.
    encodeText(ldpc, QStringLiteral("K1ABC W9XYZ EN37"), cw);
    QVERIFY(CheckCrc14(cw));
    for (int i = 91; i < 174; ++i)
        cw[i] = !cw[i];
    QVERIFY(CheckCrc14(cw));
    int mismatch = -1;
    const int crc = CheckCrc14Flag(cw, &mismatch);
    QCOMPARE(mismatch, 0);
    // Bit 80 lies in the CRC field, bits 77 to 90. The value returned must stay the same, as it is
    // computed from the message bits and not read from the field; only the mismatch flag changes.
    cw[80] = !cw[80];
    QVERIFY(!CheckCrc14(cw));
    QCOMPARE(CheckCrc14Flag(cw, &mismatch), crc);
    QCOMPARE(mismatch, 1);
    // Bit 80 is put back first, so the failure below comes from message bit 3 alone.
    cw[80] = !cw[80];
    cw[3] = !cw[3];
    QVERIFY(!CheckCrc14(cw));
}

// The rows touch each straight segment and the flat end of the approximation, with both signs
// among them. For example, 0.8 gives (0.8 - 0.4064) / 0.322, about 1.22, and 0.9999 is held at 7.
void TstFt8Ldpc::piecewiseAtanh_data()
{
    QTest::addColumn<float>("x");
    QTest::addColumn<float>("expected");
    QTest::newRow("0.5") << 0.5f << 0.5f / 0.83f;
    QTest::newRow("-0.5") << -0.5f << -0.5f / 0.83f;
    QTest::newRow("0.8") << 0.8f << (0.8f - 0.4064f) / 0.322f;
    QTest::newRow("-0.99") << -0.99f << -(0.99f - 0.8378f) / 0.0524f;
    QTest::newRow("0.999") << 0.999f << (0.999f - 0.9914f) / 0.0012f;
    QTest::newRow("-0.9999") << -0.9999f << -7.0f;
    QTest::newRow("1") << 1.0f << 7.0f;
}

void TstFt8Ldpc::piecewiseAtanh()
{
    QFETCH(float, x);
    QFETCH(float, expected);
    // QCOMPARE compares floats with a relative tolerance of about 1e-5, so the last rounding step
    // does not matter.
    QCOMPARE(PiecewiseAtanh(x), expected);
}

void TstFt8Ldpc::agreesWithFt8code_data()
{
    QTest::addColumn<QString>("message");
    // The message is also the row's name, so a failure shows which text it was.
    for (const char *m : kCorpus)
        QTest::newRow(m) << QString::fromLatin1(m);
}

void TstFt8Ldpc::agreesWithFt8code()
{
    const QString program = QStandardPaths::findExecutable(QStringLiteral("ft8code"));
    // Without the tool the rows are skipped, not failed.
    if (program.isEmpty())
        QSKIP("ft8code (Debian package wsjtx) is not on PATH");
    QFETCH(QString, message);
    const PeerCode peer = runFt8code(program, message);
    QVERIFY2(peer.ok, "ft8code gave no parsable answer");

    // The peer's own 77 bits, so that the channel coding is compared alone.
    bool msg[77];
    for (int i = 0; i < 77; ++i)
        msg[i] = peer.bits.at(i) == '1';
    std::unique_ptr<FT8V2_DecoderContext> context(new FT8V2_DecoderContext);
    bool cw[174];
    context->m_pLdpc->Encode(msg, cw);
    // The codeword holds the message in bits 0 to 76, the CRC in 77 to 90 and the parity in 91 to
    // 173.
    QCOMPARE(bitText(cw + 77, 14), peer.crc);
    QCOMPARE(bitText(cw + 91, 83), peer.parity);
    int32_t tones[79];
    EncodeTones(*context, msg, tones);
    QByteArray toneText;
    // FT8 has eight tones, 0 to 7, so one digit per tone is enough.
    for (int t : tones)
        toneText += char('0' + t);
    QCOMPARE(toneText, peer.tones);

    // And the whole path from the text, where the packer agrees with the peer.
    int32_t fromText[79];
    EncodeMessage(*context, message, fromText);
    unsigned char packed[77];
    int i3 = 0, n3 = 0;
    CallHashTable table;
    PackMessage77(&table, message, &i3, &n3, packed);
    // The packer may choose other bits than the peer for the same text. The tones would then
    // differ for a reason outside the channel code, so they are compared only when all 77 bits
    // agree.
    bool same = true;
    for (int i = 0; i < 77; ++i)
        same = same && (packed[i] != 0) == msg[i];
    if (same) {
        QByteArray t2;
        for (int t : fromText)
            t2 += char('0' + t);
        QCOMPARE(t2, peer.tones);
    }
}

void TstFt8Ldpc::beliefPropagationIdeal_data()
{
    QTest::addColumn<QString>("message");
    QTest::newRow("standard") << QStringLiteral("K1ABC W9XYZ EN37");
    QTest::newRow("report") << QStringLiteral("W9XYZ K1ABC -11");
    QTest::newRow("free text") << QStringLiteral("TNX BOB 73 GL");
    QTest::newRow("dxpedition") << QStringLiteral("K1ABC RR73; W9XYZ <KH1/KH7Z> -08");
}

void TstFt8Ldpc::beliefPropagationIdeal()
{
    QFETCH(QString, message);
    Ldpc174Decoder ldpc;
    bool cw[174];
    encodeText(ldpc, message, cw);
    float llr[174];
    idealLlr(cw, llr, 5.0f);
    const bool mask[174] = {};
    bool msg[77], out[174];
    // Starting at -5 proves that the zeros expected below were written by the decoder.
    int hard = -5, it = -5;
    QVERIFY(ldpc.DecodeBeliefPropagation(llr, mask, msg, out, &hard, &it));
    // The signs of the input already form a codeword with a good CRC, so it is accepted at
    // iteration 0, before any message passing.
    QCOMPARE(it, 0);
    QCOMPARE(hard, 0);
    QCOMPARE(bitText(out, 174), bitText(cw, 174));
    QCOMPARE(bitText(msg, 77), bitText(cw, 77));
}

void TstFt8Ldpc::beliefPropagationWrongCrc()
{
    // A valid codeword of the code whose CRC bits are wrong: every check
    // holds, so BP never stops early, and it gives up after iteration 35.
    Ldpc174Decoder ldpc;
    bool info[91] = {};
    info[5] = true;
    info[80] = true; // CRC of the message would be different
    bool cw[174];
    for (int i = 0; i < 91; ++i)
        cw[i] = info[i];
    // Encode() would put in the right CRC, so the parity is built by hand here: each parity bit is
    // the sum modulo 2 of the information bits its generator column selects.
    for (int r = 0; r < 83; ++r) {
        int s = 0;
        for (int c = 0; c < 91; ++c)
            s ^= cw[c] & ldpc.m_aGeneratorBits[c][r];
        cw[91 + r] = s;
    }
    // These two checks establish the case itself: parity holds and the CRC does not.
    QCOMPARE(ldpc.CountParityErrors(cw), 0);
    QVERIFY(!CheckCrc14(cw));
    float llr[174];
    idealLlr(cw, llr, 5.0f);
    const bool mask[174] = {};
    bool msg[77], out[174];
    int hard = 0, it = 0;
    QVERIFY(!ldpc.DecodeBeliefPropagation(llr, mask, msg, out, &hard, &it));
    // A hard-error count of -1 marks the failure; 0 would mean a decode without corrected bits.
    QCOMPARE(hard, -1);
    QCOMPARE(it, 35);

    // The OSD finds the same codeword and reports its CRC failure.
    float dist = 0.0f;
    ldpc.DecodeOrderedStatistics(llr, mask, 3, msg, out, &hard, &dist);
    QVERIFY(hard < 0);
}

void TstFt8Ldpc::osdDepthZeroAndIdeal()
{
    Ldpc174Decoder ldpc;
    bool cw[174];
    encodeText(ldpc, QStringLiteral("CQ K1ABC FN42"), cw);
    float llr[174];
    // Reliabilities of every size, signs of the codeword.
    for (int i = 0; i < 174; ++i)
        llr[i] = (cw[i] ? 1.0f : -1.0f) * (0.5f + float((i * 37) % 174) / 40.0f);
    const bool mask[174] = {};
    // No sign is wrong, so even depth 0 must rebuild the codeword, at distance 0 and with no hard
    // errors.
    for (int depth : {0, 3}) {
        bool msg[77], out[174];
        int hard = -5;
        float dist = -1.0f;
        ldpc.DecodeOrderedStatistics(llr, mask, depth, msg, out, &hard, &dist);
        QCOMPARE(hard, 0);
        QCOMPARE(dist, 0.0f);
        QCOMPARE(bitText(out, 174), bitText(cw, 174));
    }
}

void TstFt8Ldpc::osdRescuesBeliefPropagation()
{
    // Noise strong enough that belief propagation fails often; the OSD must
    // then find the sent codeword in a good share of those cases.
    Ldpc174Decoder ldpc;
    bool cw[174];
    encodeText(ldpc, QStringLiteral("K1ABC W9XYZ R-09"), cw);
    QRandomGenerator rng(12345);
    const bool mask[174] = {};
    int bpFailures = 0, rescued = 0, wrong = 0;
    for (int t = 0; t < 300; ++t) {
        float llr[174];
        noisyLlr(cw, llr, 0.8, rng);
        bool msg[77], out[174];
        int hard = 0, it = 0;
        // Only the failures of belief propagation go on to the OSD, so the counts below describe
        // the OSD alone.
        if (ldpc.DecodeBeliefPropagation(llr, mask, msg, out, &hard, &it))
            continue;
        ++bpFailures;
        float dist = 0.0f;
        ldpc.DecodeOrderedStatistics(llr, mask, 3, msg, out, &hard, &dist);
        if (hard >= 0) {
            if (bitText(out, 174) == bitText(cw, 174))
                ++rescued;
            else
                ++wrong;
        }
    }
    qInfo("BP failures %d, rescued by OSD %d, wrong %d", bpFailures, rescued, wrong);
    // The first limit makes sure there are enough failures to judge. At 60 failures, the next two
    // would ask for at least 20 rescues and, with 20, allow at most 2 wrong codewords.
    QVERIFY(bpFailures >= 30);
    QVERIFY(rescued * 3 >= bpFailures);
    QVERIFY(wrong * 10 <= rescued);
}

void TstFt8Ldpc::noCrcFailureReportedAsDecode()
{
    // Pure noise: whatever the decoders return, a non-negative hard-error
    // count always comes with a codeword whose CRC and checks hold.
    Ldpc174Decoder ldpc;
    QRandomGenerator rng(99);
    const bool mask[174] = {};
    for (int t = 0; t < 200; ++t) {
        float llr[174];
        for (float &v : llr)
            v = float(rng.generateDouble() * 6.0 - 3.0);
        bool msg[77], out[174];
        int hard = 0, it = 0;
        if (ldpc.DecodeBeliefPropagation(llr, mask, msg, out, &hard, &it))
            QVERIFY(CheckCrc14(out));
        float dist = 0.0f;
        ldpc.DecodeOrderedStatistics(llr, mask, 3, msg, out, &hard, &dist);
        // A decode from noise is not an error here, because a 14-bit CRC can match by chance. What
        // must hold is that a reported one is consistent.
        if (hard >= 0) {
            QVERIFY(CheckCrc14(out));
            QCOMPARE(ldpc.CountParityErrors(out), 0);
        }
    }
}

void TstFt8Ldpc::sortKeepsSelectionOrder_data()
{
    // levels: how many distinct values (0: continuous); the fewer, the more
    // ties, whose order the selection sort's swaps decide.
    QTest::addColumn<int>("n");
    QTest::addColumn<int>("levels");
    QTest::addColumn<bool>("withNan");
    QTest::newRow("empty") << 0 << 0 << false;
    QTest::newRow("one") << 1 << 0 << false;
    // One level makes all values 0, and about half of them become -0.0.
    QTest::newRow("all equal, signed zeros") << 174 << 1 << false;
    QTest::newRow("OSD size, three levels") << 174 << 3 << false;
    QTest::newRow("OSD size, continuous") << 174 << 0 << false;
    QTest::newRow("search bins, ten levels") << 498 << 10 << false;
    QTest::newRow("spectrum bins, 40 levels") << 512 << 40 << false;
    QTest::newRow("beyond the stack tree") << 700 << 5 << false;
    QTest::newRow("a NaN among ties") << 174 << 4 << true;
}

// Runs two pairs of sorting functions on the same data and demands the same permutation from both
// members of a pair, ties included. Comparing only the sorted values would not show a different
// order among equal ones.
void TstFt8Ldpc::sortKeepsSelectionOrder()
{
    QFETCH(int, n);
    QFETCH(int, levels);
    QFETCH(bool, withNan);
    // The seed comes from the row, so a row repeats its data on each run, while rows of equal n
    // still differ: 174 with 3 levels gives 22797.
    QRandomGenerator rng(quint32(n * 131 + levels));
    for (int round = 0; round < 50; ++round) {
        // The spare element gives data() real storage even for n = 0. In the index vectors it is
        // compared too, so a stray write there by one of the two functions would show.
        std::vector<float> src(size_t(n) + 1);
        for (int i = 0; i < n; ++i) {
            const float v = levels > 0 ? float(rng.bounded(levels)) * 0.5f : float(rng.generateDouble());
            // -0.0 compares equal to 0.0 but has other bits, so it marks which of the tied zeros
            // went where.
            src[size_t(i)] = v == 0.0f && rng.bounded(2) ? -0.0f : v;
        }
        // Comparisons with a NaN are false, so its final place depends on the exact sequence of
        // comparisons.
        if (withNan)
            src[size_t(rng.bounded(n))] = std::nanf("");
        std::vector<float> expectedValues(size_t(n) + 1), values(size_t(n) + 1);
        std::vector<int> expected(size_t(n) + 1), got(size_t(n) + 1), expectedArg(size_t(n) + 1), gotArg(size_t(n) + 1);
        SortWithIndex(src.data(), n, expectedValues.data(), expected.data());
        SelectionSortWithIndex(src.data(), n, values.data(), got.data());
        ArgSort(src.data(), n, expectedArg.data());
        SelectionArgSort(src.data(), n, gotArg.data());
        QCOMPARE(got, expected);
        QCOMPARE(gotArg, expectedArg);
        // The comparison is by bytes because == would take -0.0 for 0.0 and would call a NaN
        // different from itself.
        QVERIFY(std::memcmp(values.data(), expectedValues.data(), sizeof(float) * size_t(n)) == 0);
    }
}

// This main() creates no application object, so tests added here cannot rely on one. The moc file
// is included below because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_APPLESS_MAIN(TstFt8Ldpc)
#include "tst_ft8ldpc.moc"
