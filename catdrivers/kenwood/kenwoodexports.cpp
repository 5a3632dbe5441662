// The exports of the Kenwood driver library, resolved by name by the CAT
// host.

#include "catdrivers/kenwood/dlgrigkenwood.h"
#include "catdrivers/kenwood/kenwoodmodels.h"
#include "catdrivers/kenwood/rigkenwood.h"

#include "catdrivers/framework/catlibraryexports.h"

namespace {

CCatBase *createKenwood(const QString &stInstanceName)
{
    return new CRigKenwood(stInstanceName);
}

const SCatLibrary kKenwoodLibrary {"Kenwood",      "Kenwood",      1.0,
                                   &kenwoodModels, &createKenwood, &runCatSettingsDialog<CDlgRigKenwood>};

} // namespace

KOVA_CAT_LIBRARY_EXPORTS(kKenwoodLibrary)
