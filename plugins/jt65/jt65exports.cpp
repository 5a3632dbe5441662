/*
 * Adapts the flat plugin exports to a CJt65TxRx object. Init creates it, and the host hands the
 * pointer back with each later call until Delete or command 0x8000 destroys it. Apart from
 * constant texts, no state is kept here.
 */
#include "plugins/jt65/jt65exports.h"

#include "plugins/jt65/jt65txrx.h"

#include <QMainWindow>

using jt65::CJt65TxRx;

namespace {

// The cast is unchecked, so mode must be a pointer that came from Init.
CJt65TxRx *jt65Mode(kovold::CKovMode *mode)
{
    return static_cast<CJt65TxRx *>(mode);
}

} // namespace

kovold::CKovMode *Init(int, QMainWindow *host)
{
    return host ? new CJt65TxRx(host) : nullptr;
}

void Delete(kovold::CKovMode *mode)
{
    delete mode;
}

void AddRxSamples(kovold::CKovMode *mode, const short *samples, int count)
{
    if (mode)
        jt65Mode(mode)->addRxSamples(samples, count);
}

// Without a mode it returns 0 and leaves the buffer untouched.
int FillSoundBuffer(kovold::CKovMode *mode, short *buffer, int count)
{
    return mode ? jt65Mode(mode)->fillSoundBuffer(buffer, count) : 0;
}

intptr_t ModeCommand(kovold::CKovMode *mode, int type, intptr_t a, int b, int c)
{
    static const char kName[] = "JT65";
    // Answered before the null check, so these two work without a mode; the static array keeps the
    // returned pointer valid.
    if (type == 23 || type == 24)
        return intptr_t(kName);
    if (!mode)
        return 0;
    // After this the host's pointer dangles: no Delete may follow.
    if (type == 0x8000) {
        Delete(mode);
        return 0;
    }
    return jt65Mode(mode)->modeCommand(type, a, b, c);
}

void SetPtt(int) {}

void SetSampleRate(int) {}

QStringList GetMacros()
{
    static const QStringList macros = {QStringLiteral("-Olivia"),
                                       QStringLiteral("<SET TONES:n> - set number of tones"),
                                       QStringLiteral("<SET BW:n> - set bandwidth in Hz"),
                                       QStringLiteral("<GET SN> - get S/N ratio"),
                                       QStringLiteral("<GET OFFSET> - get frequency offset"),
                                       QStringLiteral("<GET RATE> - get sample rate difference")};
    return macros;
}

JT65::JT65() = default;
JT65 &JT65::operator=(const JT65 &) = default;
JT65 &JT65::operator=(JT65 &&) noexcept = default;
