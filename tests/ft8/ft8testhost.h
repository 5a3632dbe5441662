#pragma once

// A mode object on a host window of its own, as the receive window gives
// it: the window is the mode's parent and shows its container.

#include "plugins/ft8/ft8kovmode.h"

#include <QJsonObject>
#include <QMainWindow>

namespace ft8test {

struct ModeHost
{
    QMainWindow window;
    FT8V2_KovMode *mode;

    ModeHost() : mode(new FT8V2_KovMode(&window)) { window.setCentralWidget(mode->Container); }
    ~ModeHost() { delete mode; }
    ModeHost(const ModeHost &) = delete;
    ModeHost &operator=(const ModeHost &) = delete;
    // What the mode's saveSettings writes.
    QJsonObject saved() const
    {
        QJsonObject jo;
        mode->saveSettings(jo);
        return jo;
    }
};

} // namespace ft8test
