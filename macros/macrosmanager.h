#pragma once

#include "macros/macro.h"

#include <QList>
#include <QString>

#include <functional>

class CMacroSet;
class CMacroSetList;

// The active macro list: the 65 slots the macro bar shows and the engine
// searches by name, merged from the default set, the current mode's set and
// a running contest's set (contest over mode over default, slot by slot; an
// empty slot never hides a lower layer). Edited slots are written back into
// the set they came from. A plain class the main window owns; GUI thread.
class CMacrosManager
{
public:
    CMacrosManager();
    ~CMacrosManager();
    CMacrosManager(const CMacrosManager &) = delete;
    CMacrosManager &operator=(const CMacrosManager &) = delete;

    // Start-up: the smart sets and the default set of "currentMacros".
    void load();
    void rebuildActiveMacros();
    void setModeMacros(const QString &stModeName);
    // Into the default (0), per-mode (1) or contest (2) set; no rebuild.
    // Always false.
    bool loadMacroSet(const QString &stFile, int iType);
    // The contest type's flags are kept also while it has no set.
    void setMergeFlags(int iType, int iFlags);
    // The set's merge flags; for the contest type the last ones set (3 at
    // first).
    int mergeFlags(int iType) const;
    void removeContestMacros();
    // Writes the active slots back into their sets and saves them; false
    // when a set could not be written.
    bool saveAll();

    static bool findMacroByName(const QList<SMacro> &list, const QString &stName, SMacro *pOut);

    QList<SMacro> &activeMacros() { return m_listActive; }
    SMacro &blankMacro() { return m_blankMacro; }
    CMacroSet *defaultSet() const { return m_pDefaultSet; }
    CMacroSet *modeSet() const { return m_pModeSet; }
    CMacroSet *contestSet() const { return m_pContestSet; }
    CMacroSet *smartSet() const { return m_pSmartSet; }

    // Told the whole active list at the end of every rebuild (the main
    // window re-emits it as its signal).
    std::function<void(const QList<SMacro> &)> onMacrosLoaded;
    // The macro-file list setModeMacros asks (the program-wide one when null).
    CMacroSetList *m_pSetList = nullptr;

private:
    void overlayMacroSet(CMacroSet *pSet);
    void storeBackToSet(CMacroSet *pSet);

    QList<SMacro> m_listActive;
    CMacroSet *m_pDefaultSet = nullptr;
    CMacroSet *m_pModeSet = nullptr;
    CMacroSet *m_pContestSet = nullptr;
    int m_iContestMergeFlags = 3;
    CMacroSet *m_pSmartSet = nullptr;
    SMacro m_blankMacro;
};
