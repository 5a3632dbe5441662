// The CAT bar's frame: construction, the mode page and the command page,
// the state display, its own settings, its name and title colour and the
// mode buttons. The driver binding, the user CAT commands and the spectrum
// panel are in the cattitlebar_*.cpp files beside this one.

#include "cathost/cattitlebar.h"

#include "app/hub/mainservices.h"
#include "app/hub/managerslotsignal.h"
#include "app/widgets/labelid.h"
#include "cathost/bandswidget.h"
#include "cathost/cathostlog.h"
#include "cathost/dlgcattlist.h"
#include "config/settings.h"
#include "contest/globalsettings.h"
#include "platform/userprompt.h"
#include "spectrum/spectrumwidget.h"

#include <algorithm>

#include <QColorDialog>
#include <QDockWidget>
#include <QGridLayout>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalMapper>
#include <QSpacerItem>
#include <QStackedWidget>
#include <QToolButton>

namespace {

// The constructor loads entry i into m_icoState[i], and buildModePage() gives every mode button
// entry 4, the grey square, as its first icon. The positions therefore matter: moving a row
// changes which picture stands for a state.
const char *const kStateIcons[7] = {
    ":/res/16x16/bullet_ball_green.png",
    ":/res/16x16/bullet_ball_red.png",
    ":/res/16x16/bullet_ball_grey.png",
    ":/res/16x16/bullet_square_green.png",
    ":/res/16x16/bullet_square_grey.png",
    ":/res/16x16/bullet_square_red.png",
    "",
};

// Position i belongs to m_btnMode[i] and to apSlots[i] in buildModePage(), so the three have to be
// reordered together. "CW" at index 2, for example, labels the third button and is handled by
// slotCatMode3().
const char *const kModeTexts[CSpectrumTitleBar::kModeButtons] = {"LSB", "USB", "CW", "AM", "FM", "RTTY", "PKT"};

const char kModeButtonSheet[] = "QToolButton {padding:3px;min-width: 70px;min-height: 3.5ex;color: rgb(255, 251, "
                                "43);font: bold 14px \"Arial\";}";

// The state display of each driver state code.
struct SCatStateRow
{
    // Compared with the code handed to slotCatError().
    int iCode;
    const char *pszNameStyle;
    int iPixmap; // 0 grey, 1 yellow, 2 green, 3 red
    const char *pszTip;
};
// The tips are only marked for translation here; slotCatError() translates them with tr(), so the
// context named in the macro has to stay the class name. Codes must be unique, because the lookup
// runs through the whole table and a later duplicate would win.
constexpr SCatStateRow kCatStates[] = {
    {0, "color: #99ff99", 2, QT_TRANSLATE_NOOP("CCatTitleBar", "CAT is ON")},
    {1, "color: yellow", 1, QT_TRANSLATE_NOOP("CCatTitleBar", "CAT init ...")},
    {2, "color: red", 3, QT_TRANSLATE_NOOP("CCatTitleBar", "CAT comport error")},
    {100, "color: yellow", 1, QT_TRANSLATE_NOOP("CCatTitleBar", "CAT comport error")},
    {200, "color: yellow", 1, QT_TRANSLATE_NOOP("CCatTitleBar", "CAT comport error")},
    {300, "color: yellow", 1, QT_TRANSLATE_NOOP("CCatTitleBar", "CAT  not answer from comport")},
    {-1, "color: gray", 0, QT_TRANSLATE_NOOP("CCatTitleBar", "CAT is OFF")},
};
// Stands in for a code that no table row has: a yellow state picture with a grey name. Its own
// iCode is not compared with anything.
constexpr SCatStateRow kUnknownState = {0, "color: gray", 1, ""};

QToolButton *pageButton(QWidget *pParent, const QString &stTip, const char *pszIcon)
{
    auto *pButton = new QToolButton(pParent);
    pButton->setToolTip(stTip);
    pButton->setIcon(QIcon(QString::fromLatin1(pszIcon)));
    pButton->setIconSize(QSize(32, 32));
    pButton->setMinimumHeight(32);
    return pButton;
}

// The area keeps its widget's size and asks for room to show it whole, up
// to iMaxHeight. It is as wide as its widget and the vertical scroll bar
// a short dock gives it: the bar then stands beside the mode buttons, not
// over their right column.
QScrollArea *scrollAreaFor(QWidget *pParent, QWidget *pInner, int iMaxHeight)
{
    auto *pArea = new QScrollArea(pParent);
    // With resizing off, the area does not fit its widget to the contents. Whoever adds or removes
    // contents later has to call adjustSize() on the inner widget, as createCatCommandButtons()
    // and loadSettings() do.
    pArea->setWidgetResizable(false);
    pArea->setWidget(pInner);
    pInner->adjustSize();
    // The size hint is read after adjustSize(), so contents must already be in place to count.
    // With a frame of 1 pixel and a limit of 160, a hint of 100 gives a floor of 102, while a hint
    // of 300 is cut to 160.
    pArea->setMinimumHeight(qMin(pInner->sizeHint().height() + 2 * pArea->frameWidth(), iMaxHeight));
    pArea->setMinimumWidth(pInner->sizeHint().width() + 2 * pArea->frameWidth()
                           + pArea->verticalScrollBar()->sizeHint().width());
    return pArea;
}

} // namespace

// Q_INIT_RESOURCE must stand outside any namespace.
static void initCatBarQrc()
{
    Q_INIT_RESOURCE(cathost);
}

// Page 1 of the stack depends on the kind of bar: the spectrum panel in a spectrum dock, the mode
// page in a CAT dock, which also gets the command page as page 2. Settings are restored after the
// pages exist, because restoring can load a driver, and that fills the command page and changes
// the state display. With null pSettings no CAT is named and no driver is loaded.
CCatTitleBar::CCatTitleBar(QSettings *pSettings, QDockWidget *pDock, SpectrumWidget *pSpectrum)
    : CSpectrumTitleBar(pSpectrum, pDock), m_pSpectrum(pSpectrum)
{
    initCatBarQrc();
    setObjectName(QStringLiteral("CCatTitleBar_%1").arg(titleBarCount()));
    m_bSaveState = true;
    for (int i = 0; i < 7; ++i)
        m_icoState[i] = QIcon(QString::fromLatin1(kStateIcons[i]));
    m_pLblName = new QLabel(this);
    m_pLblName->setObjectName(QStringLiteral("lblCatName"));

    if (m_pSpectrum) {
        buildSpectrumPanel();
        m_pStack->insertWidget(1, m_pSpectrumPanel);
        m_lblState.hide();
        m_pLblName->hide();
        slotZeroBeat(false);
    } else {
        buildModePage();
        buildCommandPage();
        connect(this, &CCatTitleBar::signalBindCatChanged, CManagerSlotSignal::instance(),
                &CManagerSlotSignal::slotSSBindCatChanged);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        m_pStack->insertWidget(1, m_pModePage);
        m_pStack->insertWidget(2, m_pCommandPage);
        // updateLayout() shows and hides what is in this list. The name label joins it only in a
        // CAT dock; in a spectrum dock it would be made visible again after the hide() above.
        m_listBarWidgets << m_pLblName;
    }
    // The stack's own floor of 64 pixels stood in for the first page's
    // minimum height: below it, the dock was squeezed until the spectrum's
    // sound device button and the mode list's lower edge were cut off.
    m_pStack->setMinimumHeight(std::max(m_pStack->minimumHeight(), m_pStack->widget(1)->minimumSizeHint().height()));
    m_pStack->setCurrentIndex(1);
    if (pSettings) {
        restoreState(pSettings);
        // A virtual call made during construction runs this class's version, not one from a
        // derived class.
        restoreBarSettings(pSettings);
    }
    adjustSize();
    updateLayout();
}

// The driver was given this object as its host, so it is released first, while the object is still
// complete. Releasing a loaded driver also stores the user CAT commands, whatever m_bSaveSettings
// says; the flag covers only the bar's own values.
CCatTitleBar::~CCatTitleBar()
{
    unloadCatDriver();
    if (m_bSaveSettings)
        saveBarSettings();
}

// The mode buttons already exist in m_btnMode; this method moves them into the page's scrolled
// grid, then labels and connects them. It ends with the OFF state so that the display is defined
// before a driver reports. The name label must exist by then, as slotCatError() styles it.
void CCatTitleBar::buildModePage()
{
    m_pModePage = new QWidget(this);
    m_pModePage->setObjectName(QStringLiteral("catModePage"));
    auto *pGrid = new QGridLayout(m_pModePage);
    pGrid->setContentsMargins(1, 1, 1, 1);
    pGrid->setSpacing(2);
    pGrid->setColumnMinimumWidth(0, 97);
    pGrid->setColumnMinimumWidth(1, 97);
    QToolButton *pCommands = pageButton(m_pModePage, tr("Show Cat macro commands"), ":/res/32x32/scroll_ok.png");
    pCommands->setObjectName(QStringLiteral("btnShowCatCommands"));
    QToolButton *pChoose = pageButton(m_pModePage, tr("Cat settings...."), ":/res/32x32/radar.png");
    pChoose->setObjectName(QStringLiteral("btnCatSettings"));
    pGrid->addWidget(pCommands, 0, 0);
    pGrid->addWidget(pChoose, 0, 1);
    pGrid->addItem(new QSpacerItem(20, 1), 1, 0);

    auto *pButtons = new QWidget;
    auto *pButtonGrid = new QGridLayout(pButtons);
    pButtonGrid->setContentsMargins(1, 1, 1, 1);
    // The slots follow the button order, not the mode codes: "LSB" is first and its slot sets code
    // 1, "USB" is second and sets code 0.
    void (CCatTitleBar::*const apSlots[kModeButtons])(bool) = {
        &CCatTitleBar::slotCatMode1, &CCatTitleBar::slotCatMode2, &CCatTitleBar::slotCatMode3,
        &CCatTitleBar::slotCatMode4, &CCatTitleBar::slotCatMode5, &CCatTitleBar::slotCatMode6,
        &CCatTitleBar::slotCatMode7,
    };
    for (int i = 0; i < kModeButtons; ++i) {
        QToolButton *pButton = m_btnMode[i];
        pButton->setParent(pButtons);
        pButton->setObjectName(QStringLiteral("btnMode%1").arg(QLatin1String(kModeTexts[i])));
        pButton->setText(QString::fromLatin1(kModeTexts[i]));
        pButton->setCheckable(true);
        pButton->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        pButton->setIcon(m_icoState[4]);
        pButton->setStyleSheet(QLatin1String(kModeButtonSheet));
        // Two buttons to a row: index 6, "PKT", lands alone in row 3, column 0.
        pButtonGrid->addWidget(pButton, i / 2, i % 2);
        connect(pButton, &QToolButton::clicked, this, apSlots[i]);
    }
    // A short dock scrolls the list: one whole row of buttons at least.
    QScrollArea *pArea = scrollAreaFor(m_pModePage, pButtons, 160);
    pArea->setMinimumHeight(
        std::min(pArea->minimumHeight(), m_btnMode[0]->sizeHint().height() + pButtonGrid->contentsMargins().top()
                                             + pButtonGrid->contentsMargins().bottom() + 2 * pArea->frameWidth()));
    pGrid->addWidget(pArea, 2, 0, 1, 2);

    connect(pCommands, &QToolButton::clicked, this, &CCatTitleBar::slotMacroStage);
    connect(pChoose, &QToolButton::clicked, this, &CCatTitleBar::slotShowCat);
    // Without global settings the bar simply does not follow the program's operating mode;
    // applyDefaultMode() makes the same check.
    if (globalSettings)
        connect(globalSettings, &CGlobalSettings::signalGlobalModeChanged, this, &CCatTitleBar::slotGlobalModeChanged);
    slotCatError(CAT_STATE_OFF);
}

// Called for CAT docks only. A null m_pCommandGrid is therefore how loadSettings(), saveSettings()
// and createCatCommandButtons() recognise a spectrum's bar and return at once.
void CCatTitleBar::buildCommandPage()
{
    m_pCommandPage = new QWidget(this);
    m_pCommandPage->setObjectName(QStringLiteral("catCommandPage"));
    auto *pGrid = new QGridLayout(m_pCommandPage);
    pGrid->setContentsMargins(1, 1, 1, 1);
    pGrid->setSpacing(2);
    QToolButton *pBack = pageButton(m_pCommandPage, tr("Show Cat settings"), ":/res/32x32/radar_view.png");
    pBack->setObjectName(QStringLiteral("btnShowCatModes"));
    auto *pAdd = new QToolButton(m_pCommandPage);
    pAdd->setObjectName(QStringLiteral("btnAddCatCommand"));
    pAdd->setToolTip(tr("Add Cat command"));
    pAdd->setIcon(QIcon(QStringLiteral(":/res/16x16/scroll.png")));
    pGrid->addWidget(pBack, 0, 0);
    pGrid->addWidget(pAdd, 1, 0);
    m_pCommandWidget = new QWidget;
    m_pCommandGrid = new QGridLayout(m_pCommandWidget);
    m_pCommandGrid->setContentsMargins(1, 1, 1, 1);
    QScrollArea *pArea = scrollAreaFor(m_pCommandPage, m_pCommandWidget, 160);
    // The command widget is still empty here, so the height measured from it says nothing about
    // the buttons to come. The fixed floor of 84 pixels leaves room for rows of 24-pixel buttons.
    pArea->setMinimumHeight(3 * 28);
    pGrid->addWidget(pArea, 2, 0);
    // One mapper serves all command buttons: it turns a click into the button's object name, from
    // which slotCatCmdClicked() reads the command's index.
    m_pCommandMapper = new QSignalMapper(this);
    connect(m_pCommandMapper, &QSignalMapper::mappedString, this, &CCatTitleBar::slotCatCmdClicked);
    connect(pBack, &QToolButton::clicked, this, &CCatTitleBar::slotCatStage);
    connect(pAdd, &QToolButton::clicked, this, &CCatTitleBar::slotAddCatCommand);
}

// Handles every driver state, not just errors. Code 300 gives the yellow picture and name with the
// "not answer" tip, while a code such as 7 matches no row and falls back to kUnknownState. The
// name label's own tip knows only two cases: ON for CAT_STATE_ON, OFF for everything else.
void CCatTitleBar::slotCatError(int ErrCode)
{
    const SCatStateRow *pRow = &kUnknownState;
    for (const SCatStateRow &row : kCatStates) {
        if (row.iCode == ErrCode)
            pRow = &row;
    }
    m_lblState.setPixmap(statePixmap(pRow->iPixmap));
    m_lblState.setToolTip(*pRow->pszTip ? tr(pRow->pszTip) : QString());
    m_pLblName->setStyleSheet(QLatin1String(pRow->pszNameStyle));
    m_pLblName->setToolTip(ErrCode == CAT_STATE_ON
                               ? tr("CAT ") + QLatin1Char('"') + m_stCatName + QLatin1Char('"') + tr("  is ON")
                               : tr("CAT is OFF"));
}

// In Qt a widget's own style sheet takes precedence over its parent's, so the pages are cleared
// before the base sets the highlight. Pages this kind of bar did not build are null and skipped.
void CCatTitleBar::setHighlighted(bool bOn)
{
    for (QWidget *pPage : {m_pModePage, m_pCommandPage, m_pSpectrumPanel}) {
        if (pPage)
            pPage->setStyleSheet(QString());
    }
    CSpectrumTitleBar::setHighlighted(bOn);
}

void CCatTitleBar::updateLayout()
{
    for (QWidget *pWidget : qAsConst(m_listBarWidgets))
        pWidget->setVisible(!m_bMinimized);
    if (!m_bMinimized && !m_pSpectrum) {
        // The stage is read from the settings unchecked. Anything but 2 becomes 1 here, so a
        // stored 7 ends up on the mode page.
        if (m_iStage != 2)
            m_iStage = 1;
        m_pStack->setCurrentIndex(m_iStage);
    }
    CSpectrumTitleBar::updateLayout();
}

void CCatTitleBar::showStage()
{
    if (!m_bMinimized)
        m_pStack->setCurrentIndex(m_pSpectrum ? 1 : m_iStage);
    // Recorded even while the bar is minimised, when the stack itself is left alone.
    m_iLastPage = m_pSpectrum ? 1 : m_iStage;
}

void CCatTitleBar::slotCatStage()
{
    m_iStage = 1;
    showStage();
}

void CCatTitleBar::slotMacroStage()
{
    m_iStage = 2;
    showStage();
}

void CCatTitleBar::setSaveSettingsOnDestroy(bool bSave)
{
    // The destructor reads this class's own flag, so the value is kept here as well as passed to
    // the base.
    m_bSaveSettings = bSave;
    CSpectrumTitleBar::setSaveSettingsOnDestroy(bSave);
}

// pszMethod must name a slot or invokable method of the dock that takes one QString. Under any
// other parent, or none, the call does nothing; a method the dock lacks is only logged.
void CCatTitleBar::invokeOnDock(const char *pszMethod, const QString &stArgument)
{
    // The CAT dock lives above this library; it is reached by name.
    QWidget *pDock = parentWidget();
    if (!pDock || !pDock->inherits("CCatWidgetDock"))
        return;
    if (!QMetaObject::invokeMethod(pDock, pszMethod, Q_ARG(QString, stArgument)))
        qCWarning(lcCatHost) << "the CAT dock has no" << pszMethod;
}

void CCatTitleBar::restoreBarSettings(QSettings *pSettings)
{
    m_stCatName = pSettings->value(QStringLiteral("dllCatName"), QString()).toString();
    // An existing entry is left as it is, since another bar may already have that CAT's driver
    // connected.
    if (!s_mapCatsInUse.contains(m_stCatName))
        s_mapCatsInUse.insert(m_stCatName, false);
    m_iStage = pSettings->value(QStringLiteral("Stage"), 1).toInt();
    if (QWidget *pParent = parentWidget())
        pParent->setWindowTitle(m_stCatName);
    setWindowTitle(m_stCatName);
    m_pLblName->setText(m_stCatName);
    const QString stColor = pSettings->value(QStringLiteral("titleColor"), QStringLiteral("gray")).toString();
    setBaseColor(stColor);
    if (parentWidget() && parentWidget()->inherits("CCatWidgetDock")) {
        invokeOnDock("setBaseColor", stColor);
        if (!m_pSpectrum) {
            const QByteArray geometry = pSettings->value(QStringLiteral("geometry"), QByteArray()).toByteArray();
            if (!geometry.isEmpty())
                parentWidget()->restoreGeometry(geometry);
        }
    }
    showStage();
    // Loading comes last because loadCatDriver() calls saveBarSettings() once it has connected.
    // Done earlier, it would write default stage, colour and geometry over the stored values
    // before they were read.
    if (!m_stCatName.isEmpty() && !m_pSpectrum)
        loadCatDriver();
}

void CCatTitleBar::saveBarSettings()
{
    if (Settings::isSavingDisabled())
        return;
    Settings settings;
    if (!m_stSettingsGroup.isEmpty())
        settings.beginGroup(m_stSettingsGroup);
    settings.setValue(QStringLiteral("dllCatName"), m_stCatName);
    settings.setValue(QStringLiteral("Stage"), m_iStage);
    // Colour and geometry are stored only for a named CAT; the name and stage are written in
    // either case.
    if (!m_stCatName.isEmpty()) {
        settings.setValue(QStringLiteral("titleColor"), m_stBaseColor);
        if (!m_pSpectrum && parentWidget() && parentWidget()->inherits("CCatWidgetDock"))
            settings.setValue(QStringLiteral("geometry"), parentWidget()->saveGeometry());
    }
}

// Renames only, without touching the driver. The hub entry and the bands panel are both found by
// the old name, so it is kept in stOld before the member changes.
void CCatTitleBar::setCatName(const QString &stName)
{
    const QString stOld = m_stCatName;
    if (CMainServices *pServices = CMainServices::instance(); pServices && !m_pSpectrum)
        pServices->renameCatTitleBar(stOld, stName);
    m_stCatName = stName;
    if (auto *pDock = qobject_cast<QDockWidget *>(parentWidget())) {
        if (!m_pSpectrum) {
            // The panel is found by the dock's name; it follows the dock.
            if (auto *pBands = pDock->findChild<CBandsWidget *>(QStringLiteral("Bands_") + stOld))
                pBands->setObjectName(QStringLiteral("Bands_") + stName);
            // Only a CAT dock takes the CAT's name as its object name; a spectrum dock just shows
            // it in the title.
            pDock->setObjectName(stName);
        }
        pDock->setWindowTitle(stName);
    }
    setWindowTitle(stName);
    m_pLblName->setText(stName);
    slotWindowTitle(stName);
}

// Cancelling the dialog leaves the running driver and the settings untouched. Accepting it reloads
// the driver, even if the same CAT was chosen again.
void CCatTitleBar::slotShowCat()
{
    CDlgCattList dlg(m_stCatName, this);
    if (!UserPrompt::instance()->runDialog(&dlg))
        return;
    const QString stChosen = dlg.currentCat();
    // Has to come before setCatName(): unloading uses m_stCatName to find the file for the user
    // commands and the entry to mark as not in use.
    unloadCatDriver();
    {
        // The inner scope ends this Settings object before saveBarSettings() opens its own and
        // writes to the new group.
        Settings settings;
        if (!m_stSettingsGroup.isEmpty())
            settings.remove(m_stSettingsGroup);
    }
    m_stSettingsGroup = catBarGroupPath(stChosen);
    setCatName(stChosen);
    saveBarSettings();
    loadCatDriver();
    // Sent after loading, so receivers already find the new name and the updated catsInUse().
    emit signalBindCatChanged(this, m_stCatName);
}

void CCatTitleBar::slotSelectBaseColor(bool)
{
    // Only a CAT dock has a mode page, so a spectrum's bar offers no colour choice.
    if (!m_pModePage)
        return;
    QColorDialog dlg(QColor(m_stBaseColor), this);
    if (!UserPrompt::instance()->runDialog(&dlg))
        return;
    setBaseColor(dlg.currentColor().name());
    invokeOnDock("setBaseColor", m_stBaseColor);
    emit signalBaseColorChanged();
}

// Shared by the mode buttons, the driver's reports and the default mode. m_iCatMode may thus hold
// a mode set on the radio, and the buttons with several modes step on from that one.
void CCatTitleBar::setCatModeAndApply(int iCode)
{
    m_iCatMode = iCode;
    applyCatMode();
}

// The checked state is ignored in all seven slots; what a click does depends on the button and,
// for some, on the current mode.
void CCatTitleBar::slotCatMode1(bool)
{
    setCatModeAndApply(1);
}

void CCatTitleBar::slotCatMode2(bool)
{
    setCatModeAndApply(0);
}

void CCatTitleBar::slotCatMode3(bool)
{
    // Switches between two codes: from 2 it goes to 11, and from 11 or any other mode to 2.
    setCatModeAndApply(m_iCatMode == 2 ? 11 : 2);
}

void CCatTitleBar::slotCatMode4(bool)
{
    setCatModeAndApply(3);
}

void CCatTitleBar::slotCatMode5(bool)
{
    setCatModeAndApply(4);
}

void CCatTitleBar::slotCatMode6(bool)
{
    // From 9 it goes to 10; from 10 or any other mode it goes to 9.
    setCatModeAndApply(m_iCatMode == 9 ? 10 : 9);
}

void CCatTitleBar::slotCatMode7(bool)
{
    // Repeated clicks run 5, 6, 24 and back to 5. Coming from any other mode, the cycle starts at
    // 5.
    int iNext = 5;
    if (m_iCatMode == 5)
        iNext = 6;
    else if (m_iCatMode == 6)
        iNext = 24;
    setCatModeAndApply(iNext);
}

void CCatTitleBar::unbindSpectrum(SpectrumWidget *pSpectrum)
{
    removeSpectrum(pSpectrum);
}
