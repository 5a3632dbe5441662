#pragma once

#include <QList>
#include <QSqlDatabase>
#include <QString>

// One row of the band plan (tbl_bandsList). Frequencies in kHz.
struct BandRecord
{
    QString bandName; // such as "20m"
    QString modeName; // "ALL" marks the band's overall row
    QString trcvrName; // transceiver mode: LSB, USB, CW, FM, DEFAULT
    quint32 startFq = 0;
    quint32 endFq = 0;
    quint32 defFq = 0;
    quint32 recId = 0;
    qint32 errorFlag = 0; // 1 when validateBandPlan found the row inconsistent
    bool isActive = false;
    bool isModified = false;
};

// The process-wide band lists, ascending startFq; empty until the first
// reloadBandLists(). GUI thread only: plain globals without a lock (code on
// other threads joins tbl_bandsList in SQL instead).
extern QList<BandRecord> allBandsList; // every row
extern QList<BandRecord> activeBandsList; // rows with isActive = 1

// The band-list query: all rows, or only the active ones, of tbl_bandsList
// in ascending startFq. errorFlag is 0 and isActive true in every record
// (the active list is chosen by the statement). A failing query gives an
// empty list.
QList<BandRecord> loadBandList(bool bActiveOnly, QSqlDatabase db = QSqlDatabase::database());

// Replaces both lists from the default connection and runs validateBandPlan,
// so errorFlag marks the inconsistent rows.
void reloadBandLists();

// Band row of a frequency in kHz (lower edge included, upper excluded): the
// first containing row of a named mode (not ALL) in list order, or, when only ALL
// rows contain it, the last of them. With bAllOnly the first containing ALL
// row. False, with a default record in out, when no row contains it.
bool findBandByFrequency(double dFqKHz, BandRecord &out, bool bAllOnly = false);

// Band name of a frequency in Hz for a mode (both edges included): the first
// row whose mode is the given one or "ALL". Empty when none matches.
QString bandNameForFrequency(quint32 uiFqHz, const QString &stMode);

// errorFlag of the first record of allBandsList with that recId, else 0.
int bandErrorFlag(quint32 uiRecId);

// Consistency check over allBandsList: sets errorFlag on the marked records
// and returns copies of them (a record may appear more than once).
QList<BandRecord> validateBandPlan();
