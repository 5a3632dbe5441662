#pragma once

#include "logbook/bandplan.h"
#include "spectrum/spectrumtitlebar.h"

#include <QList>
#include <QMap>
#include <QWidget>

class CKovDxData;
class CManagerSlotSignal;
class QButtonGroup;
class QGridLayout;
class QLabel;
class QLCDNumber;
class QToolButton;
class QWheelEvent;

// The VFO selector between the CAT bar and the panel: 1 VFO A, 2 VFO B,
// any other value none.
using CURRENT_VFO = int;

// The VFO and band panel of one CAT: two 16-cell readouts tuned digit by
// digit with the wheel, and one button per "ALL" row of the active band
// plan. No VFO ever leaves 0 Hz up to (not including) 1 GHz: a step that
// would is refused and the VFO keeps its frequency. General settings and
// whether a contest runs come from the main window (CMainServices); the
// band plan's mode defaults from the global settings. GUI thread only.
class CBandsWidget : public QWidget, public CSpectrumCatPanel
{
    Q_OBJECT
public:
    CBandsWidget(CManagerSlotSignal &hub, QWidget *pParent = nullptr);
    ~CBandsWidget() override;

    void setVfoFq(double dHz, CURRENT_VFO vfo);
    double vfoFq(CURRENT_VFO vfo) const { return vfo == 2 ? m_dVfoB : m_dVfoA; }
    double currentVfoFq() const { return vfoFq(m_iCurrentVfo); }
    CURRENT_VFO currentVfo() const { return m_iCurrentVfo; }
    void setCurrentVfo(int iVfo);
    int currentBandIndex() const { return m_iCurrentBand; }
    // The width that shows the VFO rows and one column of band buttons
    // whole. The panel's own size hints follow the columns it has laid out
    // for its last width; the window that places it asks this instead.
    int oneColumnWidth() const;

    // The panel as the title bars see it.
    QWidget *catPanelWidget() override { return this; }
    int catPanelCurrentVfo() const override { return currentVfo(); }
    double catPanelVfoFq(int iVfo) const override { return vfoFq(iVfo); }
    void catPanelSetVfoFq(double dHz, int iVfo) override { setVfoFq(dHz, iVfo); }
    void catPanelWheel(QWheelEvent *pEvent) override { onWheelEvent(pEvent); }
    void catPanelSpot(CKovDxData &dxData) override { slotFqDxChangedCAT(dxData); }
    QMetaObject::Connection catPanelOnClose(QObject *pContext, std::function<void()> fn) override
    {
        return connect(this, &CBandsWidget::signalCatBarClose, pContext, std::move(fn));
    }

public slots:
    void slotSSUpdateBandList(QObject *pSender);
    void slotGlobalModeChanged();
    void rangeChanged(int iMin, int iMax);
    void onWheelEvent(QWheelEvent *pEvent);
    void slotBand(int iBand);
    void slotFqDxChangedCAT(CKovDxData &dxData);

signals:
    void signalCatBarFqChanged(uint uiFq, CURRENT_VFO vfo);
    void signalCatBarbandChanged(QObject *pSender, double dStartFq);
    void signalCatBarBandChanged(uint uiBand);
    void signalCatBarClose();

protected:
    bool eventFilter(QObject *pWatched, QEvent *pEvent) override;
    void wheelEvent(QWheelEvent *pEvent) override;
    void resizeEvent(QResizeEvent *pEvent) override;
    void closeEvent(QCloseEvent *pEvent) override;
    void changeEvent(QEvent *pEvent) override;

private:
    double &vfoRef(CURRENT_VFO vfo) { return vfo == 2 ? m_dVfoB : m_dVfoA; }
    void retranslate();
    void watchScrollArea();
    void reloadBandList();
    void layoutBandButtons();
    void updateBandButtons();
    bool selectBandForFrequency(double dKHz, CURRENT_VFO vfo);
    int indexOfBand(quint32 uRecId) const;
    void refreshVfo();
    void updateLcds();
    void hitTestLcdDigit(QLCDNumber *pLcd, const QPoint &pt);
    void tuneHoveredDigit(int iDelta);

    CManagerSlotSignal &m_hub;
    double m_dVfoA = 14100000;
    double m_dVfoB = 14100000;
    CURRENT_VFO m_iCurrentVfo = 0;
    int m_iCurrentBand = -1;
    int m_iHoveredDigit = -1;
    QList<BandRecord> m_lBands;
    QList<QToolButton *> m_lButtons;
    QMap<int, double> m_mapRemembered;
    QButtonGroup *m_pGroup = nullptr;
    int m_iButtonWidth = 0;
    int m_iAvailableWidth = 0;
    int m_iColumns = 0;
    int m_iScrollAllowance = 17;

    QLabel *m_pLabelA = nullptr;
    QLabel *m_pLabelB = nullptr;
    QLCDNumber *m_pLcdA = nullptr;
    QLCDNumber *m_pLcdB = nullptr;
    QGridLayout *m_pBandsLayout = nullptr;
};
