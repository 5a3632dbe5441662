// FT4 tones against the peer encoder and the GFSK waveform's properties.

#include "modehost/wavfile.h"
#include "plugins/dsp/dspblocks.h"
#include "plugins/ft4/ft4codec.h"
#include "plugins/ft4/ft4context.h"
#include "plugins/ft4/ft4encoder.h"
#include "tests/common/peertools.h"

#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>
#include <complex>
#include <memory>
#include <random>
#include <vector>

namespace {

// The peer prints 105 symbols: a ramp symbol, the 103 channel symbols and
// another ramp symbol. Returns an empty string when none are found.
QString peerTones(const QString &program, const QString &message)
{
    // A null result means the program gave nothing to read. It ends as the same empty string as an
    // output without the heading, so callers need a single isEmpty() test.
    const QString output = peer::run(program, {message});
    if (output.isNull())
        return QString();
    const QStringList lines = output.split(QLatin1Char('\n'));
    // The digits stand two lines below the heading, and the bound i + 2 keeps that access inside
    // the list even when the heading is among the last lines.
    for (int i = 0; i + 2 < lines.size(); ++i) {
        if (lines.at(i).startsWith(QLatin1String("Channel symbols"))) {
            QString digits = lines.at(i + 2);
            digits.remove(QLatin1Char(' '));
            // With the blanks removed the line must hold 103 + 2 = 105 digits. Cutting from index
            // 1 drops the leading ramp symbol, and the length of 103 drops the trailing one. A
            // line of another length does not end the search.
            if (digits.size() == kFt4Symbols + 2)
                return digits.mid(1, kFt4Symbols);
        }
    }
    return QString();
}

QString toneText(const int *tones)
{
    // Each tone becomes one digit, so tones 0, 1, 3, 2 read "0132". Compared as strings, two
    // sequences show up in full in a QCOMPARE failure, which two int arrays would not.
    QString s;
    for (int i = 0; i < kFt4Symbols; ++i)
        s += QChar(QLatin1Char(char('0' + tones[i])));
    return s;
}

double instantFrequency(const DspComplex *w, int n)
{
    // The product of one sample with the conjugate of the one before has the phase advance as its
    // argument, and that advance times the sample rate over 2 pi is the frequency. It reads w[n +
    // 1], so n must stay at least one below the last index. Widening to double keeps the small
    // angle from losing digits in the multiplication.
    const std::complex<double> a(w[n].real(), w[n].imag());
    const std::complex<double> b(w[n + 1].real(), w[n + 1].imag());
    return std::arg(b * std::conj(a)) * kFt4SampleRate / (2.0 * M_PI);
}

// One 7.5-s slot at 12 kHz as the transmitter renders it: the waveform's
// real part resampled from the internal rate, from 500 ms into the slot;
// at a receiver's level (the peer misplaces signals near full scale) over
// fixed-seed noise.
std::vector<float> renderSlot(const QString &message, double frequency)
{
    auto context = std::make_unique<FT4_DecoderContext>();
    int tones[kFt4Symbols];
    FT4_EncodeMessage(context.get(), message, tones);
    std::vector<DspComplex> wave(kFt4WaveformSamples);
    FT4_GenerateGfskWaveform(context.get(), tones, frequency, wave.data());
    // 90000 samples are 7.5 s at 12000 per second.
    std::vector<float> slot(90000);
    std::mt19937 rng(1);
    std::normal_distribution<float> noise(0.0f, 0.01f);
    for (float &x : slot)
        x = noise(rng);
    // The ratio is output rate over input rate. It is stored first and then SetRatio() is called,
    // before any sample is pushed.
    Resampler resampler;
    resampler.m_dRatio = 12000.0 / kFt4SampleRate;
    resampler.SetRatio();
    // Writing starts at 0.5 s x 12000 = 6000 samples. What lies before holds noise alone.
    size_t at = 6000;
    for (const DspComplex &w : wave) {
        resampler.PushSample(w.real());
        // One pushed sample may give no output or more than one, so the inner loop drains the
        // resampler before the next push.
        while (resampler.HasOutput()) {
            const float y = resampler.PopSample();
            // The bound drops what would run past the slot's end. The signal is added to the noise
            // already there, with amplitude 0.02 against a noise deviation of 0.01.
            if (at < slot.size())
                slot[at++] += 0.02f * y;
        }
    }
    return slot;
}

} // namespace

// The comparisons with ft4code and jt9 skip themselves where these programs are not installed,
// while the other tests need nothing but the encoder. A slot ending in _data fills the rows for
// the slot of the same name, so renaming one without the other leaves the test without its data.
class TstFt4Encoder : public QObject
{
    Q_OBJECT

private slots:
    void tonesMatchPeer_data();
    void tonesMatchPeer();
    void deliberateDifferences_data();
    void deliberateDifferences();
    void peerDecodesOurSlot_data();
    void peerDecodesOurSlot();
    void costasAndRange();
    void textIsSimplified();
    void emptyTextIsZeroTelemetry();
    void waveformEndsAndRamps();
    void allZeroTonesGiveCarrier();
    void instantaneousFrequencyFollowsTones_data();
    void instantaneousFrequencyFollowsTones();
};

void TstFt4Encoder::tonesMatchPeer_data()
{
    // The rows go through the message types, and the later ones through texts that look like a
    // type but must be refused by it. Both encoders have to choose the same type, since a
    // different choice changes the bits and with them the tones.
    QTest::addColumn<QString>("message");
    const char *const messages[] = {
        "CQ K1ABC FN42", // 1. standard, grid
        "K1ABC W9XYZ EN37", // 1.
        "W9XYZ K1ABC -11", // report
        "K1ABC W9XYZ R-09", // R report
        "W9XYZ K1ABC RRR", "K1ABC W9XYZ RR73", "K1ABC W9XYZ 73",
        "CQ DX K1ABC FN42", // directed CQ
        "CQ TEST K1ABC FN42",
        "K1ABC/R W9XYZ EN37", // 1. with /R
        "G4ABC/P PA9XYZ JO22", // 2. with /P
        "PJ4/K1ABC <W9XYZ>", // 4. nonstandard call
        "<W9XYZ> PJ4/K1ABC RR73", // 4.
        "CQ PJ4/K1ABC", // 4. CQ
        "TNX BOB 73 GL", // 0.0 free text
        "K1ABC RR73; W9XYZ <KH1/KH7Z> -08", // 0.1 DXpedition
        "K1ABC W9XYZ 6A WI", // 0.3 Field Day
        "W9XYZ K1ABC R 17B EMA", // 0.4 Field Day
        "K1ABC W9XYZ 579 WI", // 3. RTTY Roundup
        "TU; W9XYZ K1ABC R 579 MA", // 3.
        "73", // lone hexadecimal word: telemetry
        "CAFE", // telemetry
        "0123456789ABC", // telemetry, 13 digits
        "RR73", // not hexadecimal: goes on to free text
        // One letter, a digit and four letters is no standard call in FT4.
        "K1ABCD W9XYZ EN37", // free text
        "W9XYZ K1ABCD -11", // free text
        "CQ K1ABCD", // 4. CQ
        "K1ABCD <W9XYZ>", // 4.
        "<W9XYZ> K1ABCD RR73", // 4.
        "CQ DX K1ABCD", // no CQ_DX merge: free text
        "K1ABCD RR73; W9XYZ <KH1/KH7Z> -08", // no DXpedition: free text
        "K1ABCD W9XYZ 6A WI", // no Field Day: free text
        "K1ABCD W9XYZ 579 WI", // no RTTY Roundup: free text
        "KA1ABC W9XYZ EN37", // two letters, digit, three: standard
        "W9XYZ K1AB R-09", // one letter, digit, two: standard
    };
    // The message is also the row's name, so a failure names the text that caused it.
    for (const char *m : messages)
        QTest::newRow(m) << QString::fromLatin1(m);
}

void TstFt4Encoder::tonesMatchPeer()
{
    QFETCH(QString, message);
    const QString program = QStandardPaths::findExecutable(QStringLiteral("ft4code"));
    // A missing program skips the row, but a program that runs without printing usable symbols
    // fails it below.
    if (program.isEmpty())
        QSKIP("ft4code is not installed");
    const QString expected = peerTones(program, message);
    QVERIFY2(!expected.isEmpty(), "no channel symbols from ft4code");
    auto context = std::make_unique<FT4_DecoderContext>();
    int tones[kFt4Symbols];
    FT4_EncodeMessage(context.get(), message, tones);
    QCOMPARE(toneText(tones), expected);
}

void TstFt4Encoder::deliberateDifferences_data()
{
    // "CQ K1ABCD FN42" has 14 characters and free text carries 13, so our bits read back without
    // the last one, as "CQ K1ABCD FN4".
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("ours"); // what our bits read as
    // The peer drops a word that no field of type 4 carries; ours refuses the
    // type and sends the text as free text instead.
    QTest::newRow("CQ, nonstandard call, locator") << "CQ K1ABCD FN42"
                                                   << "CQ K1ABCD FN4";
    // EU VHF contest messages (type 0.2), which the peer sends as free text.
    QTest::newRow("EU VHF") << "PA3XYZ 570123 IO91NP"
                            << "PA3XYZ 570123 IO91NP";
    QTest::newRow("EU VHF with R and /P") << "PA3XYZ/P R 590003 IO91NP"
                                          << "PA3XYZ/P R 590003 IO91NP";
}

void TstFt4Encoder::deliberateDifferences()
{
    // Two things are checked: the tones differ from the peer's, and our own bits still carry the
    // expected text. If the peer comes to agree on a row, the first check fails and the row
    // belongs in tonesMatchPeer_data.
    QFETCH(QString, message);
    QFETCH(QString, ours);
    const QString program = QStandardPaths::findExecutable(QStringLiteral("ft4code"));
    if (program.isEmpty())
        QSKIP("ft4code is not installed");
    auto context = std::make_unique<FT4_DecoderContext>();
    int tones[kFt4Symbols];
    FT4_EncodeMessage(context.get(), message, tones);
    QVERIFY(peerTones(program, message) != toneText(tones));
    // FT4_EncodeMessage hands out tones, not bits, so the message is packed a second time, with
    // one bit in each of the 77 bytes. Packing and unpacking share the context's call table, which
    // a hashed call needs to be read back.
    unsigned char bits[77] = {};
    int i3 = 0;
    Ft4Codec::PackMessage77(context->m_pCallHash, message, &i3, 0, bits);
    QString a, b, c, text, type;
    int n3 = 0;
    QVERIFY(Ft4Codec::UnpackMessage77(context->m_pCallHash, bits, a, b, c, text, &n3, &i3, type));
    QCOMPARE(text, ours);
}

void TstFt4Encoder::peerDecodesOurSlot_data()
{
    QTest::addColumn<QString>("message");
    QTest::addColumn<double>("frequency");
    QTest::newRow("standard") << "CQ K1ABC FN42" << 1000.0;
    QTest::newRow("nonstandard call") << "CQ K1ABCD" << 2400.0;
    QTest::newRow("free text") << "TNX BOB 73 GL" << 600.0;
}

void TstFt4Encoder::peerDecodesOurSlot()
{
    QFETCH(QString, message);
    QFETCH(double, frequency);
    const QString program = QStandardPaths::findExecutable(QStringLiteral("jt9"));
    if (program.isEmpty())
        QSKIP("jt9 is not installed");
    // The directory holds the recording and is also the peer's working place. It is removed with
    // its contents when the test returns, by whatever path.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const std::vector<float> slot = renderSlot(message, frequency);
    WAVFile f;
    f.setFormatTag(WAVFile::PcmInteger);
    f.setChannels(1);
    f.setSampleRate(12000);
    f.setBytesPerSample(2);
    const QString path = dir.filePath(QStringLiteral("000000_000001.wav"));
    f.open(path, WAVFile::Write);
    QVERIFY(f.isOpen());
    // writeFloat counts bytes: 90000 samples of two bytes make 180000.
    QCOMPARE(f.writeFloat(slot.data(), int(slot.size())), int(slot.size()) * 2);
    // Closed before the peer starts, so that the file is complete when another process reads it.
    f.close();
    const QString output = peer::run(program,
                                     {QStringLiteral("-5"), QStringLiteral("-d"), QStringLiteral("1"),
                                      QStringLiteral("-a"), dir.path(), QStringLiteral("-t"), dir.path(), path},
                                     dir.path());
    QVERIFY(!output.isNull());
    const QStringList lines = output.split(QLatin1Char('\n'));
    QStringList texts;
    for (const QString &line : lines) {
        // "000000  SNR  DT FREQ +  MESSAGE"
        const int plus = line.indexOf(QLatin1String(" +  "));
        // The index is that of the blank before the plus sign. The four characters before it are
        // the frequency, and the message begins four characters after it. Lines without this
        // pattern are not decodes and are passed over.
        if (plus > 0) {
            texts << line.mid(plus + 4).trimmed();
            // The peer's estimate may be off by up to 3 Hz.
            QVERIFY2(std::abs(line.mid(plus - 4, 4).toDouble() - frequency) <= 3.0, qPrintable(line));
        }
    }
    // Comparing the whole list demands exactly one decode, so a second or false one fails the test
    // as surely as none.
    QCOMPARE(texts, QStringList {message});
}

void TstFt4Encoder::costasAndRange()
{
    // The sync groups begin 33 symbols apart, at 0, 33, 66 and 99, each four long. That leaves 3 x
    // 29 = 87 symbols for data, which at two bits each carry 174 bits.
    auto context = std::make_unique<FT4_DecoderContext>();
    int tones[kFt4Symbols];
    FT4_EncodeMessage(context.get(), QStringLiteral("K1ABC W9XYZ RR73"), tones);
    const QString t = toneText(tones);
    QCOMPARE(t.mid(0, 4), QStringLiteral("0132"));
    QCOMPARE(t.mid(33, 4), QStringLiteral("1023"));
    QCOMPARE(t.mid(66, 4), QStringLiteral("2310"));
    QCOMPARE(t.mid(99, 4), QStringLiteral("3201"));
    for (int i = 0; i < kFt4Symbols; ++i)
        QVERIFY(tones[i] >= 0 && tones[i] <= 3);
}

void TstFt4Encoder::textIsSimplified()
{
    // The second text differs from the first in case, tabs, line end and repeated blanks. The
    // third repeats the first on the same context, showing that encoding in between leaves nothing
    // behind that changes the result.
    auto context = std::make_unique<FT4_DecoderContext>();
    int a[kFt4Symbols], b[kFt4Symbols], c[kFt4Symbols];
    FT4_EncodeMessage(context.get(), QStringLiteral("CQ K1ABC FN42"), a);
    FT4_EncodeMessage(context.get(), QStringLiteral("  cq \t K1ABC   fn42 \n"), b);
    FT4_EncodeMessage(context.get(), QStringLiteral("CQ K1ABC FN42"), c);
    QCOMPARE(toneText(b), toneText(a));
    QCOMPARE(toneText(c), toneText(a));
}

void TstFt4Encoder::emptyTextIsZeroTelemetry()
{
    // A text of blanks must give the same tones as a telemetry message with an all-zero payload.
    // The reference is built by hand: bits 71 to 73 hold n3 and bits 74 to 76 hold i3, each with
    // its highest bit first.
    auto context = std::make_unique<FT4_DecoderContext>();
    int fromText[kFt4Symbols], fromBits[kFt4Symbols];
    FT4_EncodeMessage(context.get(), QStringLiteral("   "), fromText);
    unsigned char bits[77] = {};
    bits[71] = 1; // n3 = 5 (binary 101), i3 = 0
    bits[73] = 1;
    context->MessageToTones(bits, fromBits);
    QCOMPARE(toneText(fromText), toneText(fromBits));
    // The bits are scrambled in place.
    QCOMPARE(int(bits[0]), 0);
    // This bit was 0 before the call, so the 1 read here is the scrambling sequence itself. A
    // caller that needs the plain bits after MessageToTones must keep a copy.
    QCOMPARE(int(bits[1]), 1);
    QCOMPARE(int(bits[71]), 1); // 1 xor 0
    QCOMPARE(int(bits[72]), 0); // 0 xor 0
    QCOMPARE(int(bits[73]), 1); // 1 xor 0
    QCOMPARE(int(bits[74]), 1); // 0 xor 1
}

void TstFt4Encoder::waveformEndsAndRamps()
{
    // The first 512 samples rise from zero and the last 512 fall back to it, mirrored, with full
    // amplitude in between. The checks come in pairs, one for each end.
    auto context = std::make_unique<FT4_DecoderContext>();
    int tones[kFt4Symbols];
    FT4_EncodeMessage(context.get(), QStringLiteral("CQ K1ABC FN42"), tones);
    std::vector<DspComplex> w(kFt4WaveformSamples);
    FT4_GenerateGfskWaveform(context.get(), tones, 1000.0, w.data());
    QCOMPARE(w[0].real(), 0.0f);
    QCOMPARE(w[0].imag(), 0.0f);
    QCOMPARE(w[kFt4WaveformSamples - 1].real(), 0.0f);
    QCOMPARE(w[kFt4WaveformSamples - 1].imag(), 0.0f);
    QVERIFY(std::abs(std::abs(w[512]) - 1.0f) < 1e-5f);
    // On a raised cosine over 512 samples, sample 511 lies about 0.0000094 below full amplitude.
    // The tolerance of the check before would let that pass as 1, so this stricter bound shows
    // that the ramp has not ended one sample early.
    QVERIFY(std::abs(w[511]) < 1.0f - 1e-6f);
    QVERIFY(std::abs(std::abs(w[kFt4WaveformSamples - 513]) - 1.0f) < 1e-5f);
    QVERIFY(std::abs(w[kFt4WaveformSamples - 512]) < 1.0f - 1e-6f);
    // Raised-cosine ramp: half amplitude at its middle.
    QVERIFY(std::abs(std::abs(w[256]) - 0.5f) < 1e-5f);
    QVERIFY(std::abs(std::abs(w[kFt4WaveformSamples - 1 - 256]) - 0.5f) < 1e-5f);
    // The step 97 shares no factor with 512, so the probes land at changing places within the
    // symbols instead of at the same spot in each.
    for (int n = 512; n < kFt4WaveformSamples - 512; n += 97)
        QVERIFY(std::abs(std::abs(w[n]) - 1.0f) < 1e-5f);
}

void TstFt4Encoder::allZeroTonesGiveCarrier()
{
    // With tone 0 throughout, the waveform has to be a plain carrier at the given frequency. The
    // expected phase is n times the step, counted from sample 0, so the phase must also advance
    // through the ramp.
    auto context = std::make_unique<FT4_DecoderContext>();
    int tones[kFt4Symbols] = {};
    const double frequency = 1500.0;
    std::vector<DspComplex> w(kFt4WaveformSamples);
    FT4_GenerateGfskWaveform(context.get(), tones, frequency, w.data());
    const double dphi = 2.0 * M_PI * frequency / kFt4SampleRate;
    for (int n = 512; n < kFt4WaveformSamples - 512; n += 131) {
        // Comparing both cosine and sine fixes the direction of rotation too: a carrier at the
        // negative frequency would match the real part alone.
        const double phi = std::fmod(n * dphi, 2.0 * M_PI);
        QVERIFY2(std::abs(w[n].real() - std::cos(phi)) < 1e-3 && std::abs(w[n].imag() - std::sin(phi)) < 1e-3,
                 qPrintable(QString::number(n)));
    }
}

void TstFt4Encoder::instantaneousFrequencyFollowsTones_data()
{
    QTest::addColumn<QString>("message");
    QTest::addColumn<double>("frequency");
    QTest::newRow("standard at 1000 Hz") << QStringLiteral("CQ K1ABC FN42") << 1000.0;
    QTest::newRow("free text at 2400 Hz") << QStringLiteral("TNX BOB 73 GL") << 2400.0;
    QTest::newRow("telemetry at 300 Hz") << QStringLiteral("CAFE") << 300.0;
}

void TstFt4Encoder::instantaneousFrequencyFollowsTones()
{
    // In the middle of a symbol the smoothing between tones has died away, so the frequency must
    // be the nominal one within 0.1 Hz. Symbol 0 is measured at sample 512 + 256 = 768, since the
    // ramp takes up the first 512.
    QFETCH(QString, message);
    QFETCH(double, frequency);
    auto context = std::make_unique<FT4_DecoderContext>();
    int tones[kFt4Symbols];
    FT4_EncodeMessage(context.get(), message, tones);
    std::vector<DspComplex> w(kFt4WaveformSamples);
    FT4_GenerateGfskWaveform(context.get(), tones, frequency, w.data());
    for (int i = 0; i < kFt4Symbols; ++i) {
        // Symbol i occupies samples 512 (i + 1) ... 512 (i + 2) - 1.
        const int centre = kFt4SamplesPerSymbol * (i + 1) + kFt4SamplesPerSymbol / 2;
        const double expected = frequency + kFt4ToneSpacing * tones[i];
        const double measured = instantFrequency(w.data(), centre);
        QVERIFY2(std::abs(measured - expected) < 0.1,
                 qPrintable(QStringLiteral("symbol %1: %2 Hz, expected %3 Hz").arg(i).arg(measured).arg(expected)));
    }
    // Between two different tones the frequency passes smoothly through the
    // midpoint at the symbol boundary.
    for (int i = 1; i < kFt4Symbols; ++i) {
        // Equal neighbours make no transition, so there is no midpoint to measure.
        if (tones[i] == tones[i - 1])
            continue;
        // The first sample of symbol i: for i = 1 it is 1024. Between tones 1 and 3 the expected
        // value is the base frequency plus two spacings.
        const int boundary = kFt4SamplesPerSymbol * (i + 1);
        const double mid = frequency + kFt4ToneSpacing * (tones[i] + tones[i - 1]) / 2.0;
        // The tolerance is 0.15 of a tone spacing. The measurement runs from the boundary sample
        // to the next one and so lies slightly past the exact midpoint.
        QVERIFY(std::abs(instantFrequency(w.data(), boundary) - mid) < 0.05 * kFt4ToneSpacing * 3);
    }
}

QTEST_GUILESS_MAIN(TstFt4Encoder)
#include "tst_ft4encoder.moc"
