#pragma once

#include <QColor>
#include <QFont>
#include <QMap>
#include <QString>
#include <QStringList>

class QSettings;
class CDBQuorvel;

// One telnet DX cluster of the list: its host and port.
struct STelnetServer
{
    QString host;
    qint32 port = 0;

    bool operator==(const STelnetServer &o) const { return host == o.host && port == o.port; }
};
// Name to cluster, ordered by name (plain case-sensitive comparison).
using TelnetServerMap = QMap<QString, STelnetServer>;

// The four station filters of one side (the DX station or the spotter), in
// the order of the preset keys and the summary: DXCC, CQ zone, ITU zone,
// continent.
enum EStationFilterKind { kStationDxcc, kStationCq, kStationItu, kStationContinent, kStationKinds };

// One side's filter rows as stored: which radio is checked and each combo's
// position (positions, not values: a changed country list moves the choice).
struct SStationFilterKeys
{
    bool abUse[kStationKinds] = {true, false, false, false};
    int aiIndex[kStationKinds] = {0, 0, 0, 0};

    bool operator==(const SStationFilterKeys &o) const;
};

// Every setting of the DX cluster panel, in the two stores where it lives:
// ini group "Panels"/"DxClusterSettingsDlg" and section
// "DxClusterSettingsDlg" of tbl_settings. The settings dialog is the only
// writer; the panel reads the web cluster address from the ini group.
//
// Keys of the ini group: "server_address", "server_port", "server_page",
// "loadOnStart", "autoLoad", "modeOnClick", "refresh", "refreshDelay",
// "expirateIn", "tuneRX", "enableSpoting", "show_QSONew", "show_QSOBefore",
// "show_QSONotAllowed", "show_QSL", "ImplicitModeContestByBandPlan",
// "tableFont", "tableFontSize", "fontColor", "backgroundColor",
// "alternativeColor", "colorNotRBN" ("#rrggbb"), "countSpotters",
// "hideUndefBands", "rbnHost" (the Reverse Beacon Network host; its port is
// 7000), and the filter keys: "filter_" + a band or mode name (checked),
// "filter_dxccDX", "filter_ItuDX", "filter_CqDX", "filter_ContinentDX" (combo
// positions), "filter_UseDxccDX", "filter_UseItuDX", "filter_UseCqDX",
// "filter_UseContinentDX" (radios), and the same ending in "DE". A save
// rewrites the whole group: keys no field holds are dropped.
//
// Keys of the tbl_settings section: "telNetServers" (JSON object, name to
// {host, port}), "telNetServer_0" (selected name), "telNetUser_0",
// "telNetPWD_0" (only a marker of the secret store, never the password),
// the switches "webClusterEnable", "telNetEnable", "telnetRBNEnable" ("1" /
// "0"), and "DxClusterFilters" (the presets text).
//
// Numbers are brought into their controls' ranges when read, so a save
// writes them so ("server_port" keeps at most 99). With the no-save flag
// nothing is written, to either store or to the secret store.
struct SDxClusterSettings
{
    static const int kRbnPort = 7000;
    static QString defaultServerAddress();
    static QString defaultRbnHost();
    // The two clusters of a fresh installation, on ports 8000 and 7300.
    static TelnetServerMap defaultTelnetServers();
    // The secret store's entry of the password.
    static QString passwordEntryName();

    // ini group
    QString stServerAddress = defaultServerAddress();
    int iServerPort = 80; // 0 to 99
    QString stServerPage = QStringLiteral("text/dx50.html");
    bool bLoadOnStart = false;
    bool bAutoLoad = false;
    bool bModeOnClick = false;
    bool bRefresh = true;
    int iRefreshDelay = 60; // 1 to 600
    int iExpirateIn = 0; // 0 to 600
    bool bTuneRX = true;
    bool bEnableSpoting = false;
    bool bShowQSONew = true;
    bool bShowQSOBefore = true;
    bool bShowQSONotAllowed = true;
    bool bShowQSL = false;
    bool bImplicitModeByBandPlan = false;
    QFont tableFont;
    QColor fontColor;
    QColor backgroundColor;
    QColor alternativeColor;
    QColor colorNotRBN = QColor(255, 255, 0);
    int iCountSpotters = 2; // 0 to 99
    bool bHideUndefBands = false;
    QString stRbnHost = defaultRbnHost();
    // "filter_" + name for every band and mode row; a name without entry
    // counts as checked.
    QMap<QString, bool> mapFilterChecks;
    SStationFilterKeys dxKeys;
    SStationFilterKeys deKeys;

    // tbl_settings section
    TelnetServerMap telnetServers;
    QString stTelnetServer;
    QString stTelnetUser;
    QString stTelnetPassword; // in memory only
    bool bTelnetEnable = false;
    bool bWebClusterEnable = false;
    bool bRbnEnable = false;
    QString stPresets;
    // Set when the stored password could not be read: a save then keeps the
    // stored marker (and the secret behind it) instead of an empty password,
    // until the field is edited.
    bool bKeepStoredPassword = false;
    QString stStoredPassword; // the value read under "telNetPWD_0"

    bool filterChecked(const QString &stName) const { return mapFilterChecks.value(stName, true); }

    // Reads the ini group (a settings object positioned on nothing); the
    // font and the three palette colours are the defaults of the table.
    void readIni(QSettings &settings, const QFont &defaultFont, const QColor &defaultText,
                 const QColor &defaultBackground, const QColor &defaultAlternate);
    // Reads the section; an empty user gives stOwnCall.
    void readTable(CDBQuorvel &db, const QString &stOwnCall);
    bool writeIni(QSettings &settings) const;
    // Writes the section; the password goes to the secret store first. False
    // when the section could not be written.
    bool writeTable(CDBQuorvel &db);

    // The filter keys alone, inside the open ini group.
    void readFilterKeys(QSettings &group);
    void writeFilterKeys(QSettings &group) const;

    // The telnet list of "telNetServers": an object whose object members
    // give name to (host, port); a missing port is 0, a member whose port is
    // outside 1 to 65535 is skipped. Anything else, or no
    // usable member, gives the two default clusters.
    static TelnetServerMap parseTelnetServers(const QString &stJson);
    static QString telnetServersJson(const TelnetServerMap &servers);
};
