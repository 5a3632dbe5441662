#include "catdrivers/kenwood/dlgrigkenwood.h"

#include "catdrivers/kenwood/kenwoodmodels.h"

// No logo: the picture label shows the chosen model's picture only.
CDlgRigKenwood::CDlgRigKenwood(QWidget *pParent)
    : CDlgRigFlexRadio(kenwoodModels(),
                       SCatDialogVendor("CDlgRigKenwood", QT_TRANSLATE_NOOP("CDlgRigKenwood", "Kenwood CAT settings"),
                                        QT_TRANSLATE_NOOP("CDlgRigKenwood", "Kenwood model")),
                       pParent)
{
}
