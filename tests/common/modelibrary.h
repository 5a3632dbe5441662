#pragma once

// A mode plug-in library loaded with QLibrary as the receive window loads
// it, with its exports resolved. Tests only.

#include "modehost/modeexports.h"
#include "tests/common/testdirs.h"

#include <QLibrary>
#include <QObject>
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

// The first object below root of that class. A loaded plug-in's classes
// come from the library's own copy, so they are found by name.
inline QObject *findObjectByClass(QObject *root, const char *className)
{
    for (QObject *o : root->findChildren<QObject *>()) {
        if (qstrcmp(o->metaObject()->className(), className) == 0)
            return o;
    }
    return nullptr;
}
