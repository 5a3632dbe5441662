#pragma once

// The contract between the CAT host and every CAT driver library.
//
// Host and drivers are built separately and meet only through this header:
// the exported entry points (resolved by name at run time), the 32-bit
// driver handle, the state codes of signalCatError, the CAT mode codes, the
// layout of CCatSettings and the signature texts of the signal/slot
// connections that a driver makes with its host object. Everything here is
// header-only so that the host does not have to link the driver framework.

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <QtGlobal>

#include <cstddef>

// ---------------------------------------------------------------------------
// Driver handle

// Names one driver instance. 0 means "no instance".
using CatHandle = quint32;
constexpr CatHandle kNoCatHandle = 0;

// A fresh handle: the first 32-bit field of a new random UUID. May in rare
// cases be 0 or collide; the exports decide whether to draw again.
inline CatHandle catNewHandle()
{
    return QUuid::createUuid().data1;
}

// ---------------------------------------------------------------------------
// CW settings record

// The CW settings of a CAT, passed by reference from the driver to the host
// (signalCwCatData). The layout is fixed because host and driver are
// compiled apart: three one-byte flags, then a 4-byte aligned 32-bit pitch.
struct CCatSettings
{
    bool m_bCwViaSoundCard = false; // "bCWout"
    bool m_bCwViaCatCommand = false; // "bCWviaCat"
    bool m_bCwInLSB = false; // "bSWisLSB"
    qint32 m_iCwPitch = 0; // "iCWPitch", Hz
};
static_assert(sizeof(bool) == 1, "CCatSettings needs one-byte flags");
static_assert(offsetof(CCatSettings, m_bCwViaSoundCard) == 0, "CCatSettings layout");
static_assert(offsetof(CCatSettings, m_bCwViaCatCommand) == 1, "CCatSettings layout");
static_assert(offsetof(CCatSettings, m_bCwInLSB) == 2, "CCatSettings layout");
static_assert(offsetof(CCatSettings, m_iCwPitch) == 4, "CCatSettings layout");
static_assert(sizeof(CCatSettings) == 8, "CCatSettings layout");

// ---------------------------------------------------------------------------
// State codes of signalCatError (the only ones a driver emits)

enum ECatState : qint32 {
    CAT_STATE_INIT = 1, // mode table being set up, ports not yet open
    CAT_STATE_ON = 0, // CAT port open, polling started
    CAT_STATE_PORT_ERROR = 2, // the CAT port reported an error when opened
    CAT_STATE_OFF = -1, // the connection was closed
};

// ---------------------------------------------------------------------------
// CAT mode codes

constexpr quint32 CAT_MODE_USB = 0;
constexpr quint32 CAT_MODE_LSB = 1;
constexpr quint32 CAT_MODE_CW = 2;
constexpr quint32 CAT_MODE_CWR = 11;
constexpr quint32 CAT_MODE_SSB = 29;
constexpr quint32 CAT_MODE_NONE = 30;

// The side of a CAT mode, carried with mode changes to the log bar, the
// hub and the KiwiSDR input: 1 for the lower side, -1 for none known, every
// other value is the upper side.
enum CatSubModes : qint32 {
    CAT_SUBMODE_NONE = -1,
    CAT_SUBMODE_USB = 0,
    CAT_SUBMODE_LSB = 1,
};

struct SCatModeCode
{
    quint32 uCode;
    const char *pszName;
};

// Every code that has a name. 14, 20 to 23 and 26 to 28 have none; a driver
// maps those through its own mode tables.
inline constexpr SCatModeCode kCatModeCodes[] = {
    {0, "USB"},   {1, "LSB"},  {2, "CW"},    {3, "AM"},     {4, "FM"},   {5, "PKT"},  {6, "PKTR"},  {7, "RTTY"},
    {8, "RTTYR"}, {9, "FSK"},  {10, "FSKR"}, {11, "CWR"},   {12, "CWN"}, {13, "CWW"}, {15, "CWNR"}, {16, "AMN"},
    {17, "AMW"},  {18, "FMN"}, {19, "FMW"},  {24, "PKTFM"}, {25, "DIG"}, {29, "SSB"}, {30, "NONE"},
};

// The name of a mode code; empty for a code without a name.
inline QString catModeName(quint32 uCode)
{
    for (const SCatModeCode &m : kCatModeCodes) {
        if (m.uCode == uCode)
            return QString::fromLatin1(m.pszName);
    }
    return QString();
}

// How the host turns a default-mode name (from getDescription) into a mode
// code. Only these names are known; every other name, "NONE" included,
// gives CAT_MODE_NONE. Names are compared exactly.
inline constexpr SCatModeCode kCatDefaultModeCodes[] = {
    {0, "USB"},  {1, "LSB"}, {29, "SSB"}, {3, "AM"},   {4, "FM"},    {2, "CW"},
    {11, "CWR"}, {5, "PKT"}, {6, "PKTR"}, {7, "RTTY"}, {8, "RTTYR"},
};

inline quint32 catModeCodeForDefaultName(const QString &stName)
{
    for (const SCatModeCode &m : kCatDefaultModeCodes) {
        if (stName == QLatin1String(m.pszName))
            return m.uCode;
    }
    return CAT_MODE_NONE;
}

// ---------------------------------------------------------------------------
// Description lines of getDescription, each "key=value"

inline constexpr char kCatDescFullName[] = "FullName=Transiver "; // + vendor name
inline constexpr char kCatDescModelList[] = "ModelList="; // + "name;" per model
inline constexpr char kCatDescDefDIG[] = "DefDIG=";
inline constexpr char kCatDescDefCW[] = "DefCW=";
inline constexpr char kCatDescDefVoice[] = "DefVoice=";

// ---------------------------------------------------------------------------
// Exports: plain (extern "C") names, Qt types passed by pointer, called from
// the host's GUI thread.

#define KOVA_CAT_EXPORT extern "C" Q_DECL_EXPORT

// Creates an instance for the CAT named *name, attaches it to host, stores
// its handle through id (before anything can fail) and 0 through err.
// Returns whether the CAT port opened.
typedef bool (*PFN_CatConnect)(QString *name, QObject *host, quint32 *id, int *err);
// Closes and deletes the instance. The name is spelled so on purpose: it is
// the symbol every host resolves.
typedef void (*PFN_CatDisonnect)(quint32 id);
// Runs the instance's modal settings dialog.
typedef void (*PFN_CatSetup)(quint32 id);
// Clears *out and fills it with the description lines.
typedef void (*PFN_getDescription)(quint32 id, QStringList *out);
typedef void (*PFN_getShortName)(QString *out);
typedef void (*PFN_getVersionInfo)(double *out);
typedef bool (*PFN_DoSettings)();

inline constexpr char kCatExportConnect[] = "CatConnect";
inline constexpr char kCatExportDisconnect[] = "CatDisonnect";
inline constexpr char kCatExportSetup[] = "CatSetup";
inline constexpr char kCatExportDescription[] = "getDescription";
inline constexpr char kCatExportShortName[] = "getShortName";
inline constexpr char kCatExportVersionInfo[] = "getVersionInfo";
inline constexpr char kCatExportDoSettings[] = "DoSettings";

// ---------------------------------------------------------------------------
// Host connections, made by the driver by signature text with automatic
// connection type. The texts are those given to QObject::connect after the
// method-code digit; Qt normalises the spacing and treats qint32/quint32 as
// int/uint, so declarations may use int, uint and QString.

enum ECatDirection {
    CAT_HOST_TO_DRIVER,
    CAT_DRIVER_TO_HOST,
};

struct SCatConnection
{
    ECatDirection eDirection;
    const char *pszSignal; // declared by the sender
    const char *pszSlot; // declared by the receiver
};

// Made first, as the opening step of attaching, so that the host sees the
// state codes of the set-up itself.
inline constexpr SCatConnection kCatErrorConnection = {CAT_DRIVER_TO_HOST, "signalCatError (qint32)",
                                                       "slotCatError (qint32)"};

// The fourteen connections, in the order in which they are made.
inline constexpr SCatConnection kCatHostConnections[] = {
    {CAT_HOST_TO_DRIVER, "signalRXGetCatSettings()", "slotGetCwCatData()"},
    {CAT_DRIVER_TO_HOST, "signalCwCatData (CCatSettings&)", "slotSWSetCatSettings(CCatSettings&)"},
    {CAT_DRIVER_TO_HOST, "signalModeChanged (quint32, const QString&)", "slotModeChanged (quint32, const QString&)"},
    {CAT_HOST_TO_DRIVER, "signalOnModeChanged(quint32, const QString&)", "slotOnModeChanged(quint32, const QString&)"},
    {CAT_HOST_TO_DRIVER, "signalSetPttOn()", "slotSetPttOn()"},
    {CAT_HOST_TO_DRIVER, "signalSetPttOff()", "slotSetPttOff()"},
    {CAT_HOST_TO_DRIVER, "signalSetDtrState(bool)", "slotSetCwState(bool)"},
    {CAT_DRIVER_TO_HOST, "signalFqChanged_A (quint32)", "slotFqChanged_A( quint32)"},
    {CAT_HOST_TO_DRIVER, "signalOnFqChanged_A(quint32)", "slotOnFqChanged_A(quint32)"},
    {CAT_DRIVER_TO_HOST, "signalFqChanged_B (quint32)", "slotFqChanged_B( quint32)"},
    {CAT_HOST_TO_DRIVER, "signalOnFqChanged_B(quint32)", "slotOnFqChanged_B(quint32)"},
    {CAT_HOST_TO_DRIVER, "signalSetVfoIndex(QObject*, int)", "slotSetVfoIndex(QObject*, int)"},
    {CAT_DRIVER_TO_HOST, "signalVfoIndexChanged(int)", "slotVFOchanged(int)"},
    {CAT_HOST_TO_DRIVER, "signalSendCatCommand(QString, bool)", "slotSendCatCommand(QString, bool)"},
};
constexpr int kCatHostConnectionCount = int(sizeof(kCatHostConnections) / sizeof(kCatHostConnections[0]));
static_assert(kCatHostConnectionCount == 14, "fourteen host connections");

// The texts with their method-code digit, as QObject::connect takes them.
inline QByteArray catSignalText(const char *pszSignature)
{
    return QByteArray("2") + pszSignature;
}

inline QByteArray catSlotText(const char *pszSignature)
{
    return QByteArray("1") + pszSignature;
}

// Makes one connection between a driver object and its host, in the
// direction the row says. An invalid handle comes back when one side lacks
// its end (Qt then warns).
inline QMetaObject::Connection catConnect(const SCatConnection &row, QObject *pDriver, QObject *pHost)
{
    QObject *pSender = row.eDirection == CAT_HOST_TO_DRIVER ? pHost : pDriver;
    QObject *pReceiver = row.eDirection == CAT_HOST_TO_DRIVER ? pDriver : pHost;
    return QObject::connect(pSender, catSignalText(row.pszSignal).constData(), pReceiver,
                            catSlotText(row.pszSlot).constData(), Qt::AutoConnection);
}

Q_DECLARE_METATYPE(CatSubModes)
