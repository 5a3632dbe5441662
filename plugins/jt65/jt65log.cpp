#include "plugins/jt65/jt65log.h"

// Traces of the signal chain are off unless enabled by a filter rule
// ("kova.jt65.debug=true"): the frame step runs twenty times a second.
Q_LOGGING_CATEGORY(lcJt65, "kova.jt65", QtInfoMsg)
