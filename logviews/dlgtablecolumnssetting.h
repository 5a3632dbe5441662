#pragma once

#include <QDialog>
#include <QListWidgetItem>
#include <QPair>
#include <QVector>

#include <memory>
#include <optional>

class QTableView;

namespace Ui {
class CDlgTableColumnsSetting;
}

// "Organize columns": divides a table's columns into visible and hidden
// ones and, for the table itself, chooses the number of fixed columns; for
// the spreadsheet export it shows a time estimate and the table-format
// choice instead. It only collects the choice; the caller applies it after
// an accepted exec(). Columns without a title are never listed.
class CDlgTableColumnsSetting : public QDialog
{
    Q_OBJECT
public:
    // One column in a list: the title, the logical column (user role) and
    // its position (user role + 1), by which the lists are sorted.
    class CListWidgetItem : public QListWidgetItem
    {
    public:
        CListWidgetItem(const QString &stTitle, int iColumn, int iPosition);
        ~CListWidgetItem() override;
        bool operator<(const QListWidgetItem &other) const override;
    };

    // exportHidden given: the hidden list holds those columns (the table's
    // own hidden state plays no part) and the fixed-columns choice is not
    // shown.
    CDlgTableColumnsSetting(QTableView *pTable, QWidget *parent = nullptr,
                            std::optional<QVector<int>> exportHidden = std::nullopt);
    ~CDlgTableColumnsSetting() override;

    void setFixedColumns(int n, bool bShowSpin);
    int fixedColumns() const { return m_iFixedColumns; }
    // The time estimate: QSOs times visible columns times the time a cell
    // takes, in microseconds.
    void setEstimate(int iQsoCount, int iMicrosecondsPerCell);
    QVector<int> hiddenColumns() const { return m_vecHiddenColumns; }
    QVector<QPair<int, int>> columnPositions() const { return m_vecColumnPositions; }
    bool isFormatAsTable() const;

public slots:
    void accept() override;
    void onHide();
    void onShow();
    void onUp();
    void onDn();

private:
    void refreshEstimate();
    void moveCurrent(QListWidget *pFrom, QListWidget *pTo);
    void swapWithNeighbour(int iStep);

    std::unique_ptr<Ui::CDlgTableColumnsSetting> m_pUi;
    QTableView *m_pTableView = nullptr;
    QVector<int> m_vecHiddenColumns;
    QVector<QPair<int, int>> m_vecColumnPositions;
    int m_iFixedColumns = 0;
    int m_iEstimateQsoCount = 0;
    int m_iEstimateMicrosecondsPerCell = 0;
};
