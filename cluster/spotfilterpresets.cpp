/*
 * Builds the item lists for the station filter combos and converts filter presets between page
 * values, JSON and one stored text. On saving, presetSummary and presetJsonText produce the two
 * halves of a preset and filterPresetsText joins the presets. On loading, parseFilterPresets
 * splits that text and parsePresetJson reads the JSON of one preset. Writer and reader share the
 * key names and the side and kind order of the tables below.
 */
#include "cluster/spotfilterpresets.h"

#include "country/countrylist.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>

namespace {

// Preset keys per side, in EStationFilterKind order.
const char *const kPresetKindKeys[kStationKinds] = {"dxcc", "cq", "itu", "continent"};
// Index 0 is DX and 1 is DE, as in SPresetContent::sides; the loops over sides rely on it.
const char *const kPresetSides[2] = {"DX", "DE"};

// Side 1 with kind 3 gives "DE_continent". These keys are part of the stored format: after a
// renaming, the reader would treat the filters of older presets as not given.
QString presetKey(int iSide, int iKind)
{
    return QString::fromLatin1(kPresetSides[iSide]) + QLatin1Char('_') + QString::fromLatin1(kPresetKindKeys[iKind]);
}

} // namespace

const QList<SFilterChoice> &cqZoneChoices()
{
    // The lambda runs once, on the first call, and later calls return the same list, so references
    // to it stay good until the program ends.
    static const QList<SFilterChoice> choices = [] {
        // The position in this table is the zone number minus one, so the order must not change.
        static const char *const kNames[40] = {"northwestern zone of NA",
                                               "northeastern zone of NA",
                                               "western zone of NA",
                                               "central zone of NA",
                                               "eastern zone of NA",
                                               "southern zone of NA",
                                               "central american zone",
                                               "west indies zone",
                                               "northern zone of SA",
                                               "western zone of SA",
                                               "central zone of SA",
                                               "southwest zone of SA",
                                               "southeast zone of SA",
                                               "western zone of EU",
                                               "central EU zone",
                                               "eastern zone of EU",
                                               "western zone of siberia",
                                               "central siberian zone",
                                               "eastern siberian zone",
                                               "balkan zone",
                                               "southwestern zone of AS",
                                               "southern zone of AS",
                                               "central zone of AS",
                                               "eastern zone of AS",
                                               "japanese zone",
                                               "southeastern zone of AS",
                                               "philippine zone",
                                               "indonesian zone",
                                               "western zone of australia",
                                               "eastern zone of australia",
                                               "central pacific zone",
                                               "new zealand zone",
                                               "northwestern zone of AF",
                                               "northeastern zone of AF",
                                               "central zone of AF",
                                               "equatorial zone of AF",
                                               "eastern zone of AF",
                                               "south AF zone",
                                               "madagascar zone",
                                               "north atlantic zone"};
        QList<SFilterChoice> l {{QStringLiteral("Any"), 0}};
        // For example, i = 13 gives the text "14 - western zone of EU" with the data 14.
        for (int i = 0; i < 40; ++i)
            l.append({QStringLiteral("%1 - %2").arg(i + 1).arg(QLatin1String(kNames[i])), i + 1});
        return l;
    }();
    return choices;
}

const QList<SFilterChoice> &continentChoices()
{
    // The data is the short code alone. "Any" carries its own text as data, where the zone lists
    // use zero.
    static const QList<SFilterChoice> choices {
        {QStringLiteral("Any"), QStringLiteral("Any")},
        {QStringLiteral("NA - North America"), QStringLiteral("NA")},
        {QStringLiteral("SA - South America"), QStringLiteral("SA")},
        {QStringLiteral("EU - Europe"), QStringLiteral("EU")},
        {QStringLiteral("AF - Africa"), QStringLiteral("AF")},
        {QStringLiteral("AS - Asia"), QStringLiteral("AS")},
        {QStringLiteral("OC - Oceania"), QStringLiteral("OC")},
    };
    return choices;
}

QList<SFilterChoice> ituZoneChoices()
{
    // This data is a string while the items after it hold integers; toInt() on the variant reads
    // both kinds.
    QList<SFilterChoice> l {{QStringLiteral("Any"), QStringLiteral("0")}};
    for (int i = 1; i <= 90; ++i)
        l.append({QString::number(i), i});
    return l;
}

QList<SFilterChoice> dxccChoices()
{
    QList<SFilterChoice> l;
    for (const Cty2DxccEntry &entry : cty2DxccSnapshot()) {
        if (entry.stCountry.isEmpty())
            continue;
        // "dxPfx" is an index of the entity list, not of the prefix entries.
        const QString stEntity = dxccPrefixByEntityIndex(entry.iDxPfx);
        // An index that designates no entity has no prefix, so there would be nothing for the item
        // to filter by.
        if (stEntity.isEmpty())
            continue;
        l.append({stEntity + QStringLiteral(" - ") + entry.stCountry, stEntity});
    }
    // Compares by character code, not by locale. Entries with equal text keep their country-list
    // order, so the same list gives the same combo positions each time.
    std::stable_sort(l.begin(), l.end(),
                     [](const SFilterChoice &a, const SFilterChoice &b) { return a.stText < b.stText; });
    return l;
}

QList<SFilterPreset> parseFilterPresets(const QString &stText)
{
    QList<SFilterPreset> presets;
    if (stText.isEmpty())
        return presets;
    for (const QString &stPart : stText.split(QLatin1Char('#'))) {
        const QStringList pieces = stPart.split(QStringLiteral("___"));
        // For example, "A___{}#B" yields one preset, A with "{}"; the part "B" has a single piece
        // and is skipped without affecting its neighbours.
        if (pieces.size() == 2)
            presets.append({pieces.at(0), pieces.at(1)});
    }
    return presets;
}

// Inverse of parseFilterPresets. Nothing is escaped, so neither summary nor JSON may contain "#"
// or "___". An empty list gives an empty text, which reads back as no presets.
QString filterPresetsText(const QList<SFilterPreset> &presets)
{
    QStringList parts;
    for (const SFilterPreset &p : presets)
        parts.append(p.stSummary + QStringLiteral("___") + p.stJson);
    return parts.join(QLatin1Char('#'));
}

QString presetJsonText(const SStationFilterKeys &dx, const SStationFilterKeys &de, const QStringList &lstBands,
                       const QStringList &lstModes)
{
    QJsonObject o;
    const SStationFilterKeys *apSides[2] = {&dx, &de};
    for (int iSide = 0; iSide < 2; ++iSide) {
        for (int iKind = 0; iKind < kStationKinds; ++iKind) {
            // Unchecked kinds are written too, so their combo position survives: an unchecked CQ
            // filter at position 14 becomes "0;14". The position is stored rather than the item's
            // data, so reordering a choice list changes what existing presets select.
            o.insert(
                presetKey(iSide, iKind),
                QStringLiteral("%1;%2").arg(apSides[iSide]->abUse[iKind] ? 1 : 0).arg(apSides[iSide]->aiIndex[iKind]));
        }
    }
    o.insert(QStringLiteral("bands"), lstBands.join(QLatin1Char(';')));
    o.insert(QStringLiteral("modes"), lstModes.join(QLatin1Char(';')));
    return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Indented));
}

bool parsePresetJson(const QString &stJson, SPresetContent &content)
{
    // Text that does not parse gives a null document, which is no object. The function then
    // returns before touching content, and the caller's values stay as they were.
    const QJsonDocument doc = QJsonDocument::fromJson(stJson.toUtf8());
    if (!doc.isObject())
        return false;
    const QJsonObject o = doc.object();
    // Clears whatever the caller passed in, so a filter absent from this JSON cannot keep an
    // earlier value.
    content = SPresetContent();
    for (int iSide = 0; iSide < 2; ++iSide) {
        for (int iKind = 0; iKind < kStationKinds; ++iKind) {
            // A missing key or a value that is not a string reads as empty text, which splits into
            // one piece. The kind is then skipped and its abGiven stays false.
            const QStringList parts = o.value(presetKey(iSide, iKind)).toString().split(QLatin1Char(';'));
            if (parts.size() != 2)
                continue;
            content.abGiven[iSide][iKind] = true;
            // Just the exact text "1" counts as checked. "1;14" gives true and 14; a position that
            // is not a number becomes 0.
            content.sides[iSide].abUse[iKind] = parts.at(0) == QLatin1String("1");
            content.sides[iSide].aiIndex[iKind] = parts.at(1).toInt();
        }
    }
    // The flag records that the key was there, so a caller can tell a preset that says nothing
    // about bands from one that sets them.
    if (o.contains(QStringLiteral("bands"))) {
        content.bBandsGiven = true;
        content.lstBands = o.value(QStringLiteral("bands")).toString().split(QLatin1Char(';'));
    }
    if (o.contains(QStringLiteral("modes"))) {
        content.bModesGiven = true;
        content.lstModes = o.value(QStringLiteral("modes")).toString().split(QLatin1Char(';'));
    }
    return true;
}

QString presetSummary(const SStationFilterKeys &dx, const QString (&asDxText)[kStationKinds],
                      const SStationFilterKeys &de, const QString (&asDeText)[kStationKinds],
                      const QStringList &lstBands, const QStringList &lstModes)
{
    QStringList lines;
    const SStationFilterKeys *apSides[2] = {&dx, &de};
    // The array references decay to pointers here, which lets one loop serve both sides.
    const QString *apTexts[2] = {asDxText, asDeText};
    for (int iSide = 0; iSide < 2; ++iSide) {
        for (int iKind = 0; iKind < kStationKinds; ++iKind) {
            if (apSides[iSide]->abUse[iKind]) {
                // The multi-argument arg() fills all three places in one pass, so a "%1" inside a
                // combo text is left alone. A checked DX CQ filter at zone 14 reads "DX cq: 14 -
                // western zone of EU".
                lines.append(QStringLiteral("%1 %2: %3")
                                 .arg(QLatin1String(kPresetSides[iSide]), QLatin1String(kPresetKindKeys[iKind]),
                                      apTexts[iSide][iKind]));
                // One line per side at most: with CQ and ITU both checked, CQ alone is named. A
                // side with nothing checked adds no line.
                break;
            }
        }
    }
    // Added even for an empty list, so the bands and modes lines are present in each summary.
    lines.append(QStringLiteral("Bands: ") + lstBands.join(QStringLiteral(", ")));
    lines.append(QStringLiteral("Modes: ") + lstModes.join(QStringLiteral(", ")));
    return lines.join(QStringLiteral("\r\n"));
}
