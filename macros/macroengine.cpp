/*
 * Turns a button, key, scheduler or by-name request into macro parts and hands them to the focused
 * receive window. Each request picks a text, expand pastes the macros and files it names,
 * splitMacroText replaces variables and cuts out commands, and handOver delivers the result.
 * Expansion has to come before splitting, since pasted text may hold variables and commands of its
 * own, while a variable's value must not be expanded. A text with the INT tag leaves this path and
 * takes its parts from runSmartMacro.
 */
#include "macros/macroengine.h"

#include "macros/macrohost.h"
#include "macros/macrokeywords.h"
#include "macros/macrolog.h"
#include "macros/macrosmanager.h"
#include "platform/folders.h"
#include "platform/userprompt.h"

#include <QFile>
#include <QFileInfo>

CMacroEngine::CMacroEngine(CMacrosManager &manager, CMacroHost &host) : m_manager(manager), m_host(host) {}

// ---- entries ----------------------------------------------------------

void CMacroEngine::handOver(const QString &stText, const QList<SMacroPart> &parts)
{
    // An empty list sends nothing, not even stText. Without a focused window the parts are
    // dropped.
    if (parts.isEmpty())
        return;
    if (CMacroRxWindow *pRx = m_host.focusedRxWindow())
        pRx->sendMacroToTx(stText, parts);
}

void CMacroEngine::slotControlBar(int iMacro)
{
    if (iMacro >= 800)
        return;
    QList<SMacro> &active = m_manager.activeMacros();
    // The macro is copied, so a change to the active list during the run, for instance while the
    // file question is open, cannot reach it. An index outside the list gives the manager's blank
    // macro.
    const SMacro macro = iMacro >= 0 && iMacro < active.size() ? active.at(iMacro) : m_manager.blankMacro();
    handOver(macro.m_stText, executeMacro(macro));
}

// A name that matches no active macro is itself taken as macro text.
void CMacroEngine::slotRunMacroByName(const QString &stName)
{
    SMacro macro;
    if (CMacrosManager::findMacroByName(m_manager.activeMacros(), stName, &macro))
        handOver(QString(), executeMacro(macro));
    else
        handOver(QString(), prepareMacroText(stName));
}

void CMacroEngine::schedulerMacro(const QString &stMacro)
{
    handOver(stMacro, prepareMacroText(stMacro));
}

void CMacroEngine::runContestKeyMacro(int iKey, int iModifiers)
{
    if (!m_host.isContestRunning())
        return;
    // With the keypad bit masked out, Ctrl with keypad Enter compares equal to Ctrl alone, just as
    // Ctrl with Space does.
    const int iMods = iModifiers & ~int(Qt::KeypadModifier);
    const bool bKeypadEnter = iKey == Qt::Key_Enter && (iModifiers & Qt::KeypadModifier);
    if ((iKey == Qt::Key_Space || bKeypadEnter) && iMods == int(Qt::ControlModifier)) {
        slotRunMacroByName(m_host.isSearchAndPounce() ? QStringLiteral("INTDE2") : QStringLiteral("INTQRZ2"));
        return;
    }
    static const struct
    {
        int iKey;
        const char *pszMacro;
    } kGrayKeys[] = {{Qt::Key_Asterisk, "Gray*"}, {Qt::Key_Plus, "Gray+"}, {Qt::Key_Minus, "Gray-"}};
    for (const auto &k : kGrayKeys)
        if (iKey == k.iKey)
            slotRunMacroByName(QString::fromLatin1(k.pszMacro));
}

void CMacroEngine::slotEditMacro(int iIdx)
{
    QList<SMacro> &active = m_manager.activeMacros();
    SMacro &target = iIdx >= 0 && iIdx < active.size() ? active[iIdx] : m_manager.blankMacro();
    int iScope = target.m_iSetType;
    // During a contest an unused slot, one with a negative id or no label, is offered in contest
    // scope; a filled slot keeps its own.
    if ((target.m_iId < 0 || target.m_stLabel.isEmpty()) && m_host.isContestRunning())
        iScope = MacroSetContest;
    // The dialog works on a copy, so cancelling leaves the slot as it was. Saving and removing
    // both go on to the store and the rebuild.
    SMacro edited = target;
    if (m_host.editMacro(&edited, iScope) == 0)
        return;
    target = edited;
    m_manager.saveAll();
    m_manager.rebuildActiveMacros();
    m_host.macroChanged(edited);
}

// ---- stages -----------------------------------------------------------

QList<SMacroPart> CMacroEngine::executeMacro(const SMacro &macro)
{
    // Only the macro's own text is tested, before any paste. The rest of a text with this tag goes
    // unused.
    if (macro.m_stText.contains(QLatin1String("<INT>")))
        return runSmartMacro();
    return prepareMacroText(macro.m_stText);
}

QList<SMacroPart> CMacroEngine::prepareMacroText(const QString &stText)
{
    return splitMacroText(expandMacroReferences(stText));
}

QString CMacroEngine::expandMacroReferences(const QString &stText)
{
    // Both start fresh for each run: chain holds the names being pasted at the moment, bCut
    // records that the size warning was given.
    QSet<QString> chain;
    bool bCut = false;
    return expand(stText, 0, chain, &bCut);
}

QString CMacroEngine::fileTagContent(const QString &stName)
{
    const QStringList pieces = stName.split(QLatin1Char(':'));
    QString stPath;
    if (pieces.size() < 2) {
        QString stAnswer;
        if (m_host.askName(tr("Open SendFile"), tr("Enter file name"), QString(), true,
                           QStringLiteral("Text files (*.txt);; All files (*.*)"), macrosDir(), &stAnswer))
            stPath = stAnswer;
    } else {
        stPath = pieces.at(1);
    }
    // A cancelled question or an empty path pastes nothing, so the tag vanishes from the text.
    if (stPath.isEmpty())
        return QString();
    if (QFileInfo(stPath).fileName() == stPath)
        stPath = macrosDir() + QLatin1Char('/') + stPath;
    QFile file(stPath);
    if (!file.open(QIODevice::ReadOnly)) {
        UserPrompt::instance()->warning(QCoreApplication::applicationName(), QStringLiteral("Cannot open ") + stPath);
        return QString();
    }
    QString stContent;
    while (!file.atEnd()) {
        const QByteArray block = file.read(1000);
        // A failed read gives an empty block without reaching the end; leaving here keeps the loop
        // from spinning.
        if (block.isEmpty())
            break;
        stContent += QString::fromUtf8(block) + QLatin1Char('\n');
    }
    return stContent;
}

// Walks the tags from left to right and calls itself for each new paste, so a paste is complete
// before it goes in. The outermost text has depth 0, so pastes start at depths 0 to 7.
QString CMacroEngine::expand(const QString &stText, int iDepth, QSet<QString> &chain, bool *pCut)
{
    QString stCopy = stText;
    // A tag's paste is made once per text (one question for a file tag
    // without a path), then used for all its occurrences.
    QHash<QString, QString> pasted;
    int iPos = stCopy.indexOf(QLatin1Char('<'));
    while (iPos >= 0) {
        const int iEnd = stCopy.indexOf(QLatin1Char('>'), iPos + 1);
        if (iEnd < 0)
            break;
        const QString stName = stCopy.mid(iPos + 1, iEnd - iPos - 1);
        const QString stTag = stCopy.mid(iPos, iEnd - iPos + 1);
        SMacro macro;
        // Blank slots have no name: "<>" names no macro and stays as typed.
        const bool bMacro =
            !stName.isEmpty() && CMacrosManager::findMacroByName(m_manager.activeMacros(), stName, &macro);
        // An active macro wins over a file tag, even when its name contains FILE.
        const bool bFile = !bMacro && stName.contains(QLatin1String("FILE"));
        // Variables and commands stay in place for splitMacroText.
        if (!bMacro && !bFile) {
            iPos = stCopy.indexOf(QLatin1Char('<'), iEnd + 1);
            continue;
        }
        QString stPaste;
        bool bKeep = false;
        if (pasted.contains(stName)) {
            stPaste = pasted.value(stName);
        } else if (chain.contains(stName)) {
            qCWarning(lcMacros) << "macro" << stName << "names itself; left as text";
            bKeep = true;
        } else if (iDepth >= kMaxNesting) {
            qCWarning(lcMacros) << "macro pastes nested deeper than" << kMaxNesting << "; left as text:" << stTag;
            bKeep = true;
        } else {
            const QString stRaw = bMacro ? macro.m_stText : fileTagContent(stName);
            // The name is on the chain just while its own text expands. If A pastes B and B names
            // A, that inner A tag stays as text, but two A tags side by side are both pasted.
            chain.insert(stName);
            stPaste = expand(stRaw, iDepth + 1, chain, pCut);
            chain.remove(stName);
            pasted.insert(stName, stPaste);
        }
        // The length is worked out before replacing: 65530 characters, less a 3-character tag,
        // plus a 10-character paste make 65537, over the limit of 65536, so the tag stays. A
        // later, shorter paste may still fit.
        if (!bKeep && stCopy.size() - stTag.size() + stPaste.size() > kMaxExpandedSize) {
            if (!*pCut)
                qCWarning(lcMacros) << "macro text longer than" << kMaxExpandedSize
                                    << "characters; left as text:" << stTag;
            *pCut = true;
            bKeep = true;
        }
        if (bKeep) {
            iPos = stCopy.indexOf(QLatin1Char('<'), iEnd + 1);
            continue;
        }
        stCopy.replace(iPos, stTag.size(), stPaste);
        // The paste is expanded already; go on behind it.
        iPos = stCopy.indexOf(QLatin1Char('<'), iPos + stPaste.size());
    }
    return stCopy;
}

QList<SMacroPart> CMacroEngine::splitMacroText(const QString &stText)
{
    QList<SMacroPart> parts;
    QString stCopy = stText;
    int iPos = stCopy.indexOf(QLatin1Char('<'));
    while (iPos >= 0) {
        const int iEnd = stCopy.indexOf(QLatin1Char('>'), iPos + 1);
        if (iEnd < 0)
            break; // the rest, unfinished tag and all, is sent as text below
        QString stTag = stCopy.mid(iPos, iEnd - iPos + 1);
        const QString stOriginal = stTag;
        // The substitution works in place, so stOriginal keeps the typed tag for the keyword test
        // and its length for the replacement.
        const bool bVariable = substituteMacroVariable(stTag);
        if (bVariable || !isMacroKeyword(stOriginal)) {
            // A value is text from outside (the air, the log bar, the
            // logbook): it reaches the transmit window unscannable.
            if (bVariable && stTag != stOriginal)
                stTag = MacroValue::opaque(stTag);
            stCopy.replace(iPos, stOriginal.size(), stTag);
            iPos = stCopy.indexOf(QLatin1Char('<'), iPos + stTag.size());
            continue;
        }
        const QString stBefore = stCopy.left(iPos);
        // Blank text between two commands makes no part. The text behind the last command gets no
        // end mark and is kept even when blank.
        if (!stBefore.trimmed().isEmpty())
            parts.append({SMacroPart::Text, stBefore + QChar(MacroChars::EndOfPart)});
        // TX moves to the front wherever it was typed: CLEARTXWINDOW followed by TX gives the
        // parts TX, CLEARTXWINDOW.
        if (stOriginal == QLatin1String("<TX>"))
            parts.prepend({SMacroPart::Command, stOriginal});
        else
            parts.append({SMacroPart::Command, stOriginal});
        // Only the unread rest remains, so positions count from 0 again.
        stCopy.remove(0, iEnd + 1);
        iPos = stCopy.indexOf(QLatin1Char('<'));
    }
    if (!stCopy.isEmpty())
        parts.append({SMacroPart::Text, stCopy});
    return parts;
}
