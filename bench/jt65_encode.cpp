// jt65_encode MESSAGE FREQ OUT.wav: writes one 60-s period at 11025 Hz,
// 16-bit mono: a second of silence, our transmitter's waveform of MESSAGE
// with its sync tone at FREQ Hz, silence to the end of the minute.

#include "bench/encode_tool.h"
#include "plugins/jt65/jt65tx.h"

#include <QCoreApplication>

#include <cstdio>
#include <vector>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    double hz = 0.0;
    if (!encodetool::parseArgs(argc, argv, "jt65_encode", &hz))
        return 2;
    jt65::CJT65Tx tx;
    tx.setTxFrequency(hz);
    tx.slotGenOutputBuffer(QString::fromLocal8Bit(argv[1]));
    std::vector<float> period(size_t(60 * 11025), 0.0f);
    for (size_t i = 0; i < tx.samples().size(); ++i)
        period[11025 + i] = tx.samples()[i] / 32768.0f;

    return encodetool::writeMonoWav(argv[3], 11025, period);
}
