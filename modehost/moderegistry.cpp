#include "modehost/moderegistry.h"

#include "modehost/adifmodes.h"
#include "modehost/kovmode.h"
#include "modehost/modeexports.h"
#include "modehost/modehostlog.h"
#include "platform/folders.h"

#include <QDir>
#include <QFileInfo>
#include <QLibrary>

#include <memory>

namespace {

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

void loadModePlugins(const QString &stFolder)
{
    registerModeMetaTypes();
    fillSubModeMap();

    const QStringList folders =
        stFolder.isEmpty() ? QStringList {modePluginDir(), userModePluginDir()} : QStringList {stFolder};
    scannedFolder() = folders.first();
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
                const QString stName = pGetName ? QString::fromUtf8(pGetName()) : QFileInfo(stFile).completeBaseName();
                SModePluginInfo info;
                info.fileName = stFile;
                info.folder = stDir;
                info.title = stName;
                info.name = stName;
                registry().insert(stName, info);
                qCDebug(lcModeHost) << "Mode plug-in" << stName << "in" << stFile;
            }
            pLibrary->unload();
        }
    }
}

QString modePluginPath(const SModePluginInfo &info)
{
    return (info.folder.isEmpty() ? modeRegistryFolder() : info.folder) + QLatin1Char('/') + info.fileName;
}
