#pragma once

// The FT8 mode object: the CKovMode the host drives FT8 through. It owns the
// engine (FT8V2_Transceiver, which owns the receiver and its six decoding
// threads), the two alternative windows, the status-bar tool bar, two
// timers and a UDP socket; it keys the transmitter from the exchange states.
//
// The QSO path: decodes are offered to the current session
// (FT8V2_Session), which moves the QSO on; a 200-ms timer watches the
// session's flags, hands a QSO whose reports are exchanged to the host's
// log bar once, and ends a complete or abandoned QSO.
//
// Threading: everything runs in the GUI thread except getTxSamples (the
// host's audio-output thread) and processRxSamples (the host's receive
// path); both only reach the transceiver, whose shared fields are atomics,
// and read the attenuation, itself an atomic.

#include "modehost/kovmode.h"
#include "plugins/ft8/engine/ft8transceiver.h"
#include "plugins/weaksignal/ui/ft8rowcolours.h"

#include <QColor>
#include <QFont>
#include <QIcon>
#include <QString>
#include <QStringList>

#include <atomic>

class FT8V2_JT_Widget;
class FT8V2_Session;
class FT8V2_SettingsDialog;
class FT8V2_ToolBar;
class FT8V2_Widget;
class QCheckBox;
class QHBoxLayout;
class QLabel;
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
    // Opens the settings dialog with open() (no nested event loop) and
    // applies it from its finished signal, guarded by a QPointer: OK applies
    // it, Cancel puts the attenuation back, and a mode deleted meanwhile
    // takes the dialog along (ft8kovmodedialog.cpp).
    void showSettingsDialog() override;
    // Sets the receiver's banks to decoder preset 0..2; Custom (3) and other
    // values leave them as they are.
    void ApplyDecoderPresetToBanks(int preset);

    // The settings object of the host's "FT8.JSON": read once after binding
    // (a missing key or one of another JSON type keeps the field), written
    // once before unbinding with "Name" and every key of SettingsKeys.
    void loadSettings(const QJsonObject &joSettings) override;
    void saveSettings(QJsonObject &joSettings) override;
    // The stored keys in the order they are written and read.
    static QStringList SettingsKeys();
    // Sets the controls from the settings (after construction and a load).
    void RefreshControls();

    void setGUIType(int type);
    // Replaces the session by one of kind mode (0 standard, 1 Hound, 2 CQ
    // WW) when the kind changes or force is set; gives it the own call and
    // grid in every case.
    void setQSOMode(int mode, bool force);

    // A decode offered to a running automated session; an accepted one
    // puts the session's next step on the air.
    void OfferDecodeToSession(const QString &message, double frequency, double snr, const QString &report,
                              double quality, const QString &info);
    // Pins the transmit slots to the parity that answers a message received
    // at time ("hh:mm:ss").
    void DefineTimeSlotFromTime(const QString &time);
    // The report text of an SNR in dB: sign and at least two digits.
    static QString ReportText(double snrDb);
    // The slot's second as the tool bar shows it ("7/15 ").
    static QString SlotSecondText(int second);
    // The row of a decode (or an own transmission) into both windows'
    // lists, with a separator before the first band-activity row of a slot.
    void AddDecodeRow(const QString &message, double frequency, const QString &report, const QString &info,
                      bool ownTransmission);
    // The backgrounds of a row's call signs by their state in the log.
    FT8V2_RowColours ComputeRowColours(const QString &row, double frequency, const QFont &font);
    // The status and each decode to programs on this computer (ft8udp.h).
    void SendUDPStatus();
    void SendUDPDecode(const QString &message, double snr, double frequency);
    // False for a free text the codec would cut or change (more than 13
    // characters, or characters outside its alphabet).
    static bool IsSendableText(const QString &text);
    // The host's state of a call (0 when nobody answers).
    int CheckCall(const QString &call, double audioFrequency);
    void AppendRow(const QString &row, const FT8V2_RowColours &record, bool toBandActivity, bool toQsoList);

    // Sends text: through a running session, as the start of a session when
    // the session lists it, else as a plain transmission with one try.
    void SendMessage(const QString &text, bool force);
    bool StartSession(const QString &text);
    // A message picked by hand while a QSO runs.
    void SelectManualMessage(const QString &text);
    // The standard session's roger word: RRR, RR73, R73 in turn.
    void CycleRogerMessage();
    int TerminateExchange();
    // "Halt Tx": ends the exchange and asks the host to stop whatever else
    // it transmits (a tune carrier, an automatic CQ).
    void HaltTx();
    void ClearQSO(bool unused = false);
    void GenerateMessages();
    // Hands the QSO to the host's log bar: the call at once, the grid, the
    // reports and the save 5 s later, with the values of this call.
    void LogQSO(bool prompt);
    void ShowTransceiverMessage();
    void ShowMessage(const QString &text);
    // The lock buttons, their icons and the frequency boxes, each enabled
    // exactly while its frequency is unlocked.
    void ShowLocks();

    int GUIType = 0;
    QWidget *Container = nullptr;
    QHBoxLayout *Layout = nullptr;
    FT8V2_Widget *MainWidget = nullptr;
    FT8V2_JT_Widget *JTWidget = nullptr;
    FT8V2_ToolBar *ToolBar = nullptr;
    FT8V2_Transceiver *Transceiver = nullptr;
    FT8V2_Session *Session = nullptr;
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
    // Every 100 ms: the windows and the tool bar from the mode's state, each
    // frequency box enabled exactly while its frequency is unlocked; at
    // second 7 of every slot a new separator block and the status datagram.
    void slotControlsUpdateTimerTick();
    void slotDecodingClicked(QString Text, QString Word);
    void slotDecodingDoubleClicked(QString Text, bool IsPrimary);
    void slotOnToolButtonRxFrequencyLockedClicked(bool State);
    void slotOnToolButtonTxFrequencyLockedClicked(bool State);
    void slotOnButtonRxFrequecyToTxClicked();
    void slotOnButtonTxFrequecyToRxClicked();

private:
    void applySettingsDialog(const FT8V2_SettingsDialog &dialog);
    // The QSO mode's part of a controls tick for one window: the mode's
    // label, the automation boxes (a Hound is always automated and keeps
    // no lock), Running set from a focused, checked automation box when
    // enoughRows.
    void applyQsoMode(QLabel *label, QCheckBox *automated, QCheckBox *respond, bool enoughRows);
    // The QSO data into the windows' DX edits.
    void showQsoData();
    // The rest of a completed QSO's tick (after the notice, when shown),
    // then the tick's other steps.
    void finishCompletion();
    void tickRest(bool completed);
    // The log data after the call: grid, reports, and the save.
    // Stops the exchange; a running session gets status, unless it is
    // null (a completed QSO keeps its own).
    int stopExchange(const QString &status);
    // The QSO data to the session (own call and grid, his call and grid,
    // the report sent and, withReceived, the one received) and back.
    void giveQsoToSession(bool withReceived);
    void takeQsoFromSession();

    // The QSO last handed to the log by the session timer: a second
    // reports-exchanged event of the same QSO does not log it again.
    bool m_bQsoLogged = false;
    QString m_stLoggedCall;
};
