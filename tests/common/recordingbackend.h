/*
 * Stands in for a real workbook, so a test can check what a writer asked for without one being
 * made. In RecordingBackend each override turns its arguments into one line and step() appends it
 * to a shared Log, so the lines keep the order of the calls; cells, widths and range values are
 * also stored there for lookup. FailingBackend refuses in open() and counts the calls that come
 * after through a pointer the test supplies. Neither class enforces an order of calls; a test
 * reads that from the steps or the count.
 */
#pragma once
// Spreadsheet backends for tests: one that records every step as a line of
// text (and keeps the cells and widths for reading back), and one that
// cannot make a workbook.
#include "logviews/spreadsheetbackend.h"

#include <QMap>
#include <QPair>
#include <QStringList>
#include <QVariantList>

#include <memory>

namespace kovatest {

class RecordingBackend final : public SpreadsheetBackend
{
public:
    // Where the steps go; shared so a test can read them after the writer
    // that owns the backend is gone.
    struct Log
    {
        QStringList steps;
        QMap<QPair<int, int>, QString> cells;
        QMap<int, int> widths;
        // Both range lists hold the last setRangeValues() call only, while cells gathers the texts
        // of all calls.
        QVector<QStringList> rangeRows; // the values as texts
        QVector<QVariantList> rangeValues;
        // A cell never written gives a null string, so isEmpty() cannot tell it from one written
        // with an empty text; steps can.
        QString text(int iRow, int iColumn) const { return cells.value(qMakePair(iRow, iColumn)); }
        // The steps that begin with stPrefix.
        QStringList stepsOf(const QString &stPrefix) const
        {
            QStringList out;
            for (const QString &s : steps)
                if (s.startsWith(stPrefix))
                    out << s;
            return out;
        }
    };

    // The default argument is evaluated at each construction, so backends made without a log do
    // not share one. A null pLog is not allowed, as the steps dereference it unchecked.
    explicit RecordingBackend(std::shared_ptr<Log> pLog = std::make_shared<Log>()) : m_pLog(std::move(pLog)) {}
    std::shared_ptr<Log> log() const { return m_pLog; }

    bool open(const QString &stSheetName, QString *) override { return step("open " + stSheetName), true; }
    void setCellValue(int r, int c, const QString &t) override
    {
        m_pLog->cells[qMakePair(r, c)] = t;
        // The text goes in last, so a "%1" inside a cell's text is not taken for a placeholder.
        step(QStringLiteral("value %1 %2 %3").arg(r).arg(c).arg(t));
    }
    void setColumnWidth(int c, int w) override
    {
        m_pLog->widths[c] = w;
        step(QStringLiteral("width %1 %2").arg(c).arg(w));
    }
    void setAlignment(int r, int c, int h, int v) override
    {
        step(QStringLiteral("align %1 %2 %3 %4").arg(r).arg(c).arg(h).arg(v));
    }
    void setFontColor(int r, int c, const QColor &color) override
    {
        // name() gives #rrggbb without alpha: pure red in row 2, column 3 logs "font 2 3 #ff0000".
        step(QStringLiteral("font %1 %2 %3").arg(r).arg(c).arg(color.name()));
    }
    void setBold(int r, int c) override { step(QStringLiteral("bold %1 %2").arg(r).arg(c)); }
    void setFill(int r, int c, const QColor &color) override
    {
        step(QStringLiteral("fill %1 %2 %3").arg(r).arg(c).arg(color.name()));
    }
    void setBorder(int r, int c) override { step(QStringLiteral("border %1 %2").arg(r).arg(c)); }
    void setRangeValues(const QString &stFirst, const QString &stLast, const QVector<QVariantList> &rows) override
    {
        m_pLog->rangeValues = rows;
        m_pLog->rangeRows.clear();
        for (int r = 0; r < rows.size(); ++r) {
            QStringList texts;
            for (int c = 0; c < rows.at(r).size(); ++c) {
                texts << rows.at(r).at(c).toString();
                // Cells are filed as if the range began at row 2, column 1: rows[0][0] lands in
                // (2, 1), rows[1][2] in (3, 3). stFirst is logged but not parsed, so it does not
                // move them.
                m_pLog->cells[qMakePair(r + 2, c + 1)] = texts.last();
            }
            m_pLog->rangeRows << texts;
        }
        step(QStringLiteral("range %1 %2 %3").arg(stFirst, stLast).arg(rows.size()));
    }
    void select(const QString &stCell) override { step("select " + stCell); }
    void freezePanes() override { step(QStringLiteral("freeze")); }
    void autoFitColumns() override { step(QStringLiteral("autofit")); }
    void addTable(const QString &stName, const QString &stAddress) override
    {
        step(QStringLiteral("table %1 %2").arg(stName, stAddress));
    }
    bool finish(bool bClose, QString *) override { return step(QStringLiteral("finish %1").arg(int(bClose))), true; }

private:
    void step(const QString &s) { m_pLog->steps << s; }
    std::shared_ptr<Log> m_pLog;
};

// A backend that cannot make its workbook; every writing step would be a
// fault, so it counts them.
class FailingBackend final : public SpreadsheetBackend
{
public:
    // The count adds to the caller's value, and the int must outlive the backend; null turns
    // counting off.
    explicit FailingBackend(int *pCalls = nullptr) : m_pCalls(pCalls) {}
    // Not counted itself, so a writer that stops here leaves the count unchanged. pError must not
    // be null.
    bool open(const QString &, QString *pError) override
    {
        *pError = QStringLiteral("The workbook /nowhere/Kova4.xlsx cannot be written: Permission denied");
        return false;
    }
    void setCellValue(int, int, const QString &) override { count(); }
    void setColumnWidth(int, int) override { count(); }
    void setAlignment(int, int, int, int) override { count(); }
    void setFontColor(int, int, const QColor &) override { count(); }
    void setBold(int, int) override { count(); }
    void setFill(int, int, const QColor &) override { count(); }
    void setBorder(int, int) override { count(); }
    void setRangeValues(const QString &, const QString &, const QVector<QVariantList> &) override { count(); }
    void select(const QString &) override { count(); }
    void freezePanes() override { count(); }
    void autoFitColumns() override { count(); }
    void addTable(const QString &, const QString &) override { count(); }
    // Reports success even so; only the count shows that a writer went on after open() failed.
    bool finish(bool, QString *) override { return count(), true; }

private:
    void count()
    {
        if (m_pCalls)
            ++*m_pCalls;
    }
    int *m_pCalls;
};

} // namespace kovatest
