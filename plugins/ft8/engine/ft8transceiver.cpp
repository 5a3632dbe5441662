/*
 * Runs the transmit exchange as a state machine that two threads move under the transmit buffer's
 * lock. StartExchange renders the text and sets WaitingForStart; the timer tick picks the slot and
 * sets Starting; PullTransmitAudio takes that request, plays and sets TransmissionComplete; the
 * tick then counts the wait and repeats or gives up. State changes are signalled from the tick,
 * which compares State with ReportedState. Received samples go straight to the receiver, whose
 * decodes come back through the relay.
 */
#include "plugins/ft8/engine/ft8transceiver.h"

#include "plugins/ft8/core/ft8context.h"
#include "plugins/ft8/engine/ft8receiver.h"
#include "plugins/ft8/engine/ft8tonegenerator.h"
#include "plugins/weaksignal/engine/ft8clock.h"

#include <QTimer>

#include <algorithm>
#include <cmath>

namespace {

constexpr int st(XState s)
{
    return int(s);
}

} // namespace

FT8V2_Transceiver::FT8V2_Transceiver(QObject *parent)
    : QObject(parent), ToneGenerator(std::make_unique<FT8V2_ToneGenerator>()), Receiver(new FT8V2_Receiver)
{
    FT8V2_DecoderBank &fast = Receiver->m_FastBank;
    fast.m_bEnabled = true;
    fast.m_bMultithread = true;
    fast.m_bSoftDecode = true;
    fast.m_nMaxCandidates = 50;
    fast.m_nDepth = 1;
    fast.m_nPasses = 1;
    FT8V2_DecoderBank &deep = Receiver->m_DeepBank;
    deep.m_bEnabled = true;
    deep.m_bMultithread = true;
    deep.m_bSoftDecode = true;
    deep.m_nMaxCandidates = 200;
    deep.m_nDepth = 3;
    deep.m_nPasses = 3;
    // The direct connection runs Take in the decoding thread that emits, so the relay is what
    // carries a decode over to the GUI thread.
    for (FT8V2_DecoderBank *bank : {&fast, &deep}) {
        for (int i = 0; i < FT8V2_DecoderBank::kSubBands; ++i)
            connect(bank->Processor(i), &FT8V2_StepProcessor::SignalOnNewMessage, &m_Relay, &WS_DecodeRelay::Take,
                    Qt::DirectConnection);
    }
    connect(&m_Relay, &WS_DecodeRelay::SignalOnNewMessage, this, &FT8V2_Transceiver::SignalOnNewMessage);
    std::vector<float> silence(size_t(ToneGenerator->m_nCapacity), 0.0f);
    m_TxBuffer.Swap(silence, ToneGenerator->m_nLength, 0);
    PreviousMsInSlot = MsInMinute(FT8V2_Clock::Now()) % kSlotMs;
    m_pTimer = new QTimer(this);
    m_pTimer->setInterval(50);
    connect(m_pTimer, &QTimer::timeout, this, &FT8V2_Transceiver::slotPreciseTimerTick);
    m_pTimer->start();
}

FT8V2_Transceiver::~FT8V2_Transceiver()
{
    ToneGenerator.reset();
    // The receiver joins its six threads first, so no emission is under way
    // when its processors and their connections to this object go.
    delete Receiver;
    Receiver = nullptr;
    m_pTimer->stop();
    disconnect(m_pTimer, nullptr, this, nullptr);
    delete m_pTimer;
}

void FT8V2_Transceiver::render(const QString &text)
{
    FT8V2_ToneGenerator &g = *ToneGenerator;
    g.m_dSampleRate = TxSampleRate;
    g.m_dAudioFrequency = TxAudioFrequency;
    g.Resize();
    g.Render(text, TxStartOffsetMs);
    m_TxBuffer.Swap(g.m_afBuffer, g.m_nLength, g.m_nCapacity);
}

bool FT8V2_Transceiver::StartExchange(const QString &text, int retries, bool force)
{
    if (!ToneGenerator)
        return false;
    // While a message is on the air only a forced call gets through; it swaps the text and leaves
    // state, position and retry count as they are.
    if (Transmitting.load()) {
        if (!force)
            return false;
        Message = text;
        render(text);
        return true;
    }
    // The same text keeps its count, which lets stepExchange repeat through this method and still
    // reach RetryLimit; a new text starts again at 0.
    if (text != Message) {
        RetryCount = 0;
        Message = text;
    }
    // render takes the buffer's lock itself, so it has to finish before the lock below.
    render(text);
    std::lock_guard<std::mutex> lock(m_TxBuffer.Lock());
    // A start the audio path has not taken yet belongs to the old request.
    StartRequested = false;
    State = st(XState::WaitingForStart);
    RetryLimit = std::max(1, retries);
    return true;
}

// Returns ExchangeTerminated when it cuts off a running transmission and ExchangeDone otherwise;
// both end the repeats, as stepExchange acts on neither state.
int FT8V2_Transceiver::TerminateExchange()
{
    std::lock_guard<std::mutex> lock(m_TxBuffer.Lock());
    StartRequested = false;
    RetryCount = 0;
    if (Transmitting.load()) {
        Transmitting = false;
        if (Receiver)
            Receiver->SetOwnTransmission(false);
        TxPosition = 0;
        TxProgress = 0.0;
        State = st(XState::ExchangeTerminated);
        return st(XState::ExchangeTerminated);
    }
    State = st(XState::ExchangeDone);
    return st(XState::ExchangeDone);
}

void FT8V2_Transceiver::SetExchangeState(int state)
{
    std::lock_guard<std::mutex> lock(m_TxBuffer.Lock());
    State = state;
}

QString FT8V2_Transceiver::StateText() const
{
    switch (XState(State.load())) {
    case XState::Idle:
        return QString();
    case XState::WaitingForStart:
        return QStringLiteral("Waiting For Transmission Start...");
    case XState::Starting:
        return QStringLiteral("Starting Transmission...");
    case XState::Transmitting:
        return QStringLiteral("Tx: [") + Message + QStringLiteral("] ")
               + QString::number(std::round(TxProgress.load() * 100.0), 'g', 6) + QStringLiteral("%");
    case XState::TransmissionTerminated:
        return QStringLiteral("Transmission Termenated!");
    case XState::TransmissionComplete:
        return QStringLiteral("Transmission Complete!");
    case XState::WaitingForAnswer:
        return QStringLiteral("Waiting For Answer...%1/%2").arg(AnswerElapsedMs / 1000).arg(WaitLimitMs / 1000);
    case XState::NoAnswer:
        return QStringLiteral("Exchange Complete. No Answer.");
    case XState::ExchangeDone:
        return QStringLiteral("Exchange Done.");
    case XState::ExchangeTerminated:
        return QStringLiteral("Exchange Terminated.");
    }
    return QString();
}

int FT8V2_Transceiver::PullTransmitAudio(short *buffer, int count)
{
    // Silence first: the early returns below then leave a valid block.
    std::fill(buffer, buffer + std::max(0, count), short(0));
    std::lock_guard<std::mutex> lock(m_TxBuffer.Lock());
    if (!ToneGenerator)
        return count;
    // The request is cleared even when the state has moved on, so a stale start cannot fire later.
    if (StartRequested.exchange(false) && State.load() == st(XState::Starting)) {
        State = st(XState::Transmitting);
        Transmitting = true;
    }
    // The receiver leaves out what it hears while this station sends.
    const bool sending = Transmitting.load() && TxEnabled.load();
    if (Receiver)
        Receiver->SetOwnTransmission(sending);
    if (!Transmitting.load())
        return count;
    if (m_TxBuffer.PlayLocked(buffer, count, TxGain.load(), sending, WS_TransmitBuffer::Conversion::Truncate)) {
        Transmitting = false;
        State = st(XState::TransmissionComplete);
        if (Receiver)
            Receiver->SetOwnTransmission(false);
    }
    return count;
}

int FT8V2_Transceiver::AddReceiveSamples(short *samples, int count)
{
    if (!Receiver || count <= 0)
        return count;
    Receiver->m_dInputRate = RxSampleRate.load();
    Receiver->UpdateInputRate();
    std::vector<float> block(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        block[size_t(i)] = samples[i] * (1.0f / 32768.0f);
    Receiver->ProcessSamples(block.data(), count);
    return count;
}

std::vector<float> FT8V2_Transceiver::RenderedSamples() const
{
    return m_TxBuffer.Samples();
}

int FT8V2_Transceiver::RenderedLength() const
{
    return m_TxBuffer.Length();
}

std::vector<int> FT8V2_Transceiver::Tones() const
{
    return std::vector<int>(ToneGenerator->m_anTones, ToneGenerator->m_anTones + 79);
}

void FT8V2_Transceiver::stepExchange(bool newSlot, int elapsed)
{
    // A lock that can be released early, because the repeat below calls StartExchange, which locks
    // the same mutex and would deadlock.
    std::unique_lock<std::mutex> lock(m_TxBuffer.Lock());
    switch (XState(State.load())) {
    case XState::WaitingForStart:
        // The first tick of a slot takes a waiting start whatever the limit,
        // so a limit of 0 means "on time only".
        if ((newSlot || MsInSlot < AllowPartialTxStartMs) && SlotTxEnabled[SlotIndex & 3]) {
            RetryCount += 1;
            // A late start skips what should already have been sent: at 1200 ms and 12000 Hz play
            // begins at sample 14400, which is 8400 samples into a signal rendered from 500 ms.
            TxPosition = int(std::lround(MsInSlot * 0.001 * TxSampleRate));
            State = st(XState::Starting);
            StartRequested = true;
        }
        break;
    case XState::TransmissionComplete:
        // The unsigned cast folds two tests into one: from 2000 to 10000 ms the state stays, while
        // 1000 gives -1000, wraps to a huge number and passes, as does 13140.
        if (unsigned(MsInSlot - 2000) > 8000u) {
            State = st(XState::WaitingForAnswer);
            AnswerElapsedMs = 0;
        }
        break;
    case XState::WaitingForAnswer:
        AnswerElapsedMs += elapsed;
        // With RetryLimit 3 the first two sendings wait 15 s each and the third waits
        // AnswerTimeoutMs. A message ending 13.1 s into a slot is thus queued again at 13.1 s of
        // the next, too late for a partial start with the default 5000 ms, and goes out when the
        // slot after that opens, if it is enabled.
        WaitLimitMs = RetryCount < RetryLimit ? 15000 : AnswerTimeoutMs;
        if (AnswerElapsedMs >= WaitLimitMs) {
            if (RetryCount < RetryLimit) {
                lock.unlock();
                StartExchange(Message, RetryLimit, false);
            } else {
                RetryCount = 0;
                State = st(XState::NoAnswer);
            }
        }
        break;
    default:
        break;
    }
}

void FT8V2_Transceiver::slotPreciseTimerTick()
{
    const int msInMinute = MsInMinute(FT8V2_Clock::Now());
    SlotIndex = msInMinute / kSlotMs;
    MsInSlot = msInMinute % kSlotMs;
    SlotFraction = float(MsInSlot * 0.001 / 15.0);
    int elapsed = MsInSlot - PreviousMsInSlot;
    const bool newSlot = MsInSlot < PreviousMsInSlot;
    if (newSlot) {
        // Across a slot change the difference is negative: 14980 to 30 gives -14950, and adding
        // 15000 makes it 50.
        elapsed += kSlotMs;
        FastHandOffDone = false;
        DeepHandOffDone = false;
    }
    PreviousMsInSlot = MsInSlot;
    stepExchange(newSlot, elapsed);
    // Read once after the step: changes that follow each other between two ticks are reported as a
    // single one, and a change made by a handler of the signal waits for the next tick.
    const int state = State.load();
    if (state != ReportedState) {
        const int previous = ReportedState;
        ReportedState = state;
        emit SignalStateChanged(XState(previous), XState(state));
    }
    // The flags limit each hand-off to one per slot, at the first tick past its time.
    if (MsInSlot > kFastHandOffMs && !FastHandOffDone) {
        if (Receiver)
            Receiver->StartFastDecoding();
        FastHandOffDone = true;
    }
    if (MsInSlot > kDeepHandOffMs && !DeepHandOffDone) {
        if (Receiver)
            Receiver->StartDeepDecoding();
        DeepHandOffDone = true;
    }
}

void FT8V2_Transceiver::slotOnNewMessage(QString Message, double Frequency, double SNRdB, double Quality, QString Info)
{
    m_Relay.Offer(Message, Frequency, SNRdB, Quality, Info);
}
