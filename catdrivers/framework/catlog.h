#pragma once

#include <QLoggingCategory>

// The logging category of the CAT driver framework and every driver built
// on it.
Q_DECLARE_LOGGING_CATEGORY(lcCatDriver)
