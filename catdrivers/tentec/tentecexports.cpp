// The exports of the Ten-Tec driver library, resolved by name by the CAT
// host.

#include "catdrivers/tentec/dlgrigtentec.h"
#include "catdrivers/tentec/rigtentec.h"
#include "catdrivers/tentec/tentecmodels.h"

#include "catdrivers/framework/catlibraryexports.h"

namespace {

CCatBase *createTenTec(const QString &stInstanceName)
{
    return new CRigTenTec(stInstanceName);
}

const SCatLibrary kTenTecLibrary {"TenTec",      "TenTec",      1.0,
                                  &tentecModels, &createTenTec, &runCatSettingsDialog<CDlgRigTenTec>};

} // namespace

KOVA_CAT_LIBRARY_EXPORTS(kTenTecLibrary)
