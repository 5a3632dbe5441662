#pragma once

#include <QString>

// One ADIF field "<NAME:length[:type]>value" inside an arbitrary text, for
// texts that are not QSO records (upload account fields, scheduler tasks).
// QSO records have their own reader and writer in QsoData. Both functions are
// stateless and may be called from any thread.

// The field, with the length counted in UTF-16 code units of the value; the
// name and value are written unchanged and nothing follows the value. An
// empty value gives the empty text (no field at all); an empty type writes no
// type part.
QString adifField(const QString &stName, const QString &stType, const QString &stValue);

// The value of the first field named stName in stText, or a null text when
// there is none or it is unusable. The search is for stName followed by ":",
// case-sensitive, and does not require a "<" in front: the first place where
// the name and the colon occur wins. The length part must be a plain decimal
// number (a typed field such as "<X:3:S>" reads as empty); a length above 300
// or below 0 gives the null text; a length beyond the end of the text gives
// the rest of the text.
QString adifFieldValue(const QString &stText, const QString &stName);
