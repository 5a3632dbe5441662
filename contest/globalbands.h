#pragma once

#include "contest/globalobject.h"
#include "logbook/bandplan.h"

#include <QList>
#include <QMap>
#include <QString>

// Keeps tbl_bandsList in step with the base band plan of the text file
// "bands.dat" in the user data folder. Base rows missing from the table are
// inserted, base rows the operator never changed follow the file, rows he
// changed (isModified) stay as he left them, and rows of his own (keys the
// file lacks) are never touched.
//
// Maps are keyed by band name immediately followed by mode name ("20mCW").
// The checksum of the file as last read is kept in the settings table
// (section "bands_base", key "crc"); its absence marks a first run, which
// replaces the table's rows by the base plan.
//
// Table writes of one synchronisation run in one transaction; a statement
// that fails is logged, the others go on, and the operation reports false.
// A reset that finds no usable base plan falls back to the band rows a new
// logbook starts with, so the band table is never left empty.
//
// One object exists, owned by the global settings and built with them; it
// loads the plan when it is built, unless the logbook is not open yet (then
// its maps stay empty until a reload). GUI thread only, on the logbook's
// default connection.
class CGlobalBands : public CGlobalObject
{
    Q_OBJECT
public:
    CGlobalBands();
    ~CGlobalBands() override;

    static QString keyOf(const QString &stBand, const QString &stMode) { return stBand + stMode; }
    static QString basePlanPath();

    // After the band-plan editor added, changed, applied or deleted rows.
    void refresh();
    // After the editor replaced the table from a band-plan file.
    bool reload();
    // After the editor's reset, which has deleted every row of the table.
    bool clearModeMaps();

    QMap<QString, BandRecord> basePlan() const { return m_mapBase; }
    // defFq in kHz of the table row of that band and mode, 0 when none.
    quint32 defaultFrequency(const QString &stBand, const QString &stMode) const;

    // The steps; public for the owner and for tests.
    // False when the file cannot be opened (after the information box).
    bool loadBasePlan();
    void reloadBands();
    void buildModeMaps();
    bool syncTable();
    bool applyTableChanges(const QList<BandRecord> &lstUpdate, const QList<BandRecord> &lstInsert);
    bool deleteAllRows();
    bool resetAndSync();

    const QMap<QString, BandRecord> &modifiedMap() const { return m_mapModified; }
    const QMap<QString, BandRecord> &tableMap() const { return m_mapTable; }
    const QList<BandRecord> &rows() const { return m_lstRows; }

private:
    bool firstRun();
    void rebuildTableMap();
    bool restoreDefaultRows();

    QMap<QString, BandRecord> m_mapBase;
    QMap<QString, BandRecord> m_mapModified;
    QMap<QString, BandRecord> m_mapTable;
    QList<BandRecord> m_lstRows;
    bool m_bInTransaction = false; // the first run's replacement holds one open
};
