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

#include <QJsonObject>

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

template <class TDriver> void runSteps(FakeCatHost &host, RecordingDriver<TDriver> &rig, const QStringList &steps)
{
    runSteps(
        host, rig, [&rig] { rig.tick(); }, steps);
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

// The rows of the line rule every vendor shares (the base's PTT and CW
// lines), columns "settings", "action" ("ptt" or "cw"), "catLines" and
// "pttLines" (the "RTS DTR" states while on): both complementary role pairs
// and a pair that keys nothing, on the CAT port and on a PTT port (COM6).
inline void addLineRoleRows()
{
    QTest::addColumn<QJsonObject>("settings");
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("catLines");
    QTest::addColumn<QString>("pttLines");
    const auto roles = [](int iRts, int iDtr) { return QJsonObject {{"iRTS", iRts}, {"iDTR", iDtr}}; };
    const auto pttPort = [](int iRts, int iDtr) {
        return QJsonObject {{"bUsePttPort", true}, {"iComPortPtt", 6}, {"iPttRTS", iRts}, {"iPttDTR", iDtr}};
    };
    const QString none = QStringLiteral("0 0");
    QTest::newRow("0/0: RTS is PTT") << roles(0, 0) << "ptt"
                                     << "1 0" << none;
    QTest::newRow("1/1: DTR is PTT") << roles(1, 1) << "ptt"
                                     << "0 1" << none;
    QTest::newRow("0/1: no line") << roles(0, 1) << "ptt" << none << none;
    QTest::newRow("0/0: DTR is CW") << roles(0, 0) << "cw"
                                    << "0 1" << none;
    QTest::newRow("1/1: RTS is CW") << roles(1, 1) << "cw"
                                    << "1 0" << none;
    QTest::newRow("PTT port 0/0: RTS") << pttPort(0, 0) << "ptt" << none << "1 0";
    QTest::newRow("PTT port 1/1: DTR") << pttPort(1, 1) << "ptt" << none << "0 1";
    QTest::newRow("PTT port 0/1: no line") << pttPort(0, 1) << "ptt" << none << none;
    QTest::newRow("PTT port 0/0: DTR is CW") << pttPort(0, 0) << "cw" << none << "0 1";
    QTest::newRow("PTT port 1/1: RTS is CW") << pttPort(1, 1) << "cw" << none << "1 0";
}

// One row of addLineRoleRows() on a driver attached to host: its CAT port's
// records cleared, the action keyed on and off (checkLinesKeyed).
inline void checkLineRoleRow(FakeCatHost &host, RecordingPorts &ports)
{
    QFETCH(QString, action);
    QFETCH(QString, catLines);
    QFETCH(QString, pttLines);
    ports.m_pCat->clearRecords();
    checkLinesKeyed(host, ports, action, catLines, pttLines);
}

// One row of a guard-time table (columns "steps", as runSteps() reads them,
// and "polls"): on the driver, attached to a host of its own, the steps leave
// that many writes of baPoll.
template <class TDriver> void checkGuardTimeRow(RecordingDriver<TDriver> &rig, const QByteArray &baPoll)
{
    QFETCH(QStringList, steps);
    QFETCH(int, polls);
    FakeCatHost host;
    QVERIFY(rig.attachHost(&host));
    runSteps(host, rig, steps);
    QCOMPARE(rig.m_pCat->writes().count(baPoll), polls);
}
