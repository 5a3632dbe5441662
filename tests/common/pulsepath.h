#pragma once

// The plug-in host of the tests that run a mode plug-in in a real receive
// window on the private PulseAudio daemon's null sink (tests/sound/with-pulse),
// set up in a scratch user folder. Devices by name and the view's text:
// tests/common/rxviewpulse.h.

#include "modehost/kovaudio.h"
#include "modehost/moderegistry.h"
#include "platform/folders.h"
#include "platform/installregistry.h"
#include "tests/common/testdirs.h"
#include "textviews/rxview.h"

#include <QDir>
#include <QString>
#include <QTemporaryDir>

namespace pulsepath {

// The user folder in scratch, the plug-ins of this build loaded, no pause
// on mode switches; true when the mode's plug-in is registered.
inline bool setUpPluginHost(const QTemporaryDir &scratch, const QString &mode)
{
    const QString stUser = scratch.filePath(QStringLiteral("user"));
    if (!QDir().mkpath(stUser))
        return false;
    InstallRegistry::setValue(QStringLiteral("Kova4"), QStringLiteral("UserData"), stUser);
    resetFolderCache();
    loadModePlugins(testdirs::binDir("/plugins"));
    CRxView::setModeSwitchPauseMs(0);
    CKovAudio audio; // the device snapshot of this run
    return modeRegistry().contains(mode);
}

} // namespace pulsepath
