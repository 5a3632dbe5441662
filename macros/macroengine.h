#pragma once

#include "macros/macro.h"

#include <QCoreApplication>
#include <QList>
#include <QSet>
#include <QString>

class CMacroHost;
class CMacroRxWindow;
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
    // One command tag that the transmit window did not take itself
    // (macrocommands.cpp).
    void runSingleMacro(const QString &stTag);
    // The cluster's switch to a spot's mode: the name (after the PSK rule
    // of "<MODE:…>") must be a registered mode, else nothing changes; a
    // spot's text never becomes macro text.
    void switchToSpotMode(const QString &stSpotMode);
    // The next step of a contest QSO for a macro with "<INT>": the parts
    // of the chosen smart tag, or none (macrosmart.cpp).
    QList<SMacroPart> runSmartMacro();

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

    // The record id of the copy of the log bar's QSO that the smart
    // interpreter sends to the contest for its state.
    static constexpr int kSmartQueryRecId = -40000;
    // The contest page's exchange field.
    static constexpr int kExchangeField = 15;

    static constexpr int kMaxNesting = 8;
    static constexpr int kMaxExpandedSize = 64 * 1024;

    // One row of the command tags' table: the first row whose text the tag
    // holds decides.
    struct SCommandRow
    {
        const char *pszTag;
        void (CMacroEngine::*pAction)(const QString &stTag, int iAt, int iArg);
        int iArg;
    };
    static const SCommandRow *commandRows(int *pCount);

private:
    // Command tag actions; iAt is where the row's text starts in the tag.
    void cmdAudioFq(const QString &stTag, int iAt, int iArg);
    void cmdShiftToAudioFq(const QString &stTag, int iAt, int iArg);
    void cmdAfc(const QString &stTag, int iAt, int iArg);
    void cmdMode(const QString &stTag, int iAt, int iArg);
    void cmdModeSettings(const QString &stTag, int iAt, int iArg);
    void cmdClearRx(const QString &stTag, int iAt, int iArg);
    void cmdSaveQso(const QString &stTag, int iAt, int iArg);
    void cmdClearQso(const QString &stTag, int iAt, int iArg);
    void cmdFq(const QString &stTag, int iAt, int iArg);
    void cmdSpeed(const QString &stTag, int iAt, int iArg);
    void cmdParameter(const QString &stTag, int iAt, int iArg);
    void cmdCat(const QString &stTag, int iAt, int iArg);
    void cmdLock(const QString &stTag, int iAt, int iArg);
    void cmdSendSpot(const QString &stTag, int iAt, int iArg);
    void cmdCursor(const QString &stTag, int iAt, int iArg);
    void cmdToggleSp(const QString &stTag, int iAt, int iArg);
    void cmdSetSp(const QString &stTag, int iAt, int iArg);
    void cmdPlugin(const QString &stTag, int iAt, int iArg);
    void contestCommand(const QString &stTag);
    void setModeWithSpeed(const QString &stName);
    // The focused receive window when it hosts a mode, else null.
    CMacroRxWindow *modeWindow();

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
