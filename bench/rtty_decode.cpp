// rtty_decode: prints the text the RTTY receiver decodes from a WAV file
// (first channel; any rate the receiver accepts), nothing else on standard
// output. The receiver frames a character when the start edge of the next
// one arrives, so the last character of a recording that ends without idle
// (as another modem's file does) is not printed. With --cpu the receiver's CPU time per second of audio goes to
// standard error.
//
// By default it receives as the RTTY mode does (RttyModeReceiveDefaults):
// the filter-based demodulator, the Gaussian filter, the "Robust" decoder,
// bias correction on. --demodulator (0 frequency detector, 1 filter based,
// 2 combined), --filter (0 Sinc, 1 Gaussian, 2 raised cosine), --decoder
// (0 Robust .. 3 Pure) and --atc (0 off, 1 on) choose otherwise.
//
//   rtty_decode --baud B --shift S --mark F [--stop 1|1.5|2] [--demodulator 0-2] [--filter 0-2]
//               [--decoder 0-3] [--atc 0|1] [--cpu] IN.wav

#include "bench/rtty_harness.h"
#include "modehost/wavfile.h"
#include "plugins/rtty/modem/rttymodem.h"

#include <cmath>
#include <ctime>
#include <vector>

int main(int argc, char **argv)
{
    // Hold-off factors of the decoder types "Robust", "Modest", "Precise"
    // and "Pure"; the mode's default is "Robust".
    const float holdOff[4] = {2.5f, 2.0f, 1.5f, 1.0f};
    struct
    {
        const char *szName;
        int iValue;
        int iMax;
    } choices[] = {{"--demodulator", RttyModeReceiveDefaults::kDemodulator, 2},
                   {"--filter", RttyModeReceiveDefaults::kFilter, 2},
                   {"--decoder", RttyModeReceiveDefaults::kDecoder, 3},
                   {"--atc", RttyModeReceiveDefaults::kAtcMode, 1}};
    bool cpu = false;
    std::vector<char *> args;
    for (int i = 0; i < argc; ++i) {
        const QByteArray arg(argv[i]);
        bool bChoice = false;
        for (auto &c : choices) {
            if (arg != c.szName || i + 1 >= argc)
                continue;
            bool bOk = false;
            c.iValue = QByteArray(argv[++i]).toInt(&bOk);
            if (!bOk || c.iValue < 0 || c.iValue > c.iMax) {
                std::fprintf(stderr, "%s must be 0 to %d\n", c.szName, c.iMax);
                return 2;
            }
            bChoice = true;
        }
        if (arg == "--cpu")
            cpu = true;
        else if (!bChoice)
            args.push_back(argv[i]);
    }
    const int decoderType = choices[2].iValue;
    RttyHarnessOptions opt;
    opt.rate = 48000.0; // checked against the file below
    if (!opt.parse(int(args.size()), args.data(), false) || opt.positional.size() != 1) {
        std::fprintf(
            stderr,
            "%s\nusage: rtty_decode --baud B --shift S --mark F [--stop 1|1.5|2] [--demodulator 0-2] [--filter 0-2] "
            "[--decoder 0-3] [--atc 0|1] [--cpu] IN.wav\n",
            qPrintable(opt.error));
        return 2;
    }
    WAVFile wav;
    if (wav.open(opt.positional.at(0), WAVFile::Read) != 0) {
        std::fprintf(stderr, "cannot read %s\n", qPrintable(opt.positional.at(0)));
        return 1;
    }
    const int channels = int(std::max<uint32_t>(1, wav.channels()));
    const int frames = int(wav.frames());
    const double rate = wav.sampleRate();
    if (rate < 1000.0 || opt.mark >= rate / 2.0) {
        std::fprintf(stderr, "unsupported sample rate %g\n", rate);
        return 1;
    }
    std::vector<float> raw(size_t(frames) * size_t(channels));
    if (frames > 0 && wav.readFloat(raw.data(), int(raw.size())) != int(raw.size())) {
        std::fprintf(stderr, "cannot read the samples of %s\n", qPrintable(opt.positional.at(0)));
        return 1;
    }
    std::vector<int16_t> audio(static_cast<size_t>(frames));
    for (int i = 0; i < frames; ++i) {
        const float v = std::round(raw[size_t(i) * size_t(channels)] * 32768.0f);
        audio[size_t(i)] = int16_t(std::max(-32768.0f, std::min(32767.0f, v)));
    }

    const int total = frames;

    RTTY_Modem modem;
    modem.m_Rx.dSampleRate = rate;
    modem.m_Rx.dBaudRate = opt.baud;
    modem.m_Rx.dShift = opt.shift;
    modem.m_Rx.dCarrier = opt.carrier();
    modem.m_Rx.dStopBits = opt.stopBits;
    modem.m_Rx.nParityAction = 2;
    modem.m_Rx.nDemodulator = choices[0].iValue;
    modem.m_Rx.nFilterType = choices[1].iValue;
    modem.applyRxParameters(false);
    modem.m_pReceiver->m_Decoder.m_fHoldOffFactor = holdOff[decoderType];
    modem.m_pReceiver->m_nAtcMode = choices[3].iValue;

    const std::clock_t start = std::clock();
    QString text;
    const int block = 1024;
    for (int i = 0; i < total; i += block) {
        modem.processRx(audio.data() + i, std::min(block, total - i));
        text += modem.m_OutputText;
        modem.m_OutputText.clear();
    }
    const double used = double(std::clock() - start) / CLOCKS_PER_SEC;
    text.remove(QChar(2));
    text.remove(QChar(3));
    const QByteArray out = text.toLatin1();
    std::fwrite(out.constData(), 1, size_t(out.size()), stdout);
    if (cpu && frames > 0)
        std::fprintf(stderr, "cpu %.6f s per second of audio at %g Hz\n", used / (frames / rate), rate);
    return 0;
}
