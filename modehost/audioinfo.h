#pragma once

#include <QAudioFormat>
#include <QIODevice>

class AudioIn;
class AudioOut;

// AudioInfo: the byte-stream face of a sound input or output. Bytes written
// to it go into the owning input's block segment and are announced like a
// captured block; bytes read from it come from the owning output's sample
// source. The owner is also the Qt parent and deletes it.
//
// Threading: writeData() takes the owning input's mutex (the same one the
// capture worker holds while it fills the segment), so the block's reader
// runs under it; readData() runs in the reading thread without a lock.
class AudioInfo : public QIODevice
{
    Q_OBJECT
public:
    AudioInfo(const QAudioFormat &format, QObject *parent);

    void setInput(AudioIn *input) { m_pInput = input; }
    void setOutput(AudioOut *output) { m_pOutput = output; }
    void stop() { close(); }
    QAudioFormat format() const { return m_format; }

    qint64 bytesAvailable() const override;

protected:
    qint64 readData(char *data, qint64 maxlen) override;
    qint64 writeData(const char *data, qint64 len) override;

private:
    AudioIn *m_pInput = nullptr;
    AudioOut *m_pOutput = nullptr;
    QAudioFormat m_format;
};
