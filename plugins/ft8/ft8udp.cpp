#include "plugins/ft8/ft8udp.h"

#include "plugins/ft8/core/ft8context.h"
#include "plugins/ft8/ft8kovmode.h"
#include "plugins/weaksignal/engine/ft8clock.h"

#include <QDataStream>
#include <QDateTime>
#include <QHostAddress>
#include <QTime>
#include <QUdpSocket>

#include <algorithm>
#include <cmath>

namespace FT8V2_Udp {

namespace {

constexpr int kStreamVersion = 15;

QDataStream &text(QDataStream &out, const QString &value)
{
    const QByteArray bytes = value.toLatin1();
    out << quint32(bytes.size());
    out.writeRawData(bytes.constData(), bytes.size());
    return out;
}

void header(QDataStream &out, qint32 type)
{
    out.setVersion(kStreamVersion);
    out << qint32(0) << qint32(2) << type;
    text(out, QStringLiteral("Kova-4"));
}

} // namespace

quint16 Port()
{
    bool ok = false;
    const int port = qEnvironmentVariableIntValue("KOVA_FT8_UDP_PORT", &ok);
    return ok && port > 0 && port <= 65535 ? quint16(port) : kDefaultPort;
}

QByteArray StatusDatagram(const Status &s)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    header(out, kStatusType);
    out << quint64(std::max(0LL, std::llround(s.DialFrequencyKHz)));
    text(out, QStringLiteral("FT8"));
    text(out, s.HisCall);
    text(out, s.ReportReceived);
    text(out, QStringLiteral("FT8"));
    out << s.TxEnabled << s.Transmitting << true;
    out << qint32(s.RxAudioFrequency) << qint32(s.TxAudioFrequency);
    text(out, s.MyCall);
    text(out, s.MyGrid);
    text(out, s.HisGrid);
    out << false;
    text(out, QStringLiteral("FT8"));
    out << false;
    return bytes;
}

quint32 DecodeSlotStartMs(qint64 nowUtcMs)
{
    // The decode arrives within the slot after the one it was sent in.
    const QTime t = QDateTime::fromMSecsSinceEpoch(nowUtcMs - 10000, Qt::UTC).time();
    QTime s(t.hour(), t.minute(), t.second());
    if (t.msec() > 500)
        s = s.addSecs(1);
    s = s.addSecs(-(s.second() % 15));
    return quint32(s.msecsSinceStartOfDay());
}

QByteArray DecodeDatagram(qint64 nowUtcMs, const QString &message, double snr, double frequency)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    header(out, kDecodeType);
    out << true;
    out << QTime::fromMSecsSinceStartOfDay(int(DecodeSlotStartMs(nowUtcMs)));
    out << qint32(snr);
    // The time offset: a single-precision zero, written as a double.
    out << 0.0f;
    out << quint32(std::max(0.0, frequency));
    text(out, QStringLiteral("~"));
    text(out, message);
    out << false << false;
    return bytes;
}

} // namespace FT8V2_Udp

void FT8V2_KovMode::SendUDPStatus()
{
    if (!UdpSocket)
        return;
    FT8V2_Udp::Status s;
    s.DialFrequencyKHz = DialFrequency;
    s.HisCall = HisCall;
    s.ReportReceived = ReportReceived;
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
    UdpSocket->writeDatagram(FT8V2_Udp::DecodeDatagram(FT8V2_Clock::Now(), message, snr, frequency),
                             QHostAddress(QHostAddress::LocalHost), FT8V2_Udp::Port());
}
