/*
 * Registers the qsoedit resources once per process, even under concurrent calls, then calls the
 * shared widgets' initialiser every time.
 */
#include "qsoedit/qsoeditresources.h"

#include "app/widgets/widgetresources.h"

#include <QtGlobal>

#include <mutex>

// Q_INIT_RESOURCE must stand outside any namespace.
static void registerQsoEditResources()
{
    Q_INIT_RESOURCE(qsoedit);
}

void initQsoEditResources()
{
    static std::once_flag s_once;
    std::call_once(s_once, &registerQsoEditResources);
    initWidgetResources();
}
