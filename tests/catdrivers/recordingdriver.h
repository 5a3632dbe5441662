#pragma once

// A driver class of any library with recording ports in place of serial
// ports, and a clock the test moves by hand for the change (guard) time, so
// the 300 ms rules run without sleeping.
//
//     RecordingDriver<CRigKenwood> rig(stName);
//     rig.attachHost(&host);          // rig.m_pCat records and feeds
//     rig.m_clock.advance(300);
//     rig.tick();                     // one tick of the poll timer
//     runSteps(host, rig, {"+1000", "fqA 14074000", "+299", "tick"});
//
// The driver's CW link listens on a free port (0) and sends to uCwOut.

#include "fakecathost.h"
#include "recordingport.h"

#include "catdrivers/framework/catbase.h"

#include <memory>

// Milliseconds that move only when the test says so.
struct ManualClock
{
    std::shared_ptr<qint64> pNow = std::make_shared<qint64>(0);
    void advance(qint64 iMs) { *pNow += iMs; }
    CCatBase::Clock clock() const
    {
        auto p = pNow;
        return [p]() { return *p; };
    }
};

// What a recording driver records, apart from its driver class, so tests
// over several libraries reach it through one type.
struct RecordingPorts
{
    ManualClock m_clock;
    RecordingPort *m_pCat = nullptr;
    RecordingPort *m_pPtt = nullptr;
    RecordingPort *m_pWinKey = nullptr;
    bool m_bCatFails = false;
    // Moves the clock past every rule, as a driver long running finds it.
    void settle() { m_clock.advance(1000); }
};

template <class TDriver> class RecordingDriver : public TDriver, public RecordingPorts
{
public:
    explicit RecordingDriver(const QString &stName, quint16 uCwOut = 0) : TDriver(stName, 0, uCwOut)
    {
        this->setChangeClock(m_clock.clock());
    }
    // One tick of the poll timer.
    void tick() { QMetaObject::invokeMethod(this, "slotAutoHid", Qt::DirectConnection); }

protected:
    Com *createPort(ECatPortRole eRole, int iChannel) override
    {
        auto *pPort = new RecordingPort(iChannel);
        if (eRole == CAT_PORT_CAT) {
            pPort->m_bFailOpen = m_bCatFails;
            m_pCat = pPort;
        } else if (eRole == CAT_PORT_PTT) {
            m_pPtt = pPort;
        } else {
            m_pWinKey = pPort;
        }
        return new Com(pPort);
    }
};

// Runs the steps of a timing row: "+N" moves the clock N ms, "tick" is one
// tick of the poll timer (fnTick), "reply TEXT" feeds the radio's bytes;
// any other text is the host's request.
template <class FTick>
void runSteps(FakeCatHost &host, RecordingPorts &ports, const FTick &fnTick, const QStringList &steps)
{
    for (const QString &st : steps) {
        if (st.startsWith('+'))
            ports.m_clock.advance(st.mid(1).toInt());
        else if (st == QLatin1String("tick"))
            fnTick();
        else if (st.startsWith(QLatin1String("reply ")))
            ports.m_pCat->feed(st.mid(6).toLatin1());
        else
            request(host, st);
    }
}

// Keys stAction ("ptt" or "cw") on and off through the host: the "RTS DTR"
// states of the CAT and the PTT port while on, both "0 0" after. Fails the
// running test on a difference.
inline void checkLinesKeyed(FakeCatHost &host, RecordingPorts &ports, const QString &stAction, const QString &stCatOn,
                            const QString &stPttOn)
{
    request(host, stAction);
    QCOMPARE(ports.m_pCat->lineStates(), stCatOn);
    QCOMPARE(ports.m_pPtt->lineStates(), stPttOn);
    request(host, stAction + QStringLiteral("off"));
    QCOMPARE(ports.m_pCat->lineStates(), QStringLiteral("0 0"));
    QCOMPARE(ports.m_pPtt->lineStates(), QStringLiteral("0 0"));
}

template <class TDriver> void runSteps(FakeCatHost &host, RecordingDriver<TDriver> &rig, const QStringList &steps)
{
    runSteps(
        host, rig, [&rig] { rig.tick(); }, steps);
}
