/*
 * Decodes one slot of audio at a time with the FT8 engine and returns the decodes, with timings
 * left in m_Timing. DecodeSlot takes one of two paths: a single decoder bank working in the
 * calling thread, or a whole transceiver fed 50 ms blocks under a stepped clock while its banks
 * decode in their own threads. Both paths apply the settings anew for each slot and turn the bank
 * results into one list through collect. The slot start moves on by a minute per transceiver slot,
 * so calls on one harness must follow each other, not overlap.
 */
#include "bench/ft8_harness.h"

#include "modehost/wavfile.h"
#include "plugins/dsp/dspblocks.h"
#include "plugins/ft8/engine/ft8decoderpreset.h"
#include "plugins/ft8/engine/ft8receiver.h"
#include "plugins/ft8/engine/ft8transceiver.h"
#include "plugins/weaksignal/engine/ft8clock.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <atomic>
#include <cmath>
#include <vector>

namespace {

// A minute start far from the present, so that no real time is mistaken
// for the stepped one.
constexpr qint64 kFirstMinute = 1700000040000;

// Appends the bank's decodes to out, skipping texts already there, so out also carries the
// duplicate check from one bank to the next. leadSeconds is how far the window starts before the
// slot: with 3.5, a decode at 4.2 s in the window gets DT 4.2 - 3.5 - 0.5 = 0.2 s.
void collect(const FT8V2_DecoderBank &bank, bool fast, double leadSeconds, QVector<Ft8HarnessDecode> &out)
{
    for (int band = 0; band < FT8V2_DecoderBank::kSubBands; ++band) {
        const FT8V2_StepProcessor *p = bank.Processor(band);
        for (const FT8V2_DecodeResult &r : p->Results()) {
            bool seen = false;
            for (const Ft8HarnessDecode &u : out)
                seen = seen || u.m_sMessage == r.m_sMessage;
            if (seen)
                continue;
            Ft8HarnessDecode d;
            d.m_dSNR = r.m_dSNR;
            d.m_dDT = r.m_dTimeOffset - leadSeconds - 0.5;
            // Results hold the frequency relative to their sub-band's centre, so the centre is
            // added to get the audio frequency.
            d.m_dFrequency = r.m_dFrequency + p->m_dCentreFrequency;
            d.m_sMessage = r.m_sMessage;
            d.m_sDecoder = r.m_sDecoderName;
            d.m_nPass = r.m_nPass;
            d.m_nSubBand = band;
            d.m_nHardErrors = r.m_nHardErrors;
            d.m_nSoftMetricKind = r.m_nSoftMetricKind;
            d.m_dQuality = r.m_dQuality;
            d.m_dSync = r.m_dSync;
            d.m_nSyncTotal = r.m_nSyncTotal;
            d.m_bFastBank = fast;
            out.append(d);
        }
    }
}

} // namespace

// bankOnly wins over keepTransceiver. m_pBank exists only in bank mode; the transceiver is created
// at the first slot that needs it.
Ft8Harness::Ft8Harness(bool bankOnly, bool keepTransceiver)
    : m_bBankOnly(bankOnly), m_bKeepTransceiver(keepTransceiver && !bankOnly), m_nSlotStart(kFirstMinute)
{
    if (m_bBankOnly) {
        m_pBank = std::make_unique<FT8V2_DecoderBank>();
        m_pBank->m_bMultithread = false;
        m_pBank->m_bIQDump = false;
    }
}

Ft8Harness::~Ft8Harness() = default;

// Returns false for a file that cannot be opened, is not mono, is empty or reads short. *rate is
// set only on success, while samples may already be resized on failure.
bool Ft8Harness::ReadWav(const QString &path, QVector<float> &samples, double *rate)
{
    WAVFile wav;
    if (wav.open(path, WAVFile::Read) != WAVFile::Ok)
        return false;
    if (wav.channels() != 1 || wav.samples() == 0)
        return false;
    samples.resize(int(wav.samples()));
    if (wav.readFloat(samples.data(), samples.size()) != samples.size())
        return false;
    *rate = wav.sampleRate();
    return true;
}

// A preset of 0 or more replaces m_Settings entirely. Otherwise the deep bank takes all the
// settings and the fast bank only the second look, keeping its other values.
void Ft8Harness::applySettings(FT8V2_DecoderBank &deep, FT8V2_DecoderBank *fast) const
{
    if (m_nPreset >= 0) {
        // The preset call needs settings for both banks; without a fast bank a default object
        // stands in and is then dropped.
        FT8V2_BankSettings fastSettings = fast ? FT8V2_BankSettings::From(*fast) : FT8V2_BankSettings();
        FT8V2_BankSettings deepSettings = FT8V2_BankSettings::From(deep);
        FT8V2_ApplyDecoderPreset(m_nPreset, fastSettings, deepSettings);
        deepSettings.ApplyTo(deep);
        if (fast)
            fastSettings.ApplyTo(*fast);
        return;
    }
    deep.m_nPasses = m_Settings.m_nPasses;
    deep.m_nMaxCandidates = m_Settings.m_nMaxCandidates;
    deep.m_nDepth = m_Settings.m_nSoftMetricKinds;
    deep.m_bSoftDecode = m_Settings.m_bOsd;
    deep.m_bSecondLook = m_Settings.m_bSecondLook;
    deep.m_dCandidateThreshold = m_Settings.m_fSyncThreshold;
    if (fast)
        fast->m_bSecondLook = m_Settings.m_bSecondLook;
}

QVector<Ft8HarnessDecode> Ft8Harness::DecodeSlot(const float *samples, int count, double sampleRate)
{
    return m_bBankOnly ? decodeInBank(samples, count, sampleRate) : decodeInTransceiver(samples, count, sampleRate);
}

QVector<Ft8HarnessDecode> Ft8Harness::decodeInBank(const float *samples, int count, double sampleRate)
{
    // The receiver's path in one piece: resample to 12800 Hz and keep the
    // last 15 s of the window that ends 14 s into the slot.
    Resampler resampler;
    resampler.m_dRatio = 12800.0 / sampleRate;
    resampler.SetRatio();
    // Room for a ratio of up to 2, that is for input rates from 6400 Hz; 12000 Hz gives about
    // 1.07.
    std::vector<float> resampled(size_t(count) * 2 + 16);
    const int produced = resampler.ProcessBlock(samples, count, resampled.data());
    std::vector<float> window(kWindowSamples, 0.0f);
    // The samples start at the slot boundary, so the lead before it stays silent, as does whatever
    // the file is too short to fill.
    for (int i = kLeadSamples; i < kWindowSamples; ++i) {
        const int k = i - kLeadSamples;
        if (k < produced)
            window[size_t(i)] = resampled[size_t(k)];
    }
    applySettings(*m_pBank, nullptr);
    QElapsedTimer timer;
    timer.start();
    // With m_bMultithread off the decoding happens inside this call, so the hand-off time below
    // includes it and the results are ready for collect.
    m_pBank->SplitSlot(window.data(), kWindowSamples);
    m_Timing = Ft8HarnessTiming();
    m_Timing.m_dDeepHandOffMs = timer.nsecsElapsed() * 1e-6;
    QVector<Ft8HarnessDecode> out;
    collect(*m_pBank, false, double(kLeadSamples) / 12800.0, out);
    return out;
}

QVector<Ft8HarnessDecode> Ft8Harness::decodeInTransceiver(const float *samples, int count, double sampleRate)
{
    // Each slot in a minute of its own, the clock one second before its start.
    m_nSlotStart += 60000;
    FT8V2_SteppedClock clock(m_nSlotStart - 1000);
    std::unique_ptr<FT8V2_Transceiver> fresh;
    if (!m_bKeepTransceiver)
        fresh = std::make_unique<FT8V2_Transceiver>();
    else if (!m_pTransceiver)
        m_pTransceiver = std::make_unique<FT8V2_Transceiver>();
    FT8V2_Transceiver &tx = m_bKeepTransceiver ? *m_pTransceiver : *fresh;
    tx.RxSampleRate = sampleRate;
    FT8V2_DecoderBank &fast = tx.Receiver->m_FastBank;
    FT8V2_DecoderBank &deep = tx.Receiver->m_DeepBank;
    deep.m_bIQDump = false;
    applySettings(deep, &fast);
    const int block = int(std::lround(sampleRate * 0.05));
    std::vector<short> pcm(static_cast<size_t>(block));
    // A kept transceiver still holds the previous file's audio; 20 blocks of 50 ms put one second
    // of silence (pcm is still all zero) between the two.
    if (m_bKeepTransceiver) {
        for (int n = 0; n < 20; ++n)
            tx.AddReceiveSamples(pcm.data(), block);
    }

    QElapsedTimer wall;
    wall.start();
    std::atomic<qint64> lastDecode[2] = {{0}, {0}};
    std::vector<QMetaObject::Connection> connections;
    for (int b = 0; b < 2; ++b) {
        for (int i = 0; i < FT8V2_DecoderBank::kSubBands; ++i) {
            // The direct connection runs the lambda in the emitting worker's thread, hence the
            // atomics. It refers to locals of this function, so each connection must be cut before
            // returning.
            connections.push_back(QObject::connect(
                (b ? deep : fast).Processor(i), &FT8V2_StepProcessor::SignalOnNewMessage, &tx,
                [&lastDecode, &wall, b] { lastDecode[b] = wall.nsecsElapsed(); }, Qt::DirectConnection));
        }
    }
    qint64 handOffAt[2] = {0, 0};
    m_Timing = Ft8HarnessTiming();
    // Tick, then the block that ends at the tick's time: the deep hand-off
    // at the tick of 14.05 s takes the audio up to 14.0 s.
    for (int n = 0; n * 50 <= FT8V2_Transceiver::kDeepHandOffMs; ++n) {
        clock.Set(m_nSlotStart + 50 * (n + 1));
        // The flags are read before the tick so that only the tick that turns one true is timed as
        // the hand-off.
        const bool fastBefore = tx.FastHandOffDone, deepBefore = tx.DeepHandOffDone;
        const qint64 t0 = wall.nsecsElapsed();
        tx.slotPreciseTimerTick();
        const qint64 t1 = wall.nsecsElapsed();
        if (!fastBefore && tx.FastHandOffDone) {
            handOffAt[0] = t1;
            m_Timing.m_dFastHandOffMs = (t1 - t0) * 1e-6;
        }
        if (!deepBefore && tx.DeepHandOffDone) {
            handOffAt[1] = t1;
            m_Timing.m_dDeepHandOffMs = (t1 - t0) * 1e-6;
            // Leaves before feeding this tick's block: at n = 280 the clock stands at 14.05 s and
            // blocks 0 to 279 have delivered exactly 14.0 s.
            break;
        }
        for (int i = 0; i < block; ++i) {
            const qint64 k = qint64(n) * block + i;
            const float x = k < count ? samples[k] : 0.0f;
            // Full scale 1.0 would become 32768, which a short cannot hold, so it is clamped to
            // 32767.
            pcm[size_t(i)] = short(std::lround(std::clamp(x * 32768.0f, -32768.0f, 32767.0f)));
        }
        tx.AddReceiveSamples(pcm.data(), block);
    }
    // The results and time stamps are read only once both banks are idle.
    while (fast.Busy() || deep.Busy())
        QThread::msleep(1);
    for (const QMetaObject::Connection &c : connections)
        QObject::disconnect(c);
    for (int b = 0; b < 2; ++b) {
        // Stays 0 when the bank decoded nothing after its hand-off; ft8_decode leaves such slots
        // out of its mean.
        const double ms = lastDecode[b] > handOffAt[b] ? (lastDecode[b] - handOffAt[b]) * 1e-6 : 0.0;
        (b ? m_Timing.m_dDeepLastDecodeMs : m_Timing.m_dFastLastDecodeMs) = ms;
    }
    QVector<Ft8HarnessDecode> out;
    // The deep bank goes first, so a text found by both banks is listed once, as a deep decode.
    collect(deep, false, double(kLeadSamples) / 12800.0, out);
    // The fast window ends 11.5 s into the slot: it starts 3.5 s before it.
    collect(fast, true, 3.5, out);
    // The decodes queued to the transceiver go with it; a kept one takes
    // them as the program's event loop does.
    if (QCoreApplication::instance()) {
        // No event loop runs here, so without this the queued decodes would pile up from slot to
        // slot.
        if (m_bKeepTransceiver)
            QCoreApplication::sendPostedEvents();
        else
            QCoreApplication::removePostedEvents(&tx);
    }
    return out;
}
