// The exports of the Contestia plug-in library.

#include "modehost/modeexports.h"
#include "plugins/fsk/contestitxrx.h"

// Creates the mode object for a given host, null without one, deletes it again and reports its
// fixed name.
KOVA_MODE_EXPORT CKovMode *Init(int, QObject *pHost, const char *)
{
    if (!pHost)
        return nullptr;
    return new CContestiTxRx(pHost);
}

KOVA_MODE_EXPORT void Delete(CKovMode *pMode)
{
    delete pMode;
}

KOVA_MODE_EXPORT const char *GetName()
{
    return "CONTESTI";
}
