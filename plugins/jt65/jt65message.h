#pragma once

#include <QString>

namespace jt65 {

// JT65 72-bit source coding: two 28-bit call fields and a 16-bit grid field
// in twelve 6-bit data symbols. Standard messages are three words (call, CQ
// or QRZ; call; locator, report -01..-30, R-01..R-30, RO, RRR or 73);
// anything else goes as free text of up to 13 characters.
//
// Decisions beyond the classic codec, all in the direction of never sending
// something the operator did not type:
// - reports outside -1 .. -30 (and R-1 .. R-30) are clamped into the range;
//   a report word that is not a number makes the message free text;
// - a call word of more than six positions makes the message free text;
// - messages of no word or of four and more words go as free text (after
//   trimming), never as three zero fields;
// - on receive a grid field of 32768 or more is always free text.
//
// Pure functions without shared state; safe on any thread.
namespace callfield {
constexpr int Cq = 262177561;
constexpr int Qrz = 262177562;
constexpr int CqFreqBase = 262177563; // + 0 .. 999
constexpr int StandardLimit = 262177560; // 37 x 36 x 10 x 27 x 27 x 27
} // namespace callfield

namespace gridfield {
constexpr int ReportBase = 32401; // + n: report -n
constexpr int RReportBase = 32431; // + n: report R-n
constexpr int Ro = 32462;
constexpr int Rrr = 32463;
constexpr int SeventyThree = 32464;
constexpr int TextFlag = 32768;
} // namespace gridfield

class CJTEncode
{
public:
    static void packMessage(const QString &message, int *dataSymbols);
    static void packCall(const QString &word, int &field, bool &text);
    static void packGrid(const QString &word, int &field, bool &text);
    static void packText(const QString &text, int &field1, int &field2, int &field3);
    static int charCode(QChar c);

    // The three fields into the twelve data symbols and back.
    static void fieldsToSymbols(int call1, int call2, int grid, int *dataSymbols);
    static void symbolsToFields(const int *dataSymbols, int &call1, int &call2, int &grid);
};

void grid2deg(const QString &locator, double &longitude, double &latitude);

// True for a standard message (description "c1=.. c2=.. grid=.." written),
// false for free text (description left alone).
bool unpackMessage(const int *dataSymbols, QString &first, QString &second, QString &grid, QString &description);
QString unpackCall(int field);
QString unpackGrid(int field);
QString unpackText(int field1, int field2, int field3);

} // namespace jt65
