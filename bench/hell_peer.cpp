// hell_peer: our Hellschreiber against fldigi on the real sound path, under
// tests/common/with-fldigi. For Feld Hell and FSK-Hell 245: fldigi sends a
// text, the null sink's monitor is recorded, and our receiver's pixel values
// are set beside those of a plain reference detector (the carrier's envelope
// for Feld Hell, the instantaneous frequency for FSK) - the best correlation
// over the receivers' delays is printed, and both rasters go to PNG files.
// Then our transmission of the same text is played into fldigi and a
// picture of the display (fldigi's receive raster) is taken with import.
//
//   hell_peer OUTDIR

#include "plugins/hell/modem/hellmodem.h"
#include "tests/common/fldigipeer.h"
#include "tests/rtty/rttypeer.h"

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QProcess>

#include <cmath>
#include <complex>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

constexpr double kRate = 48000.0;
constexpr double kCarrier = 1000.0;
const char kText[] = "CQ DE K1ABC K1ABC ";

struct SHost : CHellModemHost
{
    void getTxData(uint32_t &data, uint32_t &) override { data = uint32_t(uchar(kText[n++ % (sizeof kText - 1)])); }
    void dataReceived(int v) override { values.push_back(v); }
    size_t n = 0;
    std::vector<int> values;
};

HellModemParams peerParams(int submode, bool transmitting)
{
    HellModemParams p;
    p.iSubmode = submode;
    p.dRxRate = p.dTxRate = kRate;
    p.dRxFrequency = p.dTxFrequency = kCarrier;
    p.bTransmitting = transmitting;
    return p;
}

std::vector<int> ourValues(const std::vector<short> &audio, int submode)
{
    SHost host;
    CHellModem rx(&host);
    rx.setParams(peerParams(submode, false));
    for (size_t off = 0; off < audio.size(); off += 1024)
        rx.processRxSamples(audio.data() + off, int(std::min<size_t>(1024, audio.size() - off)));
    return host.values;
}

// The reference: mixed down to 0 Hz, averaged over one pixel (1/245 s),
// read 490 times a second; ink is a strong carrier (Feld) or the upper tone
// (FSK). Scaled to 0 (ink) .. 255 like the receiver's values.
std::vector<int> referenceValues(const std::vector<short> &audio, bool fsk)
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
            raw.push_back(fsk ? std::arg(sum * std::conj(previous)) : std::abs(sum));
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

// The correlation of ours[i] with reference[i - lag] largest in size over
// the lags (negative when the reference's ink is the other way round).
double bestCorrelation(const std::vector<int> &ours, const std::vector<int> &reference, int *bestLag)
{
    double best = 0.0;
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
        if (std::abs(r) > std::abs(best)) {
            best = r;
            *bestLag = lag;
        }
    }
    return best;
}

// The double band of the receive window: each column shows two columns'
// values, bottom to top; three screen pixels a value.
bool writeRaster(const std::vector<int> &values, const QString &path)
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

std::vector<short> ourTransmission(int submode)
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

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv); // fonts for our glyphs
    if (argc != 2) {
        std::fprintf(stderr, "usage: hell_peer OUTDIR (under tests/common/with-fldigi)\n");
        return 2;
    }
    const QDir out(QString::fromLocal8Bit(argv[1]));
    fldigipeer::Peer peer;
    if (!peer.start()) {
        std::fprintf(stderr, "fldigi: %s\n", qPrintable(peer.error()));
        return 1;
    }
    struct SCase
    {
        const char *fldigiMode;
        int submode;
        const char *file;
    };
    const SCase cases[] = {{"FELDHELL", HellFeld, "feld"}, {"FSKH245", HellFm245, "fsk245"}};
    int status = 0;
    std::printf("mode correlation_with_reference lag_values\n");
    for (const SCase &c : cases) {
        if (!peer.setup(QString::fromLatin1(c.fldigiMode), int(kCarrier))) {
            std::fprintf(stderr, "%s: %s\n", c.fldigiMode, qPrintable(peer.error()));
            status = 1;
            continue;
        }
        const QString now = peer.call(QStringLiteral("modem.get_name")).toString();
        if (now != QLatin1String(c.fldigiMode)) {
            std::fprintf(stderr, "fldigi stays in %s; its modes: %s\n", qPrintable(now),
                         qPrintable(peer.call(QStringLiteral("modem.get_names")).toString()));
            status = 1;
            continue;
        }
        peer.startRecording(int(kRate));
        fldigipeer::pause(1000);
        const bool sent = peer.transmit(QString::fromLatin1(kText).trimmed(), 120000);
        fldigipeer::pause(1000);
        const QByteArray raw = peer.stopRecording();
        if (!sent) {
            std::fprintf(stderr, "%s: %s\n", c.fldigiMode, qPrintable(peer.error()));
            status = 1;
            continue;
        }
        std::vector<short> audio(size_t(raw.size()) / 2);
        std::memcpy(audio.data(), raw.constData(), audio.size() * 2);
        rttytest::writeWav(out.filePath(QStringLiteral("%1-fldigi.wav").arg(c.file)), audio, kRate);
        const std::vector<int> ours = ourValues(audio, c.submode);
        const std::vector<int> reference = referenceValues(audio, c.submode != HellFeld);
        int lag = 0;
        const double r = bestCorrelation(ours, reference, &lag);
        std::printf("%s %.3f %d\n", c.fldigiMode, r, lag);
        writeRaster(ours, out.filePath(QStringLiteral("%1-ours.png").arg(c.file)));
        writeRaster(reference, out.filePath(QStringLiteral("%1-reference.png").arg(c.file)));

        // Ours into fldigi, and a picture of its raster.
        const QString wav = out.filePath(QStringLiteral("%1-ours.wav").arg(c.file));
        const std::vector<short> mine = ourTransmission(c.submode);
        rttytest::writeWav(wav, mine, kRate);
        peer.setup(QString::fromLatin1(c.fldigiMode), int(kCarrier));
        if (!peer.play(wav, 60000)) {
            std::fprintf(stderr, "%s: %s\n", c.fldigiMode, qPrintable(peer.error()));
            status = 1;
            continue;
        }
        fldigipeer::pause(1000);
        QProcess::execute(QStringLiteral("import"), {QStringLiteral("-window"), QStringLiteral("root"),
                                                     out.filePath(QStringLiteral("%1-in-fldigi.png").arg(c.file))});
        std::fflush(stdout);
    }
    peer.stop();
    return status;
}
