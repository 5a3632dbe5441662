#pragma once

// The side band the CAT bar reports for the radio's current mode; the hub
// relays it to the log bar pages, which compute signal frequencies from it.
// One type for the whole program: the CAT contract's (1 the lower side,
// every other value the upper side).
#include "catdrivers/framework/catinterface.h"
