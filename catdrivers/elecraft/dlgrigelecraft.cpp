#include "catdrivers/elecraft/dlgrigelecraft.h"

#include "catdrivers/elecraft/elecraftmodels.h"

namespace {

SCatDialogVendor vendor()
{
    // No logo: the picture label shows the chosen model's picture only.
    SCatDialogVendor v {"CDlgRigElecraft", QT_TRANSLATE_NOOP("CDlgRigElecraft", "Elecraft CAT settings"),
                        QT_TRANSLATE_NOOP("CDlgRigElecraft", "Elecraft model")};
    // Any pair of PTT line roles can be stored; only the complementary ones
    // key a line.
    v.bPttLinesCoupled = false;
    v.pszVoiceLabel = QT_TRANSLATE_NOOP("CDlgRigElecraft", "Default vice mode");
    return v;
}

} // namespace

CDlgRigElecraft::CDlgRigElecraft(QWidget *pParent) : CDlgRigFlexRadio(elecraftModels(), vendor(), pParent) {}
