#pragma once

#include "macros/macro.h"

#include <QDateTime>
#include <QList>
#include <QString>

struct PersonalData;
struct QsoData;

// What the macro engine uses of the windows around it, each behind a narrow
// interface the main window implements over the real log bar, receive
// window and logbook (tests implement them with fakes). GUI thread only.

// The log bar: the QSO being entered and the few commands macros give it.
class CMacroLogBar
{
public:
    virtual ~CMacroLogBar() = default;
    // The live record of the active page; never null.
    virtual QsoData *currentQso() = 0;
    virtual bool isContestActive() = 0;
    virtual bool isContestRunning() = 0;
    virtual bool isCallEmpty() = 0;
    virtual bool isExchangeEmpty() = 0;
    // QSO state of the current call on the contest page (0 worked before), -1 elsewhere.
    virtual int currentCallState() = 0;
    virtual QString defaultRst(const QString &stMode) = 0;
    virtual void setDateTime(const QDateTime &dt) = 0;
    virtual void markCallSent() = 0;
    virtual void beginCallTransmit(bool bOn) = 0;
    virtual void slotLogCallChanged(const QString &stCall) = 0;
};

// The active receive window and its transmit window.
class CMacroRxWindow
{
public:
    virtual ~CMacroRxWindow() = default;
    virtual QString grabCall() = 0;
    virtual QString modeName() = 0;
    virtual bool hasMode() = 0;
    virtual double wpm() = 0;
    virtual double cpm() = 0;
    // The expanded macro for the transmit window.
    virtual void sendMacroToTx(const QString &stText, const QList<SMacroPart> &parts) = 0;
};

// The logbook's answers.
class CMacroLogbook
{
public:
    virtual ~CMacroLogbook() = default;
    // The newest QSO with the call and own call (empty: any); an empty
    // record (stateFlags without bit 2) when there is none.
    virtual QsoData lastQsoWithCall(const QString &stCall, const QString &stMyCall) = 0;
    virtual int countQsos(const QString &stMode, const QString &stBand) = 0;
};

// The logbook of the program (CLogDb on the default connection).
class CLogDbMacroLogbook : public CMacroLogbook
{
public:
    QsoData lastQsoWithCall(const QString &stCall, const QString &stMyCall) override;
    int countQsos(const QString &stMode, const QString &stBand) override;
};

// The main window's part.
class CMacroHost
{
public:
    virtual ~CMacroHost() = default;
    virtual CMacroLogBar *macroLogBar() = 0;
    // Null while no receive window is focused.
    virtual CMacroRxWindow *focusedRxWindow() = 0;
    virtual CMacroLogbook *macroLogbook() = 0;
    virtual QString myCall() const = 0;
    virtual const PersonalData &personalData() const = 0;
    // Whether a contest engine runs (contest keys, the edit scope).
    virtual bool isContestRunning() const = 0;
    virtual bool isSearchAndPounce() const = 0;
    // The focused CW window's cut numbers.
    virtual void applyCutNumbers(QString &stText) const = 0;
    // Whether the status-bar clock shows local time.
    virtual bool clockShowsLocalTime() = 0;
    // The shared name dialog, modal; true when accepted, with the text in
    // *pAnswer.
    virtual bool askName(const QString &stTitle, const QString &stLabel, const QString &stInitial, bool bFileList,
                         const QString &stFilter, const QString &stFolder, QString *pAnswer) = 0;
    // Every spectrum window saves its audio history as a WAV file.
    virtual void saveSpectrumWavs() = 0;
    // The smart-macro interpreter's parts for a macro with "<INT>".
    virtual QList<SMacroPart> runSmartMacro(const SMacro &macro) = 0;
    // The macro edit dialog: 0 cancelled, 1 saved, -1 removed; the edited
    // macro in *pMacro.
    virtual int editMacro(SMacro *pMacro, int iScope) = 0;
    // After one active slot was edited and saved.
    virtual void macroChanged(const SMacro &macro) = 0;

    // Seams with the program's own answers.
    virtual QDateTime currentDateTimeUtc() const { return QDateTime::currentDateTimeUtc(); }
    // The UTC offset in minutes of a call's country; false when it has none.
    virtual bool countryTimeOffset(const QString &stCall, int *pMinutes) const;
};
