/*
 * Connects the RTTY engine to the program: it keeps the user's choices as indices into value
 * tables, builds the tool bars and scopes, and passes audio through the modem. Settings travel
 * from the indices into the modem's parameter blocks in applyParametersLocked. Received audio goes
 * through processRxSamples, which turns the modem's text into events, and transmit audio comes
 * from getTxSamples, during which the modem calls back into characterSource for text. m_lock
 * guards the state shared by the audio and user interface sides. Signals raised by the audio calls
 * are sent after the lock is released, because a directly connected slot may call back into a
 * method that takes it.
 */
#include "plugins/rtty/rttykovmode.h"

#include "platform/userprompt.h"
#include "plugins/dsp/dsparray.h"
#include "plugins/modeui/modecontrols.h"
#include "plugins/rtty/rttyscopes.h"
#include "plugins/rtty/rttysettingsdialog.h"

#include <QComboBox>
#include <QLabel>
#include <QMainWindow>
#include <QSpinBox>
#include <QStatusBar>
#include <QTimerEvent>
#include <QToolBar>
#include <QToolButton>

#include <cmath>

// Q_INIT_RESOURCE must stand outside any namespace.
static void registerTeleprintResources()
{
    // Naming the resource here makes the linker keep it when it is built into a static library.
    Q_INIT_RESOURCE(teleprint);
}

namespace {

// Hold-off factor of the decoder by decoder type.
constexpr float kHoldOffFactors[] = {2.5f, 2.0f, 1.5f, 1.0f};

// Six significant digits without locale: 45.45 stays "45.45" and 50 becomes "50", a form that
// setParameter can read back.
QString number(double d)
{
    return QString::number(d, 'g', 6);
}

// Row i of the box shows table entry i, so a row number can serve directly as a table index.
QComboBox *numberBox(QWidget *pParent, const std::vector<double> &values, int index)
{
    auto *pBox = new QComboBox(pParent);
    for (double d : values)
        pBox->addItem(number(d));
    pBox->setCurrentIndex(index);
    return pBox;
}

} // namespace

RTTY_KovMode::RTTY_KovMode(QObject *pHost) : CLockedKovMode(pHost)
{
    static std::once_flag s_resources;
    // The resources are registered once per process, however many mode objects are created.
    std::call_once(s_resources, &registerTeleprintResources);

    setObjectName(QStringLiteral("RTTY"));
    m_bTxOn = false;
    // Null when the host is not a widget; the scopes may then have no window to lie over.
    m_pHostWindow = qobject_cast<QWidget *>(pHost);

    // The order of these tables matters. Selections are stored as indices, and the fallbacks in
    // applyParametersLocked (1, 2 and 1 for rate, shift and stop bits) mean 33.33 baud, 170 Hz and
    // 1.5 only in this order.
    m_adRates = {22.5, 33.33, 45.45, 50, 75, 100, 150, 200, 300};
    m_adShifts = {85, 100, 170, 450, 850};
    // The code, parity and filter indices go to the modem as they are, so each entry must stand at
    // the value the modem uses: "odd" at 1 and "even" at 2, for example. The decoder list runs
    // parallel to kHoldOffFactors.
    m_lstCodes =
        QStringList {QStringLiteral("5 bit Baudot"), QStringLiteral("7 bit ASCII"), QStringLiteral("8 bit ASCII")};
    m_adStopBits = {1, 1.5, 2};
    m_lstParities = QStringList {QStringLiteral("none"), QStringLiteral("odd"), QStringLiteral("even")};
    m_lstShapings =
        QStringList {QStringLiteral("None"), QStringLiteral("Amplitude shaping"), QStringLiteral("Frequency shaping")};
    m_lstDemodulators =
        QStringList {QStringLiteral("Frequency detector"), QStringLiteral("Filter based"), QStringLiteral("Combined")};
    m_lstFilters = QStringList {QStringLiteral("Sinc"), QStringLiteral("Gaussian"), QStringLiteral("Raised Cos")};
    m_lstDecoders = QStringList {QStringLiteral("Robust"), QStringLiteral("Modest"), QStringLiteral("Precise"),
                                 QStringLiteral("Pure")};
    m_dTxFrequency = 1000.0;
    m_dRxFrequency = 1000.0;

    m_pModem = new RTTY_Modem;
    m_pModem->setCharacterSource(&RTTY_KovMode::characterSource, this);
    // Called without the lock because the object is still under construction. The modem must exist
    // by now, or the call returns without doing anything.
    applyParametersLocked();
    // Before any hand-over the transmit carrier is the transmit frequency.
    m_pModem->m_Tx.dCarrier = m_dTxFrequency;
    m_pModem->applyTxParameters(true);
    m_pModem->applyRxParameters(true);

    m_pSnap = new RTTY_SnapAnalyser;
    m_iconRed = QIcon(QStringLiteral(":/res/16x16/bullet_ball_red.png"));
    m_iconGrey = QIcon(QStringLiteral(":/res/16x16/bullet_ball_grey.png"));
    m_iconGreen = QIcon(QStringLiteral(":/res/16x16/bullet_ball_green.png"));
    m_iconLock = QIcon(QStringLiteral(":/res/16x16/lock.png"));
    m_iconUnlock = QIcon(QStringLiteral(":/res/16x16/unlock.png"));
    m_iconMagnetGrey = QIcon(QStringLiteral(":/res/32x32/magnet_grey.png"));
    m_iconMagnetPink = QIcon(QStringLiteral(":/res/32x32/magnet_pink.png"));
    // Comes after the icons and the value tables, since the buttons and boxes are filled from
    // them.
    buildToolBars();

    QWidget *pScopeParent = modeui::scopeParent(m_pHostWindow);
    m_pEyeScope = new RTTY_Scope(pScopeParent);
    m_pEyeScope->move(100, 10);
    m_pAnalyser = new SpectrumAnalyser;
    m_pAnalyser->m_nSize = kSpectrumSize;
    m_pAnalyser->m_nWindowType = 9;
    m_pAnalyser->m_bMirror = true;
    m_pAnalyser->m_fRise = 0.2f;
    m_pAnalyser->m_fFall = 0.2f;
    m_pAnalyser->Update();
    m_pSpectrumScope = new RTTY_SpectrumScope(pScopeParent);
    m_pSpectrumScope->move(100, 10);
    if (!pScopeParent) {
        // Without a window to lie over they would become windows of their own.
        m_pEyeScope->hide();
        m_pSpectrumScope->hide();
    }

    m_bShowEye = true;
    m_bShowSpectrum = true;
    m_bPickOutMessage = false;
    // Ten ticks a second; a coarse timer may drift by a few percent, which is enough for display
    // work.
    m_iTimer = startTimer(100, Qt::CoarseTimer);
    m_bChanged = true;
}

RTTY_KovMode::~RTTY_KovMode()
{
    if (m_iTimer)
        killTimer(m_iTimer);
    // The pointers are null if a parent window has already deleted its children, and deleting null
    // does nothing.
    delete m_pTxBar.data();
    delete m_pRxBar.data();
    {
        // Waits for an audio call in progress, then leaves the pointer null. A later call finds no
        // modem and returns before it touches the snap analyser or the spectrum analyser, which is
        // why those are deleted after this block.
        std::lock_guard<std::mutex> guard(m_lock);
        delete m_pModem;
        m_pModem = nullptr;
    }
    delete m_pSnap;
    delete m_pEyeScope.data();
    delete m_pAnalyser;
    delete m_pSpectrumScope.data();
}

void RTTY_KovMode::buildToolBars()
{
    m_pRxBar = new QToolBar;
    // QMainWindow saves and restores tool bar positions by object name, so a renamed bar loses its
    // stored place.
    m_pRxBar->setObjectName(QStringLiteral("RTTY_RxToolBar"));
    m_pRxBar->addWidget(new QLabel(QStringLiteral(" Rx: "), m_pRxBar));
    m_pRxSpin = modeui::frequencySpin(m_pRxBar, QStringLiteral("Rx audio frequency, Hz"));
    m_pRxBar->addWidget(m_pRxSpin);
    m_pRxLockButton = modeui::iconButton(m_pRxBar, m_iconUnlock, tr("Lock/Unlock Rx Frequency"));
    connect(m_pRxLockButton, &QToolButton::clicked, this, &RTTY_KovMode::slotOnToolButtonRxLockClicked);
    m_pRxBar->addWidget(m_pRxLockButton);
    m_pSnapButton = modeui::iconButton(m_pRxBar, m_iconMagnetGrey, tr("Snap Frequency"));
    connect(m_pSnapButton, &QToolButton::clicked, this, &RTTY_KovMode::slotOnToolButtonSnapClicked);
    m_pRxBar->addWidget(m_pSnapButton);
    m_pRateLabel = new QLabel(QStringLiteral(" Rate:"), m_pRxBar);
    m_pRxBar->addWidget(m_pRateLabel);
    m_pRateBox = numberBox(m_pRxBar, m_adRates, m_iRateIndex);
    m_pRxBar->addWidget(m_pRateBox);
    m_pShiftLabel = new QLabel(QStringLiteral(" Shift:"), m_pRxBar);
    m_pRxBar->addWidget(m_pShiftLabel);
    m_pShiftBox = numberBox(m_pRxBar, m_adShifts, m_iShiftIndex);
    m_pRxBar->addWidget(m_pShiftBox);
    // Labels, boxes and buttons are children of the bar and go with it when the destructor deletes
    // it.
    m_pRxControls = m_pRxBar;

    m_pTxBar = new QToolBar;
    m_pTxBar->setObjectName(QStringLiteral("RTTY_TxToolBar"));
    m_pTxBar->addWidget(new QLabel(QStringLiteral(" Tx: "), m_pTxBar));
    m_pTxSpin = modeui::frequencySpin(m_pTxBar, QStringLiteral("Tx audio frequency, Hz"));
    m_pTxBar->addWidget(m_pTxSpin);
    m_pTxLockButton = modeui::iconButton(m_pTxBar, m_iconUnlock, tr("Lock/Unlock Tx Frequency"));
    connect(m_pTxLockButton, &QToolButton::clicked, this, &RTTY_KovMode::slotOnToolButtonTxLockClicked);
    m_pTxBar->addWidget(m_pTxLockButton);
    m_pSendButton = new QToolButton(m_pTxBar);
    m_pSendButton->setObjectName(QStringLiteral("RTTY_SendStop"));
    m_pSendButton->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_pSendButton->setText(tr("Send"));
    m_pSendButton->setIcon(m_iconRed);
    connect(m_pSendButton, &QToolButton::clicked, this, &RTTY_KovMode::slotSendStop);
    m_pTxBar->addWidget(m_pSendButton);
    m_pTxControls = m_pTxBar;
}

// Returns the index if it lies in the table, else the fallback, else 0: index 7 in a table of 5
// with fallback 2 gives 2. The table must not be empty, as 0 would then be outside it too.
int RTTY_KovMode::tableIndex(int iIndex, int n, int iFallback)
{
    if (iIndex >= 0 && iIndex < n)
        return iIndex;
    return (iFallback >= 0 && iFallback < n) ? iFallback : 0;
}

// ---------------------------------------------------------------- hand-over

void RTTY_KovMode::applyParameters()
{
    // The mutex is not recursive, so code that already holds it must call applyParametersLocked
    // directly.
    std::lock_guard<std::mutex> guard(m_lock);
    applyParametersLocked();
}

void RTTY_KovMode::applyParametersLocked()
{
    // The caller holds m_lock, except in the constructor. Most values only go into the modem's
    // parameter blocks; the squelch, the hold-off factor and the bias correction mode are written
    // straight into the working objects.
    if (!m_pModem)
        return;
    // Indices are kept inside their tables wherever they come from; these
    // guard the reads all the same.
    const double dBaud = m_adRates[size_t(tableIndex(m_iRateIndex, int(m_adRates.size()), 1))];
    const double dShift = m_adShifts[size_t(tableIndex(m_iShiftIndex, int(m_adShifts.size()), 2))];
    const double dStop = m_adStopBits[size_t(tableIndex(m_iStopIndex, int(m_adStopBits.size()), 1))];
    RTTY_Modem::TxParameters &tx = m_pModem->m_Tx;
    tx.dSampleRate = m_dTxSampleRate;
    // While the transmit shift is enabled, its optimal audio frequency replaces the one the user
    // chose.
    tx.dCarrier = m_bShiftTxEnabled ? m_dShiftTxOptimalAudioFq : m_dTxFrequency;
    tx.dBaudRate = dBaud;
    tx.dShift = dShift;
    tx.bReverse = m_bInverted;
    // Decibels to a linear factor: 0 gives 1.0, and -6 gives about 0.5.
    tx.fAmplitude = float(std::pow(10.0, 0.05 * double(m_fTxAttenuation)));
    tx.nCodeType = m_iCodeIndex;
    tx.dStopBits = dStop;
    tx.nParity = m_iParityIndex;
    tx.bUnshiftOnSpace = m_bTxUnshiftOnSpace;

    RTTY_Modem::RxParameters &rx = m_pModem->m_Rx;
    rx.dSampleRate = m_dRxSampleRate;
    rx.dCarrier = m_dRxFrequency;
    rx.dBaudRate = dBaud;
    rx.dShift = dShift;
    rx.bReverse = m_bInverted;
    rx.nCodeType = m_iCodeIndex;
    rx.dStopBits = dStop;
    rx.nParity = m_iParityIndex;
    // Action 2 makes the receiver invert the weakest bit on a parity error instead of dropping the
    // character.
    rx.nParityAction = 2;
    rx.bUnshiftOnSpace = m_bRxUnshiftOnSpace;
    rx.nDemodulator = m_iDemodulatorIndex;
    rx.nFilterType = m_iFilterIndex;

    m_pModem->m_fSquelchDb = m_fRxThreshold;
    // An index outside the table leaves the decoder's present factor in place.
    if (m_iDecoderIndex >= 0 && m_iDecoderIndex < int(std::size(kHoldOffFactors)))
        m_pModem->m_pReceiver->m_Decoder.m_fHoldOffFactor = kHoldOffFactors[m_iDecoderIndex];
    m_pModem->m_pReceiver->m_nAtcMode = m_iAtcMode;
    m_fStopCqLevel = m_fRxThreshold * m_fThresholdMult;
}

// ---------------------------------------------------------------- receive

int RTTY_KovMode::processRxSamples(short *pBuffer, int iCount)
{
    // Events are gathered under the lock and sent at the end, in the order they were queued.
    std::vector<SRxEvent> events;
    bool bModeChanged = false;
    bool bStopCq = false;
    int r = iCount;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        if (!m_pModem)
            return iCount;
        m_iRxSampleCount += iCount;
        // Three seconds of audio, 36000 samples at 12000 Hz. A snap needs a single call with more
        // than that, which also guarantees that Load finds iLong samples in the buffer.
        const int iLong = int(3.0 * m_dRxSampleRate);
        if (m_bSnapCarrier && iCount > iLong && !m_bRxLocked && pBuffer) {
            const double dShift = m_adShifts[size_t(tableIndex(m_iShiftIndex, int(m_adShifts.size()), 2))];
            const double dBaud = m_adRates[size_t(tableIndex(m_iRateIndex, int(m_adRates.size()), 1))];
            m_pSnap->m_dSampleRate = m_dRxSampleRate;
            m_pSnap->m_dCarrier = m_dRxFrequency;
            m_pSnap->m_dShift = dShift;
            m_pSnap->m_dBaud = dBaud;
            m_pSnap->m_nSize = 4096;
            // Must follow the field assignments, because the bin width and the buffers are worked
            // out from them.
            m_pSnap->SetParameters();
            m_pSnap->Load(pBuffer, iLong);
            m_pSnap->ComputeSpectrum();
            // Without a find both frequencies stay put. Otherwise the receive and the transmit
            // frequency are each offered the new carrier along with their own lock flag.
            if (m_pSnap->FindSignal()) {
                const double dCarrier = m_pSnap->m_dResultCarrier;
                m_dRxFrequency = dCarrier;
                bModeChanged |= moveFrequency(m_dRxFrequency, m_bRxLocked, dCarrier, false);
                moveFrequency(m_dTxFrequency, m_bTxLocked, dCarrier, false);
            }
        }
        // Queued before the decoded text, so that listeners get this status ahead of the
        // characters from the same audio.
        if (iCount > iLong && m_bSnapClearView)
            events.push_back({0, 4});

        // Written on each call, so a newly tuned or snapped frequency reaches the modem without a
        // full parameter hand-over.
        m_pModem->m_Rx.dCarrier = m_dRxFrequency;
        r = m_pModem->processRx(pBuffer, iCount);

        // Squelch markers become spacing that sets a message apart: a beginning gives one space
        // and an end three, each followed by an event with data 0. That event carries status 1 or
        // 2 only while m_bPickOutMessage is set.
        for (const QChar qc : qAsConst(m_pModem->m_OutputText)) {
            uint32_t c = qc.unicode();
            uint32_t uMarker = 0;
            if (c == 2 && m_pModem->m_bSignalBegins) {
                events.push_back({32, 0});
                c = 0;
                uMarker = 1;
            } else if (c == 3 && m_pModem->m_bSignalEnds) {
                for (int i = 0; i < 3; ++i)
                    events.push_back({32, 0});
                c = 0;
                uMarker = 2;
            }
            events.push_back({c, m_bPickOutMessage ? uMarker : 0});
        }

        // The sample count restarts when transmission ends, so automatic CQ can be stopped only
        // after two seconds of fresh audio, and then only by a signal above the level set with the
        // squelch.
        bStopCq = !m_bTxOn && m_iRxSampleCount > int(2.0 * m_dRxSampleRate) && m_pModem->m_fPrevSnrDb > m_fStopCqLevel;

        // The eye trace: the decoder's copy of the last framed character.
        const RTTY_Decoder &dec = m_pModem->m_pReceiver->m_Decoder;
        m_pendingColour = m_pModem->m_bAboveThreshold ? QColor(0, 255, 0, 64) : QColor(180, 180, 180, 64);
        const float fNominal =
            float((dec.m_nBitsPerCharacter + 1) * dec.m_nSamplesPerBit) + float(dec.m_nSamplesPerBit) * dec.m_fStopBits;
        // Start bit, data and parity bits and stop part in samples: 5 bits, 16 samples per bit and
        // 1.5 stop bits give 6 * 16 + 24 = 120. The size of the copy limits it, so the trace never
        // reads past the end.
        const size_t n = std::min(size_t(std::max(0, int(fNominal))), dec.m_afCharacterCopy.size());
        // Drops the oldest trace once kTraces are waiting, which bounds the list if nobody
        // collects them.
        if (m_pendingTraces.size() >= size_t(RTTY_Scope::kTraces))
            m_pendingTraces.erase(m_pendingTraces.begin());
        m_pendingTraces.emplace_back(dec.m_afCharacterCopy.begin(), dec.m_afCharacterCopy.begin() + long(n));

        if (m_pModem->m_pHistory && m_pModem->m_pHistory->m_nLength >= kSpectrumSize) {
            const double d = m_pModem->m_pReceiver->m_dWorkingRate;
            // The working rate depends on baud rate and shift; the analyser is set up again only
            // when that rate has really changed.
            if (d > 0.0 && std::fabs(m_pAnalyser->m_dSampleRate - d) > 1e-9) {
                m_pAnalyser->m_dSampleRate = d;
                m_pAnalyser->Update();
            }
            m_pAnalyser->AnalyseComplex(m_pModem->m_pHistory->m_pWindow);
            m_bSpectrumFresh = true;
        }
        // Cleared once the text has been turned into events, so that the next call does not
        // deliver it again.
        m_pModem->m_OutputText.clear();
    }
    if (bModeChanged)
        emit signalModeChanged(this);
    for (const SRxEvent &e : events)
        emit signalDataReceived(e.uData, e.uStatus);
    if (bStopCq)
        emit signalStopAutoCQ();
    return r;
}

// ---------------------------------------------------------------- transmit

int RTTY_KovMode::getTxSamples(short *pBuffer, int iCount)
{
    int r = iCount;
    bool bEnded = false;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        if (m_bTxOn && m_pModem) {
            // characterSource sets this flag if the text ends during fillTx. It is copied to a
            // local under the lock, and the switch-off is announced after the lock is released.
            m_bTxEndedInCall = false;
            r = m_pModem->fillTx(pBuffer, iCount);
            bEnded = m_bTxEndedInCall;
            m_bTxEndedInCall = false;
        } else if (pBuffer && iCount > 0) {
            // Outside a transmission the buffer is filled with silence, so the sound output never
            // plays what was left in it.
            std::fill(pBuffer, pBuffer + iCount, short(0));
        }
    }
    if (bEnded)
        emitTxSwitch(false);
    return r;
}

void RTTY_KovMode::characterSource(void *user, unsigned char *ch, unsigned char *cmd)
{
    *ch = 0;
    *cmd = 0;
    // Runs inside fillTx with m_lock already held by getTxSamples, so nothing called from here may
    // take the lock again.
    auto *pMode = static_cast<RTTY_KovMode *>(user);
    // Nothing more is pulled once the text source ended the transmission.
    if (!pMode || !pMode->m_bTxOn)
        return;
    uint32_t uCommand = 0;
    unsigned char c = 0;
    pMode->pullTxByte(&c, &uCommand);
    *ch = c;
    // Command 1 ends the transmission. The byte that came with it is still handed on, while later
    // requests return 0 at the check above.
    if (uCommand == 1) {
        // Inside the modem's transmit call, under the lock: the signals follow
        // once the call has let go of it.
        pMode->switchTxLocked(false);
        pMode->m_bTxEndedInCall = true;
    }
    *cmd = static_cast<unsigned char>(uCommand & 0xFF);
}

// The caller holds m_lock. No signal is sent from here; that is left to the caller once the lock
// is free.
void RTTY_KovMode::switchTxLocked(bool bOn)
{
    // Only a real change from off to on prepares the transmitter: current settings go into the
    // block, codec and oscillator phase start afresh, old samples are cleared and the parameters
    // are then applied.
    if (bOn && !m_bTxOn && m_pModem) {
        applyParametersLocked();
        m_pModem->m_pTransmitter->Reset();
        m_pModem->m_pTransmitter->ClearBuffer();
        m_pModem->applyTxParameters(false);
    }
    if (!bOn)
        m_iRxSampleCount = 0;
    // Both flags must change together: the mode's flag lets getTxSamples call the modem, and the
    // modem's own flag lets fillTx produce more than zeros.
    if (m_pModem)
        m_pModem->m_bTxOn = bOn;
    m_bTxOn = bOn;
    m_bChanged = true;
}

// ---------------------------------------------------------------- setters

double RTTY_KovMode::bandwidth()
{
    // The tone spacing is reported as the bandwidth, in Hz.
    return m_adShifts[size_t(tableIndex(m_iShiftIndex, int(m_adShifts.size()), 2))];
}

QString RTTY_KovMode::modeName()
{
    return QStringLiteral("RTTY");
}

QString RTTY_KovMode::description()
{
    const double dBaud = m_adRates[size_t(tableIndex(m_iRateIndex, int(m_adRates.size()), 1))];
    // Gives, for example, "45.45 Baud 170 Hz".
    return number(dBaud) + QStringLiteral(" Baud ") + number(bandwidth()) + QStringLiteral(" Hz");
}

// Picks the table entry nearest to the given number, so "60" selects 50 baud, 10 away against 15
// for 75. Text that is not a number and other kinds of parameter are ignored.
void RTTY_KovMode::setParameter(QString stValue, int iKind)
{
    if (iKind != KovModeParam::BaudRate && iKind != KovModeParam::Shift)
        return;
    bool bOk = false;
    const double d = stValue.trimmed().toDouble(&bOk);
    if (!bOk)
        return;
    const std::vector<double> &table = iKind == KovModeParam::BaudRate ? m_adRates : m_adShifts;
    int iBest = 0;
    for (int i = 1; i < int(table.size()); ++i) {
        // The strict comparison keeps the earlier entry on a tie: 62.5 selects 50, not 75.
        if (std::fabs(table[size_t(i)] - d) < std::fabs(table[size_t(iBest)] - d))
            iBest = i;
    }
    {
        std::lock_guard<std::mutex> guard(m_lock);
        int &iIndex = iKind == KovModeParam::BaudRate ? m_iRateIndex : m_iShiftIndex;
        // An unchanged choice returns here, so no mode change is signalled.
        if (iBest == iIndex)
            return;
        iIndex = iBest;
        if (m_pModem) {
            if (iKind == KovModeParam::BaudRate)
                m_pModem->m_Rx.dBaudRate = m_pModem->m_Tx.dBaudRate = table[size_t(iBest)];
            else
                m_pModem->m_Rx.dShift = m_pModem->m_Tx.dShift = table[size_t(iBest)];
        }
    }
    // Sent after the inner block has released the lock.
    emit signalModeChanged(this);
}

// ---------------------------------------------------------------- tool bars

void RTTY_KovMode::slotOnButtonSettingsClicked()
{
    showSettingsDialog();
}

void RTTY_KovMode::slotSendStop()
{
    // One button serves both ways: it asks for the opposite of the present transmit state.
    setTxOn(!isTxOn(), true);
}

void RTTY_KovMode::slotOnToolButtonRxLockClicked()
{
    // The receive audio call reads this flag under the same lock while it decides whether to snap.
    std::lock_guard<std::mutex> guard(m_lock);
    m_bRxLocked = !m_bRxLocked;
}

void RTTY_KovMode::slotOnToolButtonTxLockClicked()
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_bTxLocked = !m_bTxLocked;
}

void RTTY_KovMode::slotOnToolButtonSnapClicked()
{
    // Toggles whether long receive calls search for the carrier; it does not start a search
    // itself.
    std::lock_guard<std::mutex> guard(m_lock);
    m_bSnapCarrier = !m_bSnapCarrier;
}
