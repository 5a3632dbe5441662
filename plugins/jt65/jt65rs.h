#pragma once

#include <QString>

namespace jt65 {

// Reed-Solomon code over GF(2^m) in the conventional errors-and-erasures
// form, used with the JT65 parameters: RS(63,12) over GF(64), field
// polynomial x^6 + x + 1, generator roots alpha^3 .. alpha^53. Up to 25
// symbol errors are corrected. Code words are ordered with word[0] the
// highest-order coefficient. No state is kept between calls.
struct RsCodec
{
    int symbolSize = 0; // m
    int n = 0; // 2^m - 1
    int *alphaTo = nullptr; // antilog table, n + 1 entries (alphaTo[n] = 0)
    int *indexOf = nullptr; // log table, n + 1 entries (log 0 = n)
    int *genPoly = nullptr; // generator in log form, rootCount + 1 entries
    int firstRoot = 0;
    int primStep = 0;
    int rootCount = 0;
    int primInverse = 0;
    int pad = 0;
};

// JT65 channel code parameters.
enum { Jt65DataSymbols = 12, Jt65ParitySymbols = 51, Jt65ChannelSymbols = 63 };

// Null for bad parameters, a non-primitive field polynomial or no memory.
RsCodec *rsCreate(int symbolSize, int fieldPoly, int firstRoot, int primitiveStep, int rootCount, int pad);
void rsFree(RsCodec *codec);
int rsModNN(const RsCodec *codec, int x);
// data: n - rootCount - pad symbols, data[0] highest order; parity: rootCount.
void rsEncode(const RsCodec *codec, const int *data, int *parity);
// Corrects word in place; returns the corrected count (0 when clean) or -1.
// When positions is given and the result is positive it receives the
// corrected positions.
int rsDecode(const RsCodec *codec, int *word, int *erasurePositions, int erasureCount);

// A codec with the JT65 parameters (caller frees with rsFree).
RsCodec *rsCreateJt65();

// 63 channel symbols in channel order (parity 50..0, then data 0..11),
// deinterleaved and Gray-decoded by the caller -> 12 data symbols in packing
// order; each data value is also appended to text as "%2i ". Returns the
// corrected count, or -1 when the word could not be corrected (data then
// holds the received values) or no codec could be built.
int decodeChannelSymbols(const int *symbols, int *data, QString &text);

// 12 data symbols -> 63 channel symbols in channel order (not interleaved,
// not Gray-mapped).
void encodeDataSymbols(const int *data, int *channel);

// 7 x 9 interleaver of the channel symbols and its inverse, in place.
void interleaveSymbols(int *symbols);
void deinterleaveSymbols(int *symbols);

inline int grayEncode(int v)
{
    return v ^ (v >> 1);
}
inline int grayDecode(int v)
{
    v ^= v >> 1;
    v ^= v >> 2;
    v ^= v >> 4;
    return v;
}

} // namespace jt65
