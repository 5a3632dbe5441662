#pragma once

#include "catdrivers/framework/catinterface.h"
#include "modehost/audioout.h"
#include "spectrum/spectrumclient.h"

#include <QColor>
#include <QDateTime>
#include <QList>
#include <QMainWindow>
#include <QMutex>
#include <QString>
#include <QTextFormat>
#include <QTimer>
#include <QUuid>
#include <QVector>

#include <functional>
#include <mutex>

class CDlgTune;
class MenuButton;
class QAction;
class QContextMenuEvent;
class QKeyEvent;
class QMouseEvent;
class QStackedLayout;
class QToolBar;
class QToolButton;
class CKovDockWidget;
class CKovMode;
class CRxViewDock;
class CRxViewTextEdit;
class QDockWidget;
class QSettings;
class CTxView;
class LogBar;
class SpectrumWidget;
class QTextCursor;
class QLibrary;
class SoundDevice;
struct SoundDeviceInfo;

// A receive window: hosts one mode object of a mode plug-in, hands it the
// received blocks of its channel, supplies the channel's audio output with
// the mode's transmit samples (or the tune dialog's tone) and shows what the
// mode receives.
//
// Threading: everything runs in the GUI thread except getTxSamples, which the
// audio output's playback thread calls, and the queueing slots of the
// received text, which any thread may call. Two locks:
//  - the receive lock (m_mutexAddRxSamles) is held while the mode processes a
//    received block and while the mode is switched; the receive side only
//    tries it.
//  - the transmit lock guards the mode and tune-dialog pointers for the
//    playback thread: getTxSamples only tries it (0 samples while busy), the
//    GUI thread takes it, waiting, while it destroys the mode or sets, clears
//    and deletes the tune dialog. Received blocks never take it, so decoding
//    cannot cut a transmission short.
class CRxView : public QMainWindow, public TxSampleSource, public CSpectrumClient
{
    Q_OBJECT
public:
    // The record id of records built only to ask for a QSO state.
    static constexpr int kQsoStateQueryRecId = -20000;
    // The same marker as the unsigned record id carries it.
    static constexpr uint kQsoStateQueryRecIdU = static_cast<uint>(kQsoStateQueryRecId);
    // The character-format property that names the span class of coloured
    // text ("classNewCall", "classSentText", ...), so a colour change can
    // reach text already shown.
    static constexpr int kSpanClassProperty = QTextFormat::UserProperty + 1;

    CRxView(QWidget *parent, const QString &stModeName);
    ~CRxView() override;

    // Mode hosting.
    void InitMode();
    void DeleteMode(bool bRecreateView);
    void SetMode(const QString &stModeName);
    int getTxSamples(qint16 *pBuffer, int iCount) override;
    void setModeTx(int iOn);
    void clearReceiver();
    void addLogNote(const QString &stWhat, const QString &stText);
    void SetBand(const QString &stBand);
    void SetDialFrequency(double dFrequencyKHz);
    bool hasTxSoundDevice() const;
    CTxView *createTxView();

    // Sound-device binding.
    void CreateInputDevice(int iDeviceId, int iChannel);
    void setInputDevice(SoundDevice *pDevice, bool bTemporary);
    void SetOutputDevice(SoundDevice *pInputDevice, SoundDeviceInfo *pOutput);
    SoundDevice *ownInputDevice() const { return m_pOwnInputDevice; }
    SoundDevice *inputDevice() const { return m_pInputDevice; }
    QString soundInfoKey() const { return m_stSoundInfoKey; }
    int sampleRate() const { return m_iSampleRate; }
    int deviceIndex() const { return m_iDeviceIndex; }

    // The "RxViewDock" dock that holds the view; null when there is none.
    static CRxViewDock *findDock(const CRxView *pView);
    CRxViewDock *findDock() const;
    // The view's record "Rx%1" (index in decimal) in the settings' current
    // group; the save writes the mode name.
    void restoreSettings(int iIndex, QSettings *pSettings, QDockWidget *pDock);
    void saveSettings(int iIndex, QSettings *pSettings, QDockWidget *pDock);
    // The mode's own settings file ("<object name>.JSON" in the user data
    // folder); the load notes the mode in the event trace.
    void LoadModeSettings(CKovMode *pMode);
    void saveModeSettings(CKovMode *pMode);
    // The main window's status-bar stacks show this window's tool bar and
    // its mode's receive controls.
    void updateStackControls();
    // The tool bar of the window's status bar and its mode list.
    QToolBar *toolBar() const;
    MenuButton *modeListButton() const { return m_pModeButton; }
    QAction *clearAction() const { return m_pActClear; }
    QAction *txControlsAction() const { return m_pActTxControls; }
    // The spectrum window and log bar the main window put this window under
    // (connected anew on every call; null: none).
    void connectModeSignals(SpectrumWidget *pSpectrum, LogBar *pLogBar);
    SpectrumWidget *spectrum() const { return m_pSpectrum; }
    LogBar *logBar() const { return m_pLogBar; }
    // The spectrum windows of the view's device, in the order of the main
    // window's docks.
    static QList<SpectrumWidget *> spectrumWidgets(const CRxView *pView);
    void setDockTitleColor(const QString &stColor);
    void setDockTitleText(const QString &stText);

    // What the spectrum window asks of the windows it feeds.
    CRxView *spectrumClientView() override { return this; }
    CKovMode *spectrumClientMode() const override { return m_pMode; }
    QString spectrumClientSoundKey() const override { return m_stSoundInfoKey; }
    int spectrumClientChannel() const override { return m_iChannel; }
    int spectrumClientSampleRate() const override { return m_iSampleRate; }
    SpectrumWidget *spectrumClientSpectrum() const override { return m_pSpectrum; }
    void spectrumClientSetOutputDevice(SoundDevice *pInput, SoundDeviceInfo *pOutput) override
    {
        SetOutputDevice(pInput, pOutput);
    }
    void spectrumClientSetDial(double dFrequencyKHz, const QString &stBand) override
    {
        SetBand(stBand);
        SetDialFrequency(dFrequencyKHz);
    }
    void spectrumClientSetDockTitle(const QString &stText, const QString &stColor) override
    {
        setDockTitleText(stText);
        setDockTitleColor(stColor);
    }

    // The look and limits the settings give the window: the span classes'
    // colours, the pause length, the block limit, logging, the mode's
    // transmit shift and, for weak-signal modes, state colours and station
    // parameters. Run at construction, after every mode switch and after
    // the configuration dialog.
    void applyTextStyles();
    // The state colours, as one JSON object, to a weak-signal mode.
    void sendStateColors(CKovMode *pMode);
    // The word at a position of the text (the selection when there is one);
    // the view selects it.
    QString wordAt(const QPoint &position);
    QString font() const { return m_stFont; }
    // The receive text's menu: Clear, the word into the log bar's fields,
    // the font and the mode's entries; shown through UserPrompt.
    void contextMenuEvent(QContextMenuEvent *pEvent) override;

    // Time the GUI thread rests after a completed or ignored SetMode; tests
    // shorten it (default 500 ms).
    static void setModeSwitchPauseMs(int iMs);
    // The UTC clock of the event trace and of the receive-text log's file
    // names; tests set a fixed one (empty: the system clock).
    static void setUtcClock(std::function<QDateTime()> clock);
    static QDateTime utcNow();

    // Appends the log buffer to this window's receive-text log of the
    // current UTC day ("Kova4.Rx<number>.<yyyy.MM.dd>.txt" in the receive-log
    // folder) in Latin-1; with logging off the buffer is dropped. A folder
    // or file that cannot be had keeps the buffer for the next write.
    void writeRxLog();
    bool rxViewLogEnabled() const { return m_bRxViewLogEnabled; }
    void setRxViewLogEnabled(bool bOn) { m_bRxViewLogEnabled = bOn; }

    CKovMode *mode() const { return m_pMode; }
    QLibrary *library() const { return m_pLibrary; }
    QString modeName() const { return m_stModeName; }
    QString subModeName() const { return m_stSubModeName; }
    QString trace() const { return m_stTrace; }
    QString rxLog() const { return m_stRxLog; }
    int viewNumber() const { return m_iViewNumber; }
    // The number the spectrum's pins give this window (-1 until one does),
    // shown in the text's corner; the log files keep the creation number
    // above. A change repaints the text and retitles the dock "#n: mode".
    void setViewNumber(short iNumber);
    int spectrumNumber() const { return m_iSpectrumNumber; }
    void spectrumClientSetViewNumber(short iNumber) override { setViewNumber(iNumber); }
    bool isCW() const { return m_bCW; }
    bool isVoice() const { return m_bVoice; }
    bool isWeakSignal() const { return m_bWeakSignal; }
    bool isHell() const { return m_bHell; }
    CTxView *txView() const { return m_pTxView; }
    CKovDockWidget *txDock() const { return m_pTxDock; }
    AudioOut *audioOut() const { return m_pAudioOut; }
    QString band() const { return m_stBand; }
    double dialFrequency() const { return m_dDialFrequency; }
    int channel() const { return m_iChannel; }
    void setChannel(int iChannel) { m_iChannel = iChannel; }
    // The lock a received block is processed under (see the class comment).
    QMutex &receiveLock() { return m_mutexAddRxSamles; }

signals:
    void signalSSSendState(QObject *sender, bool bState);
    void signalSetAudioFqToLogBar(quint32 uFq);
    void signalRXGetCatSettings(CRxView *pView);
    void inputReady(int iChannel, short *pSamples, int iCount);
    // For the log bar: the received report and exchange from the text, and
    // the fields a weak-signal mode hands over.
    void signalLogRstChanged(QString stRst);
    void signalLogExchChanged(QString stExchange);
    void signalRxRstChanged(QString stRst);
    void signalTxRstChanged(QString stRst);
    void signalLogCallChanged(QString stCall);
    void signalLogLocatorChanged(QString stLocator);
    void deviceReleased();
    void signalOnAFC(QObject *sender, bool state);
    void signalChangeReversePaddle(QObject *sender);

public slots:
    // The font dialog for the receive text ("font-family…" in m_stFont).
    void slotSelectFont();
    // A double-clicked word into the log bar: call, exchange, locator or
    // report; otherwise the context menu.
    void slotMouseDoubleClick(QMouseEvent *pEvent);
    // The transmit window's dock: shown (created when missing) or hidden,
    // which also ends a transmission in progress.
    void ShowHideTxControls();
    void ShowTxControls();
    // The sound-device choice for this window's channel.
    void selectSoundDevice();
    void slotRxViewInputReady(int iChannel, short *pSamples, int iCount, int iDataType);
    // A device went away: the window has none afterwards.
    void slotDeviceReleased();
    void slotSaveAudioHistory();
    void slotBrowseAudioHistory();
    // Starts the tune carrier, or ends it when it is on.
    void slotStartTune(bool bState);
    // Ends the tune carrier, as the tune window's own buttons do.
    void slotStopTune();
    void slotModePTTChanged(QObject *pMode, bool bState);
    void slotModeTxChanged(QObject *pMode, bool bState);
    void slotModeChanged(CKovMode *pMode);
    bool IsModeTransmitting();
    // Whether the tune carrier is on.
    bool isTuning() const;
    // Every receive window bound to the CAT bar takes the settings; only a
    // CW mode is given the pitch and sideband (commands 110, 113 and 54).
    void slotRXSetCatSettings(CRxView *pView, CCatSettings &settings);
    void slotAudioFqChanged(QObject *pSender, double dFqRx);
    void slotCharReceived(QChar ch);
    void slotEchoCharReceived(QChar ch);
    void slotModeDataReceived(uint32_t uData, uint32_t uStatus);
    void slotCheckCall(QString stCall, double dFrequency, bool bShowBookMarks, int &iResult);
    void slotGraberCallsign(QObject *pSender, QString stCall);
    void slotGraberRST(QObject *pSender, QString stRst);
    void slotGraberExch(QObject *pSender, QString stExchange);
    // Commands from the hub: only the active receive window acts.
    void slotSetFocusTxWiew(QObject *pSender);
    void slotStopFocusTxWiew(QObject *pSender);
    void slotClearFocusTxWiew(QObject *pSender);
    void slotOnAFC(QObject *pSender, bool bState);
    void slotChangeReversePaddle(QObject *pSender);
    void slotSetContestMode(bool bOn);
    // The hosted mode's own settings dialog, noted in the event trace.
    void ShowModeSettingsDialog();
    // The mode list: a chosen entry switches the mode, a right click opens
    // the mode's settings.
    void slotSelectNewMode(QAction *pAction);
    void slotBtnModeListMousePressEvent(QMouseEvent *pEvent);
    void slotClear(bool bState);
    // Connected by weak-signal plug-ins by signature text (rxviewcontract.h).
    void slotJTSetLogData(qint32 DataType, QString Data, QString Info);

public:
    // The receive text pipeline: the 100 ms tick and the drain.
    void onTimerTick();
    void processRxQueues();
    // The last call the line analysis found.
    QString grabCall() const { return m_stGrabCall; }
    // The span class of a call in the given QSO state.
    static QString spanClassForState(int iState);
    // A "-"-separated exchange: its most frequent piece (the smallest of
    // equally frequent ones); other texts unchanged.
    static QString mostFrequentPiece(const QString &stExchange);

protected:
    // Plain keys of a keyboard mode go to the transmit window.
    void keyPressEvent(QKeyEvent *pEvent) override;
    // A thin white frame inside the window.
    void paintEvent(QPaintEvent *pEvent) override;
    void leaveEvent(QEvent *pEvent) override;

private:
    // Releases the tune carrier and closes its window; nothing when off.
    void endTune();
    // The tune button shows whether the carrier is on.
    void showTuneState(bool bOn);
    struct SLineAnalysis
    {
        QString stText; // the display line up to the blank
        int iStart = 0; // its document position
        int iLastCall = -1; // index of its last call word
        int iState = -1; // the QSO state of that call
    };
    void showReceived(CRxViewTextEdit *pView, char c, quint32 uStatus);
    void recolourSpans(CRxViewTextEdit *pView);
    SLineAnalysis analyseLine(QTextCursor cursor);
    void applyPTT(CKovMode *pMode, bool bState);
    // The mode's own macro set becomes the active one; the dock is marked.
    void applyModeMacros();
    void refreshDock();
    // Appends a received or sent code with its status under the queue lock
    // (tried for 10 ms; the GUI drain waits up to 100 ms for it).
    void queueRx(uint32_t uData, uint32_t uStatus);
    void setModePointer(CKovMode *pMode);
    void showTxDock();
    void connectHub();
    void createToolBar();
    // The mode's receive controls come back from the main window's stack
    // into this window's status bar, where the mode removes them.
    void reclaimModeControls(CKovMode *pMode);
    bool findStacks(QStackedLayout **ppRxStack, QStackedLayout **ppModeStack) const;
    // Weak-signal modes hide Clear and the transmit controls.
    void updateToolActions();
    void reconnectWeakSignalReports();

    using InitModeFunction = CKovMode *(*)(int, QObject *, const char *);

    int m_iViewNumber = 0;
    int m_iSpectrumNumber = -1;
    QLibrary *m_pLibrary = nullptr;
    InitModeFunction m_pInitModeFunction = nullptr;
    CKovMode *m_pMode = nullptr; // written under m_txLock
    QString m_stModeName;
    QString m_stSubModeName;
    QColor m_colorTx {160, 0, 0};
    QColor m_colorRx {Qt::black};
    CTxView *m_pTxView = nullptr;
    QUuid m_uuid;
    bool m_bCW = false;
    bool m_bVoice = false;
    bool m_bWeakSignal = false;
    bool m_bHell = false;
    QString m_stFont;
    CKovDockWidget *m_pTxDock = nullptr;
    SoundDevice *m_pOwnInputDevice = nullptr;
    SoundDevice *m_pInputDevice = nullptr;
    AudioOut *m_pAudioOut = nullptr;
    QString m_stSoundInfoKey;
    int m_iChannel = -1;
    int m_iSampleRate = 12000;
    int m_iDeviceIndex = -1;
    double m_dDialFrequency = 0.0;
    QString m_stTrace;
    QMutex m_mutexAddRxSamles;
    CDlgTune *m_pTuneDialog = nullptr; // written under m_txLock
    QString m_stBand;
    std::mutex m_txLock;
    LogBar *m_pLogBar = nullptr; // cleared when it goes
    SpectrumWidget *m_pSpectrum = nullptr; // cleared when it goes
    QMetaObject::Connection m_logBarGone;
    QMetaObject::Connection m_spectrumGone;

    // Receive text pipeline.
    std::mutex m_mutexRxQueue; // plain: the playback thread echoes into it
    QVector<quint32> m_vecRxData;
    QVector<quint32> m_vecRxStatus;
    QString m_stRxLog;
    bool m_bRxViewLogEnabled = true;
    char m_chLastLogChar = 0;
    int m_iLastTickSecond = 0;
    bool m_bClearRequest = false;
    QString m_stGrabCall;
    QTimer m_rxTimer;
    // The mode's PTT off waits here until the sound output has played what
    // the mode handed it before: the end of a transmission goes on the air.
    QTimer m_pttOffTimer;

    // Tool bar (owned by the status bar's tool bar).
    MenuButton *m_pModeButton = nullptr;
    QAction *m_pActClear = nullptr;
    QAction *m_pActTxControls = nullptr;
};
