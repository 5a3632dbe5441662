#pragma once

#include <QSqlRecord>
#include <QWidget>

class ComboBoxDelegate;
class QLabel;
class QModelIndex;
class QPushButton;
class QSqlQueryModel;
class QSqlTableModel;
class QTableView;

// The "Band map" page of the configuration dialog: the active rows of
// tbl_bandsList in an editable table, every band in a short list below it,
// and the buttons that add, remove, deactivate and activate bands, export
// the active plan to a band plan file, import one (merged with the default
// plan) and reset to the default plan. Every change is written at once;
// every write is checked: a failure is shown (UserPrompt) and the table
// model reverted. When the page goes after a change (not after cell edits
// only) the rest of the program is told through the hub.
//
// GUI thread only, on the application's default database connection.
class CBandMapPage : public QWidget
{
    Q_OBJECT
public:
    explicit CBandMapPage(QWidget *parent = nullptr);
    ~CBandMapPage() override;

    void reloadShortBandList();
    // Sets isModified of every row with an unsubmitted change of its band,
    // mode or frequencies; always true.
    bool markModifiedRows();

    bool isChanged() const { return m_bChanged; }
    QTableView *planTable() const { return m_pPlanTable; }
    QTableView *shortTable() const { return m_pShortTable; }

signals:
    void signalSSUpdateBandList(QObject *pSender);

public slots:
    void slotBeforeUpdate(int iRow, QSqlRecord &record);
    void slotApplyBandMap();
    void slotAddBand();
    void slotDeactivateBand();
    void slotDeleteBand();
    void slotLoadBand();
    void slotResetBand();
    void slotSaveBand();
    void slotBandClicked(const QModelIndex &index);
    void slotBandItemDataChanged(QWidget *pEditor);

private:
    // Submits the plan model; a failure is shown and the model reverted.
    bool submitPlan();
    void selectPlan();
    void reloadBandsObject();
    // Replaces the whole table by the file's lines in one transaction.
    bool replaceTable(const QString &stPath);
    void showSqlFailure(const QString &stText);
    // After an import or a reset: the model, the short list, the band lists.
    void refreshAfterTableReplaced();

    QSqlTableModel *m_pModel = nullptr;
    QSqlQueryModel *m_pShortModel = nullptr;
    QTableView *m_pPlanTable = nullptr;
    QTableView *m_pShortTable = nullptr;
    ComboBoxDelegate *m_pModeDelegate = nullptr;
    QPushButton *m_pDeactivate = nullptr;
    QStringList m_lstModes;
    bool m_bChanged = false;
};
