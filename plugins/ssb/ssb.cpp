// The exports of the SSB plug-in library.

#include "modehost/modeexports.h"
#include "plugins/ssb/ssbtxrx.h"

KOVA_MODE_EXPORT CKovMode *Init(int, QObject *pHost, const char *)
{
    if (!pHost)
        return nullptr;
    return new CSSBTxRx(pHost);
}

KOVA_MODE_EXPORT void Delete(CKovMode *pMode)
{
    delete pMode;
}
