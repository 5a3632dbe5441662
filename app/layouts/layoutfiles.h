#pragma once

#include <QCoreApplication>
#include <QString>

class QMainWindow;

// LayoutFiles: a window's layout (its geometry and the placement of its
// docks and tool bars, state version 0) kept in layout files, ini files with
// one group "Panels" holding "geometry" and "state".
//
// Layout files are read and written through a QSettings of their own; the
// program's settings path (g_stSettingsFile) is never switched, so a
// Settings opened meanwhile, in any thread, still reads the program's ini
// file. File dialogs go through UserPrompt.
//
// Threading: GUI thread only (the window is touched).
class LayoutFiles
{
    Q_DECLARE_TR_FUNCTIONS(LayoutFiles)
public:
    explicit LayoutFiles(QMainWindow &window);

    // Restores the layout from a layout file; an empty name asks for the
    // file. False when nothing was read (cancelled, or no layout in it).
    bool load(const QString &stName = QString());
    // Writes the current layout to a layout file; an empty name asks for
    // the file. False when cancelled or the file could not be written.
    bool save(const QString &stName = QString());
    // Restores the layout from a reset file (empty name: "panels.ini") and
    // makes it the saved layout of the program's settings file ("Panels").
    void reset(const QString &stName = QString());

    // The file a load or save of stName uses: a bare name and a path alike
    // become that file name in the user data folder, ".layout" appended when
    // the name has no suffix. An empty name asks (bSave picks the dialog);
    // an answer is the user's file as chosen, with the same suffix rule.
    // Empty when the user cancels.
    QString layoutPath(const QString &stName, bool bSave) const;
    // The file a reset of stName reads: resolved against the user data
    // folder as it stands ("panels.ini" when empty).
    static QString resetPath(const QString &stName);

private:
    QMainWindow &m_window;
};
