/*
 * Finds mode plug-ins by loading each candidate library briefly, checking its exports and keeping
 * a record of names and folder. Probing builds a separate list, either on a worker thread begun
 * ahead or directly in loadModePlugins, and loadModePlugins alone copies that list into the
 * process-wide map. The map therefore needs no lock as long as it is used from the GUI thread.
 */
#include "modehost/moderegistry.h"

#include "modehost/adifmodes.h"
#include "modehost/kovmode.h"
#include "modehost/modeexports.h"
#include "modehost/modehostlog.h"
#include "platform/folders.h"

#include <QDir>
#include <QFileInfo>
#include <QFuture>
#include <QLibrary>
#include <QtConcurrent>

#include <memory>
#include <utility>

namespace {

// A function-local static is built on first use, so the map does not depend on the initialisation
// order of other source files.
QMap<QString, SModePluginInfo> &registry()
{
    static QMap<QString, SModePluginInfo> s_map;
    return s_map;
}

QString &scannedFolder()
{
    static QString s_stFolder;
    return s_stFolder;
}

// Compares whole titles: "ft8" matches "FT8", but "FT8 DX" does not.
bool titleIsOneOf(const QString &stTitle, std::initializer_list<const char *> names)
{
    for (const char *pName : names) {
        if (stTitle.compare(QLatin1String(pName), Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

} // namespace

bool SModePluginInfo::isCW() const
{
    return titleIsOneOf(title, {"CW"});
}

bool SModePluginInfo::isHell() const
{
    return titleIsOneOf(title, {"HELL"});
}

bool SModePluginInfo::isJT() const
{
    return titleIsOneOf(title, {"JT65", "FT4", "FT8"});
}

bool SModePluginInfo::isVoice() const
{
    return titleIsOneOf(title, {"SSB", "AM", "FM"});
}

const QMap<QString, SModePluginInfo> &modeRegistry()
{
    return registry();
}

QString modeRegistryFolder()
{
    return scannedFolder().isEmpty() ? modePluginDir() : scannedFolder();
}

QString modePluginFilePattern()
{
#if defined(Q_OS_WIN)
    return QStringLiteral("*.dll");
#elif defined(Q_OS_MACOS)
    return QStringLiteral("*.dylib");
#else
    return QStringLiteral("*.so");
#endif
}

namespace {
// The probe of each folder in turn: what registry() gets, in order.
QList<SModePluginInfo> probeModePlugins(const QStringList &folders)
{
    QList<SModePluginInfo> found;
    for (const QString &stDir : folders) {
        const QDir dir(stDir);
        const QStringList entries =
            dir.entryList(QStringList {modePluginFilePattern()}, QDir::Files, QDir::Name | QDir::IgnoreCase);
        for (int i = 0; i < entries.size(); ++i) {
            const QString &stFile = entries.at(i);
            auto pLibrary = std::make_unique<QLibrary>(stDir + QLatin1Char('/') + stFile);
            if (!pLibrary->load()) {
                qCDebug(lcModeHost) << "Not a mode plug-in:" << stFile << pLibrary->errorString();
                continue;
            }
            const auto pInit = pLibrary->resolve(KOVA_MODE_INIT_SYMBOL);
            const auto pDelete = pLibrary->resolve(KOVA_MODE_DELETE_SYMBOL);
            const auto pGetName = reinterpret_cast<KovModeGetNameFunc>(pLibrary->resolve(KOVA_MODE_GETNAME_SYMBOL));
            if (pInit && pDelete) {
                // fromUtf8 copies the text, which is needed because the pointer from GetName leads
                // into the library unloaded below. Without GetName, "my.mode.so" is named
                // "my.mode".
                const QString stName = pGetName ? QString::fromUtf8(pGetName()) : QFileInfo(stFile).completeBaseName();
                SModePluginInfo info;
                info.fileName = stFile;
                info.folder = stDir;
                info.title = stName;
                info.name = stName;
                found.append(info);
                qCDebug(lcModeHost) << "Mode plug-in" << stName << "in" << stFile;
            }
            // Needed explicitly, because destroying a QLibrary does not unload it. Libraries
            // lacking an export pass through here as well.
            pLibrary->unload();
        }
    }
    return found;
}

QStringList programPluginFolders()
{
    // The order decides duplicates: the user folder is probed last, so its library replaces a
    // program one of the same name.
    return {modePluginDir(), userModePluginDir()};
}

// The scan begun by startModePluginScan, until loadModePlugins takes it.
QFuture<QList<SModePluginInfo>> &startedScan()
{
    static QFuture<QList<SModePluginInfo>> s_scan;
    return s_scan;
}
bool g_bScanStarted = false;
} // namespace

void startModePluginScan()
{
    // Lets an earlier scan end before its future is replaced, so two scans started here never
    // overlap. A default-constructed future counts as finished and returns at once.
    startedScan().waitForFinished();
    startedScan() = QtConcurrent::run(probeModePlugins, programPluginFolders());
    g_bScanStarted = true;
}

void loadModePlugins(const QString &stFolder)
{
    registerModeMetaTypes();
    fillSubModeMap();

    const QStringList folders = stFolder.isEmpty() ? programPluginFolders() : QStringList {stFolder};
    scannedFolder() = folders.first();
    QList<SModePluginInfo> found;
    // The exchange uses up the started scan, so a later call probes afresh. With a folder given,
    // the flag is not touched and the pending scan stays available.
    if (stFolder.isEmpty() && std::exchange(g_bScanStarted, false))
        found = startedScan().result();
    else
        found = probeModePlugins(folders);
    for (const SModePluginInfo &info : qAsConst(found))
        registry().insert(info.name, info);
}

QString modePluginPath(const SModePluginInfo &info)
{
    // Folder "/a" and file "cw.so" give "/a/cw.so"; a record without a folder falls back to the
    // first folder last scanned.
    return (info.folder.isEmpty() ? modeRegistryFolder() : info.folder) + QLatin1Char('/') + info.fileName;
}
