// Time per 8192-point spectrum frame of Cfft (window, transform, log power,
// delivery of bins 0 ... 4095), as the spectrum display calls it.
//
//   bench_fft [frames]   (default 20000)
#include "modehost/fft.h"

#include <QElapsedTimer>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

int main(int argc, char **argv)
{
    const int frames = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20000;
    std::mt19937 rng(1);
    std::normal_distribution<float> noise(0.0f, 500.0f);
    std::vector<float> source(Cfft::kSize);
    for (int i = 0; i < Cfft::kSize; ++i)
        source[size_t(i)] = noise(rng) + 4000.0f * std::sin(0.13f * float(i));

    std::vector<float> frame(Cfft::kSize);
    std::vector<float> out(Cfft::kBins);
    const struct
    {
        int type;
        const char *name;
    } windows[] = {{Cfft::Hann, "hann"}, {Cfft::Hamming, "hamming"}, {Cfft::Rectangular, "rectangular"}};
    for (const auto &w : windows) {
        for (int count : {1, 4}) {
            Cfft fft(w.type);
            double sink = 0.0;
            QElapsedTimer timer;
            timer.start();
            for (int f = 0; f < frames; ++f) {
                frame = source; // the transform works in place
                fft.process(frame.data(), 0, Cfft::kBins - 1, 0.5f, count, out.data());
                sink += out[size_t(f % Cfft::kBins)];
            }
            const double us = double(timer.nsecsElapsed()) / 1000.0 / frames;
            std::printf("%-12s count %d: %8.2f us per frame (%d frames, checksum %.3f)\n", w.name, count, us, frames,
                        sink / frames);
        }
    }
    return 0;
}
