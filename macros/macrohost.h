#pragma once

#include "macros/macro.h"

#include <QDateTime>
#include <QList>
#include <QString>

class CContestMode;
class CKovDxData;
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
    // The field ids of the active page (15: the contest page's exchange).
    virtual void setFocusField(int iId) = 0;
    virtual int focusedField() = 0;
    // The active page cleared, or its QSO saved.
    virtual void clear() = 0;
    virtual void save() = 0;
};

// The dial of the first spectrum window of the focused receive window: its
// title bar and the VFO panel behind it.
class CMacroTuner
{
public:
    virtual ~CMacroTuner() = default;
    // 1 VFO A, 2 VFO B, 0 without a panel.
    virtual int currentVfo() = 0;
    // Hz.
    virtual uint vfoFq(int iVfo) = 0;
    // The panel's current VFO frequency in Hz; 0 without a panel.
    virtual double panelVfoFq() = 0;
    // The bar's CAT mode code (1 LSB, 5 PKT, ...).
    virtual int catModeCode() = 0;
    virtual void setVfoFq(int iVfo, uint uHz) = 0;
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

    // The hosted mode's settings; each does nothing without a mode.
    virtual double rxFrequency() = 0;
    virtual void setRxFrequency(double dHz, bool bForce) = 0;
    virtual void setTxFrequency(double dHz, bool bForce) = 0;
    virtual void setParameter(const QString &stValue, int iKind) = 0;
    virtual void setWpm(double dWpm) = 0;
    virtual void setCpm(double dCpm) = 0;
    virtual void setTxLocked(bool bLocked) = 0;
    virtual void setRxLocked(bool bLocked) = 0;
    // The window's own operations.
    virtual void setMode(const QString &stModeName) = 0;
    virtual void showModeSettingsDialog() = 0;
    virtual void clearReceiver() = 0;
    // Null without a spectrum window or title bar.
    virtual CMacroTuner *tuner() = 0;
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
    // The macro edit dialog: 0 cancelled, 1 saved, -1 removed; the edited
    // macro in *pMacro.
    virtual int editMacro(SMacro *pMacro, int iScope) = 0;
    // After one active slot was edited and saved.
    virtual void macroChanged(const SMacro &macro) = 0;

    // What the command tags act on.
    // Sets the search-and-pounce flag and announces it.
    virtual void setSearchAndPounce(bool bOn) = 0;
    virtual void switchAfc(bool bOn) = 0;
    // To every spectrum title bar's CAT driver.
    virtual void sendCatCommand(const QString &stCommand, bool bHex) = 0;
    // The cluster's spot dialog.
    virtual void sendSpot(const CKovDxData &spot) = 0;
    // Saves the log bar's QSO with an eQSL.
    virtual void saveQsoWithEqsl() = 0;
    // The running contest; null outside one.
    virtual CContestMode *contestMode() = 0;
    // The plug-in whose macro name begins the text.
    virtual void runPlugin(const QString &stText) = 0;
    virtual bool isModeRegistered(const QString &stModeName) const;

    // Seams with the program's own answers.
    virtual QDateTime currentDateTimeUtc() const { return QDateTime::currentDateTimeUtc(); }
    // The UTC offset in minutes of a call's country; false when it has none.
    virtual bool countryTimeOffset(const QString &stCall, int *pMinutes) const;
};
