#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

namespace kovatest {

// The longest time, from construction on, that the GUI thread's event loop
// did not come round: how long the program did not answer.
class EventLoopGap : public QObject
{
public:
    EventLoopGap()
    {
        m_beat.setInterval(20);
        connect(&m_beat, &QTimer::timeout, this, [this] { m_iLongest = qMax(m_iLongest, m_since.restart()); });
        m_since.start();
        m_beat.start();
    }
    // Up to now, the gap still open included.
    qint64 longestMs() const { return qMax(m_iLongest, m_since.elapsed()); }

private:
    QTimer m_beat;
    QElapsedTimer m_since;
    qint64 m_iLongest = 0;
};

} // namespace kovatest
