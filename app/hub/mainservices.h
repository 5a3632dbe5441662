#pragma once

#include "logbook/qsodata.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <QtGlobal>

class CContestMode;
class CMacrosManager;
class CQmlModeData;
class QObject;
class QQuickView;
struct SGeneralSettings;

// What windows below the main window ask of it. The main window registers
// itself for its lifetime (setInstance in its constructor, cleared in its
// destructor); outside that life instance() is null, and callers skip what
// they would ask. Nothing here ever creates a window.
//
// Threading: GUI thread only.
class CMainServices
{
public:
    virtual ~CMainServices() = default;

    // The own call to use everywhere (macros, spots, QSO records).
    virtual QString myCall() const = 0;
    // The mode name of the receive window that was active last.
    virtual QString currentModeName() const = 0;
    // The operator's locator (personal data).
    virtual QString myLocator() const = 0;
    // The general settings' transmit shift.
    virtual bool shiftTxEnabled() const = 0;
    virtual double shiftTxOptimalAudioFq() const = 0;
    // Whether a contest is running.
    virtual bool isContestRunning() const = 0;
    // Whether search-and-pounce operation is on.
    virtual bool isSearchAndPounce() const = 0;
    // The band of the QSO the log bar holds (empty without a log bar).
    virtual QString currentQsoBand() const = 0;
    // The QSO being entered in the log bar; null without a log bar.
    virtual const QsoData *logBarQso() const { return nullptr; }
    // Record id to QSO state for each record (0 worked on this band and
    // mode, 1 new QSO, 2 and 3 new multiplier, 101 new country, -1 no
    // country found).
    virtual QMap<uint, int> getQsoStates(const QList<QsoData> &list) = 0;
    // Turns a QSO record into a spot of the spot store.
    virtual void addQsoSpot(const QsoData &qso, int iState, int iSource) = 0;
    // The log bar's QSO: cleared, or saved (with an eQSL when asked).
    virtual void clearQSO() = 0;
    virtual void saveQSO(bool bWithEQsl) = 0;
    // A message in the main window's status line.
    virtual void statusMessage(const QString &stText) = 0;
    // A message that stays in the status line until the next one (a state
    // the operator must see, such as a lost sound device).
    virtual void lastingStatusMessage(const QString &stText) { statusMessage(stText); }
    // Whether a contest accepts the received exchange.
    virtual bool isExchValid(const QString &stExchange) = 0;
    // Runs one command tag of a macro that the transmit window does not
    // handle itself.
    virtual void runSingleMacro(const QString &stTag) = 0;
    // Switches the focused receive window to a spot's mode; a name that is
    // not a registered mode changes nothing. The name is never run as
    // macro text.
    virtual void switchToSpotMode(const QString &stSpotMode) { Q_UNUSED(stSpotMode) }
    // Switches the active macros to the set of that mode.
    virtual void setModeMacros(const QString &) {}
    // The main window's copy of the general settings.
    virtual const SGeneralSettings &generalSettings() const = 0;
    // The own station's position from the personal data (degrees, east and
    // north positive); (0, 0) where the window has none.
    virtual double myLongitude() const { return 0; }
    virtual double myLatitude() const { return 0; }
    // Gives the keyboard focus back to the log bar (nothing without one).
    virtual void focusLogBar() {}

    // The CAT bar registry follows a bar that takes another CAT name.
    virtual void renameCatTitleBar(const QString &, const QString &) {}
    // Shows or hides the KiwiSDR spectrum window (a CAT bar's button).
    virtual void toggleKiwiSpectrum() {}

    // The active macro list and its sets (the macro set editors apply into
    // it); null where the window has none.
    virtual CMacrosManager *macrosManager() const { return nullptr; }
    // Hands a contest QSO to the contest page's worked-calls map of the log
    // bar (nothing where the window has none).
    virtual void addWorkedContestQso(const QsoData &qso) { Q_UNUSED(qso) }
    // The running contest engine; null while no contest module runs.
    virtual CContestMode *contestMode() const { return nullptr; }
    // A floating dock "dockContestStat" titled stTitle around a frame that
    // shows the view; answers the frame (null where the window builds no
    // docks). With bMainContest the dock is the main contest's, whose end
    // ends the contest; otherwise closing it keeps it.
    virtual QObject *createContestStatDock(QQuickView *pView, bool bMainContest, const QString &stTitle)
    {
        Q_UNUSED(pView)
        Q_UNUSED(bMainContest)
        Q_UNUSED(stTitle)
        return nullptr;
    }
    // A floating, closable dock "pluging_window" around a frame that shows
    // a plug-in's view, deleted when closed; answers the dock.
    virtual QObject *createPluginDock(QQuickView *pView, const QString &stTitle)
    {
        Q_UNUSED(pView)
        Q_UNUSED(stTitle)
        return nullptr;
    }
    // What the QML plug-in runner shows of the main window: the window and
    // its world map as objects for the plug-ins' context (null where the
    // window has none), a shown progress window parented to the main window
    // that the caller drives by the progress signatures and deletes (null:
    // none), and the saved and restored geometry of a plug-in dock.
    virtual QObject *mainWindowObject() const { return nullptr; }
    virtual QObject *earthViewObject() const { return nullptr; }
    virtual QObject *createProgressWindow() { return nullptr; }
    virtual QByteArray dockGeometry(QObject *pDock) const
    {
        Q_UNUSED(pDock)
        return {};
    }
    virtual void restoreDockGeometry(QObject *pDock, const QByteArray &baGeometry)
    {
        Q_UNUSED(pDock)
        Q_UNUSED(baGeometry)
    }
    // The contest hot keys of the contest page's input lines (Qt key code
    // and modifiers); nothing unless a contest runs.
    virtual void runContestKeyMacro(int iKey, int iModifiers)
    {
        Q_UNUSED(iKey)
        Q_UNUSED(iModifiers)
    }
    // A contest module's macro: the active set's macro of that name, else
    // the text itself as macro text, in the active receive window.
    virtual void runMacroByName(const QString &stName) { Q_UNUSED(stName) }
    // Fills a module's mode data: the current mode's name, the band and the
    // receive and transmit frequencies (Hz) of the QSO being entered.
    virtual void slotQmlGetModeData(CQmlModeData *modeData) { Q_UNUSED(modeData) }
    // Opens the QSO dialog modally on a copy of the logged QSO; true when
    // the operator accepted and the change was stored.
    virtual bool editQso(const QsoData &qso)
    {
        Q_UNUSED(qso)
        return false;
    }
    // The Delete key in one of the contest page's input lines.
    virtual void keyDelActivated() {}
    // Switches search-and-pounce operation and tells every listener.
    virtual void setSearchAndPounce(bool bOn) { Q_UNUSED(bOn) }
    // The earlier QSOs with the station being logged, for the statistics bar.
    virtual void showContestCallQsos(QObject *pSender, const QList<QsoData> &qsos)
    {
        Q_UNUSED(pSender)
        Q_UNUSED(qsos)
    }
    // The transmit view of the current receive window; null without one.
    virtual QObject *currentTxView() const { return nullptr; }
    // The callbook settings page's test: reloads the callbook client's
    // settings and starts a login-only look-up of the call; an empty text,
    // or "Callbook is not initialized" where there is no client.
    virtual QString lookupCallbook(const QString &stCall)
    {
        Q_UNUSED(stCall)
        return QStringLiteral("Callbook is not initialized");
    }
    // Whether the logbook refused the QSO the log bar asked to store last
    // (a closed or failing database; a duplicate is no failure).
    virtual bool logBarSaveFailed() const { return false; }

    // The frequency of the signal: the dial for "CW", "SSB", "AM" and "FM",
    // else dial minus audio on LSB and dial plus audio on USB. Any one unit.
    static double rfFrequency(double dDial, double dAudio, bool bLsb, const QString &stMode);

    static CMainServices *instance();
    static void setInstance(CMainServices *pServices);
};
