#pragma once

#include <QSqlDatabase>
#include <QSqlQuery>

#include "country/progressrelay.h"

// Copies the prefix database into two tables of the logbook file: tbl_Dxcc
// (one row per entity) and tbl_PfxInfo (one row per prefix entry; exception
// entries are not copied). Nothing in the program reads these tables; they
// mirror the prefix database for outside tools.
//
// GUI thread, on the logbook connection. Every INSERT is its own statement;
// the dialog is refreshed and events are processed every tenth row.
class CDxccTableBuilder
{
public:
    // pProgressDialog may be null (see ProgressRelay).
    explicit CDxccTableBuilder(QObject *pProgressDialog, QSqlDatabase db = QSqlDatabase::database());

    // Drops, creates and fills both tables. Statement failures are logged and
    // skipped; always true.
    bool build();
    void insertDxccRows();
    void insertPfxInfoRows();

private:
    ProgressRelay m_progress;
    QSqlQuery m_query;
};
