// rtty_encode: writes the RTTY transmitter's audio for a text to a 16-bit
// mono WAV file, with a short idle (letters shifts) before and after it.
//
//   rtty_encode --rate R --baud B --shift S --mark F [--stop 1|1.5|2] TEXT OUT.wav

#include "bench/rtty_harness.h"
#include "modehost/wavfile.h"
#include "plugins/rtty/modem/rttymodem.h"

#include <QByteArray>

#include <vector>

namespace {

struct Source
{
    QByteArray text;
    int pos = 0;
    int lead = 3;
    static void next(void *user, unsigned char *ch, unsigned char *)
    {
        Source *s = static_cast<Source *>(user);
        if (s->lead > 0) {
            --s->lead;
            return;
        }
        if (s->pos < s->text.size())
            *ch = static_cast<unsigned char>(s->text.at(s->pos++));
    }
};

} // namespace

int main(int argc, char **argv)
{
    RttyHarnessOptions opt;
    if (!opt.parse(argc, argv, true) || opt.positional.size() != 2) {
        std::fprintf(stderr,
                     "%s\nusage: rtty_encode --rate R --baud B --shift S --mark F [--stop 1|1.5|2] TEXT OUT.wav\n",
                     qPrintable(opt.error));
        return 2;
    }
    RTTY_Modem modem;
    Source source;
    source.text = opt.positional.at(0).toLatin1();
    modem.setCharacterSource(&Source::next, &source);
    modem.m_Tx.dSampleRate = opt.rate;
    modem.m_Tx.dBaudRate = opt.baud;
    modem.m_Tx.dShift = opt.shift;
    modem.m_Tx.dCarrier = opt.carrier();
    modem.m_Tx.dStopBits = opt.stopBits;
    modem.m_pTransmitter->Reset();
    modem.m_pTransmitter->ClearBuffer();
    modem.applyTxParameters(false);
    modem.m_bTxOn = true;

    // Pull blocks until the text is used up, then three idle characters.
    const int block = 256;
    const int idle = int(3.0 * (6.0 + opt.stopBits) / opt.baud * opt.rate);
    std::vector<int16_t> audio;
    std::vector<int16_t> buf(block);
    while (source.pos < source.text.size() || source.lead > 0) {
        modem.fillTx(buf.data(), block);
        audio.insert(audio.end(), buf.begin(), buf.end());
    }
    for (int done = 0; done < idle; done += block) {
        modem.fillTx(buf.data(), block);
        audio.insert(audio.end(), buf.begin(), buf.end());
    }

    WAVFile wav;
    wav.setFormatTag(WAVFile::PcmInteger);
    wav.setChannels(1);
    wav.setSampleRate(uint32_t(opt.rate + 0.5));
    wav.setBytesPerSample(2);
    if (wav.open(opt.positional.at(1), WAVFile::Write) != 0 || !wav.isOpen()) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(opt.positional.at(1)));
        return 1;
    }
    wav.writeHeader();
    std::vector<float> samples(audio.size());
    for (size_t i = 0; i < audio.size(); ++i)
        samples[i] = float(audio[i]) / 32768.0f;
    wav.writeFloat(samples.data(), int(samples.size()));
    wav.close();
    return 0;
}
