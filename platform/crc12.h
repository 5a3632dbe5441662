#pragma once

#include <QtGlobal>

// 12-bit change detector for data files (contest modules, plug-ins, the
// band plan, the country list). Callers keep the value of the last read and
// read the file again only when it differs. It detects accidental change; it
// proves nothing about where a file came from.
//
// Polynomial x^12 + x^11 + x^10 + x^2 + x (0xC06 in the low 12 bits), no
// augmentation, no final XOR. The result is always in 0..0xFFF; an empty
// buffer gives 0. Stateless and thread-safe.
quint16 crc12(const char *pData, quint32 uiLength);
