#pragma once

// The FT4 engine the mode object owns: the slot clock (eight 7.5-s slots a
// minute, followed by a 50-ms tick), the transmit exchange (render once,
// wait for an enabled slot, start within the start window, play, wait for
// an answer, repeat up to maxTransmissions), the receiver with its two
// decoding workers and the relay of their decodes, once per text in 10 s.
//
// Time comes from FT8V2_Clock only (the one clock of FT8 and FT4); a test
// installs its own clock and calls slotPreciseTimerTick itself.
//
// Threading. The GUI thread runs the tick, StartExchange, TerminateExchange,
// SetExchangeState, StateText and the relay; the host's audio-output thread
// runs PullTransmitAudio; AddReceiveSamples runs in the thread that delivers
// receive audio (the GUI thread). The pull and every change of the exchange
// state happen under the transmit buffer's one short lock, so the pull
// starts a transmission only in StartingTransmission and a halt before the
// first pull sends nothing. A new rendering is made aside and swapped in
// under the lock: a forced replacement changes the text only between two
// pulled blocks. state, transmitting, startPending, txIndex and txProgress
// are atomics.

#include "plugins/weaksignal/engine/wsdecoderelay.h"
#include "plugins/weaksignal/engine/wstxbuffer.h"

#include <QList>
#include <QObject>
#include <QString>

#include <atomic>
#include <memory>
#include <vector>

class FT4_Receiver;
class FT4_ToneGenerator;
class QTimer;

enum FT4_MessagesExchandeState : int {
    Idle = 0,
    WaitingForTransmissionStart = 1,
    StartingTransmission = 2,
    Transmitting = 3,
    TransmissionTerminated = 4,
    TransmissionComplete = 5,
    WaitingForAnswer = 6,
    ExchangeCompleteNoAnswer = 7,
    ExchangeDone = 8,
    ExchangeTerminated = 9,
};

using FT4_RecentMessage = RecentMessage;

class FT4_Transceiver : public QObject
{
    Q_OBJECT

    // First, so that the public references below bind to constructed objects.
    WS_TransmitBuffer m_TxBuffer;
    WS_DecodeRelay m_Relay;

public:
    static constexpr int kSlotMs = 7500;
    static constexpr int kSlots = 8;

    explicit FT4_Transceiver(QObject *parent = nullptr);
    ~FT4_Transceiver() override;

    // Queues or (force, while transmitting) replaces the message; false
    // without a generator, while transmitting without force, or for a text
    // the codec cannot pack or would cut (state and buffer stay).
    bool StartExchange(const QString &text, int maxTransmissions, bool force);
    void TerminateExchange();
    // Stored; the next tick reports it.
    void SetExchangeState(int state);
    QString StateText() const;
    int PullTransmitAudio(short *buffer, int count);
    int AddReceiveSamples(short *samples, int count);

    // A copy of what the audio path plays (tests, bench).
    std::vector<float> RenderedSamples() const;
    int RenderedLength() const;

    std::atomic<bool> audioEnabled {false};
    std::atomic<bool> transmitting {false};
    std::atomic<bool> startPending {false};
    int finalWaitMs = 7500;
    int waitElapsedMs = 0;
    std::unique_ptr<FT4_ToneGenerator> generator;
    FT4_Receiver *receiver = nullptr;
    double txSampleRate = 12000.0;
    double txAudioFrequency = 1000.0;
    double rxSampleRate = 12000.0;
    double rxAudioFrequency = 1000.0;
    std::atomic<int> &txIndex = m_TxBuffer.Position;
    std::atomic<float> gain {1.0f};
    int startWindowMs = 2500;
    bool slotEnabled[kSlots] = {true, true, true, true, true, true, true, true};
    std::atomic<double> &txProgress = m_TxBuffer.Progress;
    int txStartOffsetMs = 500;
    int waitPeriodMs = 0;
    QString currentMessage;
    std::atomic<int> state {Idle};
    int lastSignalledState = Idle;
    QTimer *preciseTimer = nullptr;
    int msInMinute = 0;
    int msInSlot = 0;
    int previousMsInSlot = 0;
    int slotIndex = 0;
    float slotFraction = 0.0f;
    int txCount = 0;
    int maxTransmissions = 1;
    QList<FT4_RecentMessage> &recentMessages = m_Relay.RecentMessages;

public slots:
    void slotPreciseTimerTick();
    // The relay's duplicate window, in the GUI thread.
    void slotOnNewMessage(QString Message, double Frequency, double SNRdB, double Quality, QString Info);

signals:
    void SignalOnNewMessage(QString Message, double Frequency, double SNRdB, double Quality, QString Info);
    void SignalStateChanged(FT4_MessagesExchandeState Previous, FT4_MessagesExchandeState Next);

private:
    void stepExchange(int delta);
    // Renders text aside and swaps it in; the buffer's lock must not be held.
    bool render(const QString &text);
};

Q_DECLARE_METATYPE(FT4_MessagesExchandeState)
