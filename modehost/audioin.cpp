#include "modehost/audioin.h"

#include "modehost/audioinfo.h"
#include "modehost/kiwisdr.h"
#include "modehost/modehostlog.h"
#include "modehost/soundbackend.h"

#include <QAbstractEventDispatcher>
#include <QAtomicInt>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cstring>

namespace {
QAtomicInt g_segmentCounter;
// How long Start waits for a worker that does not come up.
constexpr int kStartTimeoutMs = 2000;
// Keys tried when earlier ones are held by some other process.
constexpr int kSegmentAttempts = 64;

QString segmentKeyFor(int n)
{
    return QStringLiteral("AudioIn::sharedMemory-%1").arg(n);
}
} // namespace

AudioIn::AudioIn(QObject *parent) : QObject(parent)
{
    m_segment.setKey(segmentKeyFor(g_segmentCounter.fetchAndAddOrdered(1)));
}

AudioIn::~AudioIn()
{
    closeAudio();
}

int AudioIn::blockSamples(double rate)
{
    if (rate < 12000)
        return 2048;
    if (rate < 24000)
        return 4096;
    if (rate < 48000)
        return 8192;
    if (rate < 96000)
        return 16384;
    if (rate <= 192000)
        return 32768;
    return 4096;
}

int AudioIn::bytesPerSample(int sampleFormat)
{
    switch (sampleFormat) {
    case 1:
    case 2:
        return 4;
    case 4:
        return 3;
    case 16:
    case 32:
        return 1;
    default:
        return 2;
    }
}

int AudioIn::channelCount() const
{
    if (m_device.format.isValid() && m_device.format.channelCount() > 0)
        return std::min(2, m_device.format.channelCount());
    return m_device.channelCount();
}

int AudioIn::sampleRate() const
{
    if (m_device.format.isValid() && m_device.format.sampleRate() > 0)
        return m_device.format.sampleRate();
    return int(m_device.sampleRate);
}

bool AudioIn::isRunning() const
{
    return m_pWorker && m_pWorker->isStarted();
}

bool AudioIn::createSegment()
{
    // Another process (another instance of the program, or one that died)
    // may hold a segment under our key: never share it, move on to the next
    // number of the counter.
    for (int attempt = 0; attempt < kSegmentAttempts; ++attempt) {
        if (m_segment.create(m_iBlockBytes + 16, QSharedMemory::ReadWrite))
            return true;
        // A segment that no process holds any more (its owner was killed or
        // crashed; the system keeps it until a reboot) goes when the last
        // one attached lets it go: attached and let go here, its key is free
        // again. Left by enough runs, such segments took every key tried.
        if (m_segment.error() == QSharedMemory::AlreadyExists && m_segment.attach()) {
            m_segment.detach();
            if (m_segment.create(m_iBlockBytes + 16, QSharedMemory::ReadWrite))
                return true;
        }
        if (m_segment.error() != QSharedMemory::AlreadyExists) {
            qCWarning(lcModeHost).noquote()
                << "AudioIn ERROR: Can't create shared memory object.\n" + m_segment.errorString();
            return false;
        }
        m_segment.setKey(segmentKeyFor(g_segmentCounter.fetchAndAddOrdered(1)));
    }
    qCWarning(lcModeHost).noquote() << "AudioIn ERROR: Can't create shared memory object.\n" + m_segment.errorString();
    return false;
}

bool AudioIn::CreateAudio(const SoundDeviceInfo &device)
{
    if (m_segment.isAttached())
        m_segment.detach();
    m_iBlockBytes = 4 * blockSamples(device.sampleRate);
    if (!createSegment())
        return false;
    if (!device.deviceRecord)
        return false;
    m_device = device;
    if (device.deviceId == kKiwiSdrDeviceId) {
        // The KiwiSDR client writes its blocks straight into the segment.
        m_device.format = QAudioFormat();
        if (!m_pKiwi) {
            m_pKiwi = new CKiwiSDR(this);
            m_bOpened = m_pKiwi->lastError() == 0;
            if (!m_bOpened)
                qCWarning(lcModeHost) << "AudioIn: the KiwiSDR client did not open, status" << m_pKiwi->lastError();
        }
        return m_bOpened;
    }
    if (device.deviceRecord->structVersion != kQtInputRecord || m_pAudioInfo)
        return m_bOpened;
    QAudioFormat wanted;
    wanted.setSampleRate(qRound(device.sampleRate));
    wanted.setChannelCount(2);
    wanted.setSampleSize(16);
    wanted.setSampleType(QAudioFormat::SignedInt);
    wanted.setByteOrder(QAudioFormat::LittleEndian);
    wanted.setCodec(QStringLiteral("audio/pcm"));
    SoundBackendFactory *factory = soundBackendFactory();
    m_device.format = factory->negotiate(device.audioDeviceInfo, wanted);
    m_pAudioInfo = new AudioInfo(m_device.format, this);
    m_pAudioInfo->setInput(this);
    m_backend.reset(factory->createCapture(device.audioDeviceInfo, m_device.format));
    m_bOpened = true;
    return true;
}

void AudioIn::setDevice(const SoundDeviceInfo &device)
{
    if (!device.deviceRecord || !m_backend)
        return;
    closeAudio();
    CreateAudio(device);
    Start();
}

void AudioIn::Start()
{
    if (!m_pAudioInfo || !m_backend)
        return;
    // A start by the operator (or the registry) replaces the search for a
    // lost device: the device is tried at once, and it counts as back when
    // it captures again.
    if (m_pLostTimer)
        m_pLostTimer->stop();
    startWorker();
}

void AudioIn::onCaptureStalled()
{
    // A stream without data for a while: a sound server may keep a stream
    // whose device it removed open but silent. Not listed any more, it is
    // lost.
    if (!m_pWorker || sender() != m_pWorker || m_bLost)
        return;
    if (soundBackendFactory()->isInputAvailable(m_device.audioDeviceInfo))
        return;
    Stop();
    markLost();
}

void AudioIn::onCaptureLost()
{
    // Queued from the worker: only the current one's report counts (the
    // input may have been stopped or rebound meanwhile).
    if (!m_pWorker || sender() != m_pWorker || !m_pWorker->isFinished())
        return;
    markLost();
}

void AudioIn::markLost()
{
    if (!m_bLost) {
        m_bLost = true;
        qCWarning(lcModeHost).noquote() << "AudioIn: sound device lost:" << m_device.name;
        emit signalDeviceLost(true);
    }
    if (!m_pLostTimer) {
        m_pLostTimer = new QTimer(this);
        m_pLostTimer->setInterval(kLostCheckMs);
        connect(m_pLostTimer, &QTimer::timeout, this, &AudioIn::lookForLostDevice);
    }
    m_pLostTimer->start();
}

void AudioIn::onCaptureRunning()
{
    if (!m_bLost || !m_pWorker || sender() != m_pWorker)
        return;
    m_bLost = false;
    if (m_pLostTimer)
        m_pLostTimer->stop();
    qCInfo(lcModeHost).noquote() << "AudioIn: sound device back:" << m_device.name;
    emit signalDeviceLost(false);
}

void AudioIn::lookForLostDevice()
{
    if (!m_bLost || !m_backend) {
        m_pLostTimer->stop();
        return;
    }
    if (!soundBackendFactory()->isInputAvailable(m_device.audioDeviceInfo))
        return;
    // Listed again: capture is tried; a device not ready yet reports the
    // loss again, which resumes the search.
    m_pLostTimer->stop();
    startWorker();
}

void AudioIn::setFragmentMs(int iMs)
{
    if (iMs == m_iFragmentMs)
        return;
    m_iFragmentMs = iMs;
    // Taken at the stream's start: a running one starts again with it.
    if (m_pWorker && !m_bLost)
        startWorker();
}

void AudioIn::startWorker()
{
    if (m_pWorker) {
        Stop();
        QThread::msleep(1);
    }
    // No stream runs now, so the back end is not in use in another thread.
    m_backend->setFragmentMs(m_iFragmentMs);
    m_pWorkerThread = new QThread;
    // The system's name of the thread (top, the start-up bench).
    m_pWorkerThread->setObjectName(QStringLiteral("sound capture"));
    m_pWorker = new CInputProc(m_backend.get(), this);
    // While the device is lost, a start that fails is the loss going on.
    m_pWorker->setStartFailureIsLoss(m_bLost);
    m_pWorker->moveToThread(m_pWorkerThread);
    connect(m_pWorkerThread, &QThread::started, m_pWorker, &CInputProc::inData);
    connect(m_pWorker, &CInputProc::captureLost, this, &AudioIn::onCaptureLost, Qt::QueuedConnection);
    connect(m_pWorker, &CInputProc::captureRunning, this, &AudioIn::onCaptureRunning, Qt::QueuedConnection);
    connect(m_pWorker, &CInputProc::captureStalled, this, &AudioIn::onCaptureStalled, Qt::QueuedConnection);
    m_pWorkerThread->start(QThread::InheritPriority);
    QElapsedTimer waited;
    waited.start();
    while (!m_pWorker->isStarted() && !m_pWorker->isFinished() && waited.elapsed() < kStartTimeoutMs)
        QThread::msleep(1);
}

void AudioIn::endFeed()
{
    if (m_bFeed) {
        TcpAudioFeed::instance()->detach(this);
        m_bFeed = false;
    }
}

void AudioIn::Stop()
{
    endFeed();
    // Paused on purpose: a lost device is not looked for until the next
    // Start.
    if (m_pLostTimer)
        m_pLostTimer->stop();
    if (!m_pWorker)
        return;
    // The worker is stopped and waited for without the input's mutex, so a
    // capture pass waiting for it can always finish.
    m_pWorker->stopProc();
    m_pWorkerThread->quit();
    m_pWorkerThread->wait();
    // wait() synchronises inside Qt; the worker's own finished flag (stored
    // with release as the loop's last write) hands everything the loop
    // wrote over to this thread explicitly.
    if (!m_pWorker->isFinished())
        qCWarning(lcModeHost) << "AudioIn::Stop -- capture thread ended without finishing its loop";
    delete m_pWorker;
    delete m_pWorkerThread;
    m_pWorker = nullptr;
    m_pWorkerThread = nullptr;
}

void AudioIn::closeAudio()
{
    endFeed();
    Stop();
    if (m_pLostTimer)
        m_pLostTimer->stop();
    m_bLost = false;
    if (m_pAudioInfo) {
        m_pAudioInfo->stop();
        delete m_pAudioInfo;
        m_pAudioInfo = nullptr;
    }
    m_backend.reset();
    delete m_pKiwi;
    m_pKiwi = nullptr;
    std::lock_guard<std::mutex> lock(m_mutex);
    m_bOpened = false;
    if (m_segment.isAttached())
        m_segment.detach();
}

void AudioIn::setNetworkServer(const QString &host, int port)
{
    // The KiwiSDR pseudo-device has its own source and never takes the feed.
    if (m_device.deviceId == kKiwiSdrDeviceId)
        return;
    Stop();
    TcpAudioFeed::instance()->attach(this, host, port);
    m_bFeed = true;
}

void AudioIn::feedBlockWritten(int bytes)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const int whole = bytes - bytes % frameBytes();
    if (whole > 0)
        emit signalAudioInputReady(whole);
}

void AudioIn::slotKiwiConnect()
{
    if (m_pKiwi)
        m_pKiwi->connectServer();
}

void AudioIn::slotKiwiDisConnect()
{
    if (m_pKiwi)
        m_pKiwi->disconnectServer();
}

void AudioIn::slotKiwiSetServer(QString &_stServer, qint32 _iPort)
{
    if (!m_pKiwi)
        return;
    m_pKiwi->setHost(_stServer);
    m_pKiwi->setPort(QString::number(_iPort));
}

void AudioIn::slotKiwiSetCutRange(qint32 _from, qint32 _to, qint32 _shift, bool _bCompressed)
{
    if (!m_pKiwi)
        return;
    // Sent once with the old shift, then again with the new one.
    m_pKiwi->setModulation(m_pKiwi->modeName(), _from, _to, m_pKiwi->frequency(), _bCompressed);
    m_pKiwi->setShift(_shift);
    m_pKiwi->setModulation(m_pKiwi->modeName(), m_pKiwi->lowCut(), m_pKiwi->highCut(), m_pKiwi->frequency(),
                           m_pKiwi->compression());
}

void AudioIn::slotKiwiSetGAIN(bool bUseAgc, qint32 _mainGain)
{
    if (!m_pKiwi)
        return;
    m_pKiwi->setAgc(bUseAgc);
    m_pKiwi->setManualGain(_mainGain);
    m_pKiwi->setGain();
}

void AudioIn::slotKiwiSetCompress(bool bCompress)
{
    if (m_pKiwi)
        m_pKiwi->setCompression(bCompress);
}

void AudioIn::slotKiwiSDRFqChanged(quint32 _fq)
{
    if (!m_pKiwi)
        return;
    m_pKiwi->setFrequency(_fq / 1000.0);
    m_pKiwi->setModulation(m_pKiwi->modeName(), m_pKiwi->lowCut(), m_pKiwi->highCut(), m_pKiwi->frequency(),
                           m_pKiwi->compression());
}

void AudioIn::slotKiwiSDRSubModeChanged(CatSubModes _subMode)
{
    if (!m_pKiwi)
        return;
    m_pKiwi->setSideband(_subMode);
    m_pKiwi->setModulation(m_pKiwi->modeName(), m_pKiwi->lowCut(), m_pKiwi->highCut(), m_pKiwi->frequency(),
                           m_pKiwi->compression());
}

CInputProc::CInputProc(CaptureBackend *backend, AudioIn *owner) : m_pBackend(backend), m_pOwner(owner) {}

bool CInputProc::isStarted() const
{
    return m_bRunning.load();
}

void CInputProc::stopProc()
{
    m_bStopRequested.store(true);
    m_bRunning.store(false);
    m_wake.wake();
    // A loop that waits for its back end's events sleeps in its thread's
    // event loop: an event posted to this object wakes it. Posting is safe
    // while the thread ends (its dispatcher may be going away then, so it is
    // not reached directly); an event left over goes with the object.
    QCoreApplication::postEvent(this, new QEvent(QEvent::User));
}

namespace {
// Shorter than a capture fragment of the back ends (10 ms and more).
constexpr unsigned long kInputPollMs = 4;
// The longest sleep before the next fragment is due, so that a stall is
// still seen in time.
constexpr qint64 kInputLongestSleepMs = 100;
} // namespace

void CInputProc::inData()
{
    m_bRunning.store(true);
    bool bLost = false;
    bool bRunning = false;
    QIODevice *io = (m_pBackend && m_pOwner) ? m_pBackend->start() : nullptr;
    if (!io && m_pBackend && m_bStartFailureIsLoss)
        bLost = true;
    if (io) {
        const int frame = m_pOwner->frameBytes();
        const int area = m_pOwner->blockBytes();
        QSharedMemory *segment = m_pOwner->segment();
        QElapsedTimer sinceData;
        sinceData.start();
        FragmentCadence cadence(qint64(kInputPollMs), kInputLongestSleepMs);
        bool bTimeNext = false;
        // Qt's input learns of new samples only from a timer of its own in
        // this thread: such a back end is waited for in the thread's event
        // loop, which wakes when that timer is due (or a stop wakes the
        // loop), once a fragment instead of polling for it. The guard ends a
        // wait without events, so that a stall is still seen.
        const bool bOnEvents = m_pBackend->countsOnEvents();
        QTimer guard;
        guard.setSingleShot(true);
        while (!m_bStopRequested.load()) {
            const qint64 ready = m_pBackend->bytesReady();
            if (ready <= 0 && m_pBackend->failed()) {
                bLost = true;
                break;
            }
            if (ready > 0) {
                sinceData.restart();
            } else if (sinceData.elapsed() >= AudioIn::kStallMs) {
                sinceData.restart();
                emit captureStalled();
            }
            qint64 got = 0;
            bool bFull = false;
            if (ready > 0) {
                std::lock_guard<std::mutex> lock(*m_pOwner->mutex());
                if (!segment->isAttached() || !segment->lock())
                    break;
                int whole = 0;
                if (!m_bStopRequested.load()) {
                    char *data = static_cast<char *>(segment->data());
                    // A partial frame left by the previous read goes first,
                    // so the block starts on a frame boundary.
                    std::memcpy(data, m_carry, size_t(m_iCarry));
                    const qint64 want = std::min<qint64>(ready, area - m_iCarry);
                    bFull = want == area - m_iCarry;
                    got = io->read(data + m_iCarry, want);
                    const int total = m_iCarry + int(std::max<qint64>(got, 0));
                    whole = total - total % frame;
                    m_iCarry = total - whole;
                    std::memcpy(m_carry, data + whole, size_t(m_iCarry));
                }
                segment->unlock();
                if (whole > 0)
                    emit m_pOwner->signalAudioInputReady(whole);
                if (whole > 0 && !bRunning) {
                    bRunning = true;
                    emit captureRunning();
                }
            }
            // Everything ready was read unless it filled the block area; the
            // rest then follows at once. After a read the next look comes a
            // poll interval later; one that found nothing sleeps until shortly
            // before the next fragment is due.
            unsigned long ulPollMs = kInputPollMs;
            if (got > 0) {
                cadence.found(bTimeNext);
                bTimeNext = !bFull;
                if (bFull)
                    ulPollMs = 1;
            } else {
                // A margin for fragments that come early or in parts.
                ulPollMs = cadence.sleepMs(std::max<qint64>(2 * qint64(kInputPollMs), cadence.periodMs() / 4));
            }
            if (bOnEvents && !bFull) {
                guard.start(int(kInputLongestSleepMs));
                QAbstractEventDispatcher::instance()->processEvents(QEventLoop::WaitForMoreEvents);
            } else {
                m_wake.sleepFor(ulPollMs);
            }
        }
        m_pBackend->stop();
    }
    m_bRunning.store(false);
    m_finished.storeRelease(1);
    emit outDataFinished();
    if (bLost)
        emit captureLost();
}
