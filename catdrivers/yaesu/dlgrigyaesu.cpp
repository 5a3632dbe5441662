#include "catdrivers/yaesu/dlgrigyaesu.h"

#include "catdrivers/yaesu/yaesumodels.h"

namespace {

SCatDialogVendor vendor()
{
    SCatDialogVendor v {"CDlgRigYaesu", QT_TRANSLATE_NOOP("CDlgRigYaesu", "Yaesu CAT settings"),
                        QT_TRANSLATE_NOOP("CDlgRigYaesu", "Yaesu model"), "yaesu_dlg.png"};
    // The radios' digital mode is the operator's choice here.
    v.bDigShown = true;
    return v;
}

} // namespace

CDlgRigYaesu::CDlgRigYaesu(QWidget *pParent) : CDlgRigFlexRadio(yaesuModels(), vendor(), pParent) {}
