/*
 * Ties the HELL modem to the host: audio passes straight to and from m_modem, while the members
 * here hold the settings. Tool bar slots, the dialog, stored settings, numbered commands and text
 * commands write those members, and updateRates hands them to the modem as one set. The frequency
 * setters do not touch the tool bars; they raise m_bChanged, and a 100 ms timer redraws the bars
 * from the members. A frequency lock stops the unforced setters, but not every other way in.
 */
#include "plugins/hell/helltxrx.h"

#include "plugins/hell/dlghellsettings.h"
#include "plugins/modeui/modecontrols.h"

#include <QApplication>
#include <QDebug>
#include <QJsonObject>
#include <QLabel>
#include <QMainWindow>
#include <QStatusBar>
#include <QTimerEvent>

#include <cmath>

// Q_INIT_RESOURCE must stand outside any namespace; hell_ui is a static
// library, so its pictures are linked in only through this reference.
static void registerHellResources()
{
    Q_INIT_RESOURCE(hell);
}

namespace {

// onCommand returns the addresses of these strings as integers, so they must be static and stay in
// place while the library is loaded.
const char kHellName[] = "HELL";
const char kHellLongName[] = "HELLSCHREIBER";
const char *const kSubmodeNames[] = {"Feld HELL", "FM 105 bd", "FM 245 bd", "PSK 105 bd", "PSK 245 bd"};

// Slot 2 gives "HELL Setup-Font2". Load and save both build the key here, so a changed pattern
// would no longer find stored fonts.
QString fontKey(int slot)
{
    return QStringLiteral("%1-Font%2").arg(QStringLiteral("HELL Setup")).arg(slot);
}

} // namespace

const char *CHellTxRx::submodeName(int iSubmode)
{
    return kSubmodeNames[hellEffectiveSubmode(iSubmode)];
}

CHellTxRx::CHellTxRx(QObject *pHost) : CKovMode(pHost), m_modem(this)
{
    setObjectName(QStringLiteral("HELL"));
    m_dTxFrequency = 1000.0;
    m_dRxFrequency = 1000.0;
    m_bTxLocked = false;
    m_bRxLocked = false;
    for (QFont &font : m_fonts)
        font = QApplication::font();
    // Must run before the icons below, whose pictures are in these resources.
    registerHellResources();
    m_iconRed = QIcon(QStringLiteral(":/res/16x16/bullet_ball_red.png"));
    m_iconGreen = QIcon(QStringLiteral(":/res/16x16/bullet_ball_green.png"));
    m_iconLock = QIcon(QStringLiteral(":/res/16x16/lock.png"));
    m_iconUnlock = QIcon(QStringLiteral(":/res/16x16/unlock.png"));
    updateRates();
    m_modem.applyPending();
    m_modem.resetTransmitter();
    m_modem.resetReceiver();
    createToolBars();
    m_iTimer = startTimer(100, Qt::CoarseTimer);
    m_bChanged = true;
}

CHellTxRx::~CHellTxRx()
{
    if (m_iTimer)
        killTimer(m_iTimer);
    // A bar still in a status bar belongs to it; a loose one goes with us.
    for (QToolBar *pBar : {m_pRxBar.data(), m_pTxBar.data()}) {
        // The guarded pointer is null when the status bar has already destroyed its bar, so
        // nothing is deleted twice.
        if (pBar && !pBar->parent())
            delete pBar;
    }
}

void CHellTxRx::createToolBars()
{
    m_pRxBar = new QToolBar;
    m_pRxSpin = modeui::toolFrequencyBox(tr("RX frequency"), 80);
    m_pRxBar->addWidget(m_pRxSpin);
    connect(m_pRxSpin, SIGNAL(valueChanged(double)), this, SLOT(slotRxFqChanged(double)));
    m_pRxLock = modeui::iconButton(nullptr, m_iconUnlock, tr("Fixed RX frequency"));
    m_pRxBar->addWidget(m_pRxLock);
    connect(m_pRxLock, &QToolButton::clicked, this, &CHellTxRx::onRxFqFixed);

    m_pTxBar = new QToolBar;
    m_pTxSpin = modeui::toolFrequencyBox(tr("TX frequency"), 80);
    m_pTxBar->addWidget(m_pTxSpin);
    connect(m_pTxSpin, SIGNAL(valueChanged(double)), this, SLOT(slotTxFqChanged(double)));
    m_pTxLock = modeui::iconButton(nullptr, m_iconUnlock, tr("Fixed TX frequency"));
    m_pTxBar->addWidget(m_pTxLock);
    connect(m_pTxLock, &QToolButton::clicked, this, &CHellTxRx::onTxFqFixed);
    m_pSend = modeui::sendButton(tr("Send"), m_iconGreen);
    m_pTxBar->addWidget(m_pSend);
    connect(m_pSend, &QToolButton::clicked, this, &CHellTxRx::slotSendStop);

    m_pRxControls = m_pRxBar;
    m_pTxControls = m_pTxBar;
}

// Despite its name it passes on the submode, font, filter width and inversion too. Call it after
// changing a member it reads, or the modem does not learn of the change.
void CHellTxRx::updateRates()
{
    HellModemParams p;
    p.iSubmode = m_iSubmode;
    // With the shift on, the modem gets the audio frequency of the shift, while m_dTxFrequency
    // keeps the one that is shown and saved.
    p.dTxFrequency = m_bShiftTxEnabled ? m_dShiftTxOptimalAudioFq : m_dTxFrequency;
    p.dRxFrequency = m_dRxFrequency;
    p.dTxRate = m_dTxSampleRate;
    p.dRxRate = m_dRxSampleRate;
    p.iRxFilterWidth = m_iRxFilterWidth;
    p.bRxInverted = m_bRxInverted;
    p.bTransmitting = m_bTxOn;
    // Clamped for this use only: 7 takes the font of slot 3 and -1 that of slot 0, without
    // changing m_iFontNumber.
    p.font = m_fonts[std::max(0, std::min(3, m_iFontNumber))];
    m_modem.setParams(p);
}

// ------------------------------------------------------------ audio

int CHellTxRx::getTxSamples(short *pBuffer, int iCount)
{
    return m_modem.getTxSamples(pBuffer, iCount);
}

int CHellTxRx::processRxSamples(short *pBuffer, int iCount)
{
    return m_modem.processRxSamples(pBuffer, iCount);
}

void CHellTxRx::getTxData(uint32_t &data, uint32_t &command)
{
    // Starts as the null character, so data is 0 if pullTxChar leaves it unset; otherwise data is
    // its UTF-16 number, 65 for 'A'.
    QChar ch;
    pullTxChar(&ch, &command);
    data = ch.unicode();
}

// The end of the text (audio output thread): the switch and the host's
// signals follow in the GUI thread, which owns the settings.
void CHellTxRx::stopTransmit()
{
    QMetaObject::invokeMethod(
        this, [this]() { setTxOn(false, true); }, Qt::QueuedConnection);
}

void CHellTxRx::dataReceived(int value)
{
    pushRxData(uint32_t(value), 0);
}

void CHellTxRx::stopAutoCQ()
{
    emit signalStopAutoCQ();
}

// ------------------------------------------------------------ setters

void CHellTxRx::setTxSampleRate(double dRate)
{
    m_dTxSampleRate = dRate;
    updateRates();
}

void CHellTxRx::setRxSampleRate(double dRate)
{
    m_dRxSampleRate = dRate;
    updateRates(); // the modem derives the boxcar length from the rate
}

// While the lock is on, a call without bForce returns with nothing changed. The tool bar passes
// false; loadSettings passes true, so that stored values get in whatever the lock was before.
void CHellTxRx::setTxFrequency(double dHz, bool bForce)
{
    if (m_bTxLocked && !bForce)
        return;
    m_dTxFrequency = dHz;
    updateRates();
    m_bChanged = true;
}

void CHellTxRx::setRxFrequency(double dHz, bool bForce)
{
    if (m_bRxLocked && !bForce)
        return;
    m_dRxFrequency = dHz;
    updateRates();
    m_bChanged = true;
}

double CHellTxRx::bandwidth()
{
    switch (hellEffectiveSubmode(m_iSubmode)) {
    case HellFm105:
        return 61;
    case HellFm245:
        return 122;
    case HellPsk105:
        return 105;
    case HellPsk245:
        return 245;
    default:
        return 0;
    }
}

void CHellTxRx::setTxOn(bool bOn, bool bNotify)
{
    if (!bOn)
        m_modem.requestReset(CHellModem::ResetRxCount);
    if (bOn != m_bTxOn)
        m_bChanged = true;
    m_bTxOn = bOn;
    updateRates();
    // The signals come last, so a receiver that asks back finds the new state already set. They
    // are sent even when the state did not change.
    if (bNotify) {
        emit signalPTTChanged(this, bOn);
        emit signalTxChanged(this, bOn);
    }
}

// ------------------------------------------------------------ settings

void CHellTxRx::loadSettings(const QJsonObject &jo)
{
    // A missing key falls back to the value held now, so a partial object leaves the other
    // settings alone; the fonts below are the exception.
    m_iSubmode = jo.value(QStringLiteral("HellMode")).toInt(m_iSubmode);
    setTxFrequency(jo.value(QStringLiteral("TxCarrierFrequency")).toDouble(m_dTxFrequency), true);
    m_bTxLocked = jo.value(QStringLiteral("TxCarrierFrequencyLocked")).toBool(m_bTxLocked);
    m_iFontNumber = std::max(0, std::min(3, jo.value(QStringLiteral("FontNumber")).toInt(m_iFontNumber)));
    for (int slot = 0; slot < 4; ++slot) {
        const QString stored = jo.value(fontKey(slot)).toString();
        // Parsed into a separate font, so text that does not parse leaves the slot as it was. A
        // missing or empty entry resets the slot to the application font.
        QFont font;
        if (stored.isEmpty())
            m_fonts[slot] = QApplication::font();
        else if (font.fromString(stored))
            m_fonts[slot] = font;
        else
            qWarning().noquote() << "HELL: the font of" << fontKey(slot)
                                 << "does not parse, the slot keeps its font:" << stored;
    }
    // The updateRates call inside also gives the modem the submode and fonts read above, so it
    // must come after them.
    setRxFrequency(jo.value(QStringLiteral("RxCarrierFrequency")).toDouble(m_dRxFrequency), true);
    m_bRxLocked = jo.value(QStringLiteral("RxCarrierFrequencyLocked")).toBool(m_bRxLocked);
    m_iRxWinScale = jo.value(QStringLiteral("RxWinScale")).toInt(m_iRxWinScale);
    m_iRxFilterWidth = jo.value(QStringLiteral("RxFilterWidthHz")).toInt(m_iRxFilterWidth);
    m_bRxInverted = jo.value(QStringLiteral("RxInverted")).toBool(m_bRxInverted);
    updateRxFilter();
    m_bChanged = true;
}

void CHellTxRx::saveSettings(QJsonObject &jo)
{
    jo[QStringLiteral("Name")] = QStringLiteral("HELL");
    jo[QStringLiteral("HellMode")] = m_iSubmode;
    jo[QStringLiteral("TxCarrierFrequency")] = m_dTxFrequency;
    jo[QStringLiteral("TxCarrierFrequencyLocked")] = m_bTxLocked;
    jo[QStringLiteral("FontNumber")] = m_iFontNumber;
    for (int slot = 0; slot < 4; ++slot)
        jo[fontKey(slot)] = m_fonts[slot].toString();
    jo[QStringLiteral("RxCarrierFrequency")] = m_dRxFrequency;
    jo[QStringLiteral("RxCarrierFrequencyLocked")] = m_bRxLocked;
    jo[QStringLiteral("RxWinScale")] = m_iRxWinScale;
    jo[QStringLiteral("RxInverted")] = m_bRxInverted;
    jo[QStringLiteral("RxFilterWidthHz")] = m_iRxFilterWidth;
}

void CHellTxRx::showSettingsDialog()
{
    CDlgHellSettings dlg(nullptr, 0);
    dlg.m_iModeIndex = m_iSubmode;
    // The scale is 1 or 2 and the dialog's index 0 or 1, so x2 goes in as 1 and comes back as 1 +
    // 1 = 2.
    dlg.m_iScaleIndex = m_iRxWinScale - 1;
    dlg.m_dRxFrequency = m_dRxFrequency;
    dlg.m_dTxFrequency = m_dTxFrequency;
    dlg.m_iFilterWidth = m_iRxFilterWidth;
    dlg.m_iFontNumber = m_iFontNumber;
    for (int slot = 0; slot < 4; ++slot)
        dlg.setSampleFont(slot, m_fonts[slot]);
    if (dlg.exec() != QDialog::Accepted)
        return;
    m_iSubmode = dlg.m_iModeIndex;
    m_iRxWinScale = dlg.m_iScaleIndex + 1;
    m_iRxFilterWidth = dlg.m_iFilterWidth;
    // Fractions are dropped: 1000.75 becomes 1000. The members are written directly, so a locked
    // frequency can still be changed in the dialog.
    m_dRxFrequency = std::trunc(dlg.m_dRxFrequency);
    m_dTxFrequency = std::trunc(dlg.m_dTxFrequency);
    for (int slot = 0; slot < 4; ++slot)
        m_fonts[slot] = dlg.m_fonts[slot];
    m_iFontNumber = dlg.m_iFontNumber;
    updateRates();
    emit signalModeChanged(this);
}

// ------------------------------------------------------------ controls

void CHellTxRx::installControls(QMainWindow *pHost, bool bTx)
{
    // The TX bar is used only when asked for and still alive; otherwise the RX bar is taken.
    // removeControls makes the same choice, so both must stay alike.
    modeui::installBar(pHost, bTx && m_pTxBar ? m_pTxBar.data() : m_pRxBar.data());
}

void CHellTxRx::removeControls(QMainWindow *pHost, bool bTx)
{
    const bool bTxBar = bTx && m_pTxBar;
    if (!modeui::removeBar(pHost, bTxBar ? m_pTxBar : m_pRxBar))
        return;
    if (bTxBar)
        m_pTxControls = nullptr;
    else
        m_pRxControls = nullptr;
}

void CHellTxRx::timerEvent(QTimerEvent *pEvent)
{
    if (pEvent->timerId() != m_iTimer || !m_bChanged)
        return;
    // Cleared before the members are read, so a change that comes later raises it again and is
    // shown at the next tick.
    m_bChanged = false;
    if (m_pSend) {
        m_pSend->setText(m_bTxOn ? tr("Stop") : tr("Send"));
        m_pSend->setIcon(m_bTxOn ? m_iconRed : m_iconGreen);
    }
    if (m_pRxSpin) {
        // Without the block setValue could emit valueChanged, and slotRxFqChanged would write the
        // shown value back and emit signalModeChanged.
        const QSignalBlocker block(m_pRxSpin);
        m_pRxSpin->setValue(m_dRxFrequency);
    }
    modeui::showLock(m_pRxSpin, m_pRxLock, m_bRxLocked, m_iconLock, m_iconUnlock);
    if (m_pTxSpin) {
        const QSignalBlocker block(m_pTxSpin);
        m_pTxSpin->setValue(m_dTxFrequency);
    }
    modeui::showLock(m_pTxSpin, m_pTxLock, m_bTxLocked, m_iconLock, m_iconUnlock);
}

void CHellTxRx::slotRxFqChanged(double dHz)
{
    setRxFrequency(dHz, false);
    emit signalModeChanged(this);
}

void CHellTxRx::slotTxFqChanged(double dHz)
{
    setTxFrequency(dHz, false);
}

void CHellTxRx::onRxFqFixed()
{
    m_bRxLocked = !m_bRxLocked;
    m_bChanged = true;
}

void CHellTxRx::onTxFqFixed()
{
    m_bTxLocked = !m_bTxLocked;
    m_bChanged = true;
}

void CHellTxRx::slotSendStop()
{
    setTxOn(!m_bTxOn, true);
}

// ------------------------------------------------------------ commands

qint64 CHellTxRx::onCommand(quint64 uCommand, quint64 uP1, quint64 uP2, quint64 uP3)
{
    // The base class goes first and a nonzero answer is final, so a case below is reached only if
    // the base returned 0.
    const qint64 base = CKovMode::onCommand(uCommand, uP1, uP2, uP3);
    if (base != 0)
        return base;
    // 133 is the highest command in the switch; a case with a higher number needs this limit
    // raised too.
    if ((uCommand >> 32) != 0 || uCommand > 133)
        return 0;
    const double offset = m_iFrequencyOffset;
    const bool on = uP1 != 0;
    switch (uCommand) {
    case 4:
    case 5:
    case 6:
    case 8:
    case 25:
    case 43:
    case 44:
    case 53:
    case 56:
    case 59:
    case 86:
    case 87:
        return 1;
    case 7:
        showSettingsDialog();
        return 1;
    case 23:
        return qint64(reinterpret_cast<quintptr>(kHellName));
    case 24:
        return qint64(reinterpret_cast<quintptr>(kHellLongName));
    case 27:
        m_modem.requestReset(CHellModem::ResetTx);
        return 1;
    case 54:
        m_bTxLocked = on;
        // Unlocking puts TX back in step with RX: RX 1000 and offset 200 give TX 1200. Locking
        // leaves the frequency alone.
        if (!m_bTxLocked) {
            m_dTxFrequency = offset + m_dRxFrequency;
            updateRates();
        }
        return 1;
    case 55:
        return m_bTxLocked ? 1 : 0;
    case 57:
        m_bRxLocked = on;
        return 1;
    case 58:
        return m_bRxLocked ? 1 : 0;
    case 60:
        m_bRxInverted = on;
        updateRates();
        return 1;
    case 61:
        return m_bRxInverted ? 1 : 0;
    case 64:
        // A locked TX keeps its frequency, yet the answer is still 1. Command 65 sets it
        // regardless of the lock.
        if (m_bTxLocked)
            return 1;
        // A negative offset works through unsigned wrap-around: 1000 with offset -200 adds 2^64 -
        // 200 and comes back to 800.
        m_dTxFrequency = double(uP1 + quint64(qint64(m_iFrequencyOffset)));
        updateRates();
        return 1;
    case 65:
        m_dTxFrequency = double(uP1 + quint64(qint64(m_iFrequencyOffset)));
        updateRates();
        return 1;
    case 66:
    case 71:
        // Gives the frequency without the offset, the counterpart of commands 64 and 65: 1200 with
        // offset 200 returns 1000.
        return qint64(quint64(m_dTxFrequency - offset));
    case 67:
        m_dRxFrequency = double(uP1);
        updateRates();
        return 1;
    case 68:
        return qint64(quint64(m_dRxFrequency));
    case 69:
        return qint64(quint32(m_dRxFrequency * 10.0));
    case 70:
        // One value tunes both: 1500 with offset 200 sets RX to 1500 and TX to 1700. A locked TX
        // stays where it is.
        if (!m_bTxLocked)
            m_dTxFrequency = double(uP1) + offset;
        m_dRxFrequency = double(uP1);
        updateRates();
        return 1;
    case 112:
        return m_iRxWinScale;
    case 132:
    case 133:
        return qint64(reinterpret_cast<quintptr>(submodeName(m_iSubmode)));
    default:
        return 0;
    }
}

// Returns null when the command was taken and the caller's own pointer when it was not. A null
// input also comes back as null.
const char *CHellTxRx::handleTextCommand(const char *pszText)
{
    if (!pszText)
        return pszText;
    const char *pBase = CKovMode::handleTextCommand(pszText);
    if (!pBase)
        return nullptr;
    const QString text = QString::fromLatin1(pszText).toUpper();
    auto valueAfter = [&text](const char *keyword) -> QString {
        return text.startsWith(QLatin1String(keyword)) ? text.mid(int(qstrlen(keyword))) : QString();
    };
    bool handled = false;
    if (text.startsWith(QLatin1String("SUBMODE:"))) {
        const QString v = valueAfter("SUBMODE:");
        const int index = v == QLatin1String("FELD")    ? 0
                          : v == QLatin1String("FM105") ? 1
                          : v == QLatin1String("FM245") ? 2
                                                        : -1;
        if (index >= 0) {
            m_iSubmode = index;
            handled = true;
        }
    } else if (text.startsWith(QLatin1String("FILTER:"))) {
        // toInt gives 0 for text that is not a number, which the range test rejects. The limits
        // are those of the dialog's slider, so 300 is refused, not cut to 250.
        const int v = valueAfter("FILTER:").toInt();
        if (v >= 100 && v <= 250) {
            m_iRxFilterWidth = v;
            updateRxFilter();
            handled = true;
        }
    } else if (text.startsWith(QLatin1String("FONT:"))) {
        const int v = valueAfter("FONT:").toInt();
        if (v >= 0 && v <= 3) {
            m_iFontNumber = v;
            handled = true;
        }
    } else if (text.startsWith(QLatin1String("SCALE:"))) {
        const int v = valueAfter("SCALE:").toInt();
        // The scale is not among the modem's parameters; it can be read back through command 112.
        if (v == 1 || v == 2) {
            m_iRxWinScale = v;
            handled = true;
        }
    }
    if (!handled)
        return pszText;
    updateRates();
    return nullptr;
}
