#include "app/statusbar/mainstatusbar.h"

#include "app/statusbar/statuspanetime.h"
#include "app/widgets/menubutton.h"

#include <QAction>
#include <QActionGroup>
#include <QDockWidget>
#include <QHBoxLayout>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QPushButton>
#include <QSet>
#include <QSpacerItem>
#include <QStackedLayout>
#include <QToolBar>

#include <iterator>

static void initStatusBarResources()
{
    // The pictures live in a static library: register them explicitly.
    Q_INIT_RESOURCE(statusbar);
}

namespace {

using BarSignal = void (CMainStatusBar::*)();

// The tool buttons in the order they stand after the spacer. The layout
// button has no signal: its menu opens on press.
struct ToolButtonRow
{
    const char *objectName;
    const char *icon;
    const char *toolTip;
    BarSignal clicked;
};

const ToolButtonRow kToolButtons[] = {
    {"buttonNewUpdates", ":/res/32x32/server_new.png", QT_TRANSLATE_NOOP("CMainStatusBar", "New updates"),
     &CMainStatusBar::signalShowExtentions},
    {"buttonShowHideWindows", ":/res/32x32/windows.png", QT_TRANSLATE_NOOP("CMainStatusBar", "Show/Hide Windows"),
     &CMainStatusBar::signalView},
    {"buttonLayout", ":/res/32x32/layout_center.png", QT_TRANSLATE_NOOP("CMainStatusBar", "Save/Restore layout"),
     nullptr},
    {"buttonSettings", ":/res/32x32/gears.png", QT_TRANSLATE_NOOP("CMainStatusBar", "Settings"),
     &CMainStatusBar::signalShowConfigDialog},
    {"buttonQsoLog", ":/res/24x24/find.png", QT_TRANSLATE_NOOP("CMainStatusBar", "Show QSO log"),
     &CMainStatusBar::signalSearchLog},
    {"buttonStatistics", ":/res/32x32/earth_find.png", QT_TRANSLATE_NOOP("CMainStatusBar", "Show Statistics"),
     &CMainStatusBar::signalStatistics},
};
constexpr int kUpdatesButton = 0;
constexpr int kLayoutButton = 2;

struct LayoutEntryRow
{
    const char *icon;
    const char *text;
    BarSignal triggered;
};

const LayoutEntryRow kLayoutEntries[] = {
    {":/res/32x32/import.png", QT_TRANSLATE_NOOP("CMainStatusBar", "Load layout..."),
     &CMainStatusBar::signalLoadLayout},
    {":/res/32x32/export.png", QT_TRANSLATE_NOOP("CMainStatusBar", "Save layout..."),
     &CMainStatusBar::signalSaveLayout},
    {":/res/32x32/recycle.png", QT_TRANSLATE_NOOP("CMainStatusBar", "Reset layout"),
     &CMainStatusBar::signalResetLayout},
};

constexpr int kStatusBarHeight = 36;

} // namespace

QString CMainStatusBar::modeEntryData()
{
    return QStringLiteral("Mode");
}

CMainStatusBar::CMainStatusBar(const QMap<QString, SModePluginInfo> &modes, std::optional<QString> contestValidModes,
                               QWidget *parent)
    : QStatusBar(parent), m_lModes(modes.keys()), m_contestValidModes(std::move(contestValidModes))
{
    initStatusBarResources();
    // The bar is 36 pixels high; the tool bars the receive windows put into
    // it (a 30-pixel level bar in FT8's) would lose their lower edge to the
    // style's tool bar frame and item margins, so here they have none.
    setStyleSheet(QStringLiteral("QToolBar { border: 0px; padding: 0px; margin: 0px; }"));

    // 1. The tool buttons; "New updates" starts hidden.
    QList<QPushButton *> lButtons;
    for (const ToolButtonRow &row : kToolButtons) {
        auto *pButton = new QPushButton(this);
        pButton->setObjectName(QLatin1String(row.objectName));
        pButton->setIcon(QIcon(QLatin1String(row.icon)));
        pButton->setIconSize(QSize(32, 32));
        pButton->setToolTip(tr(row.toolTip));
        lButtons << pButton;
    }
    m_pUpdatesButton = lButtons[kUpdatesButton];
    m_pUpdatesButton->hide();
    m_pLayoutButton = lButtons[kLayoutButton];

    // 2. The layout menu, dropped down by its button.
    m_pLayoutMenu = new QMenu(m_pLayoutButton);
    m_pLayoutMenu->setObjectName(QStringLiteral("layoutMenu"));
    for (const LayoutEntryRow &row : kLayoutEntries) {
        QAction *pAction = m_pLayoutMenu->addAction(QIcon(QLatin1String(row.icon)), tr(row.text));
        connect(pAction, &QAction::triggered, this, row.triggered);
    }
    m_pLayoutButton->setMenu(m_pLayoutMenu);

    // 3. The mode button, showing "Mode" until a mode is chosen.
    m_pModeButton = new MenuButton(tr("Create new RX view"), nullptr, false);
    m_pModeButton->setObjectName(QStringLiteral("menuModeList"));
    m_pModeButton->setMinimumHeight(26);
    fillModesMenu();
    m_pModeButton->checkActionByData(true, modeEntryData());
    m_pModeButton->setMinimumWidth(120);
    connect(m_pModeButton->actionGroup(), &QActionGroup::triggered, this, &CMainStatusBar::slotCreateNewRXView);

    // 4. The receive window controls; page 0 holds the mode button.
    auto *pModeBar = new QToolBar;
    pModeBar->setObjectName(QStringLiteral("modeToolBar"));
    pModeBar->addWidget(m_pModeButton);
    auto *pRxControls = new QWidget(this);
    pRxControls->setObjectName(QStringLiteral("rxControlWidget"));
    m_pRxStack = new QStackedLayout(pRxControls);
    m_pRxStack->setObjectName(QStringLiteral("RxStackControls"));
    m_pRxStack->setContentsMargins(0, 0, 0, 0);
    m_pRxStack->setAlignment(Qt::AlignLeft);
    m_pRxStack->addWidget(pModeBar);
    addPermanentWidget(pRxControls);
    connect(m_pRxStack, &QStackedLayout::currentChanged, this, &CMainStatusBar::slotStackedLayoutChanged);

    // 5. The mode status widgets, then the spacer that takes the free room.
    auto *pControls = new QWidget(this);
    pControls->setObjectName(QStringLiteral("controlWidget"));
    auto *pStack = new QStackedLayout(pControls);
    pStack->setObjectName(QStringLiteral("StackControls"));
    pStack->setContentsMargins(1, 0, 1, 0);
    pStack->setAlignment(Qt::AlignRight);
    addPermanentWidget(pControls);

    auto *pSpacer = new QWidget(this);
    pSpacer->setObjectName(QStringLiteral("spacerWidget"));
    auto *pSpacerLayout = new QHBoxLayout(pSpacer);
    pSpacerLayout->setObjectName(QStringLiteral("hboxLayout"));
    pSpacerLayout->setContentsMargins(1, 0, 1, 0);
    // Every widget of the bar is permanent, which leaves QStatusBar no room
    // of its own to paint a message in; the spacer's room shows it instead.
    auto *pMessage = new QLabel(pSpacer);
    pMessage->setObjectName(QStringLiteral("statusMessageLabel"));
    pMessage->hide();
    pSpacerLayout->addWidget(pMessage);
    connect(this, &QStatusBar::messageChanged, pMessage, [pMessage](const QString &stMessage) {
        pMessage->setText(stMessage);
        pMessage->setVisible(!stMessage.isEmpty());
    });
    pSpacerLayout->addItem(new QSpacerItem(1, 20, QSizePolicy::Expanding, QSizePolicy::Expanding));
    addPermanentWidget(pSpacer, 1);

    // 6. The tool buttons in table order.
    for (int i = 0; i < lButtons.size(); ++i) {
        addPermanentWidget(lButtons[i]);
        if (kToolButtons[i].clicked)
            connect(lButtons[i], &QPushButton::clicked, this, kToolButtons[i].clicked);
    }
}

CMainStatusBar::~CMainStatusBar() = default;

bool CMainStatusBar::event(QEvent *pEvent)
{
    // A new text in an item (the clock every second, the counter in a mode's
    // panel) asks the bar to lay out again; QStatusBar then paints the whole
    // bar, for the frames around items that may have moved. The items are
    // already laid out when the request arrives here: when every one kept
    // its place and everything its height depends on, the item that changed
    // paints itself and the rest of the bar stays as it is.
    if (pEvent->type() == QEvent::LayoutRequest) {
        QVector<ItemPlace> places = itemPlaces();
        if (!m_lastPlaces.isEmpty() && places == m_lastPlaces)
            return QWidget::event(pEvent);
        m_lastPlaces = std::move(places);
    }
    return QStatusBar::event(pEvent);
}

QVector<CMainStatusBar::ItemPlace> CMainStatusBar::itemPlaces() const
{
    QVector<ItemPlace> places;
    for (QObject *pChild : children()) {
        auto *pWidget = qobject_cast<QWidget *>(pChild);
        if (!pWidget || pWidget->isWindow())
            continue;
        places.append({pWidget, pWidget->geometry(), pWidget->isVisible(), pWidget->sizeHint(),
                       pWidget->minimumSizeHint(), pWidget->minimumSize(), pWidget->maximumSize()});
    }
    return places;
}

void CMainStatusBar::fillModesMenu()
{
    // Filled once while the bar is built; a second run starts afresh.
    const QList<QAction *> lOld = m_pModeButton->actionGroup()->actions();
    qDeleteAll(lOld);

    QSet<QString> allowed;
    if (m_contestValidModes) {
        const QStringList lParts = m_contestValidModes->split(QLatin1Char(';'));
        allowed = QSet<QString>(lParts.begin(), lParts.end());
    }
    m_pModeButton->addAction(QIcon(), tr("Mode"), modeEntryData());
    for (const QString &stMode : qAsConst(m_lModes))
        if (allowed.isEmpty() || allowed.contains(stMode))
            m_pModeButton->addAction(QIcon(), stMode, stMode);
}

QWidget *CMainStatusBar::findSpectrum() const
{
    QWidget *pWindow = parentWidget();
    if (!pWindow)
        return nullptr;
    QWidget *pFound = nullptr;
    const QList<QDockWidget *> lDocks = pWindow->findChildren<QDockWidget *>(QStringLiteral("SpectrumDock"));
    for (QDockWidget *pDock : lDocks) {
        const QList<QWidget *> lSpectrums = pDock->findChildren<QWidget *>(QStringLiteral("SpectrumWidget"));
        if (!lSpectrums.isEmpty())
            pFound = lSpectrums.first();
    }
    return pFound;
}

void CMainStatusBar::slotCreateNewRXView(QAction *action)
{
    if (!action || action->data().toString() == modeEntryData())
        return;
    emit signalCreateRxView(action->data().toString(), findSpectrum());
}

void CMainStatusBar::slotStackedLayoutChanged(int index)
{
    if (index == 0)
        m_pModeButton->checkActionByData(true, modeEntryData());
}

void CMainStatusBar::slotShowLayoutMenu()
{
    m_pLayoutMenu->show();
    QPoint pos = m_pLayoutButton->pos();
    pos.ry() -= m_pLayoutMenu->height();
    m_pLayoutMenu->popup(mapToGlobal(pos));
}

MainStatusBarParts installMainStatusBar(QMainWindow &window, const QMap<QString, SModePluginInfo> &modes,
                                        std::optional<QString> contestValidModes)
{
    MainStatusBarParts parts;
    parts.bar = new CMainStatusBar(modes, std::move(contestValidModes), &window);
    parts.bar->setObjectName(QStringLiteral("MainStatusBar"));
    window.setStatusBar(parts.bar);
    parts.textPane = new QLabel(parts.bar);
    parts.textPane->setObjectName(QStringLiteral("statusTextPane"));
    parts.bar->addPermanentWidget(parts.textPane);
    parts.clock = new StatusPaneTime(&window);
    parts.clock->setObjectName(QStringLiteral("statusPaneTime"));
    parts.bar->addPermanentWidget(parts.clock);
    parts.bar->setMinimumHeight(kStatusBarHeight);
    parts.bar->setMaximumHeight(kStatusBarHeight);
    return parts;
}
