#include "modehost/modehostuiresources.h"

#include <QtGlobal>

#include <mutex>

// Q_INIT_RESOURCE must stand outside any namespace.
static void registerModeHostUiResources()
{
    Q_INIT_RESOURCE(modehost);
}

void initModeHostUiResources()
{
    static std::once_flag s_once;
    std::call_once(s_once, &registerModeHostUiResources);
}
