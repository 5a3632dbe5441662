/*
 * Builds the Icom settings dialog by handing the model table and the vendor's texts to the common
 * base class.
 */
#include "catdrivers/icom/dlgrigicom.h"

#include "catdrivers/icom/icommodels.h"

namespace {

SCatDialogVendor vendor()
{
    // QT_TRANSLATE_NOOP only marks the texts for translation; they stay untranslated here.
    SCatDialogVendor v {"CDlgRigIcom", QT_TRANSLATE_NOOP("CDlgRigIcom", "Icom CAT settings"),
                        QT_TRANSLATE_NOOP("CDlgRigIcom", "Icom model"), "all_icom.png"};
    v.pszDigLabel = QT_TRANSLATE_NOOP("CDlgRigIcom", "DIG (Icom) is");
    v.pszVoiceLabelName = "labelDefVoice";
    return v;
}

} // namespace

CDlgRigIcom::CDlgRigIcom(QWidget *pParent) : CDlgRigFlexRadio(icomModels(), vendor(), pParent) {}
