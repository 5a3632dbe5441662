#pragma once

#include <QLoggingCategory>

// Logging category of the sound and mode host ("kova.modehost").
Q_DECLARE_LOGGING_CATEGORY(lcModeHost)
