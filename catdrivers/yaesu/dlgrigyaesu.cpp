#include "catdrivers/yaesu/dlgrigyaesu.h"

#include "catdrivers/yaesu/yaesumodels.h"

namespace {

SCatDialogVendor vendor()
{
    SCatDialogVendor v;
    v.pszClassName = "CDlgRigYaesu";
    v.pszTitle = QT_TRANSLATE_NOOP("CDlgRigYaesu", "Yaesu CAT settings");
    v.pszModelLabel = QT_TRANSLATE_NOOP("CDlgRigYaesu", "Yaesu model");
    v.pszFirstPicture = "yaesu_dlg.png";
    // The radios' digital mode is the operator's choice here.
    v.bDigShown = true;
    return v;
}

} // namespace

CDlgRigYaesu::CDlgRigYaesu(QWidget *pParent) : CDlgRigFlexRadio(yaesuModels(), vendor(), pParent) {}
