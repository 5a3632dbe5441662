/*
 * Defines the logging category that plug-in probing writes its messages to.
 */
#include "modehost/modehostlog.h"

Q_LOGGING_CATEGORY(lcModeHost, "kova.modehost")
