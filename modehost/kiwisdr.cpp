/*
 * Turns the audio stream of a KiwiSDR receiver into sample blocks for the AudioIn that owns the
 * client. connectServer() opens the socket, onConnected() sends the start-up commands, and
 * onBinaryMessageReceived() passes decoded samples through appendSample() to pushBlock(), which
 * writes them to the owner's shared segment. Alongside, slotKiwiTimer() judges the link from
 * m_bDataReceived and m_iTicks and moves the state through setState(). A failed state (-1) lasts
 * until connectServer() or onConnected() sets state 1 again; nothing here reconnects by itself.
 */
#include "modehost/kiwisdr.h"

#include "modehost/audioin.h"
#include "modehost/modehostlog.h"

#include <QDateTime>
#include <QSharedMemory>
#include <QTimer>
#include <QWebSocket>
#include <QtEndian>

#include <cstring>

namespace {

// The tick counts below are multiples of this interval, so changing it shifts all three time
// limits.
constexpr int kTimerMs = 100;
// Ticks without a binary message before a connection counts as failed.
constexpr int kConnectTicks = 40;
// Ticks between keep-alives while messages flow.
constexpr int kKeepAliveTicks = 50;
// Ticks after a keep-alive within which a message must arrive.
constexpr int kAnswerTicks = 21;
constexpr int kHeaderBytes = 10;

// One set for all clients, read when a client is built and when an error is shown. A client built
// before installHooks() never gets its created call.
KiwiSdrHooks g_hooks;

// The start-up sequence. Null entries are made from the client's settings:
// the compression switch and the pass band with the frequency.
enum class StartupEntry { Text, Compression, Modulation };
struct SStartupMessage
{
    StartupEntry kind;
    const char *pszText;
};
// Sent from top to bottom. The Modulation entry follows the fixed "mod=am" commands, so the
// client's own tuning is the one left standing. The last entry sets agc=1 and manGain=60 whatever
// m_bAgc and m_iManualGain hold; those two reach the server only through setGain().
constexpr SStartupMessage kStartup[] = {
    {StartupEntry::Text, "SET auth t=kiwi p="},
    {StartupEntry::Text, "SET AR OK in=12000 out=48000"},
    {StartupEntry::Text, "SERVER DE CLIENT openwebrx.js SND"},
    {StartupEntry::Text, "SET debug_v=0"},
    {StartupEntry::Text, "SET squelch=0 max=0"},
    {StartupEntry::Text, "SET autonotch=0"},
    {StartupEntry::Text, "SET genattn=0"},
    {StartupEntry::Compression, nullptr},
    {StartupEntry::Text, "SET gen=0 mix=-1"},
    {StartupEntry::Text, "SET mod=am low_cut=-4000 high_cut=4000 freq=1000"},
    {StartupEntry::Text, "SET mod=am low_cut=-4000 high_cut=4000 freq=1000"},
    {StartupEntry::Text, "SET agc=0 hang=0 thresh=0 slope=0 decay=0 manGain=0"},
    {StartupEntry::Text, "SET agc=1 hang=0 thresh=0 slope=0 decay=0 manGain=50"},
    {StartupEntry::Text, "SET agc=1 hang=0 thresh=-100 slope=6 decay=1000 manGain=50"},
    {StartupEntry::Text, "SET GET_USERS"},
    {StartupEntry::Text, "SET GET_CONFIG"},
    {StartupEntry::Text, "SET STATS_UPD ch=0"},
    {StartupEntry::Text, "SET dbgAudioStart=1"},
    {StartupEntry::Text, "SET dbgAudioStart=2"},
    {StartupEntry::Text, "SET dbgAudioStart=3 aor=48000"},
    {StartupEntry::Modulation, nullptr},
    {StartupEntry::Text, "SET dbgAudioStart=4"},
    {StartupEntry::Text, "SET ident_user="},
    {StartupEntry::Text, "SET need_status=1"},
    {StartupEntry::Text, "SET agc=1 hang=0 thresh=-100 slope=6 decay=1000 manGain=60"},
};

QString compressionCommand(bool bOn)
{
    return bOn ? QStringLiteral("SET compression=1") : QStringLiteral("SET compression=0");
}

// Takes the frequency as text because the callers format it differently: "%g" at start-up,
// "%12.3f" in setModulation().
QString modulationCommand(const QString &stName, int iLow, int iHigh, const QString &stFrequency)
{
    return QStringLiteral("SET mod=%1 low_cut=%2 high_cut=%3 freq=%4")
        .arg(stName)
        .arg(iLow)
        .arg(iHigh)
        .arg(stFrequency);
}

} // namespace

void CKiwiSDR::installHooks(const KiwiSdrHooks &hooks)
{
    g_hooks = hooks;
}

void CKiwiSDR::clearHooks()
{
    g_hooks = KiwiSdrHooks();
}

CKiwiSDR::CKiwiSDR(AudioIn *owner) : QObject(owner), m_pOwner(owner)
{
    // Created without a parent, so the destructor has to delete it.
    m_pSocket = new QWebSocket(QString(), QWebSocketProtocol::Version13, nullptr);
    m_pSocket->setMaxAllowedIncomingFrameSize(kMaxFrameBytes);
    m_pSocket->setMaxAllowedIncomingMessageSize(kMaxMessageBytes);
    m_pTimer = new QTimer(this);
    m_pTimer->setInterval(kTimerMs);
    connect(m_pSocket, &QWebSocket::connected, this, &CKiwiSDR::onConnected);
    connect(m_pSocket, &QWebSocket::disconnected, this, &CKiwiSDR::closed);
    connect(m_pSocket, QOverload<QAbstractSocket::SocketError>::of(&QWebSocket::error), this,
            &CKiwiSDR::slotWebSockErrror);
    connect(m_pTimer, &QTimer::timeout, this, &CKiwiSDR::slotKiwiTimer);
    m_adpcm.reset();
    // Comes last so that the hook receives a client whose socket, timer and connections are ready.
    if (g_hooks.created)
        g_hooks.created(this);
}

CKiwiSDR::~CKiwiSDR()
{
    disconnectServer();
    if (m_pSocket) {
        if (m_pSocket->isValid())
            m_pSocket->close(QWebSocketProtocol::CloseCodeNormal);
        // Cut before the delete, so that nothing the socket emits while going down reaches a slot
        // of a half-destroyed client.
        disconnect(m_pSocket, nullptr, this, nullptr);
        delete m_pSocket;
        m_pSocket = nullptr;
    }
    m_iStatus = 0;
}

QUrl CKiwiSDR::serverUrl(quint32 uUtcSeconds) const
{
    return QUrl(QStringLiteral("ws://") + m_stHost + QLatin1Char(':') + m_stPort + QLatin1Char('/')
                + QString::number(uUtcSeconds) + QStringLiteral("/SND"));
}

QStringList CKiwiSDR::startupMessages() const
{
    QStringList messages;
    for (const SStartupMessage &entry : kStartup) {
        switch (entry.kind) {
        case StartupEntry::Text:
            messages << QString::fromLatin1(entry.pszText);
            break;
        case StartupEntry::Compression:
            messages << compressionCommand(m_bCompression);
            break;
        case StartupEntry::Modulation:
            // "%g" drops trailing zeros: the default settings give "SET mod=usb low_cut=300
            // high_cut=2700 freq=14070".
            messages << modulationCommand(m_stModeName, m_iLowCut, m_iHighCut, QString::asprintf("%g", m_dFrequency));
            break;
        }
    }
    return messages;
}

// Restarts the tick count only on a real change, so each time limit runs from entry into the
// state. The setState(1) in onConnected() therefore does not extend the wait begun by
// connectServer() if the state is still 1.
void CKiwiSDR::setState(int iState)
{
    if (iState == m_iState)
        return;
    m_iTicks = 0;
    emit signalKiwiDeviceState(this, iState);
    m_iState = iState;
}

void CKiwiSDR::send(const QString &stCommand)
{
    if (m_pSocket)
        m_pSocket->sendBinaryMessage(stCommand.toLatin1());
}

void CKiwiSDR::flush()
{
    if (m_pSocket)
        m_pSocket->flush();
}

void CKiwiSDR::connectServer()
{
    if (!m_pSocket) {
        m_iStatus = kNoSocket;
        return;
    }
    if (!m_bStopped)
        disconnectServer();
    setState(1);
    m_bDataReceived = false;
    m_bStopped = false;
    m_pTimer->start();
    if (m_pSocket->isValid())
        m_pSocket->close(QWebSocketProtocol::CloseCodeNormal, QString());
    const quint32 uNow = quint32(QDateTime::currentDateTimeUtc().toSecsSinceEpoch());
    m_pSocket->open(serverUrl(uNow));
    // Zero means only that the open was requested; the outcome arrives later in onConnected() or
    // slotWebSockErrror().
    m_iStatus = 0;
}

void CKiwiSDR::disconnectServer()
{
    // Emitted before the state is touched, so the owner learns which state the client was stopped
    // in. A second call while m_bStopped is set emits nothing.
    if (!m_bStopped && m_pOwner)
        emit m_pOwner->signalKiwiSDRStoped(m_iState);
    m_bDataReceived = false;
    m_bStopped = true;
    // A failure (-1) is left standing; only 1 and 2 fall back to idle.
    if (m_iState > 0)
        setState(0);
    m_pTimer->stop();
    if (m_pSocket && m_pSocket->isValid())
        m_pSocket->close(QWebSocketProtocol::CloseCodeNormal, QString());
    m_iStatus = 0;
}

void CKiwiSDR::onConnected()
{
    setState(1);
    m_bDataReceived = false;
    m_adpcm.reset();
    // Without this, a second connection on the same socket would deliver each message twice and
    // double the audio. The stored handles are used because a blanket disconnect would also remove
    // the constructor's connections.
    for (const QMetaObject::Connection &c : qAsConst(m_lConnected))
        disconnect(c);
    m_lConnected.clear();
    m_lConnected << connect(m_pSocket, &QWebSocket::textMessageReceived, this, &CKiwiSDR::onMessageReceived)
                 << connect(m_pSocket, &QWebSocket::binaryMessageReceived, this, &CKiwiSDR::onBinaryMessageReceived)
                 << connect(m_pSocket, &QWebSocket::textFrameReceived, this, &CKiwiSDR::onTextFrameReceived)
                 << connect(m_pSocket, &QWebSocket::binaryFrameReceived, this, &CKiwiSDR::onBinaryFrameReceived)
                 << connect(m_pSocket, QOverload<QAbstractSocket::SocketError>::of(&QWebSocket::error), this,
                            &CKiwiSDR::onError);
    for (const QString &stMessage : startupMessages())
        send(stMessage);
    flush();
    // Drops a partial block left by the previous connection, so old and new audio never share a
    // block.
    m_iBlockFill = 0;
    m_pTimer->setInterval(kTimerMs);
    m_pTimer->start();
}

// Runs for closes from either end. An ordinary close by the server leaves the state alone;
// clearing m_bDataReceived lets slotKiwiTimer() report the failure once its limit is reached.
void CKiwiSDR::closed()
{
    // The socket closed itself on a frame or message over its limits: the
    // link has failed, and the operator is told why.
    if (m_pSocket && m_pSocket->closeCode() == QWebSocketProtocol::CloseCodeTooMuchData && !m_bStopped) {
        setState(-1);
        const QString stText = tr("KiwiSDR server sent too much data: closed (%1)").arg(m_pSocket->closeReason());
        qCWarning(lcModeHost).noquote() << "CKiwiSDR:" << stText;
        if (g_hooks.showStatus)
            g_hooks.showStatus(stText, 3000);
    }
    m_bDataReceived = false;
    m_bStopped = false;
    for (const QMetaObject::Connection &c : qAsConst(m_lConnected))
        disconnect(c);
    m_lConnected.clear();
}

void CKiwiSDR::slotWebSockErrror(QAbstractSocket::SocketError)
{
    setState(-1);
    const QString stText = m_pSocket ? m_pSocket->errorString() : QString();
    qCWarning(lcModeHost).noquote() << "CKiwiSDR:" << stText;
    if (g_hooks.showStatus)
        g_hooks.showStatus(stText, 3000);
    m_bDataReceived = false;
}

// While connected, the same socket error also reaches slotWebSockErrror(), which was connected
// first. The state is then normally -1 already, and setState() emits nothing more.
void CKiwiSDR::onError(QAbstractSocket::SocketError)
{
    setState(-1);
    m_bDataReceived = false;
}

// Text is ignored and does not set m_bDataReceived, so text alone cannot keep the link alive.
void CKiwiSDR::onMessageReceived(QString) {}

void CKiwiSDR::onTextFrameReceived(QString, bool) {}

// Whole messages are decoded in onBinaryMessageReceived(); decoding their frames here as well
// would duplicate the audio.
void CKiwiSDR::onBinaryFrameReceived(QByteArray, bool) {}

void CKiwiSDR::onBinaryMessageReceived(QByteArray message)
{
    // Every binary message is a sign of life, whatever it holds.
    m_bDataReceived = true;
    if (message.size() < kHeaderBytes || !message.startsWith("SND"))
        return;
    const bool bAdpcm = message.at(3) != 0;
    // A 522-byte message has 512 payload bytes: 1024 ADPCM samples (8 blocks) or 256 PCM samples
    // (2 blocks). Bytes beyond kMaxPayload are dropped.
    const int iPayload = std::min(int(message.size()) - kHeaderBytes, kMaxPayload);
    const auto *p = reinterpret_cast<const uchar *>(message.constData()) + kHeaderBytes;
    if (bAdpcm) {
        for (int i = 0; i < iPayload; ++i) {
            appendSample(m_adpcm.decode(p[i] & 0x0f));
            appendSample(m_adpcm.decode(p[i] >> 4));
        }
    } else {
        // The bound i + 1 leaves out an odd last byte instead of reading past the payload.
        for (int i = 0; i + 1 < iPayload; i += 2)
            appendSample(qFromBigEndian<qint16>(p + i));
    }
}

// Samples short of a full block wait for the next message. The fill returns to 0 even when
// pushBlock() gives up, so the index stays within 0 to 127 and a refused block is lost, not
// retried.
void CKiwiSDR::appendSample(qint16 sample)
{
    m_aBlock[m_iBlockFill++] = sample;
    if (m_iBlockFill == kBlockSamples) {
        pushBlock();
        m_iBlockFill = 0;
    }
}

void CKiwiSDR::pushBlock()
{
    if (!m_pSocket) {
        m_iStatus = kNoSocket;
        return;
    }
    if (!m_pOwner || !m_pOwner->isOpened()) {
        m_iStatus = 2;
        return;
    }
    const int iBytes = kBlockSamples * AudioIn::bytesPerSample(m_pOwner->sampleFormat());
    // Held to the end of the function, so signalAudioInputReady is emitted under it. A slot called
    // directly must not lock this mutex again, as std::mutex is not recursive.
    std::lock_guard<std::mutex> lock(*m_pOwner->mutex());
    QSharedMemory *segment = m_pOwner->segment();
    // A segment that is gone or busy costs this block.
    if (!segment->isAttached() || iBytes > m_pOwner->blockBytes() || !segment->lock()) {
        m_iStatus = 2;
        return;
    }
    auto *dst = static_cast<qint16 *>(segment->data());
    for (int i = 0; i < kBlockSamples; ++i)
        qToLittleEndian<qint16>(m_aBlock[i], dst + i);
    segment->unlock();
    emit m_pOwner->signalAudioInputReady(iBytes);
    m_iStatus = 0;
}

// m_bDataReceived is cleared only after a keep-alive, not on every tick. If the server answers one
// and then falls silent, the next goes out at tick 50 and the failure shows 21 ticks later, about
// 7.1 s in all.
void CKiwiSDR::slotKiwiTimer()
{
    ++m_iTicks;
    if (m_iTicks >= kKeepAliveTicks && m_bDataReceived) {
        m_iTicks = 0;
        send(QStringLiteral("SET keepalive"));
        flush();
        m_bDataReceived = false;
        return;
    }
    switch (m_iState) {
    case 0:
        break;
    case 1:
        if (m_bDataReceived)
            setState(2);
        else if (m_iTicks >= kConnectTicks)
            setState(-1);
        break;
    case 2:
        if (!m_bDataReceived && m_iTicks >= kAnswerTicks)
            setState(-1);
        break;
    default:
        setState(-1);
        break;
    }
}

// The sideband set by setSideband() picks "lsb" or "usb", not stModeName, and replaces the stored
// name. For LSB the pass band is mirrored: 300 to 2700 is sent as -2700 to -300, while the members
// keep the positive values, so repeated calls do not flip it. The shift is in Hz: 1500 with 14070
// kHz sends 14071.500, and m_dFrequency stays unshifted.
void CKiwiSDR::setModulation(const QString &stModeName, int iLowCut, int iHighCut, double dFrequencyKHz,
                             bool bCompression)
{
    m_bCompression = bCompression;
    m_stModeName = stModeName;
    m_iLowCut = iLowCut;
    m_iHighCut = iHighCut;
    m_dFrequency = dFrequencyKHz;
    const QString stFrequency = QString::asprintf("%12.3f", m_dShift / 1000.0 + m_dFrequency);
    const bool bLower = m_subMode == CAT_SUBMODE_LSB;
    const QString stName = bLower ? QStringLiteral("lsb") : QStringLiteral("usb");
    const int iLow = bLower ? -m_iHighCut : m_iLowCut;
    const int iHigh = bLower ? -m_iLowCut : m_iHighCut;
    m_stModeName = stName;
    send(modulationCommand(stName, iLow, iHigh, stFrequency));
    send(compressionCommand(m_bCompression));
    flush();
}

// Only asks the server to switch. Decoding follows the flag byte in each message, so audio sent
// before the switch is still decoded in its own format.
void CKiwiSDR::setCompression(bool bCompression)
{
    m_bCompression = bCompression;
    send(compressionCommand(bCompression));
    flush();
}

// Call after the start-up sequence, whose closing agc command would otherwise override these
// values.
void CKiwiSDR::setGain()
{
    send(QStringLiteral("SET agc=%1 hang=0 thresh=-100 slope=6 decay=1000 manGain=%2")
             .arg(m_bAgc ? 1 : 0)
             .arg(m_iManualGain));
    flush();
}
