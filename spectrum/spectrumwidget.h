#pragma once

#include "catdrivers/framework/catinterface.h"
#include "cluster/kovdxdata.h"
#include "spectrum/bookmarks.h"
#include "spectrum/spectrumline.h"
#include "spectrum/spectrummarkers.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QList>
#include <QMainWindow>
#include <QMap>
#include <QPoint>
#include <QPointer>
#include <QRgb>
#include <QString>
#include <QVector>

#include <cstdlib>
#include <functional>
#include <memory>

class CKovMode;
class MagnifierWidget;
class SpectrumControls;
class CRxView;
class CSpectrumClient;
class CSpectrumTitleBar;
class Cfft;
class QAction;
class QDockWidget;
class QMenu;
class QPainter;
class QPixmap;
class QSettings;
class QWheelEvent;
class SoundDevice;
struct SoundDeviceInfo;

// The spectrum and waterfall window of one channel of one input sound
// device. Every spectrum block of the device becomes the newest line of a
// 4096 x 1200 waterfall drawn under a 26-pixel frequency scale that reads
// radio frequency (dial plus audio offset, mirrored for lower sideband). A
// click tunes the mode of a receive window bound to the device, the wheel
// steps the VFO of the bound CAT bar, and push-to-talk of the receive
// windows goes to that bar.
//
// Threading: GUI thread only. The device's spectrum blocks arrive on a
// direct connection from its GUI-thread timer, so the image buffers and the
// shared scratch array need no lock.
class SpectrumWidget : public QMainWindow
{
    Q_OBJECT
public:
    static constexpr int kScaleHeight = 26;
    static constexpr int kLines = 1200;
    static constexpr int kPinBottom = 42;

    explicit SpectrumWidget(QWidget *parent = nullptr);
    ~SpectrumWidget() override;

    QSize minimumSizeHint() const override { return QSize(0, 0); }

    // Settings group "Spectrum %1" (index 999: "SpectrumKiwiSDR %1") of the
    // settings' current group.
    void restoreSettings(int iIndex, QSettings *pSettings, QDockWidget *pDock);
    void saveSettings(int iIndex, QSettings *pSettings, QDockWidget *pDock);

    // Device binding: input and output descriptors (the output may be null).
    void hookUpSoundDevices(SoundDeviceInfo *pInput, SoundDeviceInfo *pOutput);
    // The open input device, its descriptor number and channel; its
    // spectrum blocks are connected directly.
    void setSoundDevice(SoundDevice *pDevice, int iInfoIndex, int iChannel);
    // Binds the descriptors numbered m_iSoundInfoIndex and
    // m_iSoundOutInfoIndex (not on the KiwiSDR spectrum).
    void restoreSoundDevices();
    // The device dialog; a cancelled one changes nothing.
    void selectSoundDevice();
    // Dock title and tooltip: the device and channel, or "Unknown sound!".
    void updateDeviceTitle();
    // "Name (channel c)", or "Name (channel a+b)" for a channel pair
    // (bits 4 to 7 set: low nibble first, high nibble second).
    static QString deviceTitleText(const QString &stName, int iChannel);
    // The local time the history file is named and stamped with; tests set
    // their own (empty: the system clock).
    static void setLocalClock(std::function<QDateTime()> clock);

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
    void setBindCatName(const QString &stName) { m_stBindCat = stName; }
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
    void setKiwi(bool bKiwi) { m_bKiwi = m_bKiwi || bKiwi; }

    // The CAT mode is a lower-sideband one (the view is mirrored).
    bool isLsb() const { return m_bReversed; }
    bool isMirrored() const { return m_bReversed && !m_bZeroBeat; }
    // Frequency at the scale origin in Hz: the dial frequency, moved by the
    // CW pitch in a CW window; 0 without a dial frequency.
    quint32 baseFq() const { return m_uBaseFq; }
    double sampleRate() const { return m_dSampleRate; }
    double zoom() const { return m_dZoom; }
    double zoomScale() const { return m_dZoomScale; }
    double offset() const { return m_dOffset; }
    void setOffset(double dOffset) { m_dOffset = dOffset; }
    int number() const { return m_iNumber; }
    QString deviceTitle() const { return m_stDeviceTitle; }
    bool isLocked() const { return m_bLock; }
    CBookmarks &bookmarks() { return m_Bookmarks; }
    const QVector<QRgb> &paletteColours() const { return m_palette; }
    const float *analysisWindow() const { return m_afWindow.get(); }
    // The newest lines, line 0 first; null before the first line.
    const quint32 *image() const { return m_pImage; }
    // How many of the newest lines in a row are the same picture.
    int sameLines() const { return m_iSameLines; }
    // The bin values of the last line (shared by every spectrum).
    static const float *lastBins();

    // The receive window that clicks tune: the current receive window when
    // it belongs to this spectrum, else the first bound one, else null.
    CRxView *tuningView();
    // The CW pitch of the tuning window: its transmit frequency when it is a
    // CW window, added on lower sideband and subtracted otherwise; 0 else.
    double cwPitch() const;
    // The audio frequency of a pointer column (zoom, offset, mirroring).
    double frequencyAt(int iX) const;
    // The index of the visible marker whose label holds the point, or -1.
    int markerAt(const QPoint &pt) const;
    // The text of the pin or marker under the point; empty for none.
    QString tooltipAt(const QPoint &pt);
    // Fills the context menu (run modally only by the handler).
    void buildContextMenu(QMenu *pMenu);
    // Rebuilds the spot markers from the spot store (the visible range, the
    // last 600 s); without a known range the markers stay as they are.
    void updateDxSpots();
    // The spots as markers in their order, each with its QSO state from the
    // main window; a spot whose call was drawn elsewhere at the last refresh
    // is drawn there once more, moving toward its new frequency.
    void mergeDxSpots(const QList<CKovDxData> &spots, const QMap<QString, Bookmark> &previous);
    // Removes the marker whose tag holds the last context-menu position, or
    // adds a bookmark at the frequency.
    void toggleBookmark(double dFq, const QString &stLabel);
    // Where the spots come from: (low kHz, high kHz) -> spots; the spot
    // store's by default. Tests give their own.
    using SpotQuery = std::function<QList<CKovDxData>(double, double)>;
    void setSpotQuery(SpotQuery query) { m_spotQuery = std::move(query); }
    void setMenuPos(const QPoint &pt) { m_ptMenuPos = pt; }
    SpectrumControls *controls() const { return m_pControls; }
    // The texts the last paint wrote at the pins (numbers, "Tx(n)"), each
    // with the centre of its box.
    const QList<QPair<QPointF, QString>> &pinTexts() const { return m_lPinTexts; }
    // The drawing state the overlays are placed by.
    SpectrumMarkers::View markerView() const;
    MagnifierWidget *magnifier() const { return m_pMagnifier; }
    // The scale labels of the last scale strip: column in the strip, text.
    const QList<QPair<int, QString>> &scaleLabels() const { return m_lScaleLabels; }

    // One waterfall line from 8192 samples.
    // A new waterfall line from 8192 samples, on top. bSameInput: the samples
    // are those of the previous line, which is then copied instead of being
    // computed again (brightness and contrast permitting).
    void processSpectrumLine(const short *pSamples, bool bSameInput = false);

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
    // The newest 30 s of the input channel as a WAV file in the audio log
    // folder, under a name no other save has taken; nothing without a
    // device, a channel or its history ring. Called by name by the macros.
    void saveAudioHistoryWav();
    void slotAudioFqChangedToSS(QObject *sender, double fqRx);
    void slotSpectrumReady(SoundDevice *sender, int chan, short *data);
    void createPalette();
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
    // Rebuilds the process-wide tag brushes from the global colours.
    void slotColorsChanged();
    void onBookmark();
    void onLoadBookmarks();
    void onSaveBookmarks();
    void onDeleteBookmarks();
    void onMagnifier(bool bState);
    void magnifierClosed();
    void onDeviceReleased();
    void onDeviceChanged();
    void onDeviceLost(bool bLost);
    void wheelEvent(QWheelEvent *pEvent) override;
    void contextMenu(QAction *pAction);
    void slotCreateNewRX(QAction *pAction);
    void onLock(bool bState);
    void slotLock(int iValue);
    void slotFqChanged(double dFq);

protected:
    bool event(QEvent *pEvent) override;
    void timerEvent(QTimerEvent *pEvent) override;
    void mousePressEvent(QMouseEvent *pEvent) override;
    void mouseReleaseEvent(QMouseEvent *pEvent) override;
    void mouseDoubleClickEvent(QMouseEvent *pEvent) override;
    void mouseMoveEvent(QMouseEvent *pEvent) override;
    void paintEvent(QPaintEvent *pEvent) override;
    void resizeEvent(QResizeEvent *pEvent) override;
    void contextMenuEvent(QContextMenuEvent *pEvent) override;
    void showEvent(QShowEvent *pEvent) override;

private:
    QWidget *topWindow() const;
    QList<CSpectrumClient *> boundClients(QObject *pFilter) const;
    CSpectrumClient *tuningClient();
    void dropScale();
    void drawScale(QPainter &painter);
    void rebuildPinViews();
    void drawRxTxPins(QPainter *pPainter);
    void drawBookmarkTags(QPainter *pPainter);
    double reportedFrequency(CKovMode *pMode, double dF) const;
    QPoint dividedPoint(const QPoint &pt) const;
    CSpectrumClient *viewAtFrequency(const QPoint &ptDivided, int iTolerance) const;
    void clickMarker(int iMarker);
    void tuneMode(CKovMode *pMode, double dF, Qt::KeyboardModifiers mods, bool bPress);
    void disconnectCatBar();
    // Forgets the open input device and every connection with it.
    void dropDevice();

    // Display state.
    std::unique_ptr<Cfft> m_pFft;
    std::unique_ptr<float[]> m_afWindow;
    std::unique_ptr<float[]> m_afX;
    // The waterfall: kLines lines kept twice in a row (ring and mirror), so
    // that the newest kLines lines, newest first, are always one contiguous
    // image starting at m_pImage; a new line costs two line writes, not a
    // move of the whole image. From calloc: the system hands its 39 MB out
    // zeroed page by page as lines are written, instead of the start
    // clearing them all at once.
    std::unique_ptr<quint32, void (*)(void *)> m_pRing {nullptr, &std::free};
    int m_iRingLine = 0;
    quint32 *m_pImage = nullptr;
    // The levels the newest line was drawn with.
    int m_iLineBrightness = -1;
    int m_iLineContrast = -1;
    // How many of the newest lines in a row are the same picture (capped
    // above the ring's height).
    int m_iSameLines = 0;
    // What the last paint showed besides the waterfall, and when: a new line
    // that changes nothing on screen (silence under a still scene) is not
    // painted, but the window is still painted once a second for anything
    // the scene does not name.
    QVector<double> m_lastScene;
    QElapsedTimer m_sincePaint;
    static constexpr qint64 kStillRepaintMs = 1000;
    QVector<double> scene();
    std::unique_ptr<short[]> m_psSamples;
    QVector<QRgb> m_palette;
    double m_dSampleRate = 44100;
    double m_dZoomScale = 0.25;
    double m_dZoom = 0.25;
    double m_dOffset = 0;
    bool m_bReversed = false;
    bool m_bZeroBeat = false;
    quint32 m_uBaseFq = 0;
    std::unique_ptr<QPixmap> m_pScalePixmap;
    int m_iBrightness = SpectrumLine::kDefaultBrightness;
    int m_iContrast = SpectrumLine::kDefaultContrast;
    QList<QPair<int, QString>> m_lScaleLabels;

    // Binding.
    SoundDevice *m_pSoundDevice = nullptr;
    SoundDevice *m_pOutputDevice = nullptr;
    int m_iSoundInfoIndex = -1;
    int m_iSoundChannel = 0;
    int m_iSoundOutInfoIndex = -1;
    int m_iSoundOutChannel = 0;
    bool m_bKiwi = false;
    CSpectrumTitleBar *m_pTitleBar = nullptr;
    CSpectrumTitleBar *m_pCatBar = nullptr;
    QString m_stBindCat;
    QList<QMetaObject::Connection> m_lCatConnections;
    int m_iCurVfo = 0;
    int m_iNumber = 0;
    QString m_stDeviceTitle;

    // Pins, markers and the mouse.
    // The receive windows are held through their spectrum side.
    QList<CSpectrumClient *> m_lstPinViews;
    // The widgets named "rxView" below the main window at the last search,
    // with the client generation and the main window of that search.
    mutable QList<QPointer<QWidget>> m_lCachedViews;
    mutable quint64 m_uCachedGeneration = ~quint64(0);
    mutable const QWidget *m_pCachedTop = nullptr;
    CSpectrumClient *m_pTuningView = nullptr;
    CBookmarks m_Bookmarks;
    bool m_bTuning = false;
    bool m_bScaleDrag = false;
    int m_iMouseState = 0;
    CSpectrumClient *m_pTuneView = nullptr;
    CSpectrumClient *m_pHoverView = nullptr;
    QPoint m_ptLastPress;
    QPoint m_ptMenuPos;
    QPoint m_ptDragStart;
    bool m_bLock = false;
    bool m_bMagnifier = false;
    MagnifierWidget *m_pMagnifier = nullptr;
    SpectrumControls *m_pControls = nullptr;
    SpotQuery m_spotQuery;
    QList<QPair<QPointF, QString>> m_lPinTexts;

    static int s_iInstances;
};
