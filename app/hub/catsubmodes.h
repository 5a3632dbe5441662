#pragma once

#include <QMetaType>

// The side band the CAT bar reports for the radio's current mode; the hub
// relays it to the log bar pages, which compute signal frequencies from it.
enum CatSubModes : int {
    CatSubModeNone = -1,
    CatSubModeUsb = 0,
    CatSubModeLsb = 1,
};
Q_DECLARE_METATYPE(CatSubModes)
