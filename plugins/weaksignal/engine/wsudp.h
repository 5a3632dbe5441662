#pragma once

// The weak-signal modes' datagrams to programs on the same computer (FT8's
// layout, which FT4 sends too): a status once per slot and one datagram per
// decode, sent to 127.0.0.1 (never off the machine) on port 2273, or on the
// port in KOVA_FT8_UDP_PORT (tests).
//
// Both are a QDataStream of version 15, big-endian, doubles: the header
// (magic 0, schema 2, type, id "Kova-4") and the payload. Texts are a
// quint32 length and their Latin-1 bytes; an empty text always has length 0
// (never Qt's null form), so the bytes are fixed whatever the text's past.

#include <QByteArray>
#include <QString>
#include <QtGlobal>

namespace FT8V2_Udp {

constexpr quint16 kDefaultPort = 2273;
constexpr qint32 kStatusType = 1;
constexpr qint32 kDecodeType = 2;

// What the status datagram carries besides the fixed fields.
struct Status
{
    double DialFrequencyKHz = 0.0;
    QString HisCall;
    QString ReportReceived;
    bool TxEnabled = false;
    bool Transmitting = false;
    double RxAudioFrequency = 0.0;
    double TxAudioFrequency = 0.0;
    QString MyCall;
    QString MyGrid;
    QString HisGrid;
    // The mode, transmit mode and sub-mode fields.
    QString Mode = QStringLiteral("FT8");
};

// KOVA_FT8_UDP_PORT when it holds a port number, else 2273.
quint16 Port();

QByteArray StatusDatagram(const Status &status);
// A decode reported at nowUtcMs (ms since the epoch), dated to the start of
// the slot that began 10 to 25 s before.
QByteArray DecodeDatagram(qint64 nowUtcMs, const QString &message, double snr, double frequency);
// ms since midnight UTC of that slot start.
quint32 DecodeSlotStartMs(qint64 nowUtcMs);

} // namespace FT8V2_Udp
