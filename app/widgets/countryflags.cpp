#include "app/widgets/countryflags.h"

#include "app/widgets/widgetresources.h"
#include "country/dxccdatabase.h"
#include "country/resolver.h"

#include <QHash>

namespace {
struct SFlagOverride
{
    const char *pszCountryName; // as in the country file
    const char *pszFlagName;
};

// Entities whose country name does not give their flag's name. Keyed by the
// country file's names rather than by list positions, so that a country file
// that adds or drops an entity moves nothing.
const SFlagOverride kFlagOverrides[] = {
    {"West Malaysia", "malaysia"},
    {"East Malaysia", "malaysia"},
    {"Trinidad & Tobago", "trinidad_and_tobago"},
    {"The Gambia", "gambia"},
    {"Fed. Rep. of Germany", "germany"},
    {"Bosnia-Herzegovina", "bosnia_and_herzegovina"},
    {"Spain", "spain"},
    {"Balearic Islands", "spain"},
    {"Canary Islands", "spain"},
    {"Northern Ireland", "ireland"},
    {"Republic of Korea", "south_korea"},
    {"African Italy", "italy"},
    {"Guinea-Bissau", "guinea_bissau"},
    {"United States of America", "usa"},
    {"Alaska", "usa"},
    {"US Virgin Islands", "usa"},
    {"Czech Republic", "czech_republic"},
    {"Slovak Republic", "slovakia"},
    {"Bonaire", "netherlands"},
    {"Greece", "greece"},
    {"Mount Athos", "greece"},
    {"Asiatic Turkey", "turkey"},
    {"European Turkey", "turkey"},
    {"Corsica", "france"},
    {"European Russia", "russia"},
    {"Kaliningrad", "russia"},
    {"Asiatic Russia", "russia"},
    {"Republic of South Sudan", "south_sudan"},
};

// Guarded by dxccMutex(); empty until a CCountryMap is made.
QHash<QString, QString> &flagOverrides()
{
    static QHash<QString, QString> s_hOverrides;
    return s_hOverrides;
}
} // namespace

CCountryMap::CCountryMap(QObject *parent) : QObject(parent)
{
    initWidgetResources();
    DxccLock lock(dxccMutex());
    QHash<QString, QString> &hOverrides = flagOverrides();
    for (const SFlagOverride &o : kFlagOverrides)
        hOverrides.insert(QString::fromLatin1(o.pszCountryName), QString::fromLatin1(o.pszFlagName));
}

// The table outlives the object.
CCountryMap::~CCountryMap() = default;

QString countryFlagName(int iPrefixIndex)
{
    DxccLock lock(dxccMutex());
    const DxccTables &t = dxccTables();
    if (iPrefixIndex < 0 || iPrefixIndex >= t.vPrefixEntries.size())
        return QString();
    const qint32 iEntity = t.vPrefixEntries[iPrefixIndex].m_iDxccEntry;
    if (iEntity < 0 || size_t(iEntity) >= t.vEntities.size())
        return QString();
    const QString &stCountry = t.vEntities[size_t(iEntity)].m_stCountryName;
    const auto it = flagOverrides().constFind(stCountry);
    if (it != flagOverrides().constEnd())
        return it.value();
    return stCountry.toLower().replace(QLatin1Char(' '), QLatin1Char('_'));
}

QString countryFlagNameForCall(const QString &stCall)
{
    DxccInfoData info;
    return countryFlagName(lookupDxccInfo(stCall, info));
}

QString countryFlagPath(const QString &stFlagName)
{
    return QStringLiteral(":/res/flags/24x24/flag_%1.png").arg(stFlagName.toLower());
}
