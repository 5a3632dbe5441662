// How long the scheduler's start takes on hostile "schedule.txt" files, and
// how much memory it takes for them: two good records followed by a 400 KB
// run of "<", by 100,000 tags without a colon, and a record whose text is
// 100 MB. Each case runs Scheduler::loadTasks in a temporary home, as the
// main window does at start-up. Targets: each case under 100 ms, and the
// peak resident memory under 64 MB above the start.
#include "config/scheduler.h"
#include "platform/folders.h"
#include "platform/scriptedprompt.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLoggingCategory>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <cstdio>

namespace {

long peakRssKb()
{
    struct rusage usage
    {
    };
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// The file: the head, then iRepeat times the piece, then the tail, written
// piece by piece so that no copy of a large file is held here.
bool writeSchedule(const QByteArray &baHead, const QByteArray &baPiece, int iRepeat, const QByteArray &baTail)
{
    QDir().mkpath(dataDir());
    QFile::remove(Scheduler::filePath() + QLatin1String(".refused"));
    QFile file(Scheduler::filePath());
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(baHead) != baHead.size())
        return false;
    for (int i = 0; i < iRepeat; ++i) {
        if (file.write(baPiece) != baPiece.size())
            return false;
    }
    return file.write(baTail) == baTail.size();
}

} // namespace

int main(int argc, char *argv[])
{
    QTemporaryDir home;
    if (!home.isValid())
        return 1;
    qputenv("HOME", home.path().toLocal8Bit());
    qputenv("XDG_DATA_HOME", home.filePath(QStringLiteral("data")).toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", home.filePath(QStringLiteral("config")).toLocal8Bit());
    QCoreApplication app(argc, argv);
    ScriptedUserPrompt prompt;
    QLoggingCategory::setFilterRules(QStringLiteral("kova.*=false"));

    SSchedulerTask good;
    good.m_stLabel = QStringLiteral("a");
    good.m_stText = QStringLiteral("Check the antenna");
    const QByteArray baGood = writeSchedulerTasks({good, good});
    struct Case
    {
        const char *pszName;
        QByteArray baHead;
        QByteArray baPiece;
        int iRepeat;
        QByteArray baTail;
    };
    const QByteArray baMb(1024 * 1024, 'x');
    const Case cases[] = {
        {"400 KB run of <", baGood, QByteArray(1024, '<'), 400, QByteArray("><EOR")},
        {"100,000 tags without a colon", baGood, QByteArray("<X>"), 100000, QByteArray("<LABEL:9")},
        {"a 100 MB text field", baGood + QByteArray("<LABEL:1>c<TYPE:1>1<TEXT:104857600>"), baMb, 100,
         QByteArray("<DISABLED:1>0<RUNONCE:1>1<START:19>2024-05-17T12:00:00<FINISH:19>2024-05-17T12:00:00"
                    "<HOURLY:8>00:00:00<DAYS:1>0<LASTRUN:5><EOR>\n")},
    };
    int iFailed = 0;
    for (const Case &c : cases) {
        if (!writeSchedule(c.baHead, c.baPiece, c.iRepeat, c.baTail)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(Scheduler::filePath()));
            return 1;
        }
        const long lBeforeKb = peakRssKb();
        QElapsedTimer timer;
        timer.start();
        {
            Scheduler scheduler;
            scheduler.loadTasks();
        }
        const qint64 iMs = timer.elapsed();
        const long lGrowthKb = peakRssKb() - lBeforeKb;
        const bool bOk = iMs < 100 && lGrowthKb < 64 * 1024;
        iFailed += bOk ? 0 : 1;
        std::printf("%-30s %7lld ms  peak +%6ld MB  %s\n", c.pszName, static_cast<long long>(iMs), lGrowthKb / 1024,
                    bOk ? "ok" : "TOO SLOW OR TOO BIG");
    }
    return iFailed == 0 ? 0 : 2;
}
