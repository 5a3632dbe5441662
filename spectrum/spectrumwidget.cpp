#include "spectrum/spectrumwidget.h"

#include "modehost/kovmode.h"
#include "modehost/sounddevice.h"
#include "modehost/sounddevices.h"
#include "spectrum/spectrumclient.h"
#include "spectrum/spectrumtitlebar.h"
#include "spectrum/spectrumwidgetdock.h"

#include <QAction>
#include <QDockWidget>
#include <QSettings>

#include <cmath>

int SpectrumWidget::s_iInstances = 0;

namespace {

CSpectrumClient *clientOf(QObject *pObject)
{
    return dynamic_cast<CSpectrumClient *>(pObject);
}

} // namespace

SpectrumWidget::SpectrumWidget(QWidget *parent) : QMainWindow(parent)
{
    m_iNumber = ++s_iInstances;
    setMinimumSize(0, 0);
    setAutoFillBackground(false);
    setStyleSheet(QStringLiteral("background-color: #000;"));
    setSampleRate(11025);
    setMouseTracking(true);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

SpectrumWidget::~SpectrumWidget()
{
    --s_iInstances;
}

QWidget *SpectrumWidget::topWindow() const
{
    // The main window is the top ancestor, also while the dock floats.
    QWidget *pTop = const_cast<SpectrumWidget *>(this);
    while (pTop->parentWidget())
        pTop = pTop->parentWidget();
    return pTop;
}

void SpectrumWidget::showEvent(QShowEvent *pEvent)
{
    QMainWindow::showEvent(pEvent);
}

void SpectrumWidget::restoreSettings(int, QSettings *, QDockWidget *) {}

void SpectrumWidget::saveSettings(int, QSettings *, QDockWidget *) {}

void SpectrumWidget::hookUpSoundDevices(SoundDeviceInfo *, SoundDeviceInfo *) {}

void SpectrumWidget::restoreSoundDevices() {}

void SpectrumWidget::selectSoundDevice() {}

void SpectrumWidget::updateDeviceTitle() {}

void SpectrumWidget::saveAudioHistoryWav() {}

QList<CRxView *> SpectrumWidget::rxViews(QObject *pFilter) const
{
    QList<CRxView *> result;
    if (!pFilter || !m_pSoundDevice)
        return result;
    const SoundDeviceInfo &device = m_pSoundDevice->deviceInfo();
    const QList<QWidget *> views = topWindow()->findChildren<QWidget *>(QStringLiteral("rxView"));
    for (QWidget *pWidget : views) {
        CSpectrumClient *pClient = clientOf(pWidget);
        if (!pClient)
            continue;
        const bool bFed = pClient->spectrumClientSoundKey() == device.key
                          && pClient->spectrumClientChannel() == device.channel
                          && pClient->spectrumClientSampleRate() == int(device.sampleRate);
        SpectrumWidget *pOwn = pClient->spectrumClientSpectrum();
        if (bFed || pOwn == pFilter || !pOwn)
            result.append(pClient->spectrumClientView());
    }
    return result;
}

void SpectrumWidget::updateTitles(CRxView *) {}

void SpectrumWidget::closeRxViews() {}

void SpectrumWidget::setTitleBar(CSpectrumTitleBar *pBar)
{
    if (m_pTitleBar)
        disconnect(this, &SpectrumWidget::signalCATSetDtrState, m_pTitleBar, &CSpectrumTitleBar::slotTXSetDtrState);
    m_pTitleBar = pBar;
    if (!pBar)
        return;
    connect(this, &SpectrumWidget::signalCATSetDtrState, pBar, &CSpectrumTitleBar::slotTXSetDtrState,
            Qt::UniqueConnection);
    pBar->connectSpectrum(this);
    pBar->bindCatPanel();
}

void SpectrumWidget::bindCat() {}

void SpectrumWidget::setCurVfo(int iVfo)
{
    m_iCurVfo = iVfo == 2 ? 2 : 1;
    if (iVfo != m_iCurVfo && m_pTitleBar)
        m_pTitleBar->slotVFOchanged(m_iCurVfo - 1);
    emit signalSWSetVfoIndex(this, iVfo);
}

void SpectrumWidget::setZeroBeat(bool bZeroBeat)
{
    m_bZeroBeat = bZeroBeat;
}

void SpectrumWidget::setAudioFqToLogBar(double dHz)
{
    emit signalSetAudioFqToLogBar(uint(std::lround(dHz)));
}

CRxView *SpectrumWidget::tuningView()
{
    const QList<CRxView *> views = rxViews();
    return views.isEmpty() ? nullptr : views.first();
}

void SpectrumWidget::slotAudioFqChangedToSS(QObject *, double) {}

void SpectrumWidget::slotSpectrumReady(SoundDevice *sender, int chan, short *)
{
    if (sender != m_pSoundDevice || chan != m_iSoundChannel)
        return;
}

void SpectrumWidget::setSampleRate(double dValue)
{
    const double dUser = m_dZoom / m_dZoomScale;
    m_dSampleRate = dValue;
    m_dZoomScale = dValue / 11025;
    m_dZoom = dUser * m_dZoomScale;
    update();
}

void SpectrumWidget::slotChangeZoom(QAction *pAction)
{
    m_dZoom = pAction->data().toDouble() * 0.25 * m_dZoomScale;
    m_dOffset = 0;
    update();
}

void SpectrumWidget::slotBrightness(int) {}

void SpectrumWidget::slotContrast(int) {}

void SpectrumWidget::slotWaterFallSpeed(int iValue)
{
    emit signalWaterFallSpeed(iValue);
}

void SpectrumWidget::slotSWBindCatChanged(QString strCatName)
{
    if (strCatName == m_stBindCat)
        return;
    m_stBindCat = strCatName;
    bindCat();
}

void SpectrumWidget::slotSWBaseColorChanged() {}

void SpectrumWidget::slotOnModeChanged(uint, const QString &stMode)
{
    const bool bReversed = stMode.startsWith(QLatin1String("LSB"));
    if (bReversed != m_bReversed) {
        m_bReversed = bReversed;
        m_dOffset = 0;
        repaint();
    }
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

void SpectrumWidget::slotActiveContestMode(QObject *, bool) {}

void SpectrumWidget::slotColorsChanged() {}

void SpectrumWidget::onDeviceReleased() {}

void SpectrumWidget::onDeviceChanged() {}
