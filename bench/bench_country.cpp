// Prefix index build time and call look-ups per second with the shipped
// country file and the master call list of the tests.
#include "country/dxccdatabase.h"
#include "country/resolver.h"
#include "tests/common/testdirs.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QStringList>
#include <QThread>

#include <algorithm>
#include <cstdio>

// Gives one call per line, trimmed, with blank lines and # comments dropped. A file that can't be
// opened gives an empty list, which main takes as a failure.
static QStringList readCalls(const QString &stPath)
{
    QStringList l;
    QFile f(stPath);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return l;
    while (!f.atEnd()) {
        const QString st = QString::fromLatin1(f.readLine()).trimmed();
        if (!st.isEmpty() && !st.startsWith(QLatin1Char('#')))
            l.append(st);
    }
    return l;
}

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QString stCty = testdirs::sourceDir("/resources/data/cty.dat");
    const QStringList lCalls = readCalls(testdirs::sourceDir("/tests/data/country/master.scp"));
    if (lCalls.isEmpty()) {
        std::fprintf(stderr, "no calls\n");
        return 1;
    }

    QVector<double> vBuild;
    for (int i = 0; i < 5; ++i) {
        // Each of the five runs has to build from empty tables. The last run's tables stay filled
        // after db is gone, and the look-ups below use them.
        clearDxccTables();
        QElapsedTimer t;
        t.start();
        CDxccDatabase db;
        if (!db.loadCtyFile(stCty))
            return 1;
        vBuild.append(t.nsecsElapsed() / 1e6);
    }
    std::sort(vBuild.begin(), vBuild.end());
    {
        // The block ends the lock before the look-ups start.
        DxccLock lock(dxccMutex());
        std::printf("prefix index build (cty.dat, %zu entities, %d entries, %zu keys): min %.1f ms, median %.1f ms\n",
                    dxccTables().vEntities.size(), dxccTables().vPrefixEntries.size(), dxccTables().vPrefixIndex.size(),
                    vBuild.first(), vBuild[vBuild.size() / 2]);
    }

    setHomePosition(52.5, 13.4);
    // Times one walk over the whole list in the calling thread. A negative result counts as
    // unresolved; the distance is requested but thrown away.
    auto pass = [&](const char *pName) {
        QElapsedTimer t;
        t.start();
        int iResolved = 0;
        for (const QString &st : lCalls) {
            double dDistance = 0.0;
            iResolved += lookupDxcc(st, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                    &dDistance)
                                 >= 0
                             ? 1
                             : 0;
        }
        const double dSec = t.nsecsElapsed() / 1e9;
        std::printf("%s: %d calls in %.3f s, %.0f look-ups/s (%d resolved)\n", pName, int(lCalls.size()), dSec,
                    lCalls.size() / dSec, iResolved);
    };
    // Order matters: the first pass starts with an empty cache and fills it for the second.
    clearDxccCache();
    pass("cold cache, one thread");
    pass("warm cache, one thread");

    // Emptied again, so that the threads don't profit from the passes above.
    clearDxccCache();
    QElapsedTimer t;
    t.start();
    QList<QThread *> lThreads;
    for (int k = 0; k < 8; ++k) {
        // k is copied because the loop goes on changing it; lCalls can be a reference since main
        // waits for the threads. Thread 0 takes calls 0, 8, 16, thread 1 takes 1, 9, 17, so no
        // index is looked up twice.
        lThreads.append(QThread::create([&lCalls, k] {
            for (int i = k; i < lCalls.size(); i += 8)
                lookupDxcc(lCalls[i]);
        }));
        lThreads.last()->start();
    }
    // A QThread must have finished before it is deleted. The time read afterwards includes
    // starting the threads and waiting for the slowest.
    for (QThread *p : lThreads) {
        p->wait();
        delete p;
    }
    const double dSec = t.nsecsElapsed() / 1e9;
    std::printf("cold cache, 8 threads (one lock): %.0f look-ups/s\n", lCalls.size() / dSec);
    return 0;
}
