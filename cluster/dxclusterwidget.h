#pragma once

#include "cluster/dxclustersettingsdlg.h"
#include "cluster/kovdxdata.h"

#include <QByteArray>
#include <QList>
#include <QPixmap>
#include <QStringList>
#include <QWidget>

#include <functional>

class CClusterConnection;
class CDBQuorvel;
class CDxClusterModel;
class CKovDxDataContainer;
class CQmlBandMap;
class QDockWidget;
class CWebClusterReader;
class CSpotSubmitter;
class QLabel;
class QTableView;
class QTimer;
class QToolButton;

// The DX cluster panel: the telnet cluster, the Reverse Beacon Network
// feed and the web cluster page feed the spot store; every refresh
// countdown brings the table up to date with the store, filtered by QSO
// state (reading only the spots that changed while the filter and the
// switches stand), and once a second the spots stored or updated since the
// last second (the newest kBroadcastMax) go out on the hub with their
// states.
// Connections open at the first reload and come back at the next reload
// after a loss; the web page is read once per reload. GUI thread only.
class CdxClusterWidget : public QWidget
{
    Q_OBJECT
public:
    // The store is the process-wide one unless given; the settings dialog
    // reads the logbook's settings table (instance() when null).
    // Spots one broadcast carries at most: the world map, the one view
    // that listens, shows at most 1,000.
    static constexpr int kBroadcastMax = 1000;

    explicit CdxClusterWidget(QWidget *parent = nullptr, CKovDxDataContainer *pStore = nullptr,
                              CDBQuorvel *pDb = nullptr);
    ~CdxClusterWidget() override;

    // Stamps the spot with its arrival, completes its mode and band and
    // stores it.
    void addDxData(const CKovDxData &spot);
    // The complete lines of each source, and the web page: every accepted
    // spot is stored.
    void parseTelnetSpot(const QString &stText);
    void parseRbnSpot(const QString &stText);
    void parseWebSpots(const QString &stPage);
    // The current UTC time the parsers and the store stamp with (tests
    // set a fixed one).
    using Clock = std::function<QDateTime()>;
    void setClock(Clock clock) { m_clock = std::move(clock); }

    CDxClusterModel *model() const { return m_model; }
    CdxClusterSettingsDlg *settingsDialog() const { return m_dlgSettings; }
    QTableView *table() const { return m_pTable; }
    CClusterConnection *telnet() const { return m_socketTelnet; }
    CClusterConnection *rbn() const { return m_socketRbn; }
    CWebClusterReader *webReader() const { return m_pWeb; }
    CSpotSubmitter *spotSubmitter() const { return m_pSubmitter; }
    CKovDxDataContainer *store() const { return m_pStore; }
    int refreshCountdown() const { return m_iRefreshCountdown; }
    QString statusText() const;
    const SClusterRadioState &radioState() const { return m_radio; }
    QTimer *refreshTimer() const { return m_timerRefresh; }
    // The bar drawn across a state button while its spots are hidden: the
    // state colour turned half round the HSL circle with its lightness
    // mirrored; a grey mirrored about 127 (127 itself gives white).
    static QColor complementaryColor(const QColor &colour);
    CQmlBandMap *bandMap() const { return m_bandMap; }
    QDockWidget *bandMapDock() const { return m_dockBandMap; }
    bool isBandMapVisible() const { return m_bBandMapVisible; }
    const CKovDxData &selectedSpot() const { return m_selectedSpot; }
    QTimer *holdTimer() const { return m_timerHold; }
    // The header layout the panel keeps (written as "HH_geometry").
    const QByteArray &headerState() const { return m_headerState; }
    // How long a mouse move over the panel holds the countdown (tests
    // shorten it).
    void setHoldInterval(int iMs) { m_iHoldMs = iMs; }

    // The layout in the ini groups "Panels"/"DxClusterDlg" and
    // "Panels"/"_DxClusterBandMap", byte arrays as hexadecimal text.
    void saveLayout();
    void restoreLayout();
    // With "modeOnClick" on, the focused receive window takes the spot's
    // mode when that names a registered mode.
    void applyModeOnClick(const CKovDxData &spot);

signals:
    void signalDxCallSelected(QString stCall);
    void signalSendSpotDlg(QObject *sender, CKovDxData dxData);
    void signalNewDxData(QObject *sender, CKovDxData _dxData);
    void signalNewListDxData(QObject *sender, QList<CKovDxData> lst);
    // A spot the operator picked in the table.
    void signalDxSelected(CKovDxData spot);

public slots:
    void slotShowHideBandMap();
    // Runs the settings dialog; an accepted one restyles the table, drops
    // pending connection attempts and the page request, sets the countdown
    // and reconnects every enabled source.
    void slotOnSettings();
    // Saves the layout, stops the countdown and hides the panel.
    void slotClosed();
    // Announces a spot: a "dx" command on the telnet connection when the
    // telnet source is on, else a submission to the web cluster.
    void slotSendSpot(QObject *sender, CKovDxData dxData);
    void dxSpotingRequestFinished(bool bOk);
    void parseDxData(const QString &stData, bool bRbn);
    void reLoadData(bool bReconnect);
    void reLoadData() { reLoadData(false); }
    void slotSortDxData(int iColumn);
    void onItemDxClicked(const QModelIndex &index);
    void onItemDxDblClicked(const QModelIndex &index);
    void autoRefresh();
    void slotTimerSend();
    void slotTimerHold();
    void slotSSSendState(QObject *sender, bool bState);
    void slotSSCatBarFqChanged(uint uFq);
    void slotSSCatBarbandChanged(QObject *sender, uint uFq);
    void slotSSCatBarModeChanged(const QString &stMode, const QString &stSubModeName);
    void slotSSUpdateBandList(QObject *sender);
    void slotSSSetContestMode(QObject *sender, bool bActivate);
    void on_btnSendSpot_clicked();
    void on_btnShowQsoNew_clicked(bool bChecked);
    void on_btnShowQsoBefore_clicked(bool bChecked);
    void on_btnShowQsoNotAllowed_clicked(bool bChecked);
    // The QSO-state buttons' icons in the state colours.
    void updateStateIcons();

protected:
    bool event(QEvent *pEvent) override;
    bool eventFilter(QObject *pWatched, QEvent *pEvent) override;
    void mouseMoveEvent(QMouseEvent *pEvent) override;
    void enterEvent(QEvent *pEvent) override;
    void leaveEvent(QEvent *pEvent) override;
    void closeEvent(QCloseEvent *pEvent) override;
    void showEvent(QShowEvent *pEvent) override;
    void hideEvent(QHideEvent *pEvent) override;

private:
    void buildForm();
    void showRefreshState();
    void applyExpiration();
    // Recomputes the states of the rows in the table and repaints it.
    void recheckTableStates();
    void fetchWebPage();
    // The table from the store: whole at the first fill and after a change
    // of the filter, the QSO-state switches or the contest; else by the
    // spots that changed since the last fill.
    void fillTable();
    void connectionStatusChanged();
    void storeParsed(const QList<CKovDxData> &spots);
    void showSendResult(bool bOk);
    // A mouse move: the countdown waits until the hold timer fires.
    void holdCountdown();

    QPixmap m_pixRefresh;
    QPixmap m_pixStopped;
    QTimer *m_timerRefresh = nullptr;
    QTimer *m_timerSend = nullptr;
    QTimer *m_timerHold = nullptr;
    QDockWidget *m_dockBandMap = nullptr;
    bool m_bBandMapVisible = false;
    QByteArray m_headerState;
    int m_iHoldMs = 10000;
    CQmlBandMap *m_bandMap = nullptr;
    CKovDxData m_selectedSpot;
    CWebClusterReader *m_pWeb = nullptr;
    CSpotSubmitter *m_pSubmitter = nullptr;
    CClusterConnection *m_socketTelnet = nullptr;
    CClusterConnection *m_socketRbn = nullptr;
    CDxClusterModel *m_model = nullptr;
    CdxClusterSettingsDlg *m_dlgSettings = nullptr;
    CKovDxDataContainer *m_pStore = nullptr;
    int m_iRefreshCountdown = 0;
    // What the last fill of the table stood on.
    struct STableFill
    {
        bool bNew = true;
        bool bBefore = true;
        bool bNotAllowed = true;
        int iFilterSerial = 0;
        bool operator==(const STableFill &o) const
        {
            return bNew == o.bNew && bBefore == o.bBefore && bNotAllowed == o.bNotAllowed
                   && iFilterSerial == o.iFilterSerial;
        }
    };
    STableFill m_tableFill;
    int m_iTableReadId = -1; // the store's last id at the last fill; -1: fill whole
    int m_iBroadcastId = -1; // the store's last id at the last broadcast
    SClusterRadioState m_radio;
    Clock m_clock = [] { return QDateTime::currentDateTimeUtc(); };

    QTableView *m_pTable = nullptr;
    QLabel *m_pLblIconRefresh = nullptr;
    QLabel *m_pLblRefreshStatus = nullptr;
    QToolButton *m_pBtnShowQsoNew = nullptr;
    QToolButton *m_pBtnShowQsoBefore = nullptr;
    QToolButton *m_pBtnShowQsoNotAllowed = nullptr;
    QToolButton *m_pBtnShowHideBandMap = nullptr;
};
