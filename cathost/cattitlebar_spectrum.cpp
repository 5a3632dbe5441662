// The CAT bar's links: the CAT panel it finds through the main window, and
// its role as the title bar of a spectrum window (the spectrum panel with
// the bound CAT, the VFO choice, audio or RF display and the sound device).

#include "app/hub/mainservices.h"
#include "app/hub/managerslotsignal.h"
#include "cathost/bandswidget.h"
#include "cathost/cattitlebar.h"
#include "spectrum/spectrumhost.h"
#include "spectrum/spectrumwidget.h"

#include <QComboBox>
#include <QDockWidget>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QSpacerItem>
#include <QStackedWidget>
#include <QToolButton>
#include <QWheelEvent>

namespace {

// Goes with the CAT box, which buildSpectrumPanel() creates disabled: it shows the bound CAT, so
// no drop-down arrow is drawn beside the name.
const char kCatListSheet[] =
    "QComboBox::drop-down {border-width: 0px;} QComboBox::down-arrow {image: url(noimg); border-width: 0px;}";

// Follows parentWidget() to the very end, past window borders where QWidget::window() would stop,
// so a bar in a floating dock still reaches the main window that owns the dock. A null argument
// gives null.
QWidget *topAncestor(QWidget *pWidget)
{
    while (pWidget && pWidget->parentWidget())
        pWidget = pWidget->parentWidget();
    return pWidget;
}

} // namespace

// Expects m_pSpectrum to be set already, since the last connect uses it as the receiver. The
// closing slotCatError() call puts the finished panel into the "CAT off" state.
void CCatTitleBar::buildSpectrumPanel()
{
    m_pSpectrumPanel = new QWidget(this);
    m_pSpectrumPanel->setObjectName(QStringLiteral("spectrumPanel"));
    auto *pGrid = new QGridLayout(m_pSpectrumPanel);
    pGrid->setContentsMargins(1, 1, 1, 1);
    pGrid->setSpacing(2);
    pGrid->setColumnMinimumWidth(0, 97);
    pGrid->setColumnMinimumWidth(1, 97);

    auto *pKiwi = new QToolButton(m_pSpectrumPanel);
    pKiwi->setObjectName(QStringLiteral("btnKiwi"));
    pKiwi->setIcon(QIcon(QStringLiteral(":/res/kiwi.png")));
    pKiwi->setIconSize(QSize(32, 32));
    pKiwi->setToolTip(tr("Show/Hide KiwiSDR waterfall"));
    pKiwi->setMinimumSize(80, 22);
    m_pBtnAudio = new QToolButton(m_pSpectrumPanel);
    m_pBtnAudio->setObjectName(QStringLiteral("btnAudio"));
    m_pBtnAudio->setCheckable(true);
    m_pBtnAudio->setText(tr("Audio"));
    m_pBtnAudio->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    // A 24-pixel state picture: with 32 pixels its caption did not fit the
    // bar's 180 pixels beside the KiwiSDR button.
    m_pBtnAudio->setIconSize(QSize(24, 24));
    m_pBtnAudio->setToolTip(tr("Display Audio frequency instead of RF"));
    m_pBtnAudio->setMinimumSize(80, 22);
    pGrid->addWidget(pKiwi, 0, 0);
    pGrid->addWidget(m_pBtnAudio, 0, 1);
    pGrid->addItem(new QSpacerItem(20, 1), 1, 0);

    // Created without a parent because QScrollArea::setWidget() below takes ownership of it.
    auto *pInner = new QWidget;
    auto *pInnerGrid = new QGridLayout(pInner);
    pInnerGrid->setContentsMargins(1, 1, 1, 1);
    m_pCmbCat = new QComboBox(pInner);
    m_pCmbCat->setObjectName(QStringLiteral("cmbBindCat"));
    // Disabling stops the user only. A setCurrentIndex() from code, as in bindCatPanel(), still
    // emits currentIndexChanged.
    m_pCmbCat->setEnabled(false);
    m_pCmbCat->setStyleSheet(QLatin1String(kCatListSheet));
    m_pCmbCat->addItems(s_mapCatsInUse.keys());
    m_pCmbVfo = new QComboBox(pInner);
    m_pCmbVfo->setObjectName(QStringLiteral("cmbVfo"));
    m_pCmbVfo->addItems({tr("VFO-A"), tr("VFO-B")});
    auto *pSound = new QPushButton(QIcon(QStringLiteral(":/res/32x32/gears.png")), tr(" Sound device "), pInner);
    pSound->setObjectName(QStringLiteral("btnSoundDevice"));
    pInnerGrid->addWidget(new QLabel(tr("CAT"), pInner), 0, 0);
    pInnerGrid->addWidget(m_pCmbCat, 0, 1);
    pInnerGrid->addWidget(new QLabel(tr("VFO"), pInner), 1, 0);
    pInnerGrid->addWidget(m_pCmbVfo, 1, 1);
    // Across both columns: under the combo boxes alone its caption was cut
    // by the bar's width.
    pInnerGrid->addWidget(pSound, 2, 0, 1, 2);
    auto *pArea = new QScrollArea(m_pSpectrumPanel);
    pArea->setWidgetResizable(false);
    pArea->setWidget(pInner);
    // The area does not resize its content, so the inner widget must take its own size once the
    // rows are in. The minimum height adds the frame at top and bottom: a hint of 90 with a frame
    // of 1 gives 92, enough to show the three rows without cutting them.
    pInner->adjustSize();
    pArea->setMinimumHeight(pInner->sizeHint().height() + 2 * pArea->frameWidth());
    pGrid->addWidget(pArea, 2, 0, 1, 2);

    // Connected only after the boxes are filled. The first item added to an empty box moves its
    // index from -1 to 0, which would otherwise already run slotComboBindCatChanged() and
    // slotVFOchanged() during construction.
    connect(pKiwi, &QToolButton::clicked, this, &CCatTitleBar::slotShowHideKiwi);
    connect(m_pBtnAudio, &QToolButton::clicked, this, &CCatTitleBar::slotZeroBeat);
    connect(m_pCmbCat, qOverload<int>(&QComboBox::currentIndexChanged), this, &CCatTitleBar::slotComboBindCatChanged);
    connect(m_pCmbVfo, qOverload<int>(&QComboBox::currentIndexChanged), this, &CCatTitleBar::slotVFOchanged);
    connect(pSound, &QPushButton::clicked, this, &CCatTitleBar::slotSpectrunSettings);
    connect(this, &CSpectrumTitleBar::signalSWModeChanged, m_pSpectrum, &SpectrumWidget::slotOnModeChanged);
    slotCatError(CAT_STATE_OFF);
}

// Moves the bar to another spectrum. The old links are cut while m_pSpectrum still names the old
// widget; after the assignment they could no longer be addressed. An argument that is null or no
// SpectrumWidget leaves the bar unbound, and the other methods then take their branch without a
// spectrum.
void CCatTitleBar::connectSpectrum(QObject *pSpectrum)
{
    if (m_pSpectrum) {
        disconnect(this, &CSpectrumTitleBar::signalSWModeChanged, m_pSpectrum, &SpectrumWidget::slotOnModeChanged);
        if (m_pBands) {
            disconnect(m_pSpectrum, &SpectrumWidget::signalWheelEvent, m_pBands, &CBandsWidget::onWheelEvent);
            disconnect(m_pSpectrum, &SpectrumWidget::signalDxClusterDataSW, m_pBands,
                       &CBandsWidget::slotFqDxChangedCAT);
        }
    }
    m_pSpectrum = qobject_cast<SpectrumWidget *>(pSpectrum);
    m_pOwner = m_pSpectrum;
    if (!m_pSpectrum)
        return;
    // Not a unique connection, but the disconnect above removes every copy of it, so calling this
    // again with the same spectrum does not deliver a mode change twice.
    connect(this, &CSpectrumTitleBar::signalSWModeChanged, m_pSpectrum, &SpectrumWidget::slotOnModeChanged);
    if (m_pBands) {
        connect(m_pSpectrum, &SpectrumWidget::signalWheelEvent, m_pBands, &CBandsWidget::onWheelEvent);
        // bindCatPanel() makes the same connection; UniqueConnection keeps a DX cluster spot from
        // reaching the panel twice, whichever of the two runs first.
        connect(m_pSpectrum, &SpectrumWidget::signalDxClusterDataSW, m_pBands, &CBandsWidget::slotFqDxChangedCAT,
                Qt::UniqueConnection);
    }
}

// Gives null when there is no spectrum host or when the panel found is not a CBandsWidget. Callers
// store the result in m_pBands and test it there.
CBandsWidget *CCatTitleBar::lookUpPanel()
{
    CSpectrumHost *pHost = CSpectrumHost::instance();
    return pHost ? dynamic_cast<CBandsWidget *>(pHost->catPanelFor(this)) : nullptr;
}

// Cuts what the panel sends to this bar and to the hub, but leaves m_pBands set: the caller
// replaces or clears it afterwards. The bar's own signalCatSubModeChanged link to the hub stays.
void CCatTitleBar::disconnectPanel()
{
    if (!m_pBands)
        return;
    disconnect(m_pBands, nullptr, this, nullptr);
    // The hub the panel was linked to; it may be gone already (the main
    // window's teardown deletes it before the docks), and none is made anew.
    if (m_pLinkedHub)
        disconnect(m_pBands, &CBandsWidget::signalCatBarFqChanged, m_pLinkedHub.data(),
                   &CManagerSlotSignal::slotSSCatBarFqChanged);
}

// Links the panel already stored in m_pBands. setCatPanel() is called for null as well, so the
// base is told when no panel was found.
void CCatTitleBar::connectPanel()
{
    setCatPanel(m_pBands);
    if (!m_pBands)
        return;
    CManagerSlotSignal *pHub = CManagerSlotSignal::instance();
    m_pLinkedHub = pHub;
    connect(m_pBands, &CBandsWidget::signalCatBarFqChanged, pHub, &CManagerSlotSignal::slotSSCatBarFqChanged,
            Qt::UniqueConnection);
    // disconnectPanel() does not undo this link, so each rebinding comes here with it still in
    // place; UniqueConnection keeps it single.
    connect(this, &CSpectrumTitleBar::signalCatSubModeChanged, pHub, &CManagerSlotSignal::slotSSCatSubModeChanged,
            Qt::UniqueConnection);
    connect(m_pBands, &CBandsWidget::signalCatBarFqChanged, this, &CCatTitleBar::slotPanelFqChanged);
    connect(m_pBands, &CBandsWidget::signalCatBarbandChanged, this, &CCatTitleBar::slotCatBarBandChanged);
    // Serves both closing and destruction of the panel. disconnectPanel() also drops the two links
    // to this lambda, so a panel that is closed and later deleted is forgotten once. The pointer
    // is cleared before slotCatBarClosed(), which therefore no longer sees the old panel.
    auto forget = [this] {
        disconnectPanel();
        m_pBands = nullptr;
        slotCatBarClosed();
    };
    connect(m_pBands, &CBandsWidget::signalCatBarClose, this, forget);
    connect(m_pBands, &QObject::destroyed, this, forget);
}

// The order matters: the old panel is released while m_pBands still points to it, then looked up
// anew and linked. Finding the same panel again is harmless, because its old links are gone by
// then.
void CCatTitleBar::refreshPanelBinding()
{
    disconnectPanel();
    m_pBands = lookUpPanel();
    connectPanel();
}

void CCatTitleBar::bindCatPanel()
{
    refreshPanelBinding();
    if (!m_pSpectrum || !m_pCmbCat)
        return;
    // A CAT name that is not in the box gives -1 and leaves the selection alone. Signals are not
    // blocked here, so a changed index is reported through slotComboBindCatChanged().
    const int iIndex = m_pCmbCat->findText(m_pSpectrum->bindCatName());
    if (iIndex >= 0)
        m_pCmbCat->setCurrentIndex(iIndex);
    if (m_pBands)
        connect(m_pSpectrum, &SpectrumWidget::signalDxClusterDataSW, m_pBands, &CBandsWidget::slotFqDxChangedCAT,
                Qt::UniqueConnection);
}

void CCatTitleBar::slotPanelFqChanged(uint uiFq, int iVfo)
{
    // The frequency goes to the VFO the panel set it for.
    emit signalSetFqToLogBar(uiFq);
    slotCatBarFqChanged(uiFq, iVfo);
}

// The meaning of idx depends on the bar's role. With a spectrum it is the index of the VFO box, 0
// or 1, and is passed on as VFO 1 or 2; choosing VFO-B thus sends 2. Without a spectrum it is
// already the driver's number and goes to the panel unchanged.
void CCatTitleBar::slotVFOchanged(int idx)
{
    if (!m_pSpectrum) {
        // The driver reports its VFO: 1 A, 2 B.
        if (m_pBands)
            m_pBands->setCurrentVfo(idx);
        return;
    }
    m_pSpectrum->setCurVfo(idx + 1);
    // The bar that controls the radio is the one the spectrum names, not necessarily this one. Its
    // panel is looked up if it has none yet, and fetched again afterwards because that look-up may
    // also find nothing.
    if (auto *pCat = qobject_cast<CCatTitleBar *>(m_pSpectrum->catBar())) {
        emit pCat->signalSetVfoIndex(pCat, idx + 1);
        if (!pCat->bandsPanel())
            pCat->refreshPanelBinding();
        if (CBandsWidget *pBands = pCat->bandsPanel())
            pBands->setCurrentVfo(idx + 1);
    }
    if (m_pCmbVfo) {
        // Needed when the call did not come from the box itself: an unblocked index change would
        // enter this slot a second time.
        const QSignalBlocker block(m_pCmbVfo);
        m_pCmbVfo->setCurrentIndex(idx);
    }
}

// Rebuilds the box from the docks present now. Clearing, filling and selecting would each move the
// index and send out signalSWBindCatChanged for names nobody chose, hence the blocker. A name
// without a dock gives -1, which leaves the box with no selection.
void CCatTitleBar::slotBindCatChanged(QObject *, QString catName)
{
    if (!m_pSpectrum || !m_pCmbCat)
        return;
    const QSignalBlocker block(m_pCmbCat);
    m_pCmbCat->clear();
    m_pCmbCat->addItems(catDockTitles());
    m_pCmbCat->setCurrentIndex(m_pCmbCat->findText(catName));
}

void CCatTitleBar::slotComboBindCatChanged(int iIndex)
{
    if (m_pCmbCat)
        emit signalSWBindCatChanged(m_pCmbCat->itemText(iIndex));
}

QStringList CCatTitleBar::catDockTitles() const
{
    QStringList titles;
    QWidget *pTop = topAncestor(const_cast<CCatTitleBar *>(this));
    if (!pTop)
        return titles;
    for (QDockWidget *pDock : pTop->findChildren<QDockWidget *>()) {
        // Compared by class name, which needs no header of the dock class and also accepts classes
        // derived from it.
        if (pDock->inherits("CCatWidgetDock"))
            titles << pDock->windowTitle();
    }
    return titles;
}

// Runs from the button's click and can equally be called with a state from elsewhere, so it sets
// the icon and the checked state itself. Picture 0 stands for on, picture 1 for off.
void CCatTitleBar::slotZeroBeat(bool bOn)
{
    if (m_pSpectrum)
        m_pSpectrum->setZeroBeat(bOn);
    if (!m_pBtnAudio)
        return;
    m_pBtnAudio->setIcon(bOn ? m_icoState[0] : m_icoState[1]);
    const QSignalBlocker block(m_pBtnAudio);
    m_pBtnAudio->setChecked(bOn);
}

void CCatTitleBar::slotShowHideKiwi(bool)
{
    if (CMainServices *pServices = CMainServices::instance())
        pServices->toggleKiwiSpectrum();
}

void CCatTitleBar::slotSpectrunSettings(bool)
{
    if (m_pSpectrum)
        m_pSpectrum->selectSoundDevice();
}
