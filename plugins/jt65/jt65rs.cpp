/*
 * Builds Reed-Solomon codecs on log and antilog tables, computes parity for JT65 messages and
 * corrects received words. A codec from rsCreate serves rsEncode and rsDecode until rsFree;
 * encodeDataSymbols and decodeChannelSymbols build and free one per call, so they share no state.
 * Those two also translate between channel order and the codec's highest-order-first order.
 * Interleaving is a separate step, applied after encoding and undone before decoding.
 */
#include "plugins/jt65/jt65rs.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace jt65 {

namespace {
constexpr int kMaxRoots = 64; // stack arrays of the decoder (JT65 uses 51)
} // namespace

int rsModNN(const RsCodec *rs, int x)
{
    // Since 2^m equals 1 modulo n, the high bits can be added to the low ones instead of dividing:
    // for n = 63, 200 becomes 137, then 2 + 9 = 11. Negative values pass unchanged, so callers add
    // n before they subtract.
    while (x >= rs->n) {
        x -= rs->n;
        x = (x >> rs->symbolSize) + (x & rs->n);
    }
    return x;
}

void rsFree(RsCodec *rs)
{
    // A partly built codec is accepted too, because its table pointers start as null.
    if (!rs)
        return;
    delete[] rs->alphaTo;
    delete[] rs->indexOf;
    delete[] rs->genPoly;
    delete rs;
}

RsCodec *rsCreate(int symbolSize, int fieldPoly, int firstRoot, int primitiveStep, int rootCount, int pad)
{
    if (symbolSize < 0 || symbolSize > 32)
        return nullptr;
    // Field sizes beyond an int's range cannot be tabulated.
    if (symbolSize > 24)
        return nullptr;
    const int size = 1 << symbolSize;
    if (firstRoot < 0 || firstRoot >= size)
        return nullptr;
    if (primitiveStep <= 0 || primitiveStep >= size)
        return nullptr;
    if (rootCount < 0 || rootCount >= size)
        return nullptr;
    // At least one data symbol must remain: with 63 symbols and 51 roots, pad may be at most 11.
    if (pad < 0 || pad >= size - 1 - rootCount)
        return nullptr;
    // rsDecode sizes its stack arrays by this limit.
    if (rootCount > kMaxRoots)
        return nullptr;

    RsCodec *rs = new (std::nothrow) RsCodec;
    if (!rs)
        return nullptr;
    rs->symbolSize = symbolSize;
    rs->n = size - 1;
    rs->pad = pad;
    rs->alphaTo = new (std::nothrow) int[rs->n + 1];
    rs->indexOf = new (std::nothrow) int[rs->n + 1];
    rs->genPoly = new (std::nothrow) int[rootCount + 1];
    if (!rs->alphaTo || !rs->indexOf || !rs->genPoly) {
        rsFree(rs);
        return nullptr;
    }
    // Real logs run from 0 to n - 1, which leaves n free as the mark. It must be tested before
    // reduction, since rsModNN would turn it into 0, the log of 1.
    const int a0 = rs->n; // log of zero
    rs->indexOf[0] = a0;
    rs->alphaTo[a0] = 0;
    int sr = 1;
    for (int i = 0; i < rs->n; ++i) {
        rs->indexOf[sr] = i;
        rs->alphaTo[i] = sr;
        // Shifting multiplies by alpha, and an overflow into bit m is folded back by the
        // polynomial: with m = 6 and 0x43, 32 becomes 64, then 3.
        sr <<= 1;
        if (sr & size)
            sr ^= fieldPoly;
        sr &= rs->n;
    }
    if (sr != 1) { // not primitive
        rsFree(rs);
        return nullptr;
    }
    rs->firstRoot = firstRoot;
    rs->primStep = primitiveStep;
    rs->rootCount = rootCount;
    // Finds the inverse of primitiveStep modulo n: for n = 63 and step 5, 190 is the first
    // multiple reached, giving 38.
    int iprim = 1;
    while (iprim % primitiveStep != 0)
        iprim += rs->n;
    rs->primInverse = iprim / primitiveStep;

    int *g = rs->genPoly;
    g[0] = 1;
    // Each round multiplies the generator by (x + alpha^root).
    for (int i = 0, root = firstRoot * primitiveStep; i < rootCount; ++i, root += primitiveStep) {
        g[i + 1] = 1;
        // Going downwards keeps g[j - 1] at its value from the previous round.
        for (int j = i; j > 0; --j) {
            if (g[j] != 0)
                g[j] = g[j - 1] ^ rs->alphaTo[rsModNN(rs, rs->indexOf[g[j]] + root)];
            else
                g[j] = g[j - 1];
        }
        // g[0] is a product of nonzero roots, so its log always exists.
        g[0] = rs->alphaTo[rsModNN(rs, rs->indexOf[g[0]] + root)];
    }
    for (int i = 0; i <= rootCount; ++i)
        g[i] = rs->indexOf[g[i]];
    return rs;
}

void rsEncode(const RsCodec *rs, const int *data, int *parity)
{
    const int nroots = rs->rootCount;
    const int a0 = rs->n;
    std::fill(parity, parity + nroots, 0);
    // Without this return the memmove below would get a negative length.
    if (nroots == 0)
        return;
    const int k = rs->n - nroots - rs->pad;
    for (int i = 0; i < k; ++i) {
        // parity is the remainder of a polynomial division, held as a shift register whose leading
        // term meets the next data symbol.
        const int feedback = rs->indexOf[data[i] ^ parity[0]];
        if (feedback != a0)
            for (int j = 1; j < nroots; ++j)
                parity[j] ^= rs->alphaTo[rsModNN(rs, feedback + rs->genPoly[nroots - j])];
        std::memmove(parity, parity + 1, sizeof(int) * size_t(nroots - 1));
        parity[nroots - 1] = feedback != a0 ? rs->alphaTo[rsModNN(rs, feedback + rs->genPoly[0])] : 0;
    }
}

int rsDecode(const RsCodec *rs, int *word, int *erasurePositions, int erasureCount)
{
    const int nn = rs->n;
    const int a0 = nn;
    const int nroots = rs->rootCount;
    const int *alphaTo = rs->alphaTo;
    const int *indexOf = rs->indexOf;
    auto modnn = [rs](int x) { return rsModNN(rs, x); };

    int lambda[kMaxRoots + 1], s[kMaxRoots], b[kMaxRoots + 1], t[kMaxRoots + 1];
    int omega[kMaxRoots + 1], root[kMaxRoots], reg[kMaxRoots + 1], loc[kMaxRoots];
    int count = 0;
    // The bound also keeps the erasure locator, of degree erasureCount, inside lambda.
    if (erasureCount < 0 || erasureCount > nroots)
        return -1;

    // Syndromes: the word evaluated at the generator's roots.
    for (int i = 0; i < nroots; ++i)
        s[i] = word[0];
    // Horner's rule, highest order first; a zero sum has no log and simply takes the next symbol.
    for (int j = 1; j < nn - rs->pad; ++j)
        for (int i = 0; i < nroots; ++i)
            s[i] = s[i] == 0 ? word[j] : word[j] ^ alphaTo[modnn(indexOf[s[i]] + (rs->firstRoot + i) * rs->primStep)];
    int synError = 0;
    for (int i = 0; i < nroots; ++i) {
        // Collected before the conversion, because a zero syndrome turns into n.
        synError |= s[i];
        s[i] = indexOf[s[i]];
    }
    if (!synError)
        return 0;

    std::fill(lambda, lambda + nroots + 1, 0);
    lambda[0] = 1;
    if (erasureCount > 0) {
        lambda[1] = alphaTo[modnn(rs->primStep * (nn - 1 - erasurePositions[0]))];
        for (int i = 1; i < erasureCount; ++i) {
            const int u = modnn(rs->primStep * (nn - 1 - erasurePositions[i]));
            for (int j = i + 1; j > 0; --j) {
                const int tmp = indexOf[lambda[j - 1]];
                if (tmp != a0)
                    lambda[j] ^= alphaTo[modnn(u + tmp)];
            }
        }
    }
    // b is the correction polynomial in log form, while lambda stays in plain form until the loop
    // ends.
    for (int i = 0; i < nroots + 1; ++i)
        b[i] = indexOf[lambda[i]];

    // Berlekamp-Massey over the remaining syndromes.
    int r = erasureCount;
    int el = erasureCount;
    while (++r <= nroots) {
        int discr = 0;
        for (int i = 0; i < r; ++i)
            if (lambda[i] != 0 && s[r - i - 1] != a0)
                discr ^= alphaTo[modnn(indexOf[lambda[i]] + s[r - i - 1])];
        discr = indexOf[discr];
        // A zero discrepancy means lambda already predicts this syndrome, so only b is shifted.
        if (discr == a0) {
            std::memmove(&b[1], b, sizeof(int) * size_t(nroots));
            b[0] = a0;
        } else {
            // The new locator is built in t because b may still need the old lambda.
            t[0] = lambda[0];
            for (int i = 0; i < nroots; ++i)
                t[i + 1] = b[i] != a0 ? lambda[i + 1] ^ alphaTo[modnn(discr + b[i])] : lambda[i + 1];
            // The locator grows only when it is too short: without erasures, r = 1 lifts el from 0
            // to 1, and r = 2 leaves it at 1.
            if (2 * el <= r + erasureCount - 1) {
                el = r + erasureCount - el;
                for (int i = 0; i <= nroots; ++i)
                    b[i] = lambda[i] == 0 ? a0 : modnn(indexOf[lambda[i]] - discr + nn);
            } else {
                std::memmove(&b[1], b, sizeof(int) * size_t(nroots));
                b[0] = a0;
            }
            std::memcpy(lambda, t, sizeof(int) * size_t(nroots + 1));
        }
    }

    int degLambda = 0;
    for (int i = 0; i < nroots + 1; ++i) {
        lambda[i] = indexOf[lambda[i]];
        if (lambda[i] != a0)
            degLambda = i;
    }
    // Chien search for the roots of the locator.
    std::memcpy(&reg[1], &lambda[1], sizeof(int) * size_t(nroots));
    // Step i tests alpha^i and k is the matching word position; for JT65, k is i - 1.
    for (int i = 1, k = rs->primInverse - 1; i <= nn; ++i, k = modnn(k + rs->primInverse)) {
        int q = 1;
        for (int j = degLambda; j > 0; --j) {
            if (reg[j] != a0) {
                // Adding j per step moves term j from alpha^(i - 1) to alpha^i without a fresh
                // power.
                reg[j] = modnn(reg[j] + j);
                q ^= alphaTo[reg[j]];
            }
        }
        if (q != 0)
            continue;
        root[count] = i;
        loc[count] = k;
        if (++count == degLambda)
            break;
    }
    if (degLambda != count)
        return -1; // more errors than the code corrects; word untouched

    // Error evaluator omega = s(x) lambda(x) mod x^nroots.
    const int degOmega = degLambda - 1;
    for (int i = 0; i <= degOmega; ++i) {
        int tmp = 0;
        for (int j = i; j >= 0; --j)
            if (s[i - j] != a0 && lambda[j] != a0)
                tmp ^= alphaTo[modnn(s[i - j] + lambda[j])];
        omega[i] = indexOf[tmp];
    }
    // Forney: error values at the found locations.
    for (int j = count - 1; j >= 0; --j) {
        int num1 = 0;
        for (int i = degOmega; i >= 0; --i)
            if (omega[i] != a0)
                num1 ^= alphaTo[modnn(omega[i] + i * root[j])];
        // Adding nn keeps the exponent from going negative when firstRoot is 0.
        const int num2 = alphaTo[modnn(root[j] * (rs->firstRoot - 1) + nn)];
        int den = 0;
        // In this field only odd powers survive in the derivative of lambda, hence the even start
        // and steps of two; the min keeps i + 1 within nroots.
        for (int i = std::min(degLambda, nroots - 1) & ~1; i >= 0; i -= 2)
            if (lambda[i + 1] != a0)
                den ^= alphaTo[modnn(lambda[i + 1] + i * root[j])];
        // A zero numerator means the symbol needs no change, and positions below pad are not
        // stored in word.
        if (num1 != 0 && loc[j] >= rs->pad)
            word[loc[j] - rs->pad] ^= alphaTo[modnn(indexOf[num1] + indexOf[num2] + nn - indexOf[den])];
    }
    // Positions include the pad places, so the index into word is the position minus pad.
    if (erasurePositions)
        for (int i = 0; i < count; ++i)
            erasurePositions[i] = loc[i];
    return count;
}

RsCodec *rsCreateJt65()
{
    return rsCreate(6, 0x43, 3, 1, Jt65ParitySymbols, 0);
}

void encodeDataSymbols(const int *data, int *channel)
{
    int e[Jt65DataSymbols], parity[Jt65ParitySymbols];
    for (int i = 0; i < Jt65DataSymbols; ++i)
        e[i] = data[Jt65DataSymbols - 1 - i];
    RsCodec *rs = rsCreateJt65();
    if (rs) {
        rsEncode(rs, e, parity);
        rsFree(rs);
    } else {
        // Zero parity keeps all 63 channel symbols defined when no codec could be built.
        std::fill(parity, parity + Jt65ParitySymbols, 0);
    }
    // With both loops done, channel[p] holds the coefficient of x^p.
    for (int i = 0; i < Jt65ParitySymbols; ++i)
        channel[50 - i] = parity[i];
    for (int i = 0; i < Jt65DataSymbols; ++i)
        channel[51 + i] = data[i];
}

int decodeChannelSymbols(const int *symbols, int *data, QString &text)
{
    int w[Jt65ChannelSymbols];
    // The mask keeps symbols inside the 64-entry tables; the reversal puts channel 51, data symbol
    // 0, at w[11].
    for (int k = 0; k < Jt65ChannelSymbols; ++k)
        w[k] = symbols[62 - k] & 63;
    int result = -1;
    if (RsCodec *rs = rsCreateJt65()) {
        int positions[Jt65ChannelSymbols] = {};
        // No erasures are given, so positions serves only as output.
        result = rsDecode(rs, w, positions, 0);
        rsFree(rs);
    }
    for (int i = 0; i < Jt65DataSymbols; ++i) {
        data[i] = w[11 - i];
        text += QString::asprintf("%2i ", data[i]);
    }
    return result;
}

// Element (row i, column j) of the 7 x 9 view is c[i + 7j]; the interleaved
// array lists it row by row.
void interleaveSymbols(int *symbols)
{
    int out[Jt65ChannelSymbols];
    // Symbol 8 is row 1, column 1 and moves to place 10; neighbours within a column end up nine
    // apart.
    for (int i = 0; i < 7; ++i)
        for (int j = 0; j < 9; ++j)
            out[9 * i + j] = symbols[i + 7 * j];
    std::memcpy(symbols, out, sizeof(out));
}

void deinterleaveSymbols(int *symbols)
{
    int out[Jt65ChannelSymbols];
    // The index pair is swapped, so place 10 returns to 8.
    for (int i = 0; i < 7; ++i)
        for (int j = 0; j < 9; ++j)
            out[i + 7 * j] = symbols[9 * i + j];
    std::memcpy(symbols, out, sizeof(out));
}

} // namespace jt65
