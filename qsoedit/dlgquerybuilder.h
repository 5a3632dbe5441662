#pragma once

#include "qsoedit/queryreport.h"

#include <QDialog>
#include <QMap>
#include <QSqlDatabase>
#include <QSqlQueryModel>
#include <QStringList>
#include <QTableView>
#include <QVariantList>

#include <memory>

class CQueryTableHeader;
class QLabel;
class QListWidget;
class QListWidgetItem;
class QModelIndex;
class QPushButton;
class QTableWidget;
class QTableWidgetItem;
class ScanConnection;

// The result model and view of the report builder.
class CBrowseDataModel : public QSqlQueryModel
{
    Q_OBJECT
public:
    using QSqlQueryModel::QSqlQueryModel;
};

class CTableBrowsData : public QTableView
{
    Q_OBJECT
public:
    using QTableView::QTableView;
};

// The "Up" and "Dowm" buttons of one field-grid row, laid out on a host
// widget that becomes the row's cell widget; lives as long as the host.
class CButtonsTable : public QObject
{
    Q_OBJECT
public:
    CButtonsTable(QWidget *pHost, int iRow);

    int m_iRow = 0;
    QPushButton *m_pUp = nullptr;
    QPushButton *m_pDown = nullptr;

signals:
    void signalMoveRowTo(int _iDirectional, int _iRow);

public slots:
    void slotButtonUPClicked();
    void slotButtonDOWNClicked();
};

// The SQL report builder: the entries are the log view vwLogData ("Log data
// base") and the saved reports of ReportList.json; the field grid chooses,
// groups, sorts and orders the fields of the selected entry, the result
// header filters each result column, and every change runs the composed
// statement and its row count at once. Statements are composed from the
// database's own table and column names (quoted) with every typed value
// bound, and run on a read-only connection to the logbook file. Questions
// and error boxes go through UserPrompt. GUI thread only, modal.
class CDlgQueryBuilder : public QDialog
{
    Q_OBJECT
public:
    CDlgQueryBuilder(const QSqlDatabase &db, QWidget *pParent = nullptr);
    ~CDlgQueryBuilder() override;

    // Reads ReportList.json into the list (an entry of the same name is
    // replaced in place, a new name appended).
    void loadReports();

    // The statement whose rows the info label counts, and its bound values
    // (placeholders ":f1", ":f2", ... in order); empty while none exists.
    QString statementText() const { return m_stCountText; }
    QVariantList statementBinds() const { return m_countBinds; }
    const SQueryReport *currentReport() const { return m_pCurrent.get(); }
    CBrowseDataModel *resultModel() const { return m_pModel; }
    CQueryTableHeader *resultHeader() const { return m_pHeader; }

signals:
    void signalSetOrderType(int _field, int type);
    void signalSetGroupBy(int _field, int state);

public slots:
    void onTableItemClicked(QListWidgetItem *pItem);
    void onFieldItemChanged(QTableWidgetItem *pItem);
    void slotFilterDataChanged(int iColumn, QString stText);
    void slotFieldItemClicked(const QModelIndex &index);
    void slotMoveRowTo(int _iDirectional, int _iRow);
    void slotSaveReport();
    void slotColumnMoved(int logicalIndex, int oldVisualIndex, int newVisualIndex);
    void slotColumnClicked(int _field);
    void slotSetGroupBy(int iColumn, Qt::CheckState state);

private:
    void buildForm();
    QList<SQueryField> fieldsInGridOrder();
    void fillRow(int iRow, const SQueryField &field);
    void rebuild();
    // Counts the rows of the count text; "Total rows: %1" or ".... error ....".
    void updateRowCount();
    // Runs stSql with binds into the model; the error box on failure.
    bool runIntoModel(const QString &stSql, const QVariantList &binds);
    void showError(const QString &stText, const QString &stStatement);
    void setHeaderFilterText(const QString &stField, const QString &stText);
    void setHeaderOrderType(const QString &stField, int iType);
    void setHeaderGroupBy(const QString &stField, int iState);
    int gridRowOfField(const QString &stField) const;
    QStringList columnsOf(const QString &stTable);
    void swapGridRows(int iRowA, int iRowB);
    void renumberVisiblePos();

    std::unique_ptr<ScanConnection> m_pReadOnly;
    QSqlDatabase m_db;
    CBrowseDataModel *m_pModel = nullptr;
    CQueryTableHeader *m_pHeader = nullptr;
    QMap<QString, std::shared_ptr<SQueryReport>> m_reports;
    std::shared_ptr<SQueryReport> m_pCurrent;
    QString m_stTableName;
    QStringList m_lSchemaTables;
    QMap<QString, QStringList> m_columns; // per table, read once
    QString m_stSelect;
    QString m_stGroup;
    QString m_stOrder;
    QString m_stCountText;
    QVariantList m_countBinds;

    CTableBrowsData *m_pBrowse = nullptr;
    QListWidget *m_pTables = nullptr;
    QTableWidget *m_pFields = nullptr;
    QLabel *m_pInfo = nullptr;
    QPushButton *m_pSave = nullptr;
    QPushButton *m_pLoad = nullptr;
};
