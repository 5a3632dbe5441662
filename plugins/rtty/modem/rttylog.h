#pragma once

#include <QLoggingCategory>

// Logging category of the RTTY modem engine ("kova.rtty").
Q_DECLARE_LOGGING_CATEGORY(lcRtty)
