#pragma once

// CLogProgress, the interface through which the long log operations report,
// belongs to the progress dialog's contract in the base library.
#include "platform/progresscontract.h"
