#include "plugins/dsp/dspwindow.h"

#include <cmath>

namespace {

constexpr float kPi = 3.14159265358979323846f;

float c(int k, float x)
{
    return std::cos(2.0f * kPi * float(k) * x);
}

// The exponential windows are written for the upper half of the window
// (u >= 0); the lower half mirrors it, so the windows are symmetric.
float exponentialWindow(float u, float scale)
{
    const float v = std::fabs(u) * scale;
    return std::exp(-0.5f * std::sqrt(v));
}

} // namespace

float Sinc(float a)
{
    return a == 0.0f ? 1.0f : std::sin(a) / a;
}

float WindowFunction(float x, int type)
{
    const float u = 2.0f * x - 1.0f;
    switch (type) {
    case 0:
        return 1.0f;
    case 1:
        return 1.0f - std::fabs(u);
    case 2:
        return std::sin(kPi * x);
    case 3:
        return (1.0f - c(1, x)) * 0.5f;
    case 4:
        return 0.54f - 0.46f * c(1, x);
    case 5:
        return 0.355768f - 0.487396f * c(1, x) + 0.144232f * c(2, x) - 0.012604f * c(3, x);
    case 6:
        return 0.42f - 0.5f * c(1, x) + 0.08f * c(2, x);
    case 7:
        return Sinc(2.0f * kPi * x - kPi);
    case 8:
        return 0.62f - 0.48f * std::fabs(u) - 0.38f * c(1, x);
    case 9:
        return 0.35875f - 0.48829f * c(1, x) + 0.14128f * c(2, x) - 0.01168f * c(3, x);
    case 10:
        return 0.3635819f - 0.4891775f * c(1, x) + 0.1365995f * c(2, x) - 0.0106411f * c(3, x);
    case 11:
        return (1.0f - 1.93f * c(1, x) + 1.29f * c(2, x) - 0.38f * c(3, x) + 0.032f * c(4, x)) * 0.215889f;
    case 12:
        return exponentialWindow(u, 1.0f / 0.3f);
    case 13:
        return exponentialWindow(u, 2.0f);
    case 14:
        return exponentialWindow(u, 1.0f / 1.2f);
    default:
        return 0.0f;
    }
}

void MakeWindow(float *w, int n, int type)
{
    if (n < 0)
        return;
    if (n == 1) {
        w[0] = 1.0f;
        return;
    }
    // n + 2 steps, accumulated, so neither end point is a zero of the window.
    const float s = 1.0f / float(n + 2);
    float x = s;
    for (int i = 0; i < n; ++i) {
        w[i] = WindowFunction(x, type);
        x += s;
    }
}

void ApplyWindow(float *taps, int n, int type)
{
    if (n <= 0)
        return;
    if (n == 1) {
        // A single tap sits in the middle of its window (no 0 / 0).
        taps[0] *= WindowFunction(0.5f, type);
        return;
    }
    for (int i = 0; i < n; ++i)
        taps[i] *= WindowFunction(float(i) / float(n - 1), type);
}

void SincTaps(float *taps, int n, float f)
{
    const int half = (n - 1) / 2;
    for (int i = 0; i < n; ++i) {
        const int k = i - half;
        taps[i] = 2.0f * f * Sinc(2.0f * kPi * f * float(k));
    }
}

void DesignLowPass(float *taps, int n, float f, int type)
{
    SincTaps(taps, n, f);
    ApplyWindow(taps, n, type);
}

void DesignBandPass(float *taps, int n, float f1, float f2, int type)
{
    const float fc = (f1 + f2) / 2.0f;
    SincTaps(taps, n, std::fabs(f1 - f2) / 2.0f);
    ApplyWindow(taps, n, type);
    // The modulation index is offset by plus half the length, not centred;
    // the filters built on this rely on that phase.
    const int half = (n - 1) / 2;
    for (int i = 0; i < n; ++i)
        taps[i] = 2.0f * taps[i] * std::cos(2.0f * kPi * fc * float(i + half));
}
