#pragma once

#include "plugins/rtty/modem/rttycodec.h"
#include "plugins/rtty/modem/rttydecoder.h"
#include "plugins/rtty/modem/rttydsp.h"

#include <QByteArray>

#include <cstdint>

// Turns audio samples into RTTY characters: mixes the carrier (centre
// between mark and space) to 0 Hz, decimates to a working rate d tied to
// the baud rate (8 x baud, doubled until at least 4 x shift), separates
// the two tones, forms the slicer input (mark positive) and hands it to the
// decoder; accepted characters are appended to m_Text as 7-bit bytes.
//
// Threading: driven by the modem on the audio input thread; no lock.
class RTTY_Receiver : public DigitalSignalProcessor
{
public:
    enum CodeType { Baudot = 0, Ascii7 = 1, Ascii8 = 2 };
    enum FilterType { MovingAverage = 0, ThreeBit = 1, FiveBit = 2 };

    RTTY_Receiver();

    void Update() override;
    void ClearBuffer() override; // empties the text
    void Reset() override; // offset, tone averages and noise to 0

    // True when a character passed the quality and parity tests.
    bool Process(float x);

    // False when the character must be dropped; may flip the weakest bit.
    // Setting 1 ("odd") passes an odd number of ones over data and parity
    // bits, setting 2 ("even") an even number, as the transmitter sends.
    bool CheckParity(float *bits, int count) const;

    static int dataBits(int codeType);

    double m_dCarrier = 1000.0;
    double m_dShift = 170.0;
    double m_dBaudRate = 45.45;
    bool m_bReverse = false;
    int32_t m_nDemodulator = 0;
    int32_t m_nFilterType = MovingAverage;
    double m_dFilterWidth = 1.0;
    int32_t m_nCodeType = Baudot;
    double m_dStopBits = 1.5;
    bool m_bUnshiftOnSpace = true;
    int32_t m_nParity = 0;
    int32_t m_nParityAction = 0;
    int32_t m_nAtcMode = 0;

    ComplexOscillator m_CarrierMixer; // table form, input rate
    ComplexRationalResampler m_Decimator;
    ComplexResampler m_Resampler;
    ComplexOscillator m_ToneMixer; // exact form, working rate
    DualFIRFilter m_SpaceFilter;
    DualFIRFilter m_MarkFilter;
    DualFIRFilter m_OffsetFilter;
    FrequencyDetector m_Detector[2];
    LevelTracker m_NoiseTracker;
    RTTY_Decoder m_Decoder;
    RTTY_BaudotCodec m_Codec;
    QByteArray m_Text;

    double m_dWorkingRate = 0.0;
    double m_dWorkingPeriod = 0.0;
    double m_dDecimation = 0.0;
    DspComplex m_Baseband {0.0f, 0.0f};
    float m_fSpaceLevel = 0.0f;
    float m_fMarkLevel = 0.0f;
    float m_fSpaceAverage = 0.0f;
    float m_fMarkAverage = 0.0f;
    // How many working samples each average has taken since the last reset,
    // up to kSettled, where its step settles at 0.01; the bias correction
    // waits until both have got there.
    static constexpr int kSettled = 100;
    int m_nSpaceCount = 0;
    int m_nMarkCount = 0;
    float m_fNoise = 0.0f;
    // Running mean of the two tones' summed level over a few bits. Where a
    // mark turns into space the sum stays near it; where the carrier ends
    // it falls towards 0, which the decoder must not take for a start bit.
    float m_fToneSumAverage = 0.0f;
    static constexpr float kVanishedFraction = 0.25f;
    float m_fSnrAverage = 0.0f;
    float m_fSnrDb = 0.0f;
    float m_fSlicerInput = 0.0f;
    bool m_bProcessed = false;
    double m_dOffsetAverage = 0.0;

private:
    bool processWorkingSample(DspComplex y);
};
