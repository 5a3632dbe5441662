/*
 * Builds and runs the short log panel: a table of logged QSOs, a matrix of QSO statistics in a
 * dock of its own, a legend that pops up and a row of buttons. The constructor creates the form,
 * the settings dialog, the dock and the model, and then connects them to each other and to the
 * CManagerSlotSignal hub. The dialog's lists decide which columns, bands and panels are visible.
 * Showing the widget restores the stored layout and applies those lists; hiding, closing or
 * destroying it stores the layout again.
 */
#include "logviews/qsostatisticbar.h"

#include "app/hub/mainservices.h"
#include "app/hub/managerslotsignal.h"
#include "app/widgets/hitarealabel.h"
#include "app/widgets/kovdockwidget.h"
#include "config/settings.h"
#include "contest/globalsettings.h"
#include "logbook/cdbquorvel.h"
#include "logbook/logdb.h"
#include "logviews/dlgqsostatisticconfig.h"
#include "logviews/itemqsowidget.h"
#include "logviews/logtabledelegate.h"
#include "platform/userprompt.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLoggingCategory>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QSplitter>
#include <QTableView>
#include <QTableWidget>
#include <QVBoxLayout>

Q_LOGGING_CATEGORY(lcShortLog, "kova.logviews.shortlog")

namespace {

// The spelling is part of the settings key: with another one the stored geometry and header state
// would no longer be found.
const char kWidgetGroup[] = "Panels/QsoStatisticBarWdiget";
const char kBarGroup[] = "Panels/QsoStatisticBar";
const char kHeaderStyle[] =
    "QHeaderView::section { background-color: rgba(79, 79, 79, 255); color: rgb(230, 230, 114); }";

// The widths of the short log's header on a first start.
const int kDefaultWidths[kShortLogColumnCount] = {37, 37, 69, 57, 60, 64, 84, 49, 53, 42, 0,
                                                  43, 0,  39, 36, 36, 40, 36, 36, 46, 41};

// Without a services object the focus stays where it is.
void focusLogBar()
{
    if (CMainServices *pServices = CMainServices::instance())
        pServices->focusLogBar();
}

QPushButton *iconButton(QWidget *parent, const char *szName, const char *szIcon, const QSize &iconSize)
{
    auto *pButton = new QPushButton(parent);
    pButton->setObjectName(QLatin1String(szName));
    pButton->setIcon(QIcon(QLatin1String(szIcon)));
    pButton->setIconSize(iconSize);
    return pButton;
}

} // namespace

// --- the widget ---

CQsoStatisticBarWdiget::CQsoStatisticBarWdiget(QWidget *parent) : QWidget(parent)
{
    // The form comes first, because everything below works on the widgets it creates.
    buildForm();
    m_selectedIndex = QModelIndex();
    lblInfoData->setWordWrap(true);
    updateLegendColors();
    // The dialog must exist before the table takes its style sheet from it, and the display
    // methods read their column, band and panel lists there.
    m_pSettingsDlg = new CDlgQsoStatisticConfig(false, this);
    // Inside a main window the dock becomes one of its dock areas' widgets; with any other parent
    // it is a child of this widget.
    QMainWindow *pBar = qobject_cast<QMainWindow *>(parent);
    m_pStatDock = new CKovDockWidget(false, pBar ? static_cast<QWidget *>(pBar) : this);
    logDataTable->setAlternatingRowColors(true);
    logDataTable->setStyleSheet(m_pSettingsDlg->tableStyleSheet());
    logDataTable->setObjectName(QStringLiteral("Short Log"));
    // This name replaces the one given in buildForm() and is more than a label: panelNameOfDock()
    // returns it, and the panel entries of the settings dialog are compared with it. Renaming it
    // here alone would cut the dock off from its switch.
    listQSOStat->setObjectName(QStringLiteral("QSO Stat"));
    // The dock takes the matrix over as its child, which removes it from the splitter; the short
    // log table stays there alone.
    m_pStatDock->setWidget(listQSOStat);
    m_pStatDock->setObjectName(QStringLiteral("QSO_SHORT_LOG"));
    m_pStatDock->setWindowTitle(tr("QSO Statistic"));
    m_pStatDock->setAllowedAreas(Qt::AllDockWidgetAreas);
    // Closing the dock must only hide it, since m_pStatDock is used for as long as this widget
    // lives.
    m_pStatDock->setAttribute(Qt::WA_DeleteOnClose, false);
    m_pStatDock->setFeatures(QDockWidget::DockWidgetMovable | QDockWidget::DockWidgetFloatable
                             | QDockWidget::DockWidgetVerticalTitleBar);
    if (pBar)
        pBar->addDockWidget(Qt::TopDockWidgetArea, m_pStatDock);
    m_pStatDock->adjustSize();
    m_pStatDock->raise();
    // The dock's own hide signal takes the same path as the button, so the entry in the settings
    // dialog changes with it.
    connect(m_pStatDock, &CKovDockWidget::signalHideKovDockWidget, this, [this] { slotShowHideStats(); });

    // The model gets no parent, so the destructor has to delete it.
    m_pModel = new CShortLogModel();
    // These two buttons lie over the corner of the table without a layout; resizeLogCorner()
    // places them. Their icons are only 12 pixels high because both share the height of one
    // header.
    btnIncrementPageSize =
        iconButton(logDataTable, "btnIncrementPageSize", ":/res/navigate_open24x24.png", QSize(24, 12));
    btnDecrementPageSize =
        iconButton(logDataTable, "btnDecrementPageSize", ":/res/navigate_close24x24.png", QSize(24, 12));
    btnByCountry = iconButton(listQSOStat, "btnByCountry", ":/res/environment_view24x24.png", QSize(24, 24));
    logDataTable->setContextMenuPolicy(Qt::CustomContextMenu);

    connect(logDataTable, &QTableView::customContextMenuRequested, this,
            &CQsoStatisticBarWdiget::slotDataTableMenuRequested);
    connect(logDataTable, &QTableView::clicked, this, &CQsoStatisticBarWdiget::OnSelectChanged);
    connect(logDataTable, &QTableView::doubleClicked, this, &CQsoStatisticBarWdiget::OnDoubleClicked);
    // The corner has the size of the two headers, so the buttons are placed again whenever the
    // header's geometry changes.
    connect(logDataTable->verticalHeader(), &QHeaderView::geometriesChanged, this,
            &CQsoStatisticBarWdiget::resizeLogCorner);
    connect(m_pModel, &CShortLogModel::dataChanged, this, &CQsoStatisticBarWdiget::slotOnDataChanged);
    connect(listQSOStat, &QTableWidget::clicked, this, &CQsoStatisticBarWdiget::OnShowDetails);
    connect(listQSOStat->verticalHeader(), &QHeaderView::sectionPressed, this, &CQsoStatisticBarWdiget::onSelectMode);
    connect(listQSOStat->horizontalHeader(), &QHeaderView::sectionPressed, this, &CQsoStatisticBarWdiget::onSelectBand);
    connect(listQSOStat->verticalHeader(), &QHeaderView::geometriesChanged, this,
            &CQsoStatisticBarWdiget::resizeCorner);
    connect(listQSOStat->horizontalHeader(), &QHeaderView::geometriesChanged, this,
            &CQsoStatisticBarWdiget::resizeCorner);
    connect(btnByCountry, &QPushButton::clicked, this, &CQsoStatisticBarWdiget::onSelectAll);
    connect(btnByCall, &QPushButton::clicked, this, &CQsoStatisticBarWdiget::onShowDetailsByCall);
    connect(btnResetFilter, &QPushButton::clicked, this, &CQsoStatisticBarWdiget::slotResetFilter);
    connect(btnApplyFilter, &QPushButton::clicked, this, &CQsoStatisticBarWdiget::slotApplyFilter);
    connect(btnShowHideStats, &QPushButton::clicked, this, &CQsoStatisticBarWdiget::slotShowHideStats);
    connect(btnSettings, &QPushButton::clicked, this, &CQsoStatisticBarWdiget::slotBtnSettings);
    connect(btnIncrementPageSize, &QPushButton::clicked, this, &CQsoStatisticBarWdiget::onIncrementRows);
    connect(btnDecrementPageSize, &QPushButton::clicked, this, &CQsoStatisticBarWdiget::onDecrementRows);
    btnByCall->setToolTip(tr("Show Call details"));
    btnResetFilter->setToolTip(tr("Reset filter"));
    btnApplyFilter->setToolTip(tr("Apply filter"));
    btnShowHideStats->setToolTip(tr("Show/hide QSO statiscs"));
    btnSettings->setToolTip(tr("Short log settings"));

    listQSOStat->setItemDelegate(new CItemQsoWidget(listQSOStat));
    initLogDataTable();

    connect(lblInfo1, &CHitAreaLabel::hovered, this, &CQsoStatisticBarWdiget::onShowLegend);
    connect(lblInfo, &CHitAreaLabel::hovered, this, &CQsoStatisticBarWdiget::onShowLegend);
    // The hub is used in both directions: this widget sends its save and delete requests to it and
    // listens to its signals, so a QSO changed elsewhere arrives by the same slots.
    CManagerSlotSignal *pHub = CManagerSlotSignal::instance();
    connect(this, &CQsoStatisticBarWdiget::signalQsoStatisticDeleteQSO, pHub, &CManagerSlotSignal::slotSSDeleteQSO);
    connect(this, &CQsoStatisticBarWdiget::signalQsoStatisticSaveQSO, pHub, &CManagerSlotSignal::slotSaveQSO);
    connect(pHub, &CManagerSlotSignal::signalSaveQSO, this, &CQsoStatisticBarWdiget::slotSaveQSOQsoStat);
    connect(pHub, &CManagerSlotSignal::signalSSDeleteQSO, this, &CQsoStatisticBarWdiget::slotDeleteQSOStat);
    connect(pHub, &CManagerSlotSignal::signalSSActiveContestMode, this, &CQsoStatisticBarWdiget::slotActiveContestMode);
    connect(pHub, &CManagerSlotSignal::signalSSCheckCallResult, this, &CQsoStatisticBarWdiget::slotCheckCallResult);
    // The legend holds its colours in style sheets, which have to be written again after a change.
    // The matrix only needs a repaint, since its cells are coloured while they are drawn.
    if (globalSettings)
        connect(globalSettings, &CGlobalSettings::signalGlobalColorsChanged, this, [this] {
            updateLegendColors();
            listQSOStat->viewport()->update();
        });

    // The menu is built once and kept, so its actions carry no row of their own.
    m_pLogMenu = new QMenu(this);
    m_pLogMenu->addAction(QIcon(QStringLiteral(":/res/32x32/user_edit.png")), tr("Edit QSO"), this,
                          &CQsoStatisticBarWdiget::slotDataTableEditAction);
    m_pLogMenu->addAction(QIcon(QStringLiteral(":/res/32x32/error.png")), tr("Delete QSO"), this,
                          &CQsoStatisticBarWdiget::slotDataTableDeleteAction);
    resetStatistics();
    // The legend stays hidden until the mouse enters one of the two info labels.
    legendBar->hide();
    setFilterCall(QString());
}

CQsoStatisticBarWdiget::~CQsoStatisticBarWdiget()
{
    // The layout is saved while the model is still attached: without it the header has no sections
    // left whose widths could be stored.
    saveWidgetSettings();
    // The view lets go of the model before the model is deleted.
    logDataTable->setModel(nullptr);
    delete m_pModel;
}

void CQsoStatisticBarWdiget::buildForm()
{
    // A name given by the owner is kept; the default only fills an empty one.
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("QsoStatisticBar"));
    resize(1227, 484);
    setWindowIcon(QIcon(QStringLiteral(":/res/data_table24x24.png")));
    // Qt applies the opacity to windows only, so this has no effect while the widget sits inside
    // another one.
    setWindowOpacity(0.9);
    setStyleSheet(QStringLiteral("background-color: rgba(79, 79, 79, 255); font: 75 10pt \"MS Shell Dlg 2\"; "
                                 "color: rgba(180, 205, 229, 255);"));
    auto *gridLayout = new QGridLayout(this);
    gridLayout->setObjectName(QStringLiteral("gridLayout"));
    auto *verticalLayout = new QVBoxLayout();
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    verticalLayout->setContentsMargins(4, 4, 4, 4);
    gridLayout->addLayout(verticalLayout, 0, 0);

    m_pSplitter = new QSplitter(Qt::Vertical, this);
    m_pSplitter->setObjectName(QStringLiteral("splitter"));
    // Dragging the splitter handle cannot squeeze a part down to nothing.
    m_pSplitter->setChildrenCollapsible(false);
    logDataTable = new QTableView(m_pSplitter);
    logDataTable->setObjectName(QStringLiteral("logDataTable"));
    logDataTable->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    logDataTable->setFont(QFont(QStringLiteral("MS Shell Dlg 2"), 10));
    logDataTable->horizontalHeader()->setStyleSheet(QLatin1String(kHeaderStyle));
    logDataTable->verticalHeader()->setStyleSheet(QLatin1String(kHeaderStyle));
    logDataTable->setFrameShadow(QFrame::Sunken);
    logDataTable->setShowGrid(true);
    // The page size buttons cover this corner, so the table's own select-all button is switched
    // off.
    logDataTable->setCornerButtonEnabled(false);
    logDataTable->horizontalHeader()->setStretchLastSection(false);
    listQSOStat = new QTableWidget(m_pSplitter);
    listQSOStat->setObjectName(QStringLiteral("listQSOStat"));
    listQSOStat->horizontalHeader()->setStyleSheet(QLatin1String(kHeaderStyle));
    listQSOStat->verticalHeader()->setStyleSheet(QLatin1String(kHeaderStyle));
    listQSOStat->setEditTriggers(QAbstractItemView::NoEditTriggers);
    listQSOStat->setAutoScroll(true);
    // Default and minimum are the same, so a band column can grow but not become narrower than 52
    // pixels. Three status icons of 16 pixels side by side take 48 of them.
    listQSOStat->horizontalHeader()->setDefaultSectionSize(52);
    listQSOStat->horizontalHeader()->setMinimumSectionSize(52);
    verticalLayout->addWidget(m_pSplitter);

    auto *horizontalLayout_5 = new QHBoxLayout();
    horizontalLayout_5->setObjectName(QStringLiteral("horizontalLayout_5"));
    legendBar = new QWidget(this);
    legendBar->setObjectName(QStringLiteral("legendBar"));
    legendBar->setMinimumHeight(46);
    // The selector ties the border to the bar itself; a bare rule would put a frame around each
    // label inside it as well.
    legendBar->setStyleSheet(
        QStringLiteral("#legendBar { border: 2px solid rgb(113, 168, 168); border-radius: 6px; }"));
    auto *gridLayout_2 = new QGridLayout(legendBar);
    gridLayout_2->setObjectName(QStringLiteral("gridLayout_2"));
    gridLayout_2->setHorizontalSpacing(32);
    gridLayout_2->setVerticalSpacing(0);
    gridLayout_2->setContentsMargins(9, 0, gridLayout_2->contentsMargins().right(), 0);
    const auto caption = [&](const char *szName, const QString &stText, int iRow, int iCol) {
        auto *pLabel = new QLabel(stText, legendBar);
        pLabel->setObjectName(QLatin1String(szName));
        gridLayout_2->addWidget(pLabel, iRow, iCol);
    };
    caption("lblLegend_Legend", tr("Legend:"), 0, 0);
    caption("lblLegend_QSO", tr("QSO:"), 1, 0);
    // The swatch names are looked up again in updateLegendColors(), so a name changed here has to
    // be changed there too. The texts are only marked for translation in this table; tr()
    // translates them in the loop below.
    const struct
    {
        const char *szSwatch;
        const char *szCaption;
        const char *szText;
    } entries[] = {{"iconLegend_QSOBefore", "lblLegend_Before", QT_TR_NOOP("Before")},
                   {"iconLegend_New", "lblLegend_New", QT_TR_NOOP("New")},
                   {"iconLegend_NewDXCC", "lblLegend__NewDXCC", QT_TR_NOOP("New DXCC")},
                   {"iconLegend_NewMult", "lblLegend_NewMult", QT_TR_NOOP("New Mult")},
                   {"iconLegend_NotAllowed", "lblLegend_NotAllowed", QT_TR_NOOP("Not Allowed")},
                   {"iconLegend_Unknown", "lblLegend_Unknown", QT_TR_NOOP("Unknown state")}};
    // Column 0 holds the captions "Legend:" and "QSO:", so the entries start at 1. Each takes one
    // column, with the swatch in row 0 and its text in row 1: "New DXCC", the third entry, stands
    // in column 3.
    int iCol = 1;
    for (const auto &e : entries) {
        auto *pSwatch = new QLabel(legendBar);
        pSwatch->setObjectName(QLatin1String(e.szSwatch));
        pSwatch->setMinimumSize(32, 16);
        pSwatch->setMaximumSize(32, 20);
        // White is the colour that stays when there is no global settings object to give the real
        // one.
        pSwatch->setStyleSheet(QStringLiteral("background-color: white;"));
        gridLayout_2->addWidget(pSwatch, 0, iCol);
        caption(e.szCaption, tr(e.szText), 1, iCol);
        ++iCol;
    }
    horizontalLayout_5->addWidget(legendBar);
    verticalLayout->addLayout(horizontalLayout_5);

    auto *horizontalLayout_4 = new QHBoxLayout();
    horizontalLayout_4->setObjectName(QStringLiteral("horizontalLayout_4"));
    lblInfo1 = new CHitAreaLabel(this);
    lblInfo1->setObjectName(QStringLiteral("lblInfo1"));
    lblInfo1->setPixmap(QPixmap(QStringLiteral(":/res/24x24/information2.png")));
    lblCallState = new QLabel(this);
    lblCallState->setObjectName(QStringLiteral("lblCallState"));
    lblCallState->setPixmap(QPixmap(QStringLiteral(":/res/24x24/star_blue.png")));
    lblInfo = new CHitAreaLabel(this);
    lblInfo->setObjectName(QStringLiteral("lblInfo"));
    lblInfo->setMinimumWidth(64);
    lblInfo->setText(tr("Info:"));
    lblInfoData = new QLabel(this);
    lblInfoData->setObjectName(QStringLiteral("lblInfoData"));
    lblInfoData->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    lblInfoData->setLayoutDirection(Qt::RightToLeft);
    lblInfoData->setFrameShape(QFrame::NoFrame);
    lblInfoData->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
    // The casts give the list one common element type, which the braces need in order to be
    // deduced.
    for (QWidget *p : {static_cast<QWidget *>(lblInfo1), static_cast<QWidget *>(lblCallState),
                       static_cast<QWidget *>(lblInfo), static_cast<QWidget *>(lblInfoData)})
        horizontalLayout_4->addWidget(p);
    horizontalLayout_4->addStretch(1);
    btnShowHideStats = iconButton(this, "btnShowHideStats", ":/res/24x24/chart_dot.png", QSize(24, 24));
    btnResetFilter = iconButton(this, "btnResetFilter", ":/res/32x32/sign_forbidden.png", QSize(24, 24));
    btnApplyFilter = iconButton(this, "btnApplyFilter", ":/res/24x24/view.png", QSize(24, 24));
    btnByCall = iconButton(this, "btnByCall", ":/res/pilot2_24x24.png", QSize(24, 24));
    btnSettings = iconButton(this, "btnSettings", ":/res/32x32/gear.png", QSize(24, 24));
    for (QPushButton *p : {btnShowHideStats, btnResetFilter, btnApplyFilter, btnByCall, btnSettings})
        horizontalLayout_4->addWidget(p);
    verticalLayout->addLayout(horizontalLayout_4);
}

// --- display settings, legend, saved state ---

QString CQsoStatisticBarWdiget::panelNameOfDock() const
{
    // A dock without a widget gives the empty name.
    return m_pStatDock->widget() ? m_pStatDock->widget()->objectName() : QString();
}

void CQsoStatisticBarWdiget::applyDisplaySettings()
{
    // The contest and the normal view have separate column lists, and the current mode picks one.
    // Entry i of the list stands for column i of the table, so the order of the list must match
    // the model's columns.
    const QList<SShowItem> &lColumns =
        m_bContestMode ? m_pSettingsDlg->logContestColumns() : m_pSettingsDlg->logColumns();
    // Shown and hidden both: a column the contest set hid comes back with
    // the normal set (and the header state stored then with it).
    for (int i = 0; i < lColumns.size() && i < kShortLogColumnCount; ++i) {
        logDataTable->setColumnHidden(i, !lColumns.at(i).show);
        // The columns up to kShortLogEdt hold pictures instead of text and get a fixed 32 pixels
        // when shown. Hidden ones are left alone, because a width set on them would only be kept
        // for later.
        if (lColumns.at(i).show && i <= kShortLogEdt)
            logDataTable->setColumnWidth(i, 32);
    }
    // Matrix columns of switched-off bands are hidden, by name.
    QStringList lOffBands;
    for (const SShowItem &item : m_pSettingsDlg->bands()) {
        if (!item.show)
            lOffBands.append(item.name);
    }
    for (int c = 0; c < listQSOStat->columnCount(); ++c) {
        const QTableWidgetItem *pHeader = listQSOStat->horizontalHeaderItem(c);
        // A column without a header item has no name to compare and stays visible.
        listQSOStat->setColumnHidden(c, pHeader && lOffBands.contains(pHeader->text()));
    }
    const QString stDockPanel = panelNameOfDock();
    // Panels are recognised by name, and an entry with an unknown name is passed over. The legend
    // entry shows nothing by itself: it only permits onShowLegend() to open the bar.
    for (const SShowItem &item : m_pSettingsDlg->panels()) {
        if (item.name == QLatin1String("Short Log")) {
            logDataTable->setVisible(item.show);
        } else if (item.name == stDockPanel) {
            m_pStatDock->setVisible(item.show);
        } else if (item.name == QLatin1String("Legend")) {
            m_bShowLegend = item.show;
        } else if (item.name == QLatin1String("Use filter for Call")) {
            m_bCallFilter = item.show;
            m_bUseCallFilter = item.show;
        }
    }
}

void CQsoStatisticBarWdiget::updateLegendColors()
{
    // Each swatch is paired with the state number that CGlobalSettings::qsoStateColor() is asked
    // for: iconLegend_New uses 1 and iconLegend_Unknown uses -1.
    const struct
    {
        const char *szName;
        int iState;
    } swatches[] = {{"iconLegend_QSOBefore", 0}, {"iconLegend_New", 1},        {"iconLegend_NewDXCC", 101},
                    {"iconLegend_NewMult", 2},   {"iconLegend_NotAllowed", 4}, {"iconLegend_Unknown", -1}};
    if (!globalSettings)
        return;
    for (const auto &s : swatches) {
        // A swatch that is not found by its name is skipped.
        if (auto *pLabel = legendBar->findChild<QLabel *>(QLatin1String(s.szName)))
            pLabel->setStyleSheet(QStringLiteral("border: none; background-color: ")
                                  + globalSettings->qsoStateColor(s.iState).name() + QStringLiteral(";"));
    }
}

void CQsoStatisticBarWdiget::onShowLegend(bool bHovered)
{
    // With the legend switched off, hovering ends in the hiding branch, which also closes a bar
    // that is still open.
    if (bHovered && m_bShowLegend) {
        // The new flags turn the bar from a child into a window of its own, so it can extend
        // beyond this widget. Qt hides a widget when its flags change, hence the show() at the
        // end.
        legendBar->setWindowFlags(Qt::SplashScreen);
        // As a window the bar is placed in screen coordinates, 4 pixels under the label: a bottom
        // left corner at (100, 500) puts it at (100, 504).
        legendBar->move(lblInfo1->mapToGlobal(lblInfo1->rect().bottomLeft()) + QPoint(0, 4));
        legendBar->show();
    } else {
        legendBar->hide();
    }
}

void CQsoStatisticBarWdiget::resizeLogCorner()
{
    const QHeaderView *pV = logDataTable->verticalHeader();
    const QHeaderView *pH = logDataTable->horizontalHeader();
    // The fixed sizes only stand in for a table without headers.
    const int w = pV ? pV->width() : 24;
    // Each button gets half of the header's height: with 30 pixels the upper one covers y = 1 to
    // 15 and the lower one starts at y = 16.
    const int h = pH ? pH->height() / 2 : 12;
    btnIncrementPageSize->setGeometry(1, 1, w, h);
    btnDecrementPageSize->setGeometry(1, h + 1, w, h);
}

void CQsoStatisticBarWdiget::slotShowHideStats()
{
    // The dock's visibility is held in three places: the panel entry, the dock itself and the
    // check mark in the dialog. They change together here, so the next applyDisplaySettings() does
    // not undo the click. If no entry has the dock's name, nothing happens.
    const QString stName = panelNameOfDock();
    for (SShowItem &item : m_pSettingsDlg->panels()) {
        if (item.name != stName)
            continue;
        // The new state comes from the entry and not from the dock, which may be invisible just
        // because its window is.
        const bool bWasShown = item.show;
        item.show = !bWasShown;
        m_pStatDock->setVisible(!bWasShown);
        m_pSettingsDlg->setItemChecked(stName, item.show);
        return;
    }
}

void CQsoStatisticBarWdiget::applyDefaultHeaderState()
{
    QHeaderView *pHeader = logDataTable->horizontalHeader();
    pHeader->setSectionsClickable(true);
    pHeader->setHighlightSections(true);
    pHeader->setSectionsMovable(false);
    pHeader->setSortIndicatorShown(false);
    // The second limit covers a header with fewer sections than the width table, for instance one
    // without a model.
    for (int i = 0; i < kShortLogColumnCount && i < pHeader->count(); ++i) {
        // The two exchange columns start hidden, all others visible.
        pHeader->setSectionHidden(i, i == kShortLogExchSent || i == kShortLogExchRcvd);
        if (kDefaultWidths[i] > 0)
            pHeader->resizeSection(i, kDefaultWidths[i]);
    }
    pHeader->setSectionResizeMode(QHeaderView::ResizeToContents);
}

void CQsoStatisticBarWdiget::restoreWidgetSettings()
{
    Settings settings;
    settings.beginGroup(QLatin1String(kWidgetGroup));
    // A missing value gives an empty array, which restoreGeometry() refuses, so the present
    // geometry stays.
    restoreGeometry(settings.value(QStringLiteral("geometry")).toByteArray());
    // The header state is stored as hexadecimal text and decoded here; saveWidgetSettings() writes
    // the same form.
    const QByteArray state = QByteArray::fromHex(settings.value(QStringLiteral("table_state")).toString().toLatin1());
    // A state the header refuses (or none) gives the first start's header.
    if (state.isEmpty() || !logDataTable->horizontalHeader()->restoreState(state))
        applyDefaultHeaderState();
    logDataTable->horizontalHeader()->setVisible(true);
    m_pStatDock->restoreGeometry(settings.value(QStringLiteral("table_geometry")).toByteArray());
    listQSOStat->restoreGeometry(settings.value(QStringLiteral("list_geometry")).toByteArray());
    const bool bHidden = settings.value(QStringLiteral("isHidden"), false).toBool();
    settings.endGroup();
    // From here on the header shows the operator's layout, so saveWidgetSettings() may overwrite
    // the stored values.
    m_bSettingsRestored = true;
    // slotShowHideStats() is a toggle: called for a dock that is already hidden, it could bring it
    // back, hence the second condition.
    if (bHidden && !m_pStatDock->isHidden())
        slotShowHideStats();
}

void CQsoStatisticBarWdiget::saveWidgetSettings()
{
    // Never shown (a start with its dock closed or behind another tab):
    // the header and geometries are those of the construction, not what
    // the operator left; what is stored stays.
    if (Settings::isSavingDisabled() || !m_bSettingsRestored)
        return;
    Settings settings;
    settings.beginGroup(QLatin1String(kWidgetGroup));
    settings.setValue(QStringLiteral("geometry"), saveGeometry());
    settings.setValue(QStringLiteral("table_state"),
                      QString::fromLatin1(logDataTable->horizontalHeader()->saveState().toHex()));
    settings.setValue(QStringLiteral("table_geometry"), m_pStatDock->saveGeometry());
    settings.setValue(QStringLiteral("list_geometry"), listQSOStat->saveGeometry());
    // isHidden() tells whether the dock itself was hidden. It stays false when only a parent
    // window is out of sight, so closing the program does not store the dock as switched off.
    settings.setValue(QStringLiteral("isHidden"), m_pStatDock->isHidden());
    settings.endGroup();
}

bool CQsoStatisticBarWdiget::event(QEvent *pEvent)
{
    // A mouse click that reaches this widget hands the keyboard focus back to the log bar on
    // release. The event still takes its normal course afterwards.
    if (pEvent->type() == QEvent::MouseButtonRelease)
        focusLogBar();
    return QWidget::event(pEvent);
}

void CQsoStatisticBarWdiget::closeEvent(QCloseEvent *pEvent)
{
    saveWidgetSettings();
    QWidget::closeEvent(pEvent);
}

void CQsoStatisticBarWdiget::showEvent(QShowEvent *pEvent)
{
    // The order matters: the stored header state brings its own hidden columns and widths, and the
    // settings dialog's lists are applied over them. The other way round, an old state would bring
    // back columns that have been switched off since.
    restoreWidgetSettings();
    applyDisplaySettings();
    QWidget::showEvent(pEvent);
}

void CQsoStatisticBarWdiget::hideEvent(QHideEvent *pEvent)
{
    // Hiding without closing, as behind another tab, sends no close event, so the layout is saved
    // here as well.
    saveWidgetSettings();
    QWidget::hideEvent(pEvent);
}

void CQsoStatisticBarWdiget::showDatabaseError(const QString &stError)
{
    // A log that another program holds for a while is not broken: the bar
    // keeps what it shows and reloads at its next change, with no box that
    // would stop the station meanwhile.
    if (CDBQuorvel::isLockedError(stError)) {
        qCInfo(lcShortLog) << "the log is locked by another connection, the short log keeps its rows";
        return;
    }
    // Any other error is shown in a message box together with the database's own text.
    UserPrompt::instance()->critical(tr("Unable to initialize Database"),
                                     tr("Error initializing database: ") + stError);
}
