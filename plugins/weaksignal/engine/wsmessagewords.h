#pragma once

// The QSO sessions of FT8 and FT4 read and write message texts the same
// way: a decoded message is split into its words, and the messages of a
// session come from templates with one column for each kind of the two
// calls (standard or not). Pure functions; any thread.

#include <QString>
#include <QStringList>

#include <initializer_list>

// Parses message into words: trimmed, split at single blanks (two blanks in
// a row give an empty word), every "<" and ">" read as a blank and each word
// simplified, so a bracketed call loses its brackets; then padded with
// padding up to count words. False for an empty message: words stay as
// they were.
bool WS_ParseWords(const QString &message, int count, const QString &padding, QStringList &words);

// A call that the 77-bit format cannot carry in full: "/" after its first
// character, or, without "/", more than six characters. A leading "/" does
// not count.
bool WS_IsCompoundCall(const QString &call);

// A word that starts with a sign: a report.
bool WS_StartsWithSign(const QString &word);
// "R" followed by a signed report.
bool WS_IsRogerReport(const QString &word);
// The word is exactly one of texts.
bool WS_IsOneOf(const QString &word, std::initializer_list<const char *> texts);

// One row of a message table: the four columns by the kind of the own and
// the other call (own compound and other compound, own compound, other
// compound, both standard). In a template "%M" stands for the own call,
// "%G" and "%X" for the own grid (or exchange), "%H" for the other call,
// "%R" for the report sent and "%W" for the roger word.
struct WS_MessageRow
{
    const char *Columns[4];
};

// The values a template is filled with.
struct WS_TemplateFields
{
    QString MyCall;
    QString MyGrid;
    QString HisCall;
    QString Report;
    QString RogerWord;
};

// The template of row for the kinds of the two calls, filled in.
QString WS_FillTemplate(const WS_MessageRow &row, const WS_TemplateFields &fields);
