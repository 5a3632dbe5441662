// The longest getTxSamples call of the SSB mode while the transmit text
// names hostile files (a FIFO, /dev/zero, a folder, a 2-GB sparse file, a
// cut header) and one real 60-s recording, at 48 kHz in 20-ms blocks. The
// loads run on the mode's loader thread, so no call should come near a
// block's length; the goal is under 1 ms.

#include "plugins/ssb/ssbtxrx.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <sys/stat.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <thread>

namespace {

// Builds the 44-byte header of a mono 16-bit PCM WAV file. dataBytes is only declared here; the
// caller supplies the samples, or leaves them out.
QByteArray header(qint64 dataBytes, int rate)
{
    QByteArray b("RIFF");
    // Appends the low n bytes of v, lowest first, as RIFF wants them: put(16, 4) gives 10 00 00 00
    // in hex.
    auto put = [&b](qint64 v, int n) {
        for (int i = 0; i < n; ++i)
            b.append(char((v >> (8 * i)) & 0xff));
    };
    // The RIFF size leaves out its own first 8 bytes, hence 44 - 8 = 36 plus the data.
    put(36 + dataBytes, 4);
    b.append("WAVEfmt ");
    put(16, 4);
    put(1, 2);
    put(1, 2);
    put(rate, 4);
    put(rate * 2, 4);
    put(2, 2);
    put(16, 2);
    b.append("data");
    put(dataBytes, 4);
    return b;
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QTemporaryDir dir;
    // Nothing here opens the FIFO for writing, so a plain blocking open for reading would wait on
    // it.
    const QString fifo = dir.filePath(QStringLiteral("fifo"));
    ::mkfifo(QFile::encodeName(fifo).constData(), 0600);
    QDir(dir.path()).mkpath(QStringLiteral("folder"));
    const QString sparse = dir.filePath(QStringLiteral("sparse.wav"));
    {
        QFile f(sparse);
        f.open(QIODevice::WriteOnly);
        // The qint64 factor comes first because 2^31 would overflow an int product.
        const qint64 size = qint64(2) * 1024 * 1024 * 1024;
        // The header's own 44 bytes are taken off, so the declared data ends exactly at the file's
        // end.
        f.write(header(size - 44, 8000));
        f.resize(size);
    }
    const QString cut = dir.filePath(QStringLiteral("cut.wav"));
    {
        QFile f(cut);
        f.open(QIODevice::WriteOnly);
        // 30 of the 44 bytes end the file inside the fmt chunk, halfway through the byte rate.
        f.write(header(1000, 8000).left(30));
    }
    const QString real = dir.filePath(QStringLiteral("real.wav"));
    {
        QFile f(real);
        f.open(QIODevice::WriteOnly);
        const int frames = 22050 * 60;
        QByteArray b = header(qint64(frames) * 2, 22050);
        b.reserve(b.size() + frames * 2);
        for (int i = 0; i < frames; ++i) {
            const int v = int(8000.0 * std::sin(2.0 * M_PI * 440.0 * i / 22050.0));
            b.append(char(v & 0xff));
            b.append(char((v >> 8) & 0xff));
        }
        f.write(b);
    }
    const QStringList names {fifo, QStringLiteral("/dev/zero"), dir.filePath(QStringLiteral("folder")), sparse, cut,
                             real};

    QObject host;
    CSSBTxRx mode(&host);
    mode.setTxSampleRate(48000.0);
    QString text;
    for (const QString &n : names)
        text += n + QLatin1Char('\n');
    int pos = 0;
    // The slot answers through the data pointer, so it must run before the emit returns. Once the
    // text is used up, *data stays as the caller set it.
    QObject::connect(
        &mode, &CKovMode::signalGetData, &mode,
        [&](uint32_t *data, uint32_t *) {
            if (pos < text.size())
                *data = text.at(pos++).unicode();
        },
        Qt::DirectConnection);
    mode.setTxOn(true, false);
    std::vector<short> buf(960);
    qint64 longest = 0;
    qint64 total = 0;
    int calls = 0;
    QElapsedTimer t;
    for (int i = 0; i < 250; ++i) {
        t.start();
        mode.getTxSamples(buf.data(), int(buf.size()));
        const qint64 ns = t.nsecsElapsed();
        longest = std::max(longest, ns);
        total += ns;
        ++calls;
        // The pause is outside the timed span and paces the calls like real blocks, so the loop
        // lasts at least 250 x 20 ms = 5 s.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    std::printf("ssb_txcall: %d calls of 960 samples at 48 kHz over %d names: longest %.3f ms, mean %.3f ms "
                "(goal: longest under 1 ms)\n",
                calls, int(names.size()), double(longest) / 1e6, double(total) / calls / 1e6);
    // One call of 1,000,000 ns or more fails the run, whatever the mean.
    return longest < 1000000 ? 0 : 1;
}
