// The exports of the PSK plug-in library.

#include "modehost/modeexports.h"
#include "platform/qtuserprompt.h"
#include "plugins/psk/pskkovmode.h"

namespace {

// The library carries its own copy of the prompt interface; without a
// prompt installed in that copy the settings dialog would never be shown.
QtUserPrompt g_pskPrompt;

} // namespace

KOVA_MODE_EXPORT CKovMode *Init(int, QObject *pHost, const char *)
{
    if (!pHost)
        return nullptr;
    UserPrompt::setInstance(&g_pskPrompt);
    return new PSK_KovMode(pHost);
}

KOVA_MODE_EXPORT void Delete(CKovMode *pMode)
{
    delete pMode;
}
