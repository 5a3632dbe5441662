// The FT8 decoder core on synthetic slot signals: context tables, soft-bit
// normalisation, tone encoding, candidate search, subtraction, and the
// decode of clean and noisy signals at known frequencies and times.

#include "plugins/dsp/callhash.h"
#include "plugins/dsp/msg77pack.h"
#include "plugins/dsp/msg77unpack.h"
#include "plugins/ft8/core/ft8candidates.h"
#include "plugins/ft8/core/ft8context.h"
#include "plugins/ft8/core/ft8encoder.h"

#include <QRandomGenerator>
#include <QtTest>

#include <cmath>
#include <memory>
#include <vector>

namespace {

// Synthetic slots of complex samples, 1600 to the second, are built by adding encoded messages and
// seeded noise, then run through the candidate search and the decoder. ComputeSpectrogram has to
// come first, because it fills the candidates whose frequency, time and noise floor seed a decode
// result, which Decode then refines in place. Decode reads the slot held inside the context, so a
// full decode must build its signal there. Smaller tests check the tables, tone layout,
// normalisation, subtraction and SNR formula on their own. No test shares state with another, and
// fixed seeds make each run repeat.
double energy(const DspComplex *x, int from, int to)
{
    double e = 0.0;
    for (int i = from; i < to; ++i)
        e += double(std::norm(x[i]));
    return e;
}

// Adds a message at tone-0 frequency f (Hz from the sub-band centre) whose
// symbol 0 starts at t seconds, amplitude a.
void addSignal(FT8V2_DecoderContext &ctx, DspComplex *slot, const QString &text, double f, double t, float a)
{
    // The 79 tones of 256 samples each make 20224 samples, or 12.64 s; whatever falls before or
    // after the slot is dropped, so a message may overhang either end.
    int32_t tones[79];
    EncodeMessage(ctx, text, tones);
    std::vector<DspComplex> ref(kFt8SlotSamples);
    MakeToneReference(tones, f, ref.data());
    const int start = int(t * 1600.0 + 0.5); // the subtraction's own rounding
    for (int k = 0; k < 79 * 256; ++k) {
        const int n = start + k;
        if (n >= 0 && n < kFt8SlotSamples)
            slot[n] += a * ref[size_t(k)];
    }
}

// Gaussian noise by the Box-Muller method, added to what the slot already holds. The mean power of
// a complex sample is sigma squared, half of it in each of the real and imaginary parts.
void addNoise(DspComplex *slot, float sigma, quint32 seed)
{
    QRandomGenerator rng(seed);
    for (int n = 0; n < kFt8SlotSamples; ++n) {
        double u1 = rng.generateDouble();
        const double u2 = rng.generateDouble();
        // The generator can return exactly 0, whose logarithm is infinite; one such draw would
        // spoil the whole slot.
        if (u1 < 1e-12)
            u1 = 1e-12;
        const double r = std::sqrt(-2.0 * std::log(u1)) * sigma / std::sqrt(2.0);
        slot[n] += DspComplex(float(r * std::cos(2 * M_PI * u2)), float(r * std::sin(2 * M_PI * u2)));
    }
}

} // namespace

class TstFt8Decoder : public QObject
{
    Q_OBJECT
private slots:
    void rotateComplexArray_data();
    void rotateComplexArray();
    void contextTables();
    void normalizeSoftBits_data();
    void normalizeSoftBits();
    void encodeTonesLayout();
    void subtractSignal_data();
    void subtractSignal();
    void silentSlot();
    void strongSignalCandidate();
    void decodeSynthetic_data();
    void decodeSynthetic();
    void hashTablesAreSeparate();
    void toneSnr_data();
    void toneSnr();
};

void TstFt8Decoder::rotateComplexArray_data()
{
    QTest::addColumn<int>("shift");
    QTest::newRow("by 3") << 3;
    QTest::newRow("by 0") << 0;
    // A shift of 8 must act like 0, and 11 like 3. A negative shift moves elements up: with -2,
    // element 0 lands at index 2.
    QTest::newRow("by the length") << 8;
    QTest::newRow("beyond the length") << 11;
    QTest::newRow("negative") << -2;
}

void TstFt8Decoder::rotateComplexArray()
{
    QFETCH(int, shift);
    DspComplex v[8];
    for (int i = 0; i < 8; ++i)
        v[i] = DspComplex(float(i), -float(i));
    RotateComplexArray(v, 8, shift);
    // C++ keeps the sign in a remainder, hence the added 8 and the second modulo: for i = 0 and
    // shift 11, -11 % 8 is -3, and the target is 5.
    for (int i = 0; i < 8; ++i) {
        // Element i went to (i - shift) mod 8.
        const int to = ((i - shift) % 8 + 8) % 8;
        QCOMPARE(v[to], DspComplex(float(i), -float(i)));
    }
}

void TstFt8Decoder::contextTables()
{
    std::unique_ptr<FT8V2_DecoderContext> ctx(new FT8V2_DecoderContext);
    QCOMPARE(ctx->m_nSoftMetricKinds, 3);
    QVERIFY(ctx->m_bOsdEnabled);
    QCOMPARE(ctx->m_afShiftFrequencies[0], -2.5f);
    QCOMPARE(ctx->m_afShiftFrequencies[10], 0.0f);
    QCOMPARE(ctx->m_afShiftFrequencies[20], 2.5f);
    // The middle entry is the zero shift, so its rotators must be exactly 1 and leave the samples
    // unchanged.
    for (int n = 0; n < kFt8CandidateSamples; ++n)
        QCOMPARE(ctx->m_aShiftRotators[10][n], DspComplex(1.0f, 0.0f));
    // Shift 0 turns by -2.5 Hz: a quarter turn takes 20 samples at 200 Hz.
    QVERIFY(std::abs(ctx->m_aShiftRotators[0][20] - DspComplex(0.0f, -1.0f)) < 1e-4f);
    QVERIFY(std::abs(ctx->m_aShiftRotators[20][20] - DspComplex(0.0f, 1.0f)) < 1e-4f);

    // The taper has a constant factor built in; dividing by it leaves the bare window shape
    // between 0 and 1.
    const float scale = 0.1f / std::sqrt(float(1 << 27));
    // The passband wraps round the 4096 bins: low indices are positive frequencies and the top
    // ones negative, so the window is flat at both ends and zero in the middle.
    for (int k : {0, 512, 1024, 3968, 4095})
        QCOMPARE(ctx->m_afTaper[k] / scale, 1.0f);
    for (int k : {1089, 2000, 3903})
        QCOMPARE(ctx->m_afTaper[k], 0.0f);
    // Each edge is 64 bins wide and passes one half at its centre: 1056 lies midway between 1024
    // and 1088, and 3936 midway between 3904 and 3968.
    QVERIFY(std::fabs(ctx->m_afTaper[1056] / scale - 0.5f) < 1e-5f);
    QVERIFY(std::fabs(ctx->m_afTaper[3936] / scale - 0.5f) < 1e-5f);

    // The Costas reference: tone 3 first, 6.25 Hz x 3 at 200 Hz.
    const double dphi = 2 * M_PI * 3 * 6.25 / 200.0;
    QVERIFY(std::abs(ctx->m_aCostasReference[5] - DspComplex(float(std::cos(5 * dphi)), float(std::sin(5 * dphi))))
            < 1e-4f);
}

// A constant input has no spread to divide by, so the expected result is the one given by its root
// mean square: -4 / 4 = -1. All zeros must stay zero and not turn into NaN.
void TstFt8Decoder::normalizeSoftBits_data()
{
    QTest::addColumn<float>("value");
    QTest::addColumn<float>("expected");
    QTest::newRow("constant") << 2.0f << 1.0f;
    QTest::newRow("zero") << 0.0f << 0.0f;
    QTest::newRow("negative constant") << -4.0f << -1.0f;
}

void TstFt8Decoder::normalizeSoftBits()
{
    QFETCH(float, value);
    QFETCH(float, expected);
    float v[174];
    for (float &x : v)
        x = value;
    NormalizeSoftBits(v, 174);
    for (float x : v)
        QCOMPARE(x, expected);

    // Unit standard deviation for a spread input.
    for (int i = 0; i < 174; ++i)
        v[i] = float(i % 7) * 3.0f - 5.0f;
    NormalizeSoftBits(v, 174);
    // The mean is taken out of the check, since normalising scales the values but need not centre
    // them.
    double m = 0, s = 0;
    for (float x : v) {
        m += x;
        s += double(x) * x;
    }
    m /= 174;
    QVERIFY(std::fabs(s / 174 - m * m - 1.0) < 1e-4);
}

void TstFt8Decoder::encodeTonesLayout()
{
    std::unique_ptr<FT8V2_DecoderContext> ctx(new FT8V2_DecoderContext);
    // The code is linear, so an all-zero payload has all-zero check bits and every data symbol
    // becomes tone 0, which leaves the sync tones standing out.
    const bool zero[77] = {};
    int32_t tones[79];
    EncodeTones(*ctx, zero, tones);
    const int costas[7] = {3, 1, 4, 0, 6, 5, 2};
    // Sync arrays sit at symbols 0-6, 36-42 and 72-78, with 29 data symbols in each gap. Symbol
    // 40, for example, is entry 4 of the middle array, tone 6.
    for (int s = 0; s < 79; ++s) {
        if (s < 7 || (s >= 36 && s < 43) || s >= 72)
            QCOMPARE(tones[s], costas[s < 7 ? s : (s < 43 ? s - 36 : s - 72)]);
        else
            QCOMPARE(tones[s], 0);
    }
    EncodeMessage(*ctx, QStringLiteral("CQ K1ABC FN42"), tones);
    for (int a : {0, 36, 72})
        for (int n = 0; n < 7; ++n)
            QCOMPARE(tones[a + n], costas[n]);
}

void TstFt8Decoder::subtractSignal_data()
{
    QTest::addColumn<double>("timeOffset");
    QTest::addColumn<int>("firstChanged");
    QTest::addColumn<int>("lastChanged");
    QTest::newRow("inside") << 1.0 << 1600 << 1600 + 20223;
    // Rounding is by adding 0.5 and truncating towards zero, so -1600 + 0.5 gives a start of
    // -1599, and the last sample is -1599 + 20223 = 18624.
    QTest::newRow("starts before the slot") << -1.0 << 0 << 18624;
    // The message would run on to sample 25023, so the change stops at the last sample of the
    // slot.
    QTest::newRow("ends after the slot") << 3.0 << 4800 << 23999;
}

void TstFt8Decoder::subtractSignal()
{
    QFETCH(double, timeOffset);
    QFETCH(int, firstChanged);
    QFETCH(int, lastChanged);
    std::unique_ptr<FT8V2_DecoderContext> ctx(new FT8V2_DecoderContext);
    std::vector<DspComplex> slot(kFt8SlotSamples, DspComplex(0.0f, 0.0f));
    // A background that must be left alone outside the message.
    for (int n = 0; n < kFt8SlotSamples; ++n)
        slot[size_t(n)] = DspComplex(1e-3f, 0.0f);
    const double f = 123.0;
    addSignal(*ctx, slot.data(), QStringLiteral("K1ABC W9XYZ EN37"), f, timeOffset, 1.0f);
    // This copy is taken after the signal went in, so it serves both as the reference for
    // untouched samples and as the energy before subtraction.
    const std::vector<DspComplex> before = slot;
    int32_t tones[79];
    EncodeMessage(*ctx, QStringLiteral("K1ABC W9XYZ EN37"), tones);
    ctx->SubtractSignal(slot.data(), tones, f, timeOffset);

    for (int n = 0; n < firstChanged; ++n)
        QCOMPARE(slot[size_t(n)], before[size_t(n)]);
    for (int n = lastChanged + 1; n < kFt8SlotSamples; ++n)
        QCOMPARE(slot[size_t(n)], before[size_t(n)]);
    // Away from the message's ends (the filter window is 1900 samples) the
    // signal is gone.
    const int from = firstChanged + 1900, to = lastChanged - 1900;
    const double residual = energy(slot.data(), from, to);
    const double original = energy(before.data(), from, to);
    // The limit is a drop of 30 dB; the background, at a millionth of the signal's power, is far
    // too small to matter.
    QVERIFY2(residual < original * 1e-3, qPrintable(QStringLiteral("%1 of %2").arg(residual).arg(original)));
}

void TstFt8Decoder::silentSlot()
{
    std::unique_ptr<FT8V2_CandidateFinder> finder(new FT8V2_CandidateFinder);
    std::vector<DspComplex> slot(kFt8SlotSamples, DspComplex(0.0f, 0.0f));
    finder->ComputeSpectrogram(slot.data(), true);
    QCOMPARE(finder->m_nCandidateCount, 0);

    // A silent candidate: every sync is 0, so the time lands at 0.0.
    std::unique_ptr<FT8V2_DecoderContext> ctx(new FT8V2_DecoderContext);
    FT8V2_DecodeResult r;
    r.m_dFrequency = 100.0;
    // The time, the status and the flag all start at values other than the expected ones, so the
    // checks prove that Decode set them.
    r.m_dTimeOffset = 1.0;
    int status = 0;
    bool newData = true;
    ctx->Decode(true, &status, &newData, &r);
    QCOMPARE(status, 1);
    QVERIFY(!newData);
    QCOMPARE(r.m_dTimeOffset, 0.0);
    QCOMPARE(r.m_dSNR, -99.0);
    QVERIFY(r.m_sMessage.isEmpty());
}

void TstFt8Decoder::strongSignalCandidate()
{
    std::unique_ptr<FT8V2_DecoderContext> ctx(new FT8V2_DecoderContext);
    std::unique_ptr<FT8V2_CandidateFinder> finder(new FT8V2_CandidateFinder);
    std::vector<DspComplex> slot(kFt8SlotSamples, DspComplex(0.0f, 0.0f));
    addNoise(slot.data(), 1.0f, 3);
    addSignal(*ctx, slot.data(), QStringLiteral("CQ K1ABC FN42"), 100.0, 1.0, 1.0f);
    finder->ComputeSpectrogram(slot.data(), true);
    QVERIFY(finder->m_nCandidateCount >= 1);
    const FT8V2_Candidate &c = finder->m_aCandidates[0];
    // 100 Hz is 16 tone spacings of 6.25 Hz, so the signal sits on the search grid and its
    // frequency can be compared exactly.
    QCOMPARE(c.m_dFrequency, 100.0);
    QVERIFY(std::fabs(c.m_dTimeOffset - 1.0) < 0.041);
    // Neighbouring bins of the same signal are gone.
    for (int i = 1; i < finder->m_nCandidateCount; ++i)
        QVERIFY(std::fabs(finder->m_aCandidates[i].m_dFrequency - 100.0) >= 4.0);
    // The noise floor belongs to the slot as a whole, so each candidate carries the same value.
    for (int i = 0; i < finder->m_nCandidateCount; ++i)
        QCOMPARE(finder->m_aCandidates[i].m_dNoiseFloor, c.m_dNoiseFloor);
}

void TstFt8Decoder::decodeSynthetic_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("frequency");
    QTest::addColumn<double>("timeOffset");
    QTest::addColumn<float>("noise");
    QTest::newRow("clean") << QStringLiteral("K1ABC W9XYZ EN37") << 100.0 << 1.0 << 0.0f;
    QTest::newRow("low edge") << QStringLiteral("CQ DX K1ABC FN42") << -700.3 << 0.5 << 1.0f;
    // The start is sample 3680 and the end 23903, which leaves 96 samples of the slot to spare.
    QTest::newRow("high edge, late") << QStringLiteral("W9XYZ K1ABC -11") << 640.8 << 2.3 << 1.0f;
    // The start rounds to -639, so about two and a half symbols of the first sync array are lost,
    // and the decoder must manage without them.
    QTest::newRow("early start") << QStringLiteral("K1ABC W9XYZ RR73") << -52.0 << -0.4 << 1.0f;
    // Noise power is 36 over 1600 Hz, or 56.25 over 2500 Hz, against a signal power of 1: about
    // -17.5 dB.
    QTest::newRow("weak") << QStringLiteral("TNX BOB 73 GL") << 300.0 << 1.5 << 6.0f;
}

void TstFt8Decoder::decodeSynthetic()
{
    QFETCH(QString, text);
    QFETCH(double, frequency);
    QFETCH(double, timeOffset);
    QFETCH(float, noise);
    std::unique_ptr<FT8V2_DecoderContext> ctx(new FT8V2_DecoderContext);
    std::unique_ptr<FT8V2_CandidateFinder> finder(new FT8V2_CandidateFinder);
    // Decode takes no slot pointer, so the signal must be written into the context's own buffer.
    // It is cleared first because both helpers add to what is there.
    DspComplex *slot = ctx->m_aSlotSamples;
    for (int n = 0; n < kFt8SlotSamples; ++n)
        slot[n] = DspComplex(0.0f, 0.0f);
    if (noise > 0.0f)
        addNoise(slot, noise, 11);
    addSignal(*ctx, slot, text, frequency, timeOffset, 1.0f);
    const std::vector<DspComplex> before(slot, slot + kFt8SlotSamples);

    finder->ComputeSpectrogram(slot, true);
    QVERIFY(finder->m_nCandidateCount >= 1);
    // The flag stays outside the loop: it is true only for the first Decode on these samples, and
    // later candidates get it as the previous call left it.
    bool newData = true;
    bool found = false;
    for (int j = 0; j < finder->m_nCandidateCount && !found; ++j) {
        FT8V2_DecodeResult r;
        r.m_nCandidateIndex = j;
        r.m_dFrequency = finder->m_aCandidates[j].m_dFrequency;
        r.m_dTimeOffset = finder->m_aCandidates[j].m_dTimeOffset;
        r.m_dNoiseFloor = finder->m_aCandidates[j].m_dNoiseFloor;
        int status = 1;
        ctx->Decode(false, &status, &newData, &r);
        // Status 0 means a message was decoded; a candidate that fails is skipped, since one
        // signal may yield several candidates.
        if (status != 0)
            continue;
        found = true;
        QCOMPARE(r.m_sMessage, text);
        QVERIFY2(std::fabs(r.m_dFrequency - frequency) < 0.5, qPrintable(QString::number(r.m_dFrequency)));
        QVERIFY2(std::fabs(r.m_dTimeOffset - timeOffset) < 0.02, qPrintable(QString::number(r.m_dTimeOffset)));
        QVERIFY(r.m_nHardErrors >= 0 && r.m_nHardErrors <= 36);
        QVERIFY(r.m_nSyncTotal > 6);
        QVERIFY(r.m_sDecoderName == QLatin1String("BP") || r.m_sDecoderName == QLatin1String("OSD"));
        QVERIFY(r.m_dSNR > -99.0);
        int32_t tones[79];
        EncodeMessage(*ctx, text, tones);
        for (int s = 0; s < 79; ++s)
            QCOMPARE(r.m_anTones[s], tones[s]);
        // Without subtraction the slot is untouched.
        for (int n = 0; n < kFt8SlotSamples; ++n)
            QCOMPARE(slot[n], before[size_t(n)]);

        // With subtraction the signal goes, and only from its start on.
        FT8V2_DecodeResult again;
        // The second run starts again from the coarse candidate, not from the refined result, so
        // it has to repeat the whole search before it subtracts.
        again.m_dFrequency = finder->m_aCandidates[j].m_dFrequency;
        again.m_dTimeOffset = finder->m_aCandidates[j].m_dTimeOffset;
        ctx->Decode(true, &status, &newData, &again);
        QCOMPARE(status, 0);
        const int start = int(again.m_dTimeOffset * 1600.0 + 0.5);
        for (int n = 0; n < std::max(0, start); ++n)
            QCOMPARE(slot[n], before[size_t(n)]);
        // The margin of 2000 samples keeps clear of the 1900-sample filter window at the ends. In
        // noise only a fall in energy can be asked for, because the noise itself remains.
        const int from = std::max(0, start) + 2000, to = std::min(kFt8SlotSamples, start + 20224) - 2000;
        QVERIFY(energy(slot, from, to) < energy(before.data(), from, to));
        if (noise == 0.0f)
            QVERIFY(energy(slot, from, to) < 1e-3 * energy(before.data(), from, to));
    }
    // The checks in the loop run only after a successful decode; without this line a decoder that
    // found nothing would pass.
    QVERIFY(found);
}

void TstFt8Decoder::hashTablesAreSeparate()
{
    // A call sent in full through one context is known there only: the
    // other context shows its hash as "<...>".
    std::unique_ptr<FT8V2_DecoderContext> a(new FT8V2_DecoderContext);
    std::unique_ptr<FT8V2_DecoderContext> b(new FT8V2_DecoderContext);
    int32_t tones[79];
    EncodeMessage(*a, QStringLiteral("CQ PJ4/K1ABC"), tones);
    unsigned char bits[77];
    int i3 = 0, n3 = 0;
    // Packing uses a third table, so that it cannot teach the call to either context and upset the
    // comparison.
    CallHashTable scratch;
    PackMessage77(&scratch, QStringLiteral("W9XYZ <PJ4/K1ABC> -11"), &i3, &n3, bits);
    QString f, s, t, textA, textB, type;
    UnpackMessage77(a->m_pCallHash, bits, f, s, t, textA, &n3, &i3, type);
    UnpackMessage77(b->m_pCallHash, bits, f, s, t, textB, &n3, &i3, type);
    QCOMPARE(textA, QStringLiteral("W9XYZ <PJ4/K1ABC> -11"));
    QCOMPARE(textB, QStringLiteral("W9XYZ <...> -11"));
}

void TstFt8Decoder::toneSnr_data()
{
    QTest::addColumn<double>("otherPower"); // power of each of the seven other tones
    QTest::addColumn<double>("excess"); // sent-tone power above that, in the same units
    QTest::addColumn<double>("expected"); // dB in 2500 Hz
    // One 6.25-Hz bin is 26.02 dB narrower than 2500 Hz.
    QTest::newRow("equal to one bin of noise") << 1.0 << 1.0 << -26.0206;
    QTest::newRow("-18 dB") << 1.0 << 400.0 * std::pow(10.0, -1.8) << -18.0;
    QTest::newRow("scale does not matter") << 1e-9 << 1e-9 * 400.0 * std::pow(10.0, -1.8) << -18.0;
    // The excess is 4000 times the noise in one bin; divided by the 400 bins in 2500 Hz that is
    // 10, or 10 dB.
    QTest::newRow("+10 dB") << 4.0 << 4.0 * 4000.0 << 10.0;
    QTest::newRow("no excess: the floor") << 1.0 << 0.0 << -30.0;
    QTest::newRow("below the noise: the floor") << 1.0 << -0.5 << -30.0;
    // Unlimited, this would be 1e9 / 400, about 64 dB, so the result shows the ceiling at work.
    QTest::newRow("far above: the ceiling") << 1.0 << 1e9 << 49.0;
    // Neither 0 / 0 here nor the division by zero in the next row may reach the result: silence
    // gives the floor, and a tone without noise the ceiling.
    QTest::newRow("silence") << 0.0 << 0.0 << -30.0;
    QTest::newRow("no noise at all") << 0.0 << 1.0 << 49.0;
}

void TstFt8Decoder::toneSnr()
{
    QFETCH(double, otherPower);
    QFETCH(double, excess);
    QFETCH(double, expected);
    float magnitudes[79][8];
    int32_t tones[79];
    for (int s = 0; s < 79; ++s) {
        // Steps of 5 modulo 8 run through 0, 5, 2, 7, 4, 1, 6, 3, so each tone takes its turn as
        // the sent one.
        tones[s] = (s * 5) % 8;
        for (int t = 0; t < 8; ++t)
            magnitudes[s][t] = float(std::sqrt(t == tones[s] ? otherPower + excess : otherPower));
    }
    QVERIFY(std::fabs(ToneSnr2500(magnitudes, tones) - expected) < 1e-3);
}

// No application object is created, as nothing here needs an event loop or a window.
QTEST_APPLESS_MAIN(TstFt8Decoder)
#include "tst_ft8decoder.moc"
