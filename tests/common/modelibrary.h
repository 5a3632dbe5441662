#pragma once

// A mode plug-in library loaded with QLibrary as the receive window loads
// it, with its exports resolved. Tests only.

#include "modehost/modeexports.h"
#include "tests/common/testdirs.h"

#include <QLibrary>
#include <QString>

struct ModeLibrary
{
    explicit ModeLibrary(const QString &fileName) : lib(testdirs::binDir("/plugins/") + fileName) {}

    // Loads the library and resolves Init, Delete and GetName; true when
    // Init and Delete are there.
    bool load()
    {
        if (!lib.load())
            return false;
        init = reinterpret_cast<KovModeInitFunc>(lib.resolve(KOVA_MODE_INIT_SYMBOL));
        del = reinterpret_cast<KovModeDeleteFunc>(lib.resolve(KOVA_MODE_DELETE_SYMBOL));
        name = reinterpret_cast<KovModeGetNameFunc>(lib.resolve(KOVA_MODE_GETNAME_SYMBOL));
        return init && del;
    }

    QLibrary lib;
    KovModeInitFunc init = nullptr;
    KovModeDeleteFunc del = nullptr;
    KovModeGetNameFunc name = nullptr;
};
