// FT4 candidate search, per-candidate decoding, passes and subtraction on
// synthetic slots (our waveform, fixed-seed noise).

#include "ft4testsignal.h"

#include "plugins/ft4/ft4candidates.h"
#include "plugins/ft4/ft4receiver.h"

#include <QLoggingCategory>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

using namespace ft4test;

namespace {

// A worker as the slot worker runs: threshold 1.1, 150 candidates, OSD;
// tests of one signal search only around it, which saves the time of the
// noise candidates elsewhere.
std::unique_ptr<FT4_StepProcessor> slotWorker(int passes, double low = 100.0, double high = 5000.0)
{
    auto w = std::make_unique<FT4_StepProcessor>();
    w->SetParameters(1.1f, 150, passes, true);
    w->SetBand(low, high);
    return w;
}

QVector<FT4_DecodeResult> decode(FT4_StepProcessor *worker, const std::vector<float> &slot)
{
    worker->LoadSamples(slot.data(), 0, 66400);
    worker->Process();
    return worker->Results();
}

const FT4_DecodeResult *find(const QVector<FT4_DecodeResult> &results, const QString &text)
{
    for (const FT4_DecodeResult &r : results) {
        if (r.m_sText == text)
            return &r;
    }
    return nullptr;
}

} // namespace

class TstFt4Decoder : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void decodesSignal_data();
    void decodesSignal();
    void overlappingSignalsNeedTwoPasses();
    void nearTheLimit();
    void noiseGivesNoDecode_data();
    void noiseGivesNoDecode();
    void subtractionRemovesSignal();
    void candidateSearch();
    void percentileAndFit();
    void costasFailureAbandonsFrame();
    void snrFromCandidateScore_data();
    void snrFromCandidateScore();
    void allZeroCodewordIsRejected();
};

void TstFt4Decoder::initTestCase()
{
    QLoggingCategory::setFilterRules(QStringLiteral("kova.ft4.debug=false"));
}

void TstFt4Decoder::decodesSignal_data()
{
    QTest::addColumn<QString>("message");
    QTest::addColumn<double>("frequency");
    QTest::addColumn<double>("start");
    QTest::addColumn<double>("snr");
    QTest::newRow("standard, nominal start") << "CQ K1ABC FN42" << 1000.0 << 0.5 << -10.0;
    QTest::newRow("late start, segment 2") << "K1ABC W9XYZ RR73" << 2200.3 << 1.2 << -10.0;
    QTest::newRow("before the slot, segment 3") << "W9XYZ K1ABC -11" << 612.0 << -0.3 << -10.0;
    QTest::newRow("high in the band") << "TNX BOB 73 GL" << 4700.0 << 0.6 << -10.0;
    QTest::newRow("telemetry") << "CAFE" << 1500.0 << 0.45 << -12.0;
    QTest::newRow("weak") << "K1ABC W9XYZ EN37" << 1320.0 << 0.5 << -16.0;
    // Near the decoding limit: what the search and the candidate score let
    // through must still reach the decoders.
    QTest::newRow("at the limit") << "K1ABC W9XYZ EN37" << 1850.0 << 0.5 << -17.0;
    QTest::newRow("weak, before the slot") << "W9XYZ K1ABC -11" << 700.0 << -0.2 << -15.0;
    QTest::newRow("weak, late start") << "K1ABC W9XYZ RR73" << 2400.0 << 1.0 << -16.0;
}

void TstFt4Decoder::decodesSignal()
{
    QFETCH(QString, message);
    QFETCH(double, frequency);
    QFETCH(double, start);
    QFETCH(double, snr);
    auto worker = slotWorker(3, frequency - 150.0, frequency + 150.0);
    std::vector<float> slot = noiseSlot(uint32_t(frequency));
    auto context = std::make_unique<FT4_DecoderContext>();
    addSignal(context.get(), slot, message, frequency, start, amplitudeFor(snr));
    const QVector<FT4_DecodeResult> results = decode(worker.get(), slot);
    QCOMPARE(results.size(), 1);
    const FT4_DecodeResult &r = results.first();
    QCOMPARE(r.m_sText, message);
    QVERIFY2(std::abs(r.m_dFrequency - frequency) <= 1.0, qPrintable(QString::number(r.m_dFrequency)));
    QVERIFY2(std::abs(r.m_dTimeOffset - start) <= 0.01, qPrintable(QString::number(r.m_dTimeOffset)));
    QCOMPARE(r.m_nPass, 1);
    QVERIFY(r.m_nErrors >= 0 && r.m_nErrors <= 36);
    QVERIFY(r.m_dQuality > 0.0 && r.m_dQuality <= 1.0);
    // The SNR estimate follows the candidate's score within a few dB.
    QVERIFY2(std::abs(r.m_dSnr - snr) < 6.0, qPrintable(QString::number(r.m_dSnr)));
    for (int i = 0; i < 4; ++i)
        QCOMPARE(r.m_anTones[kFt4CostasStarts[i]], kFt4CostasTones[i][0]);
}

void TstFt4Decoder::overlappingSignalsNeedTwoPasses()
{
    auto context = std::make_unique<FT4_DecoderContext>();
    std::vector<float> slot = noiseSlot(7);
    // The weak signal sits 10 Hz above the strong one, half a tone: inside
    // its band and its time, so it only decodes once the strong one is gone.
    addSignal(context.get(), slot, QStringLiteral("CQ K1ABC FN42"), 1500.0, 0.5, amplitudeFor(-4.0));
    addSignal(context.get(), slot, QStringLiteral("W9XYZ K1ABC R-09"), 1510.0, 0.62, amplitudeFor(-13.0));

    auto single = slotWorker(1, 1200.0, 1800.0);
    const QVector<FT4_DecodeResult> one = decode(single.get(), slot);
    QVERIFY(find(one, QStringLiteral("CQ K1ABC FN42")));
    QVERIFY(!find(one, QStringLiteral("W9XYZ K1ABC R-09")));

    auto worker = slotWorker(3, 1200.0, 1800.0);
    QSignalSpy spy(worker.get(), &FT4_StepProcessor::SignalOnNewMessage);
    const QVector<FT4_DecodeResult> two = decode(worker.get(), slot);
    const FT4_DecodeResult *strong = find(two, QStringLiteral("CQ K1ABC FN42"));
    const FT4_DecodeResult *weak = find(two, QStringLiteral("W9XYZ K1ABC R-09"));
    QVERIFY(strong && weak);
    QCOMPARE(strong->m_nPass, 1);
    QCOMPARE(weak->m_nPass, 2);
    QCOMPARE(spy.size(), two.size());
    for (const QList<QVariant> &args : qAsConst(spy)) {
        if (args.at(0).toString() == weak->m_sText)
            QCOMPARE(args.at(4).toString(),
                     weak->m_sDecoderKind == QLatin1String("OSD") ? QStringLiteral("Os") : QStringLiteral("s"));
    }
}

void TstFt4Decoder::nearTheLimit()
{
    // At -18 dB the search's alignment alone decodes 10 of these 40 slots;
    // with the alignments next to it tried as well, 16. Frequencies fall
    // between the search's tweak steps and the starts spread over the first
    // segment; the noise is seeded, so the count is fixed.
    int decoded = 0;
    const QString message = QStringLiteral("K1ABC W9XYZ EN37");
    auto context = std::make_unique<FT4_DecoderContext>();
    for (int i = 0; i < 40; ++i) {
        const double frequency = 1000.0 + 37.3 * i;
        auto worker = slotWorker(1, frequency - 100.0, frequency + 100.0);
        std::vector<float> slot = noiseSlot(uint32_t(300 + i));
        addSignal(context.get(), slot, message, frequency, 0.3 + 0.023 * i, amplitudeFor(-18.0));
        const QVector<FT4_DecodeResult> results = decode(worker.get(), slot);
        QVERIFY(results.size() <= 1);
        if (!results.isEmpty()) {
            QCOMPARE(results.first().m_sText, message);
            ++decoded;
        }
    }
    QVERIFY2(decoded >= 14, qPrintable(QString::number(decoded)));
}

void TstFt4Decoder::noiseGivesNoDecode_data()
{
    QTest::addColumn<uint>("seed");
    for (uint seed : {11u, 12u, 13u, 14u})
        QTest::newRow(qPrintable(QStringLiteral("seed %1").arg(seed))) << seed;
}

void TstFt4Decoder::noiseGivesNoDecode()
{
    QFETCH(uint, seed);
    auto worker = slotWorker(3);
    const QVector<FT4_DecodeResult> results = decode(worker.get(), noiseSlot(seed));
    QVERIFY2(results.isEmpty(), qPrintable(results.isEmpty() ? QString() : results.first().m_sText));
}

void TstFt4Decoder::subtractionRemovesSignal()
{
    auto context = std::make_unique<FT4_DecoderContext>();
    std::vector<float> &slot = context->m_afSlot;
    std::fill(slot.begin(), slot.end(), 0.0f);
    addSignal(context.get(), slot, QStringLiteral("K1ABC W9XYZ EN37"), 1234.0, 0.55, 1.0f);
    double before = 0.0;
    for (float x : slot)
        before += double(x) * x;
    FT4_DecodeResult record;
    record.m_dFrequency = 1234.0;
    record.m_dCandidateScore = 20.0;
    bool newSlot = true;
    int result = 1;
    context->Decode(true, &result, &newSlot, &record);
    QCOMPARE(result, 0);
    QCOMPARE(record.m_sText, QStringLiteral("K1ABC W9XYZ EN37"));
    double after = 0.0;
    for (float x : slot)
        after += double(x) * x;
    QVERIFY2(after < 0.01 * before, qPrintable(QStringLiteral("%1 of %2").arg(after).arg(before)));
}

void TstFt4Decoder::candidateSearch()
{
    auto context = std::make_unique<FT4_DecoderContext>();
    std::vector<float> slot = noiseSlot(3);
    addSignal(context.get(), slot, QStringLiteral("CQ K1ABC FN42"), 800.0, 0.5, amplitudeFor(-8.0));
    addSignal(context.get(), slot, QStringLiteral("CQ W9XYZ EN37"), 2600.0, 0.5, amplitudeFor(-8.0));
    FT4_CandidateFinder finder;
    finder.m_dHighFrequency = 5000.0;
    finder.m_fThreshold = 1.5f;
    finder.FindCandidates(slot.data());
    QCOMPARE(finder.m_nCandidateCount, 2);
    QVERIFY(std::abs(finder.m_aCandidates[0].m_dFrequency - 800.0) < 6.0);
    QVERIFY(std::abs(finder.m_aCandidates[1].m_dFrequency - 2600.0) < 6.0);
    QVERIFY(finder.m_aCandidates[0].m_dScore > 1.5);
    // Below the lowest frequency nothing is listed.
    finder.m_dLowFrequency = 1000.0;
    finder.PickPeaks();
    QCOMPARE(finder.m_nCandidateCount, 1);
    // A flat top of two equal smoothed values gives both bins.
    std::fill(std::begin(finder.m_afAverage), std::end(finder.m_afAverage), 1.0f);
    std::fill(std::begin(finder.m_afBaseline), std::end(finder.m_afBaseline), 1.0f);
    // 16 raised bins: the 15-bin smoothing is at its top for bins 507 and 508.
    for (int i = 500; i <= 515; ++i)
        finder.m_afAverage[i] += 30.0f;
    finder.m_dLowFrequency = 100.0;
    finder.PickPeaks();
    QCOMPARE(finder.m_nCandidateCount, 2);
    // The silent slot gives nothing.
    std::vector<float> silent(kFt4SlotSamples, 0.0f);
    finder.FindCandidates(silent.data());
    QCOMPARE(finder.m_nCandidateCount, 0);
}

void TstFt4Decoder::percentileAndFit()
{
    FT4_CandidateFinder finder;
    const float values[] = {5.0f, 1.0f, 4.0f, 2.0f, 3.0f};
    QCOMPARE(finder.Percentile(values, 5, 0), 1.0f);
    QCOMPARE(finder.Percentile(values, 5, 50), 4.0f); // index round(2.5) = 3
    QCOMPARE(finder.Percentile(values, 5, 100), 5.0f);
    QCOMPARE(finder.Percentile(values, 0, 10), 1.0f);
    // A quadratic is recovered exactly; a singular system gives zeros.
    float x[6], y[6], a[3], chi = -1.0f;
    for (int i = 0; i < 6; ++i) {
        x[i] = float(i - 2);
        y[i] = 1.0f + 2.0f * x[i] - 0.5f * x[i] * x[i];
    }
    PolyFit(x, y, nullptr, 6, 3, 0, a, &chi);
    QVERIFY(std::abs(a[0] - 1.0f) < 1e-4f && std::abs(a[1] - 2.0f) < 1e-4f && std::abs(a[2] + 0.5f) < 1e-4f);
    QVERIFY(std::abs(chi) < 1e-4f);
    std::fill(std::begin(x), std::end(x), 3.0f);
    PolyFit(x, y, nullptr, 6, 3, 0, a, &chi);
    QCOMPARE(a[0], 0.0f);
    QCOMPARE(chi, 0.0f);
    double m[10][10] = {{0, 2}, {3, 4}};
    QCOMPARE(Determinant(m, 2), -6.0); // a zero pivot swaps rows
}

void TstFt4Decoder::costasFailureAbandonsFrame()
{
    auto context = std::make_unique<FT4_DecoderContext>();
    std::vector<DspComplex> frame(kFt4BandSize, DspComplex(0.0f, 0.0f));
    FT4_DecodeResult record;
    QCOMPARE(context->ComputeBitMetrics(frame.data(), &record), 1);
    // A frame carrying the tones of a message passes, with all 16 Costas
    // symbols right.
    int tones[kFt4Symbols];
    FT4_EncodeMessage(context.get(), QStringLiteral("CQ K1ABC FN42"), tones);
    for (int k = 0; k < kFt4Symbols; ++k) {
        for (int n = 0; n < 32; ++n) {
            const double phase = 2.0 * M_PI * tones[k] * n / 32.0;
            frame[size_t(32 * k + n)] = DspComplex(float(std::cos(phase)), float(std::sin(phase)));
        }
    }
    QCOMPARE(context->ComputeBitMetrics(frame.data(), &record), 0);
    QCOMPARE(record.m_nCostasMatchTotal, 16);
    // Hard decisions of every variant give back the codeword bits.
    QVERIFY(context->m_afBitMetrics[0][0] < 0.0f && context->m_afBitMetrics[0][7] > 0.0f);
    QVERIFY(context->m_afBitMetrics[2][6] > 0.0f && context->m_afBitMetrics[2][205] > 0.0f);
}

void TstFt4Decoder::snrFromCandidateScore_data()
{
    QTest::addColumn<double>("score");
    QTest::addColumn<double>("snr");
    QTest::newRow("at most 1") << 1.0 << 0.0;
    QTest::newRow("default threshold") << 1.2 << 10.0 * std::log10(0.2) - 14.8;
    QTest::newRow("strong") << 21.0 << 10.0 * std::log10(20.0) - 14.8;
}

void TstFt4Decoder::snrFromCandidateScore()
{
    QFETCH(double, score);
    QFETCH(double, snr);
    auto context = std::make_unique<FT4_DecoderContext>();
    std::vector<float> &slot = context->m_afSlot;
    std::fill(slot.begin(), slot.end(), 0.0f);
    addSignal(context.get(), slot, QStringLiteral("CQ K1ABC FN42"), 900.0, 0.5, 1.0f);
    FT4_DecodeResult record;
    record.m_dFrequency = 900.0;
    record.m_dCandidateScore = score;
    bool newSlot = true;
    int result = 1;
    context->Decode(false, &result, &newSlot, &record);
    QCOMPARE(result, 0);
    QVERIFY(std::abs(record.m_dSnr - snr) < 1e-6);
}

void TstFt4Decoder::allZeroCodewordIsRejected()
{
    // Costas arrays and data symbols of tone 0 carry the all-zero codeword,
    // which satisfies every check and the CRC with no hard error.
    auto context = std::make_unique<FT4_DecoderContext>();
    int tones[kFt4Symbols] = {};
    for (int b = 0; b < 4; ++b) {
        for (int i = 0; i < 4; ++i)
            tones[kFt4CostasStarts[b] + i] = kFt4CostasTones[b][i];
    }
    std::vector<DspComplex> wave(kFt4WaveformSamples);
    FT4_GenerateGfskWaveform(context.get(), tones, 1100.0, wave.data());
    std::vector<float> &slot = context->m_afSlot;
    std::fill(slot.begin(), slot.end(), 0.0f);
    for (int n = 0; n < kFt4WaveformSamples; ++n)
        slot[size_t(5333 - kFt4SamplesPerSymbol + n)] = wave[size_t(n)].real();
    FT4_DecodeResult record;
    record.m_dFrequency = 1100.0;
    record.m_dCandidateScore = 10.0;
    bool newSlot = true;
    int result = 0;
    context->Decode(false, &result, &newSlot, &record);
    QCOMPARE(result, 1);
    QCOMPARE(record.m_nCostasMatchTotal, 16);
    QCOMPARE(record.m_nErrors, 0); // the last variant found it, and it was refused
    QVERIFY(record.m_sText.isEmpty());
}

QTEST_GUILESS_MAIN(TstFt4Decoder)
#include "tst_ft4decoder.moc"
