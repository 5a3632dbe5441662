/*
 * Stores and restores a window's geometry and dock state through ini files. A load or save first
 * turns the given name into a path, asking the user when the name is empty, and an empty path
 * means cancelled and ends the operation. A reset resolves its name by a rule of its own, never
 * asks, and also copies what it read into the program's settings. All routes share the same group
 * and key names, so a file written by a save can be read by both other operations.
 */
#include "app/layouts/layoutfiles.h"

#include "config/settings.h"
#include "platform/folders.h"
#include "platform/userprompt.h"

#include <QByteArray>
#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QMainWindow>
#include <QSettings>

namespace {
Q_LOGGING_CATEGORY(lcLayout, "kova.layout")

const QString kGroup = QStringLiteral("Panels");
const QString kGeometry = QStringLiteral("geometry");
const QString kState = QStringLiteral("state");

struct SLayout
{
    QByteArray geometry;
    QByteArray state;
};

// A file of its own: the program's settings path stays as it is.
SLayout readLayout(const QString &stPath)
{
    QSettings file(stPath, QSettings::IniFormat);
    file.beginGroup(kGroup);
    SLayout layout {file.value(kGeometry).toByteArray(), file.value(kState).toByteArray()};
    file.endGroup();
    return layout;
}

QString withSuffix(const QString &stPath)
{
    // "field" becomes "field.layout", while "field.ini" stays; "v1.2" also stays, because "2"
    // counts as its suffix.
    return QFileInfo(stPath).suffix().isEmpty() ? stPath + QStringLiteral(".layout") : stPath;
}
} // namespace

LayoutFiles::LayoutFiles(QMainWindow &window) : m_window(window) {}

QString LayoutFiles::layoutPath(const QString &stName, bool bSave) const
{
    if (stName.isEmpty()) {
        const QString stFilter = QStringLiteral("*.layout");
        const QString stChosen =
            bSave ? UserPrompt::instance()->getSaveFileName(tr("Save layout"), userDataDir(), stFilter)
                  : UserPrompt::instance()->getOpenFileName(tr("Load layout"), userDataDir(), stFilter);
        return stChosen.isEmpty() ? QString() : withSuffix(stChosen);
    }
    // Only the last path component survives: "/tmp/field" becomes "field.layout" in the user data
    // folder.
    return withSuffix(QDir(userDataDir()).filePath(QFileInfo(stName).fileName()));
}

QString LayoutFiles::resetPath(const QString &stName)
{
    return QDir(userDataDir()).filePath(stName.isEmpty() ? QStringLiteral("panels.ini") : stName);
}

bool LayoutFiles::load(const QString &stName)
{
    const QString stPath = layoutPath(stName, false);
    if (stPath.isEmpty())
        return false;
    const SLayout layout = readLayout(stPath);
    // Each half is restored on its own, so a file holding just one still counts as a layout.
    // Geometry goes first, since dock sizes are fitted into the window's size.
    if (!layout.geometry.isEmpty())
        m_window.restoreGeometry(layout.geometry);
    if (!layout.state.isEmpty())
        m_window.restoreState(layout.state, 0);
    return !layout.geometry.isEmpty() || !layout.state.isEmpty();
}

bool LayoutFiles::save(const QString &stName)
{
    const QString stPath = layoutPath(stName, true);
    if (stPath.isEmpty())
        return false;
    QSettings file(stPath, QSettings::IniFormat);
    file.beginGroup(kGroup);
    file.setValue(kGeometry, m_window.saveGeometry());
    // The version number 0 must match the one given to restoreState, which refuses a state saved
    // under another.
    file.setValue(kState, m_window.saveState(0));
    file.endGroup();
    // QSettings writes lazily; without this the status would be checked before the file is
    // written.
    file.sync();
    if (file.status() != QSettings::NoError) {
        qCWarning(lcLayout) << "layout file not written:" << stPath;
        return false;
    }
    return true;
}

void LayoutFiles::reset(const QString &stName)
{
    const SLayout layout = readLayout(resetPath(stName));
    {
        Settings settings;
        settings.beginGroup(kGroup);
        settings.setValue(kGeometry, layout.geometry);
        settings.setValue(kState, layout.state);
        settings.endGroup();
    }
    // Empty data leaves the window as it is (Qt refuses it).
    m_window.restoreGeometry(layout.geometry);
    m_window.restoreState(layout.state, 0);
}
