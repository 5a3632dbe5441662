// The FT4 mode object's call-state colours (the host's answer for each call
// sign of a row) and its reports to programs on this computer: the status
// at each slot boundary and every decode kept, in the weak-signal modes'
// datagram layout (wsudp.h), to 127.0.0.1 only.

#include "plugins/ft4/ft4kovmode.h"
#include "plugins/ft4/ft4receiver.h"
#include "plugins/weaksignal/engine/ft8clock.h"
#include "plugins/weaksignal/engine/wsrowtext.h"
#include "plugins/weaksignal/engine/wsudp.h"

#include <QDebug>
#include <QHostAddress>
#include <QJsonObject>
#include <QUdpSocket>

// Only the QsoStateColors object changes the colours; the values under CallStateColors are just
// logged. Without a QsoStateColors object the present colours stay. Rows already listed keep the
// colours they were made with.
void FT4_KovMode::setStateColors(const QJsonObject &colors)
{
    const QJsonValue callStates = colors.value(QLatin1String("CallStateColors"));
    if (callStates.isObject()) {
        const QJsonObject o = callStates.toObject();
        const auto v = [&o](const char *key) { return o.value(QLatin1String(key)).toString(); };
        qCDebug(lcFt4).nospace() << "YourCall" << v("YourCall") << "; NewCall" << v("NewCall") << "; NewCountry"
                                 << v("NewCountry") << "; NewMult" << v("NewMult") << "; NewWpx" << v("NewWpx")
                                 << "; QSOBefore" << v("QSOBefore") << "; QSONotAllowed" << v("QSONotAllowed");
    }
    const QJsonValue qsoStates = colors.value(QLatin1String("QsoStateColors"));
    if (!qsoStates.isObject())
        return;
    const QJsonObject o = qsoStates.toObject();
    for (const char *key : {"QsoColorNew", "QsoColorBefore", "QsoColorNewMult", "QsoColorNotAllowed", "QsoColorNewDxcc",
                            "QsoColorUnknow", "QSONotAllowed"})
        qCDebug(lcFt4) << key << o.value(QLatin1String(key)).toString();
    // In this order: a missing key takes the New or Before colour as it is
    // at that moment.
    const auto take = [&o](const char *key, const QColor &fallback) {
        return QColor(o.value(QLatin1String(key)).toString(fallback.name()));
    };
    qsoColorNew = take("QsoColorNew", qsoColorNew);
    qsoColorBefore = take("QsoColorBefore", qsoColorBefore);
    qsoColorUnknow = take("QsoColorUnknow", qsoColorNew);
    qsoColorNewDxcc = take("QsoColorNewDxcc", qsoColorBefore);
    qsoColorNewMult = take("QsoColorNewMult", qsoColorNew);
    qsoColorNotAllowed = take("QsoColorNotAllowed", qsoColorBefore);
}

// The host answers through result while the signal is being emitted, so the connected slot has to
// run directly, not queued. An answer left unset stays 0, which DecorateCallWord marks with the
// worked-before colour. Audio is in Hz and the dial in kHz: 1500 Hz on 14074 kHz asks about
// 14075.5 kHz.
int FT4_KovMode::CheckCallState(const QString &call, double audioFrequency)
{
    int result = 0;
    emit signalCheckCall(call, audioFrequency / 1000.0 + dialFrequency, bookMarksShow, result);
    return result;
}

// Picks the words that may be call signs and lets DecorateCallWord ask the host about each. The
// code counts on WS_RowWords giving at least seven entries whenever it gives any, since at() does
// not check its index in release builds.
FT4_RowDecoration FT4_KovMode::MakeRowDecoration(const QString &line, double audioFrequency, const QFont &font)
{
    FT4_RowDecoration record;
    if (line.startsWith(QLatin1String("---")))
        return record;
    const QStringList words = WS_RowWords(line);
    if (words.isEmpty() || !widget)
        return record;
    const QFontMetrics metrics(font);
    // Word 4 is the first of the message, after time, report, plus sign and frequency. In "K1ABC
    // W9XYZ EN37" the first two words are looked up; a CQ row has one lookup, stored in segment 1.
    if (!words.at(4).startsWith(QLatin1String("CQ"))) {
        DecorateCallWord(line, words.at(4), audioFrequency, 0, metrics, record);
        DecorateCallWord(line, words.at(5), audioFrequency, 1, metrics, record);
    } else {
        // A CQ with a two-letter qualifier ("CQ DX") names the call third.
        DecorateCallWord(line, words.at(5).size() > 2 ? words.at(5) : words.at(6), audioFrequency, 1, metrics, record);
    }
    return record;
}

void FT4_KovMode::DecorateCallWord(const QString &line, const QString &word, double audioFrequency, int span,
                                   const QFontMetrics &metrics, FT4_RowDecoration &record)
{
    // Short words such as "73" or "RRR" and signed reports such as "R-05" are no call signs;
    // leaving here spares the host the question and keeps the segment as it was.
    if (word.size() <= 3 || word.contains(QLatin1Char('-')) || word.contains(QLatin1Char('+')))
        return;
    // The position is measured in the row's own font, so the caller must pass the font the row is
    // drawn with. At 10 pixels per character, a five-letter call at column 22 spans 223 to 273
    // after the shift of 3 added below.
    const int x0 = metrics.horizontalAdvance(line.left(std::max(0, int(line.indexOf(word)))));
    const int w = metrics.horizontalAdvance(word);
    const int state = CheckCallState(word, audioFrequency);
    FT4_RowDecoration::Segment &s = record.segments[span];
    s.segmentOn = 1;
    switch (state) {
    case 0:
        s.segmentColour = qsoColorBefore;
        break;
    case 1:
        // State 1 still switches the segment on, but in a colour that does not stand out. That
        // matters to AddMessageToLists, which takes the row background from the first segment that
        // is on.
        s.segmentColour = useDefaultColors ? QColor(Qt::transparent) : backgroundColor;
        break;
    case 2:
        s.segmentColour = qsoColorNewMult;
        break;
    case 101:
        s.segmentColour = qsoColorNewDxcc;
        break;
    case -1:
        s.segmentColour = qsoColorUnknow;
        break;
    default:
        // New MULT (second) and out of contest rules are not marked.
        s.segmentOn = 0;
        s.segmentColour = QColor();
        break;
    }
    s.segmentLeft = x0 + 3;
    s.segmentRight = x0 + w + 3;
    s.segmentStart = int(line.indexOf(word));
    s.segmentLength = int(word.size());
}

void FT4_KovMode::SendUDPStatus()
{
    if (!udpSocket)
        return;
    FT8V2_Udp::Status s;
    s.Mode = QStringLiteral("FT4");
    s.DialFrequencyKHz = dialFrequency;
    s.HisCall = hisCall;
    s.ReportReceived = hisReport;
    // Without a transceiver these fields keep the defaults of the Status record, and the datagram
    // still goes out.
    if (transceiver) {
        s.TxEnabled = transceiver->audioEnabled.load();
        s.Transmitting = transceiver->transmitting.load();
        s.RxAudioFrequency = transceiver->rxAudioFrequency;
        s.TxAudioFrequency = transceiver->txAudioFrequency;
    }
    s.MyCall = myCall;
    s.MyGrid = myGrid;
    s.HisGrid = hisGrid;
    qCDebug(lcFt4) << "SendUDPStatus...";
    udpSocket->writeDatagram(FT8V2_Udp::StatusDatagram(s), QHostAddress(QHostAddress::LocalHost), FT8V2_Udp::Port());
    qCDebug(lcFt4) << "SendUDPStatus.Done.";
}

// Reports decodes that the Only CQ box keeps out of the list too, since slotOnNewMessage calls
// this whatever the lists did. The time sent is the moment of this call, not the start of the
// slot.
void FT4_KovMode::SendUDPDecode(const QString &message, double snr, double audioFrequency)
{
    if (!udpSocket)
        return;
    udpSocket->writeDatagram(FT8V2_Udp::DecodeDatagram(FT8V2_Clock::Now(), message, snr, audioFrequency),
                             QHostAddress(QHostAddress::LocalHost), FT8V2_Udp::Port());
}
