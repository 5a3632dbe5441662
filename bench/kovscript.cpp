// The scripting library as a host drives it: calls per second of get for a
// function returning a short text, and the time of load for a 1 MB script
// spread over 100 included files. Goals: 50,000 calls/s, load under 200 ms.
// Usage: bench_kovscript (from the build folder's bench/).

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLibrary>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

using InitFn = int (*)(int, char **, bool, void *);
using LoadFn = int (*)(const char *, void *);
using GetFn = int (*)(const char *, const char *, const char *, char *, int, void *);
using CleanupFn = void (*)(void *);

// True only if the file opened and write took every byte. The QFile closes when it goes out of
// scope, so the data is flushed before a later load reads the script.
static bool writeFile(const QString &stPath, const QByteArray &data)
{
    QFile file(stPath);
    return file.open(QIODevice::WriteOnly) && file.write(data) == data.size();
}

int main(int argc, char **argv)
{
    // Qt picks its platform plug-in while the application object is constructed, so this has to
    // come first; offscreen lets the bench run without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("KOVSCRIPT_NO_DEBUGGER", "1");
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    QTemporaryDir appDir;
    QDir(appDir.path()).mkdir(QStringLiteral("JS"));
    qputenv("KOVSCRIPT_APP_DIR", appDir.path().toUtf8());

    // The path is relative to the executable, not the working directory; QLibrary adds the
    // platform's prefix and suffix itself.
    QLibrary library(QCoreApplication::applicationDirPath() + QStringLiteral("/../bin/kovscript"));
    if (!library.load()) {
        std::fprintf(stderr, "%s\n", qPrintable(library.errorString()));
        return 1;
    }
    // The compiler can't check these casts: the aliases above must match the library's exported
    // signatures exactly. A missing symbol resolves to null.
    auto init = reinterpret_cast<InitFn>(library.resolve("init"));
    auto load = reinterpret_cast<LoadFn>(library.resolve("load"));
    auto get = reinterpret_cast<GetFn>(library.resolve("get"));
    auto cleanup = reinterpret_cast<CleanupFn>(library.resolve("cleanup"));
    if (!init || !load || !get || !cleanup)
        return 1;
    // The address of iHandle is what every call passes, so it must stay valid until cleanup.
    int iHandle = 0;
    init(0, nullptr, false, &iHandle);

    const QString stJs = appDir.path() + QStringLiteral("/JS/");
    writeFile(stJs + QStringLiteral("short.js"), "function f(a, b) { return 'ok ' + a; }\n");
    if (load("short.js", &iHandle) != 0)
        return 1;
    char result[64];
    QElapsedTimer timer;
    timer.start();
    long iCalls = 0;
    // The clock is read once per 1000 calls to keep its cost out of the result. The last batch
    // overruns 2000 ms, hence the division by the real elapsed time below: 120 batches in 2010 ms
    // give about 59,701 calls/s.
    while (timer.elapsed() < 2000) {
        for (int i = 0; i < 1000; ++i)
            if (get("f", "x", "y", result, int(sizeof result), &iHandle) != 0)
                return 1;
        iCalls += 1000;
    }
    const double dPerSecond = double(iCalls) * 1000.0 / double(timer.elapsed());
    std::printf("get of a short text: %.0f calls/s (goal 50000)\n", dPerSecond);

    // 100 included files of about 10 kB each, functions and data lines.
    QByteArray main;
    for (int iFile = 0; iFile < 100; ++iFile) {
        QByteArray part;
        int iFunction = 0;
        // The size is tested before each append, so a part ends less than one line above 10,240
        // bytes. File and function numbers keep names such as f3_0 unique across the includes.
        while (part.size() < 10 * 1024)
            part += "   function f" + QByteArray::number(iFile) + "_" + QByteArray::number(iFunction++)
                    + "(a, b) { var t = [1, 2, 3, 'text of a line']; return a + b + t.length; }\n";
        const QByteArray name = "part" + QByteArray::number(iFile) + ".js";
        writeFile(stJs + QString::fromLatin1(name), part);
        main += "Qt.include(\"" + name + "\");\n";
    }
    writeFile(stJs + QStringLiteral("big.js"), main);
    std::vector<qint64> times;
    for (int iRun = 0; iRun < 7; ++iRun) {
        // Repeated before each run but outside the timer, so only load is measured.
        init(0, nullptr, false, &iHandle);
        QElapsedTimer loadTimer;
        loadTimer.start();
        if (load("big.js", &iHandle) != 0)
            return 1;
        times.push_back(loadTimer.nsecsElapsed() / 1000);
    }
    std::sort(times.begin(), times.end());
    // With seven sorted runs, index 3 is the median; times are in microseconds, so dividing by
    // 1000 gives ms.
    std::printf("load of 1 MB in 100 includes: median %.1f ms, best %.1f ms (goal < 200 ms)\n",
                double(times[times.size() / 2]) / 1000.0, double(times.front()) / 1000.0);
    cleanup(&iHandle);
    return 0;
}
