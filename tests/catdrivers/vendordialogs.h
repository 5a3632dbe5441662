#pragma once

// Every driver's settings dialog by its vendor's short name ("FlexRadio",
// "Kenwood", "Elecraft", "Icom", "Yaesu", "TenTec", "JRC"), built in the test
// program itself (the pictures of all drivers compiled in).

#include "catdrivers/elecraft/dlgrigelecraft.h"
#include "catdrivers/flexradio/flexmodels.h"
#include "catdrivers/framework/dlgrigflexradio.h"
#include "catdrivers/icom/dlgrigicom.h"
#include "catdrivers/jrc/dlgrigjrc.h"
#include "catdrivers/kenwood/dlgrigkenwood.h"
#include "catdrivers/tentec/dlgrigtentec.h"
#include "catdrivers/yaesu/dlgrigyaesu.h"

#include <QString>

#include <memory>

namespace catdialog {

// Null for a name that is none of these.
inline std::unique_ptr<CDlgRigFlexRadio> makeVendorDialog(const QString &stVendor)
{
    if (stVendor == QLatin1String("FlexRadio"))
        return std::make_unique<CDlgRigFlexRadio>(flexRadioModels());
    if (stVendor == QLatin1String("Kenwood"))
        return std::make_unique<CDlgRigKenwood>();
    if (stVendor == QLatin1String("Elecraft"))
        return std::make_unique<CDlgRigElecraft>();
    if (stVendor == QLatin1String("Icom"))
        return std::make_unique<CDlgRigIcom>();
    if (stVendor == QLatin1String("Yaesu"))
        return std::make_unique<CDlgRigYaesu>();
    if (stVendor == QLatin1String("TenTec"))
        return std::make_unique<CDlgRigTenTec>();
    if (stVendor == QLatin1String("JRC"))
        return std::make_unique<CDlgRigJrc>();
    return nullptr;
}

} // namespace catdialog
