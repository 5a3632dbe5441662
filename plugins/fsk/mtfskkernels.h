#pragma once

// Numeric kernels of the multi-tone FSK modems. Free functions on plain
// arrays: no state, no allocation, no tables, re-entrant.
//
// The two Walsh transforms are each other's transpose. The code words are
// built with WalshHadamardTransform and the received soft bits are
// correlated with WalshHadamardTransformF; swapping them breaks decoding.

// In place, unscaled: strides n/2 down to 1, butterfly (a, b) -> (a - b, a + b).
// out[k] = sum_j (-1)^popcount(j & ~k) in[j]. n must be a power of two.
void WalshHadamardTransform(double *data, int n);

// In place, unscaled: strides 1 up to n/2, butterfly (a, b) -> (a + b, b - a).
// out[k] = sum_j (-1)^popcount(k & ~j) in[j]. n must be a power of two.
void WalshHadamardTransformF(float *data, int n);

// In-place unscaled DFT with positive exponent on split real/imaginary
// arrays: X[k] = sum_m x[m] e^(+2 pi i m k / N), N the largest power of two
// not above n. Points N..n-1 are left untouched; n <= 1 changes nothing.
// The receivers' bin-to-tone mapping relies on the positive exponent.
void SplitComplexFft(float *re, float *im, int n);
