/*
 * Defines the logging category behind the macro engine's warnings.
 */
#include "macros/macrolog.h"

Q_LOGGING_CATEGORY(lcMacros, "kova.macros")
