/*
 * Shows the two VFO frequencies on LCDs above a grid of band buttons and keeps both in step with
 * the radio and the user. Frequencies are held in Hz, while band lookups take kHz. A band click, a
 * radio report, a cluster spot or a wheel turn first updates a stored VFO value, then
 * selectBandForFrequency() moves the current band, and last the buttons and LCDs are redrawn and
 * the change is signalled. The current band is an index shared by the band list, the button list
 * and the button group ids, so the buttons must be rebuilt whenever the list changes.
 */
#include "cathost/bandswidget.h"

#include "app/hub/mainservices.h"
#include "app/hub/managerslotsignal.h"
#include "cathost/vfodigits.h"
#include "cluster/kovdxdata.h"
#include "config/generalsettings.h"
#include "contest/globalsettings.h"

#include <QButtonGroup>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLCDNumber>
#include <QLabel>
#include <QMouseEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>

namespace {

const QString kMarkedLabel = QStringLiteral(" color: rgb(255, 0, 0); font: 75 12pt \"MS Shell Dlg 2\"; ");
// A band row with this recId cannot be selected: slotBand() ignores clicks on it.
constexpr quint32 kPlaceholderRow = quint32(-1);

// The search starts at the parent, not at the object itself, and gives null when no ancestor is a
// scroll area.
QScrollArea *enclosingScrollArea(QObject *pObject)
{
    for (QObject *p = pObject ? pObject->parent() : nullptr; p; p = p->parent())
        if (auto *pArea = qobject_cast<QScrollArea *>(p))
            return pArea;
    return nullptr;
}

QLCDNumber *makeLcd(const char *pszName, QWidget *pParent)
{
    auto *pLcd = new QLCDNumber(VfoDigits::kCells, pParent);
    pLcd->setObjectName(QString::fromLatin1(pszName));
    // The decimal point takes a digit position of its own. hitTestLcdDigit() passes this setting
    // on, so the display and the hit test agree.
    pLcd->setSmallDecimalPoint(false);
    pLcd->setSegmentStyle(QLCDNumber::Flat);
    pLcd->setFrameShape(QFrame::Box);
    pLcd->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Minimum);
    pLcd->display(1234567890);
    return pLcd;
}

} // namespace

CBandsWidget::CBandsWidget(CManagerSlotSignal &hub, QWidget *pParent) : QWidget(pParent), m_hub(hub)
{
    // Lets the type travel by name through queued signal connections.
    qRegisterMetaType<CURRENT_VFO>("CURRENT_VFO");
    setObjectName(QStringLiteral("CATWidget"));
    resize(418, 155);
    setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Preferred);
    setLocale(QLocale(QLocale::English, QLocale::UnitedStates));

    auto *pOuter = new QVBoxLayout(this);
    pOuter->setObjectName(QStringLiteral("verticalLayout_2"));
    auto *pInner = new QVBoxLayout;
    pInner->setObjectName(QStringLiteral("verticalLayout"));
    pInner->setSpacing(2);
    pInner->setContentsMargins(0, pInner->contentsMargins().top(), pInner->contentsMargins().right(),
                               pInner->contentsMargins().bottom());
    auto vfoRow = [&](const char *pszLayout, QLabel *&pLabel, const char *pszLabel, QLCDNumber *&pLcd,
                      const char *pszLcd) {
        auto *pRow = new QHBoxLayout;
        // oneColumnWidth() finds the two rows by this object name, so a rename has to be made in
        // both places.
        pRow->setObjectName(QString::fromLatin1(pszLayout));
        pRow->addStretch();
        pLabel = new QLabel(this);
        pLabel->setObjectName(QString::fromLatin1(pszLabel));
        pLabel->setAlignment(Qt::AlignCenter);
        pRow->addWidget(pLabel);
        pLcd = makeLcd(pszLcd, this);
        pRow->addWidget(pLcd);
        pRow->addStretch();
        pInner->addLayout(pRow);
    };
    vfoRow("horizontalLayout_VFO_A", m_pLabelA, "label_VFO_A", m_pLcdA, "lcdNumber_VFO_A");
    vfoRow("horizontalLayout_VFO_B", m_pLabelB, "label_VFO_B", m_pLcdB, "lcdNumber_VFO_B");
    m_pLabelB->setStyleSheet(QStringLiteral("color: rgb(255, 0, 0);\nfont: 75 12pt \"MS Shell Dlg 2\";"));
    m_pBandsLayout = new QGridLayout;
    m_pBandsLayout->setObjectName(QStringLiteral("bandsLayout"));
    m_pBandsLayout->setContentsMargins(4, 4, 4, 4);
    pInner->addLayout(m_pBandsLayout);
    pOuter->addLayout(pInner);
    // Takes up the spare height, so the rows stay at the top of a tall panel.
    pOuter->addItem(new QSpacerItem(20, 0, QSizePolicy::Minimum, QSizePolicy::Expanding));
    retranslate();

    // Has to run before the first button layout, which subtracts the scroll bar allowance set
    // here.
    watchScrollArea();
    m_pLcdA->installEventFilter(this);
    m_pLcdB->installEventFilter(this);
    // The hub takes whole Hz, so the conversion drops any fraction. Naming the hub as context ends
    // the connection when either object goes away.
    connect(this, &CBandsWidget::signalCatBarbandChanged, &m_hub,
            [this](QObject *pSender, double dFq) { m_hub.slotSSCatBarbandChanged(pSender, uint(dFq)); });
    m_pGroup = new QButtonGroup(this);
    m_pGroup->setObjectName(QStringLiteral("Cat_BandsActions"));
    // The order matters: the buttons are created from the list just loaded.
    reloadBandList();
    layoutBandButtons();
    connect(&m_hub, &CManagerSlotSignal::signalSSUpdateBandList, this, &CBandsWidget::slotSSUpdateBandList);
    if (globalSettings)
        connect(globalSettings, &CGlobalSettings::signalGlobalModeChanged, this, &CBandsWidget::slotGlobalModeChanged);
    // Both VFOs start on the 20m default. Band defaults are in kHz, so 14200 becomes 14,200,000
    // Hz. Without a usable 20m row the earlier values stay.
    for (const BandRecord &band : qAsConst(m_lBands)) {
        if (band.bandName == QLatin1String("20m") && band.defFq * 1000.0 > 0) {
            m_dVfoA = m_dVfoB = band.defFq * 1000.0;
            break;
        }
    }
    updateLcds();
}

// closeEvent() sends the same signal, so a widget that is closed and then deleted sends it twice;
// receivers have to accept that.
CBandsWidget::~CBandsWidget()
{
    emit signalCatBarClose();
}

void CBandsWidget::retranslate()
{
    setWindowTitle(tr("Form"));
    m_pLabelA->setText(tr("A"));
    m_pLabelB->setText(tr("B"));
}

// Runs once, from the constructor, so the range connection exists only if the widget was created
// inside a scroll area.
void CBandsWidget::watchScrollArea()
{
    QScrollArea *pArea = enclosingScrollArea(this);
    if (!pArea)
        return;
    connect(pArea->horizontalScrollBar(), &QScrollBar::rangeChanged, this, &CBandsWidget::rangeChanged);
    m_iScrollAllowance = pArea->verticalScrollBar()->width() + 4;
}

// Keeps only the rows whose mode is "ALL". Indexes into the list change meaning afterwards, so the
// buttons have to be laid out again.
void CBandsWidget::reloadBandList()
{
    m_lBands.clear();
    for (const BandRecord &band : qAsConst(activeBandsList))
        if (band.modeName == QLatin1String("ALL"))
            m_lBands.append(band);
}

// The wider of one button with its grid margins and the VFO rows, plus the margins of the
// surrounding layouts. It relies on m_iButtonWidth, which layoutBandButtons() sets.
int CBandsWidget::oneColumnWidth() const
{
    const QMargins grid = m_pBandsLayout->contentsMargins();
    int iWidest = grid.left() + grid.right() + m_iButtonWidth;
    for (const char *pszRow : {"horizontalLayout_VFO_A", "horizontalLayout_VFO_B"})
        if (const auto *pRow = findChild<QLayout *>(QLatin1String(pszRow)))
            iWidest = std::max(iWidest, pRow->minimumSize().width());
    // The margins of the layouts around the rows and the grid.
    for (QObject *p = m_pBandsLayout->parent(); p && p != this; p = p->parent())
        if (const auto *pLayout = qobject_cast<QLayout *>(p))
            iWidest += pLayout->contentsMargins().left() + pLayout->contentsMargins().right();
    return iWidest;
}

// Works out how many columns fit and rebuilds the buttons only if that number changed. It can thus
// be called on every resize at little cost.
void CBandsWidget::layoutBandButtons()
{
    int iMargins = 0;
    for (QObject *p = m_pBandsLayout->parent(); p && p->objectName() != objectName(); p = p->parent())
        if (auto *pLayout = qobject_cast<QLayout *>(p))
            iMargins += pLayout->contentsMargins().left() + pLayout->contentsMargins().right();
    int iAvailable = width() - m_iScrollAllowance - iMargins;
    if (QScrollArea *pArea = enclosingScrollArea(this)) {
        if (pArea->verticalScrollBar()->isVisible())
            m_iScrollAllowance = pArea->verticalScrollBar()->width() + 4;
        // Takes the larger of the widget's own width and the room in the scroll area, so the grid
        // can widen when the area does.
        iAvailable = qMax(iAvailable, pArea->width() - m_iScrollAllowance);
    }
    if (iAvailable == m_iAvailableWidth)
        return;
    m_iAvailableWidth = iAvailable;
    m_iButtonWidth = fontMetrics().horizontalAdvance(QStringLiteral("XXXXX")) + 32;
    const QMargins m = m_pBandsLayout->contentsMargins();
    // The width one column needs. With 400 pixels available and a cell of 90, 400 / 90 gives 4
    // columns.
    const int iCell =
        m.left() + m.right() + m_pBandsLayout->horizontalSpacing() + m_pBandsLayout->margin() + m_iButtonWidth;
    // A panel narrower than one button still shows its buttons, one a row.
    const int iColumns = qMax(1, iAvailable / qMax(1, iCell));
    // An unchanged column count keeps the old buttons even if the bands differ, which is why
    // slotSSUpdateBandList() clears m_iColumns first.
    if (iColumns == m_iColumns)
        return;
    m_iColumns = iColumns;

    // Paired with the connect after the loop, so one click calls slotBand() once however often the
    // grid is rebuilt.
    disconnect(m_pGroup, &QButtonGroup::idClicked, this, &CBandsWidget::slotBand);
    for (QToolButton *pButton : qAsConst(m_lButtons)) {
        m_pGroup->removeButton(pButton);
        m_pBandsLayout->removeWidget(pButton);
        // Destroyed at once, not later, so no pointer to a button may be kept across a new layout.
        delete pButton;
    }
    m_lButtons.clear();
    for (int i = 0; i < m_lBands.size(); ++i) {
        auto *pButton = new QToolButton(this);
        pButton->setObjectName(QStringLiteral("m_btn") + m_lBands[i].bandName);
        pButton->setText(m_lBands[i].bandName);
        pButton->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Minimum);
        pButton->setMinimumSize(m_iButtonWidth, 24);
        pButton->setMaximumSize(1700, 16777215);
        pButton->setLocale(QLocale(QLocale::English, QLocale::UnitedStates));
        pButton->setIconSize(QSize(16, 16));
        pButton->setCheckable(true);
        pButton->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        // Fills row by row: with 4 columns, button 5 lands in row 1, column 1.
        m_pBandsLayout->addWidget(pButton, i / m_iColumns, i % m_iColumns);
        // The group id is the band index, which is what slotBand() receives.
        m_pGroup->addButton(pButton, i);
        m_lButtons.append(pButton);
    }
    connect(m_pGroup, &QButtonGroup::idClicked, this, &CBandsWidget::slotBand);
    // A shorter list can leave the current band beyond its end; 20m is then chosen. The index is
    // also set directly, since slotBand() changes it only through the frequency lookup.
    if (m_iCurrentBand >= m_lBands.size() && !m_lBands.isEmpty()) {
        for (int i = 0; i < m_lBands.size(); ++i) {
            if (m_lBands[i].bandName == QLatin1String("20m")) {
                slotBand(i);
                m_iCurrentBand = i;
                break;
            }
        }
    }
}

void CBandsWidget::updateBandButtons()
{
    for (int i = 0; i < m_lButtons.size(); ++i) {
        const bool bCurrent = i == m_iCurrentBand;
        m_lButtons[i]->setIcon(bCurrent ? QIcon(QStringLiteral(":/res/16x16/bullet_square_green.png")) : QIcon());
        // In an exclusive group the checked button cannot be unchecked directly; it gives way when
        // the new one is checked. setChecked() does not emit idClicked, so this does not lead back
        // into slotBand().
        m_lButtons[i]->setChecked(bCurrent);
    }
}

// Expects kHz. The buttons follow the current VFO only, so a frequency for the other one changes
// nothing. Signals go out only when the band really changes.
bool CBandsWidget::selectBandForFrequency(double dKHz, CURRENT_VFO vfo)
{
    if (vfo != m_iCurrentVfo)
        return true;
    BandRecord row;
    if (!findBandByFrequency(dKHz, row, true))
        return true;
    const int iIndex = indexOfBand(row.recId);
    if (iIndex != -1 && iIndex != m_iCurrentBand) {
        // Stored before the signals, so a receiver that asks back sees the new band.
        m_iCurrentBand = iIndex;
        emit signalCatBarBandChanged(uint(iIndex));
        if (m_iCurrentVfo == 1 || m_iCurrentVfo == 2)
            emit signalCatBarbandChanged(this, currentVfoFq());
    }
    return true;
}

// A band found by frequency need not be in this widget's list; -1 then leaves the selection alone.
int CBandsWidget::indexOfBand(quint32 uRecId) const
{
    for (int i = 0; i < m_lBands.size(); ++i)
        if (m_lBands[i].recId == uRecId)
            return i;
    return -1;
}

void CBandsWidget::refreshVfo()
{
    updateBandButtons();
    updateLcds();
    emit signalCatBarFqChanged(uint(m_iCurrentVfo == 1 ? m_dVfoA : m_dVfoB), m_iCurrentVfo);
}

void CBandsWidget::updateLcds()
{
    m_pLcdA->display(VfoDigits::lcdText(m_dVfoA));
    m_pLcdB->display(VfoDigits::lcdText(m_dVfoB));
}

void CBandsWidget::setVfoFq(double dHz, CURRENT_VFO vfo)
{
    // A report outside the range is not taken; the VFO keeps its frequency.
    if (VfoDigits::inRange(dHz))
        vfoRef(vfo) = dHz;
    // Reads the stored value back instead of using dHz, so a refused report selects the band of
    // the frequency that was kept.
    selectBandForFrequency(vfoFq(vfo) / 1000, vfo);
    updateBandButtons();
    updateLcds();
    // Reports the current VFO, even when the other one was just set.
    emit signalCatBarFqChanged(uint(currentVfoFq()), m_iCurrentVfo);
    // Drawn again because a directly connected receiver may have changed a frequency during the
    // signal.
    updateLcds();
}

void CBandsWidget::setCurrentVfo(int iVfo)
{
    m_pLabelA->setStyleSheet(QString());
    m_pLabelB->setStyleSheet(QString());
    const CURRENT_VFO old = m_iCurrentVfo;
    if (iVfo == 1)
        m_pLabelA->setStyleSheet(kMarkedLabel);
    else if (iVfo == 2)
        m_pLabelB->setStyleSheet(kMarkedLabel);
    // 1 is A and 2 is B; any other number means that no VFO is current. This must be set before
    // the band lookup below, which ignores a VFO that is not current.
    m_iCurrentVfo = iVfo == 1 || iVfo == 2 ? iVfo : 0;
    if (m_iCurrentVfo != old) {
        selectBandForFrequency(m_iCurrentVfo ? currentVfoFq() / 1000 : 0, m_iCurrentVfo);
        refreshVfo();
    }
}

void CBandsWidget::slotBand(int iBand)
{
    if (iBand < 0 || iBand >= m_lButtons.size() || m_lBands[iBand].recId == kPlaceholderRow)
        return;
    // Remembers where the band being left was tuned. Without a band plan value, clicking the
    // current band reads this entry straight back and so keeps the frequency.
    m_mapRemembered[m_iCurrentBand] = m_iCurrentVfo == 1 ? m_dVfoA : m_dVfoB;
    double dTarget = 0;
    const CMainServices *pMain = CMainServices::instance();
    const bool bContest = pMain && pMain->isContestRunning();
    // The band plan for the current mode has first say, except during a contest. It is in kHz, and
    // 0 means no value, so the remembered or default frequency below is used.
    if (!bContest && globalSettings) {
        const int iKHz = globalSettings->bandPlanValue(m_lBands[iBand].bandName, globalSettings->currentMode());
        dTarget = iKHz * 1000.0;
    }
    if (dTarget == 0)
        dTarget = m_mapRemembered.value(iBand, m_lBands[iBand].defFq * 1000.0);
    if (VfoDigits::inRange(dTarget))
        vfoRef(m_iCurrentVfo) = dTarget;
    selectBandForFrequency(dTarget / 1000, m_iCurrentVfo);
    refreshVfo();
    // Sent for every accepted click, even on the current band. When the band changed,
    // selectBandForFrequency() has already sent it once, so receivers can see it twice.
    emit signalCatBarBandChanged(uint(iBand));
}

void CBandsWidget::slotGlobalModeChanged()
{
    const CMainServices *pMain = CMainServices::instance();
    // Choosing the same band again lets slotBand() take the band plan value for the new mode.
    if (pMain && pMain->generalSettings().m_setFqOnModeChange)
        slotBand(m_iCurrentBand);
}

void CBandsWidget::slotSSUpdateBandList(QObject *)
{
    reloadBandList();
    // Both cached values are cleared so that layoutBandButtons() does not stop early; a computed
    // column count is at least 1 and never equals 0.
    m_iAvailableWidth = 0;
    m_iColumns = 0;
    layoutBandButtons();
}

void CBandsWidget::rangeChanged(int, int iMax)
{
    // The maximum is how far the content overflows sideways. Less than a button's width is
    // ignored, as it would not free a column.
    if (iMax >= m_iButtonWidth) {
        layoutBandButtons();
        updateBandButtons();
    }
}

void CBandsWidget::slotFqDxChangedCAT(CKovDxData &dxData)
{
    // The spot's frequency is in kHz: 14025 becomes 14,025,000 Hz. It is stored only when a VFO is
    // current.
    const double dHz = dxData.m_iFq * 1000.0;
    if ((m_iCurrentVfo == 1 || m_iCurrentVfo == 2) && VfoDigits::inRange(dHz))
        vfoRef(m_iCurrentVfo) = dHz;
    selectBandForFrequency(dxData.m_iFq, m_iCurrentVfo);
    updateBandButtons();
    updateLcds();
    emit signalCatBarFqChanged(uint(m_iCurrentVfo == 1 ? m_dVfoA : m_dVfoB), m_iCurrentVfo);
}

void CBandsWidget::onWheelEvent(QWheelEvent *pEvent)
{
    double dStep = 0;
    if (const CMainServices *pMain = CMainServices::instance()) {
        const SGeneralSettings &s = pMain->generalSettings();
        dStep = (pEvent->modifiers() & Qt::ControlModifier) ? s.m_dWaterfallMouseCtrlWhellStep
                                                            : s.m_dWaterfallMouseWhellStep;
    } else {
        dStep = (pEvent->modifiers() & Qt::ControlModifier) ? 100 : 10;
    }
    double dNew = 0;
    if (m_iCurrentVfo == 1 || m_iCurrentVfo == 2) {
        // Only the wheel's direction counts, not how far it turned. Ctrl selects the other step
        // size, 100 in place of 10 when the settings are not available.
        VfoDigits::step(vfoRef(m_iCurrentVfo), pEvent->angleDelta().y() < 0 ? -dStep : dStep);
        dNew = currentVfoFq();
    }
    selectBandForFrequency(dNew / 1000, m_iCurrentVfo);
    updateBandButtons();
    updateLcds();
    emit signalCatBarFqChanged(uint(m_iCurrentVfo == 1 ? m_dVfoA : m_dVfoB), m_iCurrentVfo);
}

bool CBandsWidget::eventFilter(QObject *pWatched, QEvent *pEvent)
{
    auto *pLcd = qobject_cast<QLCDNumber *>(pWatched);
    if (pLcd != m_pLcdA && pLcd != m_pLcdB)
        return QWidget::eventFilter(pWatched, pEvent);
    switch (pEvent->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseMove:
        hitTestLcdDigit(pLcd, static_cast<QMouseEvent *>(pEvent)->pos());
        return true;
    case QEvent::Enter:
        // Without tracking, move events arrive only while a button is held. The hit test follows
        // at once because no move has been seen yet.
        pLcd->setMouseTracking(true);
        hitTestLcdDigit(pLcd, pLcd->mapFromGlobal(QCursor::pos()));
        return true;
    case QEvent::Leave:
        pLcd->setMouseTracking(false);
        // -1 means no digit is under the mouse, and tuneHoveredDigit() then does nothing.
        m_iHoveredDigit = -1;
        return true;
    default:
        return QWidget::eventFilter(pWatched, pEvent);
    }
}

void CBandsWidget::hitTestLcdDigit(QLCDNumber *pLcd, const QPoint &pt)
{
    const int iCell =
        VfoDigits::cellAt(pLcd->width(), pLcd->height(), pLcd->digitCount(), pLcd->smallDecimalPoint(), pt.x());
    // One number holds both display and cell: cell 3 is 3 on A and 103 on B. tuneHoveredDigit()
    // and wheelEvent() take it apart again, so the offset must match there.
    m_iHoveredDigit = pLcd == m_pLcdA ? iCell : 100 + iCell;
}

void CBandsWidget::tuneHoveredDigit(int iDelta)
{
    if (m_iHoveredDigit < 0)
        return;
    const CURRENT_VFO vfo = m_iHoveredDigit > 99 ? 2 : 1;
    vfoRef(vfo) = VfoDigits::tuneCell(vfoFq(vfo), m_iHoveredDigit % 100, iDelta);
}

void CBandsWidget::wheelEvent(QWheelEvent *pEvent)
{
    tuneHoveredDigit(pEvent->angleDelta().y());
    const CURRENT_VFO vfo = m_iHoveredDigit > 99 ? 2 : 1;
    // The band buttons follow the current VFO, so turning a digit of the other one only redraws
    // the LCDs and signals that VFO's value.
    if (vfo == m_iCurrentVfo) {
        selectBandForFrequency(vfoFq(vfo) / 1000, vfo);
        refreshVfo();
    } else {
        updateLcds();
        emit signalCatBarFqChanged(uint(vfoFq(vfo)), vfo);
    }
    QWidget::wheelEvent(pEvent);
}

void CBandsWidget::resizeEvent(QResizeEvent *pEvent)
{
    QWidget::resizeEvent(pEvent);
    layoutBandButtons();
    // Freshly built buttons carry neither icon nor check mark, so the current band has to be
    // marked again.
    updateBandButtons();
}

void CBandsWidget::closeEvent(QCloseEvent *pEvent)
{
    emit signalCatBarClose();
    QWidget::closeEvent(pEvent);
}

void CBandsWidget::changeEvent(QEvent *pEvent)
{
    if (pEvent->type() == QEvent::LanguageChange)
        retranslate();
    QWidget::changeEvent(pEvent);
}
