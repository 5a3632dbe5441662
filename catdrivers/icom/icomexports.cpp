// The exports of the Icom driver library, resolved by name by the CAT host.

#include "catdrivers/icom/dlgrigicom.h"
#include "catdrivers/icom/icommodels.h"
#include "catdrivers/icom/rigicom.h"

#include "catdrivers/framework/catlibraryexports.h"

namespace {

CCatBase *createIcom(const QString &stInstanceName)
{
    return new CRigIcom(stInstanceName);
}

const SCatLibrary kIcomLibrary {"Icom", "Icom", 1.0, &icomModels, &createIcom, &runCatSettingsDialog<CDlgRigIcom>};

} // namespace

KOVA_CAT_LIBRARY_EXPORTS(kIcomLibrary)
