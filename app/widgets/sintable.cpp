/*
 * Fills the sine table from the constructor of a file-local object.
 */
#include "app/widgets/sintable.h"

#include <cmath>

qint32 g_iSinTable[65536];

namespace {
struct initSineTable
{
    initSineTable()
    {
        // Index 16384 gives 32767.5, stored as 32767; index 49152 gives -32766.5, stored as
        // -32766.
        for (int i = 0; i < 65536; ++i)
            g_iSinTable[i] = static_cast<qint32>(std::sin(2.0 * M_PI * i / 65536.0) * 32767.0 + 0.5);
    }
};
const initSineTable s_initSineTable;
} // namespace
