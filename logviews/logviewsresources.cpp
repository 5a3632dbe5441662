/*
 * Registers this library's Qt resources once per process, whichever thread asks first, and then
 * asks for the shared widgets' ones.
 */
#include "logviews/logviewsresources.h"

#include "app/widgets/widgetresources.h"

#include <QtGlobal>

#include <mutex>

// Q_INIT_RESOURCE must stand outside any namespace.
static void registerLogViewsResources()
{
    Q_INIT_RESOURCE(logviews);
}

void initLogViewsResources()
{
    static std::once_flag s_once;
    std::call_once(s_once, &registerLogViewsResources);
    initWidgetResources();
}
