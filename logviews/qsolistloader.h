#pragma once

#include <QDateTime>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPair>
#include <QString>
#include <QVariant>
#include <QVector>

#include <functional>

class CProgressDlg;
class CSearchModelDelegate;
class FreezeTableWidget;
class QItemSelection;
class QWidget;

// The states of the QSO list window's filter widgets, as a plain record, so
// that the criteria of a list can be built and tested without the window.
// An index of -1 is a list without a current item.
struct QsoListFilters
{
    // While not empty it stands for all the widgets.
    QString stPreset;

    bool bContest = false;
    QList<QPair<QDateTime, QDateTime>> lstContests; // start and end of each contest of the list
    int iContestIndex = -1;

    bool bFromDate = false;
    QDateTime dtFrom;
    bool bToDate = false;
    QDateTime dtTo;

    bool bText = false;
    QString stText;

    bool bBand = false;
    int iBandIndex = -1;
    QString stBand; // the band list's current text

    bool bMode = false;
    int iModeIndex = -1;
    QString stModeData; // the mode list's current item data: the stored mode

    bool bPrefix = false;
    int iPrefixIndex = -1;
    QVariant prefixData; // DXCC entity code

    bool bCountry = false;
    int iCountryIndex = -1;
    QVariant countryData; // DXCC entity code

    int iSortColumn = -1;
    bool bSortAscending = true;
    QString stSortTitle;
};

namespace qsolist {

// The criteria string of the filters, with "recid=IN (<ids>)" when record
// ids (decimal, joined by ",") are given.
QString buildCriteria(const QsoListFilters &filters, const QString &stRecordIds = QString());
// The criteria flags (qsolist::CriteriaFlag) of a criteria string.
int splitCriteria(const QString &stCriteria);

} // namespace qsolist

// The layout and position of the list's table, kept across reloads (and by
// the window across sessions).
struct SQsoListViewState
{
    int iFrozenColumns = 5;
    QVector<int> vecHiddenColumns;
    QMap<int, int> mapColumnWidths; // column -> pixels
    int iTopRow = 0; // 0: none
    int iCurrentRow = -1; // -1: none
};

// Loads the QSO list into its table: a new model and item delegate for
// every load, the count in the host's title, the view state kept across the
// load; and the window's search and sort by a clicked title. A load asked
// for while one runs (from events processed meanwhile) is ignored.
// Every list query treats its criteria as operator input: a custom item in
// them selects nothing. GUI thread only.
class QsoListLoader : public QObject
{
    Q_OBJECT
public:
    // The models are children of the host, the delegates of the table.
    QsoListLoader(FreezeTableWidget *pTable, QWidget *pHost, QObject *parent = nullptr);
    ~QsoListLoader() override;

    // Where the filter widgets' states come from (the window's form).
    void setFiltersSource(std::function<QsoListFilters()> fnFilters) { m_fnFilters = std::move(fnFilters); }
    void setPresetCriteria(const QString &stCriteria) { m_stPreset = stCriteria; }
    QString presetCriteria() const { return m_stPreset; }

    // The criteria of the current filters, preset and sort.
    QString buildCriteria(const QString &stRecordIds = QString()) const;
    void loadQsoList(const QString &stCriteria);
    // true: records the table's layout and position; false: applies them.
    void keepViewState(bool bCapture);

    SQsoListViewState viewState() const { return m_viewState; }
    void setViewState(const SQsoListViewState &state) { m_viewState = state; }
    CSearchModelDelegate *model() const { return m_pModel; }
    int lastCount() const { return m_iCount; }
    bool isLoading() const { return m_bLoading; }
    int sortColumn() const { return m_iSortColumn; }
    bool sortAscending() const { return m_bSortAscending; }
    QString sortTitle() const { return m_stSortTitle; }

signals:
    // A load begins (the window empties its selected record ids).
    void loadStarted();
    // The selection of the table's current model changed.
    void selectionChanged(const QItemSelection &selected, const QItemSelection &deselected);

public slots:
    // Empties the preset and loads the list for the filters.
    void slotSearch();
    // Sorts by a column: a second click on the same one turns the order.
    void slotSortLogView(int column);

private:
    FreezeTableWidget *m_pTable = nullptr;
    QWidget *m_pHost = nullptr;
    CProgressDlg *m_pProgress = nullptr;
    CSearchModelDelegate *m_pModel = nullptr;
    std::function<QsoListFilters()> m_fnFilters;
    QString m_stPreset;
    int m_iSortColumn = -1;
    bool m_bSortAscending = true;
    QString m_stSortTitle;
    bool m_bLoading = false;
    int m_iCount = 0;
    SQsoListViewState m_viewState;
};
