#pragma once

// Shared helpers of the macro tests: a fresh macros folder per test and the
// python3 peer that reads the files the sets write.

#include "../common/peertools.h"
#include "platform/folders.h"

#include <QDir>
#include <QFile>
#include <QString>
#include <QtTest>

namespace macrotest {

// Empties the user's macros folders (the test runs in a temporary home).
inline void freshFolders()
{
    resetFolderCache();
    QDir(macrosDir()).removeRecursively();
    QDir(contestMacrosDir()).removeRecursively();
    QDir().mkpath(macrosDir());
    QDir().mkpath(contestMacrosDir());
}

inline QByteArray readAll(const QString &stPath)
{
    QFile f(stPath);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline void writeFile(const QString &stPath, const QByteArray &data)
{
    QFile f(stPath);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(data);
}

// Runs a python3 script with the arguments; its output, "OK" on success by
// the scripts' own convention.
inline QString python(const QString &stScript, const QStringList &args = QStringList())
{
    QTemporaryDir dir;
    const QString stFile = dir.filePath(QStringLiteral("check.py"));
    QFile f(stFile);
    if (!f.open(QIODevice::WriteOnly))
        return QStringLiteral("cannot write the script");
    f.write(stScript.toUtf8());
    f.close();
    return peer::run(QStringLiteral("python3"), QStringList {stFile} + args, dir.path()).trimmed();
}

} // namespace macrotest
