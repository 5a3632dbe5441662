#pragma once

#include "country/locator.h"
#include "logbook/qsodata.h"
#include "logviews/shortlogmodel.h"

#include <QElapsedTimer>
#include <QList>
#include <QMainWindow>
#include <QModelIndex>
#include <QString>
#include <QStringList>
#include <QVector>
#include <QWidget>

#include <functional>

class CDlgQsoStatisticConfig;
class CHitAreaLabel;
class CKovDockWidget;
class QLabel;
class QMenu;
class QPushButton;
class QSplitter;
class QSqlError;
class QTableView;
class QTableWidget;

// The widget of the statistic bar: the paged short log of the newest QSOs
// (filtered by the call being entered, edited and deleted in place), the
// matrix dock "QSO_SHORT_LOG", the information line with its buttons and the
// floating legend. Its window state lives under
// Panels/QsoStatisticBarWdiget. GUI thread only.
class CQsoStatisticBarWdiget : public QWidget
{
    Q_OBJECT
public:
    explicit CQsoStatisticBarWdiget(QWidget *parent);
    ~CQsoStatisticBarWdiget() override;

    void applyDisplaySettings();
    void updateLegendColors();
    void showDatabaseError(const QString &stError);
    void setFilterCall(const QString &stCall);
    QModelIndex indexOfRecId(quint32 uiRecId) const;

    CShortLogModel *model() const { return m_pModel; }
    CDlgQsoStatisticConfig *settingsDialog() const { return m_pSettingsDlg; }
    CKovDockWidget *statDock() const { return m_pStatDock; }
    QString currentCall() const { return m_stCall; }
    int pageSize() const { return m_pager.pageSize(); }
    bool contestMode() const { return m_bContestMode; }
    int prefixIndex() const { return m_iPrefixIndex; }
    QString country() const { return m_stCountry; }
    QStringList contestBands() const { return m_lstContestBands; }
    QStringList contestModes() const { return m_lstContestModes; }

    // How a matrix click opens the QSO list with its criteria: by default a
    // modal SearchResultsDlg with this widget as parent. Tests put a
    // recorder in its place; an empty function restores the default.
    using QsoListOpener = std::function<void(QWidget *pParent, const QString &stCriteria)>;
    static void setQsoListOpener(QsoListOpener fn);

signals:
    void signalQsoStatisticDeleteQSO(QObject *sender, QsoData qsoData, int recId);
    void signalQsoStatisticSaveQSO(QObject *sender, QList<QsoData> qsoData);

public slots:
    void resetStatistics();
    void OnCallChanged(QString _sCall);
    void OnContestCallChanged(QList<QsoData> _qsoList);
    void OnLocatorChanged(QString _sCall, QString _sLoc);
    void initLogDataTable();
    void OnNewQSO();
    void slotDataTableMenuRequested(QPoint _point);
    void slotDataTableDeleteAction();
    void slotDataTableEditAction();
    void OnSelectChanged(QModelIndex index);
    void OnDoubleClicked(QModelIndex index);
    void slotOnDataChanged(QModelIndex index, QModelIndex bottomRight, QVector<int> roles);
    void OnShowDetails(QModelIndex index);
    void onSelectBand(int _iCol);
    void onSelectMode(int _iRow);
    void onSelectAll();
    void onShowDetailsByCall();
    void slotResetFilter();
    void slotApplyFilter();
    void slotShowHideStats();
    void onShowLegend(bool bHovered);
    void resizeLogCorner();
    void resizeCorner();
    void slotBtnSettings();
    void onDecrementRows();
    void onIncrementRows();
    void slotSaveQSOQsoStat(QObject *_sender, QsoData &_qso);
    void slotDeleteQSOStat(QObject *sender, QsoData qsoData, int recId);
    void slotActiveContestMode(QObject *_sender, bool bContetstMode);
    void slotSetContestMode(bool mode);
    void slotCheckCallResult(QObject *sender, QsoData qsoData, int result);

protected:
    bool event(QEvent *pEvent) override;
    void closeEvent(QCloseEvent *pEvent) override;
    void showEvent(QShowEvent *pEvent) override;
    void hideEvent(QHideEvent *pEvent) override;

private:
    void buildForm();
    void restoreWidgetSettings();
    void saveWidgetSettings();
    void applyDefaultHeaderState();
    void deleteRow(int iRow, bool bAnnounce);
    void editRow(int iRow);
    QString panelNameOfDock() const;
    // The call analysis: look-up, matrix, finish.
    bool lookUpCall(const QString &stCall, const GridPosition *pGrid);
    bool buildMatrix(const QString &stCall, bool bContestList);
    void finishAnalysis();
    void openQsoList(const QString &stCriteria);

    // The form's widgets that code reaches.
    QSplitter *m_pSplitter = nullptr;
    QTableView *logDataTable = nullptr;
    QTableWidget *listQSOStat = nullptr;
    QWidget *legendBar = nullptr;
    CHitAreaLabel *lblInfo1 = nullptr;
    QLabel *lblCallState = nullptr;
    CHitAreaLabel *lblInfo = nullptr;
    QLabel *lblInfoData = nullptr;
    QPushButton *btnShowHideStats = nullptr;
    QPushButton *btnResetFilter = nullptr;
    QPushButton *btnApplyFilter = nullptr;
    QPushButton *btnByCall = nullptr;
    QPushButton *btnSettings = nullptr;
    QPushButton *btnIncrementPageSize = nullptr;
    QPushButton *btnDecrementPageSize = nullptr;
    QPushButton *btnByCountry = nullptr;

    CKovDockWidget *m_pStatDock = nullptr;
    CShortLogModel *m_pModel = nullptr;
    CShortLogPager m_pager;
    CDlgQsoStatisticConfig *m_pSettingsDlg = nullptr;
    QMenu *m_pLogMenu = nullptr;
    QString m_stCall;
    QString m_stFilterCall;
    int m_iPrefixIndex = -1;
    QString m_stCountry;
    QStringList m_lstContestBands;
    QStringList m_lstContestModes;
    int m_iCheckCallResult = -1;
    bool m_bContestMode = false;
    // The stored widget settings were restored (the widget was shown).
    bool m_bSettingsRestored = false;
    bool m_bShowLegend = false;
    bool m_bCallFilter = true;
    bool m_bUseCallFilter = false;
    QModelIndex m_selectedIndex;
};

// The statistic bar in the main window's dock "dockQsoStatisticBar": a main
// window of its own around the widget, so that the matrix dock can be moved
// about it. Its slots forward to the widget and ignore the sender.
class CQsoStatisticBar : public QMainWindow
{
    Q_OBJECT
public:
    explicit CQsoStatisticBar(QWidget *parent = nullptr);
    ~CQsoStatisticBar() override;

    CQsoStatisticBarWdiget *widget() const { return m_pWidget; }
    QString currentCall() const;

public slots:
    void OnNewQSO(QObject *sender, QsoData qso);
    void OnNewQSO(QObject *sender);
    void OnNewQSO();
    void resetStatistics();
    void OnCallChanged(QObject *sender, QString stCall);
    void OnContestCallChanged(QObject *sender, QList<QsoData> list);
    void OnLocatorChanged(QObject *sender, QString stCall, QString stLocator);
    void slotSetContestMode(bool mode);

protected:
    bool event(QEvent *pEvent) override;

private:
    // The statistic's dock a third of the height, the log the rest (a
    // first start, or a stored state the bar refuses).
    void splitForTheLog();

    CQsoStatisticBarWdiget *m_pWidget = nullptr;
    static constexpr qint64 kReloadSpacingMs = 500;
    bool m_bReloadPending = false; // a reload after saved QSOs is due
    QElapsedTimer m_lastReload; // since the last of those reloads
    bool m_bSplitPending = false;
};
