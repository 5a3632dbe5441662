// Decodes 7.5-s FT4 slotCount of 12 kHz mono 16-bit WAV files (the form the
// wsjtx simulators write; shorter files are padded with silence) and prints
// one line per decode: file name, SNR (dB), DT (s, from 0.5 s into the
// slot), audio frequency (Hz), message, separated by tabs; then "#" and the
// CPU seconds per slot.
//
// By default the slots go through the FT4 transceiver as in operation: a
// stepped clock puts each file at a slot boundary 15 s after the previous
// one (so the relay's 10-s duplicate window never joins two files), the
// audio goes in 20-ms blocks without pacing, both workers decode in their
// own threads with the transceiver's settings, and the decodes printed are
// the relayed ones (DT from the slot worker's result of the same text).
// The CPU figure counts all threads of the process. The step worker is off
// unless -f is given: the figure is then the slot's own decoding, the work
// jt9 does once per file. With -f the step worker runs as in operation,
// every 8192 resampled samples over the newest 6.225 s, each run finished
// before more audio goes in (in real time a run has 0.768 s for it): the
// nine or ten runs a slot costs on air. As each file starts on an empty
// ring, its first windows are partly empty and cost more than the runs on
// continuous audio; one long file gives the steady figure.
//
// Usage: ft4_decode [-q] [-v] [-f] [-r] [-t] FILE.wav...
//   -q: only the timing line; -v: decoder, variant, pass, hard errors,
//   quality and Costas symbols after each decode; -f: the step worker runs
//   as well; -r: the receiver alone, decoding in the calling thread, each
//   file as one slot from its boundary (the slot worker's settings of the
//   transceiver: 3 passes, 150 candidates, OSD); -r -t: the receiver alone
//   with the workers in their own threads.

#include "modehost/wavfile.h"
#include "plugins/ft4/engine/ft4transceiver.h"
#include "plugins/ft4/ft4receiver.h"
#include "plugins/weaksignal/engine/ft8clock.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QStringList>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <memory>
#include <vector>

namespace {

constexpr double kSlotSeconds = 7.5;
constexpr double kNominalStart = 0.5;
// An epoch instant at the start of a minute.
constexpr qint64 kMinuteStart = 1700000040000;

bool readWav(const QString &path, std::vector<short> &samples, double *rate)
{
    WAVFile wav;
    if (wav.open(path, WAVFile::Read) != WAVFile::Ok || wav.channels() != 1 || wav.samples() == 0)
        return false;
    std::vector<float> f(size_t(wav.samples()));
    if (wav.readFloat(f.data(), int(f.size())) != int(f.size()))
        return false;
    *rate = wav.sampleRate();
    const size_t slot = size_t(std::lround(kSlotSeconds * *rate));
    samples.assign(std::max(slot, f.size()) + size_t(*rate / 10), 0);
    for (size_t i = 0; i < f.size(); ++i)
        samples[i] = short(std::clamp(std::lround(f[i] * 32768.0f), -32768L, 32767L));
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("kova.ft4.debug=false"));
    QStringList files = app.arguments().mid(1);
    bool quiet = false, verbose = false, fast = false, threaded = false, receiverOnly = false;
    while (!files.isEmpty() && files.first().startsWith(QLatin1Char('-'))) {
        const QString flag = files.takeFirst();
        quiet = quiet || flag == QLatin1String("-q");
        verbose = verbose || flag == QLatin1String("-v");
        fast = fast || flag == QLatin1String("-f");
        threaded = threaded || flag == QLatin1String("-t");
        receiverOnly = receiverOnly || flag == QLatin1String("-r");
    }
    if (files.isEmpty()) {
        std::fprintf(stderr, "usage: ft4_decode [-q] [-v] [-f] [-r] [-t] FILE.wav...\n");
        return 2;
    }
    // Through the transceiver, its receiver is the one decoding.
    FT8V2_SteppedClock clock(kMinuteStart - 50);
    std::unique_ptr<FT4_Transceiver> transceiver;
    std::unique_ptr<FT4_Receiver> ownReceiver;
    struct Relayed
    {
        QString text;
        double frequency, snr;
    };
    QVector<Relayed> relayed;
    const bool stepWorker = fast;
    if (receiverOnly) {
        ownReceiver = std::make_unique<FT4_Receiver>();
    } else {
        transceiver = std::make_unique<FT4_Transceiver>();
        threaded = true;
        QObject::connect(transceiver.get(), &FT4_Transceiver::SignalOnNewMessage,
                         [&relayed](QString text, double frequency, double snr, double, QString) {
                             relayed.append({text, frequency, snr});
                         });
    }
    FT4_Receiver &receiver = receiverOnly ? *ownReceiver : *transceiver->receiver;
    receiver.m_bThreadedDecoding = threaded;
    receiver.m_pStepWorker->SetParameters(1.1f, 100, 1, false);
    receiver.m_pStepWorker->m_bEnabled = stepWorker;
    std::atomic<bool> slotDone {false};
    std::atomic<int> stepRuns {0};
    QObject::connect(
        receiver.m_pStepWorker, &FT4_StepProcessor::SignalOnDone, receiver.m_pStepWorker, [&stepRuns]() { ++stepRuns; },
        Qt::DirectConnection);
    QObject::connect(
        receiver.m_pSlotWorker, &FT4_StepProcessor::SignalOnDone, receiver.m_pSlotWorker,
        [&slotDone]() { slotDone = true; }, Qt::DirectConnection);
    receiver.m_pSlotWorker->SetParameters(1.1f, 150, 3, true);
    receiver.m_pSlotWorker->m_bEnabled = true;

    double cpu = 0.0;
    int slotCount = 0, decodes = 0;
    for (const QString &path : files) {
        std::vector<short> samples;
        double rate = 0.0;
        if (!readWav(path, samples, &rate)) {
            std::fprintf(stderr, "%s: not a mono WAV file\n", qPrintable(path));
            continue;
        }
        const std::clock_t t0 = std::clock();
        slotDone = false;
        if (transceiver) {
            // A tick just before and one on the boundary: the slot wraps and
            // the receiver's slot clock starts.
            clock.Set(kMinuteStart + 15000LL * slotCount - 50);
            transceiver->slotPreciseTimerTick();
            clock.Set(kMinuteStart + 15000LL * slotCount);
            transceiver->slotPreciseTimerTick();
            transceiver->rxSampleRate = rate;
            relayed.clear();
        }
        receiver.m_dRequestedRate = rate;
        receiver.m_Ring.Clear();
        receiver.m_nStepSampleCounter = 0;
        receiver.m_nSlotSampleCounter = 0;
        receiver.m_pSlotWorker->ClearResults();
        receiver.m_pStepWorker->ClearResults();
        if (threaded) {
            const int block = int(rate / 50);
            int stepRequests = stepRuns;
            for (size_t at = 0; at < samples.size(); at += size_t(block)) {
                const int n = int(std::min(samples.size() - at, size_t(block)));
                // A block is far shorter than a step, so it hands off at most once.
                const int before = receiver.m_nStepSampleCounter;
                if (transceiver)
                    transceiver->AddReceiveSamples(samples.data() + at, n);
                else
                    receiver.AddSamples(samples.data() + at, n);
                if (stepWorker && receiver.m_nStepSampleCounter < before) {
                    ++stepRequests;
                    while (stepRuns < stepRequests)
                        QThread::usleep(200);
                }
            }
            while (!slotDone)
                QThread::msleep(1);
            // The relay's queued drain.
            QCoreApplication::processEvents();
        } else {
            receiver.AddSamples(samples.data(), int(samples.size()));
        }
        cpu += double(std::clock() - t0) / CLOCKS_PER_SEC;
        ++slotCount;
        QVector<FT4_DecodeResult> found = receiver.m_pSlotWorker->Results();
        if (transceiver) {
            // What the relay passed on, with the worker's record of its text.
            QVector<FT4_DecodeResult> passed;
            for (const Relayed &r : qAsConst(relayed)) {
                auto it = std::find_if(found.begin(), found.end(),
                                       [&r](const FT4_DecodeResult &d) { return d.m_sText == r.text; });
                FT4_DecodeResult d = it != found.end() ? *it : FT4_DecodeResult();
                d.m_sText = r.text;
                d.m_dFrequency = r.frequency;
                d.m_dSnr = r.snr;
                passed.append(d);
            }
            found = passed;
        }
        decodes += found.size();
        if (quiet)
            continue;
        const QByteArray name = QFileInfo(path).fileName().toLocal8Bit();
        for (const FT4_DecodeResult &d : found) {
            std::printf("%s\t%.0f\t%.2f\t%.1f\t%s", name.constData(), d.m_dSnr, d.m_dTimeOffset - kNominalStart,
                        d.m_dFrequency, d.m_sText.toUtf8().constData());
            if (verbose)
                std::printf("\t%s variant %d pass %d hard %d quality %.3f costas %d", qPrintable(d.m_sDecoderKind),
                            d.m_nMetricVariant, d.m_nPass, d.m_nErrors, d.m_dQuality, d.m_nCostasMatchTotal);
            std::printf("\n");
        }
    }
    std::printf("# %.3f CPU s per slot (%d slots, %d decodes)\n", slotCount ? cpu / slotCount : 0.0, slotCount,
                decodes);
    return 0;
}
