#pragma once

// Small builders for hand-made RIFF/WAVE fixtures.

#include <QByteArray>
#include <QFile>
#include <QString>

#include <cstdint>

namespace wavfix {

inline QByteArray le16(uint32_t v)
{
    QByteArray b(2, '\0');
    b[0] = char(v & 0xff);
    b[1] = char((v >> 8) & 0xff);
    return b;
}

inline QByteArray le32(uint32_t v)
{
    QByteArray b(4, '\0');
    for (int i = 0; i < 4; ++i)
        b[i] = char((v >> (8 * i)) & 0xff);
    return b;
}

inline uint32_t readLe32(const QByteArray &b, int at)
{
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i)
        v = (v << 8) | uchar(b.at(at + i));
    return v;
}

inline uint32_t readLe16(const QByteArray &b, int at)
{
    return uint32_t(uchar(b.at(at))) | (uint32_t(uchar(b.at(at + 1))) << 8);
}

// A chunk with an explicit size field (which may lie) and its body; an odd
// body gets its pad byte unless pad is false.
inline QByteArray chunk(const char *id, const QByteArray &body, int64_t sizeField = -1, bool pad = true)
{
    QByteArray c(id, 4);
    c += le32(sizeField < 0 ? uint32_t(body.size()) : uint32_t(sizeField));
    c += body;
    if (pad && (body.size() & 1))
        c += '\0';
    return c;
}

inline QByteArray fmtBody(uint32_t tag, uint32_t channels, uint32_t rate, uint32_t bits, int64_t blockAlign = -1)
{
    const uint32_t align = blockAlign < 0 ? channels * (bits / 8) : uint32_t(blockAlign);
    return le16(tag) + le16(channels) + le32(rate) + le32(rate * align) + le16(align) + le16(bits);
}

// "RIFF" size "WAVE" followed by the chunks; the RIFF size is the true one
// unless given.
inline QByteArray riff(const QByteArray &chunks, int64_t riffSize = -1)
{
    return QByteArray("RIFF") + le32(riffSize < 0 ? uint32_t(chunks.size() + 4) : uint32_t(riffSize))
           + QByteArray("WAVE") + chunks;
}

inline bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

inline QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace wavfix
