// The folders of this build and of its source tree that tests and benchmarks
// read, found at run time from where the running program lies: the first
// folder above it that holds CMakeCache.txt is the build folder, and that
// cache names the source folder. Nothing here is compiled in, so a test's
// object is the same in every clone and comes from the compiler cache.
#pragma once

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>

#include <cstdio>
#include <cstdlib>

namespace testdirs_detail {

[[noreturn]] inline void fail(const char *what)
{
    std::fprintf(stderr, "testdirs: %s\n", what);
    std::abort();
}

inline QString findBuildDir()
{
    QDir dir = QFileInfo(QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath()).dir();
    do {
        if (dir.exists(QStringLiteral("CMakeCache.txt")))
            return dir.absolutePath();
    } while (dir.cdUp());
    fail("no CMakeCache.txt above the running program; run it from its build folder");
}

inline QString findSourceDir(const QString &stBuild)
{
    QFile cache(stBuild + QStringLiteral("/CMakeCache.txt"));
    if (!cache.open(QIODevice::ReadOnly | QIODevice::Text))
        fail("the build folder's CMakeCache.txt cannot be read");
    const QByteArray key("CMAKE_HOME_DIRECTORY:INTERNAL=");
    while (!cache.atEnd()) {
        const QByteArray line = cache.readLine().trimmed();
        if (line.startsWith(key))
            return QString::fromUtf8(line.mid(key.size()));
    }
    fail("CMakeCache.txt names no source folder");
}

} // namespace testdirs_detail

// A class of one-line lookups rather than a namespace, so that each folder
// stays one line.
struct testdirs
{
    // The build folder (the one holding CMakeCache.txt), plus an optional tail.
    static QString buildDir(const char *tail = "") { return in(builtAt(), tail); }
    // The source tree's top; tests/data of it.
    static QString sourceDir(const char *tail = "") { return in(sourceTop(), tail); }
    static QString testData(const char *tail = "") { return in(sourceDir("/tests/data"), tail); }
    // The program's output folder: Kova4 and its plugins/ and CatDLLs/.
    static QString binDir(const char *tail = "") { return in(buildDir("/bin"), tail); }
    // Folders of plug-ins, drivers and peers built for the tests only.
    static QString testPluginDir(const char *tail = "") { return in(buildDir("/tests/modeplugins"), tail); }
    static QString rxviewPluginDir(const char *tail = "") { return in(buildDir("/tests/rxviewplugins"), tail); }
    static QString macroPluginDir(const char *tail = "") { return in(buildDir("/tests/macroplugins"), tail); }
    static QString adifPeerDir(const char *tail = "") { return in(buildDir("/tests/adif-peer"), tail); }
    static QString catbarDrivers(const char *tail = "") { return in(buildDir("/tests/catbar-drivers"), tail); }
    static QString pluginLibDir(const char *tail = "") { return in(buildDir("/tests/plugin-libs"), tail); }

private:
    static QString in(const QString &stBase, const char *tail) { return stBase + QString::fromUtf8(tail); }
    static const QString &builtAt()
    {
        static const QString st = testdirs_detail::findBuildDir();
        return st;
    }
    static const QString &sourceTop()
    {
        static const QString st = testdirs_detail::findSourceDir(builtAt());
        return st;
    }
};
