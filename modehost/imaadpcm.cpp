/*
 * Each decoded code moves the running predictor by a step-sized difference and then selects the
 * step for the next code, so codes must arrive in stream order.
 */
#include "modehost/imaadpcm.h"

#include <algorithm>

// clang-format off
const int ImaAdpcmDecoder::kStepTable[kSteps] = {
    7,     8,     9,     10,    11,    12,    13,    14,    16,    17,
    19,    21,    23,    25,    28,    31,    34,    37,    41,    45,
    50,    55,    60,    66,    73,    80,    88,    97,    107,   118,
    130,   143,   157,   173,   190,   209,   230,   253,   279,   307,
    337,   371,   408,   449,   494,   544,   598,   658,   724,   796,
    876,   963,   1060,  1166,  1282,  1411,  1552,  1707,  1878,  2066,
    2272,  2499,  2749,  3024,  3327,  3660,  4026,  4428,  4871,  5358,
    5894,  6484,  7132,  7845,  8630,  9493,  10442, 11487, 12635, 13899,
    15289, 16818, 18500, 20350, 22385, 24623, 27086, 29794, 32767,
};

// Both halves match because bit 3 is only the sign; magnitudes 0 to 3 shrink the step, 4 to 7 grow
// it.
const int ImaAdpcmDecoder::kIndexTable[16] = {
    -1, -1, -1, -1, 2, 4, 6, 8,
    -1, -1, -1, -1, 2, 4, 6, 8,
};
// clang-format on

void ImaAdpcmDecoder::reset()
{
    stepIndex = 0;
    predictor = 0;
    upperClamp = 32767;
    lowerClamp = -32768;
}

// After reset(), code 7 gives 0 + 1 + 3 + 7 = 11 from step 7, and index 8 makes the next step 16.
qint16 ImaAdpcmDecoder::decode(int iCode)
{
    const int code = iCode & 0x0f;
    const int step = kStepTable[stepIndex];
    int diff = step >> 3;
    if (code & 1)
        diff += step >> 2;
    if (code & 2)
        diff += step >> 1;
    if (code & 4)
        diff += step;
    if (code & 8)
        diff = -diff;
    predictor = std::clamp(predictor + diff, lowerClamp, upperClamp);
    // Clamping keeps the next call's table lookup within 0 to 88.
    stepIndex = std::clamp(stepIndex + kIndexTable[code], 0, kSteps - 1);
    return qint16(predictor);
}
