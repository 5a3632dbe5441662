#pragma once

#include <QLoggingCategory>

// Debug output of the multi-tone FSK engine and its support code.
Q_DECLARE_LOGGING_CATEGORY(lcMtFsk)
