/*
 * Turns cell, range and table requests into calls on a spreadsheet backend that lives as long as
 * the exporter. The constructor opens the workbook and records the success in m_bOpen; the writing
 * methods return at once without it, so a failed open costs one warning and no further calls. The
 * destructor finishes the workbook and reports the outcome, which means the result is not known
 * before the object is gone. The backend comes from the caller or from a replaceable process-wide
 * factory.
 */
#include "logviews/excelexport.h"

#include "logviews/xlsxbackend.h"
#include "platform/userprompt.h"

#include <QCoreApplication>
#include <QDir>

namespace {

// The static is created on first use and returned by reference, so setBackendFactory assigns the
// very object that makeSpreadsheetBackend reads.
CExcelExport::BackendFactory &spreadsheetBackendFactory()
{
    static CExcelExport::BackendFactory factory;
    return factory;
}

std::unique_ptr<SpreadsheetBackend> makeSpreadsheetBackend()
{
    // An empty std::function tests false; calling it would throw, so the xlsx writer takes over in
    // that case.
    if (spreadsheetBackendFactory())
        return spreadsheetBackendFactory()();
    return std::make_unique<XlsxBackend>();
}

// Horizontal and vertical parts of Qt::Alignment.
constexpr int kXlHorizontalMask = 0x1f;
constexpr int kXlVerticalMask = 0x1e0;

constexpr int kXlLeft = -4131;
constexpr int kXlCentre = -4108;
constexpr int kXlRight = -4152;
constexpr int kXlTop = -4160;
constexpr int kXlBottom = -4107;

const char *const kXlTableName = "TableQSOs";

} // namespace

CExcelExport::CExcelExport(bool bCloseOnDestroy) : CExcelExport(bCloseOnDestroy, makeSpreadsheetBackend()) {}

// The sheet name has a space between hours and minutes because a worksheet name may not contain a
// colon.
CExcelExport::CExcelExport(bool bCloseOnDestroy, std::unique_ptr<SpreadsheetBackend> pBackend, const QDateTime &now)
    : m_pBackend(std::move(pBackend)), m_bCloseOnDestroy(bCloseOnDestroy),
      m_stSheetName(now.toString(QStringLiteral("dd-MM-yyyy hh mm")))
{
    QString stError;
    // A null backend ends the test before open is called and leaves stError empty, so the general
    // text below is shown for it.
    m_bOpen = m_pBackend && m_pBackend->open(m_stSheetName, &stError);
    if (!m_bOpen) {
        if (stError.isEmpty())
            stError = QCoreApplication::translate("CExcelExport", "No spreadsheet writer is available.");
        UserPrompt::instance()->warning(QCoreApplication::translate("CExcelExport", "Warning"), stError);
    }
}

CExcelExport::~CExcelExport()
{
    // The constructor has already warned about a failed open, and there is no workbook to finish.
    if (!m_bOpen)
        return;
    QString stError;
    if (!m_pBackend->finish(m_bCloseOnDestroy, &stError)) {
        UserPrompt::instance()->warning(QCoreApplication::translate("CExcelExport", "Warning"), stError);
        return;
    }
    const QString stWhere = m_pBackend->location();
    if (!stWhere.isEmpty())
        UserPrompt::instance()->information(
            QCoreApplication::translate("CExcelExport", "Spreadsheet export"),
            QCoreApplication::translate("CExcelExport", "The workbook is written to\n%1")
                .arg(QDir::toNativeSeparators(stWhere)));
}

// The mask drops the vertical flags before the comparison: AlignRight | AlignVCenter is 0x82, and
// 0x82 & 0x1f leaves 0x02, AlignRight. Flags without a horizontal part give left.
int CExcelExport::horizontalCode(int iAlignment)
{
    switch (iAlignment & kXlHorizontalMask) {
    case Qt::AlignRight:
        return kXlRight;
    case Qt::AlignHCenter:
        return kXlCentre;
    default:
        return kXlLeft;
    }
}

// Flags without a vertical part give bottom, so writeCell with AlignLeft alone also sets the cell
// to bottom.
int CExcelExport::verticalCode(int iAlignment)
{
    switch (iAlignment & kXlVerticalMask) {
    case Qt::AlignTop:
        return kXlTop;
    case Qt::AlignVCenter:
        return kXlCentre;
    default:
        return kXlBottom;
    }
}

void CExcelExport::writeCell(int iRow, int iColumn, const QString &stText, bool bBold, const QColor &fontColor,
                             const QColor &background, int iWidth, int iAlignment, bool bBorder)
{
    if (!m_bOpen)
        return;
    SpreadsheetBackend &sheet = *m_pBackend;
    sheet.setCellValue(iRow, iColumn, stText);
    sheet.setColumnWidth(iColumn, iWidth + 1);
    if (iAlignment != 0)
        sheet.setAlignment(iRow, iColumn, horizontalCode(iAlignment), verticalCode(iAlignment));
    sheet.setFontColor(iRow, iColumn, fontColor);
    if (bBold)
        sheet.setBold(iRow, iColumn);
    sheet.setFill(iRow, iColumn, background);
    if (bBorder)
        sheet.setBorder(iRow, iColumn);
}

// The end of the range is computed from iRowCount and not from the length of the list, so the two
// must agree. Ten rows up to column F fill A2:F11, as row 1 belongs to the header.
void CExcelExport::writeRange(int iRowCount, const QVariant &rows, const QString &stLastColumn)
{
    if (!m_bOpen || stLastColumn.isEmpty())
        return;
    const QVariantList lstRows = rows.toList();
    QVector<QVariantList> values;
    values.reserve(lstRows.size());
    for (const QVariant &row : lstRows)
        values << row.toList(); // shared, not copied
    m_pBackend->setRangeValues(QStringLiteral("A%1").arg(2),
                               QStringLiteral("%1%2").arg(stLastColumn).arg(iRowCount + 1), values);
}

void CExcelExport::formatAsTable(int iRowCount, const QString &stLastColumn)
{
    if (!m_bOpen || stLastColumn.isEmpty())
        return;
    SpreadsheetBackend &sheet = *m_pBackend;
    const QString stFirstData = QStringLiteral("A2");
    // The selection fixes where the panes are frozen, so A2 must be selected before freezePanes
    // for row 1 to stay in place.
    sheet.select(stFirstData);
    sheet.freezePanes();
    sheet.autoFitColumns();
    // The header adds one row: 25 data rows up to column F give A1:F26, and the same area as
    // $A$1:$F$26 for the table.
    const QString stLast = QStringLiteral("%1%2").arg(stLastColumn).arg(iRowCount + 1);
    sheet.select(QStringLiteral("A1:") + stLast);
    sheet.addTable(QLatin1String(kXlTableName), QStringLiteral("$A$1:$%1$%2").arg(stLastColumn).arg(iRowCount + 1));
    sheet.select(stFirstData);
}

void CExcelExport::freezeHeader()
{
    if (!m_bOpen)
        return;
    m_pBackend->select(QStringLiteral("A2"));
    m_pBackend->freezePanes();
}

QString CExcelExport::columnName(int iColumn)
{
    // Bijective base 26: the digits are A..Z, there is no zero.
    QString stName;
    // Taking 1 off before both the remainder and the division makes up for the missing zero. For
    // 28, 27 % 26 is 1, giving B, and 27 / 26 leaves 1, giving A in front: AB. Below 1 the loop
    // does not run.
    for (int n = iColumn; n > 0; n = (n - 1) / 26)
        stName.prepend(QChar('A' + (n - 1) % 26));
    return stName;
}

// Takes effect for exporters constructed afterwards; an existing one keeps its backend. The
// setting is shared by the whole process and stays until it is replaced.
void CExcelExport::setBackendFactory(BackendFactory factory)
{
    spreadsheetBackendFactory() = std::move(factory);
}
