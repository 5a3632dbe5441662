// The exports of the RTTY plug-in library.

#include "modehost/modeexports.h"
#include "platform/qtuserprompt.h"
#include "plugins/rtty/rttykovmode.h"

namespace {

// The library carries its own copy of the prompt interface; without a
// prompt installed in that copy the settings dialog would never be shown.
QtUserPrompt g_prompt;

} // namespace

KOVA_MODE_EXPORT CKovMode *Init(int, QObject *pHost, const char *)
{
    if (!pHost)
        return nullptr;
    UserPrompt::setInstance(&g_prompt);
    return new RTTY_KovMode(pHost);
}

KOVA_MODE_EXPORT void Delete(CKovMode *pMode)
{
    delete pMode;
}

KOVA_MODE_EXPORT const char *GetName()
{
    return "RTTY";
}
