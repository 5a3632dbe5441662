#pragma once

#include <QLoggingCategory>

// The logging category of the CAT host.
Q_DECLARE_LOGGING_CATEGORY(lcCatHost)
