#pragma once

#include "logviews/spreadsheetbackend.h"

#include <QColor>
#include <QDateTime>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>

// Writes a table into a new workbook: the header and table cells one by one
// (text, width, alignment, colours, bold, border), a block of rows at once,
// then a frozen header row or a table named "TableQSOs". Used as a local
// object for one export in the GUI thread: construct, test isOpen, write,
// freezeHeader or formatAsTable, destroy. Rows and columns are 1-based;
// row 1 is the header row, data rows start at "A2". Cells of writeCell hold
// text; those of writeRange texts, numbers, dates and times as given.
//
// The workbook is made by a `SpreadsheetBackend` (by default the xlsx file
// writer); when it cannot be made, one "Warning" box tells the path and the
// reason and isOpen is false (then write nothing and destroy). On
// destruction the workbook is finished: with close-on-destroy false it is
// left with the operator, opened in the desktop's spreadsheet program; an
// information box tells where its file is (a warning why it is not).
class CExcelExport
{
public:
    using BackendFactory = std::function<std::unique_ptr<SpreadsheetBackend>()>;

    explicit CExcelExport(bool bCloseOnDestroy);
    // The worksheet is named after now, "dd-MM-yyyy hh mm".
    CExcelExport(bool bCloseOnDestroy, std::unique_ptr<SpreadsheetBackend> pBackend,
                 const QDateTime &now = QDateTime::currentDateTime());
    ~CExcelExport();
    CExcelExport(const CExcelExport &) = delete;
    CExcelExport &operator=(const CExcelExport &) = delete;

    bool isOpen() const { return m_bOpen; }
    QString sheetName() const { return m_stSheetName; }

    // The column gets width + 1; the last width written to a column decides.
    // alignment: Qt alignment flags, 0 leaves the cell's default alignment.
    void writeCell(int iRow, int iColumn, const QString &stText, bool bBold, const QColor &fontColor,
                   const QColor &background, int iWidth, int iAlignment, bool bBorder);
    // rows: a list (QVariantList) of iRowCount lists, one value per column
    // from A to stLastColumn (a text, number, QDate or QDateTime; null for an
    // empty cell); written from "A2". An empty stLastColumn writes nothing.
    void writeRange(int iRowCount, const QVariant &rows, const QString &stLastColumn);
    // Freezes row 1, fits the column widths and makes row 1 and the
    // iRowCount data rows the table "TableQSOs"; leaves A2 selected.
    void formatAsTable(int iRowCount, const QString &stLastColumn);
    void freezeHeader();

    // 1 A, 26 Z, 27 AA, 702 ZZ, 703 AAA; empty below 1.
    static QString columnName(int iColumn);

    // The spreadsheet codes of a set of Qt alignment flags.
    static int horizontalCode(int iAlignment);
    static int verticalCode(int iAlignment);

    // The backend the one-argument constructor uses; an empty factory
    // restores the xlsx file writer. For tests of the windows that export.
    static void setBackendFactory(BackendFactory factory);

private:
    std::unique_ptr<SpreadsheetBackend> m_pBackend;
    bool m_bOpen = false;
    bool m_bCloseOnDestroy = false;
    QString m_stSheetName;
};
