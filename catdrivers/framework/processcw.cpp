/*
 * Turns datagrams from a local keyer program into timed key and PTT signals, and sends requests
 * and echoes back to it. Bytes go from the receive socket through handleDatagram() into a queue of
 * elements; the keying thread takes them out in tick() and emits the state signals itself. In
 * WinKey mode the queue is bypassed: text leaves by signal at once, and a copy is kept until
 * setCharEcho() or tickWinKey() removes it. The clock must run and the sockets must be set up
 * before the keying thread starts, and that thread must be joined before the queue is cleared.
 */
#include "catdrivers/framework/processcw.h"

#include "catdrivers/framework/catlog.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkDatagram>
#include <QRegularExpression>
#include <QUdpSocket>
#include <QtEndian>

#include <chrono>

namespace {

const QString kAppInfo = QStringLiteral("appInfo");
const QString kProcVer = QStringLiteral("procVer");
const QString kCommand = QStringLiteral("command");
const QString kSubcommand = QStringLiteral("subcommand");
const QString kData = QStringLiteral("data");

constexpr qint64 kNsPerMs = 1000000;

// Qt's binary JSON: an 8-byte header ("qbjs", version) followed by the root
// value, whose first 32-bit little-endian field is its own size in bytes.
constexpr int kBinaryHeaderSize = 8;
// The 12 bytes are the smallest root value that handleDatagram() accepts, so with fewer than 20
// bytes left the size field is not even read.
constexpr int kBinaryMinimumSize = kBinaryHeaderSize + 12;

// The link's format is Qt 5's binary JSON, which Qt marks deprecated in
// favour of CBOR; the keyer program speaks only this one.
QT_WARNING_PUSH
QT_WARNING_DISABLE_DEPRECATED
QJsonDocument decodeBinary(const QByteArray &ba)
{
    // Validation is needed because the bytes come from a socket: a document whose inner structure
    // is broken comes back null, which the caller tests for.
    return QJsonDocument::fromBinaryData(ba, QJsonDocument::Validate);
}

QByteArray encodeBinary(const QJsonDocument &doc)
{
    return doc.toBinaryData();
}
QT_WARNING_POP

} // namespace

CProcessCW::CProcessCW(quint16 uInPort, quint16 uOutPort) : QObject(nullptr), m_uOutPort(uOutPort)
{
    m_pSocketIn = new QUdpSocket(this);
    m_pSocketIn->bind(QHostAddress(QHostAddress::LocalHost), uInPort);
    // Bound here, in the owning thread, so that the keying thread's sends
    // never have to set the socket up (and create its notifiers) itself.
    m_pSocketOut = new QUdpSocket(this);
    m_pSocketOut->bind(QHostAddress(QHostAddress::LocalHost), 0);

    // A direct connection runs the slot in the emitting thread, so "NC" and "EC" leave from the
    // keying thread without waiting for the owner's event loop.
    connect(this, &CProcessCW::getCwNext, this, &CProcessCW::sendCwNext, Qt::DirectConnection);
    connect(this, &CProcessCW::echoCw, this, &CProcessCW::sendCwEcho, Qt::DirectConnection);
    connect(m_pSocketIn, &QUdpSocket::readyRead, this, &CProcessCW::processPendingDatagrams);

    // Never restarted: deadlines and traffic times are read from both
    // threads, so the clock itself stays constant after this point.
    m_clock.start();
    // Set before the thread starts: tick() reads the clock from its first pass, and the watchdog
    // measures silence from this moment.
    m_iLastTraffic.store(m_clock.nsecsElapsed());

    // A plain thread with a 1 ms period on the steady clock: it is joined
    // on teardown, so nothing of it outlives the stop, and the operating
    // system's thread checkers see that.
    // The thread itself logs nothing: its start and end are logged here.
    m_threadKeying = std::thread([this]() { runKeying(); });
    qCDebug(lcCatDriver) << "Thread & Timer Process CW is started";
}

// Works on absolute deadlines: next grows by 1 ms from its own last value, not from the wake-up
// time, so small delays do not add up. After a wake-up 3 ms late, about three further ticks follow
// without sleeping; one 8 ms late exceeds the 5 ms limit and restarts the schedule from now.
void CProcessCW::runKeying()
{
    using Clock = std::chrono::steady_clock;
    auto next = Clock::now();
    while (!m_bStop.load()) {
        next += std::chrono::milliseconds(1);
        std::this_thread::sleep_until(next);
        // After a stall (a loaded machine), tick on from now rather than
        // catching up with a burst of ticks.
        const auto now = Clock::now();
        if (now - next > std::chrono::milliseconds(5))
            next = now;
        tick();
    }
}

CProcessCW::~CProcessCW()
{
    if (m_threadKeying.joinable()) {
        QElapsedTimer t;
        t.start();
        // Has to precede join(), as runKeying() leaves its loop only on this flag. A std::thread
        // still joinable at its destruction would terminate the process.
        m_bStop.store(true);
        qCDebug(lcCatDriver) << "Wait Thread ProcessCW is finished";
        // The thread ends at its next tick; it is never left running.
        m_threadKeying.join();
        qCDebug(lcCatDriver) << "Timer Process CW is finished";
        qCDebug(lcCatDriver) << "Thread ProcessCW is finished" << t.elapsed() << "ms";
    }
    // Locked only after the join: tick() takes the same mutex, so holding it while joining could
    // block both threads for good.
    std::unique_lock<std::mutex> lock(m_mutexQueue);
    m_listQueue.clear();
    m_iQueuedNs = 0;
    m_iQueuedBytes = 0;
    m_baWinKeyText.clear();
}

void CProcessCW::setUseWinKey(bool bUse)
{
    // Takes effect at the next tick and the next command. Elements already queued stay there while
    // the mode is on, since tick() then returns before it reaches them.
    m_bWinKey.store(bUse);
}

quint16 CProcessCW::inPort() const
{
    return m_pSocketIn->localPort();
}

qint64 CProcessCW::elementNanoseconds(const QByteArray &baValue)
{
    bool bOk = false;
    const qint64 iMs = baValue.trimmed().toLongLong(&bOk);
    if (!bOk || iMs <= 0)
        return 0;
    // The cap comes before the multiplication, so a huge value cannot overflow the product:
    // "25000" becomes 10000 ms and thus 10,000,000,000 ns.
    return qMin(iMs, kMaxElementMs) * kNsPerMs;
}

bool CProcessCW::isAcceptedSender(const QHostAddress &sender)
{
    return sender.isLoopback();
}

QByteArray CProcessCW::pendingWinKeyText() const
{
    std::unique_lock<std::mutex> lock(m_mutexQueue);
    // A copy of its own: the keying thread may clear the text meanwhile.
    return QByteArray(m_baWinKeyText.constData(), m_baWinKeyText.size());
}

void CProcessCW::processPendingDatagrams()
{
    // One readyRead may stand for several waiting datagrams, so the socket is read until it is
    // empty.
    while (m_pSocketIn->hasPendingDatagrams()) {
        const QNetworkDatagram datagram = m_pSocketIn->receiveDatagram();
        if (!datagram.isValid())
            continue;
        if (!isAcceptedSender(datagram.senderAddress())) {
            qCWarning(lcCatDriver) << "CW link: datagram from" << datagram.senderAddress().toString() << "ignored";
            continue;
        }
        handleDatagram(datagram.data());
    }
}

// Walks through documents laid end to end, using each one's own size field: a root size of 60 at
// position 0 makes a document of 68 bytes, and the next starts at 68. Documents handled before a
// broken one keep their effect.
void CProcessCW::handleDatagram(const QByteArray &baDatagram)
{
    int iPos = 0;
    while (iPos < baDatagram.size()) {
        const int iLeft = baDatagram.size() - iPos;
        if (iLeft < kBinaryMinimumSize) {
            qCWarning(lcCatDriver) << "CW link: undecodable datagram dropped";
            return;
        }
        const quint32 uRootSize = qFromLittleEndian<quint32>(baDatagram.constData() + iPos + kBinaryHeaderSize);
        // The comparison is made in 64 bits so that a size beyond the int range cannot turn
        // negative and pass; it also makes the int cast below exact.
        if (uRootSize < 12 || qint64(uRootSize) > qint64(iLeft - kBinaryHeaderSize)) {
            qCWarning(lcCatDriver) << "CW link: undecodable datagram dropped";
            return;
        }
        const int iDocSize = kBinaryHeaderSize + int(uRootSize);
        const QJsonDocument doc = decodeBinary(baDatagram.mid(iPos, iDocSize));
        if (doc.isNull()) {
            qCWarning(lcCatDriver) << "CW link: undecodable datagram dropped";
            return;
        }
        // Advanced before the checks below, or a skipped document would be read again without end.
        iPos += iDocSize;
        if (!doc.isObject())
            continue;

        const QJsonObject obj = doc.object();
        if (obj.value(kCommand).toString() != QLatin1String("CW") || !obj.contains(kSubcommand))
            continue;
        // Every CW command with a subcommand counts as traffic, even one not handled below, and so
        // puts the watchdog off.
        m_iLastTraffic.store(m_clock.nsecsElapsed());
        const QString stSub = obj.value(kSubcommand).toString();
        if (stSub == QLatin1String("CH"))
            enqueue(obj.value(kData).toString().split(QLatin1Char(';')));
        if (stSub == QLatin1String("PT")) {
            const bool b = obj.value(kData).toBool();
            // WinKey mode switches PTT at once. Otherwise it is queued, so that it takes its turn
            // behind the key elements sent before it.
            if (m_bWinKey.load()) {
                m_bPttOn.store(b);
                emit charPtt(b);
            } else {
                appendElement(CwElement {CW_PTT, b ? QByteArray("1") : QByteArray("0")});
            }
        }
        if (stSub == QLatin1String("WPM")) {
            const int iWpm = obj.value(kData).toInt(0);
            if (iWpm > 0)
                emit speedCW(iWpm);
        }
    }
}

// Outside WinKey mode "1,60;0,60;2," becomes key down for 60 ms, key up for 60 ms and a request
// for more; an item without a comma is skipped.
void CProcessCW::enqueue(const QStringList &listItems)
{
    if (m_bWinKey.load()) {
        static const QRegularExpression reEcho(QStringLiteral("^3,.+"));
        for (const QString &stItem : listItems) {
            if (!reEcho.match(stItem).hasMatch())
                continue;
            QString stText = stItem.split(QLatin1Char(',')).value(1);
            // The text is put in upper case here and in setCharEcho() alike, so that the search
            // there finds it: "3,cq" is kept as "CQ".
            stText.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
            const QByteArray baText = stText.toUpper().toLatin1();
            if (!baText.isEmpty()) {
                {
                    // Stored before charCw goes out, so that an immediate echo finds it. The lock
                    // ends with this block, because a directly connected slot calling
                    // setCharEcho() would hang on a mutex its own thread holds.
                    std::unique_lock<std::mutex> lock(m_mutexQueue);
                    m_baWinKeyText.append(baText);
                }
                emit charCw(baText);
            }
            // Just the first echo item of a command is used; later ones are ignored.
            break;
        }
        return;
    }

    for (const QString &stItem : listItems) {
        const QStringList parts = stItem.split(QLatin1Char(','));
        if (parts.size() < 2)
            continue;
        appendElement(CwElement {parts.at(0).toInt(), parts.at(1).toLatin1()});
    }
}

namespace {

// Keying time an element takes when it is played.
qint64 keyingNanoseconds(const CwElement &element)
{
    if (element.iKind == CW_KEY_UP || element.iKind == CW_KEY_DOWN)
        return CProcessCW::elementNanoseconds(element.baValue);
    return 0;
}

} // namespace

void CProcessCW::appendElement(CwElement element)
{
    // Must be computed before std::move empties the element. tick() subtracts the result of the
    // same function, which keeps the running total exact.
    const qint64 iNs = keyingNanoseconds(element);
    bool bLog = false;
    {
        std::unique_lock<std::mutex> lock(m_mutexQueue);
        // Reaching any one bound refuses the new element and leaves the queued ones alone: with
        // 29,950 ms queued, one of 60 ms is refused while one of 40 ms still fits.
        if (m_listQueue.size() >= kMaxQueuedElements || m_iQueuedNs + iNs > kMaxQueuedMs * kNsPerMs
            || m_iQueuedBytes + element.baValue.size() > kMaxQueuedBytes) {
            bLog = !m_bOverflowLogged;
            m_bOverflowLogged = true;
        } else {
            m_iQueuedNs += iNs;
            m_iQueuedBytes += element.baValue.size();
            m_listQueue.append(std::move(element));
        }
    }
    // Logged after the lock is released, so tick() need not wait for the log output.
    if (bLog)
        qCWarning(lcCatDriver) << "CW link: keying queue full, further elements dropped";
}

int CProcessCW::queuedElements() const
{
    std::unique_lock<std::mutex> lock(m_mutexQueue);
    return m_listQueue.size();
}

qint64 CProcessCW::queuedKeyingMs() const
{
    std::unique_lock<std::mutex> lock(m_mutexQueue);
    return m_iQueuedNs / kNsPerMs;
}

void CProcessCW::tick()
{
    const qint64 iNow = m_clock.nsecsElapsed();
    if (m_bWinKey.load()) {
        tickWinKey();
        checkWatchdog(iNow);
        return;
    }
    // An element of 60 ms taken at 1000 ms sets the deadline to 1060 ms, and ticks before that end
    // here.
    if (iNow < m_iDeadline)
        return;
    // The key goes up when its time is over even if nothing follows in the queue. A CW_KEY_UP
    // taken next emits false a second time, so receivers must accept repeats.
    if (m_bKeyDown) {
        m_bKeyDown = false;
        emit stateCwChanged(false);
    }

    CwElement element;
    {
        std::unique_lock<std::mutex> lock(m_mutexQueue);
        if (m_listQueue.isEmpty()) {
            m_iDeadline = 0;
            m_bOverflowLogged = false;
            // Released first because the watchdog emits signals, and a directly connected slot may
            // need this mutex.
            lock.unlock();
            checkWatchdog(iNow);
            return;
        }
        element = m_listQueue.takeFirst();
        m_iQueuedNs -= keyingNanoseconds(element);
        m_iQueuedBytes -= element.baValue.size();
    }
    // Playing counts as traffic too; otherwise a long queue sent in one go could be cut off by the
    // watchdog before its end.
    m_iLastTraffic.store(iNow);

    switch (element.iKind) {
    case CW_KEY_UP:
        m_iDeadline = iNow + elementNanoseconds(element.baValue);
        m_bKeyDown = false;
        emit stateCwChanged(false);
        break;
    case CW_KEY_DOWN:
        m_iDeadline = iNow + elementNanoseconds(element.baValue);
        m_bKeyDown = true;
        emit stateCwChanged(true);
        break;
    case CW_ASK_NEXT:
        emit getCwNext();
        break;
    case CW_ECHO:
        emit echoCw(element.baValue);
        break;
    case CW_PTT: {
        // "0", an empty value and one that is not a number release PTT; any other number turns it
        // on.
        const bool b = element.baValue.trimmed().toInt() != 0;
        m_bPttOn.store(b);
        emit statePttChanged(b);
        break;
    }
    default:
        break;
    }
}

// The pending text is what the keyer has not echoed yet. While exactly one character is left, the
// request repeats at each tick. Above 10 the text is cleared, but n keeps the old count, so that
// tick sends no request.
void CProcessCW::tickWinKey()
{
    int n = 0;
    {
        std::unique_lock<std::mutex> lock(m_mutexQueue);
        n = m_baWinKeyText.size();
        if (n > 10)
            m_baWinKeyText.clear();
    }
    if (n == 1)
        emit getCwNext();
}

// Reads and writes m_bKeyDown, which has no lock, so it may be called only from the keying thread.
void CProcessCW::checkWatchdog(qint64 iNow)
{
    if (!m_bKeyDown && !m_bPttOn.load())
        return;
    if (iNow - m_iLastTraffic.load() <= m_iWatchdogNs.load())
        return;
    qCWarning(lcCatDriver) << "CW link silent, key and PTT released";
    if (m_bKeyDown) {
        m_bKeyDown = false;
        emit stateCwChanged(false);
    }
    // Cleared so that the next tick returns at the first test instead of releasing again. The PTT
    // signal below goes out even when only the key was down.
    m_bPttOn.store(false);
    if (m_bWinKey.load())
        emit charPtt(false);
    else
        emit statePttChanged(false);
}

void CProcessCW::setCwSpeed(int iWpm)
{
    send(QStringLiteral("WPM"), iWpm);
}

// Removes the first match only: "C" echoed against "CQ CQ" leaves "Q CQ". The shrinking length is
// what tickWinKey() acts on; text that is not found changes nothing.
void CProcessCW::setCharEcho(QByteArray ch)
{
    const QByteArray baEcho = ch.toUpper();
    if (baEcho.isEmpty())
        return;
    std::unique_lock<std::mutex> lock(m_mutexQueue);
    const int iAt = m_baWinKeyText.indexOf(baEcho);
    if (iAt >= 0)
        m_baWinKeyText.remove(iAt, baEcho.size());
}

void CProcessCW::getCwSpeed()
{
    send(QStringLiteral("GWPM"), QString());
}

void CProcessCW::sendCwNext()
{
    send(QStringLiteral("NC"), QString());
}

void CProcessCW::sendCwEcho(QByteArray send)
{
    // The parameter hides the method of the same name, hence the explicit this.
    this->send(QStringLiteral("EC"), QString::fromLatin1(send));
}

void CProcessCW::send(const QString &stSubcommand, const QJsonValue &data)
{
    const QJsonObject obj {
        {kAppInfo, QStringLiteral("Kova4")}, {kProcVer, 1}, {kCommand, QStringLiteral("CW")},
        {kSubcommand, stSubcommand},         {kData, data},
    };
    const QByteArray ba = encodeBinary(QJsonDocument(obj));
    // Needed because the keying thread sends here while setCwSpeed() may be sending from another
    // thread. The write's result is not used, so a failed send goes unnoticed.
    std::lock_guard<std::mutex> lock(m_mutexSend);
    m_pSocketOut->writeDatagram(ba, QHostAddress(QHostAddress::LocalHost), m_uOutPort);
}
