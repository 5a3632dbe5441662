#pragma once

#include <QMap>
#include <QString>

// The record of one installed mode plug-in.
struct SModePluginInfo
{
    QString fileName; // library file name with extension, without the folder
    QString title; // mode name as shown and as the kind tests read it
    QString name; // mode name in per-mode file names ("mode_%1.json")
    // The folder the scan found it in; last, so that the brace lists of
    // the three names above stay as they are.
    QString folder = QString();

    // Kind tests on title, case ignored.
    bool isCW() const; // CW
    bool isHell() const; // HELL
    bool isJT() const; // JT65, FT4, FT8
    bool isVoice() const; // SSB, AM, FM
};

// Installed modes by mode name (case-sensitive keys in UTF-16 order). Empty
// until loadModePlugins runs while the main window is built, constant
// afterwards; GUI thread. value() of an unknown name gives a default record
// and adds nothing.
const QMap<QString, SModePluginInfo> &modeRegistry();

// Registers the mode meta-types (registerModeMetaTypes) and fills the ADIF
// submode map, then probes every library of the mode plug-in folders
// (modePluginDir(), then userModePluginDir() where downloaded modes go;
// stFolder alone when given) for the exports Init,
// Delete and GetName. Libraries with both Init and Delete are registered
// under the name GetName returns, else under their file name without its last
// extension; a later library replaces an earlier one of the same name.
// Libraries that do not load or lack an export are skipped silently. No
// library stays loaded and no function pointer is kept. Entries of an
// earlier scan are kept (the program scans once).
void loadModePlugins(const QString &stFolder = QString());
// The probe of the program's plug-in folders (loadModePlugins without a
// folder) begun now on a worker; the next loadModePlugins() registers its
// finding, waiting for it if need be. GUI thread.
void startModePluginScan();

// The first folder the last scan read (modePluginDir() before any scan).
QString modeRegistryFolder();

// The full path of a registered library: its folder and file name.
QString modePluginPath(const SModePluginInfo &info);

// The name filter of the plug-in folder listing ("*.so", "*.dll", "*.dylib").
QString modePluginFilePattern();
