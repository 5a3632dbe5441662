// The QSO list over the 100,000-QSO fixture (tests/common/filledlogbook.h),
// offscreen: a load (count, list query, first 256 rows, first painted
// frame; goal 300 ms), page-down steps with their fetches (goal: 95th
// percentile within 16 ms, none above 50 ms), restoring a top row of 99,000
// (fetched until reached; goal 3 s), the resident memory then, and SQLite's
// plan of the list query, which should walk the start-time index; then the
// whole QSO list window opened with stored settings (filters, hidden columns,
// widths, a top row) and its filter lists filled, to its first painted frame
// (goal 700 ms).
// Usage: bench_logviews [QSOs] (default 100,000).
#include "config/settings.h"
#include "logbook/logdb.h"
#include "logviews/freezetablewidget.h"
#include "logviews/qsolistloader.h"
#include "logviews/searchmodel.h"
#include "logviews/searchresultsdlg.h"
#include "logviews_bench_home.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QLoggingCategory>
#include <QSqlRecord>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

long residentKiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    return -1;
}

const char *verdict(bool bOk)
{
    return bOk ? "ok" : "OVER";
}

} // namespace

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("kova.*.debug=false"));
    const int nQsos = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 100000;
    const LogviewsBenchHome home(nQsos);
    if (!home.ok())
        return 1;
    std::printf("%d QSOs filled in %.2f s\n", nQsos, double(home.fillMs()) / 1000.0);

    QWidget host;
    host.setWindowTitle(QStringLiteral("Search results"));
    auto *pTable = new FreezeTableWidget(&host);
    pTable->resize(1400, 800);
    host.resize(1400, 800);
    host.show();
    QsoListLoader loader(pTable, &host);

    QElapsedTimer timer;
    timer.start();
    loader.loadQsoList(QString());
    host.repaint();
    const qint64 iLoadMs = timer.elapsed();
    std::printf("load: %lld ms (goal 300 ms) %s; %s, %d rows fetched\n", iLoadMs, verdict(iLoadMs <= 300),
                qPrintable(host.windowTitle()), loader.model()->rowCount());

    pTable->setFocus();
    pTable->setCurrentIndex(loader.model()->index(0, 0));
    std::vector<double> vecSteps;
    for (int i = 0; i < 400; ++i) {
        QElapsedTimer step;
        step.start();
        QKeyEvent press(QEvent::KeyPress, Qt::Key_PageDown, Qt::NoModifier);
        QApplication::sendEvent(pTable, &press);
        // The frame: the table's and the overlay's pending paints.
        QCoreApplication::processEvents();
        vecSteps.push_back(double(step.nsecsElapsed()) / 1e6);
    }
    std::vector<double> vecSorted = vecSteps;
    std::sort(vecSorted.begin(), vecSorted.end());
    const double dP95 = vecSorted.at(size_t(0.95 * double(vecSorted.size() - 1)));
    const double dMax = vecSorted.back();
    std::printf("page down x%zu: p95 %.2f ms (goal 16 ms) %s, max %.2f ms (goal 50 ms) %s; row %d, %d rows fetched\n",
                vecSteps.size(), dP95, verdict(dP95 <= 16), dMax, verdict(dMax <= 50), pTable->currentIndex().row(),
                loader.model()->rowCount());

    loader.loadQsoList(QString());
    SQsoListViewState state = loader.viewState();
    state.iTopRow = nQsos - 1000;
    loader.setViewState(state);
    timer.restart();
    loader.keepViewState(false);
    host.repaint();
    const qint64 iRestoreMs = timer.elapsed();
    std::printf("restore top row %d: %lld ms (goal 3000 ms) %s; top row shown %d, %d rows fetched\n", state.iTopRow,
                iRestoreMs, verdict(iRestoreMs <= 3000), pTable->indexAt(QPoint(0, 0)).row(),
                loader.model()->rowCount());
    std::printf("resident memory: %.1f MiB\n", double(residentKiB()) / 1024.0);

    {
        Settings settings;
        settings.beginGroup(QStringLiteral("searchResultsDlg"));
        settings.setValue(QStringLiteral("Hidden-columns"), QStringLiteral("7,12,"));
        settings.setValue(QStringLiteral("Columns-sizes"), QStringLiteral("4,120;5,160;"));
        settings.setValue(QStringLiteral("Vertical-State"), 500);
        settings.setValue(QStringLiteral("Filter-Band"), QStringLiteral("20m"));
        settings.setValue(QStringLiteral("Filter-Text"), QStringLiteral("DL"));
    }
    timer.restart();
    {
        SearchResultsDlg window(nullptr, QString());
        PaintWatch watch;
        window.findChild<QWidget *>(QStringLiteral("tableView"))->installEventFilter(&watch);
        window.show();
        while (!watch.m_bPainted)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        const qint64 iWindowMs = timer.elapsed();
        std::printf("QSO list window to its first frame: %lld ms (goal 700 ms) %s; %s\n", iWindowMs,
                    verdict(iWindowMs <= 700), qPrintable(window.windowTitle()));
    }

    int iCount = 0;
    CLogDb log;
    const QString stSql = log.queryQsos(QString(), iCount).lastQuery();
    QSqlQuery plan;
    if (plan.exec(QStringLiteral("EXPLAIN QUERY PLAN ") + stSql)) {
        std::printf("EXPLAIN QUERY PLAN of the list query:\n");
        bool bIndex = false;
        while (plan.next()) {
            const QString stDetail = plan.value(3).toString();
            bIndex = bIndex || stDetail.contains(QLatin1String("idxStartTime"));
            std::printf("  %s\n", qPrintable(stDetail));
        }
        std::printf("start-time index used: %s\n", bIndex ? "yes" : "NO");
    }
    return 0;
}
