#pragma once

// The published tables of the FT8 LDPC(174,91) code, generated once from the
// data files by scripts/ft8_ldpc_tables.py (see ldpctables.cpp).

#include <cstdint>

constexpr int kLdpcCodewordBits = 174;
constexpr int kLdpcInfoBits = 91;
constexpr int kLdpcMessageBits = 77;
constexpr int kLdpcParityBits = 83;

// Row r gives parity bit 91 + r: 23 hex digits, the first 91 of the 92 bits
// are the coefficients of codeword bits 0..90 (most significant first).
extern const char *const kLdpcGeneratorHex[kLdpcParityBits];
// For each check, the codeword bits it connects, numbered from 1 (0 = none).
extern const int16_t kLdpcCheckBits[kLdpcParityBits][7];
// Number of bits of each check (6 or 7).
extern const int16_t kLdpcCheckWeight[kLdpcParityBits];
// For each codeword bit, the three checks it belongs to, numbered from 1.
extern const int16_t kLdpcBitChecks[kLdpcCodewordBits][3];
