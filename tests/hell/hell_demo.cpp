// A docked receive window hosting the HELL plug-in over a live Feld Hell
// signal with both tool bars: our own ("CQ DE K1ABC" in noise at +10 dB in
// 3 kHz), or with --wav FILE a recording played at its own rate (fldigi's
// Feld Hell, from bench/hell_peer); with --dialog the mode's settings
// dialog over it (scripts/screenshot-hell). Not a test.

#include "modehost/moderegistry.h"
#include "modehost/wavfile.h"
#include "plugins/hell/modem/hellmodem.h"
#include "tests/common/testdirs.h"

#include "tests/common/demorxwindow.h"
#include "tests/common/fakemainservices.h"

#include <QApplication>
#include <QFontDatabase>
#include <QTimer>

#include <cmath>
#include <cstdio>
#include <random>

namespace {

struct SText : CHellModemHost
{
    QString text = QStringLiteral("CQ DE K1ABC K1ABC   ");
    int pos = 0;
    void getTxData(uint32_t &data, uint32_t &) override { data = text.at(pos++ % text.size()).unicode(); }
};

std::vector<int16_t> signal()
{
    SText source;
    CHellModem tx(&source);
    HellModemParams p;
    p.bTransmitting = true;
    const int id =
        QFontDatabase::addApplicationFont(QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf"));
    p.font = QFont(QFontDatabase::applicationFontFamilies(id).value(0));
    p.font.setPixelSize(12);
    tx.setParams(p);
    std::vector<short> sent(size_t(11025 * 20));
    tx.getTxSamples(sent.data(), int(sent.size()));
    std::mt19937 rng(9);
    const double sigma = std::sqrt(0.5 * 8000.0 * 8000.0 / 10.0 * 11025.0 / 6000.0);
    std::normal_distribution<double> noise(0.0, sigma);
    std::vector<int16_t> audio(sent.size());
    for (size_t i = 0; i < sent.size(); ++i)
        audio[i] = int16_t(std::max(-32768.0, std::min(32767.0, sent[i] * 8000.0 / 32767.0 + noise(rng))));
    return audio;
}

// A mono 16-bit recording and its rate; empty when it cannot be read.
std::vector<int16_t> recording(const QString &path, double *pRate)
{
    WAVFile file;
    std::vector<int16_t> audio;
    if (file.open(path, WAVFile::Read) != WAVFile::Ok || file.channels() != 1)
        return audio;
    std::vector<float> samples(file.samples());
    if (samples.empty() || file.readFloat(samples.data(), int(samples.size())) != int(samples.size()))
        return audio;
    for (const float v : samples)
        audio.push_back(int16_t(std::max(-32768.0f, std::min(32767.0f, v * 32768.0f))));
    *pRate = file.sampleRate();
    return audio;
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    loadModePlugins(testdirs::binDir("/plugins"));
    FakeMainServices services;
    CRxView::setModeSwitchPauseMs(0);
    QMainWindow window;
    CRxView *pView = demorx::build(window, QStringLiteral("HELL"));
    const int wav = app.arguments().indexOf(QStringLiteral("--wav"));
    if (wav > 0 && wav + 1 < app.arguments().size()) {
        double rate = 0.0;
        std::vector<int16_t> audio = recording(app.arguments().at(wav + 1), &rate);
        if (audio.empty() || rate < 8000.0) {
            std::fprintf(stderr, "hell_demo: cannot read %s\n", qPrintable(app.arguments().at(wav + 1)));
            return 1;
        }
        pView->mode()->setRxSampleRate(rate);
        demorx::feed(window, pView, std::move(audio), int(rate / 10.0));
    } else {
        demorx::feed(window, pView, signal());
    }
    if (app.arguments().contains(QStringLiteral("--dialog")))
        QTimer::singleShot(1500, pView, [pView]() { pView->mode()->showSettingsDialog(); });
    return app.exec();
}
