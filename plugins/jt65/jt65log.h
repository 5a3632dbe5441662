#pragma once

#include <QLoggingCategory>

// One category for the whole JT65 signal chain ("kova.jt65"); debug
// traces are off by default.
Q_DECLARE_LOGGING_CATEGORY(lcJt65)
