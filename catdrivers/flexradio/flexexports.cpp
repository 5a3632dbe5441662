// The exports of the FlexRadio driver library, resolved by name by the CAT
// host.

#include "catdrivers/flexradio/flexmodels.h"
#include "catdrivers/flexradio/rigflexradio.h"
#include "catdrivers/framework/dlgrigflexradio.h"

#include "catdrivers/framework/catlibraryexports.h"

namespace {

CCatBase *createFlexRadio(const QString &stInstanceName)
{
    return new CRigFlexRadio(stInstanceName);
}

bool runFlexRadioDialog(SCatDriverSettings &settings)
{
    CDlgRigFlexRadio dlg(flexRadioModels());
    return runCatSettingsDialog(dlg, settings);
}

const SCatLibrary kFlexRadioLibrary {"FlexRadio",      "FlexRadio",      1.0,
                                     &flexRadioModels, &createFlexRadio, &runFlexRadioDialog};

} // namespace

KOVA_CAT_LIBRARY_EXPORTS(kFlexRadioLibrary)
