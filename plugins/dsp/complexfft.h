#pragma once

// In-place radix-2 complex FFT on interleaved (real, imaginary) float pairs.
// Tables are built once per size; Transform allocates nothing. The inverse
// is unscaled: a forward then an inverse transform multiplies by n.

#include <complex>
#include <cstdint>
#include <vector>

using DspComplex = std::complex<float>;

class ComplexFFT
{
public:
    ComplexFFT();

    // n = 2^floor(log2(x)); sizes that are not powers of two round down.
    // The same size keeps the tables. Sizes below 1 are taken as 1.
    void SetSize(int x);
    int Size() const { return m_nSize; }

    // X[k] = sum x[m] e^(-j 2 pi k m / n) forward, e^(+j ...) inverse.
    void Transform(DspComplex *data, bool forward) const;
    // Whether the transform may run its butterflies in eight-lane vectors
    // where the processor has them (the default); the results are the same
    // to the bit either way. For tests that compare the two.
    static void AllowWideVectors(bool allow);

    int32_t m_nSize = 0;
    std::vector<int32_t> m_anBitReverse;
    // The exchanges of the bit-reversal permutation as index pairs (i, r),
    // i < r, so the transform visits only the elements that move.
    std::vector<int32_t> m_anSwaps;
    std::vector<DspComplex> m_aTwiddle;
    std::vector<DspComplex> m_aStageTwiddle;
};

// Cyclic rotation towards lower indices: element i moves to (i - shift) mod n.
// Any shift, negative ones included; n below 1 does nothing.
void RotateComplexArray(DspComplex *data, int n, int shift);
