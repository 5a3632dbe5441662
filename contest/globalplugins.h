#pragma once

#include "contest/globalobject.h"

#include <QMap>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QVector>

class QQuickView;

// One user plug-in as the registry knows it. The first group is stored in
// the settings table (section "Plugin-<base name of the file>"), the run
// state is not.
struct SPluginRecord
{
    bool bValid = false; // "Valid": the file was recognised as a plug-in
    // "needToValidate": a QML file was (re)registered and has not started
    // since; a library: it has the pluginInfo export.
    bool bNeedToValidate = true;
    bool bAutoRun = false; // "autoRun": started when the program starts
    // Run state.
    bool bLoaded = false;
    bool bLoading = false;
    QQuickView *pView = nullptr;
    QPointer<QObject> pDock; // the main window's dock around pView

    QString stPluginName; // "pluginName": display name, the registry's key
    QString stPluginType; // "PluginType": "QML", "DLL" or "JS"
    QString stPathFileName; // "PathFileName": absolute path of the file
    quint16 uiCrc = 0; // "crc": crc12 of a QML file's bytes
    QString stParams; // "Params": parameter text handed to the plug-in
    QString stAliasName; // "AliasName": the name macros address it by
};

// The registry of the user plug-ins in the KovPlugins folder tree, owned by
// the global settings: the records in order of addition, keyed by plug-in
// name (names are unique, records are never removed).
//
// A QML plug-in is a "*.qml" file (any letter case) whose first line holds
// "Plugin for Kova4" after its first character (behind a comment marker)
// and whose second line holds "Name:" and splits at ':' into exactly two
// parts, the second not blank: that part, untouched, is the name. Its
// header is read again only when the file's crc12 differs from the stored
// one; a file met for the first time is stored with crc 0, so the next
// check stores its real checksum.
//
// A library plug-in is a "*.adll" file exporting
//   extern "C" void pluginInfo(QString &name, int &number, QString &text);
// A library met for the first time is loaded only when the operator agrees
// (UserPrompt); known ones are never loaded again. A check never adds a
// library to the registry; the plug-in table does, through updatePlugin.
// "*.js" files are typed "JS" and never valid.
//
// Refused outright, with one log line naming the file: a file above 1 MiB,
// an unreadable file, a file reached through a symbolic link (of the file
// or of a folder on its way) that leads out of the plug-in folder,
// and a QML file whose header lines are not UTF-8.
//
// GUI thread only; the settings table is the logbook's (CDBQuorvel).
class CGlobalPlugins : public CGlobalObject
{
    Q_OBJECT
public:
    static constexpr qint64 kMaxFileSize = 1024 * 1024;

    CGlobalPlugins();
    ~CGlobalPlugins() override;

    // Reads every valid "Plugin-" record of the settings table (a later
    // section wins a name the earlier one had), then starts those marked
    // for automatic start in registry order.
    void loadPlugins();
    // Examines the file at record.stPathFileName, fills the record and
    // stores or registers it as far as its kind allows; returns bValid.
    bool checkPluginFile(SPluginRecord &record);
    // Puts the record into the registry and stores it. A record that
    // replaces one of the same name keeps that one's run state, so saving
    // the plug-in table leaves a running plug-in live.
    void updatePlugin(const SPluginRecord &record);
    // Overwrites the whole record of the same name (run state included), or
    // appends it.
    void addRecord(const SPluginRecord &record);
    // Writes the nine stored keys into the record's section.
    void saveRecord(const SPluginRecord &record);
    // Reads the nine stored keys of the open section into the record, with
    // their defaults ("N/A", "NONE", ...).
    void readRecord(SPluginRecord &record);

    // The runner (pluginrunner.cpp). Each start gives the plug-in a QML
    // engine of its own (deleted with its view) and a view of the built-in
    // loader "qrc:///res/qml/qmlLoader.qml" in a floating dock of the main
    // window, whose geometry lives in "<plug-in file>.ini". Only QML records
    // run; any other, and a plug-in that fails to compile or to load inside
    // the loader, gets one warning and leaves no view, dock or engine.
    //
    // Starts a registered plug-in; the caller keeps the view in pView.
    QQuickView *runPlugin(SPluginRecord &record);
    // Starts every registered plug-in whose path is the record's, up to the
    // first that gives a view.
    void startPlugin(const SPluginRecord &record);
    // Returns once no record is loading; gives a record up (clears its
    // bLoading and logs) after kLoadingTimeoutMs.
    void waitForLoading();
    // The text of a PLG macro tag, for the first plug-in whose alias begins
    // it: handed whole to a running plug-in's runCmd, else the plug-in is
    // started (without the text).
    bool runPluginMacro(const QString &stText);
    // Calls the plug-in's QML function runCmd with the text; false without
    // a view, root object, command object, or when the call fails.
    bool runCmd(SPluginRecord &record, const QString &stText);
    // The first object, depth first from pObject, whose own class declares
    // exactly one method whose signature contains "runCmd(QVariant)".
    static QObject *findCommandObject(QObject *pObject);
    // The local-file URL of a plug-in file (relative paths lie in the
    // plug-in folder), as the loader reports it back.
    static QUrl pluginUrl(const QString &stPathFileName);
    // The window file beside the plug-in file.
    static QString windowFileOf(const QString &stPathFileName);

    static constexpr int kLoadingTimeoutMs = 10000;
    // A shorter wait for tests (0 puts kLoadingTimeoutMs back).
    static void setLoadingTimeoutForTest(int iMs) { s_iLoadingTimeoutMs = iMs > 0 ? iMs : kLoadingTimeoutMs; }
    static const char kLoaderUrl[];

    const QVector<SPluginRecord> &records() const { return m_plugins; }
    // The record of a name, or null.
    const SPluginRecord *record(const QString &stName) const;

    static QString sectionOf(const QString &stPathFileName);

public slots:
    // From the loader QML: the view of the plug-in with this file URL is
    // closing (saves the dock geometry, record idle), or has loaded.
    void closeQML(QString strCmd);
    void loadedQML(QString strCmd);
    // Sends every loaded plug-in the call message of the call.
    void slotLogBarCallChanged(QObject *sender, QString call);

protected:
    // Keeps a plug-in dock's geometry when the dock is closed, while it is
    // still whole.
    bool eventFilter(QObject *pWatched, QEvent *pEvent) override;

private:
    QQuickView *runPluginAt(int iIndex);
    // Closes and forgets the loading window.
    void dropLoadingDialog();
    void failStart(int iIndex, const QString &stError);
    // Tells the loaders of the views still open that the registry is gone.
    void forgetViews();
    static void saveGeometryOf(const SPluginRecord &record, const QByteArray &baGeometry);

    bool registerQml(SPluginRecord &record);
    bool registerDll(SPluginRecord &record);
    // Whether the file may be examined at all; logs why not.
    static bool admissible(const QString &stPath, bool bQml);

    QVector<SPluginRecord> m_plugins;
    QMap<QString, int> m_index;
    static int s_iLoadingTimeoutMs;
    QPointer<QObject> m_pLoadingDlg; // the runner's loading window
    // The engines of the started views: a view that outlives the registry
    // must not call back into it.
    QVector<QPointer<QObject>> m_lEngines;
};
