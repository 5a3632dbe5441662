#pragma once

#include "catdrivers/framework/catinterface.h"
#include "cluster/kovdxdata.h"

#include <QList>
#include <QMainWindow>
#include <QPoint>
#include <QString>

class CKovMode;
class CRxView;
class CSpectrumTitleBar;
class CTxView;
class QAction;
class QDockWidget;
class QSettings;
class QWheelEvent;
class SoundDevice;
struct SoundDeviceInfo;

// The spectrum and waterfall window of one channel of one input sound
// device. It feeds the receive windows bound to that device, shows their
// audio frequencies, is bound by name to one CAT bar (the radio whose audio
// it shows) and forwards their push-to-talk to it.
//
// Threading: GUI thread only. The device's spectrum blocks arrive on a
// direct connection from its GUI-thread timer.
class SpectrumWidget : public QMainWindow
{
    Q_OBJECT
public:
    explicit SpectrumWidget(QWidget *parent = nullptr);
    ~SpectrumWidget() override;

    QSize minimumSizeHint() const override { return QSize(0, 0); }

    // Settings group "Spectrum %1" (index 999: "SpectrumKiwiSDR %1") of the
    // settings' current group.
    void restoreSettings(int iIndex, QSettings *pSettings, QDockWidget *pDock);
    void saveSettings(int iIndex, QSettings *pSettings, QDockWidget *pDock);

    // Device binding: input and output descriptors (the output may be null).
    void hookUpSoundDevices(SoundDeviceInfo *pInput, SoundDeviceInfo *pOutput);
    void restoreSoundDevices();
    void selectSoundDevice();
    void updateDeviceTitle();
    void saveAudioHistoryWav();

    // The receive windows bound to this spectrum: those fed by its open
    // device, those put under the filter and those under no spectrum.
    QList<CRxView *> rxViews(QObject *pFilter) const;
    QList<CRxView *> rxViews() const { return rxViews(const_cast<SpectrumWidget *>(this)); }
    void updateTitles(CRxView *pView);
    void closeRxViews();

    // The dock's own title bar, and the CAT bar bound by name.
    void setTitleBar(CSpectrumTitleBar *pBar);
    CSpectrumTitleBar *titleBar() const { return m_pTitleBar; }
    CSpectrumTitleBar *catBar() const { return m_pCatBar; }
    void bindCat();
    QString bindCatName() const { return m_stBindCat; }
    void setCurVfo(int iVfo);
    int curVfo() const { return m_iCurVfo; }
    void setZeroBeat(bool bZeroBeat);
    bool isZeroBeat() const { return m_bZeroBeat; }

    // The log bar's audio frequency (whole Hz).
    void setAudioFqToLogBar(double dHz);

    // Plain members of the binding.
    void setInputDeviceIndex(int iIndex) { m_iSoundInfoIndex = iIndex; }
    int inputDeviceIndex() const { return m_iSoundInfoIndex; }
    void setInputChannel(int iChannel) { m_iSoundChannel = iChannel; }
    int inputChannel() const { return m_iSoundChannel; }
    int outputDeviceIndex() const { return m_iSoundOutInfoIndex; }
    int outputChannel() const { return m_iSoundOutChannel; }
    SoundDevice *soundDevice() const { return m_pSoundDevice; }
    SoundDevice *outputDevice() const { return m_pOutputDevice; }
    bool isKiwi() const { return m_bKiwi; }

    // The CAT mode is a lower-sideband one (the view is mirrored).
    bool isLsb() const { return m_bReversed; }
    // Frequency at the scale origin in Hz: the dial frequency, moved by the
    // CW pitch in a CW window; 0 without a dial frequency.
    quint32 baseFq() const { return m_uBaseFq; }
    double sampleRate() const { return m_dSampleRate; }
    double zoom() const { return m_dZoom; }
    double offset() const { return m_dOffset; }
    int number() const { return m_iNumber; }
    QString deviceTitle() const { return m_stDeviceTitle; }

    // The receive window that clicks tune: the current receive window when
    // it belongs to this spectrum, else the first bound one, else null.
    CRxView *tuningView();

signals:
    void signalAudioFqChangedToSS(QObject *sender, double fqRx);
    void signalCATSetDtrState(QObject *pTxView, bool bState);
    void signalDxClusterDataSW(CKovDxData &_DxClusterData);
    void signalDxDataSelectedSW(CKovDxData dxData);
    void signalFqChanged(CKovMode *mode, double rx, double tx);
    void signalMagnify(QPoint cursor, double fq);
    void signalPlayHistory(int _dY);
    void signalRxVisibilityChanged(CKovMode *pMode);
    void signalSWSetVfoIndex(QObject *sender, int vfo_idx);
    void signalSetAudioFqToLogBar(uint fqRx);
    void signalSetCatSubModeToLogBar(QObject *sender, CatSubModes _subMode);
    void signalSetModeToLogBar(QString _modeName, QString _stSubModeName);
    void signalTXStartAudioOut(QObject *sender);
    void signalTXStopAudioOut(QObject *sender);
    void signalWaterFallSpeed(int linesPerSecond);
    void signalWheelEvent(QWheelEvent *pEvent);

public slots:
    void slotAudioFqChangedToSS(QObject *sender, double fqRx);
    void slotSpectrumReady(SoundDevice *sender, int chan, short *data);
    void setSampleRate(double dValue);
    void slotChangeZoom(QAction *pAction);
    void slotBrightness(int iValue);
    void slotContrast(int iValue);
    void slotWaterFallSpeed(int iValue);
    void slotSWBindCatChanged(QString strCatName);
    void slotSWBaseColorChanged();
    void slotOnModeChanged(uint uiType, const QString &stMode);
    // A receive window's mode switched push-to-talk: the bound CAT bar
    // keys the radio.
    void slotPTTChanged(QObject *Sender, bool State, double TxAudioFQ);
    void slotDxClusterData(CKovDxData &dxData);
    void slotActiveContestMode(QObject *sender, bool bContest);
    void slotColorsChanged();
    void onDeviceReleased();
    void onDeviceChanged();

protected:
    void showEvent(QShowEvent *pEvent) override;

private:
    QWidget *topWindow() const;

    double m_dSampleRate = 44100;
    double m_dZoomScale = 0.25;
    double m_dZoom = 0.25;
    double m_dOffset = 0;
    bool m_bReversed = false;
    bool m_bZeroBeat = false;
    quint32 m_uBaseFq = 0;
    SoundDevice *m_pSoundDevice = nullptr;
    SoundDevice *m_pOutputDevice = nullptr;
    int m_iSoundInfoIndex = -1;
    int m_iSoundChannel = 0;
    int m_iSoundOutInfoIndex = -1;
    int m_iSoundOutChannel = 0;
    bool m_bKiwi = false;
    bool m_bLock = false;
    CSpectrumTitleBar *m_pTitleBar = nullptr;
    CSpectrumTitleBar *m_pCatBar = nullptr;
    QString m_stBindCat;
    int m_iCurVfo = 0;
    int m_iNumber = 0;
    CRxView *m_pTuningView = nullptr;
    QString m_stDeviceTitle;

    static int s_iInstances;
};
