#pragma once

// Our Hellschreiber beside fldigi's (bench/hell_peer, tests/hell/
// tst_hellpulse): our receiver's and a plain reference detector's pixel
// values of a recording, their best correlation over the delays, the double
// band as a picture, and our own transmission of the text. 48 kHz, carrier
// 1000 Hz.

#include "plugins/hell/modem/hellmodem.h"

#include <QImage>
#include <QString>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdint>
#include <utility>
#include <vector>

namespace hellpeer {

inline constexpr double kRate = 48000.0;
inline constexpr double kCarrier = 1000.0;
inline const char kText[] = "CQ DE K1ABC K1ABC ";

struct SHost : CHellModemHost
{
    void getTxData(uint32_t &data, uint32_t &) override { data = uint32_t(uchar(kText[n++ % (sizeof kText - 1)])); }
    void dataReceived(int v) override { values.push_back(v); }
    size_t n = 0;
    std::vector<int> values;
};

inline HellModemParams peerParams(int submode, bool transmitting)
{
    HellModemParams p;
    p.iSubmode = submode;
    p.dRxRate = p.dTxRate = kRate;
    p.dRxFrequency = p.dTxFrequency = kCarrier;
    p.bTransmitting = transmitting;
    return p;
}

inline std::vector<int> ourValues(const std::vector<short> &audio, int submode)
{
    SHost host;
    CHellModem rx(&host);
    rx.setParams(peerParams(submode, false));
    for (size_t off = 0; off < audio.size(); off += 1024)
        rx.processRxSamples(audio.data() + off, int(std::min<size_t>(1024, audio.size() - off)));
    return host.values;
}

// The reference: mixed down to 0 Hz, averaged over one pixel (1/245 s),
// read 490 times a second; ink is a strong carrier (Feld) or the lower tone
// (FSK, as fldigi's FSK-Hell draws it). Scaled to 0 (ink) .. 255 like the
// receiver's values.
inline std::vector<int> referenceValues(const std::vector<short> &audio, bool fsk)
{
    const int window = int(kRate / 245.0);
    std::vector<std::complex<double>> base(audio.size());
    for (size_t n = 0; n < audio.size(); ++n)
        base[n] = double(audio[n]) * std::polar(1.0, -2.0 * M_PI * kCarrier * double(n) / kRate);
    std::vector<double> raw;
    std::complex<double> sum = 0.0, previous = 0.0;
    double next = 0.0;
    for (size_t n = 0; n < base.size(); ++n) {
        sum += base[n];
        if (n >= size_t(window))
            sum -= base[n - size_t(window)];
        if (double(n) >= next) {
            next += kRate / 490.0;
            raw.push_back(fsk ? -std::arg(sum * std::conj(previous)) : std::abs(sum));
            previous = sum;
        }
    }
    double lo = 1e300, hi = -1e300;
    for (double v : raw) {
        lo = std::min(lo, v);
        hi = std::max(hi, v);
    }
    std::vector<int> out;
    for (double v : raw)
        out.push_back(hi > lo ? int(std::lround(255.0 - 255.0 * (v - lo) / (hi - lo))) : 255);
    return out;
}

// The largest correlation of ours[i] with reference[i - lag] over the lags
// (a receiver whose ink is the other way round correlates negatively).
inline double bestCorrelation(const std::vector<int> &ours, const std::vector<int> &reference, int *bestLag)
{
    double best = -1.0;
    for (int lag = -400; lag <= 400; ++lag) {
        double sx = 0, sy = 0, sxx = 0, syy = 0, sxy = 0;
        int count = 0;
        for (size_t i = 0; i < ours.size(); ++i) {
            const long j = long(i) - lag;
            if (j < 0 || j >= long(reference.size()))
                continue;
            const double x = ours[i], y = reference[size_t(j)];
            sx += x;
            sy += y;
            sxx += x * x;
            syy += y * y;
            sxy += x * y;
            ++count;
        }
        if (count < 100)
            continue;
        const double cov = sxy - sx * sy / count;
        const double den = std::sqrt((sxx - sx * sx / count) * (syy - sy * sy / count));
        const double r = den > 0 ? cov / den : 0.0;
        if (r > best) {
            best = r;
            *bestLag = lag;
        }
    }
    return best;
}

// The share of values on which ours and the reference agree about ink at
// that lag, over the stretch where both have values. Each side is split at
// its own mean there: the reference's scale is stretched by its extremes
// (the FSK detector's phase jumps), so a fixed half scale would not do.
inline double inkAgreement(const std::vector<int> &ours, const std::vector<int> &reference, int lag)
{
    std::vector<std::pair<int, int>> pairs;
    for (size_t i = 0; i < ours.size(); ++i) {
        const long j = long(i) - lag;
        if (j >= 0 && j < long(reference.size()))
            pairs.emplace_back(ours[i], reference[size_t(j)]);
    }
    if (pairs.empty())
        return 0.0;
    double meanOurs = 0.0, meanReference = 0.0;
    for (const auto &p : pairs) {
        meanOurs += p.first;
        meanReference += p.second;
    }
    meanOurs /= double(pairs.size());
    meanReference /= double(pairs.size());
    int same = 0;
    for (const auto &p : pairs)
        same += (p.first < meanOurs) == (p.second < meanReference) ? 1 : 0;
    return double(same) / double(pairs.size());
}

// The values where the recording holds the transmission: from the first to
// the last at which the carrier's envelope (the Feld reference) shows ink.
inline std::pair<long, long> transmissionSpan(const std::vector<short> &audio)
{
    const std::vector<int> envelope = referenceValues(audio, false);
    long first = -1, last = -1;
    for (size_t j = 0; j < envelope.size(); ++j) {
        if (envelope[j] < 128) {
            if (first < 0)
                first = long(j);
            last = long(j);
        }
    }
    return {first, last};
}

// The share of pixels on which ours and the reference agree about ink at
// that lag inside the span (reference indices). Two values a pixel: of each
// pair the value that lies inside the pixel (the one of the better parity
// over the span) counts; each side is split at its own mean there.
inline double pixelAgreement(const std::vector<int> &ours, const std::vector<int> &reference, int lag,
                             std::pair<long, long> span)
{
    double meanOurs = 0.0, meanReference = 0.0;
    int n = 0;
    for (size_t i = 0; i < ours.size(); ++i) {
        const long j = long(i) - lag;
        if (j >= span.first && j <= span.second && j < long(reference.size())) {
            meanOurs += ours[i];
            meanReference += reference[size_t(j)];
            ++n;
        }
    }
    if (n == 0)
        return 0.0;
    meanOurs /= n;
    meanReference /= n;
    double best = 0.0;
    for (size_t parity = 0; parity < 2; ++parity) {
        int same = 0, count = 0;
        for (size_t i = parity; i < ours.size(); i += 2) {
            const long j = long(i) - lag;
            if (j < span.first || j > span.second || j >= long(reference.size()))
                continue;
            ++count;
            same += (ours[i] < meanOurs) == (reference[size_t(j)] < meanReference) ? 1 : 0;
        }
        if (count > 0)
            best = std::max(best, double(same) / count);
    }
    return best;
}

// The double band of the receive window: each column shows two columns'
// values, bottom to top; three screen pixels a value.
inline bool writeRaster(const std::vector<int> &values, const QString &path)
{
    const int rows = 28;
    const int columns = int(values.size()) / rows - 1;
    if (columns <= 0)
        return false;
    QImage image(columns, 2 * rows, QImage::Format_Grayscale8);
    for (int x = 0; x < columns; ++x)
        for (int y = 0; y < 2 * rows; ++y)
            image.setPixel(
                x, 2 * rows - 1 - y,
                qRgb(values[size_t(x * rows + y)], values[size_t(x * rows + y)], values[size_t(x * rows + y)]));
    return image.scaled(columns * 3, 2 * rows * 3).save(path);
}

inline std::vector<short> ourTransmission(int submode)
{
    SHost host;
    CHellModem tx(&host);
    tx.setParams(peerParams(submode, true));
    std::vector<short> audio(size_t(kRate) * 20);
    tx.getTxSamples(audio.data(), int(audio.size()));
    for (short &v : audio)
        v = short(v / 4);
    std::vector<short> padded(size_t(kRate), 0);
    padded.insert(padded.end(), audio.begin(), audio.end());
    padded.insert(padded.end(), size_t(kRate), 0);
    return padded;
}

} // namespace hellpeer
