// The exports of the MFSK plug-in library.

#include "modehost/modeexports.h"
#include "platform/qtuserprompt.h"
#include "plugins/mfsk/mfsktxrx.h"

namespace {

// The library carries its own copy of the prompt interface; without a
// prompt installed in that copy the settings dialog would never be shown.
QtUserPrompt g_mfskPrompt;

} // namespace

KOVA_MODE_EXPORT CKovMode *Init(int, QObject *pHost, const char *)
{
    if (!pHost)
        return nullptr;
    UserPrompt::setInstance(&g_mfskPrompt);
    return new CMfskTxRx(pHost);
}

KOVA_MODE_EXPORT void Delete(CKovMode *pMode)
{
    delete pMode;
}
