#pragma once

#include "contest/contestsettings.h"
#include "logbook/qsodata.h"

#include <QDialog>
#include <QList>
#include <QSet>
#include <QString>
#include <QVector>

#include <memory>

class QsoListLoader;
class QItemSelection;
class QModelIndex;
class QTableWidgetItem;
struct QsoListFilters;
struct SSearchResultForm;

// The QSO list window: the log's QSOs that match its criteria in a frozen-
// column table, with fold-out sections for the filters, the QSL services and
// the log tools, and the selection the log actions work on. Created for one
// opening, run modally and destroyed; its settings (group
// "searchResultsDlg" of the ini file) are read by the constructor and
// written by the destructor. GUI thread only.
class SearchResultsDlg : public QDialog
{
    Q_OBJECT
public:
    // An empty criteria string lists the whole log.
    explicit SearchResultsDlg(QWidget *parent = nullptr, const QString &stCriteria = QString());
    ~SearchResultsDlg() override;

    // The criteria of the current filters (the preset while there is one),
    // with "recid=IN (<ids>)" when ids are given.
    QString buildCriteria(const QString &stRecordIds = QString()) const;
    void loadQsoList(const QString &stCriteria);
    // true: records the table's layout and position; false: applies them.
    void keepViewState(bool bCapture);

    // Refills the band, mode, contest, country and prefix lists from the log.
    void refreshFilterLists();
    // Sets (or clears, with an empty date) one qslFlags bit and its date on
    // the selected QSOs.
    void setQslStateOfSelection(int flagBit, bool set, QDate date);

    const QSet<int> &selectedRecIds() const { return m_setSelected; }
    QsoListLoader *loader() const { return m_pLoader; }
    // The QSO a context menu was last opened on.
    void setCurrentRecord(const QsoData &qso) { m_currentRecord = qso; }
    const QsoData &currentRecord() const { return m_currentRecord; }
    const ContestList &contestList() const { return m_lstContests; }
    QVector<int> exportHiddenColumns() const { return m_vecExportHidden; }

signals:
    void signalShowQSLCard(QsoData _qso);
    void signalStoreQSLCard(QsoData _qso);
    void signalSendQSL(QsoData _qso);
    void signalLogViewDeleteQSO(QObject *sender, QsoData qsoData, int recId);
    void signalLogViewSaveQSO(QObject *sender, QList<QsoData> qsoData);

public slots:
    void slotSearch();
    void slotSortLogView(int column);
    void slotSelectAll(int state);
    void onTabSelectionChanged(const QItemSelection &selected, const QItemSelection &deselected);
    void onClicked(const QModelIndex &index);
    void onEnterKey();
    void slotSettings();
    void onShowFilter_1();
    void onShowQSLs();
    void onLogTools();
    void onChkPrefixStateChanged(int state);
    void onChkCountryStateChanged(int state);

    void onViewGroupEdit();
    void onEditQSLSent();
    void onEditEQSLSent();
    void onEditLoTWQSLSent();
    void onEditQSLRcvd();
    void onEditEQSLRcvd();
    void onEditLoTWQSLRcvd();
    void slotCorrectQSO();
    void onManualQSO();
    void slotActionDelete();
    void slotDelete();
    void onImportFromADIF();
    void onImportFromCSV();
    // The listed QSOs, or the selected ones, to an ADIF file, a Cabrillo
    // file or a workbook of the columns chosen in the column organiser.
    void slotExportLogToADIF();
    void slotExportLogToCabrillo();
    void slotExportLogToExcel();
    void slotClose();
    void slotContestChecked(bool checked);
    void slotItemChanged(QTableWidgetItem *item);

protected:
    void showEvent(QShowEvent *event) override;

private:
    QsoListFilters filterStates() const;
    void readSettings();
    void writeSettings();
    // Opens one of the three fold-out sections (or closes it when open).
    void toggleSection(int iSection);
    void collectSelection();
    void reloadAfterChange();
    void editQslMark(const QString &stField, int flagBit);
    void importLog(bool bAdif);
    // The selected record ids joined with ",", empty when none is selected.
    QString selectedIdList() const;

    std::unique_ptr<SSearchResultForm> m_pUi;
    QsoListLoader *m_pLoader = nullptr;
    QSet<int> m_setSelected;
    bool m_bUnticking = false;
    QsoData m_currentRecord;
    ContestList m_lstContests;
    QVector<int> m_vecExportHidden;
    // The organiser's "Format as table" of the last spreadsheet export.
    bool m_bFormatAsTable = false;
    // The stored top row, scrolled to again once the table has its size.
    int m_iRestoredTopRow = 0;
};
