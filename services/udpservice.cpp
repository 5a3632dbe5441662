/*
 * Takes datagrams from the receiver's queue, sorts them into log records and sample streams, and
 * passes both on by signal; it also frames and sends outgoing data. Nothing is received until
 * reBind has succeeded. From then on slotUdpReciverReady drains the queue in slices and
 * handleDatagram tests the sender before the content. Accepted records gather in m_lPending until
 * flushRecords sends them on, while refusals are counted and go through logRefusal, which limits
 * the lines written.
 */
#include "services/udpservice.h"

#include "app/hub/managerslotsignal.h"
#include "config/settings.h"
#include "services/udprecordcheck.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QRegularExpression>
#include <QTimer>
#include <QVector>
#include <QtEndian>

#include <cstring>

Q_LOGGING_CATEGORY(lcUdpService, "kova.services.udp")

namespace {

const char kAdifMarker[] = "<STATION_CALLSIGN:";
const char kStreamMarker[] = "<DATA_STREAM>";
// Must equal the length of kStreamMarker, since the samples are read from this offset.
constexpr int kStreamHeader = 13;
// Datagrams taken from the receive queue at a time, and the time after which
// a slice ends and the rest waits for the next turn of the event loop.
constexpr int kTakeAtOnce = 25;
constexpr qint64 kSliceNs = 8 * 1000 * 1000;
constexpr qint64 kRefusalMinuteMs = 60 * 1000;

} // namespace

CUdpService::CUdpService(QObject *parent, const QString &stHostAddress, quint16 iPort, CManagerSlotSignal *pHub)
    : QObject(parent), m_iPort(iPort), m_sendSocket(this)
{
    setHostAddress(stHostAddress);
    // Queued, so the slot runs from this object's event loop and not inside the receiver's emit.
    connect(&m_receiver, &CUdpReceiver::signalArrived, this, &CUdpService::slotUdpReciverReady, Qt::QueuedConnection);
    if (pHub)
        connect(this, &CUdpService::signalSaveQSO, pHub, &CManagerSlotSignal::slotSaveQSO);
}

CUdpService::~CUdpService()
{
    qCInfo(lcUdpService) << "CUdpService::~CUdpService()";
    closeReceiver();
}

QString CUdpService::allowedPeersKey()
{
    return QStringLiteral("UdpService/allowedPeers");
}

void CUdpService::closeReceiver()
{
    m_receiver.close();
}

void CUdpService::setHostAddress(const QString &stHostAddress)
{
    m_stHostAddress = stHostAddress;
    // Text that is no address leaves a null address, which reBind tests before it binds.
    if (!m_address.setAddress(stHostAddress))
        m_address.clear();
}

void CUdpService::setPort(quint16 iPort)
{
    m_iPort = iPort;
}

bool CUdpService::reBind()
{
    closeReceiver();
    m_lAllowedPeers = Settings().value(allowedPeersKey()).toStringList();
    // The list of peers may have changed, so senders still refused are logged once more.
    m_foreignSenders.clear();
    if (m_address.isNull())
        return false;
    if (!m_receiver.bind(m_address, m_iPort))
        return false;
    qCInfo(lcUdpService).noquote() << "receiving on" << m_address.toString() << m_receiver.boundPort()
                                   << "with a receive buffer of" << m_receiver.receiveBufferSize() << "bytes (asked"
                                   << CUdpReceiver::kReceiveBuffer << ")";
    return true;
}

bool CUdpService::isBound() const
{
    return m_receiver.isBound();
}

quint16 CUdpService::boundPort() const
{
    return m_receiver.boundPort();
}

int CUdpService::droppedCount() const
{
    // Adds two separate counts: datagrams refused here, and those the receive queue had no room
    // for.
    return m_iDropped + m_receiver.droppedCount();
}

int CUdpService::receiveBufferSize() const
{
    return m_receiver.receiveBufferSize();
}

bool CUdpService::udpSenderAllowed(const QHostAddress &sender, const QStringList &lAllowedPeers)
{
    if (sender.isLoopback())
        return true;
    for (const QString &stPeer : lAllowedPeers) {
        const QString stEntry = stPeer.trimmed();
        if (stEntry.contains(QLatin1Char('/'))) {
            const auto subnet = QHostAddress::parseSubnet(stEntry);
            // parseSubnet gives -1 for text it cannot read; such an entry matches nobody and the
            // search goes on.
            if (subnet.second >= 0 && sender.isInSubnet(subnet))
                return true;
            continue;
        }
        const QHostAddress peer(stEntry);
        // The conversion lets a listed IPv4 address match a sender reported in its IPv6-mapped
        // form. The null test skips entries that are no address.
        if (!peer.isNull() && peer.isEqual(sender, QHostAddress::ConvertV4MappedToIPv4))
            return true;
    }
    return false;
}

qint64 CUdpService::sendData(const QByteArray &data, int iKind)
{
    if (data.isEmpty())
        return 0;
    QByteArray datagram("KV2");
    datagram.append(char(1));
    if (iKind == 0) {
        // An odd last byte is left out and samples beyond the cap are not sent: 5 bytes give 2
        // samples and a datagram of 4 + 8 = 12 bytes, while 20000 bytes give 8192 samples and
        // 32772 bytes.
        const int iSamples = qMin(data.size() / 2, kMaxSamples);
        datagram.resize(4 + iSamples * 4);
        const uchar *pIn = reinterpret_cast<const uchar *>(data.constData());
        uchar *pOut = reinterpret_cast<uchar *>(datagram.data()) + 4;
        for (int i = 0; i < iSamples; ++i) {
            // The value is not scaled: the sample 16384 goes out as 16384.0.
            const float fSample = float(qFromLittleEndian<qint16>(pIn + 2 * i));
            quint32 uBits = 0;
            // Copies the bit pattern of the float, so that the next line can write it in
            // little-endian order on any host.
            std::memcpy(&uBits, &fSample, sizeof uBits);
            qToLittleEndian<quint32>(uBits, pOut + 4 * i);
        }
    } else if (iKind == 1) {
        datagram.append(data);
    }
    return m_sendSocket.writeDatagram(datagram, m_address, m_iPort);
}

void CUdpService::slotUdpReciverReady()
{
    // A slice of the queue; the rest waits for the next turn, so that the
    // events that came meanwhile (input, paints) are not held up by a burst.
    QElapsedTimer slice;
    slice.start();
    bool bMore = false;
    do {
        std::deque<CUdpReceiver::Datagram> taken = m_receiver.take(kTakeAtOnce);
        // A full take suggests that more is waiting. If exactly kTakeAtOnce were queued, the next
        // take comes back empty and ends the loop.
        bMore = int(taken.size()) == kTakeAtOnce;
        for (const CUdpReceiver::Datagram &datagram : taken) {
            ++m_iReceived;
            handleDatagram(datagram.data, datagram.sender);
        }
    } while (bMore && slice.nsecsElapsed() < kSliceNs);
    // Sends on what is left below a full batch, so no accepted record waits for a later datagram.
    flushRecords();
    noteQueueDrops();
    if (bMore)
        QTimer::singleShot(0, this, &CUdpService::slotUdpReciverReady);
}

void CUdpService::flushRecords()
{
    if (m_lPending.isEmpty())
        return;
    QList<QsoData> lRecords;
    // The list is emptied before the emit, so a receiver that leads back here cannot send the same
    // records twice.
    lRecords.swap(m_lPending);
    emit signalSaveQSO(this, lRecords);
}

void CUdpService::noteQueueDrops()
{
    const int iDrops = m_receiver.droppedCount();
    if (iDrops == m_iQueueDropsSeen)
        return;
    // The receiver's count only grows in total, so the news is the difference: 40 seen and 52 now
    // logs a run of 12.
    const int iNew = iDrops - m_iQueueDropsSeen;
    m_iQueueDropsSeen = iDrops;
    logRefusal(QStringLiteral("a run of %1 datagrams").arg(iNew),
               QStringLiteral("the receive queue was full (%1 datagrams or %2 MiB wait at most)")
                   .arg(CUdpReceiver::kMaxQueued)
                   .arg(CUdpReceiver::kMaxQueuedBytes / (1024 * 1024)));
}

void CUdpService::handleDatagram(const QByteArray &datagram, const QHostAddress &sender)
{
    if (!udpSenderAllowed(sender, m_lAllowedPeers)) {
        ++m_iDropped;
        const QString stSender = sender.toString();
        if (!m_foreignSenders.contains(stSender)) {
            m_foreignSenders.insert(stSender);
            qCWarning(lcUdpService).noquote()
                << "datagrams from" << stSender << "are dropped: not a local sender and not listed in"
                << allowedPeersKey();
        }
        return;
    }
    const int iZero = datagram.indexOf('\0');
    // This lenient decoding only serves to recognise a record and to name its call in the log;
    // checkUdpRecord decodes the raw bytes again, strictly.
    const QString stText = QString::fromUtf8(datagram.constData(), iZero < 0 ? datagram.size() : iZero);
    if (stText.contains(QLatin1String(kAdifMarker), Qt::CaseInsensitive)) {
        SUdpRecordCheck check = checkUdpRecord(datagram, QDateTime::currentDateTimeUtc());
        if (!check.stProblem.isEmpty()) {
            ++m_iDropped;
            const QString stCall = QsoData::adifTagValue(stText, QStringLiteral("CALL")).left(16);
            logRefusal(
                QStringLiteral("a datagram of %1 bytes").arg(datagram.size()),
                QStringLiteral("a QSO record%1 refused: %2")
                    .arg(stCall.isEmpty() ? QString() : QStringLiteral(" of \"%1\"").arg(stCall), check.stProblem));
            return;
        }
        m_lPending.append(check.qso);
        // Sends a full batch at once, so 250 records accepted in one slice go on as 100, 100 and
        // 50.
        if (m_lPending.size() >= kBatch)
            flushRecords();
        return;
    }
    if (datagram.startsWith(kStreamMarker)) {
        // Cannot be negative, as the marker alone fills the header. 1037 bytes give 512 samples,
        // and an odd last byte is ignored.
        const int iSamples = (datagram.size() - kStreamHeader) / 2;
        // An aligned copy: the samples sit at an odd offset of the datagram.
        QVector<short> samples(iSamples);
        for (int i = 0; i < iSamples; ++i)
            samples[i] = qFromLittleEndian<qint16>(datagram.constData() + kStreamHeader + 2 * i);
        emit signalAddRxSamplesUDP(this, samples.constData(), uint(iSamples));
        return;
    }
    drop(datagram, QStringLiteral("neither an ADIF record nor a sample stream"));
}

void CUdpService::drop(const QByteArray &datagram, const QString &stWhy)
{
    ++m_iDropped;
    logRefusal(QStringLiteral("a datagram of %1 bytes").arg(datagram.size()), stWhy);
}

void CUdpService::logRefusal(const QString &stWhat, const QString &stReason)
{
    const qint64 iNow = QDateTime::currentMSecsSinceEpoch();
    // The minute starts with a refusal, not with the clock's minute; -1 means none has started.
    // Counts left from the old minute are told before the new one begins.
    if (m_iRefusalMinuteStart < 0 || iNow - m_iRefusalMinuteStart >= kRefusalMinuteMs) {
        summariseRefusals();
        m_iRefusalMinuteStart = iNow;
        m_iRefusalLines = 0;
    }
    if (m_iRefusalLines < kRefusalLinesPerMinute) {
        ++m_iRefusalLines;
        qCInfo(lcUdpService).noquote() << stWhat << "is dropped:" << stReason;
        return;
    }
    // The reason without its details (quoted values, numbers) is the key.
    static const QRegularExpression reQuoted(QStringLiteral("\"[^\"]*\"")), reNumber(QStringLiteral("[0-9]+"));
    // Folds refusals of one sort together: 'DXCC "1234" does not decode' becomes 'DXCC "..." does
    // not decode'. Quoted values go first, so their content cannot split the count.
    const QString stKey =
        QString(stReason).replace(reQuoted, QStringLiteral("\"...\"")).replace(reNumber, QStringLiteral("#"));
    // Only the first untold refusal starts the timer, so this test must precede the count below.
    // At 45 s into the minute it is set to 15000 ms.
    if (m_mapRefusalsUntold.isEmpty())
        QTimer::singleShot(int(kRefusalMinuteMs - (iNow - m_iRefusalMinuteStart)), this,
                           &CUdpService::summariseRefusals);
    ++m_mapRefusalsUntold[stKey];
}

void CUdpService::summariseRefusals()
{
    // The timer may find the map already emptied by logRefusal at the start of a new minute.
    if (m_mapRefusalsUntold.isEmpty())
        return;
    int iTotal = 0;
    QStringList lParts;
    for (auto it = m_mapRefusalsUntold.cbegin(); it != m_mapRefusalsUntold.cend(); ++it) {
        iTotal += it.value();
        lParts << QStringLiteral("%1 (%2)").arg(it.key()).arg(it.value());
    }
    m_mapRefusalsUntold.clear();
    qCInfo(lcUdpService).noquote() << iTotal << "more dropped in the last minute, not logged one by one:"
                                   << lParts.join(QStringLiteral("; "));
}
