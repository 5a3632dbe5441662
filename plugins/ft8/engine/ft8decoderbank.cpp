/*
 * Cuts a window of audio samples into three frequency bands and decodes each with its own
 * processor thread. SplitSlot transforms the window once, moves each band's bins around zero,
 * transforms them back and hands the samples over. A processor sleeps until m_bWorkPending is set
 * and Wake is called, runs its candidate passes, stores and signals new messages, then clears the
 * flag. SplitSlot replaces a processor's samples, parameters and results only while neither
 * m_bWorkPending nor m_bDecoding is set. The processors' decoding objects and the splitter are
 * built in the background, so their first use may wait.
 */
#include "plugins/ft8/engine/ft8decoderbank.h"

#include "modehost/wavfile.h"
#include "platform/folders.h"
#include "plugins/weaksignal/engine/ft8clock.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

constexpr double kCentres[FT8V2_DecoderBank::kSubBands] = {800.0, 2000.0, 3200.0};
constexpr double kBinsPerHz = 20.48; // 262144 bins over 12800 Hz
constexpr float kWindowScale = 1.0f / 32768.0f;

ComplexFFT planOf(int size)
{
    ComplexFFT fft;
    fft.SetSize(size);
    return fft;
}

} // namespace

FT8V2_StepProcessor::FT8V2_StepProcessor(double centreFrequency, QObject *parent)
    : QThread(parent), m_dCentreFrequency(centreFrequency)
{
}

FT8V2_StepProcessor::~FT8V2_StepProcessor()
{
    // A QThread must not be destroyed while it runs, so this join has no time limit. After the
    // bank's destructor has joined the thread, it returns at once.
    m_bQuit = true;
    Wake();
    Join(-1);
}

void FT8V2_StepProcessor::build()
{
    m_pFinder = std::make_unique<FT8V2_CandidateFinder>();
    m_pDecoder = std::make_unique<FT8V2_DecoderContext>();
    {
        // The flag is set under the lock so that a waiter which has just found it false cannot
        // miss the notification before it sleeps.
        std::lock_guard<std::mutex> lock(m_BuildLock);
        m_bBuilt.store(true, std::memory_order_release);
    }
    m_BuildCondition.notify_all();
}

void FT8V2_StepProcessor::WaitBuilt() const
{
    // Once built, callers take no lock; the acquire pairs with the release in build() and makes
    // both pointers visible. Until then the call sleeps, and since run() does the building, the
    // thread must have been started.
    if (m_bBuilt.load(std::memory_order_acquire))
        return;
    std::unique_lock<std::mutex> lock(m_BuildLock);
    m_BuildCondition.wait(lock, [this] { return m_bBuilt.load(std::memory_order_acquire); });
}

FT8V2_CandidateFinder *FT8V2_StepProcessor::Finder() const
{
    WaitBuilt();
    return m_pFinder.get();
}

FT8V2_DecoderContext *FT8V2_StepProcessor::Decoder() const
{
    WaitBuilt();
    return m_pDecoder.get();
}

void FT8V2_StepProcessor::Wake()
{
    // Taken once, so that a flag set before this call is seen either by the
    // thread's test before it sleeps or after this notification wakes it.
    {
        std::lock_guard<std::mutex> lock(m_WakeLock);
    }
    m_WakeCondition.notify_all();
}

QString FT8V2_StepProcessor::InfoText(const FT8V2_DecodeResult &record)
{
    QString info;
    if (record.m_sDecoderName == QLatin1String("OSD"))
        info += QLatin1Char('O');
    // Passes 2 to 4 add one to three marks, so an OSD decode in pass 3 gives Oss.
    if (record.m_nPass >= 2 && record.m_nPass <= 4)
        info += QString(record.m_nPass - 1, QLatin1Char('s'));
    return info;
}

void FT8V2_StepProcessor::run()
{
    build();
    while (!m_bQuit.load()) {
        if (m_bEnabled.load() && m_bWorkPending.load(std::memory_order_acquire)) {
            ProcessSlot();
            // Cleared only after the whole slot is done, because SplitSlot takes a cleared flag as
            // leave to overwrite the samples. It comes before the signal, so a receiver already
            // finds the processor free for the next slot.
            m_bWorkPending.store(false, std::memory_order_release);
            emit SignalOnDone();
            continue;
        }
        // Asleep until a hand-off or the quit wakes it (an idle processor
        // costs nothing between slots).
        std::unique_lock<std::mutex> lock(m_WakeLock);
        // The condition is tested again on each wake-up, so a spurious one or a Wake without work
        // goes back to sleep.
        m_WakeCondition.wait(lock, [this] {
            return m_bQuit.load() || (m_bEnabled.load() && m_bWorkPending.load(std::memory_order_acquire));
        });
    }
    qCDebug(lcFt8).noquote() << QString(40, QLatin1Char(' ')) + QStringLiteral("FT8V2_StepProcessor.DONE");
    m_bRunEnded.store(true, std::memory_order_release);
}

bool FT8V2_StepProcessor::Join(int ms)
{
    if (!(ms < 0 ? wait() : wait(ulong(ms))))
        return false;
    // The value is not needed: the acquire pairs with the release at the end of run(), so the
    // thread's writes are visible to the caller after the join.
    m_bRunEnded.load(std::memory_order_acquire);
    return true;
}

void FT8V2_StepProcessor::ProcessSlot()
{
    WaitBuilt();
    // Marks the processor busy also when SplitSlot calls this directly, a case in which
    // m_bWorkPending is not set.
    m_bDecoding = true;
    QElapsedTimer timer;
    timer.start();
    bool productive = true;
    for (int p = 1; p <= m_nPasses && productive && !m_bQuit.load(); ++p) {
        // Another pass runs only if this one adds a message that was not yet in the list; a
        // repeat, even with a better SNR, does not count.
        productive = false;
        qCDebug(lcFt8).nospace() << "    Pass=" << p << "/" << m_nPasses;
        m_pFinder->m_nCandidateCount = 0;
        m_pFinder->ComputeSpectrogram(m_pDecoder->m_aSlotSamples, p == 1);
        qCDebug(lcFt8) << "    Candidates =" << m_pFinder->m_nCandidateCount;
        bool slotChanged = true;
        const int count = std::min<int>(m_pFinder->m_nCandidateCount, m_nMaxCandidates);
        // The quit flag is tested before each candidate, which limits a destructor's wait to about
        // one Decode call.
        for (int j = 0; j < count && !m_bQuit.load(); ++j) {
            const FT8V2_Candidate &c = m_pFinder->m_aCandidates[j];
            FT8V2_DecodeResult r;
            r.m_nCandidateIndex = j;
            r.m_dFrequency = c.m_dFrequency;
            r.m_dTimeOffset = c.m_dTimeOffset;
            r.m_dSync = c.m_dSync;
            r.m_dNoiseFloor = c.m_dNoiseFloor;
            r.m_nPass = p;
            r.m_nHardErrors = 0;
            r.m_dSNR = -200.0;
            // Preset to failure, so that a candidate counts as decoded only if Decode itself sets
            // 0.
            int failed = 1;
            m_pDecoder->Decode(p != m_nPasses, &failed, &slotChanged, &r);
            if (failed != 0)
                continue;
            r.m_nTimeStamp = FT8V2_Clock::Now();
            if (AddResult(r)) {
                qCDebug(lcFt8).noquote() << "     " << j << r.m_dFrequency + m_dCentreFrequency << r.m_dSNR
                                         << r.m_sMessage << r.m_dQuality << r.m_sDecoderName;
                productive = true;
            }
        }
    }
    qCDebug(lcFt8) << "  Done in" << timer.elapsed() << "ms";
    qCDebug(lcFt8) << "";
    m_bDecoding = false;
}

bool FT8V2_StepProcessor::AddResult(const FT8V2_DecodeResult &record)
{
    {
        std::lock_guard<std::mutex> lock(m_ResultLock);
        for (int i = 0; i < m_nResultCount; ++i) {
            if (m_aResults[i].m_sMessage == record.m_sMessage) {
                // A repeat with a higher SNR replaces the stored record without a new signal: a
                // message held at -10 and decoded again at -5 is then listed with -5.
                if (record.m_dSNR > m_aResults[i].m_dSNR)
                    m_aResults[i] = record;
                return false;
            }
        }
        // With the count at kMaxCountedResults a new record still goes to the element after the
        // counted ones, so the array must have room for one more. Such a record is signalled but
        // not returned by Results().
        m_aResults[m_nResultCount] = record;
        if (m_nResultCount < kMaxCountedResults)
            ++m_nResultCount;
    }
    // Emitted after the lock is released, so a directly connected slot can call Results() without
    // blocking on the same mutex. The record's frequency is relative to the band centre, which is
    // added here.
    emit SignalOnNewMessage(record.m_sMessage, record.m_dFrequency + m_dCentreFrequency, record.m_dSNR,
                            record.m_dQuality, InfoText(record));
    return true;
}

void FT8V2_StepProcessor::ClearResults()
{
    std::lock_guard<std::mutex> lock(m_ResultLock);
    for (int i = 0; i < m_nResultCount; ++i)
        m_aResults[i] = FT8V2_DecodeResult();
    m_nResultCount = 0;
}

QVector<FT8V2_DecodeResult> FT8V2_StepProcessor::Results() const
{
    std::lock_guard<std::mutex> lock(m_ResultLock);
    return QVector<FT8V2_DecodeResult>(m_aResults, m_aResults + m_nResultCount);
}

FT8V2_DecoderBank::Splitter::Splitter()
{
    // Both banks transform alike: the tables are computed once, copied after.
    static const ComplexFFT spectrumPlan = planOf(kSpectrumSize);
    static const ComplexFFT subBandPlan = planOf(kSubBandSize);
    m_SpectrumFFT = spectrumPlan;
    m_SubBandFFT = subBandPlan;
    m_aSpectrum.resize(kSpectrumSize);
    m_aSubBand.resize(kSubBandSize);
}

FT8V2_DecoderBank::FT8V2_DecoderBank()
    : m_SplitterBuilt(std::async(std::launch::async, [] { return std::make_unique<Splitter>(); }))
{
    for (int i = 0; i < kSubBands; ++i) {
        // Created without a parent, so the bank owns the processors and deletes them in its
        // destructor.
        auto *p = new FT8V2_StepProcessor(kCentres[i]);
        p->setObjectName(QStringLiteral("Split#%1").arg(i));
        p->m_bEnabled = true;
        p->start(QThread::InheritPriority);
        m_apProcessors[i] = p;
    }
}

FT8V2_DecoderBank::~FT8V2_DecoderBank()
{
    // All processors are told to quit before the first is joined, so they wind down side by side.
    for (FT8V2_StepProcessor *p : m_apProcessors) {
        p->m_bQuit = true;
        p->Wake();
    }
    // The decoding loop gives up between candidates, so each wait is short;
    // it has no limit, so no thread object is destroyed while it runs.
    for (FT8V2_StepProcessor *p : m_apProcessors) {
        p->Join(-1);
        delete p;
    }
    // A splitter still being built is waited for by its future's end.
}

FT8V2_DecoderBank::Splitter &FT8V2_DecoderBank::splitter()
{
    // A future gives its result once, so the splitter is moved into the member on first use; the
    // first call waits if the building is still going on.
    if (!m_pSplitter)
        m_pSplitter = m_SplitterBuilt.get();
    return *m_pSplitter;
}

QString FT8V2_DecoderBank::DumpFolder() const
{
    return m_sDumpFolder.isEmpty() ? cacheDir() + QStringLiteral("/ft8") : m_sDumpFolder;
}

void FT8V2_DecoderBank::SetDumpFolder(const QString &folder)
{
    m_sDumpFolder = folder;
}

bool FT8V2_DecoderBank::Busy() const
{
    // Both flags are needed: the first covers the time from hand-off to the end of the slot, the
    // second a decode run directly on the caller's thread.
    for (const FT8V2_StepProcessor *p : m_apProcessors) {
        if (p->m_bWorkPending.load(std::memory_order_acquire) || p->m_bDecoding.load())
            return true;
    }
    return false;
}

void FT8V2_DecoderBank::dump(int index, const DspComplex *samples) const
{
    const QString folder = DumpFolder();
    QDir().mkpath(folder);
    const QString name = folder + QStringLiteral("/test.split%1.IQ.wav").arg(index, 2, 10, QLatin1Char('0'));
    // Written under a temporary name and renamed after closing, so a reader of the final name does
    // not meet a half-written file. Index 1 gives test.split01.IQ.wav.
    const QString temporary = name + QStringLiteral(".part");
    WAVFile wav;
    wav.setChannels(2);
    wav.setSampleRate(1600);
    wav.setBytesPerSample(2);
    wav.setFormatTag(WAVFile::PcmInteger);
    if (wav.open(temporary, WAVFile::Write) != WAVFile::Ok || !wav.isOpen())
        return;
    wav.writeHeader();
    std::vector<float> interleaved(size_t(kFt8SlotSamples) * 2);
    for (int i = 0; i < kFt8SlotSamples; ++i) {
        interleaved[size_t(2 * i)] = samples[i].real();
        interleaved[size_t(2 * i + 1)] = samples[i].imag();
    }
    const int written = wav.writeFloat(interleaved.data(), int(interleaved.size()));
    wav.close();
    // A failed write leaves the last good file in place.
    if (written <= 0 || std::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(name).constData()) != 0)
        QFile::remove(temporary);
}

qint64 FT8V2_DecoderBank::SplitSlot(const float *window, int count)
{
    if (!m_bEnabled)
        return FT8V2_Clock::Now();
    // A negative count becomes 0, and an empty window passes the silence test below as all zeros.
    count = std::clamp(count, 0, kSpectrumSize);
    Splitter &w = splitter();
    std::vector<DspComplex> &spectrum = w.m_aSpectrum;
    std::vector<DspComplex> &subBand = w.m_aSubBand;
    // Digital silence (a muted input, an idle sound server) holds nothing to
    // decode: its sub-bands are silence too, and a processor that takes the
    // slot only drops the last slot's results, as a decode of it would end,
    // without being woken. The IQ dumps are written as of any slot.
    const bool bSilent = std::all_of(window, window + count, [](float v) { return v == 0.0f; });
    if (bSilent) {
        std::fill(subBand.begin(), subBand.end(), DspComplex(0.0f, 0.0f));
    } else {
        // A window shorter than the transform is filled up with zeros, which keeps the bin spacing
        // the same for any count.
        for (int i = 0; i < kSpectrumSize; ++i)
            spectrum[size_t(i)] = DspComplex(i < count ? window[i] * kWindowScale : 0.0f, 0.0f);
        w.m_SpectrumFFT.Transform(spectrum.data(), true);
    }
    for (int k = 0; k < kSubBands; ++k) {
        FT8V2_StepProcessor *p = m_apProcessors[k];
        if (!bSilent) {
            // First bin of the band: for the 2000 Hz centre, 1200 * 20.48 = 24576. The upper half
            // of the band goes to the start of subBand and the lower half to its end, where a
            // transform keeps negative frequencies, so the band centre lands on zero frequency.
            const int b = int((p->m_dCentreFrequency - 800.0) * kBinsPerHz);
            for (int i = 0; i < kSubBandSize / 2; ++i) {
                subBand[size_t(i)] = spectrum[size_t(b + kSubBandSize / 2 + i)];
                subBand[size_t(kSubBandSize / 2 + i)] = spectrum[size_t(b + i)];
            }
            w.m_SubBandFFT.Transform(subBand.data(), false);
        }
        if (m_bIQDump)
            dump(k, subBand.data());
        // A processor still decoding keeps its slot, parameters and results.
        if (p->m_bWorkPending.load(std::memory_order_acquire) || p->m_bDecoding.load()) {
            qCDebug(lcFt8).noquote() << p->objectName() << "still decoding; slot skipped";
            continue;
        }
        // A processor whose thread is still building is waited for.
        FT8V2_DecoderContext *decoder = p->Decoder();
        // Written only after the busy test above, since a running decode reads these same fields.
        decoder->m_bOsdEnabled = m_bSoftDecode;
        decoder->m_nSoftMetricKinds = m_nDepth;
        decoder->m_bSecondLook = m_bSecondLook;
        p->m_nMaxCandidates = m_nMaxCandidates;
        p->m_nPasses = m_nPasses;
        p->Finder()->m_fSyncThreshold = float(m_dCandidateThreshold);
        // A disabled processor still takes the new parameters, but keeps its old samples and
        // results.
        if (!p->m_bEnabled.load())
            continue;
        if (bSilent) {
            p->ClearResults();
            continue;
        }
        // Only the first kFt8SlotSamples of the band are used, so that constant must not exceed
        // kSubBandSize. The copy is needed because the next band reuses subBand.
        std::memcpy(static_cast<void *>(decoder->m_aSlotSamples), subBand.data(), sizeof(DspComplex) * kFt8SlotSamples);
        p->ClearResults();
        // Samples and parameters are complete at this point, and the release store publishes them
        // to the thread. Without multithreading the decode runs inside this call and SignalOnDone
        // is not emitted, as only run() emits it.
        if (m_bMultithread) {
            p->m_bWorkPending.store(true, std::memory_order_release);
            p->Wake();
        } else
            p->ProcessSlot();
    }
    // Taken after the loop, so without multithreading the time includes the decodes.
    return FT8V2_Clock::Now();
}
