/*
 * Moves audio between the host and the PSK modem and builds the controls around it. A receive
 * block may first be searched for a carrier, then runs through the modem, whose callbacks collect
 * characters and scatter points; the characters are emitted once the lock is released. A transmit
 * block makes the modem pull its characters through onModemGetChar, and the end of the text
 * switches transmission off. Methods ending in Locked expect the caller to hold m_lock, which is
 * not recursive, so they must not call anything that takes it again.
 */
#include "plugins/psk/pskkovmode.h"

#include "plugins/modeui/modecontrols.h"
#include "plugins/psk/pskscopes.h"
#include "plugins/psk/psksettingsdialog.h"

#include <QComboBox>
#include <QDebug>
#include <QLabel>
#include <QMainWindow>
#include <QSpinBox>
#include <QStatusBar>
#include <QTimerEvent>
#include <QToolBar>
#include <QToolButton>

#include <cmath>

// Q_INIT_RESOURCE must stand outside any namespace.
static void registerPskResources()
{
    Q_INIT_RESOURCE(psk);
}

namespace {

// The symbol strings of the three preamble settings: 8 off symbols, then
// 16, 32 or 64 alternating phases.
const char *const kPreambles[3] = {
    "444444440202020202020202",
    "4444444402020202020202020202020202020202",
    "444444440202020202020202020202020202020202020202020202020202020202020202",
};

} // namespace

PSK_KovMode::PSK_KovMode(QObject *pHost) : CLockedKovMode(pHost)
{
    // Several mode objects may be created in one process; the flag registers the resources once,
    // before the icon paths further down are used.
    static std::once_flag s_resources;
    std::call_once(s_resources, &registerPskResources);

    setObjectName(QStringLiteral("PSK"));
    m_bTxOn = false;
    m_pHostWindow = qobject_cast<QWidget *>(pHost);

    m_lstPhases = QStringList {QStringLiteral("PSK"), QStringLiteral("QPSK")};
    m_lstEncodings = QStringList {QStringLiteral("ASCII7 Varicode"), QStringLiteral("ASCII8 Varicode (+Russian)")};
    m_lstShapes = QStringList {QStringLiteral("Raised cos pulse")};
    m_lstPreambles = QStringList {QStringLiteral("16"), QStringLiteral("32"), QStringLiteral("64")};
    m_lstDemodulators = QStringList {QStringLiteral("Coherent")};
    m_lstAfcModes =
        QStringList {QStringLiteral("None"), QStringLiteral("Slow"), QStringLiteral("Normal"), QStringLiteral("Fast")};
    m_dTxFrequency = 1000.0;
    m_dRxFrequency = 1000.0;

    m_pModem = new PSK_Modem;
    // The callbacks are static functions, so the modem is given this object as the user pointer
    // and each callback casts it back.
    m_pModem->setGetCharCallback(&PSK_KovMode::onModemGetChar, this);
    m_pModem->setCharCallback(&PSK_KovMode::onModemChar, this);
    m_pModem->setSymbolCallback(&PSK_KovMode::onModemSymbol, this);
    // Called without the lock because the object is still under construction. The modem's fields
    // are filled before the apply calls that follow.
    applySettingsLocked();
    m_pModem->applyTxParameters(true);
    m_pModem->m_fThreshold = 0.001f;
    m_pModem->applyRxParameters(true);

    m_pSnap = new PSK_SnapAnalyser;

    m_iconRed = QIcon(QStringLiteral(":/res/16x16/bullet_ball_red.png"));
    m_iconGrey = QIcon(QStringLiteral(":/res/16x16/bullet_ball_grey.png"));
    m_iconMagnetGrey = QIcon(QStringLiteral(":/res/32x32/magnet_grey.png"));
    m_iconMagnetPink = QIcon(QStringLiteral(":/res/32x32/magnet_pink.png"));
    m_iconLock = QIcon(QStringLiteral(":/res/16x16/lock.png"));
    m_iconUnlock = QIcon(QStringLiteral(":/res/16x16/unlock.png"));
    buildToolBars();

    QWidget *pScopeParent = modeui::scopeParent(m_pHostWindow);
    m_pScatter = new ScatterPlot(pScopeParent);
    m_pScatter->setGeometry(100, 10, m_pScatter->width(), m_pScatter->height());
    // The same limit caps the points onModemSymbol keeps between two timer ticks.
    m_pScatter->setPointCount(kScatterPoints);
    m_pAnalyser = new SpectrumAnalyser;
    m_pAnalyser->m_nSize = kSpectrumSize;
    m_pAnalyser->m_nWindowType = 9;
    m_pAnalyser->m_fRise = 0.2f;
    m_pAnalyser->m_fFall = 0.2f;
    m_pAnalyser->m_bMirror = true;
    m_pAnalyser->Update();
    m_pSpectrumScope = new SpectrumScope(pScopeParent);
    m_pSpectrumScope->setGeometry(100, 10, m_pSpectrumScope->width(), m_pSpectrumScope->height());
    if (!pScopeParent) {
        // Without a window to lie over they would become windows of their own.
        m_pScatter->hide();
        m_pSpectrumScope->hide();
    }
    m_iTimer = startTimer(100, Qt::CoarseTimer);
    // Makes the first timer tick bring the lock and snap buttons in line with the flags.
    m_bChanged = true;
}

PSK_KovMode::~PSK_KovMode()
{
    if (m_iTimer)
        killTimer(m_iTimer);
    // The dialog goes first: it holds a pointer to m_fTxAttenuation, and its finished signal must
    // no longer reach this object.
    if (m_pDialog) {
        m_pDialog->disconnect(this);
        delete m_pDialog.data();
    }
    // Tool bars and scopes are held by QPointer, which turns null if a parent widget has already
    // deleted them; deleting null does nothing.
    delete m_pTxBar.data();
    delete m_pRxBar.data();
    {
        // Taking the lock waits for an audio block in progress. With m_pModem null,
        // processRxSamples returns before it reaches the snap analyser or the spectrum analyser,
        // which are deleted next.
        std::lock_guard<std::mutex> guard(m_lock);
        delete m_pModem;
        m_pModem = nullptr;
    }
    delete m_pSnap;
    delete m_pScatter.data();
    delete m_pAnalyser;
    delete m_pSpectrumScope.data();
}

// Builds both bars and hands them over through m_pRxControls and m_pTxControls. Only the buttons
// are connected to slots; the spin boxes and the rate box are polled by timerEvent.
void PSK_KovMode::buildToolBars()
{
    m_pRxBar = new QToolBar;
    m_pRxBar->setObjectName(QStringLiteral("PSK_RxToolBar"));
    m_pRxBar->addWidget(new QLabel(QStringLiteral(" Rx: "), m_pRxBar));
    m_pRxSpin = modeui::frequencySpin(m_pRxBar, QStringLiteral("Rx audio frequency, Hz"));
    m_pRxBar->addWidget(m_pRxSpin);
    m_pRxLockButton = modeui::iconButton(m_pRxBar, m_iconUnlock, tr("Lock/Unlock Rx Frequency"));
    connect(m_pRxLockButton, &QToolButton::clicked, this, &PSK_KovMode::slotRxFrequencyLocked);
    m_pRxBar->addWidget(m_pRxLockButton);
    m_pSnapButton = modeui::iconButton(m_pRxBar, m_iconMagnetGrey, tr("Snap Frequency"));
    connect(m_pSnapButton, &QToolButton::clicked, this, &PSK_KovMode::slotSnapDefineFrequency);
    m_pRxBar->addWidget(m_pSnapButton);
    m_pRxBar->addWidget(new QLabel(QStringLiteral(" Rate:"), m_pRxBar));
    m_pRateBox = new QComboBox(m_pRxBar);
    m_pRateBox->clear();
    // Items are added in table order, so an index in the box is also an index into m_adRates;
    // timerEvent relies on that.
    for (double d : m_adRates)
        m_pRateBox->addItem(QString::number(d, 'g', 6), QVariant());
    m_pRateBox->setCurrentIndex(m_iRateIndex);
    m_pRxBar->addWidget(m_pRateBox);
    m_pRxControls = m_pRxBar;

    m_pTxBar = new QToolBar;
    m_pTxBar->setObjectName(QStringLiteral("PSK_TxToolBar"));
    m_pTxBar->addWidget(new QLabel(QStringLiteral(" Tx: "), m_pTxBar));
    m_pTxSpin = modeui::frequencySpin(m_pTxBar, QStringLiteral("Tx audio frequency, Hz"));
    m_pTxBar->addWidget(m_pTxSpin);
    m_pTxLockButton = modeui::iconButton(m_pTxBar, m_iconUnlock, tr("Lock/Unlock Tx Frequency"));
    connect(m_pTxLockButton, &QToolButton::clicked, this, &PSK_KovMode::slotTxFrequencyLocked);
    m_pTxBar->addWidget(m_pTxLockButton);
    m_pSendButton = new QToolButton;
    m_pSendButton->setObjectName(QStringLiteral("PSK_SendStop"));
    m_pSendButton->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_pSendButton->setText(tr("Send"));
    m_pSendButton->setIcon(m_iconRed);
    connect(m_pSendButton, &QToolButton::clicked, this, &PSK_KovMode::slotSendStop);
    m_pTxBar->addWidget(m_pSendButton);
    m_pTxControls = m_pTxBar;
}

// ---------------------------------------------------------------- hand-over

double PSK_KovMode::currentRate() const
{
    // The index is kept inside the table wherever it comes from.
    return m_adRates[size_t(m_iRateIndex >= 0 && m_iRateIndex < int(m_adRates.size()) ? m_iRateIndex : 0)];
}

// For callers that do not hold m_lock. Code already inside the lock must use applySettingsLocked,
// or it would block on itself.
void PSK_KovMode::applySettingsToModem()
{
    std::lock_guard<std::mutex> guard(m_lock);
    applySettingsLocked();
}

// Copies the settings into the modem's fields. It runs at construction, when transmission starts,
// after settings are loaded or accepted, and on each timer tick, so a setting changed elsewhere
// reaches the modem by the next tick at the latest.
void PSK_KovMode::applySettingsLocked()
{
    if (!m_pModem)
        return;
    const double dRate = currentRate();
    m_pModem->m_dTxSampleRate = m_dTxSampleRate;
    // With the shift enabled the modem gets the substitute audio frequency, while m_dTxFrequency
    // keeps the user's value.
    m_pModem->m_dTxFrequency = m_bShiftTxEnabled ? m_dShiftTxOptimalAudioFq : m_dTxFrequency;
    m_pModem->m_dTxSymbolRate = dRate;
    m_pModem->m_bTxInverted = m_bInverted;
    // A loaded index is not range-checked before it gets here; one outside the table leaves the
    // modem's previous preamble in place.
    if (m_iPreambleIndex >= 0 && m_iPreambleIndex < 3)
        m_pModem->m_Preamble = QByteArray(kPreambles[m_iPreambleIndex]);
    // Decibels to an amplitude factor: 0 gives 1.0 and -20 gives 0.1.
    m_pModem->m_fTxGain = float(std::pow(10.0, double(m_fTxAttenuation) * 0.05));
    m_pModem->m_dRxSampleRate = m_dRxSampleRate;
    m_pModem->m_dRxFrequency = m_dRxFrequency;
    m_pModem->m_dRxSymbolRate = dRate;
    m_pModem->m_bRxInverted = m_bInverted;
}

// Linear search for the smallest distance: 50 is 18.75 away from 31.25 but 12.5 away from 62.5, so
// index 1 wins. It returns false when the index stays the same, which spares the caller a needless
// announcement.
bool PSK_KovMode::selectNearestRateLocked(double dRate)
{
    int iBest = 0;
    for (int i = 1; i < int(m_adRates.size()); ++i)
        if (std::fabs(m_adRates[size_t(i)] - dRate) < std::fabs(m_adRates[size_t(iBest)] - dRate))
            iBest = i;
    if (iBest == m_iRateIndex)
        return false;
    m_iRateIndex = iBest;
    if (m_pModem) {
        m_pModem->m_dRxSymbolRate = m_adRates[size_t(iBest)];
        m_pModem->m_dTxSymbolRate = m_adRates[size_t(iBest)];
    }
    return true;
}

void PSK_KovMode::selectNearestRate(double dRate)
{
    bool bChanged = false;
    {
        // The inner block ends the lock before the signal goes out, since a listener may ask for
        // subModeName or bandwidth, and both take the lock.
        std::lock_guard<std::mutex> guard(m_lock);
        bChanged = selectNearestRateLocked(dRate);
    }
    if (bChanged)
        emit signalModeChanged(this);
}

// ---------------------------------------------------------------- receive

int PSK_KovMode::processRxSamples(short *pBuffer, int iCount)
{
    // Everything to be announced is collected in locals under the lock and emitted after it.
    std::vector<SRxEvent> events;
    bool bModeChanged = false;
    bool bStopCq = false;
    int r = iCount;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_iRxSampleCount += iCount;
        if (!m_pModem)
            return iCount;
        // Three seconds of samples, 24000 at 8000 Hz. Only a longer block is searched for a
        // carrier or triggers the clear-view event.
        const int iLong = int(m_dRxSampleRate * 3.0);
        if (m_bSnapCarrier && iCount > iLong && !m_bRxLocked && pBuffer) {
            // The analyser's fields are set before prepare, and the samples are loaded before
            // analyse; the queries below work on that result.
            m_pSnap->m_dSampleRate = m_dRxSampleRate;
            m_pSnap->m_dCentre = m_dRxFrequency;
            m_pSnap->m_dSymbolRate = m_adRates.front();
            m_pSnap->m_nSize = 512;
            m_pSnap->m_fThreshold = 10.0f;
            m_pSnap->prepare();
            m_pSnap->load(pBuffer, iLong);
            m_pSnap->analyse();
            if (m_pSnap->signalPresent()) {
                if (m_pSnap->estimateCarrier()) {
                    qDebug() << "Rx = " << m_dRxFrequency;
                    // Only a moved receive frequency counts as a mode change; the result for the
                    // transmit frequency is dropped.
                    bModeChanged |= moveFrequency(m_dRxFrequency, m_bRxLocked, m_pSnap->m_dCarrier, false);
                    moveFrequency(m_dTxFrequency, m_bTxLocked, m_pSnap->m_dCarrier, false);
                }
                if (m_bSnapParameters && m_pSnap->estimateRate())
                    bModeChanged |= selectNearestRateLocked(m_pSnap->m_dResultRate);
            }
        }
        // Queued ahead of the decoded characters, so the listener gets it before any text of this
        // block.
        if (iCount > iLong && m_bSnapClearView)
            events.push_back({0, 4});

        // A snap just above or a frequency command may have changed the value since the last timer
        // tick.
        m_pModem->m_dRxFrequency = m_dRxFrequency;
        // receive fills m_rxEvents through onModemChar during the call; the list is emptied before
        // and after so that no event is delivered twice.
        m_rxEvents.clear();
        if (pBuffer)
            r = m_pModem->receive(pBuffer, iCount);
        events.insert(events.end(), m_rxEvents.begin(), m_rxEvents.end());
        m_rxEvents.clear();

        if (m_pModem->m_pBaseband && m_pAnalyser) {
            const double dInternal = m_pModem->m_pReceiver->m_dInternalRate;
            // The analyser is updated only when the modem's internal rate really differs, not for
            // every block.
            if (dInternal > 0.0 && std::fabs(m_pAnalyser->m_dSampleRate - dInternal) > 1e-9) {
                m_pAnalyser->m_dSampleRate = dInternal;
                m_pAnalyser->Update();
            }
            m_pAnalyser->AnalyseComplex(m_pModem->m_pBaseband->WindowStart());
            // Tells timerEvent that there is a new spectrum to copy.
            m_bSpectrumFresh = true;
        }
        // switchTxLocked zeroes the sample count when transmission ends, so a signal stops the
        // automatic CQ only after more than two seconds of reception, 16000 samples at 8000 Hz.
        bStopCq = !m_bTxOn && m_iRxSampleCount > int(m_dRxSampleRate * 2.0)
                  && m_pModem->m_pReceiver->m_Demodulator.m_bSignalPresent;
    }
    if (bModeChanged)
        emit signalModeChanged(this);
    for (const SRxEvent &e : events)
        emit signalDataReceived(e.uData, e.uStatus);
    if (bStopCq)
        emit signalStopAutoCQ();
    return r;
}

void PSK_KovMode::onModemChar(void *user, uint8_t ch, uint8_t status)
{
    auto *pMode = static_cast<PSK_KovMode *>(user);
    if (!pMode)
        return;
    // Inside the modem's receive call, under the lock.
    const uint8_t prev = pMode->m_uPreviousChar;
    // Stored before the tests, so it also records characters that are dropped. It outlives the
    // call, so a CR LF pair split over two blocks still comes out as a single CR.
    pMode->m_uPreviousChar = ch;
    if ((ch == '\n' && prev == '\r') || (ch == '\r' && prev == '\n'))
        return;
    // The transmitter idles on NUL: the view and the log need none of them.
    if (ch == 0)
        return;
    pMode->m_rxEvents.push_back({uint32_t(ch), uint32_t(status)});
}

void PSK_KovMode::onModemSymbol(void *user, PSK_Demodulator *pDemodulator)
{
    auto *pMode = static_cast<PSK_KovMode *>(user);
    if (!pMode || !pDemodulator)
        return;
    // The timer hands them to the scatter plot in the GUI thread.
    if (pMode->m_pendingPoints.size() >= size_t(kScatterPoints))
        pMode->m_pendingPoints.erase(pMode->m_pendingPoints.begin());
    // A symbol of 1 + 0i is stored as the point (0.45, 0). When the list is full the oldest point
    // has just made room.
    pMode->m_pendingPoints.emplace_back(0.45 * double(pDemodulator->m_Symbol.real()),
                                        0.45 * double(pDemodulator->m_Symbol.imag()));
}

// ---------------------------------------------------------------- transmit

int PSK_KovMode::getTxSamples(short *pBuffer, int iCount)
{
    int r = iCount;
    bool bEnded = false;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        if (m_bTxOn && m_pModem && pBuffer) {
            r = m_pModem->transmit(pBuffer, iCount);
            // Checked after the block is produced, so the last samples still reach the sound
            // output before the state changes. The switch happens under the lock, its announcement
            // after it.
            if (m_pModem->endReached()) {
                switchTxLocked(false);
                bEnded = true;
            }
        } else if (pBuffer && iCount > 0) {
            // Silence while not transmitting; the count returned is then the full block.
            std::fill(pBuffer, pBuffer + iCount, short(0));
        }
    }
    if (bEnded)
        emitTxSwitch(false);
    return r;
}

void PSK_KovMode::onModemGetChar(void *user, uint8_t *pCh, uint8_t *pCmd)
{
    *pCh = 0;
    *pCmd = 0;
    auto *pMode = static_cast<PSK_KovMode *>(user);
    if (!pMode)
        return;
    uint32_t uCommand = 0;
    unsigned char c = 0;
    // Runs inside transmit with m_lock held, so whatever supplies the character must not call a
    // method that takes the lock.
    pMode->pullTxByte(&c, &uCommand);
    // Command 1 (end of the text) queues two phase reversals and the fade;
    // the transmit call switches off once they are out (getTxSamples).
    *pCh = c;
    *pCmd = uint8_t(uCommand & 0xFF);
}

// Only a real change from off to on prepares the modem: current settings first, then a reset
// modulator, the transmit parameters and a fresh queue. Asking for on again leaves a running
// transmission undisturbed.
void PSK_KovMode::switchTxLocked(bool bOn)
{
    if (bOn && !m_bTxOn && m_pModem) {
        applySettingsLocked();
        m_pModem->m_pModulator->reset();
        m_pModem->applyTxParameters(true);
        m_pModem->restartQueue();
    }
    if (!bOn)
        m_iRxSampleCount = 0;
    if (m_pModem)
        m_pModem->m_bTransmitting = bOn;
    // Lets the next timer tick update the Send button; no widget is touched here, since this may
    // run on the audio output thread.
    m_bChanged = true;
    m_bTxOn = bOn;
}

// ---------------------------------------------------------------- setters

double PSK_KovMode::bandwidth()
{
    // The symbol rate serves as the bandwidth, so 31.25 baud reports 31.25.
    std::lock_guard<std::mutex> guard(m_lock);
    return currentRate();
}

QString PSK_KovMode::modeName()
{
    return QStringLiteral("PSK");
}

QString PSK_KovMode::subModeName()
{
    std::lock_guard<std::mutex> guard(m_lock);
    const QString stPhase = m_iPhaseIndex >= 0 && m_iPhaseIndex < m_lstPhases.size() ? m_lstPhases.at(m_iPhaseIndex)
                                                                                     : QStringLiteral("PSK");
    // lround rounds halves away from zero, which yields the customary names: 31.25 gives PSK31,
    // 62.5 gives PSK63 and 125 gives PSK125.
    return stPhase + QString::number(std::lround(currentRate()));
}

QString PSK_KovMode::description()
{
    std::lock_guard<std::mutex> guard(m_lock);
    return QString::number(currentRate(), 'g', 6) + QStringLiteral(" Baud");
}

// ---------------------------------------------------------------- controls

void PSK_KovMode::slotOnButtonSettingsClicked()
{
    showSettingsDialog();
}

void PSK_KovMode::slotSendStop()
{
    // The button's text and icon are not changed here; refreshControls derives them from m_bTxOn.
    setTxOn(!isTxOn(), true);
}

void PSK_KovMode::slotRxFrequencyLocked()
{
    std::lock_guard<std::mutex> guard(m_lock);
    // Only the flag flips here; the timer redraws the button. While set, it also keeps
    // processRxSamples from searching for a carrier.
    m_bRxLocked = !m_bRxLocked;
    m_bChanged = true;
}

void PSK_KovMode::slotTxFrequencyLocked()
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_bTxLocked = !m_bTxLocked;
    m_bChanged = true;
}

void PSK_KovMode::slotSnapDefineFrequency()
{
    std::lock_guard<std::mutex> guard(m_lock);
    // Takes effect with the next receive block longer than three seconds, provided the receive
    // frequency is not locked.
    m_bSnapCarrier = !m_bSnapCarrier;
    m_bChanged = true;
}
