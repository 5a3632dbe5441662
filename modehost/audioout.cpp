#include "modehost/audioout.h"

#include "modehost/audioinfo.h"
#include "modehost/modehostlog.h"
#include "modehost/soundbackend.h"

#include <QElapsedTimer>
#include <QIODevice>
#include <QMutexLocker>
#include <QThread>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <vector>

namespace {
qint64 steadyMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

qint64 bytesPerSecond(const QAudioFormat &format)
{
    return qint64(format.sampleRate()) * format.channelCount() * format.sampleSize() / 8;
}
} // namespace

AudioOut::AudioOut(QObject *parent) : QObject(parent)
{
    m_timer.setInterval(kTimerMs);
    connect(&m_timer, &QTimer::timeout, this, &AudioOut::StartStopTimerTick);
    m_timer.start();
}

AudioOut::~AudioOut()
{
    closeAudio();
}

bool AudioOut::CreateAudio(const SoundDeviceInfo &device)
{
    closeAudio();
    m_bCreated = true;
    m_device = device;
    if (!device.deviceRecord) {
        m_bCreated = false;
        return false;
    }
    if (device.deviceRecord->structVersion != kQtOutputRecord) {
        m_bCreated = false;
        return false;
    }
    QAudioFormat wanted;
    wanted.setSampleRate(qRound(device.sampleRate));
    wanted.setChannelCount(1);
    wanted.setSampleSize(16);
    wanted.setCodec(QStringLiteral("audio/pcm"));
    wanted.setByteOrder(QAudioFormat::LittleEndian);
    wanted.setSampleType(QAudioFormat::SignedInt);
    SoundBackendFactory *factory = soundBackendFactory();
    m_device.format = factory->negotiate(device.audioDeviceInfo, wanted);
    m_pAudioInfo = new AudioInfo(m_device.format, this);
    m_pAudioInfo->open(QIODevice::ReadOnly);
    m_pAudioInfo->setOutput(this);
    m_backend.reset(factory->createPlayback(device.audioDeviceInfo, m_device.format));
    return true;
}

void AudioOut::setDevice(const SoundDeviceInfo &device)
{
    if (!device.deviceRecord)
        return;
    if (!m_bCreated) {
        CreateAudio(device);
        return;
    }
    if (device.name != m_device.name || qRound(device.sampleRate) != qRound(m_device.sampleRate)) {
        stop();
        CreateAudio(device);
        start();
    }
}

void AudioOut::setSource(TxSampleSource *source)
{
    m_source.storeRelease(source);
    if (m_pWorker)
        m_pWorker->wake();
}

bool AudioOut::isRunning() const
{
    return m_pWorker && m_pWorker->isStarted();
}

bool AudioOut::start()
{
    qCInfo(lcModeHost) << "AudioOut::start -- Start output stream";
    if (!m_backend)
        return false;
    if (m_pWorker)
        stop();
    m_pWorkerThread = new QThread;
    // The system's name of the thread (top, the start-up bench).
    m_pWorkerThread->setObjectName(QStringLiteral("sound playback"));
    m_pWorker = new COutputProc(m_backend.get(), this);
    m_pWorker->moveToThread(m_pWorkerThread);
    connect(m_pWorkerThread, &QThread::started, m_pWorker, &COutputProc::outData);
    m_pWorkerThread->start(QThread::InheritPriority);
    // A device that does not start ends the worker at once; never wait for
    // it longer than the timeout.
    QElapsedTimer waited;
    waited.start();
    while (!m_pWorker->isStarted() && !m_pWorker->isFinished() && waited.elapsed() < kStartTimeoutMs)
        QThread::msleep(1);
    if (m_pWorker->isStarted())
        return true;
    qCWarning(lcModeHost) << "AudioOut::start -- output stream did not start";
    stop();
    return false;
}

void AudioOut::stop()
{
    if (!m_pWorker)
        return;
    emit m_pWorker->signalStopProc();
    m_pWorkerThread->quit();
    m_pWorkerThread->wait();
    // As in AudioIn::Stop: the finished flag hands the loop's writes over.
    if (!m_pWorker->isFinished())
        qCWarning(lcModeHost) << "AudioOut::stop -- playback thread ended without finishing its loop";
    delete m_pWorker;
    delete m_pWorkerThread;
    m_pWorker = nullptr;
    m_pWorkerThread = nullptr;
    // A stopped stream plays nothing more.
    m_iPlayedOutAtMs.store(0);
}

int AudioOut::msUntilPlayed() const
{
    const qint64 iAt = m_iPlayedOutAtMs.load();
    if (iAt == 0)
        return 0;
    const qint64 iLeft = iAt - steadyMs();
    return iLeft > 0 ? int(iLeft) : 0;
}

void AudioOut::notePlayedOutIn(qint64 iQueuedMs)
{
    m_iPlayedOutAtMs.store(iQueuedMs < 0 ? 0 : steadyMs() + iQueuedMs);
}

void AudioOut::requestStart(bool deferred)
{
    if (deferred)
        m_bStartRequest = true;
    else
        start();
}

void AudioOut::requestStop(bool deferred)
{
    if (deferred) {
        m_bStopRequest.storeRelease(1);
        m_bStartRequest = false;
    } else {
        stop();
    }
}

void AudioOut::StartStopTimerTick()
{
    if (m_bStopRequest.loadAcquire()) {
        m_bStopRequest.storeRelease(0);
        stop();
    }
    if (m_bStartRequest) {
        m_bStartRequest = false;
        start();
    }
}

int AudioOut::pullSamples(qint16 *buffer, int count)
{
    TxSampleSource *src = source();
    if (src && !stopRequested())
        return src->getTxSamples(buffer, count);
    std::memset(buffer, 0, size_t(count) * sizeof(qint16));
    return count;
}

void AudioOut::closeAudio()
{
    stop();
    if (m_pAudioInfo) {
        m_pAudioInfo->close();
        delete m_pAudioInfo;
        m_pAudioInfo = nullptr;
    }
    m_backend.reset();
}

COutputProc::COutputProc(PlaybackBackend *backend, AudioOut *owner) : m_pBackend(backend), m_pOwner(owner)
{
    connect(this, &COutputProc::signalStopProc, this, &COutputProc::slotStop, Qt::DirectConnection);
}

bool COutputProc::isStarted() const
{
    return m_bRunning.load();
}

void COutputProc::stopProc()
{
    emit signalStopProc();
}

void COutputProc::slotStop()
{
    m_stop.storeRelease(1);
    m_wake.wake();
}

namespace {
// Below any period the back ends use (10 ms and more), so the buffer never
// runs dry between two looks.
constexpr unsigned long kOutputPollMs = 4;
// The longest sleep while the sound server takes nothing: well inside the
// shortest buffer a back end keeps, so that a stream whose cadence changes
// is still refilled in time.
constexpr qint64 kOutputLongestSleepMs = 100;

// The poll interval once the buffer is full: room for the next period comes
// a period later, so half a period (never less than kOutputPollMs) still
// finds it in time.
unsigned long fullBufferPollMs(const QAudioFormat &format, int periodBytes)
{
    const qint64 iBytesPerSecond = bytesPerSecond(format);
    if (iBytesPerSecond <= 0)
        return kOutputPollMs;
    const qint64 halfPeriodMs = qint64(periodBytes) * 1000 / iBytesPerSecond / 2;
    return halfPeriodMs > qint64(kOutputPollMs) ? (unsigned long)halfPeriodMs : kOutputPollMs;
}
// A buffer this full has nothing to ask for until the device has played
// down to it: the loop sleeps until then (at most the longest sleep), so it
// looks once every few of the server's chunks and writes them in one go. The
// rest (three fifths, 150 ms of a 250 ms buffer) covers a late wake on a
// loaded machine many times over. A transmission that begins meanwhile is
// not heard later for it: the silence queued before it is 150 to 250 ms
// (with a look at every chunk, 200 to 250 ms).
constexpr qint64 kOutputKeepFifths = 3;

unsigned long fullBufferSleepMs(qint64 iQueuedMs, qint64 iBufferMs)
{
    if (iQueuedMs < 0 || iBufferMs <= 0)
        return 0;
    const qint64 iSleep = iQueuedMs - iBufferMs * kOutputKeepFifths / 5;
    return iSleep > 0 ? (unsigned long)std::min(iSleep, kOutputLongestSleepMs) : 0;
}
} // namespace

void COutputProc::outData()
{
    QIODevice *io = (m_pBackend && m_pOwner) ? m_pBackend->start() : nullptr;
    if (!io) {
        if (m_pBackend)
            m_pBackend->stop();
        m_finished.storeRelease(1);
        emit outDataFinished();
        return;
    }
    const int blockBytes = m_pBackend->periodSize() & ~1;
    const int samples = blockBytes / 2;
    // One write carries every block a pass has room for: each write to the
    // sound server wakes its client thread and the server, so three periods
    // written one by one cost three such wakes where one would do. The
    // buffer holds the device's whole buffer and is reused for the run (it
    // grows only should the device once offer more room than that).
    std::vector<qint16> blocks(size_t(std::max(1, m_pBackend->bufferSize() / blockBytes)) * size_t(samples), 0);
    // The sound server takes what it plays in chunks of several periods (on
    // PulseAudio 50 ms each, of a 250 ms buffer), and room appears only
    // then. Between two the loop sleeps a little less than their period, so
    // its looks creep up on the next chunk from after the last one: room is
    // still found within a poll interval of its coming, with a look or two a
    // chunk. A stop or a new source wakes the loop at once.
    const unsigned long ulPollMs = fullBufferPollMs(m_pOwner->deviceInfo().format, blockBytes);
    FragmentCadence cadence(qint64(ulPollMs), kOutputLongestSleepMs);
    const qint64 iBytesPerSecond = bytesPerSecond(m_pOwner->deviceInfo().format);
    m_bRunning.store(true);
    QThread::msleep(1);
    // Blocks taken from the source that found no room are written first at
    // the next pass: the mode's samples are never dropped.
    int iHeld = 0;
    while (!m_stop.loadAcquire()) {
        const int iFree = m_pBackend->bytesFree();
        const int iRoom = std::max(0, iFree) / blockBytes;
        if (size_t(iRoom) * size_t(samples) > blocks.size())
            blocks.resize(size_t(iRoom) * size_t(samples));
        int iTaken = iHeld;
        while (iTaken < iRoom && !m_stop.loadAcquire()) {
            qint16 *block = blocks.data() + size_t(iTaken) * size_t(samples);
            TxSampleSource *src = m_pOwner->source();
            if (src && !m_pOwner->stopRequested()) {
                if (src->getTxSamples(block, samples) < samples) {
                    emit m_pOwner->signalStopAudioOut();
                    break; // a short block is not played
                }
            } else {
                std::fill(block, block + samples, qint16(0));
            }
            ++iTaken;
        }
        // The first look bounds the pass; the device is asked again right
        // before the write, so a stream the sound server killed meanwhile
        // (its sink was removed) tells no room and gets no write. Such a
        // write must never happen: Qt's PulseAudio output then returns with
        // the server connection's lock still held, which stalls every stream
        // of the program, and ending this thread with the lock held aborts
        // the program or hangs it.
        int iWritten = 0;
        const int iWrite = iTaken > 0 && !m_stop.loadAcquire()
                               ? std::min(iTaken, std::max(0, m_pBackend->bytesFree()) / blockBytes)
                               : 0;
        if (iWrite > 0)
            iWritten = int(std::max<qint64>(
                0, io->write(reinterpret_cast<const char *>(blocks.data()), qint64(iWrite) * blockBytes)));
        // What was not written waits, in order, at the buffer's start; a
        // block the device took only in part is not played again.
        const int iWrittenBlocks = (iWritten + blockBytes - 1) / blockBytes;
        iHeld = iTaken - iWrittenBlocks;
        if (iWrittenBlocks > 0 && iHeld > 0)
            std::memmove(blocks.data(), blocks.data() + size_t(iWrittenBlocks) * size_t(samples),
                         size_t(iHeld) * size_t(samples) * sizeof(qint16));
        // What the device holds now: the PTT of a transmission that ended
        // stays on until it has been played.
        const int iBuffer = m_pBackend->bufferSize();
        const qint64 iQueuedMs = iBuffer > 0 && iBytesPerSecond > 0
                                     ? qint64(qMax(0, iBuffer - iFree + iWritten)) * 1000 / iBytesPerSecond
                                     : -1;
        m_pOwner->notePlayedOutIn(iQueuedMs);
        if (iWritten > 0)
            cadence.found(true);
        m_wake.sleepFor(
            std::max(cadence.sleepMs(std::max<qint64>(1, cadence.periodMs() / 16)),
                     fullBufferSleepMs(iQueuedMs, qint64(iBuffer) * 1000 / qMax<qint64>(1, iBytesPerSecond))));
    }
    m_bRunning.store(false);
    m_pBackend->stop();
    m_finished.storeRelease(1);
    emit outDataFinished();
}
