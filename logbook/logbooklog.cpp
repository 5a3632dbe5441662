/*
 * Defines the logging category under which the logbook's messages are written.
 */
#include "logbook/logbooklog.h"

Q_LOGGING_CATEGORY(lcLogbook, "kova.logbook")
