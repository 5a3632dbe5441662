/*
 * Presents a multi-tone FSK modem to the host as a mode, turning host commands and widget changes
 * into modem settings. The centres, locks, TX shift and TX offset are kept in members here; after
 * a change to one of them, setupModem() has to run to hand them to the modem, whose sample threads
 * then pick them up. Text to send is pulled through getTxData(), and decided characters come back
 * through dataReceived(). The end of a transmission crosses from the audio thread as a flag, which
 * the 100 ms timer turns into setTxOn(false, true). The same timer brings AFC moves back into the
 * members and refreshes the widgets, whose own signals feed the setters again.
 */
#include "plugins/fsk/mtfsktxrx.h"

#include "plugins/fsk/dlgrttymsettings.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QMainWindow>
#include <QStatusBar>
#include <QTimerEvent>
#include <QToolBar>
#include <QToolButton>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <mutex>

// Q_INIT_RESOURCE must stand outside any namespace; the shell is a static
// library, so its pictures are linked in only through this reference.
static void registerMtFskResources()
{
    Q_INIT_RESOURCE(mtfsk);
}

namespace {

// Whole hertz only. The upper limit is 2^63, so in practice the range just keeps negative
// frequencies out.
QDoubleSpinBox *centreSpin(QWidget *pParent, const QString &stTip)
{
    auto *pSpin = new QDoubleSpinBox(pParent);
    pSpin->setToolTip(stTip);
    pSpin->setDecimals(0);
    pSpin->setRange(0.0, 9223372036854775808.0);
    pSpin->setMaximumWidth(64);
    return pSpin;
}

QToolButton *lockButton(QWidget *pParent, const QIcon &icon, const QString &stTip)
{
    auto *pButton = new QToolButton(pParent);
    pButton->setToolButtonStyle(Qt::ToolButtonIconOnly);
    pButton->setIcon(icon);
    pButton->setToolTip(stTip);
    return pButton;
}

// Each item's text is the number itself; slotBandwidthChanged() reads the value back from that
// text. The first addItem() already changes the current index, so the list must be filled before
// its signal is connected.
QComboBox *numberList(QWidget *pParent, const QString &stTip, const int *piValues, int n)
{
    auto *pBox = new QComboBox(pParent);
    pBox->setToolTip(stTip);
    for (int i = 0; i < n; ++i)
        pBox->addItem(QString::number(piValues[i]));
    pBox->setMaximumWidth(64);
    return pBox;
}

} // namespace

// Before C++17 these arrays need a definition outside the class, because numberList() takes their
// address.
constexpr int CMtFskTxRx::kToneCounts[8];
constexpr int CMtFskTxRx::kBandwidths[5];

// The modem keeps plain pointers to this object and to the mapper. m_pMapper therefore has to be
// declared before m_pModem, so that it is filled first and destroyed last. A null mapper selects
// the modem's built-in 7-bit one.
CMtFskTxRx::CMtFskTxRx(QObject *pParent, const MtFskProfile &profile, std::unique_ptr<CMtFskCharMapper> pMapper)
    : CKovMode(pParent), m_profile(profile), m_pMapper(std::move(pMapper)),
      m_pModem(std::make_unique<CMtFskModem>(m_profile, this, m_pMapper.get()))
{
    // Several modes may be created from this library, but the pictures are registered once. This
    // has to come before the icons are loaded from their resource paths.
    static std::once_flag s_resources;
    std::call_once(s_resources, &registerMtFskResources);
    m_iconIdle = QIcon(QStringLiteral(":/res/16x16/bullet_ball_grey.png"));
    m_iconTx = QIcon(QStringLiteral(":/res/16x16/bullet_ball_red.png"));
    m_iconLock = QIcon(QStringLiteral(":/res/16x16/lock.png"));
    m_iconUnlock = QIcon(QStringLiteral(":/res/16x16/unlock.png"));
    setObjectName(m_profile.stModeName);

    // Start from the modem's own defaults. setupModem() writes these members back, so leaving them
    // unset would overwrite the profile's centre frequencies.
    const MtFskSettings s = m_pModem->settings();
    m_dRxFrequency = s.dRxCentre;
    m_dTxFrequency = s.dTxCentre;
    m_bRxLocked = m_bTxLocked = false;
    m_bTxOn = false;
    m_iSquelch = s.bSquelch ? 1 : 0;

    buildToolBars();
    m_iTimer = startTimer(100, Qt::CoarseTimer);
    // Makes the first timer tick fill the widgets, which do not yet show the modem's values.
    m_bChanged = true;
    m_iRxSampleCount = 0;
}

// The bars have no parent until installControls() puts them in a status bar, which may then
// destroy them first. The guarded pointers read null in that case, and deleting null does nothing.
CMtFskTxRx::~CMtFskTxRx()
{
    if (m_iTimer)
        killTimer(m_iTimer);
    // The dialog's code lives in this library, which the host unloads next.
    delete m_pDialog.data();
    delete m_pTxBar.data();
    delete m_pRxBar.data();
}

void CMtFskTxRx::buildToolBars()
{
    m_pRxBar = new QToolBar;
    m_pRxBar->setObjectName(m_profile.stModeName + QStringLiteral("_RxToolBar"));
    m_pRxLabel = new QLabel(QStringLiteral(" Rx: "), m_pRxBar);
    m_pRxBar->addWidget(m_pRxLabel);
    m_pRxSpin = centreSpin(m_pRxBar, tr("RX frequency"));
    m_pRxSpin->setObjectName(m_profile.stModeName + QStringLiteral("_RxFrequency"));
    connect(m_pRxSpin, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this, &CMtFskTxRx::slotSpinboxRxFqChanged);
    m_pRxBar->addWidget(m_pRxSpin);
    m_pRxLock = lockButton(m_pRxBar, m_iconUnlock, tr("Lock/Unlock RX Frequency"));
    m_pRxLock->setObjectName(m_profile.stModeName + QStringLiteral("_RxLock"));
    connect(m_pRxLock, &QToolButton::clicked, this, &CMtFskTxRx::onRxFqFixed);
    m_pRxBar->addWidget(m_pRxLock);
    m_pRxBar->addWidget(new QLabel(QStringLiteral(" Tones: "), m_pRxBar));
    m_pTonesBox = numberList(m_pRxBar, tr("Number of tones"), kToneCounts, 8);
    m_pTonesBox->setObjectName(m_profile.stModeName + QStringLiteral("_Tones"));
    // Selected before the connect below, so the initial choice does not run
    // slotNumberTonesChanged().
    m_pTonesBox->setCurrentIndex(m_pModem->settings().iTonesIdx);
    connect(m_pTonesBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &CMtFskTxRx::slotNumberTonesChanged);
    m_pRxBar->addWidget(m_pTonesBox);
    m_pRxBar->addWidget(new QLabel(QStringLiteral(" BW: "), m_pRxBar));
    m_pBandwidthBox = numberList(m_pRxBar, tr("Bandwidth, Hz"), kBandwidths, 5);
    m_pBandwidthBox->setObjectName(m_profile.stModeName + QStringLiteral("_Bandwidth"));
    connect(m_pBandwidthBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &CMtFskTxRx::slotBandwidthChanged);
    m_pRxBar->addWidget(m_pBandwidthBox);
    m_pRxControls = m_pRxBar;

    m_pTxBar = new QToolBar;
    m_pTxBar->setObjectName(m_profile.stModeName + QStringLiteral("_TxToolBar"));
    m_pTxLabel = new QLabel(QStringLiteral(" Tx: "), m_pTxBar);
    m_pTxBar->addWidget(m_pTxLabel);
    m_pTxSpin = centreSpin(m_pTxBar, tr("TX frequency"));
    m_pTxSpin->setObjectName(m_profile.stModeName + QStringLiteral("_TxFrequency"));
    connect(m_pTxSpin, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this, &CMtFskTxRx::slotSpinboxTxFqChanged);
    m_pTxBar->addWidget(m_pTxSpin);
    m_pTxLock = lockButton(m_pTxBar, m_iconUnlock, tr("Lock/Unlock TX Frequency"));
    m_pTxLock->setObjectName(m_profile.stModeName + QStringLiteral("_TxLock"));
    connect(m_pTxLock, &QToolButton::clicked, this, &CMtFskTxRx::onTxFqFixed);
    m_pTxBar->addWidget(m_pTxLock);
    m_pSendButton = new QToolButton(m_pTxBar);
    m_pSendButton->setObjectName(m_profile.stModeName + QStringLiteral("_SendStop"));
    m_pSendButton->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_pSendButton->setText(tr("Send"));
    m_pSendButton->setIcon(m_iconIdle);
    connect(m_pSendButton, &QToolButton::clicked, this, &CMtFskTxRx::slotSendStop);
    m_pTxBar->addWidget(m_pSendButton);
    m_pTxControls = m_pTxBar;
}

CDlgRttyMSettings *CMtFskTxRx::settingsDialog() const
{
    return m_pDialog.data();
}

QToolBar *CMtFskTxRx::rxToolBar() const
{
    return m_pRxBar.data();
}

QToolBar *CMtFskTxRx::txToolBar() const
{
    return m_pTxBar.data();
}

// ---------------------------------------------------------------- set-up

void CMtFskTxRx::setupModem()
{
    // Start from the modem's current settings, so that tones, bandwidth, AFC, squelch and
    // threshold survive, then overlay the values held here. Unlike the modem's own setupModem(),
    // this only leaves pending settings and may run while samples are being processed.
    MtFskSettings s = m_pModem->settings();
    s.dRxCentre = m_dRxFrequency;
    s.dTxCentre = m_dTxFrequency;
    s.bRxLocked = m_bRxLocked;
    s.bTxLocked = m_bTxLocked;
    s.bShiftTx = m_bShiftTxEnabled;
    s.dShiftTxOptimal = m_dShiftTxOptimalAudioFq;
    s.iTxOffset = m_iFrequencyOffset;
    s.bHostInvert = m_bCommandFlag;
    m_pModem->setSettings(s);
}

void CMtFskTxRx::setTxSampleRate(double dRate)
{
    // The modem takes both rates together, so the other one is read back and passed unchanged. A
    // rate of zero or below is refused and the old pair stays.
    m_pModem->setSampleRates(m_pModem->settings().dRxRate, dRate);
    setupModem();
}

void CMtFskTxRx::setRxSampleRate(double dRate)
{
    m_pModem->setSampleRates(dRate, m_pModem->settings().dTxRate);
    setupModem();
}

// A locked frequency ignores the call unless bForce is set. The spin box passes false, so typing
// cannot move a locked transmitter.
void CMtFskTxRx::setTxFrequency(double dHz, bool bForce)
{
    if (m_bTxLocked && !bForce)
        return;
    m_dTxFrequency = dHz;
    setupModem();
    changed();
}

void CMtFskTxRx::setRxFrequency(double dHz, bool bForce)
{
    if (m_bRxLocked && !bForce)
        return;
    m_dRxFrequency = dHz;
    setupModem();
    changed();
    emit signalModeChanged(this);
}

double CMtFskTxRx::bandwidth()
{
    // Distance from the lowest to the highest tone, not the nominal bandwidth: 32 tones in 1000 Hz
    // are 31.25 Hz apart and span 31 * 31.25 = 968.75 Hz.
    return m_pModem->settings().span();
}

void CMtFskTxRx::setShiftTxEnabled(bool bEnabled)
{
    CKovMode::setShiftTxEnabled(bEnabled);
    setupModem();
}

void CMtFskTxRx::setShiftTxOptimalAudioFq(double dHz)
{
    CKovMode::setShiftTxOptimalAudioFq(dHz);
    setupModem();
}

QString CMtFskTxRx::modeName()
{
    return m_profile.stModeName;
}

QString CMtFskTxRx::subModeName()
{
    return m_profile.stModeName;
}

QString CMtFskTxRx::description()
{
    const MtFskSettings s = m_pModem->settings();
    // Tones, then nominal bandwidth, for example "32/1000".
    return QStringLiteral("%1/%2").arg(s.tones()).arg(s.iBandwidth);
}

// Maps 0.7 to position 31 and 1.2 to position 0 in steps of 1/62, so a higher threshold has a
// lower position. The result is not clamped: 0.35 gives (0.35 - 0.7) * 62 + 0.5 = -21.2, cut to
// -21, hence position 52.
int CMtFskTxRx::thresholdPosition(float fThreshold)
{
    return 31 - int((double(fThreshold) - 0.7) * 62.0 + 0.5);
}

// Inverse of thresholdPosition() on its 1/62 grid. Values between grid points come back rounded:
// 0.8 becomes position 25, which gives about 0.797.
float CMtFskTxRx::thresholdFromPosition(int iPosition)
{
    return float((31 - iPosition) * 0.5 / 31.0 + 0.7);
}

int CMtFskTxRx::thresholdToSlider(float fThreshold) const
{
    return thresholdPosition(fThreshold);
}

float CMtFskTxRx::sliderToThreshold(int iPosition) const
{
    return thresholdFromPosition(iPosition);
}

// Clamped to 0..31 and cut down to a whole position: 0.7 or less gives 0, 1.0 gives 18 and 1.2 or
// more gives 31.
int CMtFskTxRx::snrToSlider(float fSnr) const
{
    return std::max(0, std::min(31, int((double(fSnr) - 0.7) * 62.0)));
}

// ---------------------------------------------------------------- commands

qint64 CMtFskTxRx::onCommand(quint64 uCommand, quint64 uP1, quint64 uP2, quint64 uP3)
{
    // The base class goes first and a nonzero answer from it is final; the switch sees only
    // commands it answered with 0.
    const qint64 r = CKovMode::onCommand(uCommand, uP1, uP2, uP3);
    if (r != 0)
        return r;
    // A snapshot taken before the command acts, so the queries below answer from a single
    // consistent state.
    const MtFskSettings s = m_pModem->settings();
    // Tests the low 32 bits only, while some cases test all 64: 0x100000000 is false here but
    // nonzero as uP1.
    const bool bLow = uint32_t(uP1) != 0;
    switch (uCommand) {
    case 4:
    case 5:
    case 6:
    case 8:
    case 25:
    case 50:
    case 53:
    case 56:
    case 59:
    case 72:
    case 76:
    case 86:
    case 181:
        return 1;
    case 7:
        showSettingsDialog();
        return 1;
    case 27:
        // Commands do not run on the sample threads, so the reset is requested and each path
        // performs it before its next sample. The low half of uP1 is passed on sign-extended, so
        // 0xFFFFFFFF arrives as -1.
        m_pModem->requestReset();
        CKovMode::forwardCommand(164, quint64(qint64(int32_t(uP1))), 0, 0);
        return 1;
    case 43:
        // uP1 carries a pointer to zero-terminated text. The text is copied, so the caller may
        // release it afterwards; a zero argument clears the stored text.
        m_baStoredText = uP1 ? QByteArray(reinterpret_cast<const char *>(uP1)) : QByteArray();
        return 1;
    case 44:
        m_iStoredValue = int(uP1);
        return 1;
    case 51:
        m_pModem->setAfc(bLow);
        return 1;
    case 52:
        return s.bAfc ? 1 : 0;
    case KovModeCmd::CwUpperSideband:
        // A frequency lock: the TX lock with manual tuning, else the RX lock.
        if (m_bManualTuning) {
            setTxLocked(bLow);
        } else {
            setRxLocked(uP1 != 0);
        }
        setupModem();
        return 1;
    case 55:
        // Answers 0 only when manual tuning is on and the TX lock is open.
        return (!m_bManualTuning || m_bTxLocked) ? 1 : 0;
    case 57:
        setRxLocked(uP1 != 0);
        setupModem();
        return 1;
    case 58:
        return m_bRxLocked ? 1 : 0;
    case 60:
        m_pModem->setInversion(bLow);
        setupModem();
        return 1;
    case 61:
        return s.bInvert ? 1 : 0;
    case KovModeCmd::TxFrequency:
        if (m_bManualTuning && !m_bTxLocked)
            setupModem();
        return 1;
    case 65:
        if (m_bManualTuning)
            setupModem();
        return 1;
    case 66:
    case 71:
        // Transmit centre in whole hertz, less the frequency offset: start 500, offset 0 and span
        // 968.75 give 984.375, returned as 984.
        return qint64(double(s.iTxStart - m_iFrequencyOffset) + s.span() / 2.0);
    case KovModeCmd::RxFrequency:
        // The base has stored a as the receive frequency; without manual
        // tuning the receiver stays where it was.
        if (m_bManualTuning) {
            m_pModem->setRxCentre(double(uP1));
            setupModem();
        }
        return 1;
    case 68:
        return qint64(s.span() / 2.0 + double(uint32_t(s.fRxStart)));
    case 69:
        // The receive centre in tenths of a hertz, where command 68 answers in whole hertz:
        // 984.375 is returned as 9843.
        return qint64(uint32_t(qint64((s.span() / 2.0 + double(s.fRxStart)) * 10.0)));
    case 70:
        // Moves both centres, except a locked TX. The members must be set before setupModem(),
        // which would otherwise put the old centres back into the modem.
        if (!m_bTxLocked)
            m_dTxFrequency = double(uP1);
        m_dRxFrequency = double(uP1);
        m_pModem->setRxCentre(double(uP1));
        setupModem();
        return 1;
    case 77:
        // The full value is kept for command 78 to return; the modem only learns whether it is
        // zero.
        m_iSquelch = int(uint32_t(uP1));
        m_pModem->setSquelch(m_iSquelch != 0);
        return 1;
    case 78:
        return m_iSquelch;
    case 79:
        return snrToSlider(m_pModem->lastSnr());
    case 80:
        m_pModem->setThreshold(sliderToThreshold(int(uP1)));
        return 1;
    case 81:
        return thresholdToSlider(s.fThreshold);
    case 82:
        return m_pModem->lastSnr() > s.fThreshold ? 1 : 0;
    case KovModeCmd::TextCommand:
        return qint64(uP1);
    case 132:
    case 133:
        // The text is built in a member because its address is returned: it has to outlive this
        // call, and the next such command overwrites it.
        std::snprintf(m_acDescription, sizeof m_acDescription, "%i tones, %i Hz", s.tones(), s.iBandwidth);
        return reinterpret_cast<qint64>(m_acDescription);
    case 149:
        return 6;
    case 182:
        // uP1 is the address of an int to fill in, so zero is turned away before the write.
        if (!uP1)
            return 0;
        *reinterpret_cast<int *>(uP1) = 2;
        return 1;
    default:
        return 0;
    }
}

// ---------------------------------------------------------------- samples

int CMtFskTxRx::getTxSamples(short *pBuffer, int iCount)
{
    return m_pModem->getTxSamples(pBuffer, iCount);
}

int CMtFskTxRx::processRxSamples(short *pBuffer, int iCount)
{
    if (!pBuffer)
        return 0;
    return m_pModem->processRxSamples(pBuffer, iCount);
}

// Runs in the transmit thread. Command 1 from the text source marks the end of the text: iData is
// left alone, and the flag lets setTxOn() send report 45 when the transmitter is switched off.
bool CMtFskTxRx::getTxData(int &iData)
{
    unsigned char c = 0;
    uint32_t uCommand = 0;
    pullTxByte(&c, &uCommand);
    if (uCommand == 1) {
        m_bTxEndSignalled.store(true);
        return false;
    }
    iData = c;
    return true;
}

void CMtFskTxRx::dataReceived(int iChar)
{
    pushRxData(uint32_t(iChar), 0);
}

void CMtFskTxRx::stopAutoCQ()
{
    emit signalStopAutoCQ();
}

void CMtFskTxRx::forwardCommand(int iCode, int64_t a, int64_t b)
{
    // Qualified so that the call reaches the base class's version. Negative values, such as a
    // downward offset, travel as their 64-bit pattern and have to be cast back to signed by the
    // receiver.
    CKovMode::forwardCommand(quint64(iCode), quint64(a), quint64(b), 0);
}

void CMtFskTxRx::transmissionFinished()
{
    // The audio thread: the switch, report 45 and the host's signals follow
    // at the next refresh in the GUI thread. A flag rather than a posted
    // call: nothing is left behind in the event queue when the mode goes.
    m_bTxFinished.store(true);
}

void CMtFskTxRx::setTxOn(bool bOn, bool bNotify)
{
    // The settings must be in place before the modem is switched on, since it sets up its transmit
    // half from them before the next buffer.
    if (bOn && !m_bTxOn)
        setupModem();
    // Report 45 goes out only if the text ran to its end, and only once because the exchange
    // clears the flag. Stopping earlier by hand sends none.
    if (!bOn && m_bTxEndSignalled.exchange(false))
        CKovMode::forwardCommand(45, 0, 0, 0);
    m_pModem->setTxOn(bOn);
    changed();
    // Set before the signals, so that their handlers already see the new state.
    m_bTxOn = bOn;
    if (bNotify) {
        emit signalPTTChanged(this, bOn);
        emit signalTxChanged(this, bOn);
    }
}

// ---------------------------------------------------------------- tool bars

void CMtFskTxRx::installControls(QMainWindow *pHost, bool bTx)
{
    QToolBar *pBar = bTx ? m_pTxBar.data() : m_pRxBar.data();
    if (!pBar || !pHost)
        return;
    pHost->statusBar()->addWidget(pBar, 0);
    // A status bar hides a widget it has removed, so adding it is not enough to make it visible
    // again.
    pBar->show();
}

void CMtFskTxRx::removeControls(QMainWindow *pHost, bool bTx)
{
    QPointer<QToolBar> &bar = bTx ? m_pTxBar : m_pRxBar;
    if (!bar)
        return;
    if (pHost) {
        // Looks for an existing status bar instead of calling statusBar(), which would create one
        // in a window that has none.
        if (auto *pStatus = pHost->findChild<QStatusBar *>(QString(), Qt::FindDirectChildrenOnly))
            pStatus->removeWidget(bar);
    }
    // The labels, spin boxes, lists and buttons are children of the bar and are destroyed with it.
    // After this installControls() finds a null bar and does nothing.
    delete bar.data();
    bar = nullptr;
    if (bTx)
        m_pTxControls = nullptr;
    else
        m_pRxControls = nullptr;
}

void CMtFskTxRx::slotSpinboxRxFqChanged(double dHz)
{
    setRxFrequency(dHz, false);
}

void CMtFskTxRx::slotSpinboxTxFqChanged(double dHz)
{
    setTxFrequency(dHz, false);
}

void CMtFskTxRx::slotBandwidthChanged(int iIndex)
{
    // With no item selected the index is -1 and the text is empty; that converts to 0, which the
    // modem refuses, keeping the old bandwidth.
    if (m_pBandwidthBox)
        m_pModem->setBandwidth(m_pBandwidthBox->itemText(iIndex).toInt());
    setupModem();
    changed();
    emit signalModeChanged(this);
}

void CMtFskTxRx::slotNumberTonesChanged(int iIndex)
{
    // The row number is the modem's tones index, so kToneCounts must list 2 << index in order; row
    // 4, for instance, is 32 tones. An index of -1 is refused.
    m_pModem->setTonesIndex(iIndex);
    setupModem();
    changed();
    emit signalModeChanged(this);
}

void CMtFskTxRx::onRxFqFixed()
{
    setRxLocked(!m_bRxLocked);
    setupModem();
    changed();
}

void CMtFskTxRx::onTxFqFixed()
{
    setTxLocked(!m_bTxLocked);
    setupModem();
    changed();
}

void CMtFskTxRx::slotSendStop()
{
    setTxOn(!m_bTxOn, true);
}

void CMtFskTxRx::timerEvent(QTimerEvent *pEvent)
{
    if (pEvent->timerId() != m_iTimer)
        return;
    // The exchange comes first so that the flag is cleared even if the transmitter is already off;
    // left set, it would end the next transmission.
    if (m_bTxFinished.exchange(false) && m_bTxOn)
        setTxOn(false, true);
    // AFC moves the receiver (and an unlocked transmitter) in the modem.
    const MtFskSettings s = m_pModem->settings();
    // The members have to follow the AFC, because the next setupModem() writes them into the modem
    // and would undo the move.
    if (s.bAfc) {
        if (s.dRxCentre != m_dRxFrequency) {
            m_dRxFrequency = s.dRxCentre;
            changed();
        }
        if (!m_bTxLocked && s.dTxCentre != m_dTxFrequency) {
            m_dTxFrequency = s.dTxCentre;
            changed();
        }
    }
    if (!m_bChanged)
        return;
    // Cleared before the refresh, so that if a slot run by the refresh sets the flag again, the
    // next tick still sees it.
    m_bChanged = false;
    refreshControls();
}

void CMtFskTxRx::refreshControls()
{
    const MtFskSettings s = m_pModem->settings();
    // Each widget's own change signal runs its slot when the shown value
    // changes, so the spin boxes round the centres to whole hertz.
    if (m_pBandwidthBox)
        m_pBandwidthBox->setCurrentText(QString::number(s.iBandwidth));
    if (m_pTonesBox)
        m_pTonesBox->setCurrentIndex(s.iTonesIdx);
    // A centre of 984.375 is shown as 984, and if that differs from the shown value the slot
    // stores 984 as the new centre. While the frequency is locked the slot returns early and the
    // fraction is kept.
    if (m_pRxSpin)
        m_pRxSpin->setValue(m_dRxFrequency);
    if (m_pTxSpin)
        m_pTxSpin->setValue(m_dTxFrequency);
    if (m_pRxLock)
        m_pRxLock->setIcon(m_bRxLocked ? m_iconLock : m_iconUnlock);
    if (m_pTxLock)
        m_pTxLock->setIcon(m_bTxLocked ? m_iconLock : m_iconUnlock);
    if (m_pSendButton) {
        m_pSendButton->setText(m_bTxOn ? tr("Stop") : tr("Send"));
        m_pSendButton->setIcon(m_bTxOn ? m_iconTx : m_iconIdle);
    }
}
