#pragma once

// Cfft: one spectrum line from one frame of 8192 real samples.
//
// The frame is windowed, transformed by an 8192-point real FFT in single
// precision (the radix-4 split-radix layout of Ooura's general-purpose FFT
// package: bit reversal, radix-4 complex stages, real split), and every bin
// is turned into a log power with a fixed offset:
//
//   P = log10(re^2 + im^2 + 0.367581230020189) - 5.653533266890984
//
// so a silent frame gives about -6.088180 in every bin. Successive frames can
// be averaged exponentially. All buffers are allocated by the constructor;
// process() allocates nothing.
//
// Threading: an object is used by one thread at a time (each spectrum
// widget owns its own); there is no shared state between objects.
class Cfft
{
public:
    static constexpr int kSize = 8192; // real samples per frame
    static constexpr int kBins = kSize / 2; // bins 0 ... 4095 (bin 0 is never computed)

    enum Window { Hann = 0, Rectangular = 1, Hamming = 2 };

    // windowType: 1 rectangular, 2 Hamming, any other value Hann.
    explicit Cfft(int windowType = Hann);
    virtual ~Cfft();

    Cfft(const Cfft &) = delete;
    Cfft &operator=(const Cfft &) = delete;

    // samples: one frame of kSize values, overwritten (windowed, then the
    // transform). first, last: inclusive bin range to deliver; out[b] =
    // scale * power of bin b for b = first ... last (out is indexed by bin
    // number, so it must hold at least last + 1 values). The range is
    // clipped to 0 ... kBins - 1. count: averaging count N for this and later
    // frames; N > 1 averages, each frame moving the stored value 1/N of the
    // way. Returns true when any input sample was greater than 16384.0.
    bool process(float *samples, int first, int last, float scale, int count, float *out);

    bool averaging() const { return m_bAveraging; }
    int count() const { return m_iCount; }
    // Log power of bin b (0 ... kBins - 1) as it stands after the last frame.
    float binPower(int b) const { return m_pPower[2 * b]; }
    const float *window() const { return m_pWindow; }

private:
    void makewt();
    void makect();
    void bitrv2(int n, int *ip, float *a);
    void cftfsub(float *a);
    void cft1st(float *a);
    void cftmdl(int l, float *a);
    void rftfsubPower(float *a);
    void storePower(int index, float re, float im);

    bool m_bAveraging = false;
    int m_iCount = 1;
    float *m_pTwiddle = nullptr; // 2048 complex-step entries, 2048 real-split entries, 1 spare (0)
    float *m_pWindow = nullptr; // kSize coefficients
    float *m_pPower = nullptr; // bin b at index 2*b; the averaging state
    int *m_pWork = nullptr; // bit-reversal work area: [0] = 2048, [1] = 2048, then the table
};
