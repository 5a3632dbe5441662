#pragma once

#include <QMutex>
#include <QObject>
#include <QString>

#include <vector>

namespace jt65 {

// CJT65Tx: one message text -> the complete 47-second JT65 waveform at
// 11025 Hz (126 symbols of phase-continuous 65-tone FSK, 4096 samples each,
// then 2079 zeros), served in blocks to the host's audio output.
//
// Threading: slotGenOutputBuffer runs in the GUI thread, readSamples and
// hasSamples in the host's audio thread or any other. A new message is
// built aside and swapped in between two reads under a short lock, so a
// read sees the old waveform or the new one from its start, never a part
// built; samples() is for the thread that builds, while nothing reads.
class CJT65Tx : public QObject
{
    Q_OBJECT
public:
    enum { SampleRate = 11025, SymbolSamples = 4096, Symbols = 126, BufferSamples = 518175, Amplitude = 32765 };
    static constexpr float kInitialPhase = 0.1234273f;

    explicit CJT65Tx(QObject *parent = nullptr);
    ~CJT65Tx() override;

    // Copies up to count samples; finished is set by the read that reaches
    // the end (which also resets the transmitter) and by reads of an empty one.
    int readSamples(short *destination, int count, bool *finished);

    void encodeChannelSymbols(const QString &message);
    static void interleaveSymbols(int *symbols);

    double txFrequency() const { return m_dTxFrequency; }
    void setTxFrequency(double hz) { m_dTxFrequency = hz; }
    const int *channelSymbols() const { return m_symbols; }
    const std::vector<short> &samples() const { return m_samples; }
    // Whether a waveform waits to be read or is being read.
    bool hasSamples() const;
    int readPosition() const { return m_iReadPos; }

public slots:
    void slotGenOutputBuffer(QString _message);

private:
    void reset();

    mutable QMutex m_lock; // guards m_samples and m_iReadPos
    std::vector<short> m_samples;
    int m_iReadPos = 0;
    float m_fPhase = kInitialPhase;
    int m_symbols[63] = {};
    double m_dTxFrequency = 1000.0;
};

} // namespace jt65
