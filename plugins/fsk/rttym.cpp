// The exports of the RTTYM plug-in library.

#include "modehost/modeexports.h"
#include "plugins/fsk/rttymtxrx.h"

KOVA_MODE_EXPORT CKovMode *Init(int, QObject *pHost, const char *)
{
    if (!pHost)
        return nullptr;
    return new CRttyMTxRx(pHost);
}

KOVA_MODE_EXPORT void Delete(CKovMode *pMode)
{
    delete pMode;
}

KOVA_MODE_EXPORT const char *GetName()
{
    return "RTTYM";
}
