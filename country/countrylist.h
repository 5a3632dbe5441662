#pragma once

#include <QMap>
#include <QString>
#include <QVector>

// The country list: country names of the country files linked to DXCC codes,
// flags and entity indexes, kept as dxccEntity.json in the data folder and
// mirrored into the logbook table tbl_Cty2Dxcc (countrymirror.h). Also the
// look-ups by DXCC code, country name and prefix index over the code maps of
// the prefix database.
//
// Threading: everything here takes dxccMutex() (recursive), like the
// resolver. The list is rebuilt by the country-data sequence in the GUI
// thread.

struct Cty2DxccEntry
{
    QString stCountry; // "Country"
    qint32 iCountryCode = -1; // "CountryCode"
    QString stCountryFlag; // "CountryFlag", file name only
    QString stEntityDeleted; // "EntityDeleted": "Y" / "N"
    qint32 iCRC12 = 0; // "CRC12"
    qint32 iDxPfx = -1; // "dxPfx": entity index
    QString stReserv2; // "reserv2"
    QString stReserv3; // "reserv3"
    QString stReserv4; // "reserv4"
    QString stNotes; // "notes"
};

// The process-wide list, in file order. Hold dxccMutex() while using it.
QVector<Cty2DxccEntry> &convCty2Dxcc();
// A copy, for the settings dialog.
QVector<Cty2DxccEntry> cty2DxccSnapshot();

// Look-ups over the code maps (empty text or 0 when nothing is found).
qint32 countryCodeByName(const QString &stName);
QString countryNameByDxccCode(qint32 iCode);
QString officialPrefixByDxccCode(qint32 iCode);
// Every entity's official prefix with its DXCC code (codes above 0), in
// ascending prefix order; a copy of the map the country files built.
QMap<QString, qint32> dxccCodeByPrefix();
QString flagByDxccCode(qint32 iCode);
QString flagByCountryName(const QString &stName);
QString countryNameByPrefixIndex(qint32 iIndex);
// The DXCC text of the entity a prefix index designates (the official
// prefix before any "=", what look-ups give as the DXCC prefix).
QString dxccPrefixByPrefixIndex(qint32 iIndex);
// The same for an entity index (the "dxPfx" of the country list's records):
// empty outside the entity list.
QString dxccPrefixByEntityIndex(qint32 iEntity);
QString flagByPrefixIndex(qint32 iIndex);

// Reads the list; a missing file is created from the built-in code table.
// False when an existing file cannot be opened.
bool loadDxccEntityJson(const QString &stPath);
// Writes the list (truncating the file); false when it cannot be opened.
bool saveDxccEntityJson(const QString &stPath);

// Number of entities whose country name is not in the built-in code table
// (each is logged).
int verifyDxccCountry();
// Gives every record the index of the entity of the same name and appends a
// record for every entity that has none; returns the number appended.
int verifyDxcc_DxPfx();

// The list as an SQL script (drop, create, one insert per record). It keys
// the changes of the list (its CRC-12) and is dumped to dxccEntity.sql when a
// rebuild fails; the mirror itself is written with bound values.
QString buildCty2DxccScript();
// The CREATE TABLE statement of tbl_Cty2Dxcc, as it stands in the script.
QString cty2DxccCreateStatement();
