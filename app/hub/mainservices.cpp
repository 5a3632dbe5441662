/*
 * Keeps the one registered services pointer without owning it, and works out a signal's frequency
 * from dial and audio.
 */
#include "app/hub/mainservices.h"

namespace {
CMainServices *g_pServices = nullptr;
}

CMainServices *CMainServices::instance()
{
    return g_pServices;
}

void CMainServices::setInstance(CMainServices *pServices)
{
    g_pServices = pServices;
}

double CMainServices::rfFrequency(double dDial, double dAudio, bool bLsb, const QString &stMode)
{
    static const char *const s_aDialModes[] = {"CW", "SSB", "AM", "FM"};
    for (const char *pszMode : s_aDialModes) {
        if (stMode == QLatin1String(pszMode))
            return dDial;
    }
    // Dial 14074 and audio 1.5, both in kHz, give 14075.5 on USB and 14072.5 on LSB.
    return bLsb ? dDial - dAudio : dDial + dAudio;
}
