#pragma once

// White noise of a given S/N in 3 kHz added to 16-bit audio, for the
// harness programs and the tests of the keyboard modes (PSK, MFSK).

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

namespace audionoise {

// Mean power of the audio between its first and last non-zero sample.
inline double signalPower(const std::vector<int16_t> &audio)
{
    size_t first = 0;
    size_t last = audio.size();
    while (first < last && audio[first] == 0)
        ++first;
    while (last > first && audio[last - 1] == 0)
        --last;
    double sum = 0.0;
    for (size_t i = first; i < last; ++i)
        sum += double(audio[i]) * double(audio[i]);
    return last > first ? sum / double(last - first) : 0.0;
}

// Adds white Gaussian noise whose power in 3 kHz is the signal's mean power
// (signalPower) less snrDb; clipped to 16 bits.
inline void addNoise(std::vector<int16_t> *audio, double rate, double snrDb, unsigned seed, double power = -1.0)
{
    if (power < 0.0)
        power = signalPower(*audio);
    const double noiseIn3k = power / std::pow(10.0, snrDb / 10.0);
    const double sigma = std::sqrt(noiseIn3k * (rate / 2.0) / 3000.0);
    std::mt19937 rng(seed);
    std::normal_distribution<double> n(0.0, sigma);
    for (int16_t &s : *audio)
        s = int16_t(std::max(-32768.0, std::min(32767.0, std::round(double(s) + n(rng)))));
}

} // namespace audionoise
