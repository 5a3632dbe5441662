// The floor under the program's idle sound threads: Qt Multimedia alone,
// capturing 48 kHz stereo from the default source and playing 48 kHz mono
// silence to the default sink, each in a thread of its own, as the program
// does for an FT8 window on silence (bench/startup.sh measures the program
// itself), and nothing else: no history, no spectrum, no decoder, no GUI.
// The capture reads what Qt's input announces; the playback fills the room
// Qt's output tells, a period at a time, looking every 50 ms (the sound
// server takes 50 ms at a time from a buffer of 250 ms).
//
// Usage: bench/sound_floor.sh [SECONDS] (a private sound server and null
// sink); prints the CPU per thread and of the whole process in % of a core.

#include <QAudioDeviceInfo>
#include <QAudioFormat>
#include <QAudioInput>
#include <QAudioOutput>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QThread>
#include <QTimer>

#include <unistd.h>

#include <cstdio>
#include <map>
#include <memory>
#include <vector>

namespace {

QAudioFormat pcm(int channels)
{
    QAudioFormat f;
    f.setSampleRate(48000);
    f.setChannelCount(channels);
    f.setSampleSize(16);
    f.setSampleType(QAudioFormat::SignedInt);
    f.setByteOrder(QAudioFormat::LittleEndian);
    f.setCodec(QStringLiteral("audio/pcm"));
    return f;
}

// user + system ticks of /proc/self/task/<tid>/stat (or of the process).
long ticksOf(const QString &statPath)
{
    QFile f(statPath);
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray line = f.readAll();
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    return fields.size() > 12 ? fields[11].toLong() + fields[12].toLong() : 0;
}

std::map<QString, long> threadTicks()
{
    std::map<QString, long> out;
    for (const QString &tid : QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(QStringLiteral("/proc/self/task/%1/comm").arg(tid));
        QString name = tid;
        if (comm.open(QIODevice::ReadOnly))
            name = QString::fromLocal8Bit(comm.readAll()).trimmed().replace(QLatin1Char(' '), QLatin1Char('_'))
                   + QLatin1Char(' ') + tid;
        out[name] = ticksOf(QStringLiteral("/proc/self/task/%1/stat").arg(tid));
    }
    return out;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int seconds = argc > 1 ? std::max(1, atoi(argv[1])) : 20;

    QThread captureThread;
    captureThread.setObjectName(QStringLiteral("sound capture"));
    QThread playbackThread;
    playbackThread.setObjectName(QStringLiteral("sound playback"));
    captureThread.start();
    playbackThread.start();

    // Each stream is made, run and ended in its own thread, through a
    // context object living there.
    QObject captureContext;
    captureContext.moveToThread(&captureThread);
    QObject playContext;
    playContext.moveToThread(&playbackThread);

    std::unique_ptr<QAudioInput> input;
    std::vector<char> sink(1 << 16);
    QMetaObject::invokeMethod(&captureContext, [&] {
        input.reset(new QAudioInput(QAudioDeviceInfo::defaultInputDevice(), pcm(2)));
        QIODevice *io = input->start();
        if (!io) {
            std::fprintf(stderr, "no capture\n");
            return;
        }
        QObject::connect(io, &QIODevice::readyRead, io, [&, io] {
            while (io->read(sink.data(), qint64(sink.size())) > 0) {}
        });
    });
    std::unique_ptr<QAudioOutput> output;
    std::unique_ptr<QTimer> fill;
    std::vector<char> silence;
    QMetaObject::invokeMethod(&playContext, [&] {
        output.reset(new QAudioOutput(QAudioDeviceInfo::defaultOutputDevice(), pcm(1)));
        QIODevice *io = output->start();
        if (!io) {
            std::fprintf(stderr, "no playback\n");
            return;
        }
        silence.assign(size_t(std::max(2, output->periodSize())), 0);
        fill.reset(new QTimer);
        fill->setInterval(50);
        QObject::connect(fill.get(), &QTimer::timeout, [&, io] {
            const int period = int(silence.size());
            while (output->bytesFree() >= period)
                io->write(silence.data(), period);
        });
        fill->start();
    });

    QTimer::singleShot(3000, &app, [&] {
        const auto before = threadTicks();
        const long whole0 = ticksOf(QStringLiteral("/proc/self/stat"));
        QTimer::singleShot(seconds * 1000, &app, [&, before, whole0] {
            const auto after = threadTicks();
            const double hz = double(sysconf(_SC_CLK_TCK));
            const long whole = ticksOf(QStringLiteral("/proc/self/stat")) - whole0;
            std::printf("Qt Multimedia floor over %d s: whole %.2f %% of a core;", seconds,
                        100.0 * whole / hz / seconds);
            for (const auto &t : after) {
                const auto b = before.find(t.first);
                const long d = t.second - (b == before.end() ? 0 : b->second);
                if (d > 0)
                    std::printf(" %s %.2f%%", qPrintable(t.first.section(QLatin1Char(' '), 0, 0)),
                                100.0 * d / hz / seconds);
            }
            std::printf("\n");
            app.quit();
        });
    });
    const int rc = app.exec();
    QMetaObject::invokeMethod(
        &playContext,
        [&] {
            fill.reset();
            output.reset();
        },
        Qt::BlockingQueuedConnection);
    QMetaObject::invokeMethod(
        &captureContext, [&] { input.reset(); }, Qt::BlockingQueuedConnection);
    playbackThread.quit();
    playbackThread.wait();
    captureThread.quit();
    captureThread.wait();
    return rc;
}
