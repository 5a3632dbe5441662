/*
 * Defines the category with info as its default threshold, so the modem's debug set-up message
 * stays silent until a logging rule enables it.
 */
#include "plugins/rtty/modem/rttylog.h"

Q_LOGGING_CATEGORY(lcRtty, "kova.rtty", QtInfoMsg)
