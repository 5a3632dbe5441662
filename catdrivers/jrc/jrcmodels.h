#pragma once

// The JRC library's model table and the two forms of JRC's remote-control
// frames: the JST-135 counts frequencies in 10 Hz, every other model id
// (the JST-x45, and no model at all) in Hz with an "A" after the digits.
// Frequency and mode commands are bracketed by "H1" CR and "H0" CR.

#include "catdrivers/framework/catmodels.h"

#include <QByteArray>

#include <functional>

const CCatModelTable &jrcModels();

namespace Jrc {

inline constexpr int kJst135Id = 1;

// The frames of one model form.
struct SForm
{
    quint32 uHzPerUnit; // of the eight frequency digits
    const char *pszFrequencyEnd; // after the digits, before CR
    const char *pszPoll;
    int iPollLength;
};

// The form of a model id: the JST-135's for id 1, the JST-x45's otherwise.
const SForm &form(int iModelId);

// "H1" CR "F" d1..d8 [A] CR "H0" CR: the last eight digits of the frequency
// in the form's unit.
QByteArray frequencyFrame(const SForm &f, quint32 uHz);
// "H1" CR "D" m CR "H0" CR, m the JRC mode number as a byte.
QByteArray modeFrame(quint32 uCode);
// The JRC mode number of a CAT mode code (0 for codes without one).
quint8 modeNumber(quint32 uCode);
QByteArray pttFrame(bool bOn);
QByteArray pollFrame(const SForm &f);

// The status record: 14 bytes from "I", the frequency in bytes 4 to 11 as
// eight decimal digits in the form's unit.
inline constexpr int kRecordLength = 14;
inline constexpr int kDigitsStart = 4;
inline constexpr int kDigits = 8;

// Takes every complete record out of the buffer, with the bytes before it,
// and hands the frequency of each to fnFrequency; a record whose digit
// places hold anything but digits is taken without a value. Bytes before
// the first "I" go at once; a record still arriving (or no CR yet) stays.
void takeRecords(QByteArray &baBuffer, const SForm &f, const std::function<void(quint32)> &fnFrequency);

} // namespace Jrc
