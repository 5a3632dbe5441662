#pragma once

// Helpers of the receive-window tests on the real sound path (under
// tests/sound/with-pulse): a listed sound device by name, and the text a
// receive window shows.

#include "modehost/sounddevices.h"
#include "textviews/rxview.h"
#include "textviews/rxviewtextedit.h"

#include <QString>

namespace rxpulse {

inline SoundDeviceInfo *findByName(SoundDevices &reg, const QString &name, bool input)
{
    for (SoundDeviceInfo &d : reg.descriptors()) {
        if (d.name == name && d.input == input)
            return &d;
    }
    return nullptr;
}

// What the view shows, without the blanks around it and the empty
// characters (idle and shift positions, message markers) in it.
inline QString shown(CRxView &view)
{
    auto *pText = view.findChild<CRxViewTextEdit *>(QStringLiteral("ViewCentral"));
    if (!pText)
        return QStringLiteral("<no view>");
    QString st = pText->toPlainText();
    st.remove(QChar(0));
    return st.simplified();
}

} // namespace rxpulse
