// The settings profiles of the JT65 mode object: the numeric commands that
// read and set them and the settings file that command 5 writes.

#include "plugins/jt65/jt65txrx.h"

#include "plugins/fsk/modesettingsstore.h"

#include <QJsonObject>

#include <cstring>

namespace jt65 {

namespace {

struct SCharsetName
{
    const char *name;
    int value;
};

const SCharsetName kCharsets[] = {{"ENG", 0},  {"eng", 1},  {"RUS", 2},       {"SWE", 3},
                                  {"ASC8", 4}, {"ASC7", 5}, {"ASC8NOMSB", 6}, {"UNI", 8}};

// The value of a character-set name read from the host's memory: at most
// kMaxCharsetName bytes are looked at, and a text without its terminator
// there is no name. -1 for no name.
int charsetValue(const char *text)
{
    if (!text)
        return -1;
    const size_t n = qstrnlen(text, CJt65TxRx::kMaxCharsetName);
    if (n >= size_t(CJt65TxRx::kMaxCharsetName))
        return -1;
    // Length and bytes must both match, so "ASC8" is not taken for the start of "ASC8NOMSB". Case
    // counts: "ENG" is 0 and "eng" is 1.
    for (const SCharsetName &c : kCharsets)
        if (std::strlen(c.name) == n && std::memcmp(c.name, text, n) == 0)
            return c.value;
    return -1;
}

quint32 baudHundredths(float baud)
{
    // The fraction is cut, not rounded. The range test comes before the conversion because
    // converting a NaN or an out-of-range float to an integer is undefined; such rates give 0.
    const float v = baud * 100.0f;
    return v > 0.0f && v < 4294967295.0f ? quint32(v) : 0;
}

} // namespace

// Runs one numeric command on the active profile. It returns false for a number it does not know
// and then leaves *result untouched, so the caller can tell "unknown" from an answer of 0. a is
// the low 32 bits of the argument; rawA is the full width, needed where the argument is a pointer.
bool CJt65TxRx::profileCommand(int type, quint32 a, intptr_t rawA, intptr_t *result)
{
    SJt65Profile &p = m_profiles[m_iActiveSet];
    // Commands that only set a value answer 1.
    intptr_t r = 1;
    switch (type) {
    case 5:
        ModeSettingsStore(QStringLiteral("JT65")).writeModeSetData(settingsData());
        break;
    case 47:
        p.m_bUseSnap = a != 0;
        break;
    case 48:
        r = p.m_bUseSnap;
        break;
    case 51:
        p.m_bUseAfc = a != 0;
        break;
    case 52:
        r = p.m_bUseAfc;
        break;
    case 60:
        p.m_bUseInv = a != 0;
        break;
    case 61:
        r = p.m_bUseInv;
        break;
    case 77:
        p.m_bUseSquelch = a != 0;
        break;
    case 78:
        r = p.m_bUseSquelch;
        break;
    case 79:
        r = 0; // this mode measures no signal level on the squelch scale
        break;
    case 80:
        p.m_iSqThresh = int(a);
        break;
    case 81:
        // Going through quint32 keeps a negative threshold from being sign-extended in a 64-bit
        // result: -1 is returned as 4294967295.
        r = intptr_t(quint32(p.m_iSqThresh));
        break;
    case 82:
        // A threshold of 31 gives 0, and 32 or more gives 1.
        r = 31 - p.m_iSqThresh < 0 ? 1 : 0; // against a level of 0
        break;
    case 90:
        // The host passes hundredths of a baud: 4545 is stored as 45.45, and command 91 returns
        // 4545 again.
        p.m_fBaudRate = float(double(a) / 100.0);
        break;
    case 91:
        r = intptr_t(baudHundredths(p.m_fBaudRate));
        break;
    case 92:
        p.m_fShift = float(a);
        break;
    case 122:
    case 155: {
        const intptr_t name = rawA;
        const int value = charsetValue(reinterpret_cast<const char *>(name));
        // Only a null pointer answers 0. An unknown name still answers 1 but leaves the character
        // set as it was.
        if (!name)
            r = 0;
        else if (value >= 0)
            p.m_iCharset = value;
        break;
    }
    case 145:
        r = p.m_iCharset >= 4 && p.m_iCharset <= 8;
        break;
    case 149:
        r = p.m_iCharset == 4 ? 8 : p.m_iCharset == 5 ? 7 : 0;
        break;
    case 150:
        r = p.m_iExtra;
        break;
    case 151:
        p.m_iExtra = int(a);
        break;
    case 132:
    case 133:
        // The text is kept in a member because the host receives a bare pointer to its bytes; the
        // pointer holds only until the next 132 or 133. A rate of 45.45 reads "45 bd, 200 Hz".
        m_rateText = QString::asprintf("%i bd, %i Hz", int(baudHundredths(p.m_fBaudRate) / 100), 200).toLatin1();
        r = intptr_t(m_rateText.constData());
        break;
    default:
        return false;
    }
    *result = r;
    return true;
}

QJsonObject CJt65TxRx::settingsData() const
{
    QJsonObject o;
    o.insert(QStringLiteral("Name"), QStringLiteral("JT65"));
    o.insert(QStringLiteral("m_iActiveSet"), m_iActiveSet);
    // All four profiles are written, not just the active one. The profile number is appended to
    // each key, as in "m_bUseInv0" to "m_bUseInv3".
    for (int k = 0; k < 4; ++k) {
        const SJt65Profile &p = m_profiles[k];
        const QString d = QString::number(k);
        o.insert(QStringLiteral("m_bUseInv") + d, p.m_bUseInv);
        o.insert(QStringLiteral("m_bUseAfc") + d, p.m_bUseAfc);
        o.insert(QStringLiteral("m_bUseSnap") + d, p.m_bUseSnap);
        o.insert(QStringLiteral("m_bUseUos") + d, p.m_bUseUos);
        o.insert(QStringLiteral("m_bUseSquelch") + d, p.m_bUseSquelch);
        o.insert(QStringLiteral("m_iSqThresh") + d, p.m_iSqThresh);
        o.insert(QStringLiteral("m_fShift") + d, double(p.m_fShift));
        // QString::asprintf formats in the C locale whatever the process's is.
        o.insert(QStringLiteral("m_fBaudRate") + d, QString::asprintf("%.2f", double(p.m_fBaudRate)));
        o.insert(QStringLiteral("m_iReceiverType") + d, p.m_iReceiverType);
        o.insert(QStringLiteral("CharEncoding") + d, 0);
        o.insert(QStringLiteral("m_iCharset") + d, p.m_iCharset);
    }
    o.insert(QStringLiteral("m_fRxFreq"), double(m_fRxFreq));
    o.insert(QStringLiteral("m_fTxFreq"), double(m_fTxFreq));
    o.insert(QStringLiteral("m_rxFqFixed"), m_bRxLocked);
    o.insert(QStringLiteral("m_txFqFixed"), m_bTxLocked);
    return o;
}

} // namespace jt65
