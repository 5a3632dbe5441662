#pragma once

#include <QLoggingCategory>

// Logging category of the macro engine ("kova.macros").
Q_DECLARE_LOGGING_CATEGORY(lcMacros)
