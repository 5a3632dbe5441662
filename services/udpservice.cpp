#include "services/udpservice.h"

#include "app/hub/managerslotsignal.h"

#include <QNetworkDatagram>

CUdpService::CUdpService(QObject *parent, const QString &stHostAddress, quint16 iPort, CManagerSlotSignal *pHub)
    : QObject(parent), m_stHostAddress(stHostAddress), m_iPort(iPort)
{
    connect(&m_socket, &QUdpSocket::readyRead, this, &CUdpService::slotReadyRead);
    if (pHub)
        connect(this, &CUdpService::signalSaveQSO, pHub, &CManagerSlotSignal::slotSaveQSO);
}

CUdpService::~CUdpService()
{
    close();
}

void CUdpService::close()
{
    m_socket.close();
}

void CUdpService::setHostAddress(const QString &stHostAddress)
{
    m_stHostAddress = stHostAddress;
}

void CUdpService::setPort(quint16 iPort)
{
    m_iPort = iPort;
}

bool CUdpService::reBind()
{
    close();
    QHostAddress address;
    if (!address.setAddress(m_stHostAddress))
        return false;
    return m_socket.bind(address, m_iPort, QAbstractSocket::ShareAddress);
}

bool CUdpService::isBound() const
{
    return m_socket.state() == QAbstractSocket::BoundState;
}

quint16 CUdpService::boundPort() const
{
    return m_socket.localPort();
}

void CUdpService::slotReadyRead()
{
    // Every pending datagram is taken off the socket, so none piles up.
    while (m_socket.hasPendingDatagrams()) {
        m_socket.receiveDatagram();
        ++m_iReceived;
    }
}
