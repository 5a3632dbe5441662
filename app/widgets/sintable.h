#pragma once

#include <QtGlobal>

// sin(2*pi*i/65536) * 32767 + 0.5, truncated toward zero; filled by static
// initialisation before main runs, never written again. Cosine: index
// (i + 16384) modulo 65536. Read by the tune dialog's tone generator from
// the playback thread; since nobody writes it after start-up, no lock.
extern qint32 g_iSinTable[65536];
