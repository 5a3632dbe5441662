/*
 * Demodulates two-tone keying one audio sample at a time. Update derives the rates, filters and
 * character length from the settings, so it has to run after a setting changes and before samples
 * are processed. Process takes a sample through carrier mixer, decimator and resampler, and each
 * working-rate sample that comes out goes to processWorkingSample, which compares the two tone
 * levels, drives the decoder and turns a finished frame into text. The level averages and the
 * noise estimate carry over between samples until Reset.
 */
#include "plugins/rtty/modem/rttyreceiver.h"

#include <cmath>

namespace {
constexpr double kDefaultBaud = 45.45;
// Data bits per code type (Baudot, 7-bit ASCII, 8-bit ASCII).
constexpr int kDataBits[3] = {5, 7, 8};
} // namespace

int RTTY_Receiver::dataBits(int codeType)
{
    // An unknown code type counts as 5 bits, matching processWorkingSample, which decodes whatever
    // is not one of the ASCII types as Baudot. The transmitter sizes its characters with this
    // function too, so both ends agree.
    return codeType >= 0 && codeType < 3 ? kDataBits[codeType] : 5;
}

RTTY_Receiver::RTTY_Receiver()
{
    m_dSampleRate = 12000.0;
    m_OffsetFilter.m_nLength = 31;
}

void RTTY_Receiver::Update()
{
    DigitalSignalProcessor::Update();
    if (m_dSampleRate <= 0.0)
        m_dSampleRate = 12000.0;
    m_CarrierMixer.m_dSampleRate = m_dSampleRate;
    m_CarrierMixer.m_dFrequency = -m_dCarrier;
    m_CarrierMixer.Update();

    // Zero is treated like a negative baud rate: it has no working rate.
    if (m_dBaudRate <= 0.0)
        m_dBaudRate = kDefaultBaud;
    const double shift = std::fabs(m_dShift);

    // At 45.45 baud and 170 Hz shift d starts at 363.6, is below 680 and doubles once to 727.2,
    // which gives 16 samples per bit.
    double d = 8.0 * m_dBaudRate;
    while (d < 4.0 * shift)
        d *= 2.0;
    m_dWorkingRate = d;
    m_dWorkingPeriod = 1.0 / d;
    m_dDecimation = m_dSampleRate / d;

    // The working rate must not exceed the input rate: M at least 1.
    m_Decimator.m_nL = 1;
    // 12000 / 727.2 is about 16.5, so M becomes 16 and the resampler makes up the remaining
    // fraction. The 1e6 cap keeps the conversion to int32_t in range.
    m_Decimator.m_nM = std::max(1, int32_t(std::min(m_dSampleRate / d, 1e6)));
    m_Decimator.SetRates();

    m_Resampler.m_dRatio = 1.0 / (m_Decimator.m_dRatio * m_dSampleRate / d);
    m_Resampler.SetRatio();

    m_ToneMixer.m_dSampleRate = d;
    m_ToneMixer.m_dFrequency = m_dShift / 2.0;
    m_ToneMixer.Update();

    // Samples per bit. Since d is the baud rate times a power of two, b is a whole number and the
    // conversions to a tap count lose nothing.
    const double b = d / m_dBaudRate;
    DualFIRFilter *tones[2] = {&m_SpaceFilter, &m_MarkFilter};
    for (DualFIRFilter *f : tones) {
        switch (m_nFilterType) {
        case MovingAverage: {
            f->m_nLength = int32_t(std::min(b, double(DualConvolutor::kMaxTaps)));
            const int taps = std::max(1, f->m_nLength);
            for (int i = 0; i < taps; ++i)
                f->m_afCoefficients[i] = float(1.0 / b);
            f->DualConvolutor::Update();
            break;
        }
        case ThreeBit:
        case FiveBit:
            f->m_dSampleRate = d;
            f->m_dCutOff = m_dFilterWidth * m_dBaudRate;
            f->m_nWindowType = m_nFilterType == ThreeBit ? 5 : 9;
            // One less than a multiple of 8 makes the length odd, so the filter has a centre tap:
            // with b = 16 it is 47 taps for three bits and 79 for five.
            f->m_nLength =
                int32_t(std::min(b * (m_nFilterType == ThreeBit ? 3 : 5), double(DualConvolutor::kMaxTaps + 1))) - 1;
            f->Update();
            break;
        default:
            break;
        }
    }

    m_OffsetFilter.m_dSampleRate = d;
    m_OffsetFilter.m_dCutOff = m_dBaudRate;
    m_OffsetFilter.m_nWindowType = 5;
    m_OffsetFilter.Update();

    for (FrequencyDetector &det : m_Detector) {
        det.m_dSampleRate = d;
        det.Update();
    }

    m_Codec.m_bUnshiftOnSpace = m_bUnshiftOnSpace;
    m_NoiseTracker.m_fRise = 0.001f;
    m_NoiseTracker.m_fFall = 0.01f;

    m_Decoder.m_dSampleRate = d;
    m_Decoder.m_dBaudRate = m_dBaudRate;
    m_Decoder.m_nBitsPerCharacter = dataBits(m_nCodeType) + (m_nParity != 0 ? 1 : 0);
    m_Decoder.m_fStopBits = float(m_dStopBits);
    m_Decoder.Update();
}

void RTTY_Receiver::ClearBuffer()
{
    m_Text.clear();
}

// Leaves the SNR average, the filters, the mixers and the codec as they are.
void RTTY_Receiver::Reset()
{
    m_dOffsetAverage = 0.0;
    m_fSpaceAverage = 0.0f;
    m_fMarkAverage = 0.0f;
    m_nSpaceCount = 0;
    m_nMarkCount = 0;
    m_fNoise = 0.0f;
    m_fToneSumAverage = 0.0f;
}

bool RTTY_Receiver::Process(float x)
{
    m_bProcessed = false;
    bool got = false;
    m_Decimator.PushSample(m_CarrierMixer.Rotate(DspComplex(x, 0.0f)));
    for (int i = 0; i < m_Decimator.m_nOutputs; ++i) {
        m_Resampler.PushSample(m_Decimator.m_aOutput[i]);
        // The resampler can hold none, one or several outputs after a push, so it is drained
        // before the next sample goes in.
        while (m_Resampler.HasOutput()) {
            if (processWorkingSample(m_Resampler.PopSample()))
                got = true;
        }
    }
    m_Decimator.m_nOutputs = 0;
    return got;
}

bool RTTY_Receiver::processWorkingSample(DspComplex y)
{
    m_Baseband = y;
    // The baseband has mark at +shift/2 and space at -shift/2. Multiplying by w moves space to 0
    // Hz and by its conjugate moves mark there, so each low-pass filter sees its own tone.
    const DspComplex w = m_ToneMixer.NextExact();
    const DspComplex spaceMixed = y * w;
    const DspComplex markMixed = y * std::conj(w);
    m_fSpaceLevel = std::abs(m_SpaceFilter.Process(spaceMixed));
    m_fMarkLevel = std::abs(m_MarkFilter.Process(markMixed));
    const float offset = m_Detector[0].Process(m_OffsetFilter.Process(spaceMixed + markMixed));
    m_dOffsetAverage = 0.99999 * m_dOffsetAverage + 0.00001 * double(offset);

    const float S = m_fSpaceLevel;
    const float M = m_fMarkLevel;
    float a = 0.0f;
    // Each tone's average starts as the plain mean of the levels seen so far
    // (the first one seeds it) and settles into the slow 0.01 average after
    // a hundred samples, so it never starts from 0.
    const auto track = [](float &average, int &count, float level) {
        if (count < kSettled)
            ++count;
        average += (count < kSettled ? 1.0f / float(count) : 0.01f) * (level - average);
    };
    // The weaker tone serves as the noise reading. With S = 0.5 and M = 0.1, a is 0.4 * 0.5 / 0.1
    // = 2, which is about 6 dB; a weaker level of 0 leaves the SNR untouched.
    if (S > M) {
        track(m_fSpaceAverage, m_nSpaceCount, S);
        m_fNoise = m_NoiseTracker.Update(M);
        a = M > 0.0f ? (S - M) * 0.5f / M : 0.0f;
    } else {
        track(m_fMarkAverage, m_nMarkCount, M);
        m_fNoise = m_NoiseTracker.Update(S);
        a = S > 0.0f ? (M - S) * 0.5f / S : 0.0f;
    }
    if (a > 0.0f) {
        m_fSnrAverage += 0.003f * (a - m_fSnrAverage);
        m_fSnrDb = 20.0f * std::log10(m_fSnrAverage + 1e-10f);
    }

    const float n = m_fNoise;
    switch (m_nAtcMode) {
    case 0:
        m_fSlicerInput = M - S;
        break;
    // The settled form works out as M - S - (mark average - space average) / 2. With averages 1.0
    // and 0.4, a full mark gives 1.0 - 0.3 = 0.7 and a full space -0.4 - 0.3 = -0.7, so unequal
    // tones slice evenly.
    case 1:
        // Until both averages have settled there is nothing to balance: a
        // mark average against a space average of 0, or of the few samples
        // the filters' start leaves, or of one start bit's rise and fall,
        // puts the threshold well up the mark and finds start edges early.
        if (m_nSpaceCount < kSettled || m_nMarkCount < kSettled)
            m_fSlicerInput = M - S;
        else
            m_fSlicerInput = (M - n - (m_fMarkAverage - n) / 2.0f) - (S - n - (m_fSpaceAverage - n) / 2.0f);
        break;
    default:
        m_nAtcMode = 0;
        break;
    }
    const float slicer = m_bReverse ? -m_fSlicerInput : m_fSlicerInput;

    // Four bits' time constant: slow against the one-bit fall of the
    // filters at a carrier's end, quick against fading.
    const float toneSum = M + S;
    // Compared before the average takes in this sample: against an average of 1.0, a sum of 0.2
    // counts as a vanished carrier.
    const bool tonesPresent = toneSum >= kVanishedFraction * m_fToneSumAverage;
    m_fToneSumAverage += (toneSum - m_fToneSumAverage) / float(4 * m_Decoder.m_nSamplesPerBit);

    m_bProcessed = true;
    // Written as a negated comparison so that a NaN quality is rejected as well.
    if (!m_Decoder.Process(slicer, tonesPresent) || !(m_Decoder.m_fQuality > 2.0f))
        return false;

    // The count includes the parity bit. The bits are copied because CheckParity may flip one, and
    // the decoder keeps its own values.
    const int count = m_Decoder.m_nBitsPerCharacter;
    float bits[RTTY_Decoder::kMaxBits];
    for (int i = 0; i < count; ++i)
        bits[i] = m_Decoder.m_afSoftBits[i];
    if (!CheckParity(bits, count))
        return false;

    char ch = 0;
    if (m_nCodeType == Ascii7 || m_nCodeType == Ascii8) {
        const int data = dataBits(m_nCodeType);
        int byte = 0;
        for (int i = 0; i < data; ++i)
            byte |= (bits[i] > 0.0f ? 1 : 0) << i;
        ch = char(byte & 0x7F);
    } else {
        ch = m_Codec.decode(bits, 5, true);
    }
    // A zero character adds no text, yet the call still reports an accepted frame.
    if ((ch & 0x7F) != 0)
        m_Text.append(char(ch & 0x7F));
    return true;
}

bool RTTY_Receiver::CheckParity(float *bits, int count) const
{
    if (m_nParity == 0 || m_nParityAction == 0 || count < 2)
        return true;
    int weakest = 0;
    float sum = 0.0f;
    for (int i = 0; i < count; ++i) {
        const float mag = std::fabs(bits[i]);
        sum += mag;
        if (mag < std::fabs(bits[weakest]))
            weakest = i;
    }
    const float mean = sum / float(count);
    // When the least certain bit is the last data bit and it is below a tenth of the mean
    // strength, the character is accepted without a parity test.
    if (weakest == count - 2 && std::fabs(bits[weakest]) < 0.1f * mean)
        return true;

    int ones = 0;
    for (int i = 0; i < count - 1; ++i)
        ones += bits[i] > 0.0f ? 1 : 0;
    const int parityBit = bits[count - 1] > 0.0f ? 1 : 0;
    bool pass = true;
    // Data 1 0 1 1 0 has three ones, so odd parity needs a parity bit of 0 and even parity a 1.
    if (m_nParity == 1)
        pass = parityBit != (ones & 1); // odd: ones over data and parity odd
    else if (m_nParity == 2)
        pass = parityBit == (ones & 1); // even
    if (pass)
        return true;
    if (m_nParityAction == 1)
        return false;
    // Inverting one bit always corrects the parity sum. If the parity bit itself is the weakest,
    // the data stay as received.
    if (m_nParityAction == 2)
        bits[weakest] = -bits[weakest];
    return true;
}
