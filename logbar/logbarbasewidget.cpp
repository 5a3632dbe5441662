/*
 * Gives both log pages a shared record, a few state flags, the hub wiring and a default for every
 * operation the stacked bar may forward. Most defaults do nothing, so a page overrides just what
 * it has fields for. The defaults that do work keep the record's frequency, band and mode and the
 * sideband and search-and-pounce flags in step with the radio, without touching any widget.
 * Signals of a page go to the hub, and hub signals come back to the virtual slots.
 */
#include "logbar/logbarbasewidget.h"

#include "app/hub/mainservices.h"
#include "app/hub/managerslotsignal.h"
#include "config/generalsettings.h"
#include "contest/globalsettings.h"
#include "country/locator.h"
#include "logbook/bandplan.h"

#include <QCoreApplication>

// An override of one of the four slots connected below must not be connected to the same hub
// signal again in the page's constructor, or it would run once more for each signal.
CLogbarBaseWidget::CLogbarBaseWidget(QWidget *parent) : QWidget(parent)
{
    CManagerSlotSignal *pHub = CManagerSlotSignal::instance();
    connect(this, &CLogbarBaseWidget::signalSaveQSOLogBar, pHub, &CManagerSlotSignal::slotSaveQSO);
    connect(this, &CLogbarBaseWidget::signalCheckCall, pHub, &CManagerSlotSignal::slotSSCheckCall);
    connect(this, &CLogbarBaseWidget::signalLogBarCallChanged, pHub, &CManagerSlotSignal::slotLogBarCallChanged);
    connect(this, &CLogbarBaseWidget::signalLogBarLocatorChanged, pHub, &CManagerSlotSignal::slotLogBarLocatorChanged);
    connect(this, &CLogbarBaseWidget::signalActiveContestMode, pHub, &CManagerSlotSignal::slotSSActiveContestMode);
    connect(this, &CLogbarBaseWidget::signalSetContestMode, pHub, &CManagerSlotSignal::slotSetContestMode);
    // Pointers to virtual slots: the page's override receives them.
    connect(pHub, &CManagerSlotSignal::signalSSCatBarbandChanged, this, &CLogbarBaseWidget::slotCatBarbandChanged);
    connect(pHub, &CManagerSlotSignal::signalSSCheckCallResult, this, &CLogbarBaseWidget::slotCheckCallResult);
    connect(pHub, &CManagerSlotSignal::signalLogBarExchChanged, this, &CLogbarBaseWidget::slotLogRstExhnageChanged);
    connect(pHub, &CManagerSlotSignal::signalSSCatSubModeChanged, this, &CLogbarBaseWidget::slotCatSubModeChanged);
}

CLogbarBaseWidget::~CLogbarBaseWidget() = default;

// Anything else counts as not voice: "USB" or "ssb" gives false.
bool CLogbarBaseWidget::isVoiceMode(const QString &stMode)
{
    return stMode == QLatin1String("SSB") || stMode == QLatin1String("AM") || stMode == QLatin1String("FM");
}

// Asks the virtual isVoiceMode, so a page that overrides that one changes its default reports too.
// "FM" gives "59"; "CW" and an empty mode give "599".
QString CLogbarBaseWidget::defaultRst(const QString &stMode)
{
    return isVoiceMode(stMode) ? QStringLiteral("59") : QStringLiteral("599");
}

void CLogbarBaseWidget::saveSettings() {}
void CLogbarBaseWidget::loadSettings() {}

// Looks at the record, not at an input field; a page whose record lags behind its field has to
// override this.
bool CLogbarBaseWidget::isCallEmpty()
{
    return m_qso.stCall.isEmpty();
}

QsoData *CLogbarBaseWidget::currentQso()
{
    return &m_qso;
}

// Replaces the whole record and updates no field; showing it is the page's task.
void CLogbarBaseWidget::setQsoData(const QsoData &qso)
{
    m_qso = qso;
}

void CLogbarBaseWidget::setFocusField(int) {}

int CLogbarBaseWidget::curentfocusField()
{
    return -1;
}

void CLogbarBaseWidget::setDateTime(const QDateTime &) {}

void CLogbarBaseWidget::setContestActive(bool bActive)
{
    // Stored before the signal, so a receiver that asks isContestActive gets the new value. The
    // signal is sent even when the value has not changed.
    m_bContestActive = bActive;
    emit signalActiveContestMode(this, bActive);
}

void CLogbarBaseWidget::setGeneralSettings(SGeneralSettings *pSettings)
{
    // Stored before clear, which is virtual, so a page's override already sees the new settings.
    // Null is accepted, as the flag getters below test for it; a record that is given must outlive
    // its use here.
    m_pGeneralSettings = pSettings;
    clear();
}

// Returns a reference to the copy, not to the record: writing to it leaves m_qso alone, and the
// next call overwrites it.
QString &CLogbarBaseWidget::callText()
{
    m_stCallText = m_qso.stCall;
    return m_stCallText;
}

bool CLogbarBaseWidget::isContestActive()
{
    return m_bContestActive;
}

bool CLogbarBaseWidget::isCatLsb()
{
    return m_bCatLsb;
}

// The base does not track what was sent, so nothing is ever pending here.
QString CLogbarBaseWidget::pendingCallText()
{
    return QString();
}

// The settings record is read at each call and not cached, so a changed option counts from the
// next question on. The two getters below work the same way.
bool CLogbarBaseWidget::useDefaultRst() const
{
    return m_pGeneralSettings && m_pGeneralSettings->m_bUseRTS;
}

bool CLogbarBaseWidget::newQsoOnNewCall() const
{
    return m_pGeneralSettings && m_pGeneralSettings->m_bNewQsoOnNewCall;
}

bool CLogbarBaseWidget::newQsoOnNewFq() const
{
    return m_pGeneralSettings && m_pGeneralSettings->m_bNewQsoOnNewFq;
}

void CLogbarBaseWidget::addCallSpot(const QString &stCall, uint uiFq)
{
    if (stCall.isEmpty() || !isValidCallCached(stCall))
        return;
    // The spot is the page's record with call and both frequencies replaced; mode, band and the
    // rest go along as they stand. m_qso itself is not changed.
    QsoData copy(m_qso);
    copy.uiFqRx = uiFq;
    copy.uiFqTx = uiFq;
    if (stCall != m_qso.stCall)
        copy.stCall = stCall;
    // A spot the operator made: source 4, state 0.
    if (CMainServices *pMain = CMainServices::instance())
        pMain->addQsoSpot(copy, 0, 4);
    // Runs waiting events before returning, slots of this page among them, so a caller must not
    // count on m_qso being as it was before the call.
    QCoreApplication::processEvents();
}

QString CLogbarBaseWidget::qsoStateStyle(int iState)
{
    // Without the global settings there is no colour table: no colour.
    if (!globalSettings)
        return QString();
    // For pure red this gives " color: #ff0000; ". The closing semicolon lets a caller append
    // further properties, and the empty answer above can be extended in the same way.
    return QStringLiteral(" color: %1; ").arg(globalSettings->qsoStateColor(iState).name());
}

// Empty bodies instead of pure virtuals: the bar can forward any of these calls to either page.
void CLogbarBaseWidget::onShowHideColumn(QAction *) {}
void CLogbarBaseWidget::toUpper(QString) {}
void CLogbarBaseWidget::clear() {}
void CLogbarBaseWidget::slotSentSpot() {}
void CLogbarBaseWidget::onNameChaned(QString) {}
void CLogbarBaseWidget::onQTHChaned(QString) {}
void CLogbarBaseWidget::onLocatorChaned(QString) {}
void CLogbarBaseWidget::onQslManagerChaned(QString) {}
void CLogbarBaseWidget::onNotesChaned(QString) {}
void CLogbarBaseWidget::slotLogCallChanged(QString) {}
void CLogbarBaseWidget::slotLogRstChanged(QString) {}
void CLogbarBaseWidget::slotLogExchChanged(QString) {}
void CLogbarBaseWidget::slotLogBarDxSelected(CKovDxData) {}
void CLogbarBaseWidget::slotChangeCallBookSettings(bool) {}
void CLogbarBaseWidget::slotContestActive() {}

void CLogbarBaseWidget::slotSetFqToLogBar(uint fq)
{
    m_qso.uiFqRx = fq;
    m_qso.uiFqTx = fq;
    BandRecord band;
    // The division is by a double, so fractions survive: 14025500 is looked up as 14025.5. When no
    // band is found, the record keeps the band it had.
    if (findBandByFrequency(fq / 1000.0, band, false))
        m_qso.stBand = band.bandName;
}

void CLogbarBaseWidget::slotSetAudioFqToLogBar(uint) {}

// Mode "MFSK" with sub-mode "FT4" stores "FT4"; "CW" with an empty sub-mode stores "CW".
void CLogbarBaseWidget::slotSetModeToLogBar(QString _mode, QString _stSubModeName)
{
    m_qso.stMode = _stSubModeName.isEmpty() ? _mode : _stSubModeName;
}

void CLogbarBaseWidget::slotSaveQSO() {}
void CLogbarBaseWidget::slotFontSettings() {}
void CLogbarBaseWidget::slotRxRstChanged(QString) {}
void CLogbarBaseWidget::slotTxRstChanged(QString) {}
void CLogbarBaseWidget::slotLogLocatorChanged(QString) {}
void CLogbarBaseWidget::slotLogRstExhnageChanged(QObject *, QString, QString) {}
void CLogbarBaseWidget::slotCatBarbandChanged(QObject *, int) {}

void CLogbarBaseWidget::slotSetSP(QObject *, bool sp)
{
    m_bSP = sp;
}

void CLogbarBaseWidget::slotCheckCallResult(QObject *, QsoData, int) {}
void CLogbarBaseWidget::slotFillLogbar(QStringList) {}

// The base keeps no worked calls, so no call is known as worked.
bool CLogbarBaseWidget::checkCall(QsoData)
{
    return false;
}

void CLogbarBaseWidget::slotTabPressed() {}

void CLogbarBaseWidget::slotCatSubModeChanged(QObject *, CatSubModes _subMode)
{
    // After LSB, a sub-mode that is none of these three leaves the flag true. It matters beyond
    // display: the contest page passes it on when it works out the signal frequency.
    if (_subMode == CAT_SUBMODE_USB || _subMode == CAT_SUBMODE_NONE)
        m_bCatLsb = false;
    else if (_subMode == CAT_SUBMODE_LSB)
        m_bCatLsb = true;
}
