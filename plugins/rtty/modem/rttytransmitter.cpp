#include "plugins/rtty/modem/rttytransmitter.h"

#include "plugins/rtty/modem/rttyreceiver.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr double kPi = 3.14159265358979323846;
// Longest bit the transmitter makes: 10 s at the highest rate (keeps the
// buffers bounded for absurd rate / baud combinations).
constexpr double kMaxBitSamples = 1 << 20;
} // namespace

RTTY_Transmitter::RTTY_Transmitter()
{
    m_dSampleRate = 12000.0;
    std::fill(m_anBits, m_anBits + 32, 0);
    Update();
}

void RTTY_Transmitter::Update()
{
    DigitalSignalProcessor::Update();
    if (m_dBaudRate <= 0.0)
        m_dBaudRate = 45.45;
    if (m_dStopBits < 0.0)
        m_dStopBits = 0.0;
    const double perBit = std::min(m_dSampleRate / m_dBaudRate + 0.5, kMaxBitSamples);
    const int32_t c = std::max(1, int32_t(perBit));
    m_nStartLength = c;
    m_nDataLength = c;
    m_nStopLength = int32_t(std::min(double(c) * m_dStopBits, 4.0 * kMaxBitSamples));
    m_dEffectiveRate = double(c) * m_dBaudRate;

    m_afStartWindow.assign(size_t(m_nStartLength), 1.0f);
    m_afDataWindow.assign(size_t(m_nDataLength), 1.0f);
    m_afStopWindow.assign(size_t(m_nStopLength), 1.0f);
    if (m_nShaping == 1) {
        const int m = int(0.5 / m_dBaudRate * m_dEffectiveRate);
        std::vector<float> *windows[3] = {&m_afStartWindow, &m_afStopWindow, &m_afDataWindow};
        for (std::vector<float> *w : windows) {
            const int length = int(w->size());
            for (int i = 0; i < m && i < length; ++i) {
                const double v = std::sin(double(i) * (kPi / 2.0) / double(m));
                (*w)[size_t(i)] = float(v * v);
                (*w)[size_t(length - 1 - i)] = float(v * v);
            }
        }
    }

    m_Oscillator.m_dSampleRate = m_dSampleRate;
    m_Oscillator.m_dFrequency = 0.0;
    m_Oscillator.Update();
    m_Codec.m_bUnshiftOnSpace = m_bUnshiftOnSpace;
    m_nBitsPerCharacter = RTTY_Receiver::dataBits(m_nCodeType) + (m_nParity != 0 ? 1 : 0);

    m_aSamples.assign(size_t(maxSamplesPerCall()), DspComplex(0.0f, 0.0f));
    m_nSampleCount = 0;
}

int RTTY_Transmitter::maxSamplesPerCall() const
{
    return 2 * (m_nStartLength + m_nBitsPerCharacter * m_nDataLength + m_nStopLength);
}

void RTTY_Transmitter::ClearBuffer()
{
    std::fill(m_anBits, m_anBits + 32, 0);
    std::fill(m_aSamples.begin(), m_aSamples.end(), DspComplex(0.0f, 0.0f));
    m_nSampleCount = 0;
}

void RTTY_Transmitter::Reset()
{
    m_Codec.reset();
    m_Oscillator.Reset();
}

void RTTY_Transmitter::appendTone(double frequency, int length, const std::vector<float> &window)
{
    m_Oscillator.m_dFrequency = frequency;
    m_Oscillator.Update();
    const int room = int(m_aSamples.size()) - m_nSampleCount;
    const int n = std::min(length, std::min(room, int(window.size())));
    for (int j = 0; j < n; ++j)
        m_aSamples[size_t(m_nSampleCount++)] = m_Oscillator.Next() * (window[size_t(j)] * m_fAmplitude);
}

void RTTY_Transmitter::appendCharacter()
{
    const double h = m_bReverse ? -0.5 : 0.5;
    appendTone(m_dCarrier - h * m_dShift, m_nStartLength, m_afStartWindow);
    for (int k = 0; k < m_nBitsPerCharacter; ++k)
        appendTone(m_dCarrier + (2 * m_anBits[k] - 1) * h * m_dShift, m_nDataLength, m_afDataWindow);
    appendTone(m_dCarrier + h * m_dShift, m_nStopLength, m_afStopWindow);
}

int RTTY_Transmitter::EncodeLeadIn()
{
    m_nSampleCount = 0;
    const double h = m_bReverse ? -0.5 : 0.5;
    // Two characters' time of mark: a receiver frames a character by looking
    // about one character back from the next start edge; from the first
    // start edge that look-back stays inside the mark (no edge, no
    // character made of the lead-in), from the second it finds the first.
    const double mark = m_dCarrier + h * m_dShift;
    for (int c = 0; c < 2; ++c) {
        appendTone(mark, m_nStartLength, m_afStartWindow);
        for (int k = 0; k < m_nBitsPerCharacter; ++k)
            appendTone(mark, m_nDataLength, m_afDataWindow);
        appendTone(mark, m_nStopLength, m_afStopWindow);
    }
    return m_nSampleCount;
}

int RTTY_Transmitter::EncodeCharacter(char ch)
{
    m_nSampleCount = 0;
    // Never more than one shift code before the character itself.
    for (int round = 0; round < 2; ++round) {
        bool done = true;
        if (m_nCodeType == 0) {
            done = m_Codec.encode(ch, m_anBits, 5, true);
        } else {
            const unsigned char byte = static_cast<unsigned char>(ch);
            for (int i = 0; i < 8; ++i)
                m_anBits[i] = (byte >> i) & 1;
        }
        if (m_nParity != 0) {
            const int data = m_nBitsPerCharacter - 1;
            int ones = 0;
            for (int i = 0; i < data; ++i)
                ones += m_anBits[i];
            // Setting 1 ("odd") makes the ones over data and parity odd,
            // setting 2 ("even") even; the receiver's check matches.
            m_anBits[data] = m_nParity == 1 ? 1 - (ones & 1) : (ones & 1);
        }
        appendCharacter();
        if (done)
            break;
    }
    return m_nSampleCount;
}
