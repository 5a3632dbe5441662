#pragma once

#include <QtGlobal>

// sin(2*pi*i/65536) * 32767 + 0.5, truncated toward zero, so entry 16384 is
// 32767 and entry 49152 is -32766. Cosine: index (i + 16384) modulo 65536.
// Every module that links platform holds its own copy, filled by a static
// object when the module is loaded, before any mode object exists, and never
// written again; the sample threads read it without a lock.
extern qint32 g_iSinTable[65536];

// Fills g_iSinTable; idempotent (the static object has already run it).
void initSineTable();
