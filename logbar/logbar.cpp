#include "logbar/logbar.h"

#include "app/hub/managerslotsignal.h"

LogBar::LogBar(QWidget *parent) : QStackedWidget(parent)
{
    hide();
    CManagerSlotSignal *pHub = CManagerSlotSignal::instance();
    connect(this, &LogBar::signalSaveQSOLogBar, pHub, &CManagerSlotSignal::slotSaveQSO);
    connect(this, &LogBar::signalCheckCall, pHub, &CManagerSlotSignal::slotSSCheckCall);
    connect(this, &LogBar::signalLogBarCallChanged, pHub, &CManagerSlotSignal::slotLogBarCallChanged);
    connect(this, &LogBar::signalContestCallChanged, pHub, &CManagerSlotSignal::slotContestCallChanged);
    connect(this, &LogBar::signalLogBarLocatorChanged, pHub, &CManagerSlotSignal::slotLogBarLocatorChanged);
    connect(pHub, &CManagerSlotSignal::signalSSCatBarbandChanged, this, &LogBar::slotCatBarbandChanged);
    connect(pHub, &CManagerSlotSignal::signalSSCheckCallResult, this, &LogBar::slotCheckCallResult);
    connect(pHub, &CManagerSlotSignal::signalLogBarExchChanged, this, &LogBar::slotLogRstExhnageChanged);
}

LogBar::~LogBar() = default;

CLogbarBaseWidget *LogBar::activePage() const
{
    return nullptr;
}

QsoData *LogBar::currentQso()
{
    return &m_qsoDefault;
}

void LogBar::setQso(const QsoData &) {}

QString LogBar::defaultRst(const QString &)
{
    return QStringLiteral("599");
}

void LogBar::setFocusField(int) {}

int LogBar::curentfocusField()
{
    return -1;
}

bool LogBar::isCallEmpty()
{
    return false;
}

bool LogBar::isContestActive()
{
    return false;
}

void LogBar::saveSettings() {}
void LogBar::setDateTime(const QDateTime &) {}

QString &LogBar::callText()
{
    m_stNoCallText.clear();
    return m_stNoCallText;
}

QString LogBar::pendingCallText()
{
    return QString();
}

void LogBar::setGeneralSettings(SGeneralSettings *) {}
void LogBar::setEQslSent(bool) {}

void LogBar::setContestMode(bool bOn)
{
    emit signalSetContestMode(bOn);
}

void LogBar::addWorkedContestQso(const QsoData &) {}

bool LogBar::isContestRunning()
{
    return false;
}

int LogBar::currentCallState()
{
    return -1;
}

QChar LogBar::nextCallTxChar()
{
    return QChar(0);
}

void LogBar::commitContestCall() {}
void LogBar::beginCallTransmit(bool) {}

bool LogBar::isManualNr()
{
    return false;
}

bool LogBar::isExchangeEmpty()
{
    return m_qsoDefault.stExchgRcvd.isEmpty();
}

void LogBar::onShowHideColumn(QAction *) {}
void LogBar::toUpper(QString) {}
void LogBar::clear() {}
void LogBar::slotSentSpot() {}
void LogBar::onNameChaned(QString) {}
void LogBar::onQTHChaned(QString) {}
void LogBar::onLocatorChaned(QString) {}
void LogBar::onQslManagerChaned(QString) {}
void LogBar::onNotesChaned(QString) {}
void LogBar::slotLogCallChanged(QString) {}
void LogBar::slotLogRstChanged(QString) {}
void LogBar::slotLogExchChanged(QString) {}
void LogBar::slotLogBarDxSelected(CKovDxData) {}
void LogBar::slotChangeCallBookSettings(bool) {}
void LogBar::slotContestActive() {}
void LogBar::slotSetFqToLogBar(uint) {}
void LogBar::slotSetAudioFqToLogBar(uint) {}
void LogBar::slotSetModeToLogBar(QString, QString) {}
void LogBar::slotCatSubModeChanged(QObject *, CatSubModes) {}
void LogBar::slotSetSP(QObject *, bool) {}
void LogBar::slotSaveQSO() {}
void LogBar::slotRxRstChanged(QString) {}
void LogBar::slotTxRstChanged(QString) {}
void LogBar::slotLogLocatorChanged(QString) {}
void LogBar::slotLogRstExhnageChanged(QObject *, QString, QString) {}
void LogBar::slotCatBarbandChanged(QObject *, int) {}
void LogBar::slotCheckCallResult(QObject *, QsoData, int) {}
void LogBar::slotFillLogbar(QStringList) {}
void LogBar::slotTabPressed() {}

void LogBar::activateContest()
{
    setContestMode(true);
}

void LogBar::cancelContest()
{
    setContestMode(false);
}
