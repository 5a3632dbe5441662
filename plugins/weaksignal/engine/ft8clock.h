#pragma once

// The one source of time of the FT8 engine and mode object: milliseconds
// since the epoch. The system clock by default; a test installs a clock it
// steps by hand, so the slot clock, the duplicate window, the decode times
// and the sync history all follow the same time. Every reader may be on any
// thread (the decoding threads stamp their results), so a replacement clock
// must answer from any thread.
//
// Each library that links the engine has its own copy of the installed
// pointer: a clock installed by a test that links the engine does not reach
// a separately loaded plug-in.

#include <QDateTime>
#include <QtGlobal>

#include <atomic>

class FT8V2_Clock
{
public:
    virtual ~FT8V2_Clock();
    virtual qint64 NowMs() const;

    // The installed clock, or the system clock.
    static const FT8V2_Clock &Current();
    static qint64 Now() { return Current().NowMs(); }
    // The same time as UTC date and time.
    static QDateTime NowUtc() { return QDateTime::fromMSecsSinceEpoch(Now(), Qt::UTC); }
    // null restores the system clock; the clock must outlive its use.
    static void Install(const FT8V2_Clock *pClock);
};

// A clock stepped by hand (tests, the decoding bench): installed while it
// lives, answering from any thread.
class FT8V2_SteppedClock : public FT8V2_Clock
{
public:
    explicit FT8V2_SteppedClock(qint64 ms) : m_nNow(ms) { Install(this); }
    ~FT8V2_SteppedClock() override { Install(nullptr); }
    qint64 NowMs() const override { return m_nNow.load(); }
    void Set(qint64 ms) { m_nNow = ms; }
    void Advance(qint64 ms) { m_nNow += ms; }

private:
    std::atomic<qint64> m_nNow;
};

// ms into the minute of an epoch time (slot clock input); local offsets from
// UTC are whole minutes, so the slots fall on the same instants in every zone.
inline int MsInMinute(qint64 epochMs)
{
    const qint64 m = epochMs % 60000;
    return int(m < 0 ? m + 60000 : m);
}
