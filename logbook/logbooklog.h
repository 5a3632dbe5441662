#pragma once

#include <QLoggingCategory>

// Logging category of the logbook data ("kova.logbook").
Q_DECLARE_LOGGING_CATEGORY(lcLogbook)
