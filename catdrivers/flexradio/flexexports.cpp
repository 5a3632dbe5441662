// The exports of the FlexRadio driver library, resolved by name by the CAT
// host. All are called from the host's GUI thread.

#include "catdrivers/flexradio/flexmodels.h"
#include "catdrivers/flexradio/rigflexradio.h"

#include "catdrivers/framework/catexports.h"

namespace {

CCatBase *createFlexRadio(const QString &stInstanceName)
{
    return new CRigFlexRadio(stInstanceName);
}

const SCatLibrary kFlexRadioLibrary {"FlexRadio", "FlexRadio", 1.0, &flexRadioModels, &createFlexRadio};

} // namespace

KOVA_CAT_EXPORT bool CatConnect(QString *name, QObject *host, quint32 *id, int *err)
{
    return catLibraryConnect(kFlexRadioLibrary, name, host, id, err);
}

KOVA_CAT_EXPORT void CatDisonnect(quint32 id)
{
    catLibraryDisconnect(id);
}

KOVA_CAT_EXPORT void CatSetup(quint32 id)
{
    catLibrarySetup(id);
}

KOVA_CAT_EXPORT void getDescription(quint32 id, QStringList *out)
{
    catLibraryDescription(kFlexRadioLibrary, id, out);
}

KOVA_CAT_EXPORT void getShortName(QString *out)
{
    catLibraryShortName(kFlexRadioLibrary, out);
}

KOVA_CAT_EXPORT void getVersionInfo(double *out)
{
    catLibraryVersion(kFlexRadioLibrary, out);
}

KOVA_CAT_EXPORT bool DoSettings()
{
    return true;
}

// DoSettings a second time under the C++ (decorated) symbol name of the
// same function; both names belong to the library's interface.
extern "C" Q_DECL_EXPORT bool kovaDoSettingsDecorated() __asm__("_Z10DoSettingsv");
extern "C" bool kovaDoSettingsDecorated()
{
    return true;
}
