// The SQL report builder over the 100,000-QSO fixture (tests/common/
// filledlogbook.h), offscreen: each grid action (ticking "All", unticking
// it, one field, "Unique" on a hidden field, a sort cycle by cell, a title
// click, Up on row 3) and one filter change, each with its statement and row
// count and the first rows fetched, in milliseconds; goal below 300 ms each.
// Usage: bench_querybuilder [QSOs] (default 100,000).
#include "../tests/common/filledlogbook.h"
#include "logbook/cdbquorvel.h"
#include "logviews/querytableheader.h"
#include "platform/scriptedprompt.h"
#include "qsoedit/dlgquerybuilder.h"
#include "qsoedit/filterfields.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QListWidget>
#include <QLoggingCategory>
#include <QTableWidget>
#include <QTemporaryDir>

#include <cstdio>
#include <functional>

// Fills a temporary logbook, opens the query builder dialog on it and drives its grid, slots and
// filter edits directly, without mouse or keyboard events. The steps form one chain: each starts
// from the ticks, sorting and filter the earlier ones left, so moving or dropping one changes what
// later ones measure. Steps over the goal are counted and printed but leave the exit code at 0;
// only a failed fill returns 1.
int main(int argc, char *argv[])
{
    // Has to be set before QApplication is constructed, which is when Qt picks its platform
    // plugin.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("kova.*.debug=false"));
    const int nQsos = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 100000;
    ScriptedUserPrompt prompt;
    QTemporaryDir dir;
    CDBQuorvel db;
    const kovatest::SFixtureResult r =
        kovatest::openFilledLogbook(db, dir.filePath(QStringLiteral("quorvel.db3")), nQsos);
    if (!dir.isValid() || !r.bOk) {
        std::fprintf(stderr, "fill failed: %s\n", qPrintable(r.stError));
        return 1;
    }
    std::printf("%d QSOs filled in %.2f s\n", nQsos, double(r.iMs) / 1000.0);

    int nOver = 0;
    // Events pending after the action are processed inside the timed span, so work it posts counts
    // too. The lblInfo text is read after the time is taken. Exactly 300 ms already counts as
    // over.
    const auto measure = [&](const char *szWhat, const std::function<void()> &fn, CDlgQueryBuilder *pDlg) {
        QElapsedTimer timer;
        timer.start();
        fn();
        QCoreApplication::processEvents();
        const qint64 iMs = timer.elapsed();
        nOver += iMs < 300 ? 0 : 1;
        std::printf("%-34s %5lld ms (goal 300 ms) %s; %s\n", szWhat, iMs, iMs < 300 ? "ok" : "OVER",
                    pDlg ? qPrintable(pDlg->findChild<QLabel *>(QStringLiteral("lblInfo"))->text()) : "");
    };

    // Declared after db and dir, so the dialog is destroyed before the database and its directory.
    std::unique_ptr<CDlgQueryBuilder> pDlg;
    // The dialog does not exist yet when the arguments are evaluated, hence nullptr and no info
    // text for this step.
    measure(
        "open", [&] { pDlg = std::make_unique<CDlgQueryBuilder>(QSqlDatabase::database()); }, nullptr);
    pDlg->show();
    auto *pList = pDlg->findChild<QListWidget *>(QStringLiteral("lstTables"));
    auto *pGrid = pDlg->findChild<QTableWidget *>(QStringLiteral("lstFields"));
    measure(
        "select \"Log data base\"", [&] { pDlg->onTableItemClicked(pList->item(0)); }, pDlg.get());
    // Finds a field by the name in its first cell's UserRole data, starting below row 0, the "All"
    // row. Callers run it anew inside each action, so rows may move between steps, and they use
    // the result unchecked, so the field must be in the grid.
    const auto rowOf = [&](const char *szField) {
        for (int row = 1; row < pGrid->rowCount(); ++row) {
            if (pGrid->item(row, 0)->data(Qt::UserRole).toString() == QLatin1String(szField))
                return row;
        }
        return -1;
    };
    // Setting a check state that is already set changes nothing in Qt and signals nothing, so each
    // tick must really flip the box to measure anything.
    const auto tick = [&](int iRow, int iColumn, bool bOn) {
        pGrid->item(iRow, iColumn)->setCheckState(bOn ? Qt::Checked : Qt::Unchecked);
    };
    measure(
        "tick All", [&] { tick(0, 0, true); }, pDlg.get());
    measure(
        "untick All", [&] { tick(0, 0, false); }, pDlg.get());
    measure(
        "tick Call", [&] { tick(rowOf("stCall"), 0, true); }, pDlg.get());
    measure(
        "tick Band", [&] { tick(rowOf("bandName"), 0, true); }, pDlg.get());
    // The same click three times; the labels hold only if Call starts out unsorted.
    for (const char *sz : {"sort Call ASC", "sort Call DESC", "sort Call <none>"})
        measure(
            sz, [&] { pDlg->slotFieldItemClicked(pGrid->model()->index(rowOf("stCall"), 2)); }, pDlg.get());
    measure(
        "title click (Band ASC)", [&] { pDlg->slotColumnClicked(1); }, pDlg.get());
    measure(
        "Up on row 3", [&] { pDlg->slotMoveRowTo(-1, 3); }, pDlg.get());
    // Mode counts as hidden because "untick All" came before and only Call and Band were ticked
    // since.
    measure(
        "Unique on hidden Mode", [&] { tick(rowOf("stMode"), 1, true); }, pDlg.get());
    measure(
        "filter Call \"dl\"",
        [&] {
            // Only the edit belonging to stCall is changed; without a match the step would time an
            // unchanged dialog.
            for (CFilterFieldEdit *pEdit : pDlg->resultHeader()->filterEdits()) {
                if (pEdit->property("fieldName").toString() == QLatin1String("stCall"))
                    pEdit->setFilterText(QStringLiteral("dl"));
            }
        },
        pDlg.get());
    measure(
        "Unique off", [&] { tick(rowOf("stMode"), 1, false); }, pDlg.get());
    std::printf("%d of the actions over the goal\n", nOver);
    return 0;
}
