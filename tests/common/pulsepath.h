#pragma once

// Helpers of the tests that run a mode plug-in in a real receive window on
// the private PulseAudio daemon's null sink (tests/sound/with-pulse): the
// plug-in host set up in a scratch user folder, a device looked up by name,
// and the text the receive view shows.

#include "modehost/kovaudio.h"
#include "modehost/moderegistry.h"
#include "modehost/sounddevices.h"
#include "platform/folders.h"
#include "platform/installregistry.h"
#include "tests/common/testdirs.h"
#include "textviews/rxview.h"
#include "textviews/rxviewtextedit.h"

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

inline SoundDeviceInfo *findByName(SoundDevices &reg, const QString &name, bool input)
{
    for (SoundDeviceInfo &d : reg.descriptors()) {
        if (d.name == name && d.input == input)
            return &d;
    }
    return nullptr;
}

// What the view shows, without the blanks around it and the empty
// characters the message-begin marker leaves.
inline QString shown(CRxView &view)
{
    auto *pText = view.findChild<CRxViewTextEdit *>(QStringLiteral("ViewCentral"));
    if (!pText)
        return QStringLiteral("<no view>");
    QString st = pText->toPlainText();
    st.remove(QChar(0));
    return st.simplified();
}

} // namespace pulsepath
