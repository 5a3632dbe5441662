#pragma once

#include "cluster/clustersettings.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariant>

// The choice lists of the spot filter page and the text forms of its
// presets. The page itself (the settings dialog) holds the widgets; what is
// here needs none.

// One item of a station filter combo: its text and its data.
struct SFilterChoice
{
    QString stText;
    QVariant data;
};

// The CQ zone table: "Any" (0), then "1 - northwestern zone of NA" (1) to
// "40 - north atlantic zone" (40). Built once, on first use.
const QList<SFilterChoice> &cqZoneChoices();
// The continent table: "Any", then "NA - North America" (data "NA") to
// "OC - Oceania".
const QList<SFilterChoice> &continentChoices();
// "Any" (data "0"), then "1" to "90" (data the number).
QList<SFilterChoice> ituZoneChoices();
// One item per country-list entry with a "Country" text whose entity index
// designates an entity: text "<DXCC prefix> - <Country>", data the DXCC
// prefix (what spots keep as m_stDxcc), sorted by text; no "Any" item.
QList<SFilterChoice> dxccChoices();

// A preset: its summary (the list text) and its JSON.
struct SFilterPreset
{
    QString stSummary;
    QString stJson;

    bool operator==(const SFilterPreset &o) const { return stSummary == o.stSummary && stJson == o.stJson; }
};

// The stored form "summary___json#summary___json"; a part that does not
// split into exactly two pieces at "___" is dropped.
QList<SFilterPreset> parseFilterPresets(const QString &stText);
QString filterPresetsText(const QList<SFilterPreset> &presets);

// What a preset's JSON holds: per side and station kind whether it is given
// (a value of exactly two parts "1;14") and then its radio and combo
// position; the bands and modes when given.
struct SPresetContent
{
    bool abGiven[2][kStationKinds] = {};
    SStationFilterKeys sides[2]; // 0 DX, 1 DE
    bool bBandsGiven = false;
    QStringList lstBands;
    bool bModesGiven = false;
    QStringList lstModes;
};

// The preset JSON of a page (indented): "DX_dxcc" … "DE_continent" as "1;"
// or "0;" and the combo position, "bands" and "modes" joined by ";".
QString presetJsonText(const SStationFilterKeys &dx, const SStationFilterKeys &de, const QStringList &lstBands,
                       const QStringList &lstModes);
// Parses preset JSON (UTF-8). False when the text is not a JSON object.
bool parsePresetJson(const QString &stJson, SPresetContent &content);
// The summary lines: the first checked DX radio in the order DXCC, CQ, ITU,
// continent with its combo text, the same for DE, "Bands: …", "Modes: …",
// joined by "\r\n". asDxText and asDeText are the combos' current texts.
QString presetSummary(const SStationFilterKeys &dx, const QString (&asDxText)[kStationKinds],
                      const SStationFilterKeys &de, const QString (&asDeText)[kStationKinds],
                      const QStringList &lstBands, const QStringList &lstModes);
