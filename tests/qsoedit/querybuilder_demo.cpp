// The SQL report builder over a filled logbook of 2,000 QSOs, for pictures
// (scripts/screenshot-querybuilder): "list" the rows of five fields, sorted
// by start descending and filtered by call; "grouped" the bands with their
// counts. Its logbook lives in a temporary folder; not a test.

#include "../common/demolook.h"
#include "../common/filledlogbook.h"
#include "logbook/cdbquorvel.h"
#include "logviews/querytableheader.h"
#include "platform/scriptedprompt.h"
#include "qsoedit/dlgquerybuilder.h"
#include "qsoedit/filterfields.h"

#include <QApplication>
#include <QListWidget>
#include <QTableWidget>
#include <QTemporaryDir>

#include <cstdio>

// Drives the builder through its own widgets. The first list entry fills the field grid, check
// states and sort clicks then compose the report, and the event loop keeps the window up for the
// picture. An argument other than "grouped" gives the rows of the list.
int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QString stWhich = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("list");
    QFont::insertSubstitution(QStringLiteral("MS Shell Dlg 2"), QStringLiteral("DejaVu Sans"));
    kovatest::applyDemoLook(app);
    // Declared before the logbook and the dialog, so it is destroyed after them and the folder
    // outlives both.
    QTemporaryDir dir;
    CDBQuorvel db;
    const kovatest::SFixtureResult r =
        kovatest::openFilledLogbook(db, dir.filePath(QStringLiteral("quorvel.db3")), 2000);
    if (!r.bOk) {
        std::fprintf(stderr, "fixture: %s\n", qPrintable(r.stError));
        return 1;
    }
    ScriptedUserPrompt prompt;
    CDlgQueryBuilder dlg(QSqlDatabase::database());
    dlg.resize(1400, 800);
    dlg.show();
    auto *pList = dlg.findChild<QListWidget *>(QStringLiteral("lstTables"));
    auto *pGrid = dlg.findChild<QTableWidget *>(QStringLiteral("lstFields"));
    dlg.onTableItemClicked(pList->item(0));
    // Row 0 is the "All" row, so the search starts at 1. The field name lies in column 0's user
    // data, not in its text. The callers use the row unchecked, so they may name only fields the
    // grid holds.
    const auto rowOf = [&](const char *szField) {
        for (int row = 1; row < pGrid->rowCount(); ++row) {
            if (pGrid->item(row, 0)->data(Qt::UserRole).toString() == QLatin1String(szField))
                return row;
        }
        return -1;
    };
    if (stWhich == QLatin1String("grouped")) {
        pGrid->item(rowOf("bandName"), 0)->setCheckState(Qt::Checked);
        pGrid->item(rowOf("bandName"), 1)->setCheckState(Qt::Checked);
    } else {
        for (const char *sz : {"stCall", "startTime", "bandName", "stMode", "frRx"})
            pGrid->item(rowOf(sz), 0)->setCheckState(Qt::Checked);
        // Two clicks on the sort cell take it from none over ascending to descending.
        dlg.slotFieldItemClicked(pGrid->model()->index(rowOf("startTime"), 2));
        dlg.slotFieldItemClicked(pGrid->model()->index(rowOf("startTime"), 2));
        // The editors belong to the result's header, so the fields are ticked before the filter is
        // set.
        for (CFilterFieldEdit *pEdit : dlg.resultHeader()->filterEdits()) {
            if (pEdit->property("fieldName").toString() == QLatin1String("stCall"))
                pEdit->setFilterText(QStringLiteral("dl|f"));
        }
    }
    return app.exec();
}
