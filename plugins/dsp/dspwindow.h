#pragma once

// Window functions and windowed-sinc filter design. Frequencies are
// normalised (cycles per sample); everything is computed in float.

// Window value at x in [0, 1] for types 0 to 14; other types give 0.
// Types: 0 rectangular, 1 triangular, 2 sine, 3 Hann, 4 Hamming,
// 5 Nuttall-style four-term, 6 Blackman, 7 sinc, 8 Bartlett-Hann,
// 9 Blackman-Harris, 10 Blackman-Nuttall, 11 flat top, 12-14 exponential.
float WindowFunction(float x, int type);

// sin(a) / a, exactly 1 at a = 0.
float Sinc(float a);

// w[i] = WindowFunction((i + 1) / (n + 2), type); n = 1 writes 1.0.
void MakeWindow(float *w, int n, int type);

// taps[i] *= WindowFunction(i / (n - 1), type), end points included.
void ApplyWindow(float *taps, int n, int type);

// taps[i] = 2f Sinc(2 pi f k), k = i - (n - 1) / 2; the gain is not normalised.
void SincTaps(float *taps, int n, float f);

void DesignLowPass(float *taps, int n, float f, int type);
void DesignBandPass(float *taps, int n, float f1, float f2, int type);
