#pragma once

#include "contest/contestsettings.h"
#include "logbook/logdb.h"
#include "logbook/qsodata.h"

#include <QDialog>
#include <QList>
#include <QPoint>
#include <QSet>
#include <QString>
#include <QUrl>
#include <QVector>

#include <memory>

class CManualQSODlg;
class CProgressDlg;
class Settings;
class QsoListLoader;
class QItemSelection;
class ServiceNetwork;
struct ServiceReply;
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

    // --- QSL transfers ---
    // The kind of eQSL request in progress: 0 idle, 3 inbox page, 5 inbox
    // file (then: the QSL list holds eQSL confirmations), 7 the QSL list
    // holds LoTW confirmations, 10 card page, 11 card picture, 12 single
    // QSO upload.
    int qslRequest() const { return m_iQslRequest; }
    // Starts one eQSL request: 0 only closes the progress window; 1 (inbox),
    // 10 (card of the current record) and 12 (upload of the current record)
    // check the settings first; 5 and 11 follow a reply with its link.
    void eqslRequest(int iType, const QString &stLink = QString());
    // The downloaded ADIF text of the service the request kind names: parsed
    // on a pool thread, matched against the log, listed in the QSL panel.
    void processQslAdif(const QString &stAdif);
    // The same for a list of the given service (5 eQSL, 7 LoTW).
    void processQslAdif(const QString &stAdif, int iService);
    // The confirmations kept from the last download, and those listed.
    const QList<QsoData> &qslData() const { return m_lstQslData; }
    const QList<QsoData> &qslShown() const { return m_lstQslShown; }
    // The QSO dialog while a double-click edit runs, else null.
    CManualQSODlg *shownQsoDialog() const { return m_pQsoDialog; }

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

    // QSL services: uploads of the chosen QSOs, the eQSL inbox and the LoTW
    // report, card pictures, the single-QSO upload of a QSO dialog.
    void slotSendClubLog();
    void slotSendEQSL();
    void slotSendLoTW();
    void onDownloadQSL();
    void onDownloadLoTW();
    void qslRequestFinished(quint64 uId, const ServiceReply &reply);
    void slotShowQSLCard(QsoData _qso);
    void slotStoreQSLCard(QsoData _qso);
    void slotSendQSL(QsoData _qso);

    // The QSL panel.
    void onChangedQSO(int state);
    void onUnknownQSO(int state);
    void onSelectAllQSL(int state);
    void onAddToLog();
    void onCloseQSLData();

    // Context menus, view searches and double-click edits.
    void tableViewProvideContexMenu(QPoint point);
    void tableViewProvideGroupContexMenu(QPoint pos);
    void ProvideContexMenu(QPoint point);
    void onViewSearchAll();
    void onViewSearchByCall();
    void onViewSearchByMode();
    void onViewSearchByCountry();
    void onViewSearchByBand();
    void onSearchByCall();
    void onDoubleClicked(const QModelIndex &index);
    void onDoubleClickedQsl(const QModelIndex &index);

protected:
    void showEvent(QShowEvent *event) override;

private:
    QsoListFilters filterStates() const;
    void readSettings();
    // The stored filters into their widgets (in the open settings group):
    // true when any was restored.
    bool restoreFilters(Settings &settings);
    void writeSettings();
    // Opens one of the three fold-out sections (or closes it when open).
    void toggleSection(int iSection);
    void collectSelection();
    void reloadAfterChange();
    void editQslMark(const QString &stField, int flagBit);
    void importLog(bool bAdif);
    // The selected record ids joined with ",", empty when none is selected.
    QString selectedIdList() const;
    // Sets (or clears) one qslFlags bit and its date on the given QSOs.
    void setQslStateOfQsos(const QSet<int> &setIds, int flagBit, bool set, QDate date);

    // QSL transfers (searchresultsdlg_qsl.cpp).
    void connectQslActions();
    void connectMenus();
    // The QSOs of an upload: the selected ones, or after a question every QSO
    // of the current filter; false when the question was declined.
    bool chooseUploadQsos(QList<QsoData> *pQsos, QSet<int> *pIds);
    std::unique_ptr<CProgressDlg> openUploadProgress(const QString &stAction);
    void handleInboxPage(const QString &stBody, QString *pstLink);
    void storeCardPicture(const ServiceReply &reply);
    // Tells why the eQSL request in progress failed and ends its chain.
    void failEQslRequest(const ServiceReply &reply);
    // The confirmations' table (searchresultsdlg_qsllist.cpp).
    void verifyQsls(QList<QsoData> &lstQsos);
    void fillQslList();
    void setQslShowFlag(quint16 uFlag, int iState);
    // Opens a progress window window-modal with the range 0..iMax, the step
    // and the action text (a null text keeps the one shown).
    static void showProgress(CProgressDlg *pProgress, int iMax, int iStep, const QString &stAction);
    // The uploads' common end: the QSOs sent are marked when the service took them.
    void markUploaded(bool bTaken, const QSet<int> &setIds, int iFlagBit);
    void showQslPanel(bool bShow);
    // The view searches share this end: a record read from the log, then
    // the reload from the filter widgets.
    bool currentRecordUsable() const;

    // The filter lists' reading, begun first when the window is made so that
    // it runs while the window builds itself; taken by the first
    // refreshFilterLists.
    std::shared_ptr<CLogDb::FilterListsRead> m_pListsRead;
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

    int m_iQslRequest = 0;
    ServiceNetwork *m_pNetwork = nullptr;
    quint64 m_uPendingRequest = 0;
    QUrl m_urlPending; // carries the login: never logged
    CProgressDlg *m_pProgress = nullptr;
    QList<QsoData> m_lstQslData;
    QList<QsoData> m_lstQslShown;
    quint16 m_iQslShowFlags = 3;
    CManualQSODlg *m_pQsoDialog = nullptr;
};
