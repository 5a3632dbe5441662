/*
 * Assigns a macro file to each mode through one table: key 0 is the default file, key 1 the smart
 * file, and the modes follow from key 2 in the order given. build() fills the table and
 * findByMode() walks its keys upwards, so the first match wins. An entry becomes valid by being
 * copied, which its insertion does.
 */
#include "macros/macrosetlist.h"

#include "modehost/moderegistry.h"

#include <memory>

SMacroSetInfo::SMacroSetInfo(const QString &stTitle, const QString &stModeName, const QString &stFileName, int iIndex)
    : m_stTitle(stTitle), m_stModeName(stModeName), m_stFileName(stFileName), m_stReserved(), m_iIndex(iIndex)
{
}

SMacroSetInfo::SMacroSetInfo(const SMacroSetInfo &o)
    : m_stTitle(o.m_stTitle), m_stModeName(o.m_stModeName), m_stFileName(o.m_stFileName), m_stReserved(o.m_stReserved),
      m_bReserved(o.m_bReserved), m_iIndex(o.m_iIndex), m_bValid(true)
{
}

CMacroSetList *CMacroSetList::instance()
{
    static std::unique_ptr<CMacroSetList> pList;
    if (!pList)
        pList = std::make_unique<CMacroSetList>();
    return pList.get();
}

CMacroSetList::CMacroSetList() : CMacroSetList(modeRegistry().keys()) {}

CMacroSetList::CMacroSetList(const QStringList &modeNames)
{
    build(modeNames);
}

void CMacroSetList::build(const QStringList &modeNames)
{
    // Clearing first also matters for validity: inserting under an existing key would assign, and
    // assignment copies the temporary's false m_bValid.
    m_mapSets.clear();
    m_mapSets.insert(
        0, SMacroSetInfo(QStringLiteral("Default, for all modes"), QString(), QStringLiteral("Macros.json"), 255));
    m_mapSets.insert(1, SMacroSetInfo(QStringLiteral("Default smart for all contest"), QString(),
                                      QStringLiteral("smart-input.json"), 257));
    for (int i = 0; i < modeNames.size(); ++i) {
        const QString &stMode = modeNames.at(i);
        m_mapSets.insert(i + 2, SMacroSetInfo(stMode, stMode, QStringLiteral("mode_%1.json").arg(stMode), i));
    }
}

SMacroSetInfo &CMacroSetList::findByMode(QString stModeName)
{
    // "BPSK63", for example, is looked up as "BPSK31".
    if (stModeName.contains(QLatin1String("BPSK")))
        stModeName = QStringLiteral("BPSK31");
    const int n = m_mapSets.size();
    for (int i = 0; i < n; ++i) {
        SMacroSetInfo &info = m_mapSets[i]; // a gap gets a placeholder, never valid
        if (info.m_bValid && info.m_stModeName == stModeName)
            return info;
    }
    // Failed lookups share this one object, so a caller's change to it shows in the next one.
    return m_notFound;
}
