/*
 * Defines the logging category under which the CAT host's warnings appear.
 */
#include "cathost/cathostlog.h"

Q_LOGGING_CATEGORY(lcCatHost, "kova.cathost")
