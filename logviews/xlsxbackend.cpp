/*
 * Calls on the backend only record cells, formats, ranges, tables and widths in memory, and
 * finish() turns that record into a workbook through libxlsxwriter. open() must succeed first,
 * because it picks the path that finish() needs. writeFile() then works in a fixed order: widths,
 * tables, stored cells, remaining range values, panes and selection. The result goes to a ".part"
 * file, is read back through minizip and an XML reader, and only then takes the claimed name. Rows
 * and columns are 1-based in the record and 0-based in the library, so each library call subtracts
 * 1.
 */
#include "logviews/xlsxbackend.h"

#include "platform/folders.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUrl>

#include <QXmlStreamReader>

#include <minizip/unzip.h>
#include <xlsxwriter.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// The longest text a cell of the format holds.
constexpr int kMaxCellText = 32767;

// How date cells show.
const char kDateTimeFormat[] = "yyyy-mm-dd hh:mm:ss";
const char kDateFormat[] = "yyyy-mm-dd";

// One opener shared by all backends, empty until setOpener() is called. As a function-local static
// it is built on first use, so it does not depend on the initialisation order of other globals.
XlsxBackend::Opener &xlsxOpener()
{
    static XlsxBackend::Opener opener;
    return opener;
}

QString xlsxText(const char *pszText)
{
    return QCoreApplication::translate("XlsxBackend", pszText);
}

// "A2", "$C$4" → 1-based row and column; false for anything else.
bool parseXlsxCell(const QString &stAddress, int *pRow, int *pColumn)
{
    // Capital letters only, each part with an optional "$". At most seven digits keep the row well
    // inside an int, so toInt() cannot overflow.
    static const QRegularExpression re(QStringLiteral("^\\$?([A-Z]{1,3})\\$?([0-9]{1,7})$"));
    const QRegularExpressionMatch match = re.match(stAddress);
    if (!match.hasMatch())
        return false;
    // The letters are a base-26 number whose digits run from 1 to 26, with no zero: "C" gives 3,
    // "Z" gives 26, "AA" gives 1 * 26 + 1 = 27.
    int iColumn = 0;
    for (const QChar ch : match.captured(1))
        iColumn = iColumn * 26 + (ch.unicode() - 'A' + 1);
    *pColumn = iColumn;
    *pRow = match.captured(2).toInt();
    // Row 0 passes the pattern but is refused here, so callers can subtract 1 from an accepted row
    // without going negative.
    return *pRow > 0;
}

// Takes "B2:D5" or a single cell, which becomes a range of one: "C4" gives row 4, column 3 for
// both corners. The corners are not put in order. The outputs are meaningful only when the result
// is true.
bool parseXlsxRange(const QString &stRange, int *pFirstRow, int *pFirstColumn, int *pLastRow, int *pLastColumn)
{
    const QStringList parts = stRange.split(QLatin1Char(':'));
    if (parts.isEmpty() || parts.size() > 2 || !parseXlsxCell(parts.first(), pFirstRow, pFirstColumn))
        return false;
    if (parts.size() == 1) {
        *pLastRow = *pFirstRow;
        *pLastColumn = *pFirstColumn;
        return true;
    }
    return parseXlsxCell(parts.last(), pLastRow, pLastColumn);
}

// Maps the caller's alignment code to the library's constant. An unknown code gives
// LXW_ALIGN_NONE, which leaves the cell at the default alignment.
uint8_t xlsxHorizontal(int iCode)
{
    switch (iCode) {
    case -4152:
        return LXW_ALIGN_RIGHT;
    case -4108:
        return LXW_ALIGN_CENTER;
    case -4131:
        return LXW_ALIGN_LEFT;
    default:
        return LXW_ALIGN_NONE;
    }
}

// Kept apart from xlsxHorizontal() because the code -4108 occurs in both directions and the
// library has a separate constant for each.
uint8_t xlsxVertical(int iCode)
{
    switch (iCode) {
    case -4160:
        return LXW_ALIGN_VERTICAL_TOP;
    case -4108:
        return LXW_ALIGN_VERTICAL_CENTER;
    case -4107:
        return LXW_ALIGN_VERTICAL_BOTTOM;
    default:
        return LXW_ALIGN_NONE;
    }
}

lxw_color_t xlsxColor(QRgb rgb)
{
    // A QRgb carries alpha in its top byte, while the library wants plain RGB: opaque red
    // 0xffff0000 becomes 0xff0000.
    return static_cast<lxw_color_t>(rgb & 0xffffff);
}

// Reads a written workbook back: every part of the zip whole and every XML
// part well-formed. The writer keeps its parts in temporary files whose
// writes it does not check: on a full disk it makes a workbook of cut
// parts and reports no error. The reason of a failure, or empty.
QString checkWrittenWorkbook(const QString &stPath)
{
    unzFile zip = unzOpen64(QFile::encodeName(stPath).constData());
    if (!zip)
        return xlsxText("the written file is no workbook");
    QString stError;
    int iStatus = unzGoToFirstFile(zip);
    while (stError.isEmpty() && iStatus == UNZ_OK) {
        // The zeroed buffer and the size passed one short keep the name terminated even when a
        // part's name fills it.
        char szName[256] = {};
        unz_file_info64 info;
        if (unzGetCurrentFileInfo64(zip, &info, szName, sizeof(szName) - 1, nullptr, 0, nullptr, 0) != UNZ_OK
            || unzOpenCurrentFile(zip) != UNZ_OK) {
            stError = xlsxText("the written workbook cannot be read back");
            break;
        }
        QByteArray baPart;
        char buffer[65536];
        int n = 0;
        // The loop ends with n at 0 at the end of the part and negative on a read or decompression
        // error, which is why n is tested again below.
        while ((n = unzReadCurrentFile(zip, buffer, sizeof(buffer))) > 0)
            baPart.append(buffer, n);
        // A bad checksum shows at the close.
        const bool bRead = n == 0 && unzCloseCurrentFile(zip) == UNZ_OK;
        const QString stName = QString::fromUtf8(szName);
        // Only .xml and .rels parts are parsed. Any other part has to pass just the read and the
        // checksum.
        if (bRead && (stName.endsWith(QLatin1String(".xml")) || stName.endsWith(QLatin1String(".rels")))) {
            QXmlStreamReader xml(baPart);
            while (!xml.atEnd())
                xml.readNext();
            if (xml.hasError())
                stError = xlsxText("its part %1 is cut (is the disk full?)").arg(stName);
        } else if (!bRead) {
            stError = xlsxText("its part %1 cannot be read back").arg(stName);
        }
        iStatus = unzGoToNextFile(zip);
    }
    // A complete walk ends with UNZ_END_OF_LIST_OF_FILE. Any other status means the zip directory
    // broke off, even though each part seen so far was good.
    if (stError.isEmpty() && iStatus != UNZ_END_OF_LIST_OF_FILE)
        stError = xlsxText("the written workbook cannot be read back");
    unzClose(zip);
    return stError;
}

} // namespace

bool XlsxBackend::CellFormat::operator==(const CellFormat &other) const
{
    // Number formats are compared by content, and qstrcmp() accepts null pointers, so two formats
    // without one are equal. writeFile() relies on this comparison to share formats, so a new
    // field of CellFormat must be added here too, or cells that differ only in it would get the
    // same look.
    return iHorizontal == other.iHorizontal && iVertical == other.iVertical && bFontColor == other.bFontColor
           && fontColor == other.fontColor && bBold == other.bBold && bFill == other.bFill && fill == other.fill
           && bBorder == other.bBorder && qstrcmp(pszNumFormat, other.pszNumFormat) == 0;
}

XlsxBackend::XlsxBackend(const QString &stFolder)
    : m_stFolder(stFolder.isEmpty() ? userDataDir() + QStringLiteral("/Exports") : stFolder)
{
}

XlsxBackend::~XlsxBackend() = default;

void XlsxBackend::setOpener(Opener opener)
{
    xlsxOpener() = std::move(opener);
}

QString XlsxBackend::cellText(const QString &stText)
{
    QString stClean;
    stClean.reserve(std::min<int>(stText.size(), kMaxCellText));
    for (const QChar ch : stText) {
        const ushort u = ch.unicode();
        // A carriage return is dropped here as well, so "\r\n" becomes a single "\n". Dropped
        // characters do not count towards the limit, because the length test looks at the cleaned
        // text.
        if (u < 0x20 && u != '\t' && u != '\n')
            continue;
        if (stClean.size() == kMaxCellText)
            break;
        stClean.append(ch);
    }
    // A cut in the middle of a surrogate pair would leave half a character.
    if (stClean.size() == kMaxCellText && stClean.at(stClean.size() - 1).isHighSurrogate())
        stClean.chop(1);
    return stClean;
}

QStringList XlsxBackend::uniqueHeaders(const QStringList &titles)
{
    QStringList result;
    QSet<QString> taken;
    for (const QString &stTitle : titles) {
        QString stName = stTitle;
        // Names are compared without case, and the number is always added to the original title.
        // "Band", "BAND" gives "Band", "BAND2"; "QSL-S", "QSL-S", "QSL-S2" gives "QSL-S",
        // "QSL-S2", "QSL-S22", since the third title is already taken by the second.
        for (int n = 2; taken.contains(stName.toLower()); ++n)
            stName = stTitle + QString::number(n);
        taken.insert(stName.toLower());
        result << stName;
    }
    return result;
}

bool XlsxBackend::open(const QString &stSheetName, QString *pError)
{
    m_stSheetName = stSheetName;
    if (!QDir().mkpath(m_stFolder)) {
        if (pError)
            *pError = xlsxText("The folder %1 cannot be made.").arg(QDir::toNativeSeparators(m_stFolder));
        return false;
    }
    const QString stBase = m_stFolder + QStringLiteral("/Kova4 ") + stSheetName;
    m_stPath = stBase + QStringLiteral(".xlsx");
    // Counting starts at 2: for a sheet "DXCC" the names tried are "Kova4 DXCC.xlsx", "Kova4 DXCC
    // (2).xlsx", "Kova4 DXCC (3).xlsx" and so on until one is free.
    for (int n = 2; QFileInfo::exists(m_stPath); ++n)
        m_stPath = stBase + QStringLiteral(" (%1).xlsx").arg(n);
    // Claims the name and proves the folder takes the file before anything
    // is written; finish() replaces the empty file.
    QFile file(m_stPath);
    if (!file.open(QIODevice::WriteOnly)) {
        if (pError)
            *pError = xlsxText("The workbook %1 cannot be written: %2")
                          .arg(QDir::toNativeSeparators(m_stPath), file.errorString());
        // The empty path marks the backend as not open, and finish() then returns false without
        // touching the disk.
        m_stPath.clear();
        return false;
    }
    return true;
}

// Grows the grid on demand, so callers check that both numbers are at least 1. Rows may differ in
// length, and growing a row also creates the empty cells to its left. The reference holds only
// until the next call that grows the grid.
XlsxBackend::Cell &XlsxBackend::cell(int iRow, int iColumn)
{
    if (m_rows.size() < iRow)
        m_rows.resize(iRow);
    QVector<Cell> &row = m_rows[iRow - 1];
    if (row.size() < iColumn)
        row.resize(iColumn);
    return row[iColumn - 1];
}

void XlsxBackend::setCellValue(int iRow, int iColumn, const QString &stText)
{
    if (iRow < 1 || iColumn < 1)
        return;
    Cell &c = cell(iRow, iColumn);
    c.stText = cellText(stText);
    c.bHasText = true;
}

void XlsxBackend::setColumnWidth(int iColumn, int iWidth)
{
    // This and autoFitColumns() write the same map, so for a column that holds values the later
    // call decides.
    if (iColumn >= 1)
        m_columnWidths[iColumn] = iWidth;
}

void XlsxBackend::setAlignment(int iRow, int iColumn, int iHorizontal, int iVertical)
{
    if (iRow < 1 || iColumn < 1)
        return;
    // Formatting a cell also creates it in the grid. writeFile() then handles it in its first
    // pass, where a range value lying over it picks up this format.
    CellFormat &format = cell(iRow, iColumn).format;
    format.iHorizontal = iHorizontal;
    format.iVertical = iVertical;
}

void XlsxBackend::setFontColor(int iRow, int iColumn, const QColor &color)
{
    if (iRow < 1 || iColumn < 1 || !color.isValid())
        return;
    CellFormat &format = cell(iRow, iColumn).format;
    format.bFontColor = true;
    format.fontColor = color.rgb();
}

void XlsxBackend::setBold(int iRow, int iColumn)
{
    if (iRow >= 1 && iColumn >= 1)
        cell(iRow, iColumn).format.bBold = true;
}

void XlsxBackend::setFill(int iRow, int iColumn, const QColor &color)
{
    if (iRow < 1 || iColumn < 1 || !color.isValid())
        return;
    CellFormat &format = cell(iRow, iColumn).format;
    format.bFill = true;
    format.fill = color.rgb();
}

void XlsxBackend::setBorder(int iRow, int iColumn)
{
    if (iRow >= 1 && iColumn >= 1)
        cell(iRow, iColumn).format.bBorder = true;
}

void XlsxBackend::setRangeValues(const QString &stFirst, const QString &stLast, const QVector<QVariantList> &rows)
{
    int iFirstRow = 0, iFirstColumn = 0, iLastRow = 0, iLastColumn = 0;
    if (!parseXlsxCell(stFirst, &iFirstRow, &iFirstColumn) || !parseXlsxCell(stLast, &iLastRow, &iLastColumn))
        return;
    Range range;
    range.iFirstRow = iFirstRow;
    range.iFirstColumn = iFirstColumn;
    // The smaller of the address's height and the rows given: "A2" to "C4" with two rows gives
    // iRows = 2 and iColumns = 3. It guarantees that rows.at(r) is valid for every r below iRows,
    // which the readers of a range rely on.
    range.iRows = std::min<int>(iLastRow - iFirstRow + 1, rows.size());
    range.iColumns = iLastColumn - iFirstColumn + 1;
    if (range.iRows < 1 || range.iColumns < 1)
        return;
    range.rows = rows;
    m_ranges << range;
}

int XlsxBackend::rangeAt(int iRow, int iColumn) const
{
    // The last range written over a cell decides, as cell by cell.
    for (int i = m_ranges.size() - 1; i >= 0; --i) {
        const Range &range = m_ranges.at(i);
        const int r = iRow - range.iFirstRow, c = iColumn - range.iFirstColumn;
        if (r >= 0 && r < range.iRows && c >= 0 && c < range.iColumns)
            return i;
    }
    return -1;
}

QVariant XlsxBackend::rangeValue(int iRow, int iColumn) const
{
    const int i = rangeAt(iRow, iColumn);
    if (i < 0)
        return QVariant();
    const Range &range = m_ranges.at(i);
    // A row may be shorter than the range is wide. value() then returns a null QVariant, which
    // counts as no value, where at() would be out of bounds.
    return range.rows.at(iRow - range.iFirstRow).value(iColumn - range.iFirstColumn);
}

QString XlsxBackend::shownText(const QVariant &value)
{
    // Dates get the same pattern as their date cells, so autoFitColumns() measures what will be
    // shown: a date and time is 19 characters and asks for a width of 20.
    switch (value.userType()) {
    case QMetaType::QDateTime:
        return value.toDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    case QMetaType::QDate:
        return value.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    default:
        return cellText(value.toString());
    }
}

void XlsxBackend::select(const QString &stCell)
{
    // An address whose first cell does not parse leaves the selection as it was.
    parseXlsxRange(stCell, &m_iSelFirstRow, &m_iSelFirstColumn, &m_iSelLastRow, &m_iSelLastColumn);
}

void XlsxBackend::freezePanes()
{
    // Takes the first cell of the current selection, so select() has to come first. A later
    // select() moves the cursor but not the frozen panes.
    m_iFreezeRow = m_iSelFirstRow;
    m_iFreezeColumn = m_iSelFirstColumn;
}

void XlsxBackend::autoFitColumns()
{
    // Measures only what has been recorded so far, so it belongs after the last value. Columns
    // without text or range values do not enter the map and keep the width they had.
    QMap<int, int> longest;
    const auto take = [&longest](int iColumn, int iLength) {
        longest[iColumn] = std::max(longest.value(iColumn), iLength);
    };
    for (const QVector<Cell> &row : qAsConst(m_rows)) {
        for (int c = 0; c < row.size(); ++c) {
            if (row.at(c).bHasText)
                take(c + 1, row.at(c).stText.size());
        }
    }
    for (const Range &range : qAsConst(m_ranges)) {
        for (int r = 0; r < range.iRows; ++r) {
            const QVariantList &values = range.rows.at(r);
            for (int c = 0; c < std::min<int>(range.iColumns, values.size()); ++c)
                take(range.iFirstColumn + c, shownText(values.at(c)).size());
        }
    }
    for (auto it = longest.cbegin(); it != longest.cend(); ++it)
        m_columnWidths[it.key()] = it.value() + 1;
}

void XlsxBackend::addTable(const QString &stName, const QString &stAddress)
{
    Table table;
    table.stName = stName;
    // A table whose address does not parse is left out without an error.
    if (parseXlsxRange(stAddress, &table.iFirstRow, &table.iFirstColumn, &table.iLastRow, &table.iLastColumn))
        m_tables << table;
}

bool XlsxBackend::finish(bool bCloseOnDestroy, QString *pError)
{
    if (m_stPath.isEmpty())
        return false;
    // Written beside the claimed name and renamed over it when whole.
    const QString stPart = m_stPath + QStringLiteral(".part");
    QString stError = writeFile(stPart);
    if (stError.isEmpty())
        stError = checkWrittenWorkbook(stPart);
    // std::rename() replaces the empty file that open() made, where QFile::rename() refuses an
    // existing target. Both names lie in the same folder, so the move stays within one file
    // system.
    if (stError.isEmpty()
        && std::rename(QFile::encodeName(stPart).constData(), QFile::encodeName(m_stPath).constData()))
        stError = QString::fromLocal8Bit(std::strerror(errno));
    if (!stError.isEmpty()) {
        // No half-written or empty workbook is left behind.
        QFile::remove(stPart);
        QFile::remove(m_stPath);
        if (pError)
            *pError =
                xlsxText("The workbook %1 cannot be written: %2").arg(QDir::toNativeSeparators(m_stPath), stError);
        return false;
    }
    // Despite its name, the flag only decides whether the workbook is shown; the file is complete
    // and in place either way.
    if (!bCloseOnDestroy) {
        if (xlsxOpener())
            xlsxOpener()(m_stPath);
        else
            QDesktopServices::openUrl(QUrl::fromLocalFile(m_stPath));
    }
    return true;
}

// Writes the whole workbook; the reason of a failure, or empty.
QString XlsxBackend::writeFile(const QString &stPath) const
{
    const QByteArray path = QFile::encodeName(stPath);
    lxw_workbook *pBook = workbook_new(path.constData());
    if (!pBook)
        return xlsxText("the writer could not start");
    const QByteArray sheetName = m_stSheetName.toUtf8();
    lxw_worksheet *pSheet = workbook_add_worksheet(pBook, sheetName.isEmpty() ? nullptr : sheetName.constData());
    if (!pSheet) {
        // workbook_close() is also what frees the book, so it is needed on this path too. Whatever
        // it writes to the ".part" path is removed by finish().
        workbook_close(pBook);
        return xlsxText("the worksheet name \"%1\" is not allowed").arg(m_stSheetName);
    }

    for (auto it = m_columnWidths.cbegin(); it != m_columnWidths.cend(); ++it)
        worksheet_set_column(pSheet, it.key() - 1, it.key() - 1, it.value(), nullptr);

    // A table writes its own header cells, so it goes first and the header
    // texts (made unique, as the format asks) are written over them.
    QHash<QPair<int, int>, QString> headerNames;
    for (const Table &table : m_tables) {
        QStringList titles;
        for (int c = table.iFirstColumn; c <= table.iLastColumn; ++c) {
            // The header row may lie below the last stored row or be shorter than the table. Such
            // a column, like one with an empty text, is named by its place in the table: the third
            // becomes "Column3".
            const QVector<Cell> *pRow = table.iFirstRow <= m_rows.size() ? &m_rows.at(table.iFirstRow - 1) : nullptr;
            const bool bHas =
                pRow && c <= pRow->size() && pRow->at(c - 1).bHasText && !pRow->at(c - 1).stText.isEmpty();
            titles << (bHas ? pRow->at(c - 1).stText : QStringLiteral("Column%1").arg(c - table.iFirstColumn + 1));
        }
        titles = uniqueHeaders(titles);
        std::vector<QByteArray> utf8;
        // Sized in full before the loop, because pointers keeps the addresses of its elements and
        // a reallocation would leave them dangling. utf8 likewise keeps alive the bytes that each
        // header points to until the table is added.
        std::vector<lxw_table_column> columns(titles.size());
        std::vector<lxw_table_column *> pointers;
        utf8.reserve(titles.size());
        for (int i = 0; i < titles.size(); ++i) {
            utf8.push_back(titles.at(i).toUtf8());
            columns[i] = lxw_table_column();
            columns[i].header = const_cast<char *>(utf8.back().constData());
            pointers.push_back(&columns[i]);
            // Keyed by 1-based row and column, so the cell passes below write the unique name
            // instead of the recorded text. The header cell and the table's column name must agree
            // in the file.
            headerNames.insert(qMakePair(table.iFirstRow, table.iFirstColumn + i), titles.at(i));
        }
        // The library expects the column list to end with a null pointer.
        pointers.push_back(nullptr);
        const QByteArray name = table.stName.toUtf8();
        lxw_table_options options = lxw_table_options();
        options.name = const_cast<char *>(name.constData());
        options.columns = pointers.data();
        worksheet_add_table(pSheet, table.iFirstRow - 1, table.iFirstColumn - 1, table.iLastRow - 1,
                            table.iLastColumn - 1, &options);
    }

    // One library format for each distinct CellFormat: a thousand bold cells share one entry. The
    // workbook owns the formats and frees them when it is closed. A default format maps to null,
    // meaning no format.
    QVector<QPair<CellFormat, lxw_format *>> formats;
    auto formatOf = [&](const CellFormat &f) -> lxw_format * {
        if (f.isDefault())
            return nullptr;
        for (const auto &known : qAsConst(formats)) {
            if (known.first == f)
                return known.second;
        }
        lxw_format *pFormat = workbook_add_format(pBook);
        // 0 means no alignment was set. The library has one setter for both directions and tells
        // them apart by the constant, so the two calls do not undo each other.
        if (f.iHorizontal)
            format_set_align(pFormat, xlsxHorizontal(f.iHorizontal));
        if (f.iVertical)
            format_set_align(pFormat, xlsxVertical(f.iVertical));
        if (f.bFontColor)
            format_set_font_color(pFormat, xlsxColor(f.fontColor));
        if (f.bBold)
            format_set_bold(pFormat);
        if (f.bFill) {
            format_set_pattern(pFormat, LXW_PATTERN_SOLID);
            format_set_bg_color(pFormat, xlsxColor(f.fill));
        }
        if (f.bBorder)
            format_set_border(pFormat, LXW_BORDER_THIN);
        if (f.pszNumFormat)
            format_set_num_format(pFormat, f.pszNumFormat);
        formats << qMakePair(f, pFormat);
        return pFormat;
    };

    // A value of a range with the format of its cell (and the date format
    // a date asks for); true when it wrote one.
    const auto writeValue = [&](int r, int c, const QVariant &value, CellFormat format) {
        switch (value.userType()) {
        case QMetaType::QDateTime:
        case QMetaType::QDate: {
            const bool bTime = value.userType() == QMetaType::QDateTime;
            // A date and time is written in UTC: 14:30 in a zone two hours ahead is stored as
            // 12:30. A plain date is put at midnight UTC so that no conversion can move it to
            // another day.
            const QDateTime dt = bTime ? value.toDateTime().toUTC() : QDateTime(value.toDate(), QTime(0, 0), Qt::UTC);
            if (!dt.isValid())
                return false;
            // The format is a by-value copy, so the date pattern is set for this cell alone and
            // the recorded format keeps its other attributes.
            format.pszNumFormat = bTime ? kDateTimeFormat : kDateFormat;
            lxw_datetime when = {dt.date().year(), dt.date().month(),  dt.date().day(),
                                 dt.time().hour(), dt.time().minute(), double(dt.time().second())};
            worksheet_write_datetime(pSheet, r, c, &when, formatOf(format));
            return true;
        }
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Double:
            // Number cells hold doubles, so whole numbers are exact up to 2^53; larger 64-bit
            // values are rounded.
            worksheet_write_number(pSheet, r, c, value.toDouble(), formatOf(format));
            return true;
        default:
            // A null value writes nothing and reports false, which lets the caller fall back to
            // the cell's own text or its blank format. Other types, a bool for example, are
            // written as the text they convert to.
            if (value.isNull())
                return false;
            worksheet_write_string(pSheet, r, c, shownText(value).toUtf8().constData(), formatOf(format));
            return true;
        }
    };

    // The first pass covers every cell of the grid, including empty ones made by growth. A header
    // name comes first, then a range value, then the cell's own text.
    for (int r = 0; r < m_rows.size(); ++r) {
        const QVector<Cell> &row = m_rows.at(r);
        for (int c = 0; c < row.size(); ++c) {
            const Cell &x = row.at(c);
            const auto header = headerNames.constFind(qMakePair(r + 1, c + 1));
            // A range value wins over a text set for the same cell, whichever was recorded first.
            // Header cells skip this, since their name has to match the table.
            if (header == headerNames.cend() && writeValue(r, c, rangeValue(r + 1, c + 1), x.format))
                continue;
            lxw_format *pFormat = formatOf(x.format);
            const QString &stText = header != headerNames.cend() ? header.value() : x.stText;
            if (!x.bHasText && header == headerNames.cend()) {
                // A cell without text is written only when it has a format, so that a fill or
                // border shows on an empty cell. Without one it stays out of the file.
                if (pFormat)
                    worksheet_write_blank(pSheet, r, c, pFormat);
                continue;
            }
            // Always a string cell: a text that starts with "=" is no formula.
            worksheet_write_string(pSheet, r, c, stText.toUtf8().constData(), pFormat);
        }
    }
    // The range values of cells that have no format of their own.
    for (int i = 0; i < m_ranges.size(); ++i) {
        const Range &range = m_ranges.at(i);
        for (int r = 0; r < range.iRows; ++r) {
            const int iRow = range.iFirstRow + r;
            const QVector<Cell> *pRow = iRow <= m_rows.size() ? &m_rows.at(iRow - 1) : nullptr;
            const QVariantList &values = range.rows.at(r);
            for (int c = 0; c < std::min<int>(range.iColumns, values.size()); ++c) {
                const int iColumn = range.iFirstColumn + c;
                // The first pass handled each column up to the stored length of the row. With
                // three stored cells under a range ten columns wide from column 1, columns 1 to 3
                // are skipped here and 4 to 10 are written.
                if ((pRow && iColumn <= pRow->size()) || headerNames.contains(qMakePair(iRow, iColumn)))
                    continue; // written above
                // With a single range no other can lie over the cell, so the size test spares a
                // search for each value.
                if (m_ranges.size() > 1 && rangeAt(iRow, iColumn) != i)
                    continue; // a later range holds it
                writeValue(iRow - 1, iColumn - 1, values.at(c), CellFormat());
            }
        }
    }

    // The arguments are the first row and column that scroll: a freeze taken at "C2" passes 1 and
    // 2 and holds the top row and two left columns. Both members are set together from a parsed
    // address, so when one is above 1 the other is at least 1. A freeze at "A1" holds nothing and
    // is skipped.
    if (m_iFreezeRow > 1 || m_iFreezeColumn > 1)
        worksheet_freeze_panes(pSheet, m_iFreezeRow - 1, m_iFreezeColumn - 1);
    worksheet_set_selection(pSheet, m_iSelFirstRow - 1, m_iSelFirstColumn - 1, m_iSelLastRow - 1, m_iSelLastColumn - 1);
    // The file is assembled at this call, and the book, its sheet and its formats are freed by it,
    // so nothing may use them afterwards.
    const lxw_error error = workbook_close(pBook);
    return error == LXW_NO_ERROR ? QString() : QString::fromUtf8(lxw_strerror(error));
}
