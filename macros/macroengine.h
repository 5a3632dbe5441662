#pragma once

#include "macros/macro.h"

#include <QCoreApplication>
#include <QList>
#include <QSet>
#include <QString>

class CMacroHost;
class CMacrosManager;

// The macro language's pipeline: a macro, a macro name or a raw macro text
// becomes an ordered list of parts for the focused receive window's
// transmit window. Expansion pastes referenced macros and text files
// (bounded: see expandMacroReferences), splitting replaces variables and
// cuts command tags out as parts. A variable's value is never scanned again,
// so text from the air, the log bar or the logbook can never act as a tag.
// The main window owns one and delegates its operations of the same names.
// GUI thread only.
class CMacroEngine
{
    Q_DECLARE_TR_FUNCTIONS(CMacroEngine)
public:
    CMacroEngine(CMacrosManager &manager, CMacroHost &host);

    // Entries.
    void slotControlBar(int iMacro);
    void slotRunMacroByName(const QString &stName);
    void schedulerMacro(const QString &stMacro);
    void runContestKeyMacro(int iKey, int iModifiers);
    void slotEditMacro(int iIdx);

    // Stages.
    QList<SMacroPart> executeMacro(const SMacro &macro);
    QList<SMacroPart> prepareMacroText(const QString &stText);
    // Pastes active macros named in brackets and the files of file tags, at
    // most kMaxNesting pastes deep and kMaxExpandedSize characters long; a
    // macro that is already being pasted, or a paste past a bound, stays as
    // typed text (with a debug-log warning).
    QString expandMacroReferences(const QString &stText);
    QList<SMacroPart> splitMacroText(const QString &stText);
    // Replaces the variables of one tag in place; true when it changed.
    bool substituteMacroVariable(QString &stText);

    static constexpr int kMaxNesting = 8;
    static constexpr int kMaxExpandedSize = 64 * 1024;

private:
    QString expand(const QString &stText, int iDepth, QSet<QString> &chain, bool *pCut);
    QString fileTagContent(const QString &stName);
    void handOver(const QString &stText, const QList<SMacroPart> &parts);

    // Variable steps, in their order.
    void substituteOwnData(QString &st);
    void substituteCalls(QString &st);
    void substituteQsoData(QString &st);
    void substituteTime(QString &st);
    void substituteQsoBefore(QString &st);
    void substitutePreviousQso(QString &st);
    void substituteGreeting(QString &st);
    void substituteModeAndFrequency(QString &st);
    void substituteCounters(QString &st);
    void substitutePlainValues(QString &st);
    void substituteOnQsoBefore(QString &st);
    void substituteReports(QString &st);
    void substituteWave(QString &st);

    CMacrosManager &m_manager;
    CMacroHost &m_host;
};
