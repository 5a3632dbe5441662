#pragma once

#include <QtGlobal>

// The standard IMA ADPCM decoder of one 4-bit code at a time. The difference
// is built from shifts of the step (step/8 plus step/4, step/2 and step for
// code bits 0 to 2), so it can be one or two below the multiplying form some
// encoders use; bit 3 makes it negative.
struct ImaAdpcmDecoder
{
    static constexpr int kSteps = 89;
    static const int kStepTable[kSteps];
    static const int kIndexTable[16];

    int stepIndex = 0;
    int predictor = 0;
    int upperClamp = 32767;
    int lowerClamp = -32768;

    void reset();
    // Decodes the low four bits of iCode and returns the new sample.
    qint16 decode(int iCode);
};
