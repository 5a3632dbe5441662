/*
 * Loads and saves the DX cluster panel's settings in two separate stores, an ini group and a
 * database section, with the telnet password held apart in the secret store. The ini path clamps
 * numbers as it reads them and replaces its whole group on a save, while the filter keys pass
 * through helpers that build their names from one table of stems. The table path turns the telnet
 * list into JSON and back. It also carries the password's stored text and a keep flag from load to
 * save, so readTable has to run before writeTable for an unreadable password to survive.
 */
#include "cluster/clustersettings.h"

#include "config/settings.h"
#include "logbook/cdbquorvel.h"
#include "platform/secretstore.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QSettings>

#include <algorithm>

Q_LOGGING_CATEGORY(lcClusterSettings, "kova.cluster.settings")

namespace {

const char kIniPanels[] = "Panels";
const char kIniGroup[] = "DxClusterSettingsDlg";
const char kTableSection[] = "DxClusterSettingsDlg";
// Used both as the key in the section and as the tail of the secret store's entry name, so the two
// change together.
const char kPasswordKey[] = "telNetPWD_0";

// Key stems of the station filters, in EStationFilterKind order.
const char *const kStationStems[kStationKinds] = {"Dxcc", "Cq", "Itu", "Continent"};

// Both the read and write helpers build their keys here, so the spelling cannot drift between
// them. Kind kStationCq with side "DE" gives "filter_CqDE".
QString stationIndexKey(int iKind, const char *pszSide)
{
    // "filter_dxccDX": the DXCC position key alone starts in lower case.
    QString stStem = QString::fromLatin1(kStationStems[iKind]);
    if (iKind == kStationDxcc)
        stStem = QStringLiteral("dxcc");
    return QStringLiteral("filter_") + stStem + QString::fromLatin1(pszSide);
}

// The stem keeps its capital for every kind here, so DXCC gives "filter_UseDxccDX" beside the
// position key "filter_dxccDX".
QString stationUseKey(int iKind, const char *pszSide)
{
    return QStringLiteral("filter_Use") + QString::fromLatin1(kStationStems[iKind]) + QString::fromLatin1(pszSide);
}

// Station keys share the "filter_" prefix with the band and mode checks, so they are told apart by
// comparing with all 16 names: two sides, four kinds, a position and a use key for each. The
// comparison is case-sensitive.
bool isStationKey(const QString &stKey)
{
    for (const char *pszSide : {"DX", "DE"}) {
        for (int i = 0; i < kStationKinds; ++i) {
            if (stKey == stationIndexKey(i, pszSide) || stKey == stationUseKey(i, pszSide))
                return true;
        }
    }
    return false;
}

// A missing key takes the value of a default-constructed SStationFilterKeys: position 0, and only
// the DXCC radio checked.
void readStationKeys(QSettings &group, SStationFilterKeys &keys, const char *pszSide)
{
    const SStationFilterKeys defaults;
    for (int i = 0; i < kStationKinds; ++i) {
        // A negative or non-numeric position becomes 0. No upper limit is applied, as the length
        // of the combo is not known here.
        keys.aiIndex[i] = std::max(0, group.value(stationIndexKey(i, pszSide), defaults.aiIndex[i]).toInt());
        keys.abUse[i] = group.value(stationUseKey(i, pszSide), defaults.abUse[i]).toBool();
    }
}

void writeStationKeys(QSettings &group, const SStationFilterKeys &keys, const char *pszSide)
{
    for (int i = 0; i < kStationKinds; ++i) {
        group.setValue(stationIndexKey(i, pszSide), keys.aiIndex[i]);
        group.setValue(stationUseKey(i, pszSide), keys.abUse[i]);
    }
}

// Text that is no number reads as 0 and is then clamped, so "refreshDelay" = "abc" gives 1, not
// the default 60; the default serves a missing key only. std::clamp needs iMin <= iMax.
int boundedInt(const QSettings &group, const char *pszKey, int iDefault, int iMin, int iMax)
{
    return std::clamp(group.value(QLatin1String(pszKey), iDefault).toInt(), iMin, iMax);
}

QColor colorValue(const QSettings &group, const char *pszKey, const QColor &defaultColor)
{
    // Read without a default, so that a missing key shows as an invalid QVariant and can be told
    // from a stored text.
    const QVariant v = group.value(QLatin1String(pszKey));
    return v.isValid() ? QColor(v.toString()) : defaultColor;
}

} // namespace

// Compares element by element, since == on two built-in arrays would compare their addresses.
bool SStationFilterKeys::operator==(const SStationFilterKeys &o) const
{
    return std::equal(std::begin(abUse), std::end(abUse), std::begin(o.abUse))
           && std::equal(std::begin(aiIndex), std::end(aiIndex), std::begin(o.aiIndex));
}

QString SDxClusterSettings::defaultServerAddress()
{
    return QStringLiteral("http://www.dxsummit.fi/");
}

QString SDxClusterSettings::defaultRbnHost()
{
    return QStringLiteral("telnet.reversebeacon.net");
}

TelnetServerMap SDxClusterSettings::defaultTelnetServers()
{
    TelnetServerMap servers;
    servers.insert(QStringLiteral("dxfun.com"), {QStringLiteral("dxfun.com"), 8000});
    servers.insert(QStringLiteral("dxc.ve7cc.net"), {QStringLiteral("dxc.ve7cc.net"), 7300});
    return servers;
}

// Gives "DxClusterSettingsDlg/telNetPWD_0". readTable and writeTable both ask the secret store by
// this name; a different name on one side would lose the saved password.
QString SDxClusterSettings::passwordEntryName()
{
    return QLatin1String(kTableSection) + QLatin1Char('/') + QLatin1String(kPasswordKey);
}

void SDxClusterSettings::readFilterKeys(QSettings &group)
{
    // Emptied first, so that a second read leaves no names from the one before.
    mapFilterChecks.clear();
    for (const QString &stKey : group.childKeys()) {
        // "filter_" is 7 characters long, so "filter_20m" is stored under "20m". Without the
        // isStationKey test a combo position would land in the map as a checked flag.
        if (stKey.startsWith(QLatin1String("filter_")) && !isStationKey(stKey))
            mapFilterChecks.insert(stKey.mid(7), group.value(stKey, true).toBool());
    }
    readStationKeys(group, dxKeys, "DX");
    readStationKeys(group, deKeys, "DE");
}

// Writes into whatever group is open and removes nothing itself; writeIni clears the group
// beforehand.
void SDxClusterSettings::writeFilterKeys(QSettings &group) const
{
    for (auto it = mapFilterChecks.cbegin(); it != mapFilterChecks.cend(); ++it)
        group.setValue(QStringLiteral("filter_") + it.key(), it.value());
    writeStationKeys(group, dxKeys, "DX");
    writeStationKeys(group, deKeys, "DE");
}

void SDxClusterSettings::readIni(QSettings &settings, const QFont &defaultFont, const QColor &defaultText,
                                 const QColor &defaultBackground, const QColor &defaultAlternate)
{
    // A default-constructed object supplies the fallback for each missing key, which keeps the
    // defaults in one place, the member initialisers.
    const SDxClusterSettings d;
    settings.beginGroup(QLatin1String(kIniPanels));
    settings.beginGroup(QLatin1String(kIniGroup));
    stServerAddress = settings.value(QStringLiteral("server_address"), d.stServerAddress).toString();
    iServerPort = boundedInt(settings, "server_port", d.iServerPort, 0, 99);
    stServerPage = settings.value(QStringLiteral("server_page"), d.stServerPage).toString();
    bLoadOnStart = settings.value(QStringLiteral("loadOnStart"), d.bLoadOnStart).toBool();
    bAutoLoad = settings.value(QStringLiteral("autoLoad"), d.bAutoLoad).toBool();
    bModeOnClick = settings.value(QStringLiteral("modeOnClick"), d.bModeOnClick).toBool();
    bRefresh = settings.value(QStringLiteral("refresh"), d.bRefresh).toBool();
    iRefreshDelay = boundedInt(settings, "refreshDelay", d.iRefreshDelay, 1, 600);
    iExpirateIn = boundedInt(settings, "expirateIn", d.iExpirateIn, 0, 600);
    bTuneRX = settings.value(QStringLiteral("tuneRX"), d.bTuneRX).toBool();
    bEnableSpoting = settings.value(QStringLiteral("enableSpoting"), d.bEnableSpoting).toBool();
    bShowQSONew = settings.value(QStringLiteral("show_QSONew"), d.bShowQSONew).toBool();
    bShowQSOBefore = settings.value(QStringLiteral("show_QSOBefore"), d.bShowQSOBefore).toBool();
    bShowQSONotAllowed = settings.value(QStringLiteral("show_QSONotAllowed"), d.bShowQSONotAllowed).toBool();
    bShowQSL = settings.value(QStringLiteral("show_QSL"), d.bShowQSL).toBool();
    bImplicitModeByBandPlan =
        settings.value(QStringLiteral("ImplicitModeContestByBandPlan"), d.bImplicitModeByBandPlan).toBool();
    // Starts from the caller's font, so weight, style and other traits stay as given; only family
    // and size are stored.
    tableFont = defaultFont;
    tableFont.setFamily(settings.value(QStringLiteral("tableFont"), defaultFont.family()).toString());
    // A font sized in pixels reports a point size of -1. Such a value, or unreadable text, leaves
    // the default size, as setPointSize accepts only sizes above 0.
    const int iSize = settings.value(QStringLiteral("tableFontSize"), defaultFont.pointSize()).toInt();
    if (iSize > 0)
        tableFont.setPointSize(iSize);
    // The three palette colours have no default in the struct, so the caller's are used; only
    // colorNotRBN falls back to d.
    fontColor = colorValue(settings, "fontColor", defaultText);
    backgroundColor = colorValue(settings, "backgroundColor", defaultBackground);
    alternativeColor = colorValue(settings, "alternativeColor", defaultAlternate);
    colorNotRBN = colorValue(settings, "colorNotRBN", d.colorNotRBN);
    iCountSpotters = boundedInt(settings, "countSpotters", d.iCountSpotters, 0, 99);
    bHideUndefBands = settings.value(QStringLiteral("hideUndefBands"), d.bHideUndefBands).toBool();
    stRbnHost = settings.value(QStringLiteral("rbnHost"), d.stRbnHost).toString();
    readFilterKeys(settings);
    settings.endGroup();
    settings.endGroup();
}

bool SDxClusterSettings::writeIni(QSettings &settings) const
{
    if (Settings::isSavingDisabled())
        return false;
    settings.beginGroup(QLatin1String(kIniPanels));
    settings.beginGroup(QLatin1String(kIniGroup));
    // An empty name removes every key of the open group. This has to come before the first
    // setValue, and inside both groups, or it would clear more than this panel's keys.
    settings.remove(QString());
    settings.setValue(QStringLiteral("loadOnStart"), bLoadOnStart);
    settings.setValue(QStringLiteral("autoLoad"), bAutoLoad);
    settings.setValue(QStringLiteral("modeOnClick"), bModeOnClick);
    settings.setValue(QStringLiteral("refresh"), bRefresh);
    settings.setValue(QStringLiteral("refreshDelay"), iRefreshDelay);
    settings.setValue(QStringLiteral("expirateIn"), iExpirateIn);
    settings.setValue(QStringLiteral("tuneRX"), bTuneRX);
    settings.setValue(QStringLiteral("enableSpoting"), bEnableSpoting);
    writeFilterKeys(settings);
    settings.setValue(QStringLiteral("show_QSONew"), bShowQSONew);
    settings.setValue(QStringLiteral("show_QSOBefore"), bShowQSOBefore);
    settings.setValue(QStringLiteral("show_QSONotAllowed"), bShowQSONotAllowed);
    settings.setValue(QStringLiteral("show_QSL"), bShowQSL);
    settings.setValue(QStringLiteral("ImplicitModeContestByBandPlan"), bImplicitModeByBandPlan);
    settings.setValue(QStringLiteral("server_address"), stServerAddress);
    settings.setValue(QStringLiteral("server_port"), iServerPort);
    settings.setValue(QStringLiteral("server_page"), stServerPage);
    settings.setValue(QStringLiteral("tableFont"), tableFont.family());
    settings.setValue(QStringLiteral("tableFontSize"), tableFont.pointSize());
    settings.setValue(QStringLiteral("fontColor"), fontColor.name());
    settings.setValue(QStringLiteral("backgroundColor"), backgroundColor.name());
    settings.setValue(QStringLiteral("alternativeColor"), alternativeColor.name());
    settings.setValue(QStringLiteral("colorNotRBN"), colorNotRBN.name());
    settings.setValue(QStringLiteral("countSpotters"), iCountSpotters);
    settings.setValue(QStringLiteral("hideUndefBands"), bHideUndefBands);
    settings.setValue(QStringLiteral("rbnHost"), stRbnHost);
    settings.endGroup();
    settings.endGroup();
    // sync comes before the status check, so that a failure to write the file shows in the result.
    settings.sync();
    return settings.status() == QSettings::NoError;
}

TelnetServerMap SDxClusterSettings::parseTelnetServers(const QString &stJson)
{
    TelnetServerMap servers;
    // Text that is not valid JSON, or whose top level is an array, gives an empty object here, so
    // the loop adds nothing and the defaults are returned.
    const QJsonDocument doc = QJsonDocument::fromJson(stJson.toUtf8());
    const QJsonObject o = doc.object();
    for (auto it = o.constBegin(); it != o.constEnd(); ++it) {
        if (!it.value().isObject())
            continue;
        const QJsonObject server = it.value().toObject();
        const QJsonValue port = server.value(QStringLiteral("port"));
        // toInt gives 0 for a number with a fraction, so 7300.5 is skipped just like 70000. A port
        // written as text, such as "7300", is not a number and counts as missing.
        const int iPort = port.isDouble() ? port.toInt() : 0;
        // A port no TCP server can have is not taken; a missing one reads 0.
        if (port.isDouble() && (iPort < 1 || iPort > 65535 || port.toDouble() != iPort))
            continue;
        servers.insert(it.key(), {server.value(QStringLiteral("host")).toString(), iPort});
    }
    return servers.isEmpty() ? defaultTelnetServers() : servers;
}

QString SDxClusterSettings::telnetServersJson(const TelnetServerMap &servers)
{
    QJsonObject o;
    for (auto it = servers.cbegin(); it != servers.cend(); ++it)
        o.insert(it.key(), QJsonObject {{QStringLiteral("host"), it->host}, {QStringLiteral("port"), it->port}});
    return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Indented));
}

// When the section cannot be opened, every field keeps its earlier value and the secret store is
// not asked.
void SDxClusterSettings::readTable(CDBQuorvel &db, const QString &stOwnCall)
{
    if (!db.beginGroup(QLatin1String(kTableSection)))
        return;
    telnetServers = parseTelnetServers(db.value(QStringLiteral("telNetServers")));
    // With no name stored the first in key order is selected; for the default list that is
    // "dxc.ve7cc.net", which sorts before "dxfun.com".
    stTelnetServer = db.value(QStringLiteral("telNetServer_0"));
    if (stTelnetServer.isEmpty() && !telnetServers.isEmpty())
        stTelnetServer = telnetServers.firstKey();
    stTelnetUser = db.value(QStringLiteral("telNetUser_0"));
    if (stTelnetUser.isEmpty())
        stTelnetUser = stOwnCall;
    stStoredPassword = db.value(QLatin1String(kPasswordKey));
    bTelnetEnable = db.valueBool(QStringLiteral("telNetEnable"), false);
    // Telnet wins when both switches are stored as on, so bTelnetEnable has to be read first.
    bWebClusterEnable = !bTelnetEnable && db.valueBool(QStringLiteral("webClusterEnable"), false);
    bRbnEnable = db.valueBool(QStringLiteral("telnetRBNEnable"), false);
    stPresets = db.value(QStringLiteral("DxClusterFilters"));
    db.endGroup();
    // The secret store is asked outside the section: it may wait on D-Bus.
    const SecretStore::SStoredSecret secret =
        SecretStore::instance().readSetting(passwordEntryName(), stStoredPassword);
    stTelnetPassword = secret.stSecret;
    // Tells writeTable to put stStoredPassword back unchanged, as stTelnetPassword then does not
    // hold the real password.
    bKeepStoredPassword = !secret.bReadable;
}

// Not const, unlike writeIni, because a successful save updates stStoredPassword.
bool SDxClusterSettings::writeTable(CDBQuorvel &db)
{
    if (Settings::isSavingDisabled())
        return false;
    // Starts as the text last read and goes back as it is while bKeepStoredPassword is set;
    // otherwise storeSetting supplies the text to store.
    QString stStored = stStoredPassword;
    if (!bKeepStoredPassword) {
        QString stError;
        if (!SecretStore::instance().storeSetting(passwordEntryName(), stTelnetPassword, stStored, &stError)) {
            // Never the clear text: an earlier marker stays, else nothing.
            qCWarning(lcClusterSettings).noquote() << "the cluster password is not saved:" << stError;
            stStored = SecretStore::isMarker(stStoredPassword) ? stStoredPassword : QString();
        }
    }
    if (!db.beginGroup(QLatin1String(kTableSection)))
        return false;
    // Each later call stands left of "&& bOk", so it runs even after an earlier one failed; the
    // other way round, the first failure would skip all the remaining keys.
    bool bOk = db.setValue(QStringLiteral("telNetServers"), telnetServersJson(telnetServers));
    bOk = db.setValue(QStringLiteral("telNetServer_0"), stTelnetServer) && bOk;
    bOk = db.setValue(QStringLiteral("telNetUser_0"), stTelnetUser) && bOk;
    bOk = db.setValue(QLatin1String(kPasswordKey), stStored) && bOk;
    bOk = db.setValueBool(QStringLiteral("webClusterEnable"), bWebClusterEnable) && bOk;
    bOk = db.setValueBool(QStringLiteral("telNetEnable"), bTelnetEnable) && bOk;
    bOk = db.setValueBool(QStringLiteral("telnetRBNEnable"), bRbnEnable) && bOk;
    bOk = db.setValue(QStringLiteral("DxClusterFilters"), stPresets) && bOk;
    db.endGroup();
    // Taken over only when every value was written, so the field keeps matching the last complete
    // save or load.
    if (bOk)
        stStoredPassword = stStored;
    return bOk;
}
