#pragma once

// The framework side of a driver library's exports: the process-wide map
// from handle to driver instance and the procedures behind CatConnect,
// CatDisonnect, CatSetup and getDescription. A driver library describes
// itself once (SCatLibrary) and forwards its extern "C" exports here.
//
// Threading: every export is called from the host's GUI thread; the map has
// no lock.

#include "catdrivers/framework/catinterface.h"

#include <QString>
#include <QStringList>

class CCatBase;
class CCatModelTable;
struct SCatDriverSettings;

struct SCatLibrary
{
    const char *pszShortName; // getShortName
    const char *pszVendor; // "FullName=Transiver " + vendor
    double dVersion; // getVersionInfo
    const CCatModelTable &(*pfnModels)();
    // Creates the library's driver object for a CAT name, without parent.
    CCatBase *(*pfnCreate)(const QString &stInstanceName);
    // Runs the library's settings dialog on a copy of the settings (true on
    // OK); given to every instance created (CCatBase::setSettingsDialog).
    bool (*pfnSettingsDialog)(SCatDriverSettings &settings) = nullptr;
};

bool catLibraryConnect(const SCatLibrary &lib, QString *pName, QObject *pHost, quint32 *pId, int *pErr);
void catLibraryDisconnect(quint32 uId);
void catLibrarySetup(quint32 uId);
void catLibraryDescription(const SCatLibrary &lib, quint32 uId, QStringList *pOut);
void catLibraryShortName(const SCatLibrary &lib, QString *pOut);
void catLibraryVersion(const SCatLibrary &lib, double *pOut);
// Number of live instances (for tests).
int catLibraryInstanceCount();
