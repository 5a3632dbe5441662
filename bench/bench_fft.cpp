// Time per 8192-point spectrum frame (window, transform, log power, bins
// 0 ... 4095 delivered, as the spectrum display calls it), in thread CPU
// time: our Cfft beside the same frame built on FFTW (fftwf r2c, planned
// with FFTW_MEASURE, the same window coefficients, the same log step and
// averaging), and the ratio. It also prints how far the two frames' bins
// lie apart, so that both are seen to compute the same spectrum.
//
//   bench_fft [frames]   (default 20000)
#include "modehost/fft.h"

#ifdef KOVA_BENCH_FFTW
#include <fftw3.h>
#endif

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <random>
#include <vector>

namespace {

double threadCpuSeconds()
{
    timespec ts {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

#ifdef KOVA_BENCH_FFTW
// The spectrum frame on FFTW: the steps of Cfft::process with FFTW's
// transform in place of ours. The log step's constants are left out: they
// shift every bin alike and cost nothing.
class FftwFrame
{
public:
    explicit FftwFrame(const float *pWindow) : m_pWindow(pWindow)
    {
        m_pIn = fftwf_alloc_real(Cfft::kSize);
        m_pOut = fftwf_alloc_complex(Cfft::kBins + 1);
        m_plan = fftwf_plan_dft_r2c_1d(Cfft::kSize, m_pIn, m_pOut, FFTW_MEASURE);
        m_power.assign(Cfft::kBins, 0.0f);
    }
    ~FftwFrame()
    {
        fftwf_destroy_plan(m_plan);
        fftwf_free(m_pIn);
        fftwf_free(m_pOut);
    }
    FftwFrame(const FftwFrame &) = delete;
    FftwFrame &operator=(const FftwFrame &) = delete;

    void process(const float *samples, int first, int last, float scale, int count, float *out)
    {
        for (int i = 0; i < Cfft::kSize; ++i)
            m_pIn[i] = samples[i] * m_pWindow[i];
        fftwf_execute(m_plan);
        const double n = count;
        for (int b = 1; b < Cfft::kBins; ++b) {
            const double re = m_pOut[b][0];
            const double im = m_pOut[b][1];
            const double p = std::log10(re * re + im * im);
            m_power[size_t(b)] = count > 1 ? float(p / n + (1.0 - 1.0 / n) * double(m_power[size_t(b)])) : float(p);
        }
        for (int b = std::max(first, 0); b <= std::min(last, Cfft::kBins - 1); ++b)
            out[b] = scale * m_power[size_t(b)];
    }

private:
    const float *m_pWindow;
    float *m_pIn = nullptr;
    fftwf_complex *m_pOut = nullptr;
    fftwf_plan m_plan = nullptr;
    std::vector<float> m_power;
};
#endif

} // namespace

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
    std::printf("us of thread CPU per frame, %d frames each\n", frames);
    for (const auto &w : windows) {
        for (int count : {1, 4}) {
            Cfft fft(w.type);
            double sink = 0.0;
            double t0 = threadCpuSeconds();
            for (int f = 0; f < frames; ++f) {
                frame = source; // the transform works in place
                fft.process(frame.data(), 0, Cfft::kBins - 1, 0.5f, count, out.data());
                sink += out[size_t(f % Cfft::kBins)];
            }
            const double ours = (threadCpuSeconds() - t0) * 1e6 / frames;
            std::printf("%-12s count %d: ours %8.2f", w.name, count, ours);
#ifdef KOVA_BENCH_FFTW
            FftwFrame other(fft.window());
            std::vector<float> outOther(Cfft::kBins);
            double sinkOther = 0.0;
            t0 = threadCpuSeconds();
            for (int f = 0; f < frames; ++f) {
                other.process(source.data(), 0, Cfft::kBins - 1, 0.5f, count, outOther.data());
                sinkOther += outOther[size_t(f % Cfft::kBins)];
            }
            const double theirs = (threadCpuSeconds() - t0) * 1e6 / frames;
            // The same spectrum: the bins differ by one constant (the log
            // step's shift); what is left over is rounding.
            double dMean = 0.0;
            for (int b = 1; b < Cfft::kBins; ++b)
                dMean += double(out[size_t(b)]) - double(outOther[size_t(b)]);
            dMean /= Cfft::kBins - 1;
            double dSpread = 0.0;
            for (int b = 1; b < Cfft::kBins; ++b)
                dSpread = std::max(dSpread, std::fabs(double(out[size_t(b)]) - double(outOther[size_t(b)]) - dMean));
            std::printf(" | FFTW %8.2f | ratio ours/FFTW %.2fx | bins: offset %.4f, spread %.1e", theirs, ours / theirs,
                        dMean, dSpread);
            (void)sinkOther;
#endif
            std::printf(" (checksum %.3f)\n", sink / frames);
        }
    }
#ifndef KOVA_BENCH_FFTW
    std::printf("FFTW not found at configure time (libfftw3-dev): ours only\n");
#endif
    return 0;
}
