// The QSO list window over the logbook fixture (tests/common/filledlogbook.h,
// 100,000 QSOs or the count given), offscreen, five rounds: the window
// opened on the whole log to its first painted frame, a reload of the list
// (the window's loader, as Search runs it), then a click on the "Call" title
// and one on the "Name" title, each to the painted frame. Each step is timed
// beside its floor, SQLite alone on a connection of its own: a plain
// count(*) and the first 256 rows (every column) of the same ORDER BY, as
// many as the list fetches first; the ratio is per round. Each step also
// checks what the window shows against SQLite: the count in the title, and
// the record ids of the rows fetched, in their order, against those of the
// same ORDER BY (ties by record id, as the list orders them).
// The program opens the list from its main window, which has by then paid
// the process's first-widget costs (the style and its polish, the fonts,
// the first table view and header): so before round 1 a stand-in of the
// main window's kinds of widget is built and painted. The open of the
// list as the process's very first window is measured too, in a child run
// of this bench with --first-window, and printed beside it (not held to
// the goal: no operator opens it that way).
// Goals: open and reload within 100 ms, Call within 100 ms, Name within 300 ms.
// Usage: bench_qsolist_sort [QSOs] [rounds] [--first-window]
#include "logviews/freezetablewidget.h"
#include "logviews/qsolistloader.h"
#include "logviews/searchmodel.h"
#include "logviews/searchresultsdlg.h"
#include "logviews_bench_home.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QElapsedTimer>
#include <QFile>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QMainWindow>
#include <QMenuBar>
#include <QProcess>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

#include <sqlite3.h>

#include <cstdio>
#include <vector>

namespace {

// Runs the events until the watched widget painted again.
void untilPainted(PaintWatch &watch)
{
    QElapsedTimer t;
    t.start();
    while (!watch.m_bPainted && t.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

// SQLite alone: count(*) and the first 256 rows of the ORDER BY, every
// column read; milliseconds, the ids of those rows in *pIds, the count in
// *pnCount; -1 on error.
double floorMs(sqlite3 *pDb, const char *szOrder, std::vector<qint64> *pIds, int *pnCount)
{
    QElapsedTimer t;
    t.start();
    sqlite3_stmt *pCount = nullptr;
    if (sqlite3_prepare_v2(pDb, "SELECT count(*) FROM tbl_logQSO", -1, &pCount, nullptr) != SQLITE_OK
        || sqlite3_step(pCount) != SQLITE_ROW) {
        sqlite3_finalize(pCount);
        return -1;
    }
    *pnCount = sqlite3_column_int(pCount, 0);
    sqlite3_finalize(pCount);
    const QByteArray baSql = QByteArray("SELECT * FROM tbl_logQSO ORDER BY ") + szOrder;
    sqlite3_stmt *pStmt = nullptr;
    if (sqlite3_prepare_v2(pDb, baSql.constData(), -1, &pStmt, nullptr) != SQLITE_OK)
        return -1;
    pIds->clear();
    const int nColumns = sqlite3_column_count(pStmt);
    int iRecId = 0;
    while (iRecId < nColumns && qstrcmp(sqlite3_column_name(pStmt, iRecId), "recId") != 0)
        ++iRecId;
    while (pIds->size() < 256 && sqlite3_step(pStmt) == SQLITE_ROW) {
        for (int c = 0; c < nColumns; ++c)
            sqlite3_column_text(pStmt, c);
        pIds->push_back(sqlite3_column_int64(pStmt, iRecId));
    }
    sqlite3_finalize(pStmt);
    return double(t.nsecsElapsed()) / 1e6;
}

// The record ids of the rows the list fetched, in their order.
std::vector<qint64> shownIds(const QsoListLoader *pLoader)
{
    std::vector<qint64> ids;
    const CSearchModelDelegate *pModel = pLoader->model();
    for (int r = 0; pModel && r < pModel->rowCount() && r < 256; ++r)
        ids.push_back(pModel->QSqlQueryModel::data(pModel->index(r, qsolist::ColRecId)).toLongLong());
    return ids;
}

struct SStep
{
    const char *szName;
    const char *szFloorOrder; // the list's order, ties by record id
    double dGoalMs;
};

const SStep kSteps[] = {
    {"open", "startTime DESC, recId", 100},
    {"reload", "startTime DESC, recId", 100},
    {"sort by Call", "stCall ASC, recId", 100},
    {"sort by Name", "stName ASC, recId", 300},
};

// The main window's kinds of widget (a menu, a table of QSOs with its
// header, the entry line's combos, edits, buttons and check boxes), built,
// shown and painted; milliseconds.
double paintMainWindowStandIn(QMainWindow *pWindow)
{
    QElapsedTimer t;
    t.start();
    pWindow->menuBar()->addMenu(QStringLiteral("&Log"))->addAction(QStringLiteral("&Search"));
    auto *pCentral = new QWidget(pWindow);
    auto *pLayout = new QVBoxLayout(pCentral);
    auto *pGroup = new QGroupBox(QStringLiteral("QSO"), pCentral);
    auto *pGroupLayout = new QHBoxLayout(pGroup);
    pGroupLayout->addWidget(new QLabel(QStringLiteral("Call"), pGroup));
    pGroupLayout->addWidget(new QLineEdit(pGroup));
    auto *pBand = new QComboBox(pGroup);
    pBand->addItems({QStringLiteral("20m"), QStringLiteral("40m")});
    pGroupLayout->addWidget(pBand);
    pGroupLayout->addWidget(new QDateTimeEdit(QDateTime::currentDateTimeUtc(), pGroup));
    pGroupLayout->addWidget(new QCheckBox(QStringLiteral("Contest"), pGroup));
    pGroupLayout->addWidget(new QToolButton(pGroup));
    pGroupLayout->addWidget(new QPushButton(QStringLiteral("Log"), pGroup));
    pLayout->addWidget(pGroup);
    auto *pModel = new QStandardItemModel(20, 8, pWindow);
    for (int r = 0; r < pModel->rowCount(); ++r)
        for (int c = 0; c < pModel->columnCount(); ++c)
            pModel->setItem(r, c, new QStandardItem(QStringLiteral("R%1C%2").arg(r).arg(c)));
    auto *pShortLog = new QTableView(pCentral);
    pShortLog->setModel(pModel);
    pShortLog->setSortingEnabled(true);
    pLayout->addWidget(pShortLog);
    pWindow->setCentralWidget(pCentral);
    PaintWatch watch;
    pShortLog->viewport()->installEventFilter(&watch);
    pWindow->show();
    untilPainted(watch);
    pShortLog->viewport()->removeEventFilter(&watch);
    return double(t.nsecsElapsed()) / 1e6;
}

// The open of the list as the process's first window, from a child run with
// --first-window and one round: its "open" line, or why there is none.
QString firstWindowOpenLine(int nQsos)
{
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(),
                {QString::number(nQsos), QStringLiteral("1"), QStringLiteral("--first-window")});
    if (!child.waitForFinished(120000))
        return QStringLiteral("(the child run did not finish)");
    const QStringList lLines = QString::fromLocal8Bit(child.readAllStandardOutput()).split(QLatin1Char('\n'));
    for (const QString &stLine : lLines)
        if (stLine.contains(QLatin1String("round 1, open")))
            return stLine.trimmed();
    return QStringLiteral("(no open line in the child run)");
}

} // namespace

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("kova.*.debug=false"));
    const int nQsos = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 100000;
    const int nRounds = argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : 5;
    const bool bFirstWindow = argc > 3 && qstrcmp(argv[3], "--first-window") == 0;
    const LogviewsBenchHome home(nQsos);
    if (!home.ok())
        return 1;
    const QString stFile = home.logFile();
    sqlite3 *pFloor = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(stFile).constData(), &pFloor, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "floor connection: %s\n", sqlite3_errmsg(pFloor));
        sqlite3_close(pFloor);
        return 1;
    }
    std::printf("QSO list over %d QSOs (filled in %.2f s), %d rounds\n", nQsos, double(home.fillMs()) / 1000.0,
                nRounds);
    QMainWindow mainWindow;
    if (bFirstWindow)
        std::printf("  the list is the process's first window\n");
    else
        std::printf("  main window stand-in built and painted first: %.1f ms\n", paintMainWindowStandIn(&mainWindow));
    std::fflush(stdout);

    bool bOk = true;
    const QString stCount = QStringLiteral(": %1 QSO(s)").arg(nQsos);
    for (int iRound = 1; iRound <= nRounds; ++iRound) {
        QElapsedTimer t;
        t.start();
        SearchResultsDlg window(nullptr, QString());
        auto *pTable = window.findChild<FreezeTableWidget *>(QStringLiteral("tableView"));
        PaintWatch watch;
        pTable->viewport()->installEventFilter(&watch);
        window.show();
        untilPainted(watch);
        const double dOpen = double(t.nsecsElapsed()) / 1e6;
        QsoListLoader *pLoader = window.loader();

        for (const SStep &step : kSteps) {
            double dOurs = dOpen;
            if (step.szName != kSteps[0].szName) {
                watch.m_bPainted = false;
                t.restart();
                if (step.szName == kSteps[1].szName)
                    pLoader->slotSearch();
                else
                    QMetaObject::invokeMethod(
                        pTable->horizontalHeader(), "sectionClicked",
                        Q_ARG(int, step.szName == kSteps[2].szName ? int(qsolist::ColCall) : int(qsolist::ColName)));
                untilPainted(watch);
                dOurs = double(t.nsecsElapsed()) / 1e6;
            }
            std::vector<qint64> floorIds;
            int nFloorCount = 0;
            const double dFloor = floorMs(pFloor, step.szFloorOrder, &floorIds, &nFloorCount);
            const bool bSame = shownIds(pLoader) == floorIds && window.windowTitle().endsWith(stCount)
                               && nFloorCount == nQsos && dFloor >= 0;
            const bool bGoal = dOurs <= step.dGoalMs;
            std::printf("  round %d, %-12s ours %7.1f ms, SQLite %6.2f ms, ratio %6.1f; goal %.0f ms %s; rows and "
                        "count %s\n",
                        iRound, step.szName, dOurs, dFloor, dOurs / dFloor, step.dGoalMs, bGoal ? "ok" : "OVER",
                        bSame ? "as SQLite's" : "DIFFER");
            std::fflush(stdout);
            bOk = bOk && bSame && bGoal;
        }
    }
    sqlite3_close(pFloor);
    if (!bFirstWindow) {
        const QString stLine = firstWindowOpenLine(nQsos);
        std::printf("  as the process's first window (a child run, not held to the goal):\n    %s\n",
                    qPrintable(stLine));
        bOk = bOk && stLine.endsWith(QLatin1String("as SQLite's"));
    }
    return bOk ? 0 : 1;
}
