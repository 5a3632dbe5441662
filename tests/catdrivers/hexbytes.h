#pragma once

// Bytes as the driver tests write them: hexadecimal pairs, blanks between
// them allowed ("2A 41 00 D6 C0 90 0D").

#include <QByteArray>
#include <QList>

#include <initializer_list>

inline QByteArray hex(const char *psz)
{
    return QByteArray::fromHex(QByteArray(psz).replace(' ', ""));
}

// One frame a text, in order.
inline QList<QByteArray> frames(std::initializer_list<const char *> list)
{
    QList<QByteArray> out;
    for (const char *psz : list)
        out << hex(psz);
    return out;
}
