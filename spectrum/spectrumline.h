#pragma once

#include <QtGlobal>

class Cfft;

// One waterfall line from one spectrum block: the analysis window, the
// shared FFT of the sound host and the colour palette. Plain data and
// arithmetic, no widgets, so the numbers can be checked and timed apart
// from the window.
namespace SpectrumLine {

constexpr int kSamples = 8192; // samples per block
constexpr int kBins = 4096; // pixels per line
constexpr int kPaletteSize = 256;
constexpr int kDefaultBrightness = 20;
constexpr int kDefaultContrast = 50;

// The four-term Blackman-Nuttall window of period 8192, scaled by sqrt(2),
// computed as the display has always computed it (a phase of pi added, the
// constant 3.1415926535).
void analysisWindow(float *pWindow);

// The 256 colours from black through blue and olive to yellow and red.
void palette(quint32 *pColours);

// The palette entry of one bin value at the given slider values.
int levelIndex(float fValue, int iBrightness, int iContrast);

// Windows the samples into x (8192 floats, overwritten by the FFT), runs the
// FFT (Hann inside it, so the block is windowed twice) into the 4096-float
// scratch array and writes the colours of the 4096 bins to pLine.
void process(const short *pSamples, const float *pWindow, Cfft &fft, float *pX, float *pScratch,
             const quint32 *pPalette, int iBrightness, int iContrast, quint32 *pLine);

} // namespace SpectrumLine
