/*
 * Keeps the record of one spot together with the stations that reported it, and converts it to and
 * from QVariant and JSON. The spotters sit in a list, while two maps hold positions in that list,
 * one keyed by call and one by distance. addSpotter() fills all three, also when a record is read
 * from JSON, and the readers check each position before using it. Entries are appended or replaced
 * in place, which keeps the stored positions valid.
 */
#include "cluster/kovdxdata.h"

#include <QJsonArray>

namespace {
// An absent key takes the member's default; a present key of another type
// takes the JSON library's own conversion default (0, false, empty).
int jsonInt(const QJsonObject &o, const QString &stKey, int iDefault)
{
    // The default covers only a missing key. With a default of -1, no key gives -1, while a key
    // holding text gives 0.
    const auto it = o.constFind(stKey);
    return it == o.constEnd() ? iDefault : it.value().toInt();
}
bool jsonBool(const QJsonObject &o, const QString &stKey)
{
    return o.value(stKey).toBool();
}
double jsonDouble(const QJsonObject &o, const QString &stKey)
{
    return o.value(stKey).toDouble();
}
QString jsonString(const QJsonObject &o, const QString &stKey)
{
    return o.value(stKey).toString();
}

// Unlike the record's own optional fields, these are written whatever their value, unknown zones
// included. The report count is not among them.
QJsonObject spotterToJson(const CDxSpotterData &s)
{
    QJsonObject o;
    o.insert(QStringLiteral("m_stCallSpotter"), s.m_stCallSpotter);
    o.insert(QStringLiteral("m_stInfo"), s.m_stInfo);
    o.insert(QStringLiteral("m_stType"), s.m_stType);
    o.insert(QStringLiteral("m_iSnr"), s.m_iSnr);
    o.insert(QStringLiteral("m_iSpeed"), s.m_iSpeed);
    o.insert(QStringLiteral("m_iDistance"), s.m_iDistance);
    o.insert(QStringLiteral("m_iCqZone"), s.m_iCqZone);
    o.insert(QStringLiteral("m_iItuZone"), s.m_iItuZone);
    o.insert(QStringLiteral("m_stDxcc"), s.m_stDxcc);
    o.insert(QStringLiteral("m_stContinent"), s.m_stContinent);
    return o;
}

CDxSpotterData spotterFromJson(const QJsonObject &o)
{
    CDxSpotterData s;
    s.m_stCallSpotter = jsonString(o, QStringLiteral("m_stCallSpotter"));
    s.m_stInfo = jsonString(o, QStringLiteral("m_stInfo"));
    s.m_stType = jsonString(o, QStringLiteral("m_stType"));
    s.m_iSnr = jsonInt(o, QStringLiteral("m_iSnr"), 0);
    s.m_iSpeed = jsonInt(o, QStringLiteral("m_iSpeed"), 0);
    // The distance is read back as a whole number of km.
    s.m_iDistance = static_cast<int>(jsonDouble(o, QStringLiteral("m_iDistance")));
    s.m_iCqZone = jsonInt(o, QStringLiteral("m_iCqZone"), -1);
    s.m_iItuZone = jsonInt(o, QStringLiteral("m_iItuZone"), -1);
    s.m_stDxcc = jsonString(o, QStringLiteral("m_stDxcc"));
    s.m_stContinent = jsonString(o, QStringLiteral("m_stContinent"));
    s.m_iCount = 1;
    return s;
}
} // namespace

// The spotter list grows as reports come: room for 1000 reserved up front
// held 72 KB of memory for every record, stored, listed or copied, where
// nearly every spot has one spotter.
CKovDxData::CKovDxData(QObject *parent) : QObject(parent) {}

// A QObject cannot be copied, so the copy starts with a fresh base without a parent; object name
// and signal connections stay with the source. Only the data goes through copyFrom().
CKovDxData::CKovDxData(const CKovDxData &other) : QObject(nullptr)
{
    copyFrom(other);
}

CKovDxData &CKovDxData::operator=(const CKovDxData &other)
{
    if (this != &other)
        copyFrom(other);
    return *this;
}

CKovDxData::~CKovDxData() = default;

// Serves both the copy constructor and the assignment, so a new data member has to be added here
// or copies silently lose it. The list and its two maps must be copied together, since the maps
// hold positions in that very list.
void CKovDxData::copyFrom(const CKovDxData &o)
{
    m_IDdata = o.m_IDdata;
    m_bValid = o.m_bValid;
    m_stCall = o.m_stCall;
    m_iFq = o.m_iFq;
    m_timeUTC = o.m_timeUTC;
    m_stLoc = o.m_stLoc;
    m_stMode = o.m_stMode;
    m_bModeByBandPlan = o.m_bModeByBandPlan;
    m_stBand = o.m_stBand;
    m_stCountry = o.m_stCountry;
    m_iCqZone = o.m_iCqZone;
    m_iItuZone = o.m_iItuZone;
    m_stDxcc = o.m_stDxcc;
    m_stContinent = o.m_stContinent;
    m_dxQSOState = o.m_dxQSOState;
    m_dxQSOSource = o.m_dxQSOSource;
    m_timeReceived = o.m_timeReceived;
    m_mapFqVotes = o.m_mapFqVotes;
    m_listSpotters = o.m_listSpotters;
    m_mapSpotterByDistance = o.m_mapSpotterByDistance;
    m_mapSpotterByCall = o.m_mapSpotterByCall;
}

// The map is sorted by distance, so its last entry is the farthest; last() must not be called on
// an empty map, hence the first test. Null means no spotter. The pointer leads into the list and
// holds only until the list changes or the record goes.
const CDxSpotterData *CKovDxData::farthestSpotter() const
{
    if (m_mapSpotterByDistance.isEmpty())
        return nullptr;
    const int i = m_mapSpotterByDistance.last();
    if (i < 0 || i >= m_listSpotters.size())
        return nullptr;
    return &m_listSpotters.at(i);
}

// One entry is kept per spotter call. A repeated call puts the new report at the old position and
// adds up the counts: 2 stored and 1 arriving give 3. A new call is appended and indexed: A at 500
// km, then B at 2000 km, take positions 0 and 1, so the distance map ends with 1 and
// farthestSpotter() returns B.
void CKovDxData::addSpotter(CDxSpotterData spotter)
{
    const auto it = m_mapSpotterByCall.constFind(spotter.m_stCallSpotter);
    if (it != m_mapSpotterByCall.constEnd() && it.value() >= 0 && it.value() < m_listSpotters.size()) {
        spotter.m_iCount += m_listSpotters.at(it.value()).m_iCount;
        m_listSpotters[it.value()] = spotter;
        return;
    }
    m_listSpotters.append(spotter);
    const int i = m_listSpotters.size() - 1;
    m_mapSpotterByCall.insert(spotter.m_stCallSpotter, i);
    m_mapSpotterByDistance.insert(spotter.m_iDistance, i);
}

// Lists spotters one per line, farthest first. A negative iMaxCount sets no limit and 0 gives an
// empty text. RBN spots show the signal and, on request, the distance, as in "K1XYZ 12 dB | 6500
// km"; the other sources show the spotter's remark.
QString CKovDxData::spotterText(int iMaxCount, bool bWithDistance) const
{
    int n = m_mapSpotterByDistance.size();
    if (iMaxCount >= 0 && iMaxCount < n)
        n = iMaxCount;
    QString st;
    auto it = m_mapSpotterByDistance.constEnd();
    for (int k = 0; k < n; ++k) {
        // constEnd() lies past the last entry, so the step back comes before the read. As n never
        // exceeds the map's size, the walk stops at the first entry.
        --it;
        const int i = it.value();
        if (i < 0 || i >= m_listSpotters.size())
            continue;
        const CDxSpotterData &s = m_listSpotters.at(i);
        // The line break depends on the text so far, not on k, so a skipped entry leaves no blank
        // line. Both values go into one arg() call, so a percent sign in the first is not taken
        // for a placeholder.
        st += QStringLiteral("%1%2 ").arg(st.isEmpty() ? QString() : QStringLiteral("\n"), s.m_stCallSpotter);
        if (m_dxQSOSource == DxSourceRbn) {
            st += QStringLiteral("%1 dB").arg(s.m_iSnr);
            if (bWithDistance)
                st += QStringLiteral(" | %1 km").arg(s.m_iDistance, 0, 'f', 0);
        } else {
            st += QStringLiteral("%1").arg(s.m_stInfo);
        }
    }
    return st;
}

QVariant CKovDxData::toVariant()
{
    return QVariant::fromValue(*this);
}

// Fields without a usable value are left out, and fromJsonObj() then restores the default: 0 for
// the frequency, empty for texts, -1 for zones. A zone of 0 therefore comes back as -1. The
// arrival time and the frequency votes are not written.
QJsonObject CKovDxData::toJsonObj()
{
    QJsonObject o;
    o.insert(QStringLiteral("m_IDdata"), m_IDdata);
    o.insert(QStringLiteral("m_bValid"), m_bValid);
    if (m_iFq > 0)
        o.insert(QStringLiteral("m_iFq"), m_iFq);
    if (!m_stCall.isEmpty())
        o.insert(QStringLiteral("m_stCall"), m_stCall);
    // The text format has whole seconds, so milliseconds are lost.
    if (m_timeUTC.isValid())
        o.insert(QStringLiteral("m_timeUTC"), m_timeUTC.toString(Qt::TextDate));
    if (!m_stLoc.isEmpty())
        o.insert(QStringLiteral("m_stLoc"), m_stLoc);
    if (!m_stMode.isEmpty())
        o.insert(QStringLiteral("m_stMode"), m_stMode);
    o.insert(QStringLiteral("m_bModeByBandPlan"), m_bModeByBandPlan);
    if (!m_stBand.isEmpty())
        o.insert(QStringLiteral("m_stBand"), m_stBand);
    if (!m_stCountry.isEmpty())
        o.insert(QStringLiteral("m_stCountry"), m_stCountry);
    if (m_iCqZone > 0)
        o.insert(QStringLiteral("m_iCqZone"), m_iCqZone);
    if (m_iItuZone > 0)
        o.insert(QStringLiteral("m_iItuZone"), m_iItuZone);
    if (!m_stDxcc.isEmpty())
        o.insert(QStringLiteral("m_stDxcc"), m_stDxcc);
    if (!m_stContinent.isEmpty())
        o.insert(QStringLiteral("m_stContinent"), m_stContinent);
    if (!m_listSpotters.isEmpty()) {
        QJsonArray a;
        for (const CDxSpotterData &s : qAsConst(m_listSpotters))
            a.append(spotterToJson(s));
        o.insert(QStringLiteral("m_listSpotters"), a);
    }
    o.insert(QStringLiteral("m_dxQSOState"), m_dxQSOState);
    o.insert(QStringLiteral("m_dxQSOSource"), m_dxQSOSource);
    return o;
}

void CKovDxData::fromVarian(const QVariant &v)
{
    const int iType = qMetaTypeId<CKovDxData>();
    if (v.userType() == iType) {
        *this = v.value<CKovDxData>();
        return;
    }
    // convert() changes the variant in place, so it works on a copy. A value that cannot be
    // converted resets this record to a default one.
    QVariant c = v;
    if (c.convert(iType))
        *this = c.value<CKovDxData>();
    else
        *this = CKovDxData();
}

// Overwrites the fields that toJsonObj() writes, with absent keys falling back to defaults;
// arrival time and frequency votes stay as they are. Spotters go through addSpotter(), which
// builds both maps and merges entries with the same call.
void CKovDxData::fromJsonObj(const QJsonObject &o)
{
    m_IDdata = jsonInt(o, QStringLiteral("m_IDdata"), -1);
    m_bValid = jsonBool(o, QStringLiteral("m_bValid"));
    m_iFq = jsonDouble(o, QStringLiteral("m_iFq"));
    m_stCall = jsonString(o, QStringLiteral("m_stCall"));
    const QJsonValue vTime = o.value(QStringLiteral("m_timeUTC"));
    m_timeUTC = vTime.isUndefined() ? QDateTime() : QDateTime::fromString(vTime.toString(), Qt::TextDate);
    m_stLoc = jsonString(o, QStringLiteral("m_stLoc"));
    m_stMode = jsonString(o, QStringLiteral("m_stMode"));
    m_bModeByBandPlan = jsonBool(o, QStringLiteral("m_bModeByBandPlan"));
    m_stBand = jsonString(o, QStringLiteral("m_stBand"));
    m_stCountry = jsonString(o, QStringLiteral("m_stCountry"));
    m_iCqZone = jsonInt(o, QStringLiteral("m_iCqZone"), -1);
    m_iItuZone = jsonInt(o, QStringLiteral("m_iItuZone"), -1);
    m_stDxcc = jsonString(o, QStringLiteral("m_stDxcc"));
    m_stContinent = jsonString(o, QStringLiteral("m_stContinent"));
    const QJsonValue vList = o.value(QStringLiteral("m_listSpotters"));
    if (vList.isArray()) {
        const QJsonArray a = vList.toArray();
        for (const QJsonValue &e : a) {
            if (e.isObject())
                addSpotter(spotterFromJson(e.toObject()));
        }
    }
    m_dxQSOState = jsonInt(o, QStringLiteral("m_dxQSOState"), -1);
    m_dxQSOSource = jsonInt(o, QStringLiteral("m_dxQSOSource"), -1);
}

// Queued signals can carry these types only once they are registered, so this has to run before
// the first such delivery. The names must match the spelling in the signal signatures.
void registerDxDataMetaTypes()
{
    qRegisterMetaType<CKovDxData>("CKovDxData");
    qRegisterMetaType<QList<CKovDxData>>("QList<CKovDxData>");
    qRegisterMetaType<DxQSOStates>("DxQSOStates");
}
