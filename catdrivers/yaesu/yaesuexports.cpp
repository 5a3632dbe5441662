// The exports of the Yaesu driver library, resolved by name by the CAT host.

#include "catdrivers/yaesu/dlgrigyaesu.h"
#include "catdrivers/yaesu/rigyaesu.h"
#include "catdrivers/yaesu/yaesumodels.h"

#include "catdrivers/framework/catlibraryexports.h"

namespace {

CCatBase *createYaesu(const QString &stInstanceName)
{
    return new CRigYaesu(stInstanceName);
}

const SCatLibrary kYaesuLibrary {"Yaesu",      "Yaesu",      1.0,
                                 &yaesuModels, &createYaesu, &runCatSettingsDialog<CDlgRigYaesu>};

} // namespace

KOVA_CAT_LIBRARY_EXPORTS(kYaesuLibrary)
