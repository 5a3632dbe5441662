/*
 * Converts between float samples and the byte layouts of a WAVE file over one stdio stream.
 * Opening an existing file to read or update walks its chunks and fills in the format, counts and
 * data offset that later conversions and seeks rely on. Writes pass through writeBytes(), which
 * keeps the running length and counts, and close() stores them in the header. For a new file, set
 * the format and call writeHeader() before the first sample: the header takes the first 44 bytes,
 * and close() writes it there in either case.
 */
#include "modehost/wavfile.h"

#include <QFile>
#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace {

// 12 bytes of RIFF and WAVE ids with the size, 8 + 16 for the "fmt " chunk and 8 for the "data"
// chunk head.
constexpr int kHeaderSize = 44;
constexpr uint32_t kUnknownSize = 0xFFFFFFFFu; // data size of a stream written without seeking back
constexpr uint32_t kRiffSizeLimit = 2147483640u;

// 64-bit file positions on every platform: chunk sizes are 32-bit, and
// offset + 8 + size must never wrap.
qint64 filePos(FILE *f)
{
#ifdef _WIN32
    return _ftelli64(f);
#else
    return qint64(ftello(f));
#endif
}

bool fileSeek(FILE *f, qint64 pos, int whence = SEEK_SET)
{
#ifdef _WIN32
    return _fseeki64(f, pos, whence) == 0;
#else
    return fseeko(f, off_t(pos), whence) == 0;
#endif
}

// A short read counts as failure, but the file position has moved on by whatever was read.
bool readExact(FILE *f, void *dst, size_t n)
{
    return std::fread(dst, 1, n, f) == n;
}

// Assembling from bytes gives the same value on any host byte order; the casts come before the
// shifts so that a high top byte is not shifted into the sign of an int.
uint32_t le32(const unsigned char *p)
{
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

uint16_t le16(const unsigned char *p)
{
    return uint16_t(p[0] | (p[1] << 8));
}

void put32(unsigned char *p, uint32_t v)
{
    p[0] = uchar(v);
    p[1] = uchar(v >> 8);
    p[2] = uchar(v >> 16);
    p[3] = uchar(v >> 24);
}

void put16(unsigned char *p, uint32_t v)
{
    p[0] = uchar(v);
    p[1] = uchar(v >> 8);
}

// Truncation toward zero with the result clamped to lo ... hi; the clamp is
// done in float so that the cast is always defined.
int32_t truncClamp(float f, float lo, float hi, int32_t ilo, int32_t ihi)
{
    // For int32 the bound hi is 2^31 itself, so only values below it reach the cast.
    if (f >= hi)
        return ihi;
    if (f <= lo)
        return ilo;
    return int32_t(f);
}

float decode(const unsigned char *p, uint32_t bytes, uint32_t tag)
{
    switch (bytes) {
    case 1:
        // 8-bit samples are unsigned around 128: 0 gives -1, 128 gives 0 and 255 gives 0.9921875.
        return float(p[0]) / 128.0f - 1.0f;
    case 2:
        return float(int16_t(le16(p))) / 32768.0f;
    case 3: {
        int32_t v = int32_t(uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16));
        // Extends the sign of bit 23 by hand: 0xFFFFFF is 16777215, less 16777216 makes -1.
        if (v & 0x800000)
            v -= 0x1000000;
        return float(v) / 8388608.0f;
    }
    case 4:
        if (tag == WAVFile::IeeeFloat) {
            // The bits go through le32() and memcpy, which keeps this right on a big-endian host
            // and avoids aliasing a byte buffer as float.
            const uint32_t bits = le32(p);
            float f;
            std::memcpy(&f, &bits, sizeof f);
            return f;
        }
        return float(int32_t(le32(p))) / 2147483648.0f;
    default:
        return 0.0f;
    }
}

// NaN is written as silence.
void encode(float x, unsigned char *p, uint32_t bytes, uint32_t tag)
{
    // NaN fails both comparisons in truncClamp() and would reach the integer cast, which is
    // undefined for it.
    if (std::isnan(x))
        x = 0.0f;
    switch (bytes) {
    case 1:
        // Silence gives 128.5 and is stored as 128; full scale 1.0 gives 256.5 and is clamped to
        // 255.
        p[0] = uchar(truncClamp(x * 128.0f + 128.5f, 0.0f, 255.0f, 0, 255));
        break;
    case 2:
        put16(p, uint32_t(truncClamp(x * 32768.0f + 0.5f, -32768.0f, 32767.0f, -32768, 32767)));
        break;
    case 3: {
        const uint32_t v = uint32_t(truncClamp(x * 8388608.0f + 0.5f, -8388608.0f, 8388607.0f, -8388608, 8388607));
        p[0] = uchar(v);
        p[1] = uchar(v >> 8);
        p[2] = uchar(v >> 16);
        break;
    }
    case 4:
        if (tag == WAVFile::IeeeFloat) {
            uint32_t bits;
            std::memcpy(&bits, &x, sizeof bits);
            put32(p, bits);
        } else {
            // 2^31 is the first float above the int32 range.
            put32(p, uint32_t(truncClamp(x * 2147483648.0f + 0.5f, -2147483648.0f, 2147483648.0f,
                                         std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max())));
        }
        break;
    default:
        break;
    }
}

} // namespace

WAVFile::WAVFile() = default;

WAVFile::~WAVFile()
{
    close();
}

int WAVFile::open(const QString &path, int mode)
{
    return open(QFile::encodeName(path).constData(), mode);
}

int WAVFile::open(const char *path, int mode)
{
    // Must come before m_iMode changes, because close() decides by the old mode whether the old
    // file gets its header rewritten.
    if (m_pFile)
        close();
    m_iMode = mode;
    switch (mode) {
    case Read:
        m_pFile = std::fopen(path, "rb");
        // If fopen failed, readHeader() finds no file and returns NoFile.
        return readHeader();
    case Write:
        m_pFile = std::fopen(path, "wb");
        return Ok;
    case Update:
        m_pFile = std::fopen(path, "r+b");
        if (m_pFile)
            return readHeader();
        m_pFile = std::fopen(path, "w+b");
        return m_pFile ? Ok : NoFile;
    default:
        return Ok;
    }
}

void WAVFile::close()
{
    if (m_pFile) {
        // The header needs the final counts, so it is written before the file is closed and before
        // resetCounts() clears them.
        if (m_iMode == Write || m_iMode == Update)
            writeHeader();
        std::fclose(m_pFile);
        m_pFile = nullptr;
    }
    resetCounts();
}

void WAVFile::resetCounts()
{
    m_uFrames = 0;
    m_uSamples = 0;
    m_uFileLength = 0;
}

int WAVFile::readHeader()
{
    if (!m_pFile)
        return NoFile;

    // A nonzero default, kept when the file gives no block alignment or gives 0, since the frame
    // count below divides by it.
    m_uBlockAlign = 2;
    m_uDataOffset = 0;
    // Position 0 means a freshly opened file; the end of this method treats that case differently.
    const qint64 remembered = filePos(m_pFile);
    fileSeek(m_pFile, 0, SEEK_END);
    const qint64 length = std::max<qint64>(filePos(m_pFile), 0);
    m_uFileLength = uint32_t(std::min<qint64>(length, std::numeric_limits<uint32_t>::max()));
    fileSeek(m_pFile, 0);

    unsigned char id[4];
    unsigned char word[4];
    int result;
    bool haveData = false;
    uint32_t dataSize = 0;
    if (!readExact(m_pFile, id, 4) || std::memcmp(id, "RIFF", 4) != 0) {
        result = NotRiff;
    } else if (!readExact(m_pFile, word, 4) || !readExact(m_pFile, id, 4) || std::memcmp(id, "WAVE", 4) != 0) {
        result = NotWave;
    } else {
        // Every step moves at least 8 bytes forward and stops at the end of
        // the file, whatever the chunk sizes claim.
        qint64 chunk = 12;
        while (chunk + 8 <= length) {
            unsigned char head[8];
            if (!fileSeek(m_pFile, chunk) || !readExact(m_pFile, head, 8))
                break;
            const uint32_t size = le32(head + 4);
            if (std::memcmp(head, "fmt ", 4) == 0) {
                unsigned char fmt[16];
                // Only the 16 common bytes are read; an extended format chunk is passed over by
                // its size, as each turn seeks to the chunk start anew.
                if (readExact(m_pFile, fmt, sizeof fmt)) {
                    m_uFormatTag = le16(fmt);
                    m_uChannels = le16(fmt + 2);
                    m_uSampleRate = le32(fmt + 4);
                    m_uByteRate = le32(fmt + 8);
                    if (const uint32_t align = le16(fmt + 12))
                        m_uBlockAlign = align;
                    if (const uint32_t bytes = le16(fmt + 14) / 8u)
                        m_uBytesPerSample = bytes;
                }
            } else if (std::memcmp(head, "data", 4) == 0) {
                // The data offset is kept in 32 bits, so a data chunk starting beyond that range
                // is not accepted and the result is NoData.
                if (chunk + 8 <= qint64(std::numeric_limits<uint32_t>::max())) {
                    m_uDataOffset = uint32_t(chunk + 8);
                    dataSize = size;
                    haveData = true;
                    fileSeek(m_pFile, chunk + 8);
                }
                // The walk ends at the data chunk, so the format must come before it; otherwise
                // the format fields keep their earlier values.
                break;
            }
            // Chunks are padded to an even length: one of size 5 at offset 36 is followed by the
            // next at 36 + 8 + 5 + 1 = 50.
            chunk += 8 + qint64(size) + (size & 1u);
        }
        result = haveData ? Ok : NoData;
    }

    // The frame count covers at most the bytes that follow the data offset;
    // an unknown size (all bits set) means "up to the end of the file".
    const qint64 available = haveData ? std::max<qint64>(length - m_uDataOffset, 0) : 0;
    qint64 dataBytes = dataSize;
    // With 1000 bytes after the offset and a claimed 4000, 1000 are counted; at a block alignment
    // of 4 that makes 250 frames. Without a data chunk the count is 0.
    if (dataSize == kUnknownSize || dataBytes > available)
        dataBytes = available;
    const qint64 frames = dataBytes / m_uBlockAlign;
    m_uFrames = uint32_t(std::min<qint64>(frames, std::numeric_limits<uint32_t>::max()));
    m_uSamples = uint32_t(std::min<qint64>(qint64(m_uChannels) * m_uFrames, std::numeric_limits<uint32_t>::max()));

    // A fresh file stays at the first data byte, where the walk left it; a later call returns to
    // where the caller was.
    if (remembered != 0)
        fileSeek(m_pFile, std::max<qint64>(remembered, 0));
    return result;
}

void WAVFile::writeHeader()
{
    if (!m_pFile)
        return;
    const qint64 remembered = filePos(m_pFile);

    // The setters leave the derived fields alone, so they are recomputed here: 2 bytes by 2
    // channels give 4, and at 48000 Hz a byte rate of 192000.
    m_uBlockAlign = m_uBytesPerSample * m_uChannels;
    m_uByteRate = m_uBlockAlign * m_uSampleRate;
    uint32_t riffSize;
    if (m_uFileLength <= 8)
        riffSize = 8;
    else if (m_uFileLength >= kRiffSizeLimit)
        riffSize = 0;
    else
        riffSize = m_uFileLength - 8;

    unsigned char h[kHeaderSize];
    std::memcpy(h, "RIFF", 4);
    put32(h + 4, riffSize);
    std::memcpy(h + 8, "WAVE", 4);
    std::memcpy(h + 12, "fmt ", 4);
    put32(h + 16, 16);
    put16(h + 20, m_uFormatTag);
    put16(h + 22, m_uChannels);
    put32(h + 24, m_uSampleRate);
    put32(h + 28, m_uByteRate);
    put16(h + 32, m_uBlockAlign);
    put16(h + 34, m_uBytesPerSample * 8);
    std::memcpy(h + 36, "data", 4);
    put32(h + 40, m_uFrames * m_uBlockAlign);

    fileSeek(m_pFile, 0);
    std::fwrite(h, 1, sizeof h, m_pFile);
    m_uDataOffset = kHeaderSize;
    // Never leaves the position inside the header, so samples written next start at byte 44 or
    // later.
    fileSeek(m_pFile, std::max<qint64>(remembered, kHeaderSize));
}

// Guards the conversions: widths outside 1 to 4 bytes are refused, which also keeps readSample()
// within its 4-byte buffer.
bool WAVFile::canConvert() const
{
    switch (m_uBytesPerSample) {
    case 1:
    case 2:
    case 3:
        return true;
    case 4:
        return m_uFormatTag == PcmInteger || m_uFormatTag == IeeeFloat;
    default:
        return false;
    }
}

void WAVFile::ensureBuffer(size_t bytes)
{
    if (bytes > m_buffer.size()) {
        m_buffer.resize(bytes);
        m_iBufferCapacity = int(std::min<size_t>(bytes, size_t(std::numeric_limits<int>::max())));
    }
}

int WAVFile::readFloat(float *buffer, int count)
{
    if (!m_pFile || count < 0 || !canConvert())
        return 0;
    const size_t bytes = size_t(count) * m_uBytesPerSample;
    // On a little-endian host the file's floats already have the layout in memory and need no
    // conversion buffer.
    const bool direct = m_uBytesPerSample == 4 && m_uFormatTag == IeeeFloat && Q_BYTE_ORDER == Q_LITTLE_ENDIAN;
    // Go by the return value: on a short read part of the buffer may already be filled although
    // the result is 0.
    if (direct)
        return readExact(m_pFile, buffer, bytes) ? count : 0;

    ensureBuffer(bytes);
    if (!readExact(m_pFile, m_buffer.data(), bytes))
        return 0;
    const unsigned char *p = m_buffer.data();
    for (int i = 0; i < count; ++i, p += m_uBytesPerSample)
        buffer[i] = decode(p, m_uBytesPerSample, m_uFormatTag);
    return count;
}

int WAVFile::writeFloat(const float *buffer, int count)
{
    if (!m_pFile || count <= 0 || !canConvert())
        return 0;
    // Keeps the byte count within int; at 4 bytes a sample the largest count is 536870911.
    if (size_t(count) > size_t(std::numeric_limits<int>::max()) / m_uBytesPerSample)
        return 0;
    const int bytes = count * int(m_uBytesPerSample);
    if (m_uBytesPerSample == 4 && m_uFormatTag == IeeeFloat && Q_BYTE_ORDER == Q_LITTLE_ENDIAN)
        return writeBytes(buffer, bytes);

    ensureBuffer(size_t(bytes));
    unsigned char *p = m_buffer.data();
    for (int i = 0; i < count; ++i, p += m_uBytesPerSample)
        encode(buffer[i], p, m_uBytesPerSample, m_uFormatTag);
    return writeBytes(m_buffer.data(), bytes);
}

int WAVFile::writeBytes(const void *bytes, int length)
{
    if (!m_pFile || length <= 0)
        return 0;
    const size_t written = std::fwrite(bytes, 1, size_t(length), m_pFile);
    const qint64 pos = filePos(m_pFile);
    // The length is the position after the write, so it includes the header when that was written
    // first.
    m_uFileLength = uint32_t(std::clamp<qint64>(pos, 0, std::numeric_limits<uint32_t>::max()));
    if (m_uBytesPerSample > 0)
        m_uSamples += uint32_t(written / m_uBytesPerSample);
    // 960 bytes of 16-bit stereo add 480 samples, or 240 frames. Dividing the running total lets a
    // frame be split over two calls.
    m_uFrames = m_uChannels > 0 ? m_uSamples / m_uChannels : 0;
    // A partial write returns 0, though its whole samples have been counted above.
    return written == size_t(length) ? length : 0;
}

float WAVFile::readSample()
{
    if (!m_pFile || !canConvert())
        return 0.0f;
    unsigned char p[4];
    if (!readExact(m_pFile, p, m_uBytesPerSample))
        return 0.0f;
    return decode(p, m_uBytesPerSample, m_uFormatTag);
}

// A position that cannot be reached reads as 0, like a failed read.
float WAVFile::readSampleAt(qint64 i)
{
    if (!m_pFile || !fileSeek(m_pFile, qint64(m_uDataOffset) + i * qint64(m_uBlockAlign)))
        return 0.0f;
    // Leaves the position just after the sample read, so readSample() can continue from there.
    return readSample();
}

float WAVFile::readSampleAt(qint64 i, qint64 j)
{
    return readSampleAt(i + j * qint64(m_uChannels));
}

void WAVFile::seekBlock(qint64 i)
{
    // Counts from the data offset, not the file start: with offset 44 and a 4-byte block, block 10
    // is at 84. A failed seek is not reported.
    if (m_pFile)
        fileSeek(m_pFile, qint64(m_uDataOffset) + i * qint64(m_uBlockAlign));
}

void WAVFile::seekBlockRow(qint64 i)
{
    if (m_pFile)
        fileSeek(m_pFile, qint64(m_uDataOffset) + i * qint64(m_uBlockAlign) * qint64(m_uChannels));
}
