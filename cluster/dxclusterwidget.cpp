/*
 * Shows the cluster spots in a table and moves them between the spot sources, the store and the
 * rest of the program. Lines from the telnet and RBN connections and pages from the web reader are
 * parsed and put into the store; the table does not change at that moment. A one-second countdown
 * leads to reLoadData, which opens or closes the sources and lets fillTable bring the table up to
 * date from the store. A second timer announces newly stored spots through the hub, whether or not
 * the table is refreshed. The settings dialog holds the switches that nearly all of this reads, so
 * it has to exist before the timers start. Pointer movement over the widget pauses the countdown,
 * so rows do not shift under the mouse.
 */
#include "cluster/dxclusterwidget.h"

#include "cluster/spotparse.h"
#include "cluster/spotsend.h"

#include "app/hub/mainservices.h"
#include "app/hub/managerslotsignal.h"
#include "cluster/clusterclient.h"
#include "cluster/dxclusterbar.h"
#include "cluster/dxclustermodel.h"
#include "cluster/kovdxdatacontainer.h"
#include "cluster/qmlbandmap.h"
#include "config/settings.h"
#include "contest/globalsettings.h"
#include "logbook/bandplan.h"
#include "platform/userprompt.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QDockWidget>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QHideEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QSplitter>
#include <QTableView>
#include <QTcpSocket>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// A null pszIcon leaves the button with its "..." text until an icon is set; updateStateIcons does
// that for the three state buttons.
QToolButton *panelButton(QWidget *pParent, const char *pszName, const QString &stTip, const char *pszIcon,
                         int iIconSize)
{
    auto *pButton = new QToolButton(pParent);
    pButton->setObjectName(QLatin1String(pszName));
    pButton->setToolTip(stTip);
    pButton->setText(QStringLiteral("..."));
    if (pszIcon)
        pButton->setIcon(QIcon(QLatin1String(pszIcon)));
    pButton->setIconSize(QSize(iIconSize, iIconSize));
    return pButton;
}

// The form's texts keep the form's translation context.
QString formText(const char *pszText)
{
    return QCoreApplication::translate("CdxClusterDlg", pszText);
}

// The sort direction is kept as static state in the model; this only translates it for the
// header's arrow.
Qt::SortOrder sortOrder()
{
    return CDxClusterModel::sortAscending() ? Qt::AscendingOrder : Qt::DescendingOrder;
}

// Falls back to the built-in colours while no global settings object exists.
QColor stateColour(int iState)
{
    return globalSettings ? globalSettings->qsoStateColor(iState) : CGlobalSettings::defaultQsoStateColor(iState);
}

} // namespace

// The order of the steps matters: the form needs the model, restoreLayout needs the form and the
// band map, and the timers need the dialog's switches. Without a store of its own the widget takes
// the shared instance; later methods still test m_pStore for null.
CdxClusterWidget::CdxClusterWidget(QWidget *parent, CKovDxDataContainer *pStore, CDBQuorvel *pDb)
    : QWidget(parent), m_pStore(pStore ? pStore : CKovDxDataContainer::instance())
{
    registerDxDataMetaTypes();
    // The model registers this library's pictures: it comes first.
    m_model = new CDxClusterModel(qobject_cast<CdxClusterBar *>(parent) ? static_cast<QObject *>(parent)
                                                                        : static_cast<QObject *>(this));
    m_pixRefresh = QPixmap(QStringLiteral(":/res/24x24/clock.png"));
    m_pixStopped = QPixmap(QStringLiteral(":/res/24x24/clock_stop.png"));
    buildForm();
    setWindowIconText(tr("DX Cluster"));

    // The band map keeps the listed states current; inside the bar it has
    // a dock of its own, hidden until asked for.
    auto *pBar = qobject_cast<CdxClusterBar *>(parent);
    m_bandMap = new CQmlBandMap(pBar ? static_cast<QWidget *>(pBar) : this);
    m_bandMap->setTableModel(m_model);
    // The table and the band map share m_model, so changed states need only a repaint here. After
    // a save the remembered spot is dropped, so the next reLoadData does not go looking for it.
    connect(m_bandMap, &CQmlBandMap::signalStatesChanged, this, [this](bool bAfterSave) {
        m_pTable->viewport()->update();
        if (bAfterSave)
            m_selectedSpot = CKovDxData();
    });
    if (pBar) {
        m_dockBandMap = new QDockWidget(tr("Band map"), pBar);
        m_dockBandMap->setObjectName(QStringLiteral("DX_BAND_MAP"));
        m_dockBandMap->setAllowedAreas(Qt::AllDockWidgetAreas);
        // Closing the dock must only hide it: the band map inside and the pointer to the dock stay
        // in use.
        m_dockBandMap->setAttribute(Qt::WA_DeleteOnClose, false);
        m_dockBandMap->setFeatures(QDockWidget::DockWidgetMovable | QDockWidget::DockWidgetFloatable
                                   | QDockWidget::DockWidgetVerticalTitleBar);
        m_dockBandMap->setWidget(m_bandMap);
        pBar->addDockWidget(Qt::TopDockWidgetArea, m_dockBandMap);
        m_dockBandMap->hide();
    } else {
        m_bandMap->hide();
    }
    restoreLayout();

    m_socketTelnet = new CClusterConnection(CClusterConnection::Telnet, this);
    m_socketRbn = new CClusterConnection(CClusterConnection::Rbn, this);
    m_pWeb = new CWebClusterReader(this);
    m_pSubmitter = new CSpotSubmitter(this);
    connect(m_pSubmitter, &CSpotSubmitter::finished, this, &CdxClusterWidget::dxSpotingRequestFinished);
    connect(m_socketTelnet, &CClusterConnection::spotLine, this, &CdxClusterWidget::parseTelnetSpot);
    connect(m_socketRbn, &CClusterConnection::spotLine, this, &CdxClusterWidget::parseRbnSpot);
    connect(m_pWeb, &CWebClusterReader::pageRead, this, &CdxClusterWidget::parseWebSpots);
    for (CClusterConnection *pSource : {m_socketTelnet, m_socketRbn})
        connect(pSource, &CClusterConnection::statusChanged, this, [this] { connectionStatusChanged(); });
    connect(m_pWeb, &CWebClusterReader::finished, this, [this] { connectionStatusChanged(); });

    CManagerSlotSignal *pHub = CManagerSlotSignal::instance();
    connect(pHub, &CManagerSlotSignal::signalSSCatBarbandChanged, this, &CdxClusterWidget::slotSSCatBarbandChanged);
    connect(pHub, &CManagerSlotSignal::signalSSCatBarModeChanged, this, &CdxClusterWidget::slotSSCatBarModeChanged);
    connect(pHub, &CManagerSlotSignal::signalSSCatBarFqChanged, this, &CdxClusterWidget::slotSSCatBarFqChanged);
    connect(pHub, &CManagerSlotSignal::signalSSUpdateBandList, this, &CdxClusterWidget::slotSSUpdateBandList);
    connect(pHub, &CManagerSlotSignal::signalSetContestMode, this, &CdxClusterWidget::slotSSSetContestMode);
    connect(pHub, &CManagerSlotSignal::signalSSSendSpot, this, &CdxClusterWidget::slotSendSpot);
    connect(pHub, &CManagerSlotSignal::signalSSSendState, this, &CdxClusterWidget::slotSSSendState);
    connect(this, &CdxClusterWidget::signalSendSpotDlg, pHub, &CManagerSlotSignal::signalSSSendSpotDlg);
    connect(this, &CdxClusterWidget::signalNewDxData, pHub, &CManagerSlotSignal::signalSSNewDxData);
    connect(this, &CdxClusterWidget::signalNewListDxData, pHub, &CManagerSlotSignal::signalSSNewListDxData);

    m_dlgSettings = new CdxClusterSettingsDlg(this, m_pStore, pDb);
    // The dialog writes the radio's band and mode into m_radio through this pointer, and the slots
    // for radio changes compare against the same record to ignore repeats.
    m_dlgSettings->setRadioState(&m_radio);
    applyExpiration();

    m_timerRefresh = new QTimer(this);
    m_timerRefresh->setInterval(1000);
    connect(m_timerRefresh, &QTimer::timeout, this, &CdxClusterWidget::autoRefresh);
    m_iRefreshCountdown = m_dlgSettings->ui.spinRefresh->value();
    if (m_dlgSettings->ui.chkShow_Refresh->isChecked())
        m_timerRefresh->start();
    showRefreshState();
    m_timerHold = new QTimer(this);
    connect(m_timerHold, &QTimer::timeout, this, &CdxClusterWidget::slotTimerHold);
    m_timerSend = new QTimer(this);
    connect(m_timerSend, &QTimer::timeout, this, &CdxClusterWidget::slotTimerSend);
    // Runs from here until the destructor, independent of the refresh switch, so other views keep
    // receiving spots while this table is stopped or hidden.
    m_timerSend->start(1000);

    m_pTable->setStyleSheet(m_dlgSettings->tableStyleSheet());
    m_model->setTextColor(m_dlgSettings->colorNotRBN());
    m_pTable->horizontalHeader()->restoreState(m_headerState);
    updateStateIcons();
    m_pBtnShowQsoNew->setChecked(m_dlgSettings->ui.chkShow_QSO_new->isChecked());
    m_pBtnShowQsoBefore->setChecked(m_dlgSettings->ui.chkShow_QSO_before->isChecked());
    m_pBtnShowQsoNotAllowed->setChecked(m_dlgSettings->ui.chkShow_QSO_not_allowed->isChecked());
    // The first reload comes about five seconds after the start.
    m_iRefreshCountdown = 5;
    if (m_dockBandMap)
        m_dockBandMap->setVisible(m_bBandMapVisible);
    m_pTable->horizontalHeader()->restoreState(m_headerState);
    // Mouse moves over the rows go to the table's viewport and not to this widget, so eventFilter
    // has to pick them up to hold the countdown.
    m_pTable->viewport()->installEventFilter(this);
}

CdxClusterWidget::~CdxClusterWidget()
{
    // The layout is saved first, while the table and the band map still exist to be asked. The
    // filter is then removed, so no viewport event reaches a half-destroyed widget.
    saveLayout();
    m_pTable->viewport()->removeEventFilter(this);
    m_timerSend->stop();
    m_timerRefresh->stop();
}

// Needs m_model to exist, since the table is attached to it here. Settings are not read yet: saved
// widths come with restoreLayout, and the colours and states of the three filter buttons are set
// by the constructor.
void CdxClusterWidget::buildForm()
{
    setObjectName(QStringLiteral("CdxClusterDlg"));
    resize(478, 639);
    setWindowOpacity(0.95);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    setLocale(QLocale(QLocale::English, QLocale::UnitedStates));
    setWindowTitle(formText("DX Cluster"));
    auto *pOuter = new QVBoxLayout(this);
    pOuter->setObjectName(QStringLiteral("verticalLayout_2"));
    pOuter->setSpacing(6);
    pOuter->setContentsMargins(11, 11, 11, 11);
    auto *pSplitter = new QSplitter(Qt::Vertical, this);
    pSplitter->setObjectName(QStringLiteral("splitter"));
    pSplitter->setChildrenCollapsible(false);
    m_pTable = new QTableView(pSplitter);
    m_pTable->setObjectName(QStringLiteral("tblDxView"));
    m_pTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_pTable->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_pTable->verticalHeader()->hide();
    m_pTable->setAlternatingRowColors(true);
    m_pTable->setModel(m_model);
    m_pTable->setSortingEnabled(true);
    m_pTable->setItemDelegate(new CBackgroundDelegate(m_pTable));
    m_pTable->setColumnWidth(0, 24);
    // The model keeps its own order: the header only reports the clicks.
    m_pTable->horizontalHeader()->setSectionsClickable(true);
    m_pTable->horizontalHeader()->setSortIndicatorShown(true);
    m_pTable->horizontalHeader()->resizeSections(QHeaderView::ResizeToContents);
    auto *pInner = new QVBoxLayout;
    pInner->setObjectName(QStringLiteral("verticalLayout"));
    pInner->setSpacing(6);
    pInner->addWidget(pSplitter);
    pOuter->addLayout(pInner);

    auto *pRow = new QHBoxLayout;
    pRow->setObjectName(QStringLiteral("horizontalLayout"));
    pRow->setSpacing(6);
    QToolButton *pSend = panelButton(this, "btnSendSpot", formText("Send spot"), ":/res/32x32/earth_location.png", 32);
    pSend->setText(QString());
    pSend->setCursor(Qt::PointingHandCursor);
    pSend->setLocale(QLocale(QLocale::English, QLocale::UnitedKingdom));
    QToolButton *pRefresh = panelButton(this, "btnRefresh", formText("Refresh data"), ":/res/32x32/refresh.png", 32);
    QToolButton *pSettings =
        panelButton(this, "btnSettings", formText("Settings DX cluster"), ":/res/32x32/gear.png", 24);
    pSettings->setMinimumSize(36, 36);
    m_pLblIconRefresh = new QLabel(this);
    m_pLblIconRefresh->setObjectName(QStringLiteral("lblIconRefresh"));
    m_pLblIconRefresh->setPixmap(QPixmap(QStringLiteral(":/res/24x24/clock.png")));
    m_pLblRefreshStatus = new QLabel(formText("Refresh in ..."), this);
    m_pLblRefreshStatus->setObjectName(QStringLiteral("lblRefreshStatus"));
    m_pBtnShowQsoNew = panelButton(this, "btnShowQsoNew", QString(), nullptr, 32);
    m_pBtnShowQsoBefore = panelButton(this, "btnShowQsoBefore", QString(), nullptr, 32);
    m_pBtnShowQsoNotAllowed = panelButton(this, "btnShowQsoNotAllowed", QString(), nullptr, 32);
    // These three act as switches, so they are checkable. They mirror check boxes of the settings
    // dialog, which remain the place the fill reads from.
    for (QToolButton *p : {m_pBtnShowQsoNew, m_pBtnShowQsoBefore, m_pBtnShowQsoNotAllowed}) {
        p->setMinimumSize(36, 36);
        p->setCheckable(true);
    }
    m_pBtnShowHideBandMap =
        panelButton(this, "btnShowHideBandMap", formText("Show/Hide Band Map view"), ":/res/24x24/chart_dot.png", 32);
    pRow->addWidget(pSend);
    pRow->addWidget(pRefresh);
    pRow->addWidget(pSettings);
    pRow->addWidget(m_pLblIconRefresh);
    pRow->addWidget(m_pLblRefreshStatus);
    pRow->addSpacerItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    pRow->addWidget(m_pBtnShowQsoNew);
    pRow->addWidget(m_pBtnShowQsoBefore);
    pRow->addWidget(m_pBtnShowQsoNotAllowed);
    pRow->addSpacerItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    pRow->addWidget(m_pBtnShowHideBandMap);
    pOuter->addLayout(pRow);

    // The slots are connected by hand. Their on_..._clicked names match the object names, so an
    // added connectSlotsByName call could connect them a second time and run them twice per click.
    connect(pSend, &QToolButton::clicked, this, &CdxClusterWidget::on_btnSendSpot_clicked);
    connect(pRefresh, &QToolButton::clicked, this, [this] { reLoadData(false); });
    connect(m_pBtnShowQsoNew, &QToolButton::clicked, this, &CdxClusterWidget::on_btnShowQsoNew_clicked);
    connect(m_pBtnShowQsoBefore, &QToolButton::clicked, this, &CdxClusterWidget::on_btnShowQsoBefore_clicked);
    connect(m_pBtnShowQsoNotAllowed, &QToolButton::clicked, this, &CdxClusterWidget::on_btnShowQsoNotAllowed_clicked);
    connect(m_pTable, &QTableView::clicked, this, &CdxClusterWidget::onItemDxClicked);
    connect(m_pTable, &QTableView::doubleClicked, this, &CdxClusterWidget::onItemDxDblClicked);
    connect(m_pTable->horizontalHeader(), &QHeaderView::sectionClicked, this, &CdxClusterWidget::slotSortDxData);
    connect(pSettings, &QToolButton::clicked, this, &CdxClusterWidget::slotOnSettings);
    connect(m_pBtnShowHideBandMap, &QToolButton::clicked, this, &CdxClusterWidget::slotShowHideBandMap);
}

void CdxClusterWidget::slotOnSettings()
{
    if (m_dlgSettings->exec() != QDialog::Accepted)
        return;
    QHeaderView *pHeader = m_pTable->horizontalHeader();
    // The header state is taken before the new style sheet and put back after it, so a different
    // font or padding does not cost the user the column widths.
    m_headerState = pHeader->saveState();
    m_pTable->setStyleSheet(m_dlgSettings->tableStyleSheet());
    m_model->setTextColor(m_dlgSettings->colorNotRBN());
    pHeader->restoreState(m_headerState);
    // Attempts still under way would race the new endpoints.
    for (CClusterConnection *pSource : {m_socketTelnet, m_socketRbn}) {
        const QAbstractSocket::SocketState state = pSource->socket()->state();
        // Established connections are left alone here; reLoadData(true) below passes them the wish
        // to reconnect.
        if (state != QAbstractSocket::ConnectedState && state != QAbstractSocket::UnconnectedState)
            pSource->close();
    }
    m_pWeb->abandon();
    applyExpiration();
    m_iRefreshCountdown = m_dlgSettings->ui.spinRefresh->value();
    if (m_dlgSettings->ui.chkShow_Refresh->isChecked())
        m_timerRefresh->start(1000);
    else
        m_timerRefresh->stop();
    showRefreshState();
    reLoadData(true);
}

void CdxClusterWidget::slotShowHideBandMap()
{
    // Without the bar the band map window stands for its dock.
    QWidget *pView = m_dockBandMap ? static_cast<QWidget *>(m_dockBandMap) : static_cast<QWidget *>(m_bandMap);
    // isHidden asks whether the view itself was hidden. isVisible would also be false while only a
    // parent window is hidden, and the first click would then do nothing visible.
    pView->setVisible(pView->isHidden());
    m_bBandMapVisible = !pView->isHidden();
}

// Closing only hides the widget. The connections and the send timer keep running, so spots are
// still collected and announced.
void CdxClusterWidget::slotClosed()
{
    saveLayout();
    m_timerRefresh->stop();
    hide();
}

void CdxClusterWidget::saveLayout()
{
    if (Settings::isSavingDisabled())
        return;
    // Column widths set since the last show count too.
    QHeaderView *pHeader = m_pTable->horizontalHeader();
    // While the first two sections are equally wide, the header counts as not laid out, and the
    // state remembered earlier is written instead of the meaningless default widths.
    if (pHeader->sectionSize(1) != pHeader->sectionSize(0))
        m_headerState = pHeader->saveState();
    Settings settings;
    settings.beginGroup(QStringLiteral("Panels"));
    settings.beginGroup(QStringLiteral("DxClusterDlg"));
    // The binary layout blobs are stored as hex text; restoreLayout turns them back with fromHex.
    settings.setValue(QStringLiteral("geometry"), QString::fromLatin1(saveGeometry().toHex()));
    settings.setValue(QStringLiteral("HH_geometry"), QString::fromLatin1(m_headerState.toHex()));
    settings.endGroup();
    settings.beginGroup(QStringLiteral("_DxClusterBandMap"));
    settings.setValue(QStringLiteral("geometry"), QString::fromLatin1(m_bandMap->saveGeometry().toHex()));
    settings.setValue(QStringLiteral("state"), QString::fromLatin1(m_bandMap->saveState().toHex()));
    settings.setValue(QStringLiteral("BandMapVisible"), m_bBandMapVisible);
    settings.endGroup();
    settings.endGroup();
}

void CdxClusterWidget::restoreLayout()
{
    m_pTable->setModel(m_model);
    QHeaderView *pHeader = m_pTable->horizontalHeader();
    Settings settings;
    settings.beginGroup(QStringLiteral("Panels"));
    settings.beginGroup(QStringLiteral("DxClusterDlg"));
    const QByteArray header = QByteArray::fromHex(settings.value(QStringLiteral("HH_geometry")).toByteArray());
    // Nothing saved yet, as on a first start: sort by the time column, fit the widths to the
    // contents and remember the result, so that m_headerState is filled on both paths.
    if (header.isEmpty()) {
        m_pTable->setSortingEnabled(true);
        m_pTable->sortByColumn(CDxClusterModel::ColTime, sortOrder());
        pHeader->resizeSections(QHeaderView::ResizeToContents);
        m_headerState = pHeader->saveState();
    } else {
        pHeader->restoreState(header);
        m_headerState = header;
    }
    settings.endGroup();
    settings.beginGroup(QStringLiteral("_DxClusterBandMap"));
    const QByteArray geometry = QByteArray::fromHex(settings.value(QStringLiteral("geometry")).toByteArray());
    // An empty blob means that nothing was stored, and the band map then keeps its default
    // geometry. The same goes for the state below.
    if (!geometry.isEmpty())
        m_bandMap->restoreGeometry(geometry);
    const QByteArray state = QByteArray::fromHex(settings.value(QStringLiteral("state")).toByteArray());
    if (!state.isEmpty())
        m_bandMap->restoreState(state);
    m_bBandMapVisible = false;
    m_pBtnShowHideBandMap->hide();
}

void CdxClusterWidget::applyExpiration()
{
    if (!m_pStore)
        return;
    const int iMinutes = m_dlgSettings->ui.spinExpiration->value();
    // The dialog counts in minutes, the store in seconds: 15 gives 900. Anything below one minute
    // gives 300 seconds, so a zero does not make spots expire at once.
    m_pStore->setExpiration(iMinutes >= 1 ? iMinutes * 60 : 300);
}

void CdxClusterWidget::showRefreshState()
{
    if (m_dlgSettings->ui.chkShow_Refresh->isChecked()) {
        m_pLblIconRefresh->setPixmap(m_pixRefresh);
        m_pLblRefreshStatus->setText(tr("Refresh in %1 sec's").arg(m_iRefreshCountdown));
    } else {
        m_pLblIconRefresh->setPixmap(m_pixStopped);
        m_pLblRefreshStatus->setText(tr("Stopped"));
    }
}

QString CdxClusterWidget::statusText() const
{
    return m_pLblRefreshStatus->text();
}

// Lists only sources that are switched on, one per line. The web reader is left out while it has
// no text, which would otherwise add a blank line.
void CdxClusterWidget::connectionStatusChanged()
{
    // The state of each source stands in the status text's tool tip; a
    // failure also reaches the main window's status line.
    QStringList lst;
    if (m_dlgSettings->ui.chkTelNetEnable->isChecked())
        lst << m_socketTelnet->statusText();
    if (m_dlgSettings->ui.chkRBN->isChecked())
        lst << m_socketRbn->statusText();
    if (m_dlgSettings->ui.chkWebClusterEnable->isChecked() && !m_pWeb->statusText().isEmpty())
        lst << m_pWeb->statusText();
    m_pLblRefreshStatus->setToolTip(lst.join(QLatin1Char('\n')));
}

void CdxClusterWidget::addDxData(const CKovDxData &spot)
{
    if (!m_pStore)
        return;
    // Works on a copy, so the caller's spot stays as it was whatever storeSpot fills in or merges.
    CKovDxData stored(spot);
    storeSpot(stored, *m_pStore, m_clock());
}

void CdxClusterWidget::storeParsed(const QList<CKovDxData> &spots)
{
    for (const CKovDxData &spot : spots)
        addDxData(spot);
}

void CdxClusterWidget::parseTelnetSpot(const QString &stText)
{
    // The leading :: picks the free parsing function. Without it the name would mean this slot,
    // which takes only the text. One line can give several spots or none.
    storeParsed(::parseTelnetSpot(stText, m_clock()));
}

void CdxClusterWidget::parseRbnSpot(const QString &stText)
{
    storeParsed(::parseRbnSpot(stText, m_clock()));
}

void CdxClusterWidget::parseWebSpots(const QString &stPage)
{
    storeParsed(::parseWebSpots(stPage, m_clock()));
}

// Sends a spot in one of two ways: by web request when telnet is switched off, otherwise as a
// command over the telnet connection. The last spotter in the list counts as the one who announces
// it.
void CdxClusterWidget::slotSendSpot(QObject *sender, CKovDxData dxData)
{
    Q_UNUSED(sender)
    // A spot without spotter has no one to announce it.
    if (dxData.m_listSpotters.isEmpty() || dxData.m_listSpotters.last().m_stCallSpotter.isEmpty()) {
        showSendResult(false);
        return;
    }
    if (!m_dlgSettings->ui.chkTelNetEnable->isChecked()) {
        // The address is read from the saved settings rather than from the dialog's fields. An
        // accepted request shows no result yet; that comes later through dxSpotingRequestFinished.
        Settings settings;
        settings.beginGroup(QStringLiteral("Panels"));
        settings.beginGroup(QStringLiteral("DxClusterSettingsDlg"));
        const QString stAddress =
            settings.value(QStringLiteral("server_address"), SDxClusterSettings::defaultServerAddress()).toString();
        // One submission at a time: a second one while the first is out fails.
        if (!m_pSubmitter->submit(spotSubmitUrl(stAddress, dxData)))
            showSendResult(false);
        return;
    }
    QString stCommand;
    // Call signs are compared without regard to case. If the login and the spotter agree, the
    // command is built without asking; otherwise the user decides, and only a Yes sets the flag of
    // telnetSpotCommand.
    if (m_dlgSettings->telnetUser().compare(dxData.m_listSpotters.last().m_stCallSpotter, Qt::CaseInsensitive) == 0) {
        stCommand = telnetSpotCommand(dxData, false);
    } else {
        const UserPrompt::Answer answer = UserPrompt::instance()->questionYesNoCancel(
            tr("Send spot?"),
            tr("You are looged into dx-cluster as other user. Please, check dx-cluster settings. Send in any case?"),
            UserPrompt::No);
        if (answer != UserPrompt::Cancel)
            stCommand = telnetSpotCommand(dxData, answer == UserPrompt::Yes);
    }
    // sendLine stands last in the chain, so nothing goes out without a command or a call sign. A
    // Cancel above leaves the command empty and ends here with the failure text.
    showSendResult(!stCommand.isEmpty() && !dxData.m_stCall.isEmpty() && m_socketTelnet->sendLine(stCommand));
}

void CdxClusterWidget::dxSpotingRequestFinished(bool bOk)
{
    showSendResult(bOk);
}

void CdxClusterWidget::showSendResult(bool bOk)
{
    if (CMainServices *pMain = CMainServices::instance())
        pMain->statusMessage(bOk ? tr("Spot was sent") : tr("Spot sending - FAILED"));
}

// Feeds text in by the same path as lines arriving from the connections, so it is parsed and
// stored alike.
void CdxClusterWidget::parseDxData(const QString &stData, bool bRbn)
{
    if (bRbn)
        parseRbnSpot(stData);
    else
        parseTelnetSpot(stData);
}

// Applies the dialog's switches to the sources, then refills the table and restarts the countdown,
// which means a manual refresh also postpones the next automatic one. bReconnect is true only
// after the settings were accepted, when the endpoints may have changed.
void CdxClusterWidget::reLoadData(bool bReconnect)
{
    const CdxClusterSettingsDlg::Ui &ui = m_dlgSettings->ui;
    // The logins are set before open, so a connection that starts below already has the current
    // user. RBN gets the user name with an empty password.
    m_socketTelnet->setLogin(m_dlgSettings->telnetUser(), m_dlgSettings->telnetPassword());
    m_socketRbn->setLogin(m_dlgSettings->telnetUser(), QString());
    struct
    {
        CClusterConnection *pConnection;
        bool bEnabled;
        int iKind;
    } const sources[] = {{m_socketTelnet, ui.chkTelNetEnable->isChecked(), 0},
                         {m_socketRbn, ui.chkRBN->isChecked(), 1}};
    for (const auto &source : sources) {
        if (source.bEnabled)
            source.pConnection->open(m_dlgSettings->sourceHost(source.iKind),
                                     quint16(m_dlgSettings->sourcePort(source.iKind)), bReconnect);
        else if (source.pConnection->isOpen())
            source.pConnection->close();
    }
    // This only starts the request. Its spots are stored when the page arrives, so they show up
    // with a later fill, not the one below.
    fetchWebPage();

    fillTable();
    // The fill can remove, add and reorder rows, so the clicked spot is searched for again by its
    // data instead of by its old row number.
    const QModelIndex selected = m_model->indexOfSpot(m_selectedSpot);
    if (selected.isValid()) {
        m_pTable->scrollTo(selected);
        m_pTable->selectRow(selected.row());
    }
    m_iRefreshCountdown = ui.spinRefresh->value();
}

void CdxClusterWidget::fillTable()
{
    const CdxClusterSettingsDlg::Ui &ui = m_dlgSettings->ui;
    const STableFill fill {ui.chkShow_QSO_new->isChecked(), ui.chkShow_QSO_before->isChecked(),
                           ui.chkShow_QSO_not_allowed->isChecked(), m_pStore ? m_pStore->filterSerial() : 0};
    // The third switch covers two states: spots outside the contest rules and spots whose state is
    // unknown.
    const auto hidden = [&fill](int iState) {
        return (!fill.bNew && iState == DxNewQso) || (!fill.bBefore && iState == DxQsoBefore)
               || (!fill.bNotAllowed && (iState == DxOutOfContest || iState == DxStateUnknown));
    };
    // Only what changed since the last fill is read, as long as the same
    // filter and switches stand: rows the store no longer lists (aged,
    // dropped by its cap, or updated under a newer id) go, the spots
    // stored or updated since come; a flood costs the table the new spots,
    // not a copy of the whole store.
    const bool bWhole = m_iTableReadId < 0 || !(fill == m_tableFill) || !m_pStore;
    // Stored only after the comparison above, which needs the switches and filter serial of the
    // previous fill. A changed filter gives another serial and so forces a full read.
    m_tableFill = fill;
    // Moved up before new rows arrive, so that exactly the ids added by this fill lie above it.
    m_model->m_iLastSeenId = m_model->m_iHighestId;
    if (bWhole) {
        m_model->clearSpots();
    } else {
        m_model->removeSpotsIf([this, &hidden](const CKovDxData &spot) {
            // A row also goes when its state has changed to one that is switched off, for example
            // when a new station has meanwhile been worked.
            return !m_pStore->isListed(spot.m_IDdata) || hidden(spot.m_dxQSOState);
        });
    }
    QList<CKovDxData> spots;
    if (m_pStore) {
        // Reading continues after the last id: with m_iTableReadId at 120 it asks from 121 on, and
        // for a whole fill from 0.
        spots = m_pStore->getDxDataList(0, bWhole ? 0 : m_iTableReadId + 1, 0, true);
        // Takes the store's last id rather than the highest one shown, so spots that the filter or
        // the switches left out are not read again each time.
        m_iTableReadId = m_pStore->lastId();
    }
    // Must run before the loop, since hidden() judges by the state determined here.
    CKovDxData::checkQsoStates(spots);
    int iHighest = m_model->m_iHighestId;
    for (const CKovDxData &spot : qAsConst(spots)) {
        if (hidden(spot.m_dxQSOState))
            continue;
        iHighest = qMax(iHighest, spot.m_IDdata);
        m_model->appendSpot(spot);
    }
    m_model->m_iHighestId = iHighest;
    // The highlight flag is off only until the first fill, so it also serves as the mark for that
    // fill. Columns are fitted just then; later fills leave the user's widths alone.
    const bool bFirstFill = !m_model->m_bHighlight;
    // The first fill after the start shows no spot as new.
    if (bFirstFill)
        m_model->m_iLastSeenId = iHighest;
    m_model->m_bHighlight = true;
    m_model->sortAndReset();
    // The first rows give the columns their widths.
    if (bFirstFill && m_model->rowCount() > 0)
        m_pTable->resizeColumnsToContents();
    if (m_model->rowCount() > 0)
        m_pTable->setColumnWidth(0, 24);
}

void CdxClusterWidget::fetchWebPage()
{
    // A page still being fetched is not asked for twice. The skipped request is made up for by a
    // later reload.
    if (!m_dlgSettings->ui.chkWebClusterEnable->isChecked() || m_pWeb->isBusy())
        return;
    Settings settings;
    settings.beginGroup(QStringLiteral("Panels"));
    settings.beginGroup(QStringLiteral("DxClusterSettingsDlg"));
    const QString stAddress =
        settings.value(QStringLiteral("server_address"), SDxClusterSettings::defaultServerAddress()).toString();
    const QString stPage = settings.value(QStringLiteral("server_page"), QStringLiteral("text/dx50.html")).toString();
    settings.endGroup();
    settings.endGroup();
    m_pWeb->fetch(CWebClusterReader::pageUrl(stAddress, stPage));
}

// One step of the countdown, called by the timer every second and once by showEvent. If refreshing
// was switched off meanwhile, it stops the timer itself and shows the stopped state.
void CdxClusterWidget::autoRefresh()
{
    if (!m_dlgSettings->ui.chkShow_Refresh->isChecked()) {
        m_timerRefresh->stop();
        showRefreshState();
        return;
    }
    // From 5, the fifth call reaches 0 and the sixth reloads, after which reLoadData has set the
    // counter to the configured interval again.
    if (m_iRefreshCountdown > 0)
        --m_iRefreshCountdown;
    else
        reLoadData(false);
    // Needed for the call from showEvent, because hideEvent has stopped the timer.
    m_timerRefresh->start(1000);
    showRefreshState();
}

void CdxClusterWidget::slotTimerSend()
{
    // The last drops of a burst of bad lines reach the log within a minute.
    reportDroppedSpotLines(m_clock());
    // Most ticks can end here: an unchanged last id means nothing was stored or updated since the
    // previous broadcast.
    if (!m_pStore || m_pStore->lastId() == m_iBroadcastId)
        return;
    // What was stored or updated since the last tick, the newest
    // kBroadcastMax of it: the views of spots add them to what they show.
    QList<CKovDxData> spots = m_pStore->getDxDataList(kBroadcastMax, m_iBroadcastId + 1, 0, false);
    // Advances past everything stored so far, even if the list came back empty or cut at
    // kBroadcastMax. Spots beyond the limit are not sent later, so a flood cannot build up a
    // backlog.
    m_iBroadcastId = m_pStore->lastId();
    if (spots.isEmpty())
        return;
    CKovDxData::checkQsoStates(spots);
    emit signalNewListDxData(this, spots);
}

// Resumes the countdown where holdCountdown left it. If refreshing is switched off, autoRefresh
// stops the timer again on its first tick.
void CdxClusterWidget::slotTimerHold()
{
    m_timerRefresh->start(1000);
}

// Pauses the countdown while the reported state is on. The counter keeps its value and goes on
// from there afterwards.
void CdxClusterWidget::slotSSSendState(QObject *, bool bState)
{
    if (bState)
        m_timerRefresh->stop();
    else
        m_timerRefresh->start(1000);
}

void CdxClusterWidget::slotSSCatBarFqChanged(uint) {}

void CdxClusterWidget::slotSSCatBarbandChanged(QObject *, uint uFq)
{
    BandRecord band;
    // The integer division drops the last three digits before the conversion: 14074500 becomes
    // 14074. A frequency outside the known bands leaves the name empty and is ignored below.
    findBandByFrequency(double(uFq / 1000), band);
    if (band.bandName.isEmpty() || band.bandName == m_radio.currentBand.bandName)
        return;
    // setCurrentBand stands first so that the radio record and the filter are updated even while
    // the widget is hidden; only the reload is skipped then.
    if (m_dlgSettings->setCurrentBand(band) && isVisible())
        reLoadData(false);
}

void CdxClusterWidget::slotSSCatBarModeChanged(const QString &stMode, const QString &stSubModeName)
{
    // The submode name stands in when no mode is given. Repeats of the current mode end below
    // without touching the filter.
    const QString stName = stMode.isEmpty() ? stSubModeName : stMode;
    if (stName.isEmpty() || stName == m_radio.stCurrentMode)
        return;
    if (m_dlgSettings->setCurrentMode(stName) && isVisible())
        reLoadData(false);
}

void CdxClusterWidget::slotSSUpdateBandList(QObject *) {}

// Recomputes the states of the rows already in the model and repaints them, without reading the
// store or changing which rows are listed.
void CdxClusterWidget::recheckTableStates()
{
    CKovDxData::checkQsoStates(m_model->spots());
    m_pTable->viewport()->update();
}

// A contest switch can change the state of any spot, so the table and the remembered selection are
// dropped and everything is read anew instead of just the latest ids.
void CdxClusterWidget::slotSSSetContestMode(QObject *, bool)
{
    recheckTableStates();
    m_selectedSpot = CKovDxData();
    m_model->clearSpots();
    m_model->sortAndReset();
    m_iTableReadId = -1; // the new states: the whole table again
    m_iRefreshCountdown = m_dlgSettings->ui.spinRefresh->value();
    reLoadData(false);
}

void CdxClusterWidget::slotSortDxData(int iColumn)
{
    // Columns 0 to 6 can be sorted; a click on any other one falls back to the time column. The
    // choice is static in the model, so it holds for every instance of it.
    const bool bKnown = iColumn >= 0 && iColumn <= 6 && iColumn != CDxClusterModel::ColTime;
    CDxClusterModel::setSortColumn(bKnown ? iColumn : int(CDxClusterModel::ColTime));
    m_model->sortAndReset();
    // The header flips its arrow on its own: it shows the model's order.
    QSignalBlocker block(m_pTable->horizontalHeader());
    // The header's signals stay blocked during this call. Otherwise the changed indicator would
    // make the table, which has sorting enabled, sort once more.
    m_pTable->horizontalHeader()->setSortIndicator(CDxClusterModel::sortColumn(), sortOrder());
}

void CdxClusterWidget::applyModeOnClick(const CKovDxData &spot)
{
    if (!m_dlgSettings->isModeOnClick())
        return;
    // The name goes to the mode switch as it is: a comment's text never
    // becomes a macro.
    if (CMainServices *pMain = CMainServices::instance())
        pMain->switchToSpotMode(spot.m_stMode);
}

// With the tuning switch on, a single click selects the spot; with it off, only a double click
// does. Since a double click also reports a click, exactly one of the two slots must act, or the
// spot would be announced twice.
void CdxClusterWidget::onItemDxClicked(const QModelIndex &index)
{
    if (m_dlgSettings->ui.chkShow_TuneRX->isChecked()) {
        const CKovDxData spot = m_model->spotAt(index.row());
        if (spot.isValid()) {
            // Remembered so that reLoadData can scroll to this spot and select it again after a
            // fill.
            m_selectedSpot = spot;
            applyModeOnClick(spot);
            emit signalDxSelected(spot);
        }
    }
    if (CMainServices *pMain = CMainServices::instance())
        pMain->focusLogBar();
}

// The counterpart for the tuning switch being off. It does not remember the spot, so a later
// reload does not return to it.
void CdxClusterWidget::onItemDxDblClicked(const QModelIndex &index)
{
    if (!m_dlgSettings->ui.chkShow_TuneRX->isChecked()) {
        const CKovDxData spot = m_model->spotAt(index.row());
        if (spot.isValid()) {
            applyModeOnClick(spot);
            emit signalDxSelected(spot);
        }
    }
    if (CMainServices *pMain = CMainServices::instance())
        pMain->focusLogBar();
}

// Passes an empty spot to the hub to open the send dialog; the sending itself happens in
// slotSendSpot, when a spot arrives from the hub.
void CdxClusterWidget::on_btnSendSpot_clicked()
{
    emit signalSendSpotDlg(this, CKovDxData());
}

// The switch goes into the dialog's check box before the reload, because fillTable reads it there.
// A changed switch makes the next fill a complete one. The two slots below work alike.
void CdxClusterWidget::on_btnShowQsoNew_clicked(bool bChecked)
{
    m_dlgSettings->ui.chkShow_QSO_new->setChecked(bChecked);
    reLoadData(false);
}

void CdxClusterWidget::on_btnShowQsoBefore_clicked(bool bChecked)
{
    m_dlgSettings->ui.chkShow_QSO_before->setChecked(bChecked);
    reLoadData(false);
}

void CdxClusterWidget::on_btnShowQsoNotAllowed_clicked(bool bChecked)
{
    m_dlgSettings->ui.chkShow_QSO_not_allowed->setChecked(bChecked);
    reLoadData(false);
}

// Gives a colour that stands out from the given one. Hue turns by 180 degrees and lightness is
// mirrored: hue 300 becomes 480 % 360 = 120, lightness 100 becomes 155.
QColor CdxClusterWidget::complementaryColor(const QColor &colour)
{
    const QColor hsl = colour.toHsl();
    const int l = hsl.lightness();
    if (hsl.hslHue() < 0) {
        // Greys have no hue (Qt reports -1), so only lightness can differ. Mirroring would turn
        // 127 into 128, hardly a contrast; here 127 gives 255, while 0 and 255 both give 127.
        const int iLight = l > 127 ? 382 - l : (l < 127 ? 127 - l : 255);
        return QColor::fromHsl(0, 0, qBound(0, iLight, 255), 255);
    }
    return QColor::fromHsl((hsl.hslHue() + 180) % 360, hsl.hslSaturation(), 255 - l, 255);
}

// Draws each button's icon in the current state colour: a plain disc when on, the same disc with a
// bar across it when off.
void CdxClusterWidget::updateStateIcons()
{
    const struct
    {
        QToolButton *pButton;
        int iState;
    } buttons[] = {
        {m_pBtnShowQsoNew, DxNewQso}, {m_pBtnShowQsoBefore, DxQsoBefore}, {m_pBtnShowQsoNotAllowed, DxOutOfContest}};
    for (const auto &b : buttons) {
        const QColor colour = stateColour(b.iState);
        QPixmap pixmap(48, 48);
        pixmap.fill(Qt::transparent);
        QIcon icon;
        {
            // The inner block ends the painter before the pixmap is handed to the icon; a pixmap
            // should not be copied while it is being painted on.
            QPainter painter(&pixmap);
            painter.setPen(Qt::transparent);
            painter.setBrush(colour);
            painter.drawEllipse(0, 0, 48, 48);
        }
        icon.addPixmap(pixmap, QIcon::Normal, QIcon::On);
        {
            // Paints over the same pixmap, so the disc stays underneath. The icon stored above is
            // not affected, as painting detaches the shared pixel data. The bar fills the middle
            // third of the height, 16 to 32 of 48.
            QPainter painter(&pixmap);
            painter.setPen(Qt::white);
            painter.setBrush(complementaryColor(colour));
            painter.drawRoundedRect(3, 16, 39, 16, 2, 2);
        }
        icon.addPixmap(pixmap, QIcon::Normal, QIcon::Off);
        b.pButton->setIcon(icon);
    }
}

// Every call restarts the hold timer, so the countdown stays stopped as long as the pointer keeps
// moving and resumes m_iHoldMs after the last move.
void CdxClusterWidget::holdCountdown()
{
    m_timerRefresh->stop();
    m_timerHold->start(m_iHoldMs);
}

bool CdxClusterWidget::event(QEvent *pEvent)
{
    switch (pEvent->type()) {
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
        if (CMainServices *pMain = CMainServices::instance())
            pMain->focusLogBar();
        break;
    case QEvent::Show: {
        // Sections 0 and 1 alike means a header not laid out yet.
        const QHeaderView *pHeader = m_pTable->horizontalHeader();
        // Runs before the base class passes the event on to showEvent, which restores
        // m_headerState; saving afterwards would lose widths changed since the last save.
        if (pHeader->sectionSize(1) != pHeader->sectionSize(0))
            m_headerState = pHeader->saveState();
        break;
    }
    default:
        break;
    }
    return QWidget::event(pEvent);
}

// Only watches: the event goes on to the table as usual, so selecting and scrolling are not
// affected.
bool CdxClusterWidget::eventFilter(QObject *pWatched, QEvent *pEvent)
{
    if (pWatched == m_pTable->viewport() && pEvent->type() == QEvent::MouseMove)
        holdCountdown();
    return QWidget::eventFilter(pWatched, pEvent);
}

void CdxClusterWidget::mouseMoveEvent(QMouseEvent *pEvent)
{
    holdCountdown();
    QWidget::mouseMoveEvent(pEvent);
}

void CdxClusterWidget::enterEvent(QEvent *pEvent)
{
    // Without tracking, Qt reports moves only while a button is pressed. Tracking is set per
    // widget, so the viewport needs its own call.
    setMouseTracking(true);
    m_pTable->viewport()->setMouseTracking(true);
    QWidget::enterEvent(pEvent);
}

void CdxClusterWidget::leaveEvent(QEvent *pEvent)
{
    setMouseTracking(false);
    m_pTable->viewport()->setMouseTracking(false);
    // Leaving resumes the countdown at once instead of waiting for the hold timer.
    m_timerRefresh->start(1000);
    QWidget::leaveEvent(pEvent);
}

void CdxClusterWidget::closeEvent(QCloseEvent *pEvent)
{
    slotClosed();
    pEvent->accept();
}

void CdxClusterWidget::showEvent(QShowEvent *pEvent)
{
    QWidget::showEvent(pEvent);
    if (!m_headerState.isEmpty())
        m_pTable->horizontalHeader()->restoreState(m_headerState);
    // Restarts the countdown that hideEvent stopped and updates the status text straight away; it
    // also counts as one step, or reloads if the counter had run out.
    autoRefresh();
}

// Only the refresh timer stops while hidden. Spots are still stored and broadcast, and the first
// fill after showing reads what has been added meanwhile.
void CdxClusterWidget::hideEvent(QHideEvent *pEvent)
{
    m_timerRefresh->stop();
    pEvent->accept();
}
