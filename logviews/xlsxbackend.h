#pragma once

#include "logviews/spreadsheetbackend.h"

#include <QHash>
#include <QMap>
#include <QRgb>
#include <QString>
#include <QVector>

#include <functional>

// The spreadsheet writer of the program: keeps the steps of one workbook in
// memory and writes them as an .xlsx file with libxlsxwriter when finished.
// The file is "<user data>/Exports/Kova4 <sheet name>.xlsx", or with " (2)",
// " (3)" … when that name is taken; open() makes the folder and proves that
// the file can be written. Left with the operator (close-on-destroy false)
// it is opened in the desktop's spreadsheet program through the opener.
//
// What the format asks: a text is a string cell (a text beginning with "="
// stays text), cut at 32,767 characters, with control characters other than
// tab and line break dropped; numbers are number cells, dates and times date
// cells shown as "yyyy-mm-dd" and "yyyy-mm-dd hh:mm:ss"; table headers are
// made unique ("QSL-S", "QSL-S2" …) as the spreadsheet program would rename
// them. The writer has no auto-fit of its own: autoFitColumns gives each
// column the width of its longest text + 1. The file is written beside its
// place and renamed into it when whole: a killed or failed export leaves no
// cut workbook. Rows of a range are kept as given (shared, not copied into
// cells) until the file is written.
class XlsxBackend : public SpreadsheetBackend
{
public:
    using Opener = std::function<void(const QString &stPath)>;

    // stFolder empty: userDataDir() + "/Exports".
    explicit XlsxBackend(const QString &stFolder = QString());
    ~XlsxBackend() override;

    bool open(const QString &stSheetName, QString *pError) override;
    void setCellValue(int iRow, int iColumn, const QString &stText) override;
    void setColumnWidth(int iColumn, int iWidth) override;
    void setAlignment(int iRow, int iColumn, int iHorizontal, int iVertical) override;
    void setFontColor(int iRow, int iColumn, const QColor &color) override;
    void setBold(int iRow, int iColumn) override;
    void setFill(int iRow, int iColumn, const QColor &color) override;
    void setBorder(int iRow, int iColumn) override;
    void setRangeValues(const QString &stFirst, const QString &stLast, const QVector<QVariantList> &rows) override;
    QString location() const override { return m_stPath; }
    void select(const QString &stCell) override;
    void freezePanes() override;
    void autoFitColumns() override;
    void addTable(const QString &stName, const QString &stAddress) override;
    bool finish(bool bCloseOnDestroy, QString *pError) override;

    // The file of the workbook (chosen by open()).
    QString filePath() const { return m_stPath; }

    // The text a cell can hold: cut at the format's limit, control
    // characters other than tab and line break dropped.
    static QString cellText(const QString &stText);
    // The text a value shows in a cell (a text as cellText gives it).
    static QString shownText(const QVariant &value);
    // Titles made unique by appending 2, 3 … to repeats.
    static QStringList uniqueHeaders(const QStringList &titles);

    // How a finished workbook is shown; an empty opener restores the
    // desktop's program. Tests record instead of starting anything.
    static void setOpener(Opener opener);

    struct CellFormat
    {
        int iHorizontal = 0;
        int iVertical = 0;
        bool bFontColor = false;
        QRgb fontColor = 0;
        bool bBold = false;
        bool bFill = false;
        QRgb fill = 0;
        bool bBorder = false;
        const char *pszNumFormat = nullptr; // a date's, a time's
        bool operator==(const CellFormat &other) const;
        bool isDefault() const { return *this == CellFormat(); }
    };

private:
    struct Cell
    {
        QString stText;
        bool bHasText = false;
        CellFormat format;
    };
    struct Table
    {
        QString stName;
        int iFirstRow = 0, iFirstColumn = 0, iLastRow = 0, iLastColumn = 0;
    };
    struct Range
    {
        int iFirstRow = 0, iFirstColumn = 0, iRows = 0, iColumns = 0;
        QVector<QVariantList> rows;
    };
    // The last range over a cell (-1: none) and its value there, or null.
    int rangeAt(int iRow, int iColumn) const;
    QVariant rangeValue(int iRow, int iColumn) const;
    Cell &cell(int iRow, int iColumn);
    QString writeFile(const QString &stPath) const;

    QString m_stFolder;
    QString m_stPath;
    QString m_stSheetName;
    // [row - 1][column - 1]
    QVector<QVector<Cell>> m_rows;
    QMap<int, int> m_columnWidths;
    int m_iSelFirstRow = 1, m_iSelFirstColumn = 1, m_iSelLastRow = 1, m_iSelLastColumn = 1;
    int m_iFreezeRow = 0, m_iFreezeColumn = 0;
    QVector<Table> m_tables;
    QVector<Range> m_ranges;
};
