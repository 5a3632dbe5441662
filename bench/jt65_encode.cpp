// jt65_encode MESSAGE FREQ OUT.wav: writes one 60-s period at 11025 Hz,
// 16-bit mono: a second of silence, our transmitter's waveform of MESSAGE
// with its sync tone at FREQ Hz, silence to the end of the minute.

#include "modehost/wavfile.h"
#include "plugins/jt65/jt65tx.h"

#include <QCoreApplication>

#include <cstdio>
#include <vector>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 4) {
        std::fprintf(stderr, "usage: jt65_encode MESSAGE FREQ OUT.wav\n");
        return 2;
    }
    bool ok = false;
    const double hz = QString::fromLocal8Bit(argv[2]).toDouble(&ok);
    if (!ok || hz <= 0.0 || hz > 5000.0) {
        std::fprintf(stderr, "FREQ must be a frequency in Hz (0 .. 5000)\n");
        return 2;
    }
    jt65::CJT65Tx tx;
    tx.setTxFrequency(hz);
    tx.slotGenOutputBuffer(QString::fromLocal8Bit(argv[1]));
    std::vector<float> period(size_t(60 * 11025), 0.0f);
    for (size_t i = 0; i < tx.samples().size(); ++i)
        period[11025 + i] = tx.samples()[i] / 32768.0f;

    WAVFile f;
    f.setFormatTag(WAVFile::PcmInteger);
    f.setChannels(1);
    f.setSampleRate(11025);
    f.setBytesPerSample(2);
    f.open(QString::fromLocal8Bit(argv[3]), WAVFile::Write);
    if (!f.isOpen()) {
        std::fprintf(stderr, "%s: cannot write\n", argv[3]);
        return 1;
    }
    const int bytes = f.writeFloat(period.data(), int(period.size()));
    f.close();
    return bytes == int(period.size() * 2) ? 0 : 1;
}
