#pragma once

// What a spreadsheet program would show of a written .xlsx workbook, read by
// openpyxl through tests/logviews/xlsx_readback.py as JSON (title, frozen
// cell, widths, tables, every cell with its value and format); an empty
// object, after a warning with python's error output, when it cannot be read.

#include "tests/common/testdirs.h"

#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QString>
#include <QtDebug>

namespace kovatest {

// bSummary: for a large workbook, only the number of rows, the header row
// and per column the kinds of its values and the counts of its texts.
inline QJsonObject readXlsxBack(const QString &stPath, bool bSummary = false)
{
    QProcess python;
    const QString stPython = QFileInfo::exists(QStringLiteral("/usr/bin/python3")) ? QStringLiteral("/usr/bin/python3")
                                                                                   : QStringLiteral("python3");
    QStringList lArgs {testdirs::sourceDir("/tests/logviews/xlsx_readback.py")};
    if (bSummary)
        lArgs << QStringLiteral("--summary");
    python.start(stPython, lArgs << stPath);
    if (!python.waitForFinished(120000) || python.exitCode() != 0) {
        qWarning() << python.readAllStandardError();
        return {};
    }
    return QJsonDocument::fromJson(python.readAllStandardOutput()).object();
}

} // namespace kovatest
