/*
 * Defines the logging category that carries the engine's debug output.
 */
#include "plugins/fsk/mtfsklog.h"

Q_LOGGING_CATEGORY(lcMtFsk, "kova.fsk")
