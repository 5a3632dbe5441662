#include "services/addonplaces.h"

#include "platform/folders.h"
#include "services/scriptguard.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace {

using FolderFn = QString (*)();

struct SKindFolder
{
    const char *kind;
    FolderFn folder;
};

// Kinds of the add-on lists and the folders their files are saved in.
const SKindFolder kKindFolders[] = {
    {"mode", userModePluginDir}, {"lang", userModePluginDir}, {"stats", userModePluginDir},
    {"contests", contestsDir},   {"plugins", userPluginDir},
};
const FolderFn kOtherKindFolder = dataDir;

// The secret store's file folder (platform/secretstore.cpp) when no other
// is configured.
QString secretsDir()
{
    return userDataDir() + QStringLiteral("/secrets");
}

struct SStateFile
{
    FolderFn folder;
    const char *pattern; // wildcard on the file name, letter case ignored
    bool bBelow; // also in every folder below
    const char *what;
};

// Files the program writes its own state to. An add-on never replaces
// them: the operator's logbook, settings, definitions and secrets are not
// an update's to choose. Most lie outside the served folders anyway; they
// are named so that the refusal says what was at stake.
const SStateFile kStateFiles[] = {
    {userDataDir, "quorvel.db3", false, "the logbook"},
    {userDataDir, "quorvel.db3-*", false, "the logbook's journal"},
    {userDataDir, ScriptGuard::kBackupPattern, false, "a backup of the logbook"},
    {userDataDir, "Kova4.ini", false, "the settings file"},
    {userDataDir, "*.layout", false, "a window layout"},
    {userDataDir, "ReportList.json", false, "the saved reports"},
    {userDataDir, "CatList.json", false, "the CAT driver list"},
    {userDataDir, "WinKey.ini", false, "the CW keyer settings"},
    {userDataDir, "*.json", false, "settings of a CAT driver or a mode"},
    {userDataDir, "*.set", false, "settings of a mode"},
    {secretsDir, "*", true, "the secret store"},
    {macrosDir, "*", true, "a macro set"},
    {dataDir, "schedule.txt", false, "the scheduler's tasks"},
    {contestsDir, "contest.json", false, "the contest definitions"},
    {cabrilloDir, "cabrilloSettings.json", false, "the Cabrillo settings"},
    {contestMacrosDir, "*", true, "a contest macro set"},
    {userPluginDir, "*.ini", true, "settings of a plug-in"},
};

bool isInside(const QString &stPath, const QString &stFolder)
{
    return stPath.startsWith(stFolder + QLatin1Char('/'));
}

} // namespace

namespace AddOnPlaces {

QString kindFolder(const QString &stKind)
{
    for (const SKindFolder &entry : kKindFolders)
        if (stKind == QLatin1String(entry.kind))
            return entry.folder();
    return kOtherKindFolder();
}

QStringList servedFolders()
{
    QStringList folders;
    for (const SKindFolder &entry : kKindFolders)
        folders << resolvedPath(entry.folder());
    folders << resolvedPath(kOtherKindFolder());
    folders.removeDuplicates();
    return folders;
}

QString stateKeptIn(const QString &stPath)
{
    const QString stName = QFileInfo(stPath).fileName();
    const QString stFolder = QFileInfo(stPath).absolutePath();
    for (const SStateFile &entry : kStateFiles) {
        const QString stEntryFolder = resolvedPath(entry.folder());
        if (stFolder != stEntryFolder && !(entry.bBelow && isInside(stFolder, stEntryFolder)))
            continue;
        const QRegularExpression pattern(
            QRegularExpression::wildcardToRegularExpression(QString::fromLatin1(entry.pattern)),
            QRegularExpression::CaseInsensitiveOption);
        if (pattern.match(stName).hasMatch())
            return QString::fromLatin1(entry.what);
    }
    return {};
}

QString resolvedPath(const QString &stPath)
{
    QString stExisting = QDir::cleanPath(QFileInfo(stPath).absoluteFilePath());
    QString stRest;
    while (!QFileInfo::exists(stExisting) && stExisting.size() > 1) {
        const QFileInfo info(stExisting);
        stRest = QLatin1Char('/') + info.fileName() + stRest;
        stExisting = info.absolutePath();
    }
    const QString stCanonical = QFileInfo(stExisting).canonicalFilePath();
    return QDir::cleanPath((stCanonical.isEmpty() ? stExisting : stCanonical) + stRest);
}

} // namespace AddOnPlaces
