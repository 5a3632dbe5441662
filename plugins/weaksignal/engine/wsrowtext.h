#pragma once

// The texts of the weak-signal modes' decode rows that FT8 and FT4 build
// alike.

#include <QString>
#include <QStringList>

// The report of an SNR in dB: rounded, a sign and at least two digits
// ("+05", "+00", "-05", "-15"); NaN gives "+00".
QString WS_ReportText(double snrDb);

// The words of a decode row with its angle brackets read as blanks, padded
// with empty words to ten; empty for a row of blanks only.
QStringList WS_RowWords(const QString &row);
