#pragma once

#include <QObject>
#include <QString>

class CountryStore;

// The country-list half of the country-data sequence, and the sequence
// itself without its dialog. GUI thread, on the logbook connection.

// Names of the files in the data folder.
QString dxccEntityJsonName(); // "dxccEntity.json"
QString dxccEntitySqlName(); // "dxccEntity.sql"

// Outcome of syncCountryList, for the caller's log and for tests.
enum class MirrorResult {
    Unchanged, // the stored checksum matched: tbl_Cty2Dxcc was not touched
    Rebuilt, // rebuilt and committed; the new checksum is stored
    Failed, // rolled back; dxccEntity.sql written; checksum not stored
};

// The country-list steps: checks the entity names against the code table,
// loads dxccEntity.json (written from the code table when missing), adds the
// entities the list lacks (and rewrites the file then), and mirrors the list
// into tbl_Cty2Dxcc when the CRC-12 of its script differs from the one stored
// under "DXCCENTITY" / "dxccEntity_crc12". The mirror is rebuilt in one
// transaction with bound values; the checksum is stored only after the
// commit, so a failed rebuild is tried again at the next start.
// pProgress: the progress dialog or null (see ProgressRelay); the status
// text "Verifying data" goes to it only with bShowStatus.
MirrorResult syncCountryList(CountryStore &db, const QString &stDataDir, QObject *pProgress, bool bShowStatus = true);

// Reads cty.dat, pfx.dat and calls.dat from stDataDir into the prefix
// database (the first part of the sequence below). Once after
// startCountryDataPreload of the same folder it takes that read instead
// (waiting for it); a read that met a file it could not open is made again
// here, and the failure told.
void loadCountryDataFiles(const QString &stDataDir);
// The same read on a worker, begun now (the prefix database's lock keeps
// look-ups out until each file is in). GUI thread, as loadCountryDataFiles.
void startCountryDataPreload(const QString &stDataDir);

// The country-data sequence of the start-up and of the refresh button, less
// the dialog itself: reads cty.dat, pfx.dat and calls.dat from stDataDir
// into the prefix database; unless bSkipInitCtyData, rebuilds tbl_Dxcc and
// tbl_PfxInfo (with the dialog); then runs syncCountryList. The status text
// "Verifying data" is shown only when not skipping.
MirrorResult runCountryDataSequence(CountryStore &db, const QString &stDataDir, QObject *pProgress,
                                    bool bSkipInitCtyData);
