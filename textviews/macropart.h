#pragma once

#include <QChar>
#include <QList>
#include <QString>

// The expanded macro's pieces are the macro engine's own record.
#include "macros/macro.h"
