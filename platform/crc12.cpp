/*
 * Computes a 12-bit remainder over a byte buffer with one table lookup per byte; the table is
 * built and spot-checked at compile time.
 */
#include "platform/crc12.h"

#include <array>

namespace {

// Remainder table: entry i is i(x) * x^12 mod P(x), built once at compile time.
constexpr std::array<quint16, 256> makeCrc12Table()
{
    std::array<quint16, 256> table {};
    for (unsigned i = 0; i < 256; ++i) {
        unsigned r = i << 4;
        for (int bit = 0; bit < 8; ++bit) {
            if (r & 0x800u)
                r = ((r << 1) ^ 0xC06u) & 0xFFFFu;
            else
                r = (r << 1) & 0xFFFFu;
        }
        table[i] = static_cast<quint16>(r);
    }
    return table;
}

constexpr std::array<quint16, 256> kCrc12Table = makeCrc12Table();

static_assert(kCrc12Table[1] == 0x1C06 && kCrc12Table[7] == 0x4018, "CRC-12 table");

} // namespace

quint16 crc12(const char *pData, quint32 uiLength)
{
    quint16 h = 0;
    if (!pData)
        return 0;
    const auto *p = reinterpret_cast<const unsigned char *>(pData);
    for (quint32 n = 0; n < uiLength; ++n) {
        const unsigned i = (h >> 4) & 0xFFu;
        // The top 8 of the 12 register bits pick the entry that folds them back in; bits above the
        // twelfth are dropped by the masks. For the bytes 0x10 0x00, h is 0x10, then entry 1 gives
        // 0x1000 ^ 0x1C06 = 0xC06.
        h = static_cast<quint16>(((h << 8) | p[n]) ^ kCrc12Table[i]);
    }
    return h & 0xFFF;
}
