/*
 * Turns incoming audio into decoded messages. AddSamples scales and resamples the input into a
 * ring, and two counters over the resampled output trigger stepHandOff and slotHandOff. A hand-off
 * puts a sample window and the search band into a worker's pending job, then wakes the worker's
 * thread or, without threaded decoding, calls Process itself. Process takes the job, decodes the
 * candidates pass by pass and gives each success to AddResult, which filters repeated texts and
 * emits new ones. The slot worker's list is seeded from the step worker's, so it decodes on top of
 * what is already known.
 */
#include "plugins/ft4/ft4receiver.h"

#include "plugins/ft4/ft4candidates.h"
#include "plugins/weaksignal/engine/ft8clock.h"

#include <QElapsedTimer>

#include <algorithm>
#include <chrono>
#include <cmath>

Q_LOGGING_CATEGORY(lcFt4, "kova.ft4")

namespace {

// Half the sample rate, 5333.3 Hz: nothing above it can be represented in the resampled signal, so
// stepHandOff limits the band to it.
constexpr double kHighestFrequency = kFt4SampleRate / 2.0;
// 2^-15 brings 16-bit input into -1 to 1: -32768 becomes -1.0 and 16384 becomes 0.5.
constexpr float kInputScale = 0x1p-15f;
// These two limits decide when ~FT4_Receiver logs a warning, not when it gives up: after either
// one it goes on waiting.
constexpr int kStepWaitMs = 2000;
constexpr int kSlotWaitMs = 6000;
// The decode buffer holds 16-bit sample units: the candidate search adds a
// fixed 1e-8 to its powers before taking logarithms, which at full-scale
// units would mask the noise of quiet input (below about -60 dBFS).
constexpr float kDecodeScale = 32768.0f;

// The marks add up: an OSD decode in pass 3 gives "Oss", a pass 1 decode without OSD an empty
// string.
QString infoText(const FT4_DecodeResult &r)
{
    QString info;
    if (r.m_sDecoderKind == QLatin1String("OSD"))
        info += QLatin1Char('O');
    if (r.m_nPass == 2)
        info += QLatin1Char('s');
    else if (r.m_nPass == 3)
        info += QLatin1String("ss");
    return info;
}

} // namespace

FT4_StepProcessor::FT4_StepProcessor(QObject *parent)
    : QThread(parent), m_pSearch(new FT4_CandidateFinder), m_pDecoder(new FT4_DecoderContext)
{
    setObjectName(QStringLiteral("FT4_StepProcessor"));
    // Sized once here, because LoadSamples writes through iterators and never resizes the buffer.
    m_Pending.m_afSamples.assign(kFt4SlotSamples, 0.0f);
}

FT4_StepProcessor::~FT4_StepProcessor()
{
    // The flag must be set before Wake, or the thread could test it, find nothing and sleep again.
    // The finder and decoder are freed after the join because run uses them until it ends.
    m_bStopRequest = true;
    Wake();
    Join(-1);
    delete m_pSearch;
    delete m_pDecoder;
}

void FT4_StepProcessor::SetParameters(float threshold, int maxCandidates, int passes, bool useOsd)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Pending.m_fThreshold = threshold;
    // A negative number becomes 0, which leaves Process no candidates to decode.
    m_Pending.m_nMaxCandidates = std::clamp(maxCandidates, 0, int(FT4_CandidateFinder::kMaxCandidates));
    m_Pending.m_nPasses = passes;
    m_Pending.m_bUseOsd = useOsd;
}

void FT4_StepProcessor::SetBand(double lowFrequency, double highFrequency)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Pending.m_dLowFrequency = lowFrequency;
    m_Pending.m_dHighFrequency = highFrequency;
}

void FT4_StepProcessor::LoadSamples(const float *source, int first, int count)
{
    // Samples beyond the slot length are dropped. first is not checked, so the caller must make
    // sure that source holds first + count samples.
    count = std::clamp(count, 0, kFt4SlotSamples);
    std::lock_guard<std::mutex> lock(m_Mutex);
    std::transform(source + first, source + first + count, m_Pending.m_afSamples.begin(),
                   [](float x) { return x * kDecodeScale; });
    std::fill(m_Pending.m_afSamples.begin() + count, m_Pending.m_afSamples.end(), 0.0f);
    m_Pending.m_bFresh = true;
}

// Like the getters below, this reads the pending job; a Process already running may still work
// with older values.
float FT4_StepProcessor::Threshold() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_Pending.m_fThreshold;
}

int FT4_StepProcessor::MaxCandidates() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_Pending.m_nMaxCandidates;
}

int FT4_StepProcessor::Passes() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_Pending.m_nPasses;
}

bool FT4_StepProcessor::OsdEnabled() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_Pending.m_bUseOsd;
}

void FT4_StepProcessor::takeJob()
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    // Without newly loaded samples the decode buffer keeps its contents, while the settings below
    // are copied on every call.
    if (m_Pending.m_bFresh) {
        std::copy(m_Pending.m_afSamples.begin(), m_Pending.m_afSamples.end(), m_pDecoder->m_afSlot.begin());
        m_Pending.m_bFresh = false;
    }
    m_pSearch->m_dLowFrequency = m_Pending.m_dLowFrequency;
    m_pSearch->m_dHighFrequency = m_Pending.m_dHighFrequency;
    m_pSearch->m_fThreshold = m_Pending.m_fThreshold;
    m_pDecoder->m_bOsdEnabled = m_Pending.m_bUseOsd;
    m_nMaxCandidates = m_Pending.m_nMaxCandidates;
    m_nPasses = m_Pending.m_nPasses;
}

void FT4_StepProcessor::run()
{
    while (!m_bStopRequest) {
        // A flag is taken before its work, so that a request made meanwhile
        // is deferred, not lost: the next Process takes the newest job.
        if (m_bEnabled && m_bCleanupRequest.exchange(false))
            RemoveOldResults(m_nMaxResultAgeMs);
        // m_bEnabled is tested first, so a disabled worker does not consume the request: the flag
        // stays set and is served once the worker is enabled. SignalOnDone is emitted here and not
        // in Process, so a synchronous hand-off does not emit it.
        if (m_bEnabled && m_bProcessRequest.exchange(false)) {
            Process();
            emit SignalOnDone();
            continue;
        }
        // A flag set after this test is followed by Wake, which needs the
        // lock this thread holds until it waits: no wake-up is lost.
        std::unique_lock<std::mutex> lock(m_WakeMutex);
        m_Wake.wait_for(lock, std::chrono::milliseconds(kIdleWaitMs), [this]() {
            return m_bStopRequest || (m_bEnabled && (m_bProcessRequest || m_bCleanupRequest));
        });
    }
    // The release store pairs with the acquire load in Join.
    m_bRunEnded.store(true, std::memory_order_release);
}

void FT4_StepProcessor::Wake()
{
    {
        // The empty locked section cannot fall between the worker's test of its flags and its
        // wait, so the notification reaches a waiting thread or the flag is seen by the test.
        std::lock_guard<std::mutex> lock(m_WakeMutex);
    }
    m_Wake.notify_all();
}

bool FT4_StepProcessor::Join(int ms)
{
    if (!(ms < 0 ? wait() : wait(ulong(ms))))
        return false;
    // True once run has ended; false for a thread that never started.
    m_bRunEnded.load(std::memory_order_acquire);
    return true;
}

// Uses the finder, the decoder and the copied settings without a lock, so two threads must not run
// it on the same worker at once.
void FT4_StepProcessor::Process()
{
    takeJob();
    qCDebug(lcFt4).noquote() << QStringLiteral("  ") + objectName() + QStringLiteral("::Process()");
    QElapsedTimer timer;
    timer.start();
    bool added = true;
    // Starting with added = true lets pass 1 run; each later pass needs a new text from the one
    // before. With three passes allowed, a second pass that adds nothing ends the search. Zero
    // passes decode nothing.
    for (int pass = 1; pass <= m_nPasses && added && !m_bStopRequest; ++pass) {
        added = false;
        qCDebug(lcFt4).nospace() << "    Pass=" << pass << "/" << m_nPasses;
        m_pSearch->FindCandidates(m_pDecoder->m_afSlot.data());
        const int count = std::min(m_pSearch->m_nCandidateCount, m_nMaxCandidates);
        bool newSlot = true;
        for (int j = 0; j < count && !m_bStopRequest; ++j) {
            const FT4_Candidate &candidate = m_pSearch->m_aCandidates[j];
            if (candidate.m_dScore < FT4_DecoderContext::kMinDecodeScore)
                continue;
            FT4_DecodeResult record;
            record.m_nCandidateIndex = j;
            record.m_dFrequency = candidate.m_dFrequency;
            record.m_dTimeOffset = candidate.m_dTimeOffset;
            record.m_dCandidateScore = candidate.m_dScore;
            record.m_dCandidateLevel = candidate.m_dLevel;
            record.m_nPass = pass;
            // Preset to a failure value: unless Decode sets it to 0, the candidate is skipped.
            int result = 1;
            m_pDecoder->Decode(pass != m_nPasses, &result, &newSlot, &record);
            if (result != 0)
                continue;
            record.m_nDecodedAtMs = FT8V2_Clock::Now();
            // A text already in the list returns false, so repeats alone do not earn another pass.
            if (AddResult(record)) {
                qCDebug(lcFt4).noquote() << j << record.m_dFrequency << record.m_dSnr << record.m_sText
                                         << record.m_dQuality;
                added = true;
            }
        }
    }
    qCDebug(lcFt4) << "  Done in" << timer.elapsed() << "ms";
    qCDebug(lcFt4) << "";
}

// Compares the text alone: the same message found at two frequencies counts as one result.
int FT4_StepProcessor::findResult(const QString &text) const
{
    for (int i = 0; i < m_nResultCount; ++i) {
        if (m_aResults[i].m_sText == text)
            return i;
    }
    return -1;
}

bool FT4_StepProcessor::AddResult(const FT4_DecodeResult &result)
{
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        const int stored = findResult(result.m_sText);
        if (stored >= 0) {
            // The whole record is replaced, decode time included. A repeat that is not stronger
            // leaves the old time in place, so the entry ages from its earlier decode.
            if (result.m_dSnr > m_aResults[stored].m_dSnr)
                m_aResults[stored] = result;
            return false;
        }
        // Once 99 results are counted, index 99 serves as an overflow slot: each further new text
        // overwrites it and the count stays, so the index never leaves the 100-element array. Such
        // a text is still emitted.
        m_aResults[m_nResultCount] = result;
        if (m_nResultCount < kMaxCountedResults)
            ++m_nResultCount;
    }
    // Emitted without the lock, so a directly connected slot may call Results without deadlocking
    // on the non-recursive mutex.
    emit SignalOnNewMessage(result.m_sText, result.m_dFrequency, result.m_dSnr, result.m_dQuality, infoText(result));
    return true;
}

void FT4_StepProcessor::ClearResults()
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    for (int i = 0; i < m_nResultCount; ++i)
        m_aResults[i] = FT4_DecodeResult();
    m_nResultCount = 0;
}

int FT4_StepProcessor::RemoveOldResults(int64_t maxAgeMs)
{
    // Read once, so that the counting and the compacting below judge each entry by the same time.
    const int64_t now = FT8V2_Clock::Now();
    std::lock_guard<std::mutex> lock(m_Mutex);
    auto isOld = [&](const FT4_DecodeResult &r) { return now - r.m_nDecodedAtMs >= maxAgeMs; };
    const int old = int(std::count_if(m_aResults, m_aResults + m_nResultCount, isOld));
    if (old == 0)
        return 0;
    // Moves the survivors forward in order. With a limit of 5000 ms, ages 6000, 1000, 7000 and
    // 2000 leave 1000 and 2000 in slots 0 and 1; slots 2 and 3 are reset and 2 is returned.
    int kept = 0;
    for (int i = 0; i < m_nResultCount; ++i) {
        if (!isOld(m_aResults[i])) {
            if (kept != i)
                m_aResults[kept] = m_aResults[i];
            ++kept;
        }
    }
    for (int i = kept; i < m_nResultCount; ++i)
        m_aResults[i] = FT4_DecodeResult();
    m_nResultCount = kept;
    return old;
}

// Returns a copy, so the caller can walk it without the lock while the worker goes on adding.
QVector<FT4_DecodeResult> FT4_StepProcessor::Results() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return QVector<FT4_DecodeResult>(m_aResults, m_aResults + m_nResultCount);
}

FT4_Receiver::FT4_Receiver() : m_pStepWorker(new FT4_StepProcessor), m_pSlotWorker(new FT4_StepProcessor)
{
    m_Ring.m_nLength = kRingSamples;
    m_Ring.SetLength();
    m_Ring.Clear();
    m_pStepWorker->m_bEnabled = true;
    m_pStepWorker->SetBand(m_dLowFrequency, m_dHighFrequency);
    m_pStepWorker->setObjectName(QStringLiteral("StepProcessor"));
    m_pStepWorker->start(QThread::InheritPriority);
    // The slot worker's thread runs from the start, but it decodes nothing until m_bEnabled is
    // set.
    m_pSlotWorker->m_bEnabled = false;
    m_pSlotWorker->SetBand(m_dLowFrequency, m_dHighFrequency);
    m_pSlotWorker->setObjectName(QStringLiteral("TimeSlotProcessor"));
    m_pSlotWorker->start(QThread::InheritPriority);
}

FT4_Receiver::~FT4_Receiver()
{
    // Both workers are told to stop before either is joined, so they wind down in parallel.
    m_pStepWorker->m_bStopRequest = true;
    m_pSlotWorker->m_bStopRequest = true;
    m_pStepWorker->Wake();
    m_pSlotWorker->Wake();
    // Process gives up between candidates once asked to stop, so a worker
    // that misses its wait ends soon after; it is never freed while running.
    const std::pair<FT4_StepProcessor *, int> workers[] = {{m_pStepWorker, kStepWaitMs}, {m_pSlotWorker, kSlotWaitMs}};
    for (const auto &w : workers) {
        if (!w.first->Join(w.second)) {
            qCWarning(lcFt4) << w.first->objectName() << "did not stop in" << w.second << "ms; waiting on";
            w.first->Join(-1);
        }
    }
    delete m_pStepWorker;
    delete m_pSlotWorker;
}

void FT4_Receiver::AddSamples(const short *samples, int count)
{
    // The ratio is output rate over input rate: a requested 12000 Hz gives 10666.67 / 12000 =
    // 0.889. The check keeps SetRatio from running on each call.
    if (std::fabs(m_dRateInUse - m_dRequestedRate) > 0.001) {
        m_dRateInUse = m_dRequestedRate;
        m_Resampler.m_dRatio = kFt4SampleRate / m_dRequestedRate;
        m_Resampler.SetRatio();
    }
    for (int i = 0; i < count; ++i) {
        const float x = samples[i] * kInputScale;
        // Running average of the magnitude over roughly the last 1000 input samples: a steady 0.5
        // starting from 0 reads about 0.32 after 1000 samples.
        m_fInputLevel = std::fabs(x) * 0.001f + m_fInputLevel * 0.999f;
        m_Resampler.PushSample(x);
        while (m_Resampler.HasOutput()) {
            m_Ring.Push(m_Resampler.PopSample());
            // 8192 resampled samples are 0.768 s. If both hand-offs fall on the same sample, the
            // step comes first, so in synchronous mode its results are complete when the slot
            // worker copies them.
            if (++m_nStepSampleCounter == kStepSamples) {
                m_nStepSampleCounter = 0;
                stepHandOff();
            }
            // The test comes before the count, so the hand-off happens on the sample after 66400
            // counted ones, about 6.2 s. The -1 then blocks both branches until the counter is
            // reset.
            if (m_nSlotSampleCounter >= kHandOffSamples) {
                m_nSlotSampleCounter = -1;
                slotHandOff();
            } else if (m_nSlotSampleCounter != -1) {
                ++m_nSlotSampleCounter;
            }
        }
    }
}

void FT4_Receiver::stepHandOff()
{
    // Limited in the members themselves, because slotHandOff passes the same values on without
    // limiting them.
    m_dLowFrequency = std::max(m_dLowFrequency, 0.0);
    m_dHighFrequency = std::min(m_dHighFrequency, kHighestFrequency);
    m_pStepWorker->SetBand(m_dLowFrequency, m_dHighFrequency);
    // A disabled worker decodes nothing: its samples would only be copied.
    if (!m_pStepWorker->m_bEnabled)
        return;
    m_pStepWorker->LoadSamples(m_Ring.WindowStart(kHandOffSamples), 0, kHandOffSamples);
    if (m_bThreadedDecoding) {
        m_pStepWorker->m_bCleanupRequest = true;
        m_pStepWorker->m_bProcessRequest = true;
        m_pStepWorker->Wake();
    } else {
        // The same order as in run: expired results go first, so a message heard again after its
        // entry has expired is reported as new.
        m_pStepWorker->RemoveOldResults(m_pStepWorker->m_nMaxResultAgeMs);
        m_pStepWorker->Process();
    }
}

void FT4_Receiver::slotHandOff()
{
    qCDebug(lcFt4) << "------  TimeSlotProcessor ------" << m_nSlotSampleCounter;
    m_pSlotWorker->SetBand(m_dLowFrequency, m_dHighFrequency);
    if (!m_pSlotWorker->m_bEnabled)
        return;
    m_pSlotWorker->LoadSamples(m_Ring.WindowStart(kHandOffSamples), 0, kHandOffSamples);
    // Must precede the seeding below, which would otherwise be wiped or mixed with the previous
    // slot's results.
    m_pSlotWorker->ClearResults();
    // The slot worker starts from what the step worker already reported.
    const QVector<FT4_DecodeResult> known = m_pStepWorker->Results();
    // AddResult also emits, so the slot worker reports these messages under its own signal before
    // it decodes.
    for (const FT4_DecodeResult &r : known)
        m_pSlotWorker->AddResult(r);
    if (m_bThreadedDecoding) {
        m_pSlotWorker->m_bProcessRequest = true;
        m_pSlotWorker->Wake();
    } else {
        m_pSlotWorker->Process();
    }
}
