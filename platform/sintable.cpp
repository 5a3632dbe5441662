/*
 * Computes one full sine period into the shared table from a static object's constructor, so
 * lookups need no setup call.
 */
#include "platform/sintable.h"

#include <cmath>

qint32 g_iSinTable[65536];

void initSineTable()
{
    for (int i = 0; i < 65536; ++i)
        g_iSinTable[i] = static_cast<qint32>(std::sin(2.0 * M_PI * i / 65536.0) * 32767.0 + 0.5);
}

namespace {
struct SSineTableFiller
{
    SSineTableFiller() { initSineTable(); }
};
const SSineTableFiller s_sineTableFiller;
} // namespace
