/*
 * Layers the default, mode and contest sets into one list of 65 slots and carries edited slots
 * back to their sets for saving. load() builds the start-up sets, and later changes of mode or
 * contest replace a set and call rebuildActiveMacros(). Each active slot keeps the type and id of
 * its origin, which saveAll() uses to find the way back. A rebuild discards the list, so edits not
 * stored before it are lost.
 */
#include "macros/macrosmanager.h"

#include "config/settings.h"
#include "macros/macroset.h"
#include "macros/macrosetlist.h"

namespace {

const QString kGroup = QStringLiteral("Macros");
const QString kKey = QStringLiteral("currentMacros");
const QString kSmartFile = QStringLiteral("smart-input.json");
constexpr int kActiveSlots = 65;

} // namespace

CMacrosManager::CMacrosManager() = default;

CMacrosManager::~CMacrosManager()
{
    // The default set exists only after load(), so a manager that was never loaded leaves the
    // stored file name alone.
    if (m_pDefaultSet && !Settings::isSavingDisabled()) {
        Settings settings;
        settings.beginGroup(kGroup);
        settings.setValue(kKey, m_pDefaultSet->fileName());
        settings.endGroup();
    }
    delete m_pModeSet;
    delete m_pDefaultSet;
    delete m_pContestSet;
    delete m_pSmartSet;
    delete g_pSmartMacroSet;
    m_pModeSet = m_pDefaultSet = m_pContestSet = m_pSmartSet = nullptr;
    g_pSmartMacroSet = nullptr;
}

void CMacrosManager::load()
{
    QString stFile;
    {
        Settings settings;
        settings.beginGroup(kGroup);
        stFile = settings.value(kKey, QStringLiteral("Macros.json")).toString();
        settings.endGroup();
    }
    // A repeated load() keeps the program-wide smart set, while the manager's own smart and
    // default sets are made anew.
    if (!g_pSmartMacroSet)
        g_pSmartMacroSet = new CMacroSet(kSmartFile, MacroSetSmart);
    delete m_pSmartSet;
    m_pSmartSet = new CMacroSet(kSmartFile, MacroSetSmart);
    delete m_pDefaultSet;
    m_pDefaultSet = new CMacroSet(stFile, MacroSetDefault);
    rebuildActiveMacros();
}

void CMacrosManager::overlayMacroSet(CMacroSet *pSet)
{
    // The slot's id decides its place, not its position in the set; ids of 65 and above are
    // dropped.
    for (const SMacro &m : pSet->macros())
        if (m.isValid() && m.m_iId < m_listActive.size())
            m_listActive[m.m_iId] = m;
}

void CMacrosManager::rebuildActiveMacros()
{
    m_listActive.clear();
    for (int i = 0; i < kActiveSlots; ++i)
        m_listActive.append(SMacro(i, MacroSetEmptySlot));
    // Bit 1 admits the default set and bit 2 the mode set. Without a contest both count (3); a
    // contest with flags 2 covers the mode set only, and with 0 it stands alone.
    const int iFlags = m_pContestSet ? m_pContestSet->mergeFlags() : 3;
    if (m_pDefaultSet && (iFlags & 1))
        overlayMacroSet(m_pDefaultSet);
    if (m_pModeSet && (iFlags & 2))
        overlayMacroSet(m_pModeSet);
    if (m_pContestSet)
        overlayMacroSet(m_pContestSet);
    if (onMacrosLoaded)
        onMacrosLoaded(m_listActive);
}

void CMacrosManager::setModeMacros(const QString &stModeName)
{
    CMacroSetList *pList = m_pSetList ? m_pSetList : CMacroSetList::instance();
    // An unknown mode still gets a set, on the file name of the not-found entry.
    const QString stFile = pList->findByMode(stModeName).m_stFileName;
    delete m_pModeSet;
    m_pModeSet = new CMacroSet(stFile, MacroSetMode);
    rebuildActiveMacros();
}

bool CMacrosManager::loadMacroSet(const QString &stFile, int iType)
{
    CMacroSet **ppSet = nullptr;
    if (iType == MacroSetDefault) {
        if (m_pDefaultSet)
            m_pDefaultSet->importOldMacros(stFile);
        return false;
    }
    if (iType == MacroSetMode)
        ppSet = &m_pModeSet;
    else if (iType == MacroSetContest)
        ppSet = &m_pContestSet;
    else
        return false;
    // An existing set takes in the file's macros and stays the same object; only a missing one is
    // created on that file.
    if (*ppSet)
        (*ppSet)->importOldMacros(stFile);
    else
        *ppSet = new CMacroSet(stFile, iType);
    return false;
}

void CMacrosManager::setMergeFlags(int iType, int iFlags)
{
    if (iType == MacroSetContest)
        m_iContestMergeFlags = iFlags;
    CMacroSet *pSet = iType == MacroSetDefault   ? m_pDefaultSet
                      : iType == MacroSetMode    ? m_pModeSet
                      : iType == MacroSetContest ? m_pContestSet
                                                 : nullptr;
    if (pSet)
        pSet->setMergeFlags(iFlags);
}

int CMacrosManager::mergeFlags(int iType) const
{
    if (iType == MacroSetContest)
        return m_pContestSet ? m_pContestSet->mergeFlags() : m_iContestMergeFlags;
    const CMacroSet *pSet = iType == MacroSetDefault ? m_pDefaultSet : iType == MacroSetMode ? m_pModeSet : nullptr;
    return pSet ? pSet->mergeFlags() : 0;
}

void CMacrosManager::removeContestMacros()
{
    if (!m_pContestSet)
        return;
    delete m_pContestSet;
    // Must be null before the rebuild, which then falls back to flags 3 and shows both lower
    // layers again.
    m_pContestSet = nullptr;
    rebuildActiveMacros();
}

void CMacrosManager::storeBackToSet(CMacroSet *pSet)
{
    QList<SMacro> &setMacros = pSet->macros();
    const int iType = pSet->type();
    if (iType != MacroSetDefault && iType != MacroSetMode && iType != MacroSetContest)
        return;
    for (int i = 0; i < m_listActive.size() && i < setMacros.size(); ++i) {
        const SMacro &m = m_listActive.at(i);
        // Slots showing another layer or nothing carry a different type and are skipped, so a
        // contest macro never lands in the default file.
        if (m.m_iSetType == iType && m.m_iId >= 0 && m.m_iId < setMacros.size())
            setMacros[m.m_iId] = m;
    }
}

bool CMacrosManager::saveAll()
{
    bool bOk = true;
    for (CMacroSet *pSet : {m_pContestSet, m_pDefaultSet, m_pModeSet}) {
        if (!pSet)
            continue;
        storeBackToSet(pSet);
        // save() stands before bOk so that one failed file does not keep the remaining sets from
        // being written.
        bOk = pSet->save() && bOk;
    }
    return bOk;
}

bool CMacrosManager::findMacroByName(const QList<SMacro> &list, const QString &stName, SMacro *pOut)
{
    for (const SMacro &m : list) {
        if (m.m_stName == stName) {
            // The first match wins; pOut may be null for a mere existence test and is left
            // untouched when nothing matches.
            if (pOut)
                *pOut = m;
            return true;
        }
    }
    return false;
}
