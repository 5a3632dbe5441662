#pragma once

#include <QString>

struct SGeneralSettings;

// What windows below the main window ask of it. The main window registers
// itself for its lifetime (setInstance in its constructor, cleared in its
// destructor); outside that life instance() is null, and callers skip what
// they would ask. Nothing here ever creates a window.
//
// Threading: GUI thread only.
class CMainServices
{
public:
    virtual ~CMainServices() = default;

    // The own call to use everywhere (macros, spots, QSO records).
    virtual QString myCall() const = 0;
    // The mode name of the receive window that was active last.
    virtual QString currentModeName() const = 0;
    // The main window's copy of the general settings.
    virtual const SGeneralSettings &generalSettings() const = 0;
    // Whether a contest runs in the main window.
    virtual bool isContestRunning() const = 0;

    static CMainServices *instance();
    static void setInstance(CMainServices *pServices);
};
