#pragma once

#include "macros/macro.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QJsonDocument>
#include <QList>
#include <QMap>
#include <QString>

// One macro file: a fixed number of slots of one kind of set, kept as a JSON
// array ("Macros.json", "mode_<mode>.json", "smart-input.json", contest
// files) whose elements are keyed "Macros_1", "Macros_2", ... by slot; a
// contest file is used by its file part only, inside the contest macros
// folder. Construction already reads the file, creating it when it is
// missing. Files are written whole through QSaveFile, so a failed write
// leaves the old file as it was. Problems are told through UserPrompt.
// Not a Qt object; GUI thread only.
class CMacroSet
{
    Q_DECLARE_TR_FUNCTIONS(CMacroSet)
public:
    CMacroSet(const QString &stFileName, int iSetType);

    bool load();
    // Always true; text that is no JSON array gives blank slots.
    bool fromJsonData(const QByteArray &data);
    QJsonDocument toJsonDocument();
    bool save();
    bool saveAs(const QString &stFileName, int iSetType);
    // An older INI file ("mc") or another JSON macro file into this set;
    // always true.
    bool importOldMacros(const QString &stPath);
    void fillDefaults(int iCount);
    void reset() { fillDefaults(slotCount(m_iSetType)); }

    QList<SMacro> &macros() { return m_listMacros; }
    const QList<SMacro> &macros() const { return m_listMacros; }
    SMacro &macro(int iSlot);
    QString fileName() const { return m_stFileName; }
    void setFileName(const QString &stFileName) { m_stFileName = stFileName; }
    int type() const { return m_iSetType; }
    void setType(int iSetType) { m_iSetType = iSetType; }
    int mergeFlags() const { return m_iMergeFlags; }
    void setMergeFlags(int iFlags) { m_iMergeFlags = iFlags; }

    // The full path of the set's file; empty when the name is refused (a
    // contest file whose file part is empty, "." or "..").
    QString filePath() const;

    static QString convertAutoCqTags(QString stText);
    // The standard CQ call that follows a converted or inserted auto-CQ tag.
    static QString autoCqText();
    // Slots written for a set type: 48, 65 for contests, 17 for smart sets.
    static int slotCount(int iSetType);

private:
    SMacro blankSlot(int iId) const;

    QString m_stFileName;
    QList<SMacro> m_listMacros;
    SMacro m_blankMacro;
    int m_iMergeFlags = 0;
    int m_iSetType = 0;
};

// The program-wide smart set on "smart-input.json"; the macro manager makes
// it at start-up and deletes it (null before and after).
extern CMacroSet *g_pSmartMacroSet;

// The default smart macros by name, rebuilt on every call from the
// program-wide smart set (when it holds exactly 17 macros), completed with
// the built-in ones when 16 or fewer were found.
const QMap<QString, SMacro> &smartMacroDefaults();
