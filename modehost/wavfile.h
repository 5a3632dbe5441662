#pragma once

#include <QString>

#include <cstdint>
#include <cstdio>
#include <vector>

// WAVFile: RIFF/WAVE reader and writer over C stdio.
//
// Reads any RIFF/WAVE file whose "data" chunk holds 8, 16, 24 or 32-bit
// integer PCM or 32-bit IEEE float samples; writes the canonical 44-byte
// header ("RIFF", "fmt " of 16 bytes, "data"). Samples are converted to and
// from 32-bit floats in single precision:
//
//   bytes  tag    read                    write
//   1      any    v / 128 - 1 (unsigned)  trunc(x * 128 + 128.5), 0 ... 255
//   2      any    v / 32768               trunc(x * 32768 + 0.5), int16 range
//   3      any    v / 8388608             trunc(x * 8388608 + 0.5), int24 range
//   4      1      v / 2147483648          trunc(x * 2147483648 + 0.5), int32 range
//   4      3      the float               the float
//   other         nothing                 nothing
//
// The chunk walk of readHeader() computes offsets in 64 bits and always moves
// forward, so hostile chunk sizes can neither loop nor point outside the
// file; the frame count never claims more frames than the file holds.
// Failures are reported by return values only; nothing is logged.
//
// Threading: one object is used by one thread at a time.
class WAVFile
{
public:
    enum Mode { Read = 0, Write = 1, Update = 2 };
    enum FormatTag { PcmInteger = 1, IeeeFloat = 3 };
    // readHeader() / open() results.
    enum HeaderResult { Ok = 0, NoFile = -1, NotRiff = -2, NotWave = -3, NoData = -4 };

    WAVFile();
    virtual ~WAVFile();

    WAVFile(const WAVFile &) = delete;
    WAVFile &operator=(const WAVFile &) = delete;

    // Closes an open file first. Read: "rb", returns readHeader(). Write:
    // "wb", returns 0 (test isOpen()). Update: "r+b" and readHeader(); a file
    // that cannot be opened so is created with "w+b" (0, or -1 on failure).
    // Any other mode returns 0 without opening.
    int open(const QString &path, int mode); // path in the local 8-bit encoding
    int open(const char *path, int mode);
    // Writing or updating: rewrites the header first. Frames, samples and the
    // file length become 0.
    void close();
    bool isOpen() const { return m_pFile != nullptr; }

    // 0, or one of the negative HeaderResult codes. A freshly opened file is
    // left at its first sample byte.
    int readHeader();
    // Writes the 44-byte header at offset 0 from the current format and
    // frame count; the file position becomes max(previous position, 44).
    void writeHeader();

    // Reads count samples from the current position. Returns count, or 0 when
    // there is no file, the encoding is not readable or fewer than count
    // samples remain (nothing is converted then).
    int readFloat(float *buffer, int count);
    // Converts count samples to the file's encoding and writes them; returns
    // the bytes written (0 for an encoding this class cannot write).
    int writeFloat(const float *buffer, int count);
    // Writes raw bytes at the current position and counts them as samples.
    int writeBytes(const void *bytes, int length);

    float readSample();
    float readSampleAt(qint64 i);
    float readSampleAt(qint64 i, qint64 j); // sample (i + j * channels)
    void seekBlock(qint64 i);
    void seekBlockRow(qint64 i);

    uint32_t formatTag() const { return m_uFormatTag; }
    uint32_t channels() const { return m_uChannels; }
    uint32_t sampleRate() const { return m_uSampleRate; }
    uint32_t byteRate() const { return m_uByteRate; }
    uint32_t blockAlign() const { return m_uBlockAlign; }
    uint32_t bytesPerSample() const { return m_uBytesPerSample; }
    uint32_t frames() const { return m_uFrames; }
    uint32_t samples() const { return m_uSamples; }
    uint32_t dataOffset() const { return m_uDataOffset; }
    uint32_t fileLength() const { return m_uFileLength; }
    int mode() const { return m_iMode; }

    void setFormatTag(uint32_t tag) { m_uFormatTag = tag; }
    void setChannels(uint32_t channels) { m_uChannels = channels; }
    void setSampleRate(uint32_t rate) { m_uSampleRate = rate; }
    void setBytesPerSample(uint32_t bytes) { m_uBytesPerSample = bytes; }

private:
    bool canConvert() const;
    void ensureBuffer(size_t bytes);
    void resetCounts();

    FILE *m_pFile = nullptr;
    std::vector<unsigned char> m_buffer; // conversion buffer; grows, never shrinks
    int m_iBufferCapacity = 0;
    int m_iMode = Read;
    uint32_t m_uDataOffset = 0;
    uint32_t m_uFrames = 0;
    uint32_t m_uSamples = 0;
    uint32_t m_uFileLength = 0;
    uint32_t m_uFormatTag = PcmInteger;
    uint32_t m_uChannels = 1;
    uint32_t m_uSampleRate = 1;
    uint32_t m_uByteRate = 2;
    uint32_t m_uBlockAlign = 2;
    uint32_t m_uBytesPerSample = 2;
};

// The class the sound device object uses to save history; adds nothing.
class QWAVFile : public WAVFile
{
};
