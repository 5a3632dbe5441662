// The plug-in scan that runs at every start: 200 QML plug-in files (or the
// count given as the first argument) in a KovPlugins tree of a temporary
// user data folder, checked once as new files (each stored with checksum 0),
// once more (each stores its real checksum) and then unchanged, which reads
// each file's bytes and its stored record and writes nothing.
// Goal: the unchanged scan of 200 files under 100 ms.
#include "contest/globalplugins.h"
#include "logbook/cdbquorvel.h"
#include "platform/folders.h"
#include "platform/scriptedprompt.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>

namespace {

// One scan of the tree as the plug-in table runs it: milliseconds, and the
// number of valid files through nValid.
double scan(CGlobalPlugins &plugins, int &nValid)
{
    QElapsedTimer t;
    t.start();
    nValid = 0;
    QDirIterator it(userPluginDir(), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        SPluginRecord r;
        r.stPathFileName = it.next();
        nValid += plugins.checkPluginFile(r) ? 1 : 0;
    }
    return double(t.nsecsElapsed()) / 1e6;
}

} // namespace

int main(int argc, char *argv[])
{
    QTemporaryDir scratch;
    if (!scratch.isValid())
        return 1;
    qputenv("XDG_CONFIG_HOME", scratch.filePath(QStringLiteral("config")).toLocal8Bit());
    qputenv("XDG_DATA_HOME", scratch.filePath(QStringLiteral("data")).toLocal8Bit());
    QCoreApplication app(argc, argv);
    const int nFiles = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 200;
    ScriptedUserPrompt prompt;
    QDir().mkpath(userDataDir());
    if (!CDBQuorvel::instance()->openFile(userDataDir() + QStringLiteral("/quorvel.db3"))) {
        std::fprintf(stderr, "cannot open a logbook in a temporary folder\n");
        return 1;
    }
    // Plug-ins of a few kilobytes each, ten to a folder.
    const QByteArray baBody = QByteArray("import QtQuick 2.0\nItem { width: 100; height: 100 }\n").repeated(60);
    for (int i = 0; i < nFiles; ++i) {
        const QString stDir = userPluginDir() + QStringLiteral("/set%1").arg(i / 10);
        QDir().mkpath(stDir);
        QFile f(stDir + QStringLiteral("/plugin%1.qml").arg(i));
        if (!f.open(QIODevice::WriteOnly))
            return 1;
        f.write(QStringLiteral("// Plugin for Kova4\n// Name: Plug-in %1\n").arg(i).toUtf8() + baBody);
    }

    CGlobalPlugins plugins;
    int nValid = 0;
    const double dFirst = scan(plugins, nValid);
    std::printf("first scan (new files):      %4d of %d valid, %8.2f ms\n", nValid, nFiles, dFirst);
    const double dSecond = scan(plugins, nValid);
    std::printf("second scan (checksums in):  %4d of %d valid, %8.2f ms\n", nValid, nFiles, dSecond);
    double dBest = 1e9;
    for (int r = 0; r < 5; ++r)
        dBest = std::min(dBest, scan(plugins, nValid));
    std::printf("unchanged scan (best of 5):  %4d of %d valid, %8.2f ms (goal for 200: < 100 ms)\n", nValid, nFiles,
                dBest);
    return 0;
}
