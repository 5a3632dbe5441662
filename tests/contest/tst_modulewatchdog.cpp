// The watchdog of a contest module's calls on a QML engine of its own: a
// loop is interrupted after 2 s and the engine stays interrupted until
// reset; a call that runs an event loop (a dialog) or hands the program
// long work of its own is not; a call that grows the process beyond the
// limit is interrupted for its memory; the trip is told once, after the
// call has returned; a Timer's handler is watched too.

#include "contest/modulewatchdog.h"
#include "tests/common/eventloopgap.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QJSValue>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QSignalSpy>
#include <QThread>
#include <QTimer>
#include <QtTest>

#include <algorithm>
#include <memory>

namespace {

// What a module's code can ask of the program: an event loop (as a dialog
// runs one), or work of the program's own that takes long.
class Host : public QObject
{
    Q_OBJECT
public:
    explicit Host(CModuleWatchdog *pDog) : m_pDog(pDog) {}
    Q_INVOKABLE void dialog(int iMs)
    {
        QEventLoop loop;
        QTimer::singleShot(iMs, &loop, &QEventLoop::quit);
        loop.exec();
    }
    Q_INVOKABLE void work(int iMs)
    {
        const CModuleWatchdog::HostWork work(m_pDog);
        QThread::msleep(static_cast<unsigned long>(iMs));
    }

private:
    CModuleWatchdog *m_pDog;
};

} // namespace

class TstModuleWatchdog : public QObject
{
    Q_OBJECT
private slots:
    void calls_data();
    void calls();
    void interruptedUntilReset();
    void timerThatHangsIsStopped();
    void quietOutsideCalls();
};

void TstModuleWatchdog::calls_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<qint64>("maxCallMs");
    QTest::addColumn<qint64>("maxGrowthMb");
    QTest::addColumn<QString>("reason"); // empty: not stopped
    const qint64 iMs = CModuleWatchdog::kMaxCallMs;
    const qint64 iMb = CModuleWatchdog::kMaxGrowthBytes / (1024 * 1024);
    QTest::newRow("a loop") << "for (;;) {}" << iMs << iMb << "a call into it ran for more than 2 s";
    QTest::newRow("a dialog open for 2.5 s") << "host.dialog(2500)" << iMs << iMb << "";
    QTest::newRow("the program's work for 2.5 s") << "host.work(2500)" << iMs << iMb << "";
    QTest::newRow("memory without end") << "var kept = []; for (;;) kept.push(new ArrayBuffer(1 << 24))"
                                        << qint64(60000) << qint64(64)
                                        << "it grew the program's memory by more than 64 MB in one call";
}

void TstModuleWatchdog::calls()
{
    QFETCH(QString, code);
    QFETCH(qint64, maxCallMs);
    QFETCH(qint64, maxGrowthMb);
    QFETCH(QString, reason);
    QQmlEngine engine;
    auto *pDog = new CModuleWatchdog(&engine, maxCallMs, maxGrowthMb * 1024 * 1024);
    QCOMPARE(CModuleWatchdog::of(&engine), pDog);
    Host host(pDog);
    engine.globalObject().setProperty(QStringLiteral("host"), engine.newQObject(&host));
    QQmlEngine::setObjectOwnership(&host, QQmlEngine::CppOwnership);
    QSignalSpy tripped(pDog, &CModuleWatchdog::signalTripped);
    QElapsedTimer timer;
    timer.start();
    {
        const CModuleWatchdog::Call call(pDog);
        engine.evaluate(code);
        // Told only once the call has returned to the event loop.
        QCOMPARE(tripped.size(), 0);
    }
    QVERIFY2(timer.elapsed() < maxCallMs + 1000, qPrintable(QString::number(timer.elapsed())));
    QCOMPARE(pDog->isTripped(), !reason.isEmpty());
    QCOMPARE(pDog->reason(), reason);
    QCOMPARE(engine.isInterrupted(), !reason.isEmpty());
    QCoreApplication::processEvents();
    QCOMPARE(tripped.size(), reason.isEmpty() ? 0 : 1);
    if (!reason.isEmpty())
        QCOMPARE(tripped.at(0).at(0).toString(), reason);
}

void TstModuleWatchdog::interruptedUntilReset()
{
    QQmlEngine engine;
    auto *pDog = new CModuleWatchdog(&engine);
    {
        const CModuleWatchdog::Call call(pDog);
        engine.evaluate(QStringLiteral("for (;;) {}"));
    }
    QVERIFY(pDog->isTripped());
    // Every later call returns at once, with an error.
    QElapsedTimer timer;
    timer.start();
    QVERIFY(engine.evaluate(QStringLiteral("for (;;) {}")).isError());
    QVERIFY(timer.elapsed() < 1000);
    pDog->reset();
    QVERIFY(!pDog->isTripped());
    QVERIFY(pDog->reason().isEmpty());
    QCOMPARE(engine.evaluate(QStringLiteral("6 * 7")).toInt(), 42);
}

// A module's Timer runs its handler from the event loop, not from a call of
// the program: it is watched all the same.
void TstModuleWatchdog::timerThatHangsIsStopped()
{
    QQmlEngine engine;
    auto *pDog = new CModuleWatchdog(&engine);
    QQmlComponent component(&engine);
    component.setData("import QtQuick 2.5\nTimer { interval: 10; running: true; onTriggered: { for (;;) {} } }\n",
                      QUrl());
    std::unique_ptr<QObject> pTimer(component.create());
    QVERIFY2(pTimer, qPrintable(component.errorString()));
    const kovatest::EventLoopGap gap;
    QTRY_VERIFY_WITH_TIMEOUT(pDog->isTripped(), 6000);
    QTest::qWait(100);
    QVERIFY2(gap.longestMs() < 3000, qPrintable(QString::number(gap.longestMs())));
    QCOMPARE(pDog->reason(), QStringLiteral("a call into it ran for more than 2 s"));
}

// An idle station with a contest open runs no module code for long
// stretches: the watchdog then keeps no timer of its own running.
void TstModuleWatchdog::quietOutsideCalls()
{
    QQmlEngine engine;
    auto *pDog = new CModuleWatchdog(&engine);
    const auto timersRunning = [pDog] {
        const QList<QTimer *> timers = pDog->findChildren<QTimer *>();
        return std::count_if(timers.begin(), timers.end(), [](const QTimer *p) { return p->isActive(); });
    };
    QVERIFY(!pDog->findChildren<QTimer *>().isEmpty());
    QCOMPARE(timersRunning(), 0);
    Host host(pDog);
    engine.globalObject().setProperty(QStringLiteral("host"), engine.newQObject(&host));
    QQmlEngine::setObjectOwnership(&host, QQmlEngine::CppOwnership);
    int iDuringCall = -1;
    QTimer::singleShot(50, [&] { iDuringCall = timersRunning(); });
    {
        const CModuleWatchdog::Call call(pDog);
        engine.evaluate(QStringLiteral("host.dialog(200)"));
    }
    QCOMPARE(iDuringCall, 1);
    QCOMPARE(timersRunning(), 0);
    QVERIFY(!pDog->isTripped());
}

QTEST_MAIN(TstModuleWatchdog)
#include "tst_modulewatchdog.moc"
