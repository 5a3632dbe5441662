#include "catdrivers/framework/catexports.h"

#include "catdrivers/framework/catbase.h"
#include "catdrivers/framework/catlog.h"
#include "catdrivers/framework/catmodels.h"

#include <QMap>

namespace {

// One map per loaded library (driver libraries keep the framework's symbols
// to themselves). Owns the instances.
QMap<quint32, CCatBase *> &catInstances()
{
    static QMap<quint32, CCatBase *> map;
    return map;
}

} // namespace

bool catLibraryConnect(const SCatLibrary &lib, QString *pName, QObject *pHost, quint32 *pId, int *pErr)
{
    // A handle of 0 means "no instance" to the host, and a handle already in
    // use would overwrite a live instance: both are drawn again.
    quint32 uId = catNewHandle();
    while (uId == kNoCatHandle || catInstances().contains(uId))
        uId = catNewHandle();
    if (pId)
        *pId = uId;

    CCatBase *pDriver = lib.pfnCreate(pName ? *pName : QString());
    pDriver->setSettingsDialog(lib.pfnSettingsDialog);
    catInstances().insert(uId, pDriver);
    const bool bOpen = pDriver->attachHost(pHost);
    if (pErr)
        *pErr = 0;
    return bOpen;
}

void catLibraryDisconnect(quint32 uId)
{
    CCatBase *pDriver = catInstances().value(uId, nullptr);
    if (!pDriver)
        return;
    pDriver->closeConnection();
    catInstances().remove(uId);
    delete pDriver;
}

void catLibrarySetup(quint32 uId)
{
    CCatBase *pDriver = catInstances().value(uId, nullptr);
    if (pDriver)
        pDriver->showSettingsDialog();
}

void catLibraryDescription(const SCatLibrary &lib, quint32 uId, QStringList *pOut)
{
    if (!pOut)
        return;
    pOut->clear();
    pOut->append(QLatin1String(kCatDescFullName) + QString::fromUtf8(lib.pszVendor));
    pOut->append(QLatin1String(kCatDescModelList) + lib.pfnModels().modelNamesJoined());
    if (uId == kNoCatHandle)
        return;
    CCatBase *pDriver = catInstances().value(uId, nullptr);
    // A live handle is what the host passes; an unknown one gets the
    // defaults' names, as a new instance would report them.
    const SCatDriverSettings s = pDriver ? pDriver->settings() : SCatDriverSettings();
    pOut->append(QLatin1String(kCatDescDefDIG) + defaultModeName(listDefDIG(), s.idefDIG));
    pOut->append(QLatin1String(kCatDescDefCW) + defaultModeName(listDefCW(), s.idefCW));
    pOut->append(QLatin1String(kCatDescDefVoice) + defaultModeName(listDefVoice(), s.idefVoice));
}

void catLibraryShortName(const SCatLibrary &lib, QString *pOut)
{
    if (pOut)
        *pOut = QString::fromUtf8(lib.pszShortName);
}

void catLibraryVersion(const SCatLibrary &lib, double *pOut)
{
    if (pOut)
        *pOut = lib.dVersion;
}

int catLibraryInstanceCount()
{
    return catInstances().size();
}
