// The spectrum's own title bar and its binding to a CAT bar by name: the
// bar's colour and number, its mode (mirroring for lower sideband), its VFO
// and the push-to-talk of the receive windows.

#include "app/hub/managerslotsignal.h"
#include "spectrum/spectrumclient.h"
#include "spectrum/spectrumhost.h"
#include "spectrum/spectrumtitlebar.h"
#include "spectrum/spectrumwidget.h"
#include "spectrum/spectrumwidgetdock.h"

#include <QPixmap>
#include <QWheelEvent>

#include <cmath>

// Moves the spectrum's signal links whenever its own title bar or the CAT bar behind it changes,
// and carries the CAT bar's state over to the titles and the log bar. setTitleBar cuts the old
// bar's links before it stores the new pointer, and null leaves the spectrum without a title bar.
// A new CAT name arrives in slotSWBindCatChanged and leads to bindCat, which looks the bar up and
// keeps the connection handles in m_lCatConnections. The colour, mode and push-to-talk paths then
// rely on m_pCatBar, which is null while no bar is bound.
void SpectrumWidget::setTitleBar(CSpectrumTitleBar *pBar)
{
    if (m_pTitleBar) {
        disconnect(this, &SpectrumWidget::signalCATSetDtrState, m_pTitleBar, &CSpectrumTitleBar::slotTXSetDtrState);
        disconnect(m_pTitleBar, &CSpectrumTitleBar::signalSWBindCatChanged, this,
                   &SpectrumWidget::slotSWBindCatChanged);
        disconnect(m_pTitleBar, &CSpectrumTitleBar::signalBaseColorChanged, this,
                   &SpectrumWidget::slotSWBaseColorChanged);
        disconnect(CManagerSlotSignal::instance(), &CManagerSlotSignal::signalSSBindCatChanged, m_pTitleBar,
                   &CSpectrumTitleBar::slotBindCatChanged);
    }
    m_pTitleBar = pBar;
    if (!pBar)
        return;
    connect(pBar, &CSpectrumTitleBar::signalSWBindCatChanged, this, &SpectrumWidget::slotSWBindCatChanged);
    connect(pBar, &CSpectrumTitleBar::signalBaseColorChanged, this, &SpectrumWidget::slotSWBaseColorChanged);
    connect(CManagerSlotSignal::instance(), &CManagerSlotSignal::signalSSBindCatChanged, pBar,
            &CSpectrumTitleBar::slotBindCatChanged);
    connect(this, &SpectrumWidget::signalCATSetDtrState, pBar, &CSpectrumTitleBar::slotTXSetDtrState,
            Qt::UniqueConnection);
    pBar->connectSpectrum(this);
    pBar->bindCatPanel();
}

void SpectrumWidget::disconnectCatBar()
{
    // Works by handle because the lambda connections made in bindCat have no slot pointer that a
    // disconnect could name.
    for (const QMetaObject::Connection &c : qAsConst(m_lCatConnections))
        disconnect(c);
    m_lCatConnections.clear();
}

void SpectrumWidget::bindCat()
{
    // The old links go first, so binding again can't leave two sets of connections that deliver
    // one wheel event twice.
    disconnectCatBar();
    CSpectrumHost *pHost = CSpectrumHost::instance();
    m_pCatBar = pHost ? pHost->catTitleBar(m_stBindCat) : nullptr;
    // Done before the null check, so the previous bar's colour doesn't stay on the title when no
    // bar is found under the name.
    if (m_pTitleBar)
        m_pTitleBar->setBaseColor(QString());
    if (!m_pCatBar)
        return;
    CSpectrumTitleBar *pBar = m_pCatBar;
    if (CSpectrumCatPanel *pPanel = pBar->catPanel()) {
        QWidget *pPanelWidget = pPanel->catPanelWidget();
        // The panel's widget is the context object, so Qt drops the connection when that widget is
        // destroyed and the captured pPanel isn't called through it afterwards.
        m_lCatConnections << connect(this, &SpectrumWidget::signalWheelEvent, pPanelWidget,
                                     [pPanel](QWheelEvent *pEvent) { pPanel->catPanelWheel(pEvent); });
        m_lCatConnections << connect(this, &SpectrumWidget::signalDxClusterDataSW, pPanelWidget,
                                     [pPanel](CKovDxData &dxData) { pPanel->catPanelSpot(dxData); });
        if (CSpectrumTitleBar *pOwn = m_pTitleBar)
            m_lCatConnections << pPanel->catPanelOnClose(pOwn, [pOwn] { pOwn->slotCatBarClosed(); });
    }
    m_lCatConnections << connect(pBar, &CSpectrumTitleBar::signalSWModeChanged, this,
                                 &SpectrumWidget::slotOnModeChanged);
    m_lCatConnections << connect(pBar, &CSpectrumTitleBar::signalBaseColorChanged, this,
                                 &SpectrumWidget::slotSWBaseColorChanged);
    // Forgets the bar when it goes away.
    m_lCatConnections << connect(pBar, &QObject::destroyed, this, [this] {
        // QObject emits destroyed from its own destructor, when the title bar part has already
        // gone, so this handler must not call into the bar.
        m_pCatBar = nullptr;
        m_lCatConnections.clear();
    });
    for (CRxView *pView : rxViews())
        updateTitles(pView);
    CSpectrumTitleBar::enterSpectrum(pBar, this);
    // Takes over the bar's present colour at once instead of waiting for its next
    // signalBaseColorChanged.
    slotSWBaseColorChanged();
}

void SpectrumWidget::slotSWBindCatChanged(QString strCatName)
{
    if (strCatName == m_stBindCat)
        return;
    m_stBindCat = strCatName;
    bindCat();
}

void SpectrumWidget::slotSWBaseColorChanged()
{
    if (m_pTitleBar && m_pCatBar) {
        const QString stText = QStringLiteral("%1").arg(m_iNumber);
        // The cast gives null when the title bar sits in some other parent, and then just the
        // title bar itself is updated.
        if (auto *pDock = qobject_cast<SpectrumWidgetDock *>(m_pTitleBar->parentWidget())) {
            pDock->applyColor(m_pCatBar->baseColor());
            pDock->setTitleText(stText);
        }
        m_pTitleBar->setName(stText);
        m_pTitleBar->setBaseColor(m_pCatBar->baseColor());
        m_pTitleBar->setUuid(m_pCatBar->uuid(1), 1);
    }
    for (CRxView *pView : rxViews())
        updateTitles(pView);
}

void SpectrumWidget::updateTitles(CRxView *pView)
{
    if (!m_pCatBar || !pView)
        return;
    // Several clients may be bound to this spectrum, so the titles are set just for those showing
    // the given view.
    for (CSpectrumClient *pClient : boundClients(this)) {
        if (pClient->spectrumClientView() == pView)
            pClient->spectrumClientSetDockTitle(QStringLiteral("%1").arg(m_iNumber), m_pCatBar->baseColor());
    }
}

void SpectrumWidget::setCurVfo(int iVfo)
{
    // Anything but 2 counts as VFO 1, so 0 or 3 is stored as 1.
    m_iCurVfo = iVfo == 2 ? 2 : 1;
    if (iVfo != m_iCurVfo && m_pTitleBar)
        m_pTitleBar->slotVFOchanged(m_iCurVfo - 1);
    emit signalSWSetVfoIndex(this, iVfo);
}

void SpectrumWidget::setZeroBeat(bool bZeroBeat)
{
    m_bZeroBeat = bZeroBeat;
    dropScale();
}

void SpectrumWidget::slotOnModeChanged(uint, const QString &stMode)
{
    // Tests the prefix, so a longer mode name that begins with LSB mirrors the spectrum too.
    const bool bReversed = stMode.startsWith(QLatin1String("LSB"));
    if (bReversed != m_bReversed) {
        m_bReversed = bReversed;
        dropScale();
        // The offset must be reset before updateDxSpots, which derives its search range from a
        // view holding m_dOffset.
        m_dOffset = 0;
        updateDxSpots();
        repaint();
    }
    // Sent even when the side is unchanged; modes without the LSB prefix are reported as USB.
    emit signalSetCatSubModeToLogBar(this, bReversed ? CAT_SUBMODE_LSB : CAT_SUBMODE_USB);
}

void SpectrumWidget::slotPTTChanged(QObject *, bool State, double TxAudioFQ)
{
    if (m_pCatBar)
        m_pCatBar->SetPTT(this, State, TxAudioFQ);
}

void SpectrumWidget::slotDxClusterData(CKovDxData &dxData)
{
    emit signalDxClusterDataSW(dxData);
}

void SpectrumWidget::setAudioFqToLogBar(double dHz)
{
    // Rounds to the nearest whole number instead of cutting off, so 1499.6 is sent as 1500. A
    // negative value would wrap to a huge unsigned one.
    emit signalSetAudioFqToLogBar(uint(std::lround(dHz)));
}
