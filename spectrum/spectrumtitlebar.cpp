/*
 * Implements a dock's custom title bar: a stack of pages above a strip of buttons, which can
 * shrink to a narrow column. slotMinimize flips m_bMinimized, and updateLayout and sizeHint
 * arrange the bar from it. m_iCatMode drives the mode buttons and mode signals through
 * refreshModeButtons. Frequencies, PTT and commands are relayed between the bar's signals and an
 * optional CAT panel, whose pointer may be null at any time. restoreState should run before
 * saveState, since it notes the settings group to write to.
 */
#include "spectrum/spectrumtitlebar.h"

#include "app/hub/mainservices.h"
#include "app/widgets/labelid.h"
#include "config/settings.h"
#include "spectrum/spectrumresources.h"
#include "spectrum/spectrumwidget.h"
#include "spectrum/spectrumwidgetdock.h"

#include <QDockWidget>
#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <climits>
#include <cmath>

namespace {

// The order is the state number: the constructor loads these into m_pixState by index and starts
// with entry 0, grey.
const char *const kStatePixmaps[4] = {
    ":/res/16x16/bullet_square_grey.png",
    ":/res/16x16/bullet_square_yellow.png",
    ":/res/16x16/bullet_square_green.png",
    ":/res/16x16/bullet_square_red.png",
};

const char kHoverSheet[] = "*{background-color: rgba(255, 255, 255, 0); border: 0px;}"
                           ":hover{background-color: rgba(255, 255, 255, 50);}";
const char kCloseSheet[] = "*{background-color: rgba(255, 255, 255, 0); border: 0px;}"
                           ":hover{background-color: rgba(255, 0, 0, 50);}";

// Everything after the colour of the highlighted sheet.
const char kHighlightTail[] =
    "; color: black;  } QToolButton{min-height: 24px;    border-top: 1px solid rgb(139,139,139);border-left: 1px "
    "solid rgb(139,139,139);border-right: 1px solid black; border-bottom: 1px solid black; border-radius: "
    "4px;background: rgb(99, 99, 99);color: rgb(180, 205, 229);font: bold 12px;}QToolButton:hover{border-top: 1px "
    "solid black; border-left: 1px solid black; border-right: 1px solid rgb(139,139,139);border-bottom: 1px solid "
    "rgb(139,139,139);}QPushButton{min-height: 24px;    border-top: 1px solid rgb(139,139,139);border-left: 1px "
    "solid rgb(139,139,139);border-right: 1px solid black; border-bottom: 1px solid black; border-radius: "
    "4px;background: rgb(99, 99, 99);color: rgb(180, 205, 229);font: bold 12px;}QPushButton:hover{border-top: 1px "
    "solid black; border-left: 1px solid black; border-right: 1px solid rgb(139,139,139);border-bottom: 1px solid "
    "rgb(139,139,139);}";

// Which mode codes check a mode button (buttons 2 to 7; button 1 is the
// side indicator), and whether the button then shows the data-on icon.
struct SModeButtonRow
{
    // Zero-based index into m_btnMode, so 1 means the second button; index 0 is the side indicator
    // and has no row.
    int iButton;
    bool bDataIcon;
    // Unused places hold -1, which refreshModeButtons skips by testing for iCode >= 0.
    int aiCodes[4];
};
// A code may stand in several rows and then checks several buttons: 10 checks indexes 1 and 5, and
// 24 checks 4 and 6. Code 1 is in no row, so it shows only on the side indicator.
constexpr SModeButtonRow kModeButtonRows[] = {
    {1, false, {0, 2, 6, 10}},   {2, false, {2, 11, 12, 13}}, {3, false, {3, 16, -1, -1}},
    {4, false, {4, 24, -1, -1}}, {5, true, {9, 10, -1, -1}},  {6, true, {5, 6, 24, -1}},
};

bool isLowerSide(int iCode)
{
    return iCode == 1 || iCode == 5 || iCode == 9 || iCode == 11;
}

} // namespace

int CSpectrumTitleBar::s_iTitleBarCount = 0;

CTitleBar::CTitleBar(QWidget *parent) : QLabel(parent) {}

// The text is painted turned by a quarter, so width and height are swapped. The text length is
// first capped at the label's current height: a text of 100 by 16 in a label 64 high gives a hint
// 16 wide and 64 high.
QSize CTitleBar::sizeHint() const
{
    QSize s = QLabel::sizeHint();
    s.setWidth(qMin(s.width(), height()));
    return QSize(s.height(), s.width());
}

QSize CTitleBar::minimumSizeHint() const
{
    return QSize(64, 64);
}

void CTitleBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QSize s = sizeHint();
    // The origin moves to the bottom right corner of the hint, and after the turn by 270 degrees x
    // runs upward and y to the right. The text therefore starts 5 pixels below that corner with
    // its baseline 2 pixels to the left of it.
    painter.translate(s.width(), s.height());
    painter.rotate(270);
    painter.drawText(-5, -2, text());
}

CSpectrumTitleBar::CSpectrumTitleBar(QObject *pOwner, QWidget *pParent) : QWidget(pParent), m_pOwner(pOwner)
{
    // Must come before the pixmaps and icons below, whose ":/res" paths resolve only once the
    // resources are registered.
    initSpectrumResources();
    ++s_iTitleBarCount;
    // The object name is more than a label: restoreState and saveState use it as the settings key
    // of the docking flag, so changing these strings loses stored values.
    if (pOwner)
        setObjectName(pOwner->objectName().contains(QLatin1String("KiwiSDR"), Qt::CaseInsensitive)
                          ? QStringLiteral("CSpectrumKiwiTitleBar")
                          : QStringLiteral("CSpectrumTitleBar"));
    for (int i = 0; i < 4; ++i)
        m_pixState[i] = QPixmap(QString::fromLatin1(kStatePixmaps[i]));
    m_icoClose = QIcon(QStringLiteral(":/res/widget_close.png"));
    m_icoDock = QIcon(QStringLiteral(":/res/widget_dock.png"));
    m_icoFloat = QIcon(QStringLiteral(":/res/widget_float.png"));
    m_icoNavigateLeft = QIcon(QStringLiteral(":/res/widget_navigate_left.png"));
    m_icoNavigateRight = QIcon(QStringLiteral(":/res/widget_navigate_right.png"));
    // The loop variable is a reference to the pointer, so the array itself is filled.
    // refreshModeButtons uses these buttons without a null check and relies on them existing from
    // here on.
    for (QToolButton *&pButton : m_btnMode)
        pButton = new QToolButton(this);

    m_pStack = new QStackedWidget(this);
    m_pTitle = new CTitleBar(this);
    if (auto *pDock = qobject_cast<QDockWidget *>(pParent))
        m_pTitle->setText(pDock->windowTitle());
    // The title has to be page 0: slotMinimize switches to page 0 when the bar shrinks and treats
    // pages from 1 up as the expanded content.
    m_pStack->insertWidget(0, m_pTitle);

    m_pMainLayout = new QVBoxLayout;
    m_pMainLayout->setContentsMargins(1, 1, 1, 1);
    m_pMainLayout->setSpacing(1);
    m_pButtonLayout = new QHBoxLayout;
    m_pButtonLayout->setAlignment(Qt::AlignLeft);
    m_pButtonLayout->setContentsMargins(1, 1, 1, 1);
    m_pButtonLayout->setSpacing(1);

    m_btnFloat = new QPushButton(this);
    m_btnFloat->setIconSize(QSize(16, 16));
    m_btnFloat->setFlat(true);
    m_btnFloat->setStyleSheet(QLatin1String(kHoverSheet));
    m_btnFloat->setIcon(m_icoDock);
    m_btnClose = new QPushButton(this);
    m_btnClose->setIcon(m_icoClose);
    m_btnClose->setIconSize(QSize(16, 16));
    m_btnClose->setToolTip(tr("Close"));
    m_btnClose->setFlat(true);
    m_btnClose->setStyleSheet(QLatin1String(kCloseSheet));
    connect(m_btnClose, &QPushButton::clicked, this, &CSpectrumTitleBar::slotCloseDocWidget);
    m_btnMinimize = new QPushButton(this);
    m_btnMinimize->setIconSize(QSize(16, 16));
    m_btnMinimize->setIcon(m_icoNavigateLeft);
    m_btnMinimize->setStyleSheet(QLatin1String(kHoverSheet));
    m_btnMinimize->setFlat(true);

    // The state label is a member object, not a heap child. It is destroyed before the QWidget
    // base deletes its children and takes itself off the parent's list then, so it is not deleted
    // twice.
    m_lblState.setParent(this);
    m_lblState.setFixedSize(14, 14);
    m_lblState.setPixmap(m_pixState[0]);
    m_btnId = new CLabelID(this);
    m_btnId->setAutoFillBackground(false);
    m_btnId->setFixedSize(24, 24);
    m_btnId->setText(QStringLiteral("#"));
    m_btnId->setFontSize(QStringLiteral("18"));
    m_btnId->setBorderStyle(QStringLiteral("solid"));
    if (!pOwner) {
        m_btnId->setOutlined(false);
        m_btnId->setToolTip(tr("Select base color"));
    }

    for (QPushButton *pButton : {m_btnMinimize, m_btnFloat, m_btnClose})
        pButton->setFixedSize(24, 24);
    m_pButtonLayout->addWidget(m_btnMinimize);
    m_pButtonLayout->addWidget(m_btnId);
    m_pButtonLayout->addWidget(m_btnFloat);
    m_pButtonLayout->addWidget(m_btnClose);
    // The bullet starts hidden and outside both layouts; updateLayout adds it only to the
    // minimized column.
    m_lblState.hide();
    m_pMainLayout->addWidget(m_pStack);
    m_pMainLayout->addLayout(m_pButtonLayout);
    m_pStack->setMinimumHeight(64);

    connect(m_btnId, &QPushButton::clicked, this, &CSpectrumTitleBar::slotSelectBaseColor);
    connect(m_btnMinimize, &QPushButton::clicked, this, &CSpectrumTitleBar::slotMinimize);
    connect(m_btnFloat, &QPushButton::clicked, this, &CSpectrumTitleBar::slotFloating);
    if (pParent)
        connect(pParent, &QWidget::windowTitleChanged, this, &CSpectrumTitleBar::slotWindowTitle);
    // Only a SpectrumWidgetDock hears about docking changes; under another parent the signal is
    // left unconnected here.
    if (auto *pDock = qobject_cast<SpectrumWidgetDock *>(pParent))
        connect(this, &CSpectrumTitleBar::signalAllowDocking, pDock, &SpectrumWidgetDock::slotAllowDocking);
    setLayout(m_pMainLayout);
}

CSpectrumTitleBar::~CSpectrumTitleBar()
{
    // Saving in the destructor body works because the members and the object name, which serves as
    // a key, are still alive at this point.
    if (m_bSaveState)
        saveState();
}

QSize CSpectrumTitleBar::sizeHint() const
{
    QSize s = QWidget::sizeHint();
    // 24 is the fixed width of the buttons, which stand in a single column when the bar is
    // minimized.
    s.setWidth(m_bMinimized ? 24 : 180);
    return s;
}

void CSpectrumTitleBar::paintEvent(QPaintEvent *pEvent)
{
    QWidget::paintEvent(pEvent);
}

void CSpectrumTitleBar::setHighlighted(bool bOn)
{
    if (bOn) {
        m_btnFloat->show();
        // The sheet is assembled around the base colour, and kHighlightTail closes the QLabel rule
        // that is opened here. With the colour red the middle reads "border-color: red; }
        // QLabel{background-color: gray; color: black;  }", so the pieces must keep their braces
        // and semicolons in step.
        const QString stSheet = QStringLiteral("QDockWidget { background-color: gray; border-style: outset; "
                                               "border-width: 2px; border-color: ")
                                + m_stBaseColor + QStringLiteral("; } QLabel{background-color: ")
                                + QStringLiteral("gray") + QLatin1String(kHighlightTail);
        for (QWidget *pWidget : qAsConst(m_listBarWidgets))
            pWidget->setStyleSheet(stSheet);
        m_btnFloat->setStyleSheet(stSheet);
        m_pTitle->setStyleSheet(QStringLiteral("background-color: gray; color: black; "));
    } else {
        m_pTitle->setStyleSheet(QString());
        for (QWidget *pWidget : qAsConst(m_listBarWidgets))
            pWidget->setStyleSheet(QString());
    }
    m_btnId->setTextAndColor(m_stBaseColor, m_stName);
    updateLayout();
}

// Rebuilds the arrangement from nothing instead of tracking where each widget was. Every widget is
// first taken out of both layouts, which does nothing where it is not present, and is then added
// in display order. The page stack stays in the main layout throughout.
void CSpectrumTitleBar::updateLayout()
{
    for (QWidget *pWidget :
         std::initializer_list<QWidget *> {&m_lblState, m_btnFloat, m_btnClose, m_btnId, m_btnMinimize}) {
        m_pButtonLayout->removeWidget(pWidget);
        m_pMainLayout->removeWidget(pWidget);
    }
    for (QWidget *pWidget : qAsConst(m_listBarWidgets)) {
        m_pButtonLayout->removeWidget(pWidget);
        m_pMainLayout->removeWidget(pWidget);
    }
    if (m_bMinimized) {
        for (QWidget *pWidget :
             std::initializer_list<QWidget *> {&m_lblState, m_btnClose, m_btnFloat, m_btnId, m_btnMinimize}) {
            m_pMainLayout->addWidget(pWidget);
            pWidget->show();
        }
        // The extra bar widgets are only hidden. They remain children of the bar and come back in
        // list order when it expands.
        for (QWidget *pWidget : qAsConst(m_listBarWidgets))
            pWidget->hide();
    } else {
        for (QWidget *pWidget : std::initializer_list<QWidget *> {m_btnMinimize, m_btnId, m_btnFloat, m_btnClose}) {
            m_pButtonLayout->addWidget(pWidget);
            pWidget->show();
        }
        for (QWidget *pWidget : qAsConst(m_listBarWidgets)) {
            m_pButtonLayout->addWidget(pWidget);
            pWidget->show();
        }
        m_lblState.hide();
    }
    // sizeHint depends on m_bMinimized, so the parent layout has to be told to ask for it again.
    updateGeometry();
}

void CSpectrumTitleBar::connectSpectrum(QObject *) {}

void CSpectrumTitleBar::bindCatPanel() {}

void CSpectrumTitleBar::setName(const QString &stName)
{
    m_stName = stName;
    setBaseColor(m_stBaseColor);
}

QString CSpectrumTitleBar::name() const
{
    return m_stName;
}

// iParts is a bit mask: 1 selects data1, 2 data2 and 4 data3. A value of 5 copies data1 and data3
// and leaves data2 as it was; data4 is not touched. uuid() reads with the same mask and returns
// zero for the parts not asked for.
void CSpectrumTitleBar::setUuid(const QUuid &uuid, int iParts)
{
    if (iParts & 1)
        m_uuid.data1 = uuid.data1;
    if (iParts & 2)
        m_uuid.data2 = uuid.data2;
    if (iParts & 4)
        m_uuid.data3 = uuid.data3;
}

QUuid CSpectrumTitleBar::uuid(int iParts) const
{
    QUuid result;
    if (iParts & 1)
        result.data1 = m_uuid.data1;
    if (iParts & 2)
        result.data2 = m_uuid.data2;
    if (iParts & 4)
        result.data3 = m_uuid.data3;
    return result;
}

void CSpectrumTitleBar::setBaseColor(const QString &stColor)
{
    m_stBaseColor = stColor;
    // A bar without a name shows "#" in its place, so the button keeps a visible text.
    m_btnId->setTextAndColor(m_stBaseColor, m_stName.isEmpty() ? QStringLiteral("#") : m_stName);
}

QString CSpectrumTitleBar::titleText() const
{
    return m_pTitle->text();
}

void CSpectrumTitleBar::restoreState(QSettings *pSettings)
{
    // The caller must have opened the bar's group already; its path is kept so that saveState can
    // open the same group later.
    m_stSettingsGroup = pSettings->group();
    // Loaded inverted on purpose, because slotMinimize below flips it back. A stored true becomes
    // false here and true after the call; a missing key ends as false, which is expanded.
    m_bMinimized = !pSettings->value(QStringLiteral("minimized"), false).toBool();
    m_uuid = QUuid(pSettings->value(QStringLiteral("UUID"), QString()).toString());
    // An owned bar needs a nonzero data2, so one is taken from a fresh UUID when the stored value
    // is missing or unreadable.
    if (m_pOwner && m_uuid.data2 == 0)
        m_uuid.data2 = QUuid::createUuid().data2;
    m_bDockingDisabled = pSettings->value(objectName(), true).toBool();
    updateDockButton();
    // Beyond undoing the inversion, this call makes the bar the dock's title bar widget, picks the
    // page and lays out the buttons.
    slotMinimize();
    emit signalAllowDocking();
}

void CSpectrumTitleBar::saveState()
{
    if (Settings::isSavingDisabled())
        return;
    Settings settings;
    // The group is empty when restoreState has not run or was called outside a group; the keys
    // then go in without a group.
    if (!m_stSettingsGroup.isEmpty())
        settings.beginGroup(m_stSettingsGroup);
    settings.setValue(QStringLiteral("minimized"), m_bMinimized);
    settings.setValue(QStringLiteral("UUID"), m_uuid.toString());
    settings.setValue(objectName(), m_bDockingDisabled);
}

// Asks the panel when there is one and refreshes the cached value. Without a panel iVfo has no
// effect and the last known frequency is returned, which slotCatBarFqChanged also updates.
uint CSpectrumTitleBar::getVfoFq(int iVfo)
{
    if (m_pCatPanel)
        m_uiVfoFq = uint(m_pCatPanel->catPanelVfoFq(iVfo));
    return m_uiVfoFq;
}

int CSpectrumTitleBar::currentVfo() const
{
    // 0 means that no VFO is known; SetPTT then leaves the frequency alone.
    return m_pCatPanel ? m_pCatPanel->catPanelCurrentVfo() : 0;
}

void CSpectrumTitleBar::slotSelectBaseColor(bool) {}

void CSpectrumTitleBar::slotWindowTitle(QString _title)
{
    m_pTitle->setText(_title);
}

void CSpectrumTitleBar::slotModeChanged(uint uiMode, const QString &)
{
    m_iCatMode = int(uiMode);
    refreshModeButtons();
}

// With a panel attached, the frequency always goes to its VFO 1 but reaches the log bar only while
// that VFO is the current one. Without a panel there is nothing to choose by, so it goes straight
// to the log bar. slotFqChanged_B does the same for VFO 2.
void CSpectrumTitleBar::slotFqChanged_A(uint _fq)
{
    if (m_pCatPanel) {
        m_pCatPanel->catPanelSetVfoFq(double(_fq), 1);
        if (m_pCatPanel->catPanelCurrentVfo() == 1)
            emit signalSetFqToLogBar(_fq);
    } else {
        emit signalSetFqToLogBar(_fq);
    }
}

void CSpectrumTitleBar::slotFqChanged_B(uint _fq)
{
    if (m_pCatPanel) {
        m_pCatPanel->catPanelSetVfoFq(double(_fq), 2);
        if (m_pCatPanel->catPanelCurrentVfo() == 2)
            emit signalSetFqToLogBar(_fq);
    } else {
        emit signalSetFqToLogBar(_fq);
    }
}

void CSpectrumTitleBar::slotCatError(int) {}

// Keys the transmitter, moving the VFO so that the transmitted audio lands on the configured
// optimal tone. The frequency moves before PTT goes on and returns after PTT goes off, so both
// moves are requested outside the transmission.
void CSpectrumTitleBar::SetPTT(QObject *, bool State, double TxAudioFQ)
{
    const int iVfo = currentVfo();
    auto emitOnVfo = [this](int iOnVfo, uint uiFq) {
        if (iOnVfo == 1)
            emit signalOnFqChanged_A(uiFq);
        else if (iOnVfo == 2)
            emit signalOnFqChanged_B(uiFq);
    };
    if (State) {
        // The shift is taken from the panel's frequency at this moment and
        // that frequency is what the end of the transmission puts back, so
        // repeated transmissions cannot drift. Without a known frequency, or
        // with a result that is no frequency, nothing moves.
        m_uiShiftedFrom = 0;
        CMainServices *pServices = CMainServices::instance();
        if (iVfo != 0 && pServices && pServices->shiftTxEnabled() && TxAudioFQ != pServices->shiftTxOptimalAudioFq()) {
            // Example: with audio at 800 Hz, an optimum of 1500 and the VFO at 14074000, d is
            // -700. The VFO goes to 14073300, where 1500 Hz of audio again gives 14074800. In mode
            // 1 or 5 the sign is reversed and it goes to 14074700.
            const qint64 d = std::llround(TxAudioFQ - pServices->shiftTxOptimalAudioFq());
            // Signed 64-bit values let a result below zero or above UINT_MAX show up in the check
            // below instead of wrapping round.
            const qint64 iFrom = getVfoFq(iVfo);
            const bool bSubtract = m_iCatMode == 1 || m_iCatMode == 5;
            const qint64 iTo = bSubtract ? iFrom - d : iFrom + d;
            if (iFrom > 0 && iTo > 0 && iTo <= qint64(UINT_MAX)) {
                emitOnVfo(iVfo, uint(iTo));
                m_uiShiftedFrom = uint(iFrom);
                // The VFO is stored with the frequency, so the return goes to the one that was
                // moved even if another is selected meanwhile.
                m_iShiftedVfo = iVfo;
            }
        }
        emit signalSetPttOn();
    } else {
        emit signalSetPttOff();
        // A nonzero value doubles as the mark that a shift is pending. Clearing it after use means
        // a second PTT off does not set the frequency again.
        if (m_uiShiftedFrom != 0) {
            emitOnVfo(m_iShiftedVfo, m_uiShiftedFrom);
            m_uiShiftedFrom = 0;
        }
    }
}

void CSpectrumTitleBar::slotTXSetDtrState(QObject *, bool bState)
{
    emit signalSetDtrState(bState);
}

// Drops the pointer without deleting the panel. From then on the null tests in the other methods
// select the behaviour without a panel.
void CSpectrumTitleBar::slotCatBarClosed()
{
    m_pCatPanel = nullptr;
}

void CSpectrumTitleBar::slotCatBarFqChanged(uint uiFq, int vfo)
{
    if (m_pCatPanel) {
        if (vfo == 1)
            emit signalOnFqChanged_A(uiFq);
        else if (vfo == 2)
            emit signalOnFqChanged_B(uiFq);
    }
    // Stored even when no panel is attached, since getVfoFq then has only this value to return.
    m_uiVfoFq = uiFq;
}

void CSpectrumTitleBar::slotRXGetCatSettings(CRxView *)
{
    emit signalRXGetCatSettings();
}

void CSpectrumTitleBar::slotRXSetCatSettings(CCatSettings &) {}

void CSpectrumTitleBar::slotSWSetCatSettings(CCatSettings &settings)
{
    emit signalRXSetCatSettings(nullptr, settings);
}

void CSpectrumTitleBar::slotVfoIndexChanged(QObject *, int) {}

void CSpectrumTitleBar::slotVFOchanged(int) {}

void CSpectrumTitleBar::slotShowCatBar()
{
    if (m_pCatPanel) {
        m_pCatPanel->catPanelWidget()->show();
        m_pCatPanel->catPanelWidget()->setVisible(true);
    }
}

void CSpectrumTitleBar::setCatModeCode(int iCode)
{
    m_iCatMode = iCode;
    refreshModeButtons();
}

// Derives the whole mode display from m_iCatMode and announces the mode, even if the code has not
// changed. The signals go out before the six buttons in the table are updated, so a directly
// connected slot still finds their old checks. Code 10, for example, reports USB and checks
// indexes 1 and 5, the latter with the data icon.
void CSpectrumTitleBar::refreshModeButtons()
{
    const bool bLower = isLowerSide(m_iCatMode);
    const QString stSide = bLower ? QStringLiteral("LSB") : QStringLiteral("USB");
    m_btnMode[0]->setChecked(bLower);
    m_btnMode[0]->setIcon(bLower ? m_icoState[3] : m_icoState[4]);
    emit signalSWModeChanged(uint(m_iCatMode), stSide);
    emit signalOnModeChanged(uint(m_iCatMode), stSide);
    emit signalCatSubModeChanged(this, bLower ? CAT_SUBMODE_LSB : CAT_SUBMODE_USB);
    for (const SModeButtonRow &row : kModeButtonRows) {
        bool bChecked = false;
        for (int iCode : row.aiCodes)
            bChecked = bChecked || (iCode >= 0 && iCode == m_iCatMode);
        QToolButton *pButton = m_btnMode[row.iButton];
        pButton->setChecked(bChecked);
        pButton->setIcon(bChecked ? (row.bDataIcon ? m_icoState[5] : m_icoState[3]) : m_icoState[4]);
    }
}

void CSpectrumTitleBar::slotCatMode1(bool)
{
    refreshModeButtons();
    setCatModeCode(1);
}

void CSpectrumTitleBar::slotCatMode2(bool)
{
    setCatModeCode(0);
}

void CSpectrumTitleBar::slotCatMode3(bool)
{
    // Repeated clicks alternate between 2 and 11; from any other code the first click gives 2.
    // Both codes are in the row of index 2, so that button stays checked while the side indicator
    // changes.
    setCatModeCode(m_iCatMode == 2 ? 11 : 2);
}

void CSpectrumTitleBar::slotCatMode4(bool)
{
    setCatModeCode(3);
}

void CSpectrumTitleBar::slotCatMode5(bool)
{
    setCatModeCode(4);
}

void CSpectrumTitleBar::slotCatMode6(bool)
{
    refreshModeButtons();
    // Alternates between 9, which counts as lower side, and 10, which counts as upper; any other
    // code leads to 9.
    setCatModeCode(m_iCatMode == 9 ? 10 : 9);
}

void CSpectrumTitleBar::slotCatMode7(bool)
{
    // Clicks cycle through 5, 6, 24 and back to 5, which is also the entry point from any other
    // code. All three are in the row of index 6, so its button stays checked.
    int iNext = 5;
    if (m_iCatMode == 5)
        iNext = 6;
    else if (m_iCatMode == 6)
        iNext = 24;
    setCatModeCode(iNext);
}

void CSpectrumTitleBar::slotCatCmdClicked(QString stButtonName)
{
    // The command index is taken from the button's name, which must have exactly one underscore:
    // "x_3" sends the fourth entry of m_listCatCommands, while "x_y_3" is ignored. bOk is needed
    // because toInt returns 0 on failure, which would otherwise select the first entry.
    const QStringList parts = stButtonName.split(QLatin1Char('_'));
    if (parts.size() != 2)
        return;
    bool bOk = false;
    const int n = parts.at(1).toInt(&bOk, 10);
    if (bOk && n >= 0 && n < m_listCatCommands.size())
        emit signalSendCatCommand(m_listCatCommands.at(n).stCommand, true);
}

void CSpectrumTitleBar::slotCatSendCatCommand(QString stCommand, bool bHex)
{
    emit signalSendCatCommand(stCommand, bHex);
}

void CSpectrumTitleBar::slotMinimize()
{
    m_bMinimized = !m_bMinimized;
    if (auto *pDock = qobject_cast<QDockWidget *>(parentWidget())) {
        // Installing the bar only when it is not yet in place makes repeated calls harmless.
        if (pDock->titleBarWidget() != this)
            pDock->setTitleBarWidget(this);
        m_pTitle->setText(pDock->windowTitle());
    }
    if (m_bMinimized) {
        // The page must be noted before switching to the title, or expanding could not return to
        // it.
        m_iLastPage = m_pStack->currentIndex();
        m_pStack->setCurrentIndex(0);
    } else {
        if (m_iLastPage == 0)
            m_iLastPage = 1;
        // A stack with too few pages falls back to the title: with only page 0 present, a
        // remembered 1 is out of range and 0 is shown.
        m_pStack->setCurrentIndex(m_iLastPage < m_pStack->count() ? m_iLastPage : 0);
    }
    m_btnMinimize->setIcon(m_bMinimized ? m_icoNavigateRight : m_icoNavigateLeft);
    m_btnMinimize->setToolTip(m_bMinimized ? tr("Exapnd") : tr("Colapse"));
    updateLayout();
}

void CSpectrumTitleBar::updateDockButton()
{
    m_btnFloat->setToolTip(m_bDockingDisabled ? tr("Allow dock") : tr("Disable dock"));
    m_btnFloat->setIcon(m_bDockingDisabled ? m_icoFloat : m_icoDock);
}

void CSpectrumTitleBar::slotFloating()
{
    // The signal carries no argument, so the flag is changed before it is sent.
    m_bDockingDisabled = !m_bDockingDisabled;
    updateDockButton();
    emit signalAllowDocking();
}

void CSpectrumTitleBar::slotCloseDocWidget()
{
    if (auto *pDock = qobject_cast<SpectrumWidgetDock *>(parentWidget())) {
        // The owner's receive views are closed before the dock. The owner is tested apart from the
        // dock because it may be null or of another type.
        if (auto *pSpectrum = qobject_cast<SpectrumWidget *>(m_pOwner))
            pSpectrum->closeRxViews();
        pDock->close();
    } else if (parentWidget() && parentWidget()->inherits("CCatWidgetDock")) {
        // The CAT dock lives above this library; its type is checked by name.
        parentWidget()->close();
    }
}
