// The exports of the HELL plug-in library.

#include "modehost/modeexports.h"
#include "platform/qtuserprompt.h"
#include "plugins/hell/helltxrx.h"

namespace {

// The library carries its own copy of the prompt interface; without a
// prompt installed in that copy a prompt would never be shown.
QtUserPrompt g_hellPrompt;

} // namespace

KOVA_MODE_EXPORT CKovMode *Init(int, QObject *pHost, const char *)
{
    if (!pHost)
        return nullptr;
    UserPrompt::setInstance(&g_hellPrompt);
    return new CHellTxRx(pHost);
}

KOVA_MODE_EXPORT void Delete(CKovMode *pMode)
{
    delete pMode;
}
