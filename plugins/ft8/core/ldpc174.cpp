/*
 * Encodes 77 message bits into 174-bit codewords and recovers such words from noisy soft values.
 * Both directions share one set of tables, which the constructor copies and turns into a generator
 * matrix and a check-to-bit message map. Belief propagation passes messages between bits and
 * checks until the parity checks and the CRC agree, or gives up. Ordered statistics instead
 * re-encodes from the most reliable positions and searches nearby codewords for the one closest to
 * the soft values. It packs its generator on the first call and refills its pair table on each
 * call with a depth above 0.
 */
#include "plugins/ft8/core/ldpc174.h"

#include "plugins/ft8/core/ft8sort.h"
#include "plugins/ft8/core/ldpctables.h"

#include <cmath>
#include <cstring>

namespace {

constexpr int kCrcPolynomial = 0x2757;

// 77 message bits, most significant first, into 12 bytes with bits 77..95 zero.
void packCrcBytes(const bool *bits, unsigned char bytes[12])
{
    // Bits are only ever set below, so the clearing supplies the 19 zeros after the message: 5 of
    // padding, to 82 bits, and 14 that make room for the check value. Message bit 10 lands in byte
    // 1 under the mask 0x80 >> 2 = 0x20.
    std::memset(bytes, 0, 12);
    for (int i = 0; i < 77; ++i) {
        if (bits[i])
            bytes[i / 8] |= static_cast<unsigned char>(0x80u >> (i % 8));
    }
}

struct CrcTable
{
    uint16_t t[256];
    CrcTable()
    {
        // T[i] = (i x^14) mod P, the register's next 8 outgoing bits folded in.
        for (int i = 0; i < 256; ++i) {
            // Long division, with the x^14 term that the constant leaves out added as 0x4000. For
            // i = 1 the register starts as 0x4000, only b = 14 subtracts, and 0x4000 ^ 0x6757
            // leaves 0x2757.
            uint32_t r = uint32_t(i) << 14;
            for (int b = 21; b >= 14; --b) {
                if (r & (1u << b))
                    r ^= (uint32_t(0x4000 | kCrcPolynomial) << (b - 14));
            }
            t[i] = uint16_t(r & 0x3FFF);
        }
    }
};

const CrcTable &crcTable()
{
    // A local static is filled on the first call, under the language's own locking, so decoders on
    // several threads can share it.
    static const CrcTable table;
    return table;
}

// Bit i sits in word i / 64: codeword bit 91 is bit 27 of word 1.
inline void setBit(uint64_t *v, int i)
{
    v[i >> 6] |= uint64_t(1) << (i & 63);
}
inline bool getBit(const uint64_t *v, int i)
{
    return (v[i >> 6] >> (i & 63)) & 1u;
}
inline void xor3(uint64_t *d, const uint64_t *s)
{
    d[0] ^= s[0];
    d[1] ^= s[1];
    d[2] ^= s[2];
}

// Sum of a[n] over the set bits n of v (174 bits).
inline float weightedSum(const uint64_t *v, const float *a)
{
    float s = 0.0f;
    for (int w = 0; w < 3; ++w) {
        uint64_t x = v[w];
        // Visits the set bits from the lowest up: the count of trailing zeros finds one, x &= x -
        // 1 clears it. Adding in ascending n fixes the rounding of the float sum, on which close
        // comparisons of distances depend.
        while (x) {
            const int b = __builtin_ctzll(x);
            s += a[w * 64 + b];
            x &= x - 1;
        }
    }
    return s;
}

// Bits set in a word, counted in the word itself: without a population
// count instruction in the target, the builtin is a library call.
inline int popcount64(uint64_t x)
{
    // Adds neighbouring counts in ever wider fields: pairs, nibbles, bytes. The multiplication
    // gathers the eight byte counts in the top byte, where the largest sum, 64, still fits.
    x -= (x >> 1) & 0x5555555555555555ull;
    x = (x & 0x3333333333333333ull) + ((x >> 2) & 0x3333333333333333ull);
    x = (x + (x >> 4)) & 0x0F0F0F0F0F0F0F0Full;
    return int((x * 0x0101010101010101ull) >> 56);
}

inline int popcount3(const uint64_t *v)
{
    return popcount64(v[0]) + popcount64(v[1]) + popcount64(v[2]);
}

// Bits 91..91+n-1 of v as an n-bit value, bit 91 most significant.
inline int parityPattern(const uint64_t *v, int n)
{
    int p = 0;
    for (int i = 0; i < n; ++i)
        p = (p << 1) | int(getBit(v, 91 + i));
    return p;
}

} // namespace

int Crc14(const unsigned char *data, unsigned len)
{
    const CrcTable &t = crcTable();
    uint32_t r = 0;
    // The shift pushes register bits 6..13 past bit 13, and the table puts their remainder back.
    // Bits 14 and 15 may hold leftovers between steps; the index skips them and the final mask
    // drops them.
    for (unsigned i = 0; i < len; ++i)
        r = (((r << 8) | data[i]) ^ t.t[(r >> 6) & 0xFF]) & 0xFFFF;
    return int(r & 0x3FFF);
}

int MessageCrc14(const bool *message77)
{
    unsigned char bytes[12];
    packCrcBytes(message77, bytes);
    return Crc14(bytes, 12);
}

int CheckCrc14Flag(const bool *bits, int *mismatch)
{
    const int crc = MessageCrc14(bits);
    int received = 0;
    for (int i = 77; i < 91; ++i)
        received = (received << 1) | (bits[i] ? 1 : 0);
    *mismatch = crc != received ? 1 : 0;
    return crc;
}

bool CheckCrc14(const bool *bits)
{
    int mismatch = 0;
    CheckCrc14Flag(bits, &mismatch);
    return mismatch == 0;
}

float PiecewiseAtanh(float x)
{
    // Neighbouring segments nearly meet: at 0.664 both give 0.8, at 0.9217 both about 1.6, at
    // 0.9951 about 3.0 and 3.1, and at 0.9998 the last slope reaches the clamp of 7. A NaN fails
    // each comparison and comes out as +7.
    const float a = std::fabs(x);
    const float s = x < 0.0f ? -1.0f : 1.0f;
    if (double(a) <= 0.664)
        return x / 0.83f;
    if (a <= 0.9217f)
        return s * (a - 0.4064f) / 0.322f;
    if (a <= 0.9951f)
        return s * (a - 0.8378f) / 0.0524f;
    if (a <= 0.9998f)
        return s * (a - 0.9914f) / 0.0012f;
    return s * 7.0f;
}

Ldpc174Decoder::Ldpc174Decoder()
{
    for (int r = 0; r < kM; ++r) {
        m_apszGeneratorRows[r] = kLdpcGeneratorHex[r];
        m_anCheckWeight[r] = kLdpcCheckWeight[r];
        for (int i = 0; i < 7; ++i)
            m_anCheckBits[r][i] = kLdpcCheckBits[r][i];
    }
    for (int n = 0; n < kN; ++n) {
        for (int k = 0; k < 3; ++k)
            m_anBitChecks[n][k] = kLdpcBitChecks[n][k];
    }
    for (int j = 0; j < kM; ++j) {
        // Inverse lookup for belief propagation: if entry i of check j is bit n, and j is the
        // third check in bit n's list, the slot is 2, so tov[n][2] is the message from check j. An
        // empty entry keeps 0 and is not read, since decoding stops at the check's weight.
        for (int i = 0; i < 7; ++i) {
            m_anCheckSlot[j][i] = 0;
            const int n = m_anCheckBits[j][i] - 1;
            if (n < 0)
                continue;
            for (int k = 0; k < 3; ++k) {
                if (m_anBitChecks[n][k] - 1 == j)
                    m_anCheckSlot[j][i] = int8_t(k);
            }
        }
    }
    // Reads m_apszGeneratorRows, so it has to follow the loop that fills them.
    BuildGenerator();
    // The OSD's packed generator derives from m_aGeneratorBits. Code that changes those bits must
    // set this flag again, or the OSD goes on with the old matrix.
    m_bOsdToBuild = true;
}

Ldpc174Decoder::~Ldpc174Decoder() = default;

void Ldpc174Decoder::BuildGenerator()
{
    for (int r = 0; r < kM; ++r) {
        const char *hex = m_apszGeneratorRows[r];
        for (int d = 0; d < 23; ++d) {
            const char ch = hex[d];
            const int v = ch >= 'A' ? ch - 'A' + 10 : (ch >= 'a' ? ch - 'a' + 10 : ch - '0');
            for (int b = 0; b < 4; ++b) {
                const int c = 4 * d + b;
                // The 23 digits carry 92 bits, and the last one, c = 91, has no column. A digit 5
                // (binary 0101) at d = 2 sets columns 9 and 11.
                if (c < kK)
                    m_aGeneratorBits[c][r] = (v >> (3 - b)) & 1;
            }
        }
    }
}

void Ldpc174Decoder::Encode(const bool *message77, bool *codeword174) const
{
    for (int i = 0; i < 77; ++i)
        codeword174[i] = message77[i];
    const int crc = MessageCrc14(message77);
    for (int i = 0; i < 14; ++i)
        codeword174[77 + i] = (crc >> (13 - i)) & 1;
    for (int r = 0; r < kM; ++r) {
        int sum = 0;
        // Parity bit r is the xor of the message and CRC bits that row r selects, so the CRC must
        // already be in codeword174.
        for (int c = 0; c < kK; ++c)
            sum ^= codeword174[c] & m_aGeneratorBits[c][r];
        codeword174[kK + r] = sum & 1;
    }
}

int Ldpc174Decoder::CountParityErrors(const bool *hard) const
{
    int errors = 0;
    for (int j = 0; j < kM; ++j) {
        // The loop stops at the check's weight because a six-bit check has 0 as its seventh entry,
        // and 0 - 1 would index before the array.
        int parity = 0;
        for (int i = 0; i < m_anCheckWeight[j]; ++i)
            parity ^= hard[m_anCheckBits[j][i] - 1];
        errors += parity;
    }
    return errors;
}

bool Ldpc174Decoder::DecodeBeliefPropagation(const float *llr, const bool *apmask, bool *message77, bool *codeword174,
                                             int *hardErrors, int *iteration)
{
    float tov[kN][3];
    float toc[kM][7];
    float tanhs[kM][7];
    float zn[kN];
    bool c[kN];
    std::memset(tov, 0, sizeof(tov));
    for (int j = 0; j < kM; ++j) {
        for (int i = 0; i < 7; ++i) {
            const int n = m_anCheckBits[j][i] - 1;
            toc[j][i] = n >= 0 ? llr[n] : 0.0f;
        }
    }
    int lastChecks = 0;
    int stall = 0;
    // The bound is inclusive, so the default of 35 allows 36 tests. The first sees the plain LLR
    // signs, as the messages start at 0.
    for (int it = 0; it <= m_nMaxIteration; ++it) {
        *iteration = it;
        for (int n = 0; n < kN; ++n) {
            // A masked bit keeps its input value whatever the checks say; the others add the
            // messages of their three checks.
            zn[n] = apmask[n] ? llr[n] : llr[n] + tov[n][0] + tov[n][1] + tov[n][2];
            c[n] = zn[n] > 0.0f;
        }
        const int ncheck = CountParityErrors(c);
        if (ncheck == 0 && CheckCrc14(c)) {
            for (int i = 0; i < 77; ++i)
                message77[i] = c[i];
            int errors = 0;
            for (int n = 0; n < kN; ++n) {
                codeword174[n] = c[n];
                if ((2 * int(c[n]) - 1) * llr[n] < 0.0f)
                    ++errors;
            }
            *hardErrors = errors;
            return true;
        }
        // A failed CRC with all checks satisfied keeps iterating: the stall
        // test below never fires with ncheck 0.
        if (it > 0) {
            // stall counts iterations in a row without a drop in failing checks. Giving up needs a
            // stall of 5, iteration 10 or later and more than 15 failing checks together, so a
            // word close to a codeword may use the full limit.
            if (ncheck < lastChecks)
                stall = 0;
            else
                ++stall;
            if (stall >= 5 && it >= 10 && ncheck > 15)
                break;
        }
        lastChecks = ncheck;

        for (int j = 0; j < kM; ++j) {
            for (int i = 0; i < m_anCheckWeight[j]; ++i) {
                const int n = m_anCheckBits[j][i] - 1;
                // A bit tells a check what it believes without that check's own last message;
                // otherwise the check would hear its own opinion back.
                toc[j][i] = zn[n] - tov[n][m_anCheckSlot[j][i]];
                tanhs[j][i] = std::tanh(-toc[j][i] / 2.0f);
            }
        }
        for (int n = 0; n < kN; ++n) {
            for (int k = 0; k < 3; ++k) {
                const int j = m_anBitChecks[n][k] - 1;
                // The signs are turned because a positive value means 1. In a six-bit check whose
                // other five bits favour 1, five negative tanh values give a negative p, so the
                // message is positive and pushes bit n to 1, which makes the parity even. The
                // clamp in PiecewiseAtanh limits a message to +-14.
                float p = 1.0f;
                for (int i = 0; i < m_anCheckWeight[j]; ++i) {
                    if (m_anCheckBits[j][i] - 1 != n)
                        p *= tanhs[j][i];
                }
                tov[n][k] = 2.0f * PiecewiseAtanh(-p);
            }
        }
    }
    *hardErrors = -1;
    return false;
}

void Ldpc174Decoder::DecodeOrderedStatistics(const float *llr, const bool *apmask, int depth, bool *message77,
                                             bool *codeword174, int *hardErrors, float *distance)
{
    // The generator is held column-wise as 174-bit sets, so encoding a test
    // message is a few xors and the elimination's column operations are
    // three-word xors.
    if (m_bOsdToBuild) {
        std::memset(m_aOsdColumns, 0, sizeof(m_aOsdColumns));
        for (int l = 0; l < kK; ++l) {
            setBit(m_aOsdColumns[l], l);
            for (int r = 0; r < kM; ++r) {
                if (m_aGeneratorBits[l][r])
                    setBit(m_aOsdColumns[l], kK + r);
            }
        }
        // The same bits by codeword row: bit l of row n is bit n of column l.
        std::memset(m_aOsdRows, 0, sizeof(m_aOsdRows));
        for (int l = 0; l < kK; ++l) {
            for (int n = 0; n < kN; ++n) {
                if (getBit(m_aOsdColumns[l], n))
                    setBit(m_aOsdRows[n], l);
            }
        }
        m_bOsdToBuild = false;
    }

    float absLlr[kN];
    for (int n = 0; n < kN; ++n)
        absLlr[n] = std::fabs(llr[n]);
    int ascending[kN];
    SelectionArgSort(absLlr, kN, ascending);
    // Most reliable first. Equal magnitudes come out in the reverse of their sorted order, and so
    // influence which positions form the basis.
    int order[kN];
    for (int i = 0; i < kN; ++i)
        order[i] = ascending[kN - 1 - i];

    // Working generator G': row i is OSD generator row order[i].
    uint64_t g[kK][3];
    // Transposes while permuting: a set bit l in the row of position i becomes bit i of column
    // g[l]. Two words per row suffice for 91 columns.
    std::memset(g, 0, sizeof(g));
    for (int i = 0; i < kN; ++i) {
        const uint64_t *row = m_aOsdRows[order[i]];
        for (int w = 0; w < 2; ++w) {
            for (uint64_t x = row[w]; x; x &= x - 1)
                setBit(g[w * 64 + __builtin_ctzll(x)], i);
        }
    }

    // Gaussian elimination by column operations; pivots among the 111 most
    // reliable rows.
    for (int d = 0; d < kK; ++d) {
        // Column d needs a 1 in row d. Rows before d already serve earlier columns, so the search
        // starts at d, and it may bring in one of the 20 positions after the basis. With no hit
        // the column stays as it is.
        int pivot = -1;
        for (int r = d; r < kK + 20 && r < kN; ++r) {
            if (getBit(g[d], r)) {
                pivot = r;
                break;
            }
        }
        if (pivot < 0)
            continue;
        if (pivot != d) {
            for (int l = 0; l < kK; ++l) {
                // Swaps rows d and pivot without a branch: where the two bits differ both flip,
                // where they agree neither does. order is swapped along with them, so that row i
                // of g still stands for codeword bit order[i].
                const uint64_t differ = uint64_t(getBit(g[l], d) != getBit(g[l], pivot));
                g[l][d >> 6] ^= differ << (d & 63);
                g[l][pivot >> 6] ^= differ << (pivot & 63);
            }
            const int t = order[d];
            order[d] = order[pivot];
            order[pivot] = t;
        }
        // Leaves column d as the only one with a 1 in row d. Adding one column to another changes
        // the basis, not the set of codewords.
        for (int l = 0; l < kK; ++l) {
            if (l != d && getBit(g[l], d))
                xor3(g[l], g[d]);
        }
    }

    uint64_t hdec[3] = {0, 0, 0};
    float a[kN];
    bool mask[kN];
    for (int i = 0; i < kN; ++i) {
        const int n = order[i];
        // A zero LLR counts as 1 here but as 0 in belief propagation. Its weight is 0, so it
        // cannot change the distance, though it can add to nhard.
        if (llr[n] >= 0.0f)
            setBit(hdec, i);
        a[i] = absLlr[n];
        mask[i] = apmask[n];
    }

    // Order 0: encode the hard decisions of the most reliable basis.
    uint64_t c0[3] = {0, 0, 0};
    // When a pivot was found for each column, the first 91 rows of g are an identity, so c0
    // repeats hdec there and differs from it in later rows alone.
    for (int l = 0; l < kK; ++l) {
        if (getBit(hdec, l))
            xor3(c0, g[l]);
    }
    uint64_t best[3] = {c0[0], c0[1], c0[2]};
    uint64_t diff[3] = {c0[0] ^ hdec[0], c0[1] ^ hdec[1], c0[2] ^ hdec[2]};
    float dist = weightedSum(diff, a);
    int nhard = popcount3(diff);

    if (depth > 0) {
        constexpr int nt = 40;
        constexpr int theta = 12;
        constexpr int tau = 14;
        // Rows 91..91+nt-1 of a codeword set.
        uint64_t ntMask[3] = {0, 0, 0};
        for (int i = 0; i < nt; ++i)
            setBit(ntMask, kK + i);

        auto consider = [&](const uint64_t *ce) {
            const uint64_t df[3] = {ce[0] ^ hdec[0], ce[1] ^ hdec[1], ce[2] ^ hdec[2]};
            const float dd = weightedSum(df, a);
            // Strictly less: of equally distant codewords the first one tried stays, so the order
            // of the searches is part of the result.
            if (dd < dist) {
                dist = dd;
                best[0] = ce[0];
                best[1] = ce[1];
                best[2] = ce[2];
                nhard = popcount3(df);
            }
        };

        // Rule 1: every single flip and every pair, screened by the weight of
        // the remaining error pattern on the first nt parity bits.
        for (int p = kK - 1; p >= 0; --p) {
            if (mask[p])
                continue;
            uint64_t ep[3] = {c0[0] ^ g[p][0], c0[1] ^ g[p][1], c0[2] ^ g[p][2]};
            uint64_t e[3] = {ep[0] ^ hdec[0], ep[1] ^ hdec[1], ep[2] ^ hdec[2]};
            // q = p stands for the single flip, and counting down from there meets each pair once.
            // Flipping a basis bit is an xor with its column.
            for (int q = p; q >= 0; --q) {
                if (mask[q])
                    continue;
                int weight;
                uint64_t ce[3];
                if (q == p) {
                    const uint64_t m[3] = {e[0] & ntMask[0], e[1] & ntMask[1], e[2] & ntMask[2]};
                    weight = popcount3(m) + 1;
                    ce[0] = ep[0];
                    ce[1] = ep[1];
                    ce[2] = ep[2];
                } else {
                    const uint64_t m[3] = {(e[0] ^ g[q][0]) & ntMask[0], (e[1] ^ g[q][1]) & ntMask[1],
                                           (e[2] ^ g[q][2]) & ntMask[2]};
                    weight = popcount3(m) + 2;
                    ce[0] = ep[0] ^ g[q][0];
                    ce[1] = ep[1] ^ g[q][1];
                    ce[2] = ep[2] ^ g[q][2];
                }
                // The flips count towards the limit of 12, so a single may leave at most 11
                // mismatches in the 40 screened rows and a pair at most 10.
                if (weight <= theta)
                    consider(ce);
            }
        }

        // Rule 2: triples {p, i1, i2} whose pair cancels the first tau
        // parity bits of the single flip's error pattern (up to one bit).
        // A pair's pattern is the xor of its rows' patterns.
        int rowPattern[kK];
        for (int l = 0; l < kK; ++l)
            rowPattern[l] = parityPattern(g[l], tau);
        // Bytes of 0xFF make each 32-bit entry -1, the end mark of a chain. m_anPairNext needs no
        // clearing, since an entry is set when its pair is stored.
        std::memset(m_anPairHead, -1, sizeof(m_anPairHead));
        std::memset(m_anPairTail, -1, sizeof(m_anPairTail));
        m_nPairCount = 0;
        for (int i1 = kK - 1; i1 >= 0; --i1) {
            for (int i2 = i1 - 1; i2 >= 0; --i2) {
                const int key = rowPattern[i1] ^ rowPattern[i2];
                const int idx = m_nPairCount++;
                m_anPairFirst[idx] = int16_t(i1);
                m_anPairSecond[idx] = int16_t(i2);
                m_anPairNext[idx] = -1;
                // Appending at the tail keeps a chain in storage order, larger i1 first. Inserting
                // at the head would reverse the walk below and could change which of two equally
                // distant codewords wins.
                if (m_anPairTail[key] < 0)
                    m_anPairHead[key] = idx;
                else
                    m_anPairNext[m_anPairTail[key]] = idx;
                m_anPairTail[key] = idx;
            }
        }
        for (int p = kK - 1; p >= 0; --p) {
            if (mask[p])
                continue;
            const uint64_t ep[3] = {c0[0] ^ g[p][0], c0[1] ^ g[p][1], c0[2] ^ g[p][2]};
            const uint64_t e[3] = {ep[0] ^ hdec[0], ep[1] ^ hdec[1], ep[2] ^ hdec[2]};
            const int base = parityPattern(e, tau);
            for (int u = 0; u <= tau; ++u) {
                // u = 0 asks for an exact match, and each other u flips one key bit. With base 5
                // and u = 3 the key is 5 ^ 4 = 1, and a pair of pattern 1 leaves one mismatch in
                // the 14 rows.
                const int key = u == 0 ? base : base ^ (1 << (u - 1));
                for (int idx = m_anPairHead[key]; idx >= 0; idx = m_anPairNext[idx]) {
                    const int i1 = m_anPairFirst[idx];
                    const int i2 = m_anPairSecond[idx];
                    if (i1 == p || i2 == p || mask[i1] || mask[i2])
                        break;
                    const uint64_t ce[3] = {ep[0] ^ g[i1][0] ^ g[i2][0], ep[1] ^ g[i1][1] ^ g[i2][1],
                                            ep[2] ^ g[i1][2] ^ g[i2][2]};
                    consider(ce);
                }
            }
        }
    }

    // Undoes the reliability order: position i of the set is codeword bit order[i].
    for (int i = 0; i < kN; ++i)
        codeword174[order[i]] = getBit(best, i);
    for (int i = 0; i < 77; ++i)
        message77[i] = codeword174[i];
    *distance = dist;
    int mismatch = 0;
    CheckCrc14Flag(codeword174, &mismatch);
    // The sign reports the failed CRC, so a failure without mismatches needs -1, as -0 would read
    // as a success.
    if (mismatch)
        *hardErrors = nhard > 0 ? -nhard : -1;
    else
        *hardErrors = nhard;
}
