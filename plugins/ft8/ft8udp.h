#pragma once

// The FT8 mode's datagrams: the shared builders (wsudp.h).

#include "plugins/weaksignal/engine/wsudp.h"
