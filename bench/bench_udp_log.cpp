// QSO records from a logging program over UDP, into the real program:
// build/bin/Kova4 offscreen in a temporary first-start home whose general
// settings switch the UDP service on (127.0.0.1, a free port). The GUI
// thread's event latency comes from the probe preloaded into the program
// (guilatency_probe.cpp); what was stored is counted in tbl_logQSO with the
// sqlite3 tool while the program runs.
//
//   bench_udp_log [-i IDLE] [-b BURST] [-r RATE] [-s SECONDS] [PROGRAM]
//
// Three phases on one program: IDLE seconds (20) with nothing sent, the
// program's own latency; BURST records (5000) sent at once; then RATE
// records a second (20) for SECONDS (60). Each phase waits until every
// record is stored or the count stands still for 15 s, then prints the
// records stored, the time until the last was stored, the datagrams the
// kernel dropped at the program's socket, the CPU time of the GUI thread
// per record, and the event latency (p50, p99, max) from the first record
// sent until one second after the last stored.
#include "tests/common/udpqsorecords.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QThread>
#include <QUdpSocket>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

#include <unistd.h>

namespace {

struct Options
{
    int iIdle = 20;
    int iBurst = 5000;
    int iRate = 20;
    int iSeconds = 60;
    QString stProgram;
};

// Column "drops" of the program's socket in /proc/net/udp, -1 when not bound.
qint64 socketDrops(quint16 iPort, bool *pBound = nullptr)
{
    QFile file(QStringLiteral("/proc/net/udp"));
    if (pBound)
        *pBound = false;
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    const QString stPort = QStringLiteral(":%1").arg(iPort, 4, 16, QLatin1Char('0')).toUpper();
    const QList<QByteArray> lLines = file.readAll().split('\n');
    for (const QByteArray &line : lLines) {
        const QList<QByteArray> cols = line.simplified().split(' ');
        if (cols.size() > 12 && QString::fromLatin1(cols.at(1)).endsWith(stPort)) {
            if (pBound)
                *pBound = true;
            return cols.last().toLongLong();
        }
    }
    return -1;
}

// CPU time of a process's main (GUI) thread in ms.
double guiThreadCpuMs(qint64 iPid)
{
    QFile file(QStringLiteral("/proc/%1/task/%1/stat").arg(iPid));
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray stat = file.readAll();
    const QList<QByteArray> fields = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
    const double dTicks = double(sysconf(_SC_CLK_TCK));
    return fields.size() > 12 ? (fields.at(11).toDouble() + fields.at(12).toDouble()) * 1000.0 / dTicks : 0;
}

int countRows(const QString &stDb)
{
    QProcess p;
    p.start(QStringLiteral("sqlite3"),
            {QStringLiteral("-readonly"), QStringLiteral("-cmd"), QStringLiteral(".timeout 5000"), stDb,
             QStringLiteral("select count(*) from tbl_logQSO;")});
    if (!p.waitForFinished(20000) || p.exitCode() != 0)
        return -1;
    return p.readAllStandardOutput().trimmed().toInt();
}

// The probe's samples (epoch ms, µs waited) from iFromMs to iToMs.
std::vector<double> latencies(const QString &stFile, qint64 iFromMs, qint64 iToMs)
{
    std::vector<double> v;
    QFile file(stFile);
    if (!file.open(QIODevice::ReadOnly))
        return v;
    while (!file.atEnd()) {
        const QList<QByteArray> cols = file.readLine().trimmed().split(' ');
        if (cols.size() != 2)
            continue;
        const qint64 iAt = cols.at(0).toLongLong();
        if (iAt >= iFromMs && iAt <= iToMs)
            v.push_back(cols.at(1).toDouble() / 1000.0);
    }
    std::sort(v.begin(), v.end());
    return v;
}

double percentile(const std::vector<double> &v, double dP)
{
    if (v.empty())
        return -1;
    return v[std::min(v.size() - 1, size_t(dP / 100.0 * double(v.size())))];
}

QByteArray loadAverage()
{
    QFile file(QStringLiteral("/proc/loadavg"));
    return file.open(QIODevice::ReadOnly) ? file.readAll().split(' ').value(0) : QByteArray("?");
}

void pump(int iMs)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < iMs) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(2);
    }
}

// Waits until iWanted rows are stored or the count stands still for 15 s;
// the count and the epoch ms when it was last seen growing.
int waitStored(const QString &stDb, int iWanted, qint64 *pLastGrowthMs)
{
    int iLast = -1;
    QElapsedTimer still;
    still.start();
    for (;;) {
        const int n = countRows(stDb);
        if (n != iLast) {
            iLast = n;
            still.restart();
            *pLastGrowthMs = QDateTime::currentMSecsSinceEpoch();
        }
        if (n >= iWanted || still.elapsed() > 15000)
            return iLast;
        pump(250);
    }
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    Options o;
    const QStringList args = app.arguments();
    for (int i = 1; i < args.size(); ++i) {
        const QString &a = args.at(i);
        if (a == QLatin1String("-i") && i + 1 < args.size())
            o.iIdle = args.at(++i).toInt();
        else if (a == QLatin1String("-b") && i + 1 < args.size())
            o.iBurst = args.at(++i).toInt();
        else if (a == QLatin1String("-r") && i + 1 < args.size())
            o.iRate = args.at(++i).toInt();
        else if (a == QLatin1String("-s") && i + 1 < args.size())
            o.iSeconds = args.at(++i).toInt();
        else
            o.stProgram = a;
    }
    const QString stHere = QCoreApplication::applicationDirPath();
    if (o.stProgram.isEmpty())
        o.stProgram = stHere + QStringLiteral("/../bin/Kova4");
    const QString stProbe = stHere + QStringLiteral("/libguilatency_probe.so");
    for (const QString &st : {o.stProgram, stProbe}) {
        if (!QFile::exists(st)) {
            std::fprintf(stderr, "%s not built\n", qPrintable(st));
            return 2;
        }
    }

    QTemporaryDir scratch;
    const QString stRoot = scratch.path();
    for (const char *psz : {"home", "config", "data", "cache", "runtime"})
        QDir().mkpath(stRoot + QLatin1Char('/') + QLatin1String(psz));
    QFile::setPermissions(stRoot + QStringLiteral("/runtime"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QString stUser = stRoot + QStringLiteral("/data/Pelmark/Kova4");
    QDir().mkpath(stUser);

    quint16 iPort = 0;
    {
        QUdpSocket probe;
        probe.bind(QHostAddress(QHostAddress::LocalHost), 0);
        iPort = probe.localPort();
    }
    {
        // Only what an operator sets to switch the service on.
        QSettings ini(stUser + QStringLiteral("/Kova4.ini"), QSettings::IniFormat);
        ini.setValue(QStringLiteral("KovSettings data/m_bEnableUDPService"), true);
        ini.setValue(QStringLiteral("KovSettings data/m_strHostUDPServer"), QStringLiteral("127.0.0.1"));
        ini.setValue(QStringLiteral("KovSettings data/m_iPortUDPServer"), int(iPort));
    }
    const QString stLatency = stRoot + QStringLiteral("/latency.txt");
    const QString stDb = stUser + QStringLiteral("/quorvel.db3");

    QProcess program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("HOME"), stRoot + QStringLiteral("/home"));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), stRoot + QStringLiteral("/config"));
    env.insert(QStringLiteral("XDG_DATA_HOME"), stRoot + QStringLiteral("/data"));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), stRoot + QStringLiteral("/cache"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), stRoot + QStringLiteral("/runtime"));
    env.insert(QStringLiteral("LD_PRELOAD"), stProbe);
    env.insert(QStringLiteral("KOVA_LATENCY_OUT"), stLatency);
    program.setProcessEnvironment(env);
    program.setStandardOutputFile(stRoot + QStringLiteral("/program.out"));
    program.setStandardErrorFile(stRoot + QStringLiteral("/program.out"));
    program.start(o.stProgram, {QStringLiteral("-log")});
    if (!program.waitForStarted(10000)) {
        std::fprintf(stderr, "the program did not start\n");
        return 1;
    }
    QElapsedTimer wait;
    wait.start();
    bool bBound = false;
    while (!bBound && wait.elapsed() < 90000 && program.state() == QProcess::Running) {
        socketDrops(iPort, &bBound);
        pump(100);
    }
    if (!bBound) {
        std::fprintf(stderr, "the program did not bind UDP port %u\n", iPort);
        program.kill();
        program.waitForFinished();
        return 1;
    }
    std::printf("# %s UTC, %d cores, load %s; program (pid %lld) bound 127.0.0.1:%u after %.1f s\n",
                qPrintable(QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))),
                QThread::idealThreadCount(), loadAverage().constData(), static_cast<long long>(program.processId()),
                iPort, wait.elapsed() / 1000.0);
    pump(5000); // start-up settles

    QUdpSocket sender;
    const QHostAddress to(QHostAddress::LocalHost);
    const QDateTime dtBase = QDateTime::currentDateTimeUtc().addDays(-2);
    int iSent = 0;
    const auto phase = [&](const char *pszName, const std::function<void()> &send) {
        const qint64 iDrops0 = socketDrops(iPort);
        const int iBefore = countRows(stDb);
        const qint64 iStartMs = QDateTime::currentMSecsSinceEpoch();
        const int iSentBefore = iSent;
        const double dCpu0 = guiThreadCpuMs(program.processId());
        send();
        qint64 iLastMs = QDateTime::currentMSecsSinceEpoch();
        const int iStored = waitStored(stDb, iBefore + (iSent - iSentBefore), &iLastMs) - iBefore;
        pump(1000);
        const double dCpu = guiThreadCpuMs(program.processId()) - dCpu0;
        const std::vector<double> v = latencies(stLatency, iStartMs, iLastMs + 1000);
        std::printf("%-6s sent %5d, stored %5d, last stored after %6.1f s, kernel drops %lld, GUI thread CPU "
                    "%.0f ms (%.2f ms per record); event latency ms p50 %.1f p99 %.1f max %.1f (%zu samples)\n",
                    pszName, iSent - iSentBefore, iStored, (iLastMs - iStartMs) / 1000.0,
                    static_cast<long long>(socketDrops(iPort) - iDrops0), dCpu,
                    iSent > iSentBefore ? dCpu / (iSent - iSentBefore) : 0.0, percentile(v, 50), percentile(v, 99),
                    v.empty() ? -1.0 : v.back(), v.size());
        std::fflush(stdout);
    };
    phase("idle", [&] { pump(o.iIdle * 1000); });
    phase("burst", [&] {
        for (int i = 0; i < o.iBurst; ++i)
            sender.writeDatagram(udptest::qsoRecord(iSent++, dtBase), to, iPort);
    });
    phase("paced", [&] {
        QElapsedTimer t;
        t.start();
        const int n = o.iRate * o.iSeconds;
        for (int k = 0; k < n; ++k) {
            const qint64 iDue = qint64(k) * 1000 / o.iRate;
            while (t.elapsed() < iDue)
                pump(int(std::min<qint64>(5, iDue - t.elapsed())));
            sender.writeDatagram(udptest::qsoRecord(iSent++, dtBase), to, iPort);
        }
    });
    program.kill();
    program.waitForFinished(5000);
    return 0;
}
