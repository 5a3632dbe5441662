#pragma once

// The FT8 mode object: the CKovMode the host drives FT8 through. It owns the
// engine (FT8V2_Transceiver, which owns the receiver and its six decoding
// threads), the two alternative windows, the status-bar tool bar, two
// timers and a UDP socket; it keys the transmitter from the exchange states.
//
// Threading: everything runs in the GUI thread except getTxSamples (the
// host's audio-output thread) and processRxSamples (the host's receive
// path); both only reach the transceiver, whose shared fields are atomics,
// and read the attenuation, itself an atomic.

#include "modehost/kovmode.h"
#include "plugins/ft8/engine/ft8transceiver.h"

#include <QColor>
#include <QFont>
#include <QIcon>
#include <QString>

#include <atomic>

class FT8V2_JT_Widget;
class FT8V2_ToolBar;
class FT8V2_Widget;
class QHBoxLayout;
class QTimer;
class QUdpSocket;
class QWidget;

class FT8V2_KovMode : public CKovMode
{
    Q_OBJECT

public:
    explicit FT8V2_KovMode(QObject *host);
    ~FT8V2_KovMode() override;

    int getTxSamples(short *pBuffer, int iCount) override;
    int processRxSamples(short *pBuffer, int iCount) override;
    void setTxSampleRate(double dRate) override;
    void setRxSampleRate(double dRate) override;
    void setTxFrequency(double dHz, bool bForce) override;
    void setRxFrequency(double dHz, bool bForce) override;
    double bandwidth() override;
    double centerOffset() override;
    void setStateColors(const QJsonObject &joColors) override;
    void setParameter(QString stValue, int iKind) override;
    void installControls(QMainWindow *pHost, bool bTx) override;
    void removeControls(QMainWindow *pHost, bool bTx) override;

    void setGUIType(int type);
    // Sends text as a manual message (with force, replacing one on the air).
    void SendMessage(const QString &text, bool force);
    int TerminateExchange();
    void ShowTransceiverMessage();
    void GenerateMessages();

    int GUIType = 0;
    QWidget *Container = nullptr;
    QHBoxLayout *Layout = nullptr;
    FT8V2_Widget *MainWidget = nullptr;
    FT8V2_JT_Widget *JTWidget = nullptr;
    FT8V2_ToolBar *ToolBar = nullptr;
    FT8V2_Transceiver *Transceiver = nullptr;
    QTimer *ControlsTimer = nullptr;
    QTimer *SessionOutputTimer = nullptr;
    QUdpSocket *UdpSocket = nullptr;
    double DialFrequency = 14074.0; // kHz
    QString Band;
    QString MyCall, MyGrid, HostCall, HostGrid;
    QString ReportSent, HisCall, HisGrid, ReportReceived;
    QFont DisplayFont;
    int CurrentSecond = 0;
    int PreviousSecond = 0;
    QIcon LockIcon, UnlockIcon;
    int RowsSinceSeparator = 0;

    // Settings, with their defaults.
    bool OverridePersonalData = false;
    int MaxRetriesCount = 10;
    bool AddSeparator = true;
    bool StartNewTimeSlotAtTop = false;
    int ShowRecentCount = 1000;
    bool ClearMessagesListAfterQSO = false;
    std::atomic<float> TxAttenuationdB {0.0f};
    bool AutoEnableTx = true;
    bool AutoDisableTx = true;
    int DecoderPreset = 1;
    bool AutoScroll = true;
    bool TuneOnClick = false;
    int DisplayMode = 0;
    bool CaptureMessagesOnRxFrequency = true;
    int RxDelayMs = 0;
    bool AutoDefineProperTimeSlotToTransmit = true;
    bool StartCQInNearestNextTimeSlot = true;
    bool Automated = true;
    bool RespondToFirstCall = true;
    bool Interupt = false;
    bool PromptToLog = true;
    bool NotifyWhenComplete = false;
    bool ClearAfterComplete = false;
    bool ClearQsoDataWhenStartCQ = false;
    int QSOMode = 0;
    bool HoundRxWholeBand = false;
    bool CQWWAutoTurn = true;
    bool AudioSplit = false;
    QColor ColorMyCall {255, 102, 102};
    QColor ColorNew {0, 255, 255};
    QColor ColorBefore {170, 170, 0};
    QColor ColorNewDxcc {255, 0, 255};
    QColor ColorNewMult {0, 127, 255};
    QColor ColorNotAllowed {Qt::gray};
    QColor ColorUnknown {Qt::white};
    QColor ColorTX {Qt::yellow};
    QColor ColorCQ {102, 255, 102};
    bool BookMarksShow = false;

signals:
    void SignalOnLogQSOData(qint32 DataType, QString Data, QString Info);
    void SignalQSOComplete(QString Result, int &Intention);

public slots:
    void slotGIUTypeChanged(int Value);
    void slotSessionOutputTimerTick();
    void slotOnTransceiverStateChanged(FT8V2_MessagesExchandeState Current, FT8V2_MessagesExchandeState Next);
    void slotOnNewMessage(QString Message, double Frequency, double SNRdB, double Quality, QString Info);
    void slotControlsUpdateTimerTick();
    void slotOnToolButtonRxFrequencyLockedClicked(bool State);
    void slotOnToolButtonTxFrequencyLockedClicked(bool State);
    void slotOnButtonRxFrequecyToTxClicked();
    void slotOnButtonTxFrequecyToRxClicked();

private:
    void addRow(const QString &row);
};
