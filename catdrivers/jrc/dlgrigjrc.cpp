#include "catdrivers/jrc/dlgrigjrc.h"

#include "catdrivers/jrc/jrcmodels.h"

namespace {

SCatDialogVendor vendor()
{
    SCatDialogVendor v;
    v.pszClassName = "CDlgRigJrc";
    v.pszTitle = QT_TRANSLATE_NOOP("CDlgRigJrc", "JRC CAT settings");
    v.pszModelLabel = QT_TRANSLATE_NOOP("CDlgRigJrc", "JRC model");
    // No logo: the picture label shows the chosen model's picture only.
    return v;
}

} // namespace

CDlgRigJrc::CDlgRigJrc(QWidget *pParent) : CDlgRigFlexRadio(jrcModels(), vendor(), pParent) {}
