#include "catdrivers/kenwood/dlgrigkenwood.h"

#include "catdrivers/kenwood/kenwoodmodels.h"

namespace {

SCatDialogVendor vendor()
{
    SCatDialogVendor v;
    v.pszClassName = "CDlgRigKenwood";
    v.pszTitle = QT_TRANSLATE_NOOP("CDlgRigKenwood", "Kenwood CAT settings");
    v.pszModelLabel = QT_TRANSLATE_NOOP("CDlgRigKenwood", "Kenwood model");
    // No logo: the picture label shows the chosen model's picture only.
    return v;
}

} // namespace

CDlgRigKenwood::CDlgRigKenwood(QWidget *pParent) : CDlgRigFlexRadio(kenwoodModels(), vendor(), pParent) {}
