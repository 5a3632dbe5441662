/*
 * Answers two questions about mode names from constant tables: which submodes a mode has, and
 * which mode a text belongs to. The first table becomes a map on first request. The second map is
 * a global that starts empty and is filled by one explicit call, so a lookup made earlier gives
 * the text back unchanged. The two use separate submode lists, so a submode listed under a mode in
 * the first need not be a key in the second.
 */
#include "modehost/adifmodes.h"

namespace {

// One row: a mode and its submodes after the mode itself, separated by ",".
// (Some submode names hold a blank, so the blank cannot separate them.)
struct ModeRow
{
    const char *mode;
    const char *subModes;
};

// Modes and their submodes, in the order they are listed.
const ModeRow kModeTable[] = {
    {"AM", ""},
    {"ARDOP", ""},
    {"ATV", ""},
    {"C4FM", ""},
    {"CHIP", "CHIP64,CHIP128"},
    {"CLO", ""},
    {"CONTESTI", ""},
    {"CW", "PCW"},
    {"DIGITALVOICE", ""},
    {"DOMINO", "DOM-M,DOM4,DOM5,DOM8,DOM11,DOM16,DOM22,DOM44,DOM88,DOMINOEX,DOMINOF"},
    {"DSTAR", ""},
    {"FAX", ""},
    {"FM", ""},
    {"FSK441", ""},
    {"FT8", ""},
    {"HELL", "FMHELL,FSKHELL,HELL80,HELLX5,HELLX9,HFSK,PSKHELL,SLOWHELL"},
    {"ISCAT", "ISCAT-A,ISCAT-B"},
    {"JT4", "JT4A,JT4B,JT4C,JT4D,JT4E,JT4F,JT4G"},
    {"JT6M", ""},
    {"JT9", "JT9-1,JT9-2,JT9-5,JT9-10,JT9-30,JT9A,JT9B,JT9C,JT9D,JT9E,JT9E FAST,JT9F,"
            "JT9F FAST,JT9G,JT9G FAST,JT9H,JT9H FAST"},
    {"JT44", ""},
    {"JT65", "JT65A,JT65B,JT65B2,JT65C,JT65C2"},
    {"MFSK", "FSQCALL,FST4,FST4W,FT4,JS8,JTMS,MFSK4,MFSK8,MFSK11,MFSK16,MFSK22,MFSK31,"
             "MFSK32,MFSK64,MFSK64L,MFSK128,MFSK128L,Q65"},
    {"MSK144", ""},
    {"MT63", ""},
    {"OLIVIA", "OLIVIA 4/125,OLIVIA 4/250,OLIVIA 8/250,OLIVIA 8/500,OLIVIA 16/500,"
               "OLIVIA 16/1000,OLIVIA 32/1000"},
    {"OPERA", "OPERA-BEACON,OPERA-QSO"},
    {"PAC", "PAC2,PAC3,PAC4"},
    {"PAX", "PAX2"},
    {"PKT", ""},
    {"PSK", "8PSK125,8PSK125F,8PSK125FL,8PSK250,8PSK250F,8PSK250FL,8PSK500,8PSK500F,"
            "8PSK1000,8PSK1000F,8PSK1200F,FSK31,PSK10,PSK31,PSK63,PSK63F,PSK63RC4,"
            "PSK63RC5,PSK63RC10,PSK63RC20,PSK63RC32,PSK125,PSK125C12,PSK125R,PSK125RC10,"
            "PSK125RC12,PSK125RC16,PSK125RC4,PSK125RC5,PSK250,PSK250C6,PSK250R,PSK250RC2,"
            "PSK250RC3,PSK250RC5,PSK250RC6,PSK250RC7,PSK500,PSK500C2,PSK500C4,PSK500R,"
            "PSK500RC2,PSK500RC3,PSK500RC4,PSK800C2,PSK800RC2,PSK1000,PSK1000C2,PSK1000R,"
            "PSK1000RC2,PSKAM10,PSKAM31,PSKAM50,PSKFEC31,QPSK31,QPSK63,QPSK125,QPSK250,"
            "QPSK500,SIM31"},
    {"PSK2K", ""},
    {"Q15", ""},
    {"QRA64", "QRA64A,QRA64B,QRA64C,QRA64D,QRA64E"},
    {"ROS", "ROS-EME,ROS-HF,ROS-MF"},
    {"RTTY", "ASCI"},
    {"RTTYM", ""},
    {"SSB", "LSB,USB"},
    {"SSTV", ""},
    {"T10", ""},
    {"THOR", "THOR-M,THOR4,THOR5,THOR8,THOR11,THOR16,THOR22,THOR25X4,THOR50X1,THOR50X2,"
             "THOR100"},
    {"THRB", "THRBX,THRBX1,THRBX2,THRBX4,THROB1,THROB2,THROB4"},
    {"TOR", "AMTORFEC,GTOR,NAVTEX,SITORB"},
    {"V4", ""},
    {"VOI", ""},
    {"WINMOR", ""},
    {"WSPR", ""},
};

// Submodes that the submode map sends to a mode. Every mode of kModeTable
// (and FT4) also maps to itself.
const ModeRow kSubModeMap[] = {
    {"CHIP", "CHIP64,CHIP128"},
    {"CW", "PCW"},
    {"DOMINO", "DOMINOEX,DOMINOF"},
    {"HELL", "FMHELL,FSKHELL,HELL80,HFSK,PSKHELL"},
    {"ISCAT", "ISCAT-A,ISCAT-B"},
    {"JT4", "JT4A,JT4B,JT4C,JT4D,JT4E,JT4F,JT4G"},
    {"JT9", "JT9-1,JT9-2,JT9-5,JT9-10,JT9-30,JT9A,JT9B,JT9C,JT9D,JT9E,JT9E FAST,JT9F,"
            "JT9F FAST,JT9G,JT9G FAST,JT9H,JT9H FAST"},
    {"JT65", "JT65A,JT65B,JT65B2,JT65C,JT65C2"},
    {"MFSK", "FSQCALL,JS8,MFSK4,MFSK8,MFSK11,MFSK16,MFSK22,MFSK31,MFSK32,MFSK64,MFSK128"},
    {"OLIVIA", "OLIVIA 4/125,OLIVIA 4/250,OLIVIA 8/250,OLIVIA 8/500,OLIVIA 16/500,"
               "OLIVIA 16/1000,OLIVIA 32/1000"},
    {"OPERA", "OPERA-BEACON,OPERA-QSO"},
    {"PAC", "PAC2,PAC3,PAC4"},
    {"PAX", "PAX2"},
    {"PSK", "FSK31,PSK10,PSK31,PSK63,PSK63F,PSK125,PSK250,PSK500,PSK1000,PSKAM10,PSKAM31,"
            "PSKAM50,PSKFEC31,QPSK31,QPSK63,QPSK125,QPSK250,QPSK500,SIM31"},
    {"QRA64", "QRA64A,QRA64B,QRA64C,QRA64D,QRA64E"},
    {"ROS", "ROS-EME,ROS-HF,ROS-MF"},
    {"RTTY", "ASCI"},
    {"SSB", "LSB,USB"},
    {"THRB", "THRBX"},
    {"TOR", "AMTORFEC,GTOR"},
};

// kModeTable has FT4 only as a submode of MFSK, so the loop over its modes would miss it. The
// separate entry made from this name keeps FT4 as FT4 instead of MFSK.
const char kFt4[] = "FT4";

// The empty case needs its own answer: split() on an empty string returns a list with one empty
// name, which would give modes such as AM a blank submode.
QStringList splitNames(const char *names)
{
    const QString st = QString::fromLatin1(names);
    return st.isEmpty() ? QStringList() : st.split(QLatin1Char(','));
}

QMap<QString, QStringList> buildModeTable()
{
    QMap<QString, QStringList> table;
    for (const ModeRow &row : kModeTable) {
        const QString stMode = QString::fromLatin1(row.mode);
        // The row SSB with "LSB,USB" becomes SSB, LSB, USB, and AM with no submodes becomes a list
        // of AM alone. QMap orders by key, so readers that iterate meet JT44 before JT6M, whatever
        // the row order.
        table.insert(stMode, QStringList(stMode) + splitNames(row.subModes));
    }
    return table;
}

// Written only by fillSubModeMap() on the GUI thread before any reader runs.
QMap<QString, QString> g_subModeMap;

} // namespace

const QMap<QString, QStringList> &adifModeTable()
{
    static const QMap<QString, QStringList> table = buildModeTable();
    return table;
}

const QMap<QString, QString> &subModeMap()
{
    // This is the live map, not a copy: a reference taken before the fill sees the entries
    // afterwards.
    return g_subModeMap;
}

void fillSubModeMap()
{
    for (const ModeRow &row : kModeTable)
        g_subModeMap.insert(QString::fromLatin1(row.mode), QString::fromLatin1(row.mode));
    g_subModeMap.insert(QString::fromLatin1(kFt4), QString::fromLatin1(kFt4));
    // These rows come after the modes because insert() replaces an existing value: a name entered
    // both as a mode and as a submode here would end up with the submode's target.
    for (const ModeRow &row : kSubModeMap) {
        const QString stMode = QString::fromLatin1(row.mode);
        for (const QString &stSub : splitNames(row.subModes))
            g_subModeMap.insert(stSub, stMode);
    }
}

QString adifModeOfText(const QString &stText)
{
    // Keys are upper case, so "usb" finds USB and gives SSB. PSK63RC4 is in the mode table but has
    // no key here, so it comes back as it was. constFind() adds no entry for a missing key, which
    // keeps lookups read-only.
    const auto it = g_subModeMap.constFind(stText.toUpper());
    return it != g_subModeMap.constEnd() ? it.value() : stText;
}
