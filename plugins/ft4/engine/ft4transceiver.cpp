/*
 * Steps one message exchange through 7.5-second slots and ties it to the audio path and the
 * receiver. StartExchange renders the text and arms the wait; the timer tick finds the position in
 * the slot and raises startPending; PullTransmitAudio takes that flag, plays the samples and
 * reports the end through state. Later ticks time the wait for an answer and either repeat the
 * message or close the exchange. SignalStateChanged is emitted from the tick alone, whichever
 * thread changed the state.
 */
#include "plugins/ft4/engine/ft4transceiver.h"

#include "plugins/ft4/engine/ft4tonegenerator.h"
#include "plugins/ft4/ft4codec.h"
#include "plugins/ft4/ft4receiver.h"
#include "plugins/weaksignal/engine/ft8clock.h"

#include <QTimer>

#include <algorithm>
#include <cmath>

FT4_Transceiver::FT4_Transceiver(QObject *parent) : QObject(parent)
{
    qRegisterMetaType<FT4_MessagesExchandeState>("FT4_MessagesExchandeState");
    // Seeds the previous position so that the first tick measures real elapsed time, not the time
    // since the slot began.
    previousMsInSlot = MsInMinute(FT8V2_Clock::Now()) % kSlotMs;
    generator = std::make_unique<FT4_ToneGenerator>();
    std::vector<float> silence(size_t(generator->bufferLength), 0.0f);
    m_TxBuffer.Swap(silence, generator->bufferLength, 0);
    receiver = new FT4_Receiver;
    receiver->m_bThreadedDecoding = true;
    receiver->m_pStepWorker->SetParameters(1.1f, 100, 1, false);
    receiver->m_pSlotWorker->SetParameters(1.1f, 150, 3, true);
    receiver->m_pStepWorker->m_bEnabled = true;
    receiver->m_pSlotWorker->m_bEnabled = true;
    // The direct connection runs Take in the thread that emits the decode, without going through
    // an event loop.
    for (FT4_StepProcessor *worker : {receiver->m_pStepWorker, receiver->m_pSlotWorker})
        connect(worker, &FT4_StepProcessor::SignalOnNewMessage, &m_Relay, &WS_DecodeRelay::Take, Qt::DirectConnection);
    connect(&m_Relay, &WS_DecodeRelay::SignalOnNewMessage, this, &FT4_Transceiver::SignalOnNewMessage);
    preciseTimer = new QTimer(this);
    preciseTimer->setInterval(50);
    preciseTimer->setTimerType(Qt::PreciseTimer);
    connect(preciseTimer, &QTimer::timeout, this, &FT4_Transceiver::slotPreciseTimerTick);
    preciseTimer->start();
    state = Idle;
}

FT4_Transceiver::~FT4_Transceiver()
{
    generator.reset();
    // The receiver joins its two threads, so no emission is under way when
    // the workers and their connections go.
    for (FT4_StepProcessor *worker : {receiver->m_pStepWorker, receiver->m_pSlotWorker})
        disconnect(worker, nullptr, &m_Relay, nullptr);
    delete receiver;
    receiver = nullptr;
    preciseTimer->stop();
    disconnect(preciseTimer, nullptr, this, nullptr);
    delete preciseTimer;
}

bool FT4_Transceiver::render(const QString &text)
{
    FT4_ToneGenerator &g = *generator;
    // The rate must be set before ResizeBuffer, which derives the length from it. Copying the
    // settings here lets a changed rate or frequency take effect with the next rendering. If
    // Render fails, the samples already in the transmit buffer stay.
    g.sampleRate = txSampleRate;
    g.audioFrequency = txAudioFrequency;
    g.ResizeBuffer();
    if (!g.Render(text, txStartOffsetMs))
        return false;
    m_TxBuffer.Swap(g.buffer, g.bufferLength, g.bufferLength);
    return true;
}

bool FT4_Transceiver::StartExchange(const QString &text, int n, bool force)
{
    // A text the codec would cut never goes on the air.
    if (!generator || !Ft4Codec::SendsWhole(text))
        return false;
    // A forced replacement changes only the samples and the text. The state, txCount and
    // maxTransmissions stay, so n has no effect in this branch.
    if (transmitting.load()) {
        if (!force || !render(text))
            return false;
        currentMessage = text;
        return true;
    }
    if (!render(text))
        return false;
    // The count survives a restart with the same text, which the repeat in stepExchange relies on:
    // with three transmissions it runs 1, 2, 3 and then the final wait closes the exchange.
    if (text != currentMessage) {
        txCount = 0;
        currentMessage = text;
    }
    // Taken only after render, which needs the same lock for its swap.
    std::lock_guard<std::mutex> lock(m_TxBuffer.Lock());
    // A start the audio path has not taken yet belongs to the old request.
    startPending = false;
    state = WaitingForTransmissionStart;
    maxTransmissions = std::max(1, n);
    return true;
}

void FT4_Transceiver::TerminateExchange()
{
    std::lock_guard<std::mutex> lock(m_TxBuffer.Lock());
    startPending = false;
    // Only a message that is already playing ends as ExchangeTerminated; a halt in any other state
    // gives ExchangeDone.
    if (transmitting.load()) {
        transmitting = false;
        txIndex = 0;
        txProgress = 0.0;
        state = ExchangeTerminated;
    } else {
        state = ExchangeDone;
    }
}

void FT4_Transceiver::SetExchangeState(int s)
{
    std::lock_guard<std::mutex> lock(m_TxBuffer.Lock());
    state = s;
}

QString FT4_Transceiver::StateText() const
{
    // The callers round first, so no decimals appear: a progress of 0.256 becomes 26 and prints as
    // "26%".
    const auto percent = [](double value) { return QString::number(value, 'g', 6) + QLatin1Char('%'); };
    switch (state.load()) {
    case Idle:
        return QStringLiteral("Iddle");
    case WaitingForTransmissionStart:
        return QStringLiteral("Waiting For Transmission Start...");
    case StartingTransmission:
        return QStringLiteral("Starting Transmission...");
    case Transmitting:
        return QStringLiteral("Tx: [") + currentMessage + QStringLiteral("] ")
               + percent(std::round(100.0 * txProgress.load()));
    case TransmissionTerminated:
        return QStringLiteral("Transmission Termenated!");
    case TransmissionComplete:
        return QStringLiteral("Transmission Complete!");
    case WaitingForAnswer:
        // Before the first tick of the wait its length is not known yet.
        return QStringLiteral("Waiting For Answer...")
               + percent(waitPeriodMs > 0 ? std::roundf(100.0f * float(waitElapsedMs) / float(waitPeriodMs)) : 0.0f);
    case ExchangeCompleteNoAnswer:
        return QStringLiteral("Exchange Complete. No Answer.");
    case ExchangeDone:
        return QStringLiteral("Exchange Done.");
    case ExchangeTerminated:
        return QStringLiteral("Exchange Terminated.");
    default:
        return QString();
    }
}

int FT4_Transceiver::PullTransmitAudio(short *buffer, int count)
{
    // Silence goes in first, so that every early return below leaves a defined block.
    std::fill(buffer, buffer + std::max(0, count), short(0));
    std::lock_guard<std::mutex> lock(m_TxBuffer.Lock());
    if (!generator)
        return count;
    // The exchange consumes the flag whatever the state is, so a stale request cannot start a
    // later transmission.
    if (startPending.exchange(false) && state.load() == StartingTransmission) {
        state = Transmitting;
        transmitting = true;
    }
    if (!transmitting.load())
        return count;
    if (m_TxBuffer.PlayLocked(buffer, count, gain.load(), audioEnabled.load(), WS_TransmitBuffer::Conversion::Round)) {
        transmitting = false;
        state = TransmissionComplete;
    }
    return count;
}

int FT4_Transceiver::AddReceiveSamples(short *samples, int count)
{
    if (!receiver || count <= 0)
        return count;
    // Set before each block, so that a changed host rate reaches the receiver together with its
    // samples.
    receiver->m_dRequestedRate = rxSampleRate;
    receiver->AddSamples(samples, count);
    return count;
}

std::vector<float> FT4_Transceiver::RenderedSamples() const
{
    return m_TxBuffer.Samples();
}

int FT4_Transceiver::RenderedLength() const
{
    return m_TxBuffer.Length();
}

void FT4_Transceiver::stepExchange(int delta)
{
    std::unique_lock<std::mutex> lock(m_TxBuffer.Lock());
    switch (state.load()) {
    case WaitingForTransmissionStart:
        if (msInSlot < startWindowMs && slotEnabled[slotIndex & 7]) {
            txCount += 1;
            // A late start skips the part of the slot that has already passed and so keeps the
            // signal aligned with the slot: 1000 ms into it at 12000 Hz, playback begins at sample
            // 12000.
            txIndex = int(std::lround(msInSlot * 0.001 * txSampleRate));
            state = StartingTransmission;
            startPending = true;
        }
        break;
    case TransmissionComplete:
        // A message that completes between 1000 and 4000 ms stays in this state until the position
        // passes 4000 ms; only then does the wait begin from zero.
        if (msInSlot < 1000 || msInSlot > 4000) {
            state = WaitingForAnswer;
            waitElapsedMs = 0;
        }
        break;
    case WaitingForAnswer:
        waitElapsedMs += delta;
        // Between repeats the wait is one slot; after the last transmission finalWaitMs applies.
        waitPeriodMs = txCount < maxTransmissions ? kSlotMs : finalWaitMs;
        if (waitElapsedMs >= waitPeriodMs) {
            if (txCount < maxTransmissions) {
                // StartExchange renders and locks the buffer itself, so keeping the lock here
                // would deadlock.
                lock.unlock();
                StartExchange(currentMessage, maxTransmissions, false);
            } else {
                txCount = 0;
                state = ExchangeCompleteNoAnswer;
            }
        }
        break;
    default:
        break;
    }
}

void FT4_Transceiver::slotPreciseTimerTick()
{
    msInMinute = MsInMinute(FT8V2_Clock::Now());
    // At 16000 ms into the minute this gives slot 2 and a position of 1000 ms.
    slotIndex = msInMinute / kSlotMs;
    msInSlot = msInMinute - slotIndex * kSlotMs;
    slotFraction = float(msInSlot / double(kSlotMs));
    int delta = msInSlot - previousMsInSlot;
    // A smaller position than before means a new slot: from 7480 to 30 the difference is -7450,
    // and adding 7500 gives the true 50 ms.
    if (msInSlot < previousMsInSlot) {
        // The slot has wrapped: this starts the receiver's per-slot clock.
        if (receiver)
            receiver->m_nSlotSampleCounter = 0;
        delta += kSlotMs;
    }
    previousMsInSlot = msInSlot;
    stepExchange(delta);
    // Changes made by the audio thread are picked up here too. Several changes between two ticks
    // merge into one signal, from the last reported state to the present one.
    const int now = state.load();
    if (now != lastSignalledState) {
        const int previous = lastSignalledState;
        lastSignalledState = now;
        emit SignalStateChanged(FT4_MessagesExchandeState(previous), FT4_MessagesExchandeState(now));
    }
}

void FT4_Transceiver::slotOnNewMessage(QString Message, double Frequency, double SNRdB, double Quality, QString Info)
{
    m_Relay.Offer(Message, Frequency, SNRdB, Quality, Info);
}
