// A radio that goes away, for every driver library: a fake radio on a
// pseudo-terminal answers one poll and then hangs up, as a pulled cable
// does. The driver must not spin on the dead port (CPU and log stay
// quiet), the host must see the port-error state within a second, and the
// CAT must come back both when the operator connects it again and by
// itself when the device reappears. The host links no driver code.

#include "catlibraryloader.h"
#include "driverhome.h"
#include "fakecathost.h"
#include "fakeradio.h"

#include <QElapsedTimer>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/resource.h>

namespace {

constexpr int kPort = 57;

// Disconnects a CAT when the test function ends, passed or failed, so that
// no driver of one row looks for its device among the next row's.
struct SCatGuard
{
    const CatLibraryLoader &lib;
    quint32 uId = 0;
    ~SCatGuard()
    {
        if (uId != 0)
            lib.exports().pfnDisconnect(uId);
    }
};

// CPU time of the process (user and system), in milliseconds.
qint64 cpuMs()
{
    rusage r {};
    getrusage(RUSAGE_SELF, &r);
    return (qint64(r.ru_utime.tv_sec) + r.ru_stime.tv_sec) * 1000 + (r.ru_utime.tv_usec + r.ru_stime.tv_usec) / 1000;
}

// Runs the event loop for iMs, taking what the radio is sent.
void spin(int iMs)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < iMs)
        QTest::qWait(10);
}

struct SDriverRow
{
    const char *pszLibrary;
    const char *pszSettingsFile;
    int iModelId;
    QByteArray baPoll; // part of the poll the driver sends
    QByteArray baReply14; // the radio's reply: 14 074 000 Hz on VFO A
    QByteArray baReply7; // the same at 7 074 000 Hz
};

QByteArray hex(const char *psz)
{
    return QByteArray::fromHex(psz);
}

QByteArray jrcRecord(const QByteArray &baDigits)
{
    return "I01" + QByteArray(1, '\x02') + baDigits + "0\r";
}

} // namespace

Q_DECLARE_METATYPE(SDriverRow)

class TestCatPortLoss : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dirData;
    CatMessageWatch m_watch;

    // The port is a link to the radio's terminal, as a device node of a USB
    // adapter comes and goes with it. (The terminal's own path would do,
    // but a freed terminal number is soon some other program's.)
    QString linkPath() const { return m_dirData.filePath(QStringLiteral("ttyRadio")); }
    void mapPort(const FakeRadio &radio)
    {
        QFile::remove(linkPath());
        QVERIFY(QFile::link(radio.slaveName(), linkPath()));
        QSettings ini(m_dirData.filePath(QCoreApplication::applicationName() + ".ini"), QSettings::IniFormat);
        ini.setValue(QStringLiteral("CatSerialPorts/COM%1").arg(kPort), linkPath());
        ini.sync();
    }

    // The driver's log lines since the recorder was last cleared.
    QStringList driverLines() const
    {
        return const_cast<CatMessageWatch &>(m_watch).recorder().texts("kova.catdriver");
    }

    // Polls arrive and the reply reaches the host as VFO A.
    static void answerOnePoll(FakeRadio &radio, FakeCatHost &host, const SDriverRow &row, const QByteArray &baReply,
                              const QString &stEvent)
    {
        radio.m_baReceived.clear();
        QVERIFY2(radio.waitFor(row.baPoll), radio.m_baReceived.toHex(' ').constData());
        radio.reply(baReply);
        QTRY_VERIFY2_WITH_TIMEOUT(host.m_listEvents.contains(stEvent), qPrintable(host.m_listEvents.join(", ")), 3000);
    }

    // Connects the row's CAT on radio: open, state 0, one reading.
    quint32 connectOn(CatLibraryLoader &lib, FakeRadio &radio, FakeCatHost &host)
    {
        mapPort(radio);
        bool bOpen = false;
        const quint32 uId = lib.connectCat(QStringLiteral("lost bar"), &host, &bOpen);
        if (uId == 0 || !bOpen)
            return 0;
        return uId;
    }

    // Hangs the radio up and checks what follows for 1.5 s: the host sees
    // state 2 within a second, the process keeps its CPU, the driver logs
    // a few lines at most.
    void hangUpAndWatch(FakeRadio &radio, FakeCatHost &host)
    {
        m_watch.recorder().clear();
        const qint64 iCpuBefore = cpuMs();
        QElapsedTimer t;
        t.start();
        radio.hangUp();
        QFile::remove(linkPath());
        qint64 iStateMs = -1;
        while (t.elapsed() < 1500) {
            // Sleeps between events: the test itself costs no CPU.
            QTest::qWait(10);
            if (iStateMs < 0 && host.m_listStates.last() == CAT_STATE_PORT_ERROR)
                iStateMs = t.elapsed();
        }
        const qint64 iCpu = cpuMs() - iCpuBefore;
        const QStringList lines = driverLines();
        QVERIFY2(iStateMs >= 0 && iStateMs <= 1000, qPrintable(QString::number(iStateMs)));
        // An idle event loop over 1.5 s costs a few milliseconds; a loop
        // spinning on the dead descriptor costs most of the 1.5 s.
        QVERIFY2(iCpu < 300, qPrintable(QStringLiteral("%1 ms of CPU").arg(iCpu)));
        QVERIFY2(lines.size() <= 4, qPrintable(lines.mid(0, 8).join("\n")));
        QVERIFY2(lines.filter("handleComError").size() <= 1, qPrintable(lines.mid(0, 8).join("\n")));
    }

    // The row's CAT on radio reads one frequency, then the radio hangs up.
    void readThenHangUp(const SDriverRow &row, CatLibraryLoader &lib, FakeRadio &radio, FakeCatHost &host,
                        SCatGuard &cat)
    {
        QVERIFY(prepareDriverHome(
            m_dirData.path(), {{kPort, linkPath()}}, row.pszSettingsFile,
            {{"lost bar", QJsonObject {{"imodelID", row.iModelId}, {"iComPort", kPort}, {"iBaudRate", 3}}}}));
        QVERIFY2(lib.load(row.pszLibrary), qPrintable(lib.errorString()));
        QVERIFY(radio.isValid());
        cat.uId = connectOn(lib, radio, host);
        QVERIFY(cat.uId != 0);
        answerOnePoll(radio, host, row, row.baReply14, "fqA 14074000");
        if (!QTest::currentTestFailed())
            hangUpAndWatch(radio, host);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dirData.isValid());
        m_watch.start();
        // The loss is logged on purpose.
        m_watch.recorder().allowAlways(QStringLiteral("handleComError"));
        m_watch.recorder().allowAlways(QStringLiteral("lost, port closed"));
    }
    void cleanupTestCase() { m_watch.stop(); }
    void cleanup() { m_watch.recorder().check(); }

    void hangUpThenComeBack_data()
    {
        QTest::addColumn<SDriverRow>("row");
        QTest::addColumn<bool>("byOperator");
        const QList<QPair<const char *, SDriverRow>> rows {
            {"FlexRadio", {"RigFlexRadio.so", "RigFlexRadio.json", 0, "FA;", "FA00014074000;", "FA00007074000;"}},
            {"Kenwood", {"RigKenwood.so", "RigKenwood.json", 3, "FA;", "FA00014074000;", "FA00007074000;"}},
            {"Elecraft", {"RigElecraft.so", "RigElecraft.json", 3, "FA;", "FA00014074000;", "FA00007074000;"}},
            {"Ten-Tec",
             {"RigTenTec.so", "RigTenTec.json", 6, hex("3F 41 0D"), hex("41 00 D6 C0 90 0D"),
              hex("41 00 6B F0 D0 0D")}},
            {"JRC", {"RigJrc.so", "RigJrc.json", 0, hex("49 01 0D"), jrcRecord("14074000"), jrcRecord("07074000")}},
            {"Yaesu",
             {"RigYaesu.so", "RigYaesu.json", 8, hex("00 00 00 00 03"), hex("01 40 74 00 01"), hex("00 70 74 00 01")}},
            {"Icom",
             {"RigIcom.so", "RigIcom.json", 63, hex("FE FE 94 E0 03 FD"), hex("FE FE E0 94 03 00 40 07 14 00 FD"),
              hex("FE FE E0 94 03 00 40 07 07 00 FD")}},
        };
        for (bool bOperator : {true, false}) {
            for (const auto &row : rows)
                QTest::addRow("%s, %s", row.first, bOperator ? "connected again" : "device back")
                    << row.second << bOperator;
        }
    }

    // The CAT comes back either way: the operator connects it again (on
    // another pseudo-terminal), or the device returns under the same port
    // number while the CAT is still connected and the driver opens it and
    // polls again by itself.
    void hangUpThenComeBack()
    {
        QFETCH(SDriverRow, row);
        QFETCH(bool, byOperator);
        CatLibraryLoader lib;
        FakeRadio radio;
        FakeCatHost host;
        SCatGuard cat {lib};
        readThenHangUp(row, lib, radio, host, cat);
        if (QTest::currentTestFailed())
            return;

        FakeRadio radio2;
        FakeCatHost host2;
        SCatGuard cat2 {lib};
        FakeCatHost *pHost = &host;
        if (byOperator) {
            lib.exports().pfnDisconnect(cat.uId);
            cat.uId = 0;
            QCOMPARE(host.m_listStates.last(), int(CAT_STATE_OFF));
            cat2.uId = connectOn(lib, radio2, host2);
            QVERIFY(cat2.uId != 0);
            pHost = &host2;
        } else {
            // Nothing to open for a while: no retry is logged.
            m_watch.recorder().clear();
            spin(1200);
            QVERIFY2(driverLines().isEmpty(), qPrintable(driverLines().join("\n")));
            QCOMPARE(host.m_listStates.last(), int(CAT_STATE_PORT_ERROR));
            mapPort(radio2);
            QTRY_COMPARE_WITH_TIMEOUT(host.m_listStates.last(), int(CAT_STATE_ON), 3000);
        }
        answerOnePoll(radio2, *pHost, row, row.baReply7, "fqA 7074000");
    }
};

QTEST_GUILESS_MAIN(TestCatPortLoss)
#include "tst_catportloss.moc"
