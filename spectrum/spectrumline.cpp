/*
 * Turns one block of 8192 samples into one line of 4096 coloured pixels. analysisWindow and
 * palette fill tables that the caller hands to process, which windows the block, runs the FFT and
 * maps each bin through levelIndex. Nothing is kept between calls; the buffers belong to the
 * caller.
 */
#include "spectrum/spectrumline.h"

#include "modehost/fft.h"

#include <cmath>
#include <cstring>

namespace SpectrumLine {

void analysisWindow(float *pWindow)
{
    const double kPi = 3.1415926535;
    for (int i = 0; i < kSamples; ++i) {
        const double a = i * 2 * kPi * (1.0 / kSamples) + kPi;
        // The phase of pi in a flips the sign of the odd cosines, so plain plus signs give an
        // alternating sum: at i = 0 it is 0.3635819 - 0.4891775 + 0.1365995 - 0.0106411 =
        // 0.0003628.
        const double w =
            0.3635819 + 0.4891775 * std::cos(a) + 0.1365995 * std::cos(2 * a) + 0.0106411 * std::cos(3 * a);
        pWindow[i] = float(w * 1.4142135623730951);
    }
}

void palette(quint32 *pColours)
{
    static const quint32 kStops[] = {0x000000, 0x000040, 0x000080, 0x0000D9, 0x96935C,
                                     0xB7BA2E, 0xE1E46B, 0xFFFF00, 0xFF3300};
    constexpr int kStopCount = int(sizeof(kStops) / sizeof(kStops[0]));
    constexpr int kSteps = kPaletteSize / kStopCount;
    auto channel = [](quint32 c, int iShift) { return int((c >> iShift) & 0xFF); };
    int n = 0;
    for (int k = 0; k + 1 < kStopCount && n < kPaletteSize; ++k) {
        pColours[n++] = 0xFF000000u | kStops[k];
        for (int j = 0; j < kSteps && n < kPaletteSize; ++j) {
            quint32 c = 0xFF000000u;
            for (int iShift : {16, 8, 0}) {
                const int s = channel(kStops[k], iShift);
                const int e = channel(kStops[k + 1], iShift);
                c |= quint32(int((e - s) / double(kSteps) * j + s)) << iShift;
            }
            pColours[n++] = c;
        }
    }
    // With 9 stops kSteps is 28, so 8 gaps of 1 + 28 entries fill 232 places and the last 24 take
    // the final stop.
    while (n < kPaletteSize)
        pColours[n++] = 0xFF000000u | kStops[kStopCount - 1];
}

int levelIndex(float fValue, int iBrightness, int iContrast)
{
    // At the defaults 20 and 50 this is 43.35 * fValue - 112: a value of 5 gives 105, while 2
    // gives -25 and is clamped to 0.
    const long k = lroundf((float(iContrast) + 1.0f) * 0.85f * fValue - (100.0f - float(iBrightness)) * 1.4f);
    return int(qBound(0L, k, long(kPaletteSize - 1)));
}

void process(const short *pSamples, const float *pWindow, Cfft &fft, float *pX, float *pScratch,
             const quint32 *pPalette, int iBrightness, int iContrast, quint32 *pLine)
{
    for (int i = 0; i < kSamples; ++i)
        pX[i] = float(pSamples[i]) * pWindow[i];
    std::memset(pScratch, 0, sizeof(float) * kBins);
    fft.process(pX, 0, kBins - 1, 0.5f, 1, pScratch);
    for (int i = 0; i < kBins; ++i)
        pLine[i] = pPalette[levelIndex(pScratch[i], iBrightness, iContrast)];
}

} // namespace SpectrumLine
