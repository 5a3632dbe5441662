#pragma once

// The FT4 mode object: the CKovMode the host drives FT4 through. It owns the
// engine (FT4_Transceiver with its receiver and two decoding workers), the
// operating panel laid into the host window, the status-bar tool bar, two
// timers, a UDP socket for the local status and decode reports, and at most
// one QSO session (Run CQ, search and pounce or Hound).
//
// Decodes arrive in the GUI thread (slotOnNewMessage), are offered to the
// running session and become rows of the panel's two lists, coloured by the
// host's answer for each call sign; a 100-ms timer keeps the panel, the tool
// bar and the settings in step and, four seconds after each slot start,
// opens a new separator block and reports the status; a 200-ms timer turns
// the session's completion, busy partner and log requests into actions.
//
// Threading: everything runs in the GUI thread except getTxSamples (the
// host's audio output), which reads the attenuation (an atomic) and writes
// the transceiver's gain (an atomic).

#include "modehost/kovmode.h"
#include "plugins/ft4/engine/ft4transceiver.h"
#include "plugins/weaksignal/ui/ft8rowcolours.h"

#include <QColor>
#include <QDateTime>
#include <QFont>
#include <QFontMetrics>
#include <QIcon>
#include <QString>
#include <QStringList>

#include <atomic>

class FT4_Session;
class FT4_SettingsDialog;
class FT4_ToolBar;
class FT4_Widget;
class QListWidgetItem;
class QTimer;
class QUdpSocket;

using FT4_RowDecoration = FT8V2_RowColours;

class FT4_KovMode : public CKovMode
{
    Q_OBJECT

public:
    explicit FT4_KovMode(QObject *host);
    ~FT4_KovMode() override;

    int getTxSamples(short *buffer, int count) override;
    int processRxSamples(short *buffer, int count) override;
    void setTxSampleRate(double rate) override;
    void setRxSampleRate(double rate) override;
    void setTxFrequency(double hz, bool force) override;
    void setRxFrequency(double hz, bool force) override;
    double bandwidth() override;
    double centerOffset() override;
    // Opens the settings dialog with open() (no nested event loop) and
    // applies it from its finished signal, guarded by a QPointer: OK takes
    // the record back, any other result puts the attenuation back.
    void showSettingsDialog() override;
    // A missing key or one of another JSON type keeps the member.
    void loadSettings(const QJsonObject &json) override;
    void saveSettings(QJsonObject &json) override;
    void setStateColors(const QJsonObject &colors) override;
    void setParameter(QString value, int kind) override;
    void installControls(QMainWindow *host, bool tx) override;
    void removeControls(QMainWindow *host, bool tx) override;

    // The stored keys in the order they are written and read.
    static QStringList SettingsKeys();
    // Sets the workers to decoder preset 0..2; Custom (3) and other values
    // leave them as they are.
    void ApplyDecoderPresetToWorkers(int preset);
    // The settings into the panel and the tool bar.
    void UpdateControls();
    // The lock buttons, their pictures and the frequency boxes, each box
    // enabled exactly while its frequency is unlocked.
    void ShowLocks();

    // The decode lists.
    void AddMessageToLists(const QString &message, double frequency, const QString &report, const QString &info,
                           bool own);
    // The row text of a decode or an own transmission ("Tx" as report).
    static QString DecodeLine(const QString &time, const QString &report, const QString &frequency,
                              const QString &message, const QString &info);
    QFont ListFont() const;

    // Call states and network reports.
    int CheckCallState(const QString &call, double audioFrequency);
    FT4_RowDecoration MakeRowDecoration(const QString &line, double audioFrequency, const QFont &font);
    void DecorateCallWord(const QString &line, const QString &word, double audioFrequency, int span,
                          const QFontMetrics &metrics, FT4_RowDecoration &record);
    void SendUDPStatus();
    void SendUDPDecode(const QString &message, double snr, double audioFrequency);

    // The QSO side: the standard messages, the sessions and the log.
    // Rebuilds the standard message list from the QSO fields.
    void GenerateStandardMessages();
    void ClearQSOData();
    // Sends a chosen text: through the running session, by a new session
    // for a standard message, or as a manual exchange. A text the codec
    // would cut is refused, with a note in the exchange state label.
    void SendMessage(const QString &text);
    bool StartSession(const QString &text);
    void StopSession();
    // Offers a decode to the running session and sends its next step.
    void FeedSession(const QString &message, double frequency, double snr, const QString &report, double quality,
                     const QString &info);
    // The row of the transceiver's message (or of text) in the standard
    // message list, made current; -1 when there is none.
    int SelectCurrentMessage();
    int FindManualMessage(const QString &text);
    // Hands the QSO to the host's log bar: the call at once, the rest after
    // the operator's confirmation or, without prompt, logDelayMs later as
    // it was at the call. Neither waits in a nested event loop; a mode
    // deleted meanwhile sends nothing.
    void LogQSO(bool prompt);

    FT4_Widget *widget = nullptr;
    FT4_ToolBar *toolBar = nullptr;
    FT4_Transceiver *transceiver = nullptr;
    FT4_Session *session = nullptr;
    QTimer *controlsTimer = nullptr;
    QTimer *sessionOutputTimer = nullptr;
    QUdpSocket *udpSocket = nullptr;
    int maxRetries = 10;
    bool sessionRunning = false;
    double dialFrequency = 14074.0; // kHz, the host's unit
    QString bandName;
    bool overridePersonalData = false;
    QString myCall;
    QString myGrid;
    QString hostCall;
    QString hostGrid;
    QString myReport;
    QString hisCall;
    QString hisGrid;
    QString hisReport;
    bool addSeparator = true;
    bool startNewTimeSlotAtTop = false;
    int showRecentCount = 1000;
    bool clearMessagesListAfterQSO = false;
    std::atomic<float> txAttenuationDb {0.0f};
    bool autoEnableTx = true;
    bool autoDisableTx = true;
    int decoderPreset = 1;
    bool autoScroll = true;
    bool tuneOnClick = false;
    int displayMode = 0;
    bool captureOnRxFrequency = true;
    int rxDelayMs = 0;
    bool autoDefineTimeSlot = true;
    bool startCQInNearestNextTimeSlot = false;
    bool automated = true;
    bool respondToFirstCall = true;
    bool qsoInterrupt = false;
    bool promptToLog = true;
    bool notifyWhenComplete = false;
    bool clearAfterComplete = true;
    bool clearWhenStartCQ = true;
    bool houndMode = false;
    bool houndRxWholeBand = false;
    bool audioSplit = false;
    QColor backgroundColor {Qt::white};
    QColor textColor {Qt::black};
    bool useDefaultColors = false;
    int fontSize = 14;
    bool bookMarksShow = false;
    int currentSecond = 0;
    int lastSecond = 0;
    QColor qsoColorNew {Qt::transparent};
    QColor qsoColorBefore {Qt::transparent};
    QColor qsoColorNewMult {Qt::transparent};
    QColor qsoColorNotAllowed {Qt::transparent};
    QColor qsoColorNewDxcc {Qt::transparent};
    QColor qsoColorUnknow {Qt::transparent};
    QIcon lockIcon;
    QIcon unlockIcon;
    int decodesInSlot = 0;
    // The pause before the rest of an unprompted log hand-off.
    int logDelayMs = 5000;
    // Why the last text was not sent; shown instead of the exchange state
    // until the next send or state change.
    QString sendNotice;

signals:
    void SignalOnLogQSOData(qint32 DataType, QString Data, QString Info);
    void SignalQSOMayBeLogged(QString MyCall, QString MyGrID, QString MyReport, QString MyFrequency, QString HisCall,
                              QString HisGrID, QString HisReport, QString HisFrequency, QDateTime StartedAt,
                              QDateTime LoggedAt, QString Info);
    void SignalQSOComplete(QString Result, int &Intention);

public slots:
    void slotSessionOutputTimerTick();
    void slotOnTransceiverStateChanged(FT4_MessagesExchandeState Current, FT4_MessagesExchandeState Next);
    void slotOnNewMessage(QString Message, double Frequency, double SNRdB, double Quality, QString Info);
    void slotOnListWidgetAllIncomingMessagesItemClicked(QListWidgetItem *Item);
    void slotOnListWidgetAllIncomingMessagesItemDoubleClicked(QListWidgetItem *Item);
    void slotControlsUpdateTimerTick();
    void slotOnButtonTerminateExchangeClicked();
    void slotOnButtonTerminateQSOClicked();
    void slotOnToolButtonRxFrequencyLockedClicked(bool State);
    void slotOnToolButtonTxFrequencyLockedClicked(bool State);
    void slotOnButtonTuneRxFrequecyToTxClicked();
    void slotOnButtonTuneTxFrequecyToRxClicked();
    void slotOnButtonSettingsClicked();
    void slotOnButtonClearAllMessagesClicked();
    void slotOnButtonClearQSOMessagesClicked();
    void slotOnButtonToEndAllMessagesClicked();
    void slotOnButtonToEndQSOMessagesClicked();
    void slotOnButtonManualGenegateClicked();
    void slotOnListWidgetManualMessagesItemClicked(QListWidgetItem *Item);
    void slotOnListWidgetManualMessagesItemDoubleClicked(QListWidgetItem *Item);
    void slotOnButtonSendClicked();
    void slotOnButtonLogQSOClicked();
    void slotOnButtonClearQSOClicked();

private:
    void applySettingsDialog(const FT4_SettingsDialog &dialog);
    // The session's current step message; empty without one.
    QString sessionMessage() const;
    // A new session in place of the old one (deleted first).
    void replaceSession(FT4_Session *next);
    // The mode's QSO fields into the session.
    void fillSession();
    // The QSO fields into the three DX edits.
    void showQsoFields();
    // The transmit slots of one parity, and its radio button.
    void chooseSlots(bool odd);
    void enableAudioOnStart();
    // What follows a double-clicked call to this station.
    void answerCallToMe(const QString &msg, double frequency, const QString &report);
    // The rest of a completed QSO (after the notice, when one is shown).
    void finishCompletion();
    // The busy and log requests of the session.
    void serveSessionRequests();
    // The panel's part of a controls tick.
    void tickPanel();
    void tickToolBar();
};
