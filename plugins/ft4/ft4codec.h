#pragma once

// FT4's build of the 77-bit message codec. It is the shared codec with three
// stricter rules and one packing change:
// - a call that unpacks with a blank inside is invalid ("QU1RK") and makes
//   the message fail, as do DE/QRZ/CQ in the call fields of the DXpedition,
//   EU VHF and Field Day types and Field Day section numbers outside 1..84;
// - a standard call has one to three letters after its area digit;
// - a lone word of hexadecimal digits (and the empty text) is sent as
//   telemetry without being asked for.
// Threading: the caller's thread, on the caller's table; no locks.

#include <QString>

class CallHashTable;

namespace Ft4Codec {

// The shared c28 unpacker plus validity: a call with a blank inside after
// trimming becomes "QU1RK" and *valid is false.
bool UnpackCall28(CallHashTable *table, int value, QString &call, bool *valid);

// FT4's standard-call test; *isStandard receives the answer, which is also
// returned. baseCall is the part the 28-bit encoding carries.
bool IsStandardCall(CallHashTable *table, QString word, QString &baseCall, bool *isStandard);

// n3 is an input only; i3 = 0 with n3 = 5 asks for telemetry of the first word.
// The encoder passes i3 = 0 and n3 = 0. *i3 receives the type packed.
void PackMessage77(CallHashTable *table, QString text, int *i3, int n3, unsigned char bits[77]);

// Whether text goes on the air as it stands: a structured message, or a
// free text that FreeTextFits (the packer would cut any other).
bool SendsWhole(const QString &text);

// The shared unpacker with FT4's stricter success conditions.
bool UnpackMessage77(CallHashTable *table, const unsigned char bits[77], QString &first, QString &second,
                     QString &third, QString &text, int *n3, int *i3, QString &typeName);

} // namespace Ft4Codec
