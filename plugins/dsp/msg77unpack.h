#pragma once

// Unpacking of 77-bit payloads of the published FT8/FT4 message format into
// the message text, the calls it names, i3/n3 and a type name. Every payload
// gives some text; the result says whether the message is valid (an invalid
// one makes the decoder drop the candidate). Full calls of types 1, 2 and 4
// are remembered in the table; hashed calls are shown from it.
//
// Reports of standard messages: codes for +51..+70 dB carry the published
// format's -50..-31 dB and are shown as those.
//
// Threading: the thread running the decoder context that owns the table.

#include <QString>

class CallHashTable;

bool UnpackMessage77(CallHashTable *table, const unsigned char bits[77], QString &first, QString &second,
                     QString &third, QString &text, int *n3, int *i3, QString &typeName);

// c28 value to call text (trimmed); always true.
bool UnpackCall28(CallHashTable *table, int value, QString &call);

bool UnpackFreeText(CallHashTable *table, const unsigned char bits[77], QString &first, QString &second, QString &third,
                    QString &text);
bool UnpackDXpedition(CallHashTable *table, const unsigned char bits[77], QString &first, QString &second,
                      QString &third, QString &text);
bool UnpackEuVhf(CallHashTable *table, const unsigned char bits[77], QString &first, QString &second, QString &third,
                 QString &text);
bool UnpackFieldDay3(CallHashTable *table, const unsigned char bits[77], QString &first, QString &second,
                     QString &third, QString &text);
bool UnpackFieldDay4(CallHashTable *table, const unsigned char bits[77], QString &first, QString &second,
                     QString &third, QString &text);
bool UnpackTelemetry(CallHashTable *table, const unsigned char bits[77], QString &first, QString &second,
                     QString &third, QString &text);
bool UnpackStandard(CallHashTable *table, const unsigned char bits[77], QString &first, QString &second, QString &third,
                    QString &text);
bool UnpackRttyRoundup(CallHashTable *table, const unsigned char bits[77], QString &first, QString &second,
                       QString &third, QString &text);
bool UnpackNonstandard(CallHashTable *table, const unsigned char bits[77], QString &first, QString &second,
                       QString &third, QString &text);
