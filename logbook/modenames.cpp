/*
 * Builds and serves the process-wide tables that translate mode names and give a typical frequency
 * for a band. The free functions work on tables handed to them: the built-in table is extended
 * from the user's JSON file, written back, then inverted into a name-to-mode map. QsoData's init
 * methods store the results in the file-local globals, and its static look-ups read them. Those
 * look-ups find nothing until the init methods have run.
 */
#include "logbook/modenames.h"

#include "logbook/qsodata.h"
#include "modehost/adifmodes.h"
#include "platform/folders.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>

namespace {

struct NamePair
{
    const char *from;
    const char *to;
};

// Names older versions and other programs wrote, with their ADIF names.
const NamePair kLegacyNames[] = {
    {"BPSK", "PSK"},   {"BPSK31", "PSK31"}, {"BPSK63", "PSK63"},       {"BPSK125", "PSK125"}, {"AMTOR", "TOR"},
    {"PACKET", "PKT"}, {"AX25", "PKT"},     {"AX.25", "PKT"},          {"THROB", "THRB"},     {"THORB", "THRB"},
    {"PACTOR", "PAC"}, {"CLOVER", "CLO"},   {"CONTESTIA", "CONTESTI"},
};

struct BandFrequency
{
    const char *band;
    double dMHz;
};

// A typical frequency per band, for ADIF records that name only the band.
const BandFrequency kBandFrequencies[] = {
    {"160M", 1.838}, {"80M", 3.58},   {"40M", 7.07},  {"30M", 10.14}, {"20M", 14.07}, {"17M", 18.109},
    {"15M", 21.07},  {"12M", 24.919}, {"10M", 28.12}, {"6M", 50.0},   {"2M", 144.0},  {"70CM", 432.0},
};

// Process-wide tables. Filled once on the GUI thread at the first default
// construction of a QsoData, then only read (so readers need no lock).
QHash<QString, QString> g_legacyNames;
// Kept after start-up as the source of g_reverseTable; the look-ups below do not consult it.
QMap<QString, QStringList> g_modeTable;
QMap<QString, QString> g_reverseTable;
QHash<QString, double> g_bandFrequencies;

// Keeps the order of first appearance and drops repeats. The comparison is case-sensitive, so
// "Usb" and "USB" would both stay.
void appendName(QStringList &list, const QString &stName)
{
    if (!list.contains(stName))
        list.append(stName);
}

} // namespace

namespace ModeNames {

QString subModesFileName()
{
    return QStringLiteral("subModes.json");
}

QHash<QString, QString> legacyNames()
{
    QHash<QString, QString> names;
    for (const NamePair &pair : kLegacyNames)
        names.insert(QString::fromLatin1(pair.from), QString::fromLatin1(pair.to));
    return names;
}

bool mergeSubModes(QMap<QString, QStringList> &modes, const QByteArray &baJson)
{
    // A parse failure gives a null document, which is neither object nor array, so it falls
    // through to the final false with the table untouched.
    const QJsonDocument doc = QJsonDocument::fromJson(baJson);
    if (doc.isObject()) {
        const QJsonObject obj = doc.object();
        // QJsonObject iterates in key order.
        for (auto it = obj.constBegin(); it != obj.constEnd(); ++it) {
            if (!it.value().isArray())
                continue;
            const QJsonArray names = it.value().toArray();
            // The mode is looked up inside the loop, so an empty array adds no entry for its key.
            for (const QJsonValue &name : names)
                appendName(modes[it.key()], name.toString());
        }
        return true;
    }
    if (doc.isArray()) {
        const QJsonArray array = doc.array();
        for (const QJsonValue &element : array) {
            if (!element.isObject())
                continue;
            const QJsonObject obj = element.toObject();
            if (obj.isEmpty())
                continue;
            auto first = obj.constBegin();
            // operator[] creates the mode when it is new. The reference stays good because the
            // loop below changes only this list, not the map.
            QStringList &list = modes[first.key()];
            // "A;B;;A" gives A, B and an empty name; the second A is dropped by appendName. An
            // empty text still yields one empty name.
            const QStringList parts = first.value().toString().split(QLatin1Char(';'));
            for (const QString &stPart : parts)
                appendName(list, stPart);
        }
        return true;
    }
    return false;
}

QMap<QString, QStringList> loadModeTable(const QString &stPath)
{
    // Starting from the built-in table keeps its names first in each list; the user's names
    // follow.
    QMap<QString, QStringList> modes = adifModeTable();
    QFile file(stPath);
    if (file.exists() && file.open(QIODevice::ReadOnly)) {
        const QByteArray baJson = file.readAll();
        file.close();
        // Malformed content is simply not used; the rewrite below replaces it.
        mergeSubModes(modes, baJson);
    }

    // The file always holds the whole table afterwards, so the user sees
    // (and can extend) every known name.
    QFile out(stPath);
    // Truncating is possible here because the old content has already been read into memory and
    // merged.
    if (out.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        out.write(QJsonDocument(toJson(modes)).toJson(QJsonDocument::Indented));
        out.close();
    }
    return modes;
}

QMap<QString, QString> reverseTable(const QMap<QString, QStringList> &modes)
{
    QMap<QString, QString> reverse;
    for (auto it = modes.constBegin(); it != modes.constEnd(); ++it) {
        // insert replaces an earlier value, and QMap iterates in key order. A name listed under
        // both "A" and "B" therefore ends up mapped to "B".
        for (const QString &stName : it.value())
            reverse.insert(stName, it.key());
    }
    return reverse;
}

QJsonObject toJson(const QMap<QString, QStringList> &modes)
{
    QJsonObject obj;
    for (auto it = modes.constBegin(); it != modes.constEnd(); ++it)
        obj.insert(it.key(), QJsonArray::fromStringList(it.value()));
    return obj;
}

} // namespace ModeNames

void QsoData::initModeTables()
{
    // The reverse table is filled last, so finding it non-empty means the other two are set as
    // well.
    if (!g_reverseTable.isEmpty())
        return;

    g_legacyNames = ModeNames::legacyNames();
    g_modeTable = ModeNames::loadModeTable(dataDir() + QLatin1Char('/') + ModeNames::subModesFileName());
    g_reverseTable = ModeNames::reverseTable(g_modeTable);
}

void QsoData::initBandFrequencies()
{
    if (!g_bandFrequencies.isEmpty())
        return;
    for (const BandFrequency &band : kBandFrequencies)
        g_bandFrequencies.insert(QString::fromLatin1(band.band), band.dMHz);
}

QString QsoData::normalizeModeName(const QString &stName)
{
    // The look-ups use value(), which never inserts, so reading leaves the shared tables
    // unchanged.
    return g_legacyNames.value(stName, stName);
}

QString QsoData::mainModeOfSubmode(const QString &stName)
{
    // Legacy spellings are not translated here; pass the name through normalizeModeName first.
    return g_reverseTable.value(stName);
}

double QsoData::bandFrequency(const QString &stBand)
{
    // Keys are upper case while records spell bands like "20m", so the caller has to convert the
    // case before asking.
    return g_bandFrequencies.value(stBand, 0.0);
}
