#pragma once

#include "catdrivers/framework/catmodels.h"

// The Elecraft library's model table: the id chooses the PTT-on command
// (0 K2, 3 K3; ids 1 and 2 are not used).
const CCatModelTable &elecraftModels();
