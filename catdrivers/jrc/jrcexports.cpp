// The exports of the JRC driver library, resolved by name by the CAT host.

#include "catdrivers/jrc/dlgrigjrc.h"
#include "catdrivers/jrc/jrcmodels.h"
#include "catdrivers/jrc/rigjrc.h"

#include "catdrivers/framework/catlibraryexports.h"

namespace {

CCatBase *createJrc(const QString &stInstanceName)
{
    return new CRigJrc(stInstanceName);
}

const SCatLibrary kJrcLibrary {"JRC", "JRC", 1.0, &jrcModels, &createJrc, &runCatSettingsDialog<CDlgRigJrc>};

} // namespace

KOVA_CAT_LIBRARY_EXPORTS(kJrcLibrary)
