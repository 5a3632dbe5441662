/*
 * Sends the mode's state and single decodes as UDP datagrams to the local host, on the port
 * FT8V2_Udp::Port() returns; without a socket both methods return having sent nothing.
 */
#include "plugins/ft8/ft8udp.h"

#include "plugins/ft8/core/ft8context.h"
#include "plugins/ft8/ft8kovmode.h"
#include "plugins/weaksignal/engine/ft8clock.h"

#include <QHostAddress>
#include <QUdpSocket>

void FT8V2_KovMode::SendUDPStatus()
{
    if (!UdpSocket)
        return;
    FT8V2_Udp::Status s;
    s.DialFrequencyKHz = DialFrequency;
    s.HisCall = HisCall;
    s.ReportReceived = ReportReceived;
    // With no transceiver the two flags keep the defaults of Status, and the rest of the datagram
    // still goes out.
    if (Transceiver) {
        s.TxEnabled = Transceiver->TxEnabled.load();
        s.Transmitting = Transceiver->Transmitting.load();
    }
    s.RxAudioFrequency = m_dRxFrequency;
    s.TxAudioFrequency = m_dTxFrequency;
    s.MyCall = MyCall;
    s.MyGrid = MyGrid;
    s.HisGrid = HisGrid;
    const QByteArray datagram = FT8V2_Udp::StatusDatagram(s);
    qCDebug(lcFt8) << "SendUDPStatus...";
    UdpSocket->writeDatagram(datagram, QHostAddress(QHostAddress::LocalHost), FT8V2_Udp::Port());
    qCDebug(lcFt8) << "SendUDPStatus.Done.";
}

void FT8V2_KovMode::SendUDPDecode(const QString &message, double snr, double frequency)
{
    if (!UdpSocket)
        return;
    // The time stamp is the moment of this call.
    UdpSocket->writeDatagram(FT8V2_Udp::DecodeDatagram(FT8V2_Clock::Now(), message, snr, frequency),
                             QHostAddress(QHostAddress::LocalHost), FT8V2_Udp::Port());
}
