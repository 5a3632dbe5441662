#include "services/udpservice.h"

#include "app/hub/managerslotsignal.h"
#include "config/settings.h"

#include <QLoggingCategory>
#include <QNetworkDatagram>
#include <QVector>
#include <QtEndian>

#include <cstring>

Q_LOGGING_CATEGORY(lcUdpService, "kova.services.udp")

namespace {

const char kAdifMarker[] = "<STATION_CALLSIGN:";
const char kStreamMarker[] = "<DATA_STREAM>";
constexpr int kStreamHeader = 13;

} // namespace

CUdpService::CUdpService(QObject *parent, const QString &stHostAddress, quint16 iPort, CManagerSlotSignal *pHub)
    : QObject(parent), m_iPort(iPort), m_receiveSocket(this), m_sendSocket(this)
{
    setHostAddress(stHostAddress);
    connect(&m_receiveSocket, &QUdpSocket::readyRead, this, &CUdpService::slotUdpReciverReady);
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
    m_receiveSocket.close();
}

void CUdpService::setHostAddress(const QString &stHostAddress)
{
    m_stHostAddress = stHostAddress;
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
    m_foreignSenders.clear();
    if (m_address.isNull())
        return false;
    return m_receiveSocket.bind(m_address, m_iPort, QAbstractSocket::ShareAddress);
}

bool CUdpService::isBound() const
{
    return m_receiveSocket.state() == QAbstractSocket::BoundState;
}

quint16 CUdpService::boundPort() const
{
    return m_receiveSocket.localPort();
}

bool CUdpService::udpSenderAllowed(const QHostAddress &sender, const QStringList &lAllowedPeers)
{
    if (sender.isLoopback())
        return true;
    for (const QString &stPeer : lAllowedPeers) {
        const QString stEntry = stPeer.trimmed();
        if (stEntry.contains(QLatin1Char('/'))) {
            const auto subnet = QHostAddress::parseSubnet(stEntry);
            if (subnet.second >= 0 && sender.isInSubnet(subnet))
                return true;
            continue;
        }
        const QHostAddress peer(stEntry);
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
        const int iSamples = qMin(data.size() / 2, kMaxSamples);
        datagram.resize(4 + iSamples * 4);
        const uchar *pIn = reinterpret_cast<const uchar *>(data.constData());
        uchar *pOut = reinterpret_cast<uchar *>(datagram.data()) + 4;
        for (int i = 0; i < iSamples; ++i) {
            const float fSample = float(qFromLittleEndian<qint16>(pIn + 2 * i));
            quint32 uBits = 0;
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
    // Every pending datagram now: one that waited for the next arrival
    // would reach the log only when another program sent again.
    while (m_receiveSocket.hasPendingDatagrams()) {
        const QNetworkDatagram datagram = m_receiveSocket.receiveDatagram();
        ++m_iReceived;
        handleDatagram(datagram.data(), datagram.senderAddress());
    }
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
    const QString stText = QString::fromUtf8(datagram.constData(), iZero < 0 ? datagram.size() : iZero);
    if (stText.contains(QLatin1String(kAdifMarker), Qt::CaseInsensitive)) {
        QsoData qso;
        if (!qso.fromAdif(stText)) {
            drop(datagram, "an ADIF record the log cannot take");
            return;
        }
        emit signalSaveQSO(this, {qso});
        return;
    }
    if (datagram.startsWith(kStreamMarker)) {
        const int iSamples = (datagram.size() - kStreamHeader) / 2;
        // An aligned copy: the samples sit at an odd offset of the datagram.
        QVector<short> samples(iSamples);
        for (int i = 0; i < iSamples; ++i)
            samples[i] = qFromLittleEndian<qint16>(datagram.constData() + kStreamHeader + 2 * i);
        emit signalAddRxSamplesUDP(this, samples.constData(), uint(iSamples));
        return;
    }
    drop(datagram, "neither an ADIF record nor a sample stream");
}

void CUdpService::drop(const QByteArray &datagram, const char *pszWhy)
{
    ++m_iDropped;
    qCInfo(lcUdpService).noquote() << "a datagram of" << datagram.size() << "bytes is dropped:" << pszWhy;
}
