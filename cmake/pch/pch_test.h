// Precompiled for every test executable: the window headers and Qt Test.
#include "pch_ui.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>
