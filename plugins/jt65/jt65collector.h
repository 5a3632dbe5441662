#pragma once

#include <QMap>
#include <QString>
#include <QThread>
#include <QTime>
#include <QVector>

#include <functional>
#include <vector>

namespace jt65 {

class CJTDecoderThread;

// One accepted decode of a period, with what the message signal does not
// carry (time offset, exact frequency, pass).
struct CJT65Decode
{
    QString c1, c2, c3;
    int channel = 0;
    double frequency = 0.0; // Hz of the sync tone ((channel + plane / 4) x 2.6916)
    int snr = 0; // dB, 2500 Hz reference
    double dt = 0.0; // s: start of the signal less one second, from the period's first sample
    int pass = 0;
    int corrected = 0; // symbols corrected by the Reed-Solomon decoder
};

// CFFTCollector: receive side of JT65. Follows the one-minute period by the
// clock: in seconds 0..50 it cuts the 11025 Hz audio into frames of 4096
// samples every 512 samples and hands them to the period's decoder; from
// second 51 on it decodes the period (one signalOnNewMessage per message and
// pass) and deletes the decoder.
//
// Every complete hop buffered is processed in the call that completes it,
// so hosts that deliver blocks larger than 512 samples still decode.
//
// The clock is injectable (setClock) so that tests and benchmarks can feed
// a minute of audio at full speed; by default it is the local system clock.
//
// Threading: never started as a thread. addSamples, the frame and the
// period-end steps all run in the caller's thread; one feeding thread at a
// time. The frame counter is process-wide as in the original design and
// only feeds traces and record frame indexes.
class CFFTCollector : public QThread
{
    Q_OBJECT
public:
    using Clock = std::function<QTime()>;
    enum { FrameSize = 4096, Hop = 512, StartChannel = 10, ChannelCount = 1900, LastCollectSecond = 50 };

    explicit CFFTCollector(QObject *parent = nullptr);
    ~CFFTCollector() override;

    void addSamples(const qint16 *samples, int count);

    void setClock(Clock clock);
    QTime now() const { return m_clock(); }

    // Samples buffered and not yet consumed.
    int pendingSamples() const { return int(m_samples.size() - m_readPos); }
    bool isCollecting() const { return m_decoder != nullptr; }
    CJTDecoderThread *decoder() const { return m_decoder; }
    static int frameCounter();

    // Decodes of the last closed period, one per message text, in order of
    // first acceptance.
    const QVector<CJT65Decode> &lastDecodes() const { return m_lastDecodes; }

    // Used by the decoder's period-end step.
    QMap<QString, QString> &messages() { return m_messages; }
    void noteDecode(const CJT65Decode &decode);
    void emitMessage(const QString &c1, const QString &c2, const QString &c3, const QString &fq, const QString &db)
    {
        emit signalOnNewMessage(c1, c2, c3, fq, db);
    }

signals:
    void signalOnNewMessage(QString _c1, QString _c2, QString _c3, QString _fq, QString _db);

private:
    void compact();

    std::vector<qint16> m_samples;
    size_t m_readPos = 0; // index of the oldest unconsumed sample
    qint16 m_frame[FrameSize] = {};
    CJTDecoderThread *m_decoder = nullptr;
    QMap<QString, QString> m_messages;
    QVector<CJT65Decode> m_periodDecodes;
    QVector<CJT65Decode> m_lastDecodes;
    Clock m_clock;
};

} // namespace jt65
