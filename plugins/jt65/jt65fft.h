#pragma once

#include <vector>

namespace jt65 {

// Cfft: the JT65 receive spectrum engine. One frame of 4096 samples becomes
// a power spectrum of 2048 bins (11025 / 4096 Hz each at the receive rate)
// through the window chosen at construction and an unnormalised 4096-point
// real forward DFT, in single precision.
//
// Kept in its own namespace: the spectrum display has an unrelated class of
// the same name.
//
// The transform is computed as a 2048-point complex FFT over the even/odd
// sample pairs followed by the real-spectrum split; every table is built by
// the constructor, process() allocates nothing.
//
// Threading: an object belongs to one user; process() modifies the object
// and the caller's frame.
class Cfft
{
public:
    enum { FrameSize = 4096, Bins = 2048 };
    // Window types; any other value gives the rectangular window.
    enum Window { Rectangular = 0, Hamming = 1, Hann = 2, GaussWide = 3, GaussNarrow = 4 };

    Cfft(int windowType, int logarithmic);
    virtual ~Cfft();

    Cfft(const Cfft &) = delete;
    Cfft &operator=(const Cfft &) = delete;

    // data: 4096 samples, overwritten (windowed and transformed in place).
    // Writes out[k] = state[k] * scale for k = firstBin .. lastBin only.
    // averaging > 1 averages logarithmic values exponentially over calls.
    // Always returns false.
    bool process(float *data, int firstBin, int lastBin, float scale, int averaging, float *out);

    float window(int k) const { return m_pWindow[k]; }
    int averagingCount() const { return m_nAverage; }
    bool isAveraging() const { return m_bAverage; }

private:
    void transform(float *data) const;

    int m_iLogarithmic = 0;
    int m_nAverage = 1;
    bool m_bAverage = false;
    // e^(-2 pi i k / 4096) for k = 0 .. 1023 as (cos, -sin) pairs: the
    // butterflies use every other entry, the real split all of them.
    float *m_pTrig = nullptr;
    // Bit-reversal permutation of the 2048-point complex stage.
    int *m_pBitRev = nullptr;
    float *m_pWindow = nullptr;
    float *m_pState = nullptr;
};

} // namespace jt65
