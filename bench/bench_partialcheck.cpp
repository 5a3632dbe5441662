// The contest bar's partial check on the MASTER.SCP list of the tests: index
// build time and memory (goals 300 ms, 64 MB), then microseconds per
// keystroke (median, p99) typing every 40th call key by key, each key a
// search and the list's HTML, without an engine and with a stand-in engine
// that answers one state query per listed call the way the bar asks it.
#include "logbar/partialcheck.h"
#include "logbook/qsodata.h"
#include "tests/common/testdirs.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QMap>

#include <algorithm>
#include <cstdio>

static long rssKb()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : f.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    }
    return 0;
}

static double percentile(QVector<double> v, double p)
{
    std::sort(v.begin(), v.end());
    return v.isEmpty() ? 0 : v.at(qMin(v.size() - 1, int(p * v.size())));
}

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QString stList = testdirs::testData("/country/master.scp");

    QVector<double> vBuild;
    long iRssBefore = 0;
    long iRssAfter = 0;
    qint64 iIndexBytes = 0;
    int iCalls = 0;
    for (int i = 0; i < 5; ++i) {
        iRssBefore = rssKb();
        CPartialCheckIndex index;
        QElapsedTimer t;
        t.start();
        iCalls = loadMasterList(stList, index).iCalls;
        vBuild.append(t.nsecsElapsed() / 1e6);
        iRssAfter = rssKb();
        iIndexBytes = index.memoryBytes();
    }
    std::printf("calls %d, build median %.1f ms (goal 300 ms), index %.1f MB, RSS growth %.1f MB (goal 64 MB)\n",
                iCalls, percentile(vBuild, 0.5), iIndexBytes / 1048576.0, (iRssAfter - iRssBefore) / 1024.0);

    CPartialCheckIndex index;
    loadMasterList(stList, index);
    QList<QByteArray> typed;
    {
        QFile f(stList);
        f.open(QIODevice::ReadOnly);
        int n = 0;
        for (const QByteArray &line : f.readAll().split('\n')) {
            const QByteArray call = line.trimmed();
            if (call.isEmpty() || call.startsWith('#'))
                continue;
            if (n++ % 40 == 0)
                typed << call;
        }
    }
    // The stand-in engine: one record per listed call and a state map back.
    QSet<QString> worked;
    for (int i = 0; i < typed.size(); i += 7)
        worked.insert(QString::fromLatin1(typed.at(i)));
    auto engine = [&worked](const QString &stCall) {
        QsoData probe;
        probe.stCall = stCall;
        probe.stMode = QStringLiteral("CW");
        probe.stBand = QStringLiteral("20m");
        probe.uiRecId = uint(-60000);
        const QList<QsoData> list {probe};
        QMap<quint32, int> states;
        states.insert(list.at(0).uiRecId, worked.contains(list.at(0).stCall) ? 0 : 1);
        return states.value(uint(-60000), 4);
    };
    for (int pass = 0; pass < 2; ++pass) {
        QVector<double> vKeys;
        std::function<int(const QString &)> stateOf;
        if (pass == 1)
            stateOf = engine;
        qint64 iListed = 0;
        for (const QByteArray &call : typed) {
            for (int n = 1; n <= call.size(); ++n) {
                const QByteArray text = call.left(n);
                QElapsedTimer t;
                t.start();
                const QStringList calls = index.search(text);
                const QString stHtml =
                    partialListHtml(calls, QString::fromLatin1(text), QStringLiteral("#ff0000"), stateOf);
                vKeys.append(t.nsecsElapsed() / 1e3);
                iListed += calls.size() + (stHtml.isEmpty() ? 0 : 0);
            }
        }
        std::printf("%s: %d keys, %.1f listed per key, median %.1f us, p99 %.1f us per keystroke\n",
                    pass == 0 ? "without engine" : "with engine", int(vKeys.size()), double(iListed) / vKeys.size(),
                    percentile(vKeys, 0.5), percentile(vKeys, 0.99));
    }
    return 0;
}
