/*
 * Gathers decodes from several threads into one and suppresses repeated texts. A decode from
 * another thread waits in a locked list until drainDecodes takes the whole batch; both routes end
 * in Offer, which needs no lock because it runs only in the relay's thread.
 */
#include "plugins/weaksignal/engine/wsdecoderelay.h"

#include "plugins/weaksignal/engine/ft8clock.h"

#include <QDebug>
#include <QThread>

#include <algorithm>

WS_DecodeRelay::WS_DecodeRelay(QObject *parent) : QObject(parent) {}

void WS_DecodeRelay::Take(const QString &message, double frequency, double snr, double quality, const QString &info)
{
    if (QThread::currentThread() == thread()) {
        Offer(message, frequency, snr, quality, info);
        return;
    }
    bool first = false;
    {
        std::lock_guard<std::mutex> lock(m_DecodeLock);
        first = m_aPendingDecodes.empty();
        m_aPendingDecodes.push_back({message, frequency, snr, quality, info});
    }
    // Only the decode that finds the list empty posts a call; those that follow are fetched by the
    // same drain.
    if (first && !QMetaObject::invokeMethod(this, "drainDecodes", Qt::QueuedConnection))
        qWarning() << "the decode queue's drain could not be called";
}

void WS_DecodeRelay::drainDecodes()
{
    std::vector<PendingDecode> decodes;
    {
        std::lock_guard<std::mutex> lock(m_DecodeLock);
        // The swap empties the list, so the next Take posts again, and Offer's receivers run
        // without holding up the decoding threads.
        decodes.swap(m_aPendingDecodes);
    }
    for (const PendingDecode &d : decodes)
        Offer(d.Message, d.Frequency, d.SNRdB, d.Quality, d.Info);
}

void WS_DecodeRelay::Offer(const QString &message, double frequency, double snr, double quality, const QString &info)
{
    const qint64 now = FT8V2_Clock::Now();
    // A repeat does not renew the time: a text taken at 0 ms and repeated at 9000 is dropped then,
    // but passes again at 10001.
    RecentMessages.erase(
        std::remove_if(RecentMessages.begin(), RecentMessages.end(),
                       [now](const RecentMessage &r) { return now - r.ReceivedMs > kDuplicateWindowMs; }),
        RecentMessages.end());
    for (const RecentMessage &r : RecentMessages) {
        if (r.Text == message)
            return;
    }
    RecentMessage m;
    m.Text = message;
    m.ReceivedMs = now;
    m.Received = QDateTime::fromMSecsSinceEpoch(now, Qt::UTC);
    m.Frequency = frequency;
    m.SNR = snr;
    m.Quality = quality;
    m.Info = info;
    // Stored before the signal, so a receiver already finds the entry in the list.
    RecentMessages.append(m);
    emit SignalOnNewMessage(message, frequency, snr, quality, info);
}
