// FT4 decoder context tables, downsampling and Costas synchronisation power.

#include "plugins/ft4/ft4context.h"
#include "plugins/ft4/ft4encoder.h"

#include <QtTest>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

class TstFt4Sync : public QObject
{
    Q_OBJECT

private slots:
    void tables();
    void decodeResultResetValues();
    void syncFindsStartAndTweak_data();
    void syncFindsStartAndTweak();
    void shortBlockAContributesNothing();
    void coarseSearchAgreesWithSingleCalls();
};

void TstFt4Sync::tables()
{
    auto c = std::make_unique<FT4_DecoderContext>();
    QCOMPARE(int(c->m_aBitTable[0][5]), 1);
    QCOMPARE(int(c->m_aBitTable[1][5]), 0);
    QCOMPARE(int(c->m_aBitTable[8][256]), 1);
    QCOMPARE(int(c->m_aBitTable[8][255]), 0);
    for (int t : {0, 10, 16, 21, 32}) {
        for (int j : {0, 1, 31, 63}) {
            const double expected = (j + 1) * 2.0 * M_PI * (t - 16) * 0.003;
            const std::complex<double> want(std::cos(expected), std::sin(expected));
            const DspComplex got = c->m_aTweak[t][j];
            QVERIFY2(std::abs(std::complex<double>(got.real(), got.imag()) - want) < 1e-4,
                     qPrintable(QStringLiteral("t %1 j %2").arg(t).arg(j)));
        }
    }
    // Block B's first tone is 1: the phase turns by 2 pi / 16 a sample; its
    // second tone (0) holds the phase reached after 16 samples.
    const DspComplex b1 = c->m_aCostasReference[1][1];
    QVERIFY(std::abs(b1 - DspComplex(float(std::cos(M_PI / 8)), float(std::sin(M_PI / 8)))) < 1e-5f);
    QVERIFY(std::abs(c->m_aCostasReference[1][16] - DspComplex(1.0f, 0.0f)) < 1e-4f);
    QVERIFY(std::abs(c->m_aCostasReference[1][20] - DspComplex(1.0f, 0.0f)) < 1e-4f);
    // Block A starts with tone 0: constant phase.
    QVERIFY(std::abs(c->m_aCostasReference[0][15] - DspComplex(1.0f, 0.0f)) < 1e-6f);
    QCOMPARE(c->m_nMetricVariants, 3);
    QVERIFY(c->m_bOsdEnabled);
    QCOMPARE(c->m_BandFft.Size(), kFt4BandSize);
    QCOMPARE(c->m_SpectrumFft.Size(), kFt4SpectrumSize / 2); // the real slot by a half-size transform
    QCOMPARE(c->m_SymbolFft.Size(), 32);
}

void TstFt4Sync::decodeResultResetValues()
{
    const FT4_DecodeResult r;
    QCOMPARE(r.m_dSnr, -200.0);
    QCOMPARE(r.m_dCandidateLevel, -200.0);
    QCOMPARE(r.m_nErrors, -1);
    QVERIFY(r.m_sText.isEmpty());
    QCOMPARE(int(r.m_abCodeword[173]), 0);
}

namespace {

// Writes the transmit waveform's real part into the slot so that Costas
// block A starts at downsampled sample start.
void placeSignal(FT4_DecoderContext *c, const QString &message, double frequency, int start, float amplitude)
{
    int tones[kFt4Symbols];
    FT4_EncodeMessage(c, message, tones);
    std::vector<DspComplex> w(kFt4WaveformSamples);
    FT4_GenerateGfskWaveform(c, tones, frequency, w.data());
    const int offset = 16 * start - kFt4SamplesPerSymbol;
    for (int n = 0; n < kFt4WaveformSamples; ++n) {
        const int i = offset + n;
        if (i >= 0 && i < kFt4SlotSamples)
            c->m_afSlot[i] += amplitude * w[n].real();
    }
}

} // namespace

void TstFt4Sync::syncFindsStartAndTweak_data()
{
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("offsetHz");
    QTest::newRow("on frequency") << 200 << 0;
    QTest::newRow("5 Hz high, later start") << 600 << 5;
    QTest::newRow("7 Hz low") << 300 << -7;
    QTest::newRow("block A before the slot") << -40 << 0;
}

void TstFt4Sync::syncFindsStartAndTweak()
{
    QFETCH(int, start);
    QFETCH(int, offsetHz);
    auto c = std::make_unique<FT4_DecoderContext>();
    const double f0 = 1000.0;
    placeSignal(c.get(), QStringLiteral("CQ K1ABC FN42"), f0 + offsetHz, start, 1000.0f);
    // A second, stronger signal far away in frequency does not disturb it.
    placeSignal(c.get(), QStringLiteral("K1ABC W9XYZ RR73"), 2000.0, start + 100, 3000.0f);
    std::vector<DspComplex> band(kFt4BandSize);
    bool newSlot = true;
    c->Downsample(c->m_afSlot.data(), &newSlot, f0, band.data());
    QVERIFY(!newSlot);
    float best = -1.0f;
    int bestStart = 0, bestTweak = 0;
    for (int t = -10; t <= 10; ++t) {
        for (int s = start - 30; s <= start + 30; ++s) {
            const float p = c->SyncPower(band.data(), s, t);
            if (p > best) {
                best = p;
                bestStart = s;
                bestTweak = t;
            }
        }
    }
    QVERIFY(qAbs(bestStart - start) <= 1);
    QCOMPARE(bestTweak, offsetHz);
    // Far from the signal there is little correlation.
    QVERIFY(c->SyncPower(band.data(), start + 400, offsetHz) < 0.2f * best);
}

void TstFt4Sync::shortBlockAContributesNothing()
{
    auto c = std::make_unique<FT4_DecoderContext>();
    // A band that holds only block A's tones: 0 Hz for symbol 0, so a
    // constant signal correlates with block A's first 16 samples.
    std::vector<DspComplex> band(kFt4BandSize, DspComplex(0.0f, 0.0f));
    for (int i = 0; i < 32; ++i)
        band[i] = DspComplex(1.0f, 0.0f);
    // start -93: 17 usable points; start -95: 16, none used.
    QVERIFY(c->SyncPower(band.data(), -93, 0) > 0.0f);
    QCOMPARE(c->SyncPower(band.data(), -95, 0), 0.0f);
}

void TstFt4Sync::coarseSearchAgreesWithSingleCalls()
{
    auto c = std::make_unique<FT4_DecoderContext>();
    placeSignal(c.get(), QStringLiteral("CQ K1ABC FN42"), 1006.0, 200, 1000.0f);
    // Noise all over the band, so that every tweak correlates with something.
    uint32_t seed = 12345u;
    for (float &x : c->m_afSlot) {
        seed = seed * 1664525u + 1013904223u;
        x += float(int32_t(seed >> 8) % 2001 - 1000);
    }
    std::vector<DspComplex> band(kFt4BandSize);
    bool newSlot = true;
    c->Downsample(c->m_afSlot.data(), &newSlot, 1000.0, band.data());
    c->PrepareSync(band.data());
    float bestCoarse = -1.0f;
    int bestAt = 0;
    // Every kind of start: block A partly before the buffer (with and
    // without usable points), whole blocks, block D past the end.
    for (int start : {-344, -200, -95, -93, -40, 0, 1, 108, 200, 201, 560, 1012}) {
        float powers[9];
        c->PreparedCoarseSyncPowers(start, powers);
        for (int i = 0; i < 9; ++i) {
            const float single = c->PreparedSyncPower(start, 3 * i - 12);
            QVERIFY2(std::fabs(powers[i] - single) <= 1e-4f * std::max(1.0f, std::fabs(single)),
                     qPrintable(QStringLiteral("start %1 tweak %2: %3 against %4")
                                    .arg(start)
                                    .arg(3 * i - 12)
                                    .arg(double(powers[i]))
                                    .arg(double(single))));
            if (powers[i] > bestCoarse) {
                bestCoarse = powers[i];
                bestAt = start * 100 + (3 * i - 12);
            }
        }
    }
    // The signal at start 200 and +6 Hz is the best of the grid.
    QCOMPARE(bestAt, 200 * 100 + 6);
    // Two blocks at a time in wide vectors (where the processor has them)
    // give the four-lane path's powers to the bit.
    for (int start : {-344, -93, 0, 108, 200, 201, 1012}) {
        float wide[9], narrow[9];
        FT4_DecoderContext::AllowWideVectors(true);
        c->PreparedCoarseSyncPowers(start, wide);
        FT4_DecoderContext::AllowWideVectors(false);
        c->PreparedCoarseSyncPowers(start, narrow);
        FT4_DecoderContext::AllowWideVectors(true);
        QVERIFY2(std::memcmp(wide, narrow, sizeof wide) == 0, qPrintable(QString::number(start)));
        // So do the single calls of the fine search.
        for (int tweak : {-16, -3, 0, 5, 16}) {
            FT4_DecoderContext::AllowWideVectors(true);
            const float wideSingle = c->PreparedSyncPower(start, tweak);
            FT4_DecoderContext::AllowWideVectors(false);
            const float narrowSingle = c->PreparedSyncPower(start, tweak);
            FT4_DecoderContext::AllowWideVectors(true);
            QVERIFY2(std::memcmp(&wideSingle, &narrowSingle, sizeof wideSingle) == 0,
                     qPrintable(QStringLiteral("start %1 tweak %2").arg(start).arg(tweak)));
        }
    }
}

QTEST_GUILESS_MAIN(TstFt4Sync)
#include "tst_ft4sync.moc"
