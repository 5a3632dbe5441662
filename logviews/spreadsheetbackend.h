#pragma once

#include <QColor>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVector>

// The automation steps of a spreadsheet writer, one call each, in the
// spreadsheet's own terms: 1-based rows and columns, A1 addresses, the
// spreadsheet program's alignment codes. `CExcelExport` drives one backend
// for one workbook; the xlsx file writer, a recording one for tests and any
// later program link implement it. Calls come from the GUI thread.
class SpreadsheetBackend
{
public:
    virtual ~SpreadsheetBackend() = default;

    // Makes a new workbook with one worksheet named stSheetName. false: no
    // workbook; *pError tells where and why (a path and the reason).
    virtual bool open(const QString &stSheetName, QString *pError) = 0;

    virtual void setCellValue(int iRow, int iColumn, const QString &stText) = 0;
    virtual void setColumnWidth(int iColumn, int iWidth) = 0;
    // Horizontal -4131 left, -4108 centre, -4152 right; vertical -4160 top,
    // -4108 centre, -4107 bottom.
    virtual void setAlignment(int iRow, int iColumn, int iHorizontal, int iVertical) = 0;
    virtual void setFontColor(int iRow, int iColumn, const QColor &color) = 0;
    virtual void setBold(int iRow, int iColumn) = 0;
    virtual void setFill(int iRow, int iColumn, const QColor &color) = 0;
    // A thin line on all four sides.
    virtual void setBorder(int iRow, int iColumn) = 0;
    // Rows of values from the cell stFirst ("A2") to stLast ("C4"), one list
    // per row with one value per column: a text, a number (an integer or a
    // double), a date or a date and time (QDate, QDateTime, shown as such);
    // a null value leaves the cell empty.
    virtual void setRangeValues(const QString &stFirst, const QString &stLast, const QVector<QVariantList> &rows) = 0;
    // Where the finished workbook is, to tell the operator; empty when the
    // backend keeps no file.
    virtual QString location() const { return QString(); }
    virtual void select(const QString &stCell) = 0;
    // Keeps the rows above the selected cell in view.
    virtual void freezePanes() = 0;
    // Fits every column's width to its contents.
    virtual void autoFitColumns() = 0;
    // A table object over an absolute address ("$A$1:$C$4") whose first row
    // holds the headers.
    virtual void addTable(const QString &stName, const QString &stAddress) = 0;
    // Ends the workbook: bCloseOnDestroy false leaves it with the operator
    // (opened in the desktop's spreadsheet program), true only keeps it.
    // false: it could not be kept; *pError tells where and why.
    virtual bool finish(bool bCloseOnDestroy, QString *pError) = 0;
};
