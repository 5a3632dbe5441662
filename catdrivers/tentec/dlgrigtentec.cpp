/*
 * Hands the Ten-Tec model table, texts and picture to the common settings form and adds no
 * behaviour of its own.
 */
#include "catdrivers/tentec/dlgrigtentec.h"

#include "catdrivers/tentec/tentecmodels.h"

CDlgRigTenTec::CDlgRigTenTec(QWidget *pParent)
    : CDlgRigFlexRadio(tentecModels(),
                       SCatDialogVendor("CDlgRigTenTec", QT_TRANSLATE_NOOP("CDlgRigTenTec", "TenTec CAT settings"),
                                        QT_TRANSLATE_NOOP("CDlgRigTenTec", "TenTec model"), "all_tentec.png"),
                       pParent)
{
}
