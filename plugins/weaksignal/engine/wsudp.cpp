/*
 * Serialises status and decode reports into byte arrays; sending them is left to the caller. Each
 * datagram begins with header, which also sets the stream version for the fields after it. The
 * fields carry no names, so a reader finds them by position, and their order and types must not
 * change.
 */
#include "plugins/weaksignal/engine/wsudp.h"

#include <QDataStream>
#include <QDateTime>
#include <QTime>

#include <algorithm>
#include <cmath>

namespace FT8V2_Udp {

namespace {

constexpr int kStreamVersion = 15;

QDataStream &text(QDataStream &out, const QString &value)
{
    // Written raw after an explicit length, because QDataStream's own QString form is UTF-16.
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
    // Text that is not a number, 0 and anything above 65535 all fall back to the default.
    return ok && port > 0 && port <= 65535 ? quint16(port) : kDefaultPort;
}

QByteArray StatusDatagram(const Status &s)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    header(out, kStatusType);
    // Whole kHz: 14074.4 is sent as 14074. A negative value becomes 0, as it would wrap to a huge
    // unsigned number.
    out << quint64(std::max(0LL, std::llround(s.DialFrequencyKHz)));
    text(out, s.Mode);
    text(out, s.HisCall);
    text(out, s.ReportReceived);
    text(out, s.Mode);
    out << s.TxEnabled << s.Transmitting << true;
    out << qint32(s.RxAudioFrequency) << qint32(s.TxAudioFrequency);
    text(out, s.MyCall);
    text(out, s.MyGrid);
    text(out, s.HisGrid);
    out << false;
    text(out, s.Mode);
    out << false;
    return bytes;
}

quint32 DecodeSlotStartMs(qint64 nowUtcMs)
{
    // The decode arrives within the slot after the one it was sent in.
    const QTime t = QDateTime::fromMSecsSinceEpoch(nowUtcMs - 10000, Qt::UTC).time();
    QTime s(t.hour(), t.minute(), t.second());
    // Rounds to the nearest second before the slot is sought: a decode at 12:00:24.600 goes back
    // to 12:00:14.600, becomes 12:00:15 and keeps that slot; without this it would fall into
    // 12:00:00. QTime wraps at midnight, so 23:59:59.600 gives 0.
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
    // The cast drops the fraction toward zero: -12.6 is sent as -12.
    out << qint32(snr);
    // The time offset: a single-precision zero, written as a double.
    out << 0.0f;
    // Clamped first, since a negative value does not fit the unsigned field.
    out << quint32(std::max(0.0, frequency));
    text(out, QStringLiteral("~"));
    text(out, message);
    out << false << false;
    return bytes;
}

} // namespace FT8V2_Udp
