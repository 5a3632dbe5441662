#pragma once

// The decode relay of the weak-signal modes: the decodes of every decoding
// thread reach the GUI thread once per text within a 10-s window.
//
// Threading. The workers' signals are connected to Take with a direct
// connection: from a decoding thread the decode is queued under a standard
// lock (the race checker sees it, where Qt's own queued-call hand-over would
// be invisible to it) and drained in the relay's thread by a queued call
// without arguments; from the relay's own thread it goes straight to Offer.
// Offer, the duplicate window and SignalOnNewMessage belong to the relay's
// thread (the GUI thread). Time comes from FT8V2_Clock.

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>

#include <mutex>
#include <vector>

// One relayed decode, kept for the duplicate window.
struct RecentMessage
{
    QString Text;
    QDateTime Received;
    qint64 ReceivedMs = 0;
    double Frequency = 0.0;
    double SNR = 0.0;
    double Quality = 0.0;
    QString Info;
};

class WS_DecodeRelay : public QObject
{
    Q_OBJECT

public:
    static constexpr qint64 kDuplicateWindowMs = 10000;

    explicit WS_DecodeRelay(QObject *parent = nullptr);

    // Any thread; see above.
    void Take(const QString &message, double frequency, double snr, double quality, const QString &info);
    // The relay's thread: forgets entries older than the window; relays a
    // text not among the rest (the first arrival wins, its time is kept).
    void Offer(const QString &message, double frequency, double snr, double quality, const QString &info);

    QList<RecentMessage> RecentMessages;

signals:
    void SignalOnNewMessage(QString Message, double Frequency, double SNRdB, double Quality, QString Info);

private:
    struct PendingDecode
    {
        QString Message;
        double Frequency;
        double SNRdB;
        double Quality;
        QString Info;
    };
    // Called by name (the call event is Qt's own, carrying nothing of ours).
    Q_INVOKABLE void drainDecodes();

    std::mutex m_DecodeLock;
    std::vector<PendingDecode> m_aPendingDecodes;
};
