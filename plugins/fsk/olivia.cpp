// The exports of the Olivia plug-in library.

#include "modehost/modeexports.h"
#include "plugins/fsk/oliviatxrx.h"

KOVA_MODE_EXPORT CKovMode *Init(int, QObject *pHost, const char *)
{
    if (!pHost)
        return nullptr;
    return new COliviaTxRx(pHost);
}

KOVA_MODE_EXPORT void Delete(CKovMode *pMode)
{
    delete pMode;
}

KOVA_MODE_EXPORT const char *GetName()
{
    return "OLIVIA";
}
