#pragma once

#include <cstdint>

// Linear-phase FIR filter on integer samples with Q15 coefficients, designed
// by the windowed-sinc method (Hamming window). The response is symmetric:
// taps[0] weights the centre sample and taps[k] both samples k steps from it,
// so L = 2n - 1 taps and the output lags the input by n - 1 samples.
//
// The delay line stores each sample twice (at p and p + L) so that a window
// of L samples is always contiguous and the sum needs no wrap test.
//
// A design must run before the first sample. A redesign with the same n
// keeps the delay line; another n reallocates and starts from silence, so a
// redesign must never run while another thread pushes samples.
class CIntFirFilter
{
public:
    CIntFirFilter() = default;
    ~CIntFirFilter();
    CIntFirFilter(const CIntFirFilter &) = delete;
    CIntFirFilter &operator=(const CIntFirFilter &) = delete;

    // type 0: low-pass with cutoff f1 (cycles per sample); f2 is unused.
    void design(int n, int type, double f1, double f2);
    // 1 (when startAllPass) minus alternating sinc edges, from the last
    // edge to the first: with edges a1 < b1 < a2 < ... a filter that stops
    // every band [ai, bi].
    void designMultiBand(int n, bool startAllPass, int edgeCount, const double *edges);
    // Band-stop at count centres of the given width; overlapping bands merge.
    void designBands(int n, int count, double width, const double *centres);

    // Saturates to -32768..32767.
    int16_t filter(int16_t x);
    // Full width, no saturation.
    int filterWide(int x);
    // The sample pushed L calls earlier; 0 while the line fills.
    int delay(int x);

    int length() const { return m_iLength; }
    int count() const { return m_iCount; }
    int type() const { return m_iType; }
    const int *taps() const { return m_piTaps; }

private:
    void allocate(int n);
    void windowTaps(const double *h);
    int push(int x);

    int *m_piTaps = nullptr;
    int *m_piRing = nullptr;
    int m_iType = 0;
    int m_iCount = 0; // n: distinct coefficients
    int m_iLength = 0; // L = 2n - 1
    int m_iPos = 0; // newest sample, L..1; 0 before the first
};
