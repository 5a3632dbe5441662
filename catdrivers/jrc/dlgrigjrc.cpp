#include "catdrivers/jrc/dlgrigjrc.h"

#include "catdrivers/jrc/jrcmodels.h"

// No logo: the picture label shows the chosen model's picture only.
CDlgRigJrc::CDlgRigJrc(QWidget *pParent)
    : CDlgRigFlexRadio(jrcModels(),
                       SCatDialogVendor("CDlgRigJrc", QT_TRANSLATE_NOOP("CDlgRigJrc", "JRC CAT settings"),
                                        QT_TRANSLATE_NOOP("CDlgRigJrc", "JRC model")),
                       pParent)
{
}
