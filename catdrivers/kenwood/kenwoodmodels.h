#pragma once

#include "catdrivers/framework/catmodels.h"

// The Kenwood library's model table: the id chooses the PTT-on command
// (3 TS-480, 4 TS-2000; id 2 is not used).
const CCatModelTable &kenwoodModels();
