#pragma once

// Vocabulary of the 77-bit message format: the alphabets, the state and
// province list of type 3, the ARRL section list of types 0.3 and 0.4, and
// the call-sign and locator tests. All of it is constant and pure, so any
// thread may use it at any time.

#include <QString>

// A character's value is its position in the text, counted from 0.
extern const char HashAlphabet[]; // 38: " 0-9A-Z/"
extern const char FreeTextAlphabet[]; // 42: " 0-9A-Z+-./?"
extern const char CallAlphabet1[]; // 37: " 0-9A-Z"
extern const char CallAlphabet2[]; // 36: "0-9A-Z"
extern const char CallAlphabet3[]; // 10: "0-9"
extern const char CallAlphabet4[]; // 27: " A-Z"

// Entries of three characters; a two-letter code carries a trailing space.
// The 1-based position is the value sent.
constexpr int kStateProvinceCount = 65;
constexpr int kArrlSectionCount = 84;
extern const char *const StateProvinceList[kStateProvinceCount];
extern const char *const ArrlSectionList[kArrlSectionCount];

// Position of c in the alphabet, -1 when it is not there.
int AlphabetIndex(const char *alphabet, QChar c);

// 1-based position of the first entry equal to the first three characters
// of a space-padded word; 0 when none is equal.
int FindListEntry(const char *const *list, int count, const QString &word);

// Whether a text sent as free text goes whole: at most 13 characters of
// FreeTextAlphabet once simplified and upper-cased (the packer sends the
// first 13 and a blank for any other character).
bool FreeTextFits(const QString &text);

// Whether the word can go as a standard 28-bit call, alone or with a prefix
// or suffix after "/"; baseCall receives the part the encoding carries.
bool IsStandardCall(QString word, QString &baseCall);

// Whether the text looks like a call sign (letters of either case, digits, "/").
bool IsValidCall(QString text);

// Exactly a four- or six-character Maidenhead locator in upper case.
bool IsGrid4(QString text);
bool IsGrid6(QString text);
