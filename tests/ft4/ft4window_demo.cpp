// FT4.so in the real receive window, for pictures (scripts/screenshot-ft4):
// the plug-in is loaded through the registry as the program loads it, the
// slot recording given as the argument (12 kHz, 16-bit mono) is fed through
// the mode under a stepped clock installed into the plug-in's own engine,
// and the decodes are listed by the plug-in's decoding workers, coloured by
// the answers of a fake log.

#include "modehost/kovmode.h"
#include "modehost/wavfile.h"
#include "plugins/weaksignal/engine/ft8clock.h"
#include "textviews/rxview.h"

#include "tests/common/fakemainservices.h"
#include "tests/common/pulsepath.h"
#include "tests/common/testdirs.h"

#include <QApplication>
#include <QLibrary>
#include <QTemporaryDir>

#include <cstdio>
#include <vector>

namespace {

// 2026-12-17 12:00:00 UTC, a slot start.
constexpr qint64 kSlotStart = 1797508800000;

bool readSlot(const QString &path, std::vector<short> &samples)
{
    WAVFile wav;
    if (wav.open(path, WAVFile::Read) != WAVFile::Ok || wav.channels() != 1 || wav.sampleRate() != 12000)
        return false;
    std::vector<float> f(size_t(wav.samples()));
    wav.readFloat(f.data(), int(f.size()));
    samples.resize(f.size());
    for (size_t i = 0; i < f.size(); ++i)
        samples[i] = short(std::max(-32767.0f, std::min(32767.0f, f[i] * 32767.0f)));
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    std::vector<short> slot;
    if (argc < 2 || !readSlot(QString::fromLocal8Bit(argv[1]), slot)) {
        std::fprintf(stderr, "usage: ft4window_demo SLOT.wav (12 kHz mono)\n");
        return 2;
    }
    QTemporaryDir scratch;
    if (!scratch.isValid() || !pulsepath::setUpPluginHost(scratch, QStringLiteral("FT4"))) {
        std::fprintf(stderr, "ft4window_demo: FT4.so is not registered\n");
        return 1;
    }
    FakeMainServices main;
    main.m_stMyCall = QStringLiteral("K1ABC");
    main.m_stBand = QStringLiteral("20m");
    // A fake log: W9XYZ new, K2AAA worked before, K3CCC a new country.
    main.m_states.insert(QStringLiteral("W9XYZ"), 1);
    main.m_states.insert(QStringLiteral("K2AAA"), 0);
    main.m_states.insert(QStringLiteral("K3CCC"), 101);

    // The plug-in keeps its own copy of the engine's clock.
    FT8V2_SteppedClock clock(kSlotStart - 500);
    QLibrary plugin(testdirs::binDir("/plugins/FT4.so"));
    using SetClock = void (*)(const FT8V2_Clock *);
    const auto setEngineClock = reinterpret_cast<SetClock>(plugin.resolve("SetEngineClock"));
    if (!setEngineClock) {
        std::fprintf(stderr, "ft4window_demo: FT4.so has no SetEngineClock\n");
        return 1;
    }
    setEngineClock(&clock);

    CRxView view(nullptr, QStringLiteral("FT4"));
    CKovMode *mode = view.mode();
    if (!mode)
        return 1;
    view.setWindowTitle(QStringLiteral("FT4 receive window"));
    view.resize(1180, 560);
    mode->setParameter(QStringLiteral("K1ABC"), KovModeParam::OwnCall);
    mode->setParameter(QStringLiteral("FN42"), KovModeParam::OwnLocator);
    mode->setParameter(QStringLiteral("20m"), KovModeParam::BandName);
    mode->setRxFrequency(1500.0, true);
    mode->setTxFrequency(1500.0, true);
    QObject *transceiver = nullptr;
    for (QObject *o : view.findChildren<QObject *>()) {
        if (QLatin1String(o->metaObject()->className()) == QLatin1String("FT4_Transceiver"))
            transceiver = o;
    }
    if (!transceiver)
        return 1;
    const auto tick = [transceiver] { QMetaObject::invokeMethod(transceiver, "slotPreciseTimerTick"); };

    // The slot in 50-ms blocks as the host delivers them, the clock with it.
    clock.Set(kSlotStart);
    tick();
    const int block = 600;
    std::vector<short> silence(size_t(block), 0);
    for (int n = 0; n * 50 < 7400; ++n) {
        const size_t first = size_t(n) * size_t(block);
        short *p = first + size_t(block) <= slot.size() ? slot.data() + first : silence.data();
        mode->processRxSamples(p, block);
        clock.Advance(50);
        tick();
    }
    view.show();
    const int result = app.exec();
    setEngineClock(nullptr);
    return result;
}
