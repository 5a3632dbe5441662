#pragma once

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <functional>
#include <memory>

class CContestMode;
class CModuleWatchdog;
class QObject;
class QQmlEngine;

// Reads what contest modules declare (their root properties) into contest
// engine objects that describe them, and keeps those properties in the
// settings table so that an unchanged module is not loaded again: one section
// per module file, named by the file, with "crc" (CRC-12 of the whole file)
// and "isEnabled", "contestVersion", "contestInfo", "contestName",
// "userDefined", "startDateTime", "endDateTime", "validBand", "validMode",
// "extFields" (captions joined by "::::"), "mnr", "snr"; switches "1"/"0".
//
// A module counts as changed when its checksum differs from the stored
// "crc". A module that cannot be read, is not valid UTF-8 or does not give
// a root object is never cached, so it is checked again every time; its
// engine has kind 0, the reason (Qt's error text) as module info and the
// file name as contest name. Module code gets no network (every request is
// refused) and no settings-table section is held while it runs. A module whose isEnabled is false is dropped
// (no engine) and stays dropped while its file is unchanged.
//
// The engines are children of the parent given to the constructor; the
// caller keeps or deletes them. GUI thread only (it loads QML and opens
// settings-table sections of CDBQuorvel::instance()).
class CContestModuleCheck
{
public:
    // pEngineParent owns the engines made; pMainWindow becomes the context
    // property "mainwindow" of the modules while they are read.
    CContestModuleCheck(QObject *pEngineParent, QObject *pMainWindow);
    ~CContestModuleCheck();
    CContestModuleCheck(const CContestModuleCheck &) = delete;
    CContestModuleCheck &operator=(const CContestModuleCheck &) = delete;

    // The checksum taken for a file that cannot be read (no file has it).
    static constexpr quint16 kUnreadableCrc = 0xFFFE;

    // The files of the contests folder the walk visits, by name ignoring
    // case: the "*.qml" files (any case) and, when asked, "contest.json".
    static QStringList listedFiles(bool bWithContestList = true);
    // True for a name that is checked as a module (it holds ".qml" and is
    // not "default.qml").
    static bool isModuleName(const QString &stName);

    // The names of a bands or modes text ("CW;SSB;"), empty parts dropped:
    // what every setter of bands and modes is given.
    static QVariantList namesOfText(const QString &st);

    // Checks one module file of the contests folder; the engine that
    // describes it, or nullptr for a disabled module.
    CContestMode *checkModule(const QString &stFileName);

    // The whole walk: for each listed file, progress(i, count, name) with i
    // from 1, then modules are checked and "contest.json" makes
    // onContestList run (without onContestList it is not listed). Answers the engines of the modules not disabled.
    QList<CContestMode *> checkFolder(const std::function<void(int, int, const QString &)> &progress,
                                      const std::function<void()> &onContestList);

private:
    // Loads a changed module and stores its properties; false when the
    // module declares itself disabled.
    bool loadChanged(CContestMode *pEngine, const QString &stPath, const QString &stFileName, quint16 uiFileCrc);
    void loadCached(CContestMode *pEngine, const QMap<QString, QString> &cached);
    static void failed(CContestMode *pEngine, const QString &stFileName, const QString &stReason);

    QObject *m_pEngineParent = nullptr;
    QObject *m_pMainWindow = nullptr;
    std::unique_ptr<QQmlEngine> m_pQml;
    // Stops a module that hangs or eats memory while it is read (a child of
    // the engine).
    CModuleWatchdog *m_pWatchdog = nullptr;
};
