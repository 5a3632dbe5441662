/*
 * Generates the C entry points through which a host works with a CAT library. CatConnect hands out
 * a handle through id, and CatDisonnect, CatSetup and getDescription take a handle in, so the host
 * has to keep that number for as long as it uses the instance. The wrappers hold no state and
 * check nothing themselves; arguments pass straight to the framework's procedures, which get the
 * library's description where they need it. CatDisonnect and CatSetup pass on the handle alone, so
 * the instance must be found from that number. DoSettings reaches neither the framework nor an
 * instance and simply answers true.
 */
#pragma once

// The extern "C" exports of a driver library, all forwarded to the
// framework's procedures with the library's description. A driver library
// writes, in one source file:
//
//     KOVA_CAT_LIBRARY_EXPORTS(kMyLibrary)
//
// where kMyLibrary is its SCatLibrary. All are called from the host's GUI
// thread.

#include "catdrivers/framework/catexports.h"
#include "catdrivers/framework/catinterface.h"

// The argument is pasted into four function bodies, so it must name something visible at file
// scope where the macro stands. A second expansion in the same library would define the same
// symbols twice and fail at link time. Keep the signatures equal to the PFN_ types in
// catinterface.h: the host resolves by name at run time, so no compiler or linker notices a
// difference. In _Z10DoSettingsv, 10 is the length of the name and v means no parameters. That
// label sits on a separate declaration because GCC does not accept one on a definition. Comments
// inside must use the block form, since a line comment would swallow the continued lines.
#define KOVA_CAT_LIBRARY_EXPORTS(lib)                                                                                  \
    KOVA_CAT_EXPORT bool CatConnect(QString *name, QObject *host, quint32 *id, int *err)                               \
    {                                                                                                                  \
        return catLibraryConnect(lib, name, host, id, err);                                                            \
    }                                                                                                                  \
    KOVA_CAT_EXPORT void CatDisonnect(quint32 id)                                                                      \
    {                                                                                                                  \
        catLibraryDisconnect(id);                                                                                      \
    }                                                                                                                  \
    KOVA_CAT_EXPORT void CatSetup(quint32 id)                                                                          \
    {                                                                                                                  \
        catLibrarySetup(id);                                                                                           \
    }                                                                                                                  \
    KOVA_CAT_EXPORT void getDescription(quint32 id, QStringList *out)                                                  \
    {                                                                                                                  \
        catLibraryDescription(lib, id, out);                                                                           \
    }                                                                                                                  \
    KOVA_CAT_EXPORT void getShortName(QString *out)                                                                    \
    {                                                                                                                  \
        catLibraryShortName(lib, out);                                                                                 \
    }                                                                                                                  \
    KOVA_CAT_EXPORT void getVersionInfo(double *out)                                                                   \
    {                                                                                                                  \
        catLibraryVersion(lib, out);                                                                                   \
    }                                                                                                                  \
    KOVA_CAT_EXPORT bool DoSettings()                                                                                  \
    {                                                                                                                  \
        return true;                                                                                                   \
    }                                                                                                                  \
    /* DoSettings a second time under the C++ (decorated) symbol name of the                                           \
       same function; both names belong to the library's interface. */                                                 \
    extern "C" Q_DECL_EXPORT bool kovaDoSettingsDecorated() __asm__("_Z10DoSettingsv");                                \
    extern "C" bool kovaDoSettingsDecorated()                                                                          \
    {                                                                                                                  \
        return true;                                                                                                   \
    }
