/*
 * Stands in for the windows a macro engine talks to, so that a test can set plain fields for what
 * the engine reads and afterwards look at lists of what it did. FakeMacroHost is the entry point:
 * it holds the log bar, receive window, logbook and contest by value and hands out pointers to
 * them, so those pointers last as long as the host. Many setters just append to a list and leave
 * the getters' answers as they were. Exceptions are the log bar's call and focus and the
 * search-and-pounce flag, which later getters report back.
 */
#pragma once

// Fakes of the windows around the macro engine: a log bar with one QSO, a
// receive window that records what reaches its transmit window, a logbook
// with fixed answers, and the main window's part with scripted prompts.

#include "cluster/kovdxdata.h"
#include "config/personaldata.h"
#include "contest/contestmode.h"
#include "logbook/qsodata.h"
#include "macros/macrohost.h"

#include <QList>
#include <QQueue>
#include <QStringList>

struct FakeLogBar : CMacroLogBar
{
    QsoData qso;
    bool bContestActive = false;
    bool bContestRunning = false;
    bool bExchangeEmpty = true;
    int iCallState = -1;
    QStringList calls; // calls put into the log bar
    QList<QDateTime> startTimes;
    int iMarkedSent = 0;
    QList<bool> callTransmits;

    QsoData *currentQso() override { return &qso; }
    bool isContestActive() override { return bContestActive; }
    bool isContestRunning() override { return bContestRunning; }
    bool isCallEmpty() override { return qso.stCall.isEmpty(); }
    bool isExchangeEmpty() override { return bExchangeEmpty; }
    int currentCallState() override { return iCallState; }
    QString defaultRst(const QString &stMode) override
    {
        return stMode == QLatin1String("SSB") ? QStringLiteral("59") : QStringLiteral("599");
    }
    void setDateTime(const QDateTime &dt) override { startTimes.append(dt); }
    void markCallSent() override { ++iMarkedSent; }
    void beginCallTransmit(bool bOn) override { callTransmits.append(bOn); }
    // Stores the call as well as recording it, so isCallEmpty() and currentQso() see the change at
    // once. An empty string is recorded too and makes isCallEmpty() true again.
    void slotLogCallChanged(const QString &stCall) override
    {
        calls.append(stCall);
        qso.stCall = stCall;
    }
    int iFocusedField = -1;
    QStringList commands; // "focus N", "clear", "save"
    void setFocusField(int iId) override
    {
        commands << QStringLiteral("focus %1").arg(iId);
        iFocusedField = iId;
    }
    int focusedField() override { return iFocusedField; }
    void clear() override { commands << QStringLiteral("clear"); }
    void save() override { commands << QStringLiteral("save"); }
};

// A spectrum window's title bar with a VFO panel (or without one: VFO 0).
struct FakeTuner : CMacroTuner
{
    int iVfo = 1;
    // Indexed by VFO number, so slot 0 is padding and VFO 1 starts on 14070000. vfoFq() answers 0
    // for numbers other than 1 and 2 rather than reading outside the array.
    uint auFq[3] = {0, 14070000, 7074000};
    double dPanelFq = 14070000;
    int iCatMode = 0;
    QStringList sets; // "A 14070500"

    int currentVfo() override { return iVfo; }
    uint vfoFq(int i) override { return i == 1 || i == 2 ? auFq[i] : 0; }
    double panelVfoFq() override { return dPanelFq; }
    int catModeCode() override { return iCatMode; }
    // Records the request without changing auFq, so a second step computed from vfoFq() starts
    // from the old frequency again.
    void setVfoFq(int i, uint uHz) override { sets << QStringLiteral("%1 %2").arg(i == 2 ? 'B' : 'A').arg(uHz); }
};

struct FakeRxWindow : CMacroRxWindow
{
    QString stGrab;
    QString stMode = QStringLiteral("PSK");
    bool bHasMode = true;
    // Two separate fields that agree at five characters a word, 24.4 * 5 = 122; changing one does
    // not move the other.
    double dWpm = 24.4, dCpm = 122.0;
    struct Sent
    {
        QString stText;
        QList<SMacroPart> parts;
    };
    QList<Sent> sent;

    QString grabCall() override { return stGrab; }
    QString modeName() override { return stMode; }
    bool hasMode() override { return bHasMode; }
    double wpm() override { return dWpm; }
    double cpm() override { return dCpm; }
    void sendMacroToTx(const QString &stText, const QList<SMacroPart> &parts) override { sent.append({stText, parts}); }

    // What reached the mode and the window, in order: "rx 1550 soft",
    // "tx 1500 forced", "param 63/11", "wpm 26", "cpm 120", "txlock 1",
    // "rxlock 0", "mode PSK", "settings", "clear".
    QStringList ops;
    double dRxFq = 1500;
    FakeTuner tune;
    bool bHasTuner = true;
    double rxFrequency() override { return dRxFq; }
    // dRxFq keeps its value here, so rxFrequency() still gives 1500 after a move to 1550. The
    // double is formatted with six significant digits: 1550 becomes "1550", but 1500.126 becomes
    // "1500.13".
    void setRxFrequency(double dHz, bool bForce) override
    {
        ops << QStringLiteral("rx %1 %2").arg(dHz).arg(bForce ? "forced" : "soft");
    }
    void setTxFrequency(double dHz, bool bForce) override
    {
        ops << QStringLiteral("tx %1 %2").arg(dHz).arg(bForce ? "forced" : "soft");
    }
    void setParameter(const QString &stValue, int iKind) override
    {
        ops << QStringLiteral("param %1/%2").arg(stValue).arg(iKind);
    }
    void setWpm(double d) override { ops << QStringLiteral("wpm %1").arg(d); }
    void setCpm(double d) override { ops << QStringLiteral("cpm %1").arg(d); }
    void setTxLocked(bool b) override { ops << QStringLiteral("txlock %1").arg(int(b)); }
    void setRxLocked(bool b) override { ops << QStringLiteral("rxlock %1").arg(int(b)); }
    void setMode(const QString &stModeName) override { ops << QStringLiteral("mode ") + stModeName; }
    void showModeSettingsDialog() override { ops << QStringLiteral("settings"); }
    void clearReceiver() override { ops << QStringLiteral("clear"); }
    CMacroTuner *tuner() override { return bHasTuner ? &tune : nullptr; }
};

// A running contest with scripted answers: the QSO states it gives for the
// ids it is asked about (an id not in the map gets no answer), the commands
// it was handed and the records it was asked about.
class FakeContest : public CContestMode
{
public:
    QMap<uint, int> answers;
    QString stName = QStringLiteral("CQ-WW-DX");
    QStringList commands;
    QList<QsoData> asked;

    // Notes each QSO in asked, answered or not. With answers mapping 5 to 2, a query for ids 5 and
    // 7 returns just the entry for 5; the contains() test keeps 7 from appearing with a default 0.
    // The JSON object and the last argument are ignored.
    QMap<uint, int> checkQsoState(const QList<QsoData> &qsos, QJsonObject &, int) override
    {
        QMap<uint, int> out;
        for (const QsoData &q : qsos) {
            asked.append(q);
            if (answers.contains(q.uiRecId))
                out.insert(q.uiRecId, answers.value(q.uiRecId));
        }
        return out;
    }
    QString runCmd(const QString &stJson) override
    {
        commands << stJson;
        return QString();
    }
    QString contestName() const override { return stName; }
};

struct FakeLogbook : CMacroLogbook
{
    QsoData last; // the newest QSO of all
    QsoData lastWithCall; // the newest with the asked call
    int iAll = 0;
    QMap<QString, int> byMode, byBand;
    QStringList asked;

    // An empty call selects the newest QSO of all; any other call gets lastWithCall without a
    // comparison, so a test must look in asked to see which call was looked up.
    QsoData lastQsoWithCall(const QString &stCall, const QString &stMyCall) override
    {
        asked.append(stCall + QLatin1Char('/') + stMyCall);
        return stCall.isEmpty() ? last : lastWithCall;
    }
    // The mode wins when both filters are given, and the band is then ignored. A name not in the
    // map counts as 0, and iAll is used when both are empty.
    int countQsos(const QString &stMode, const QString &stBand) override
    {
        if (!stMode.isEmpty())
            return byMode.value(stMode);
        if (!stBand.isEmpty())
            return byBand.value(stBand);
        return iAll;
    }
};

struct FakeMacroHost : CMacroHost
{
    FakeLogBar bar;
    FakeRxWindow rx;
    bool bFocused = true;
    FakeLogbook log;
    PersonalData me;
    // Also decides whether contestMode() returns an object. The log bar has its own bContestActive
    // and bContestRunning, which do not follow this flag.
    bool bContest = false;
    bool bSP = false;
    bool bCutNines = false; // the focused window's CW mode cuts nines
    bool bLocalClock = false;
    // Fixed so that times come out the same on each run. At 03:00 UTC an offset of -240 minutes
    // lands on 23:00 of the previous day, 13 March.
    QDateTime now = QDateTime(QDate(2026, 3, 14), QTime(3, 0, 0), Qt::UTC);
    QMap<QString, int> offsets; // country time offsets by call, minutes

    struct Question
    {
        QString stTitle, stLabel, stInitial, stFilter, stFolder;
        bool bFileList;
    };
    QList<Question> questions;
    QQueue<QString> answers; // a null string cancels
    // Instead of the queue: the real name dialog through UserPrompt.
    std::function<bool(const Question &, QString *)> realDialog;

    int iWavSaves = 0;
    int iEditResult = 0;
    SMacro editedTo;
    QList<int> editScopes;
    QList<SMacro> changed;

    CMacroLogBar *macroLogBar() override { return &bar; }
    CMacroRxWindow *focusedRxWindow() override { return bFocused ? &rx : nullptr; }
    CMacroLogbook *macroLogbook() override { return &log; }
    QString myCall() const override { return me.call; }
    const PersonalData &personalData() const override { return me; }
    bool isContestRunning() const override { return bContest; }
    bool isSearchAndPounce() const override { return bSP; }
    // Turns 599 into 5NN, provided a window is focused, cutting is on and its mode is exactly
    // "CW"; otherwise the text stays unchanged.
    void applyCutNumbers(QString &stText) const override
    {
        if (bFocused && bCutNines && rx.stMode == QLatin1String("CW"))
            stText.replace(QLatin1Char('9'), QLatin1Char('N'));
    }
    bool clockShowsLocalTime() override { return bLocalClock; }
    bool askName(const QString &stTitle, const QString &stLabel, const QString &stInitial, bool bFileList,
                 const QString &stFilter, const QString &stFolder, QString *pAnswer) override
    {
        // Aggregate initialisation follows the order of Question's members, where bFileList comes
        // last, not that of the parameters. The question is recorded before an answer is sought,
        // so cancelled prompts count too.
        const Question q {stTitle, stLabel, stInitial, stFilter, stFolder, bFileList};
        questions.append(q);
        if (realDialog)
            return realDialog(q, pAnswer);
        // An exhausted queue gives a null string and so acts as a cancel, leaving *pAnswer
        // untouched. An empty but non-null string is a real answer.
        const QString st = answers.isEmpty() ? QString() : answers.dequeue();
        if (st.isNull())
            return false;
        *pAnswer = st;
        return true;
    }
    void saveSpectrumWavs() override { ++iWavSaves; }
    // A result of 0 leaves the macro alone, as a rejected dialog would; another value copies
    // editedTo over it first. The scope is recorded either way.
    int editMacro(SMacro *pMacro, int iScope) override
    {
        editScopes.append(iScope);
        if (iEditResult != 0)
            *pMacro = editedTo;
        return iEditResult;
    }
    void macroChanged(const SMacro &macro) override { changed.append(macro); }
    QDateTime currentDateTimeUtc() const override { return now; }

    // The command tags' targets.
    QStringList events; // "sp 1", "afc 0", "cat ZZFA;/text", "eqsl save", "plugin X a"
    QList<CKovDxData> spots;
    FakeContest contest; // running while bContest is set
    QStringList registeredModes {QStringLiteral("PSK"), QStringLiteral("RTTY"), QStringLiteral("CW")};
    void setSearchAndPounce(bool bOn) override
    {
        bSP = bOn;
        events << QStringLiteral("sp %1").arg(int(bOn));
    }
    void switchAfc(bool bOn) override { events << QStringLiteral("afc %1").arg(int(bOn)); }
    void sendCatCommand(const QString &stCommand, bool bHex) override
    {
        events << QStringLiteral("cat %1/%2").arg(stCommand, bHex ? "hex" : "text");
    }
    void sendSpot(const CKovDxData &spot) override { spots.append(spot); }
    void saveQsoWithEqsl() override { events << QStringLiteral("eqsl save"); }
    CContestMode *contestMode() override { return bContest ? &contest : nullptr; }
    void runPlugin(const QString &stText) override { events << QStringLiteral("plugin ") + stText; }
    bool isModeRegistered(const QString &stModeName) const override { return registeredModes.contains(stModeName); }
    // Returning false for an unlisted call keeps an unknown offset apart from a known offset of 0;
    // *pMinutes is not written then.
    bool countryTimeOffset(const QString &stCall, int *pMinutes) const override
    {
        if (!offsets.contains(stCall))
            return false;
        *pMinutes = offsets.value(stCall);
        return true;
    }
};
