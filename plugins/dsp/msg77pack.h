#pragma once

// Packing of message texts into the 77-bit payload of the published FT8/FT4
// message format. The packer picks the message type (i3, and n3 for type 0)
// and never fails: a text that fits no structured type goes as free text of
// its first 13 characters. Types packed: 0.0 free text, 0.1 DXpedition,
// 0.2 EU VHF, 0.3/0.4 Field Day, 1/2 standard, 3 RTTY Roundup,
// 4 nonstandard call; never 0.5-0.7 or 5-7.
//
// A field value that does not fit its field is never sent as another value:
// reports are limited to -30..+49 dB; an EU VHF serial above 4095, a type-3
// serial outside 1..7999 or report word other than 529..599, a Field Day
// class after H, a type-4 call of more than 11 characters, and a word that
// no field of the type carries make the type refuse the text, so it falls
// through to the next type or to free text. Two plain calls without a
// hashed one are never sent as type 4.
//
// Free text goes right-aligned in its 13 characters, as the published
// encoders send it; the unpacked text is trimmed, so it reads the same.
//
// Every call field encoded is entered into the caller's hash table.
// Threading: the caller's thread, on the caller's table; no locks.

#include <QString>

#include "plugins/dsp/msg77tables.h"

class CallHashTable;

// The test that decides whether a word goes as a standard 28-bit call. The
// per-type packers and the splitter take it so that a codec build with a
// stricter rule (FT4's) reuses them; FT8 passes the shared IsStandardCall.
using StandardCallTest = bool (*)(QString word, QString &baseCall);

constexpr int kMaxMessageWords = 20;
constexpr int kWordSlotLength = 16;

void PackMessage77(CallHashTable *table, QString text, int *i3, int *n3, unsigned char bits[77]);

// The c28 value of a call text (a word slot or a call followed by spaces).
void PackCall28(CallHashTable *table, QString text, int *value);

// Simplifies and upper-cases text in place (appending 37 spaces when it has a
// word), splits it into at most 20 wordSlots of 16 characters, and merges
// "CQ <word> <call>" into "CQ_<word>".
void SplitMessageWords(QString &text, int *count, QString wordSlots[kMaxMessageWords],
                       StandardCallTest isStandard = IsStandardCall);

// Per-type packers: on a text not of their type they leave i3 negative.
void PackDXpedition(CallHashTable *table, int count, const QString *wordSlots, int *i3, int *n3, unsigned char bits[77],
                    StandardCallTest isStandard = IsStandardCall);
void PackEuVhf(CallHashTable *table, int count, const QString *wordSlots, int *i3, int *n3, unsigned char bits[77],
               StandardCallTest isStandard = IsStandardCall);
void PackFieldDay(CallHashTable *table, int count, const QString *wordSlots, int *i3, int *n3, unsigned char bits[77],
                  StandardCallTest isStandard = IsStandardCall);
void PackStandard(CallHashTable *table, int count, const QString *wordSlots, int *i3, int *n3, unsigned char bits[77],
                  StandardCallTest isStandard = IsStandardCall);
void PackRttyRoundup(CallHashTable *table, int count, const QString *wordSlots, int *i3, int *n3,
                     unsigned char bits[77], StandardCallTest isStandard = IsStandardCall);
void PackNonstandard(CallHashTable *table, int count, const QString *wordSlots, int *i3, int *n3,
                     unsigned char bits[77]);
void PackFreeText(QString text, int *i3, int *n3, unsigned char bits[77]);
