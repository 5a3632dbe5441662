#pragma once

#include <QString>

// The built-in DXCC entity code table: the numbering ADIF uses for the DXCC
// field, with a country name, a flag picture and a deleted mark per code.
// Country names read from the country files become DXCC codes by exact match
// against this table, so its names must follow the country file's spelling.
//
// Constant data; every function here is thread-safe.

struct DxccCodeRow
{
    const char *pName; // empty for codes that are not assigned
    const char *pFlagFile; // "flag_<country>.png", empty when there is no flag
    const char *pDeleted; // "Y", "N", or empty (code 0)
};

constexpr int kDxccCodeCount = 523; // codes 0 .. 522

// Row of a code; codes outside 0..522 give an all-empty row.
const DxccCodeRow &dxccCodeRow(int iCode);
QString dxccCodeName(int iCode);
QString dxccCodeFlagFile(int iCode);
QString dxccCodeDeleted(int iCode);

// Resource folder of the flag pictures, with its trailing "/".
QString dxccFlagFolder();

// Code of the first row from code 1 upwards whose name equals stName exactly
// (case-sensitive); 0 when none does. Row 0 is never searched.
qint32 dxccCodeOfName(const QString &stName);

// dxccFlagFolder() + the flag file of that row (the folder alone when the row
// has no flag); empty when no row has the name.
QString flagPathOfName(const QString &stName);
