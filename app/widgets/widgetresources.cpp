/*
 * Registers two compiled-in resource sets once per process; concurrent first callers wait until
 * that is done.
 */
#include "app/widgets/widgetresources.h"

#include <QtGlobal>

#include <mutex>

// Q_INIT_RESOURCE must stand outside any namespace.
static void registerWidgetResources()
{
    Q_INIT_RESOURCE(appwidgets);
    Q_INIT_RESOURCE(flags);
}

void initWidgetResources()
{
    static std::once_flag s_once;
    std::call_once(s_once, &registerWidgetResources);
}
