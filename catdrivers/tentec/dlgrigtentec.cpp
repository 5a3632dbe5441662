#include "catdrivers/tentec/dlgrigtentec.h"

#include "catdrivers/tentec/tentecmodels.h"

namespace {

SCatDialogVendor vendor()
{
    SCatDialogVendor v;
    v.pszClassName = "CDlgRigTenTec";
    v.pszTitle = QT_TRANSLATE_NOOP("CDlgRigTenTec", "TenTec CAT settings");
    v.pszModelLabel = QT_TRANSLATE_NOOP("CDlgRigTenTec", "TenTec model");
    v.pszFirstPicture = "all_tentec.png";
    return v;
}

} // namespace

CDlgRigTenTec::CDlgRigTenTec(QWidget *pParent) : CDlgRigFlexRadio(tentecModels(), vendor(), pParent) {}
