#include "contest/contestresources.h"

#include <QtGlobal>

// Q_INIT_RESOURCE must stand outside any namespace.
void initContestResources()
{
    static bool s_bDone = false;
    if (s_bDone)
        return;
    s_bDone = true;
    Q_INIT_RESOURCE(contest);
}
