// The exports of the Elecraft driver library, resolved by name by the CAT
// host.

#include "catdrivers/elecraft/dlgrigelecraft.h"
#include "catdrivers/elecraft/elecraftmodels.h"
#include "catdrivers/elecraft/rigelecraft.h"

#include "catdrivers/framework/catlibraryexports.h"

namespace {

CCatBase *createElecraft(const QString &stInstanceName)
{
    return new CRigElecraft(stInstanceName);
}

const SCatLibrary kElecraftLibrary {"Elecraft",      "Elecraft",      1.0,
                                    &elecraftModels, &createElecraft, &runCatSettingsDialog<CDlgRigElecraft>};

} // namespace

KOVA_CAT_LIBRARY_EXPORTS(kElecraftLibrary)
