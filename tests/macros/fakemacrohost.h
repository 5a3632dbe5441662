#pragma once

// Fakes of the windows around the macro engine: a log bar with one QSO, a
// receive window that records what reaches its transmit window, a logbook
// with fixed answers, and the main window's part with scripted prompts.

#include "config/personaldata.h"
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
    void slotLogCallChanged(const QString &stCall) override
    {
        calls.append(stCall);
        qso.stCall = stCall;
    }
};

struct FakeRxWindow : CMacroRxWindow
{
    QString stGrab;
    QString stMode = QStringLiteral("PSK");
    bool bHasMode = true;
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
};

struct FakeLogbook : CMacroLogbook
{
    QsoData last; // the newest QSO of all
    QsoData lastWithCall; // the newest with the asked call
    int iAll = 0;
    QMap<QString, int> byMode, byBand;
    QStringList asked;

    QsoData lastQsoWithCall(const QString &stCall, const QString &stMyCall) override
    {
        asked.append(stCall + QLatin1Char('/') + stMyCall);
        return stCall.isEmpty() ? last : lastWithCall;
    }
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
    bool bContest = false;
    bool bSP = false;
    bool bCutNines = false; // the focused window's CW mode cuts nines
    bool bLocalClock = false;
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
    QList<SMacroPart> smartParts;
    QList<SMacro> smartRuns;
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
    void applyCutNumbers(QString &stText) const override
    {
        if (bFocused && bCutNines && rx.stMode == QLatin1String("CW"))
            stText.replace(QLatin1Char('9'), QLatin1Char('N'));
    }
    bool clockShowsLocalTime() override { return bLocalClock; }
    bool askName(const QString &stTitle, const QString &stLabel, const QString &stInitial, bool bFileList,
                 const QString &stFilter, const QString &stFolder, QString *pAnswer) override
    {
        const Question q {stTitle, stLabel, stInitial, stFilter, stFolder, bFileList};
        questions.append(q);
        if (realDialog)
            return realDialog(q, pAnswer);
        const QString st = answers.isEmpty() ? QString() : answers.dequeue();
        if (st.isNull())
            return false;
        *pAnswer = st;
        return true;
    }
    void saveSpectrumWavs() override { ++iWavSaves; }
    QList<SMacroPart> runSmartMacro(const SMacro &macro) override
    {
        smartRuns.append(macro);
        return smartParts;
    }
    int editMacro(SMacro *pMacro, int iScope) override
    {
        editScopes.append(iScope);
        if (iEditResult != 0)
            *pMacro = editedTo;
        return iEditResult;
    }
    void macroChanged(const SMacro &macro) override { changed.append(macro); }
    QDateTime currentDateTimeUtc() const override { return now; }
    bool countryTimeOffset(const QString &stCall, int *pMinutes) const override
    {
        if (!offsets.contains(stCall))
            return false;
        *pMinutes = offsets.value(stCall);
        return true;
    }
};
