#pragma once

// The shared frame of the encoder tools (ft4_encode, jt65_encode): the
// command line "TOOL MESSAGE FREQ OUT.wav" and the 16-bit mono WAV they
// write.

#include "modehost/wavfile.h"

#include <QString>

#include <cstdio>
#include <vector>

namespace encodetool {

// Checks the command line; on success *hz holds FREQ. Prints the reason
// and returns false otherwise (the tool then exits with 2).
inline bool parseArgs(int argc, char **argv, const char *tool, double *hz)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s MESSAGE FREQ OUT.wav\n", tool);
        return false;
    }
    bool ok = false;
    *hz = QString::fromLocal8Bit(argv[2]).toDouble(&ok);
    if (!ok || *hz <= 0.0 || *hz > 5000.0) {
        std::fprintf(stderr, "FREQ must be a frequency in Hz (0 .. 5000)\n");
        return false;
    }
    return true;
}

// Writes samples (full scale 1) as 16-bit mono at rate; returns the tool's
// exit code: 0, or 1 when the file cannot be written whole.
inline int writeMonoWav(const char *path, int rate, const std::vector<float> &samples)
{
    WAVFile f;
    f.setFormatTag(WAVFile::PcmInteger);
    f.setChannels(1);
    f.setSampleRate(rate);
    f.setBytesPerSample(2);
    f.open(QString::fromLocal8Bit(path), WAVFile::Write);
    if (!f.isOpen()) {
        std::fprintf(stderr, "%s: cannot write\n", path);
        return 1;
    }
    // The header goes first: samples written before it would be overwritten
    // by the header written at close.
    f.writeHeader();
    const int bytes = f.writeFloat(samples.data(), int(samples.size()));
    f.close();
    return bytes == int(samples.size() * 2) ? 0 : 1;
}

} // namespace encodetool
