#pragma once

#include "catdrivers/framework/catmodels.h"

// The FlexRadio library's model table: the id selects the command set
// (0 Kenwood-style commands, 1 to 4 the ZZ commands).
const CCatModelTable &flexRadioModels();
