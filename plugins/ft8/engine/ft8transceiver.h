#pragma once

// The FT8 engine the mode object owns: the slot clock (four 15-s slots a
// minute, followed by a 50-ms tick), the transmit exchange (render once,
// wait for an enabled slot, play, wait for an answer, repeat up to a retry
// limit), the receiver with its two decoder banks (fast hand-off at 11.5 s,
// deep at 14 s into every slot) and the 10-s duplicate filter over the
// decodes of the six decoding threads.
//
// Time comes from FT8V2_Clock only; a test installs its own clock and calls
// slotPreciseTimerTick itself.
//
// Threading. The GUI thread runs the tick, StartExchange, TerminateExchange
// and the duplicate filter; the host's audio-output thread runs
// PullTransmitAudio, its input thread AddReceiveSamples. The pull and every
// change of the exchange state happen under the transmit buffer's one short
// lock (WS_TransmitBuffer), so the audio path takes a start only in Starting
// and a terminated transmission sends nothing more. A new rendering is made
// aside, outside the lock, and swapped in under it: a forced replacement
// changes the text only between two blocks. The fields both sides read are
// atomics. Decodes reach the GUI thread through the shared relay
// (WS_DecodeRelay) and its duplicate window.

#include "plugins/weaksignal/engine/wsdecoderelay.h"
#include "plugins/weaksignal/engine/wstxbuffer.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

class FT8V2_Receiver;
class FT8V2_ToneGenerator;
class QTimer;

enum class FT8V2_MessagesExchandeState : int {
    Idle = 0,
    WaitingForStart = 1,
    Starting = 2,
    Transmitting = 3,
    TransmissionTerminated = 4,
    TransmissionComplete = 5,
    WaitingForAnswer = 6,
    NoAnswer = 7,
    ExchangeDone = 8,
    ExchangeTerminated = 9,
};

using XState = FT8V2_MessagesExchandeState;

class FT8V2_Transceiver : public QObject
{
    Q_OBJECT

    // First, so that the public references below bind to constructed objects.
    WS_TransmitBuffer m_TxBuffer;
    WS_DecodeRelay m_Relay;

public:
    static constexpr int kSlotMs = 15000;
    static constexpr int kFastHandOffMs = 11500;
    static constexpr int kDeepHandOffMs = 14000;
    static constexpr qint64 kDuplicateWindowMs = WS_DecodeRelay::kDuplicateWindowMs;

    explicit FT8V2_Transceiver(QObject *parent = nullptr);
    ~FT8V2_Transceiver() override;

    bool StartExchange(const QString &text, int retries, bool force);
    int TerminateExchange();
    void SetExchangeState(int state);
    QString StateText() const;
    int PullTransmitAudio(short *buffer, int count);
    int AddReceiveSamples(short *samples, int count);

    // A copy of what the audio path plays (for tests and the bench).
    std::vector<float> RenderedSamples() const;
    int RenderedLength() const;
    // The tones of the current message.
    std::vector<int> Tones() const;

    std::atomic<bool> TxEnabled {false};
    std::atomic<bool> Transmitting {false};
    std::atomic<bool> StartRequested {false};
    int AnswerTimeoutMs = 15000;
    int AnswerElapsedMs = 0;
    std::unique_ptr<FT8V2_ToneGenerator> ToneGenerator;
    FT8V2_Receiver *Receiver = nullptr;
    double TxSampleRate = 12000.0;
    double TxAudioFrequency = 1000.0;
    std::atomic<double> RxSampleRate {12000.0};
    double RxAudioFrequency = 1000.0;
    std::atomic<int> &TxPosition = m_TxBuffer.Position;
    std::atomic<float> TxGain {1.0f};
    int AllowPartialTxStartMs = 5000;
    bool SlotTxEnabled[4] = {true, true, true, true};
    std::atomic<double> &TxProgress = m_TxBuffer.Progress;
    int TxStartOffsetMs = 500;
    int WaitLimitMs = 0;
    bool FastHandOffDone = false;
    bool DeepHandOffDone = false;
    QString Message;
    std::atomic<int> State {0};
    int ReportedState = 0;
    int MsInSlot = 0;
    int PreviousMsInSlot = 0;
    int SlotIndex = 0;
    float SlotFraction = 0.0f;
    int RetryCount = 0;
    int RetryLimit = 1;
    QList<RecentMessage> &RecentMessages = m_Relay.RecentMessages;

public slots:
    void slotPreciseTimerTick();
    void slotOnNewMessage(QString Message, double Frequency, double SNRdB, double Quality, QString Info);

signals:
    void SignalOnNewMessage(QString Message, double Frequency, double SNRdB, double Quality, QString Info);
    void SignalStateChanged(FT8V2_MessagesExchandeState Previous, FT8V2_MessagesExchandeState Next);

private:
    void stepExchange(bool newSlot, int elapsed);
    // Renders text aside and swaps it in; the buffer's lock must not be held.
    void render(const QString &text);

    QTimer *m_pTimer = nullptr;
};
