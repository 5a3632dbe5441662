#pragma once

// A model of the receive window and its transmit window as mode hosts: they
// bind a mode plug-in in the fixed order, feed it received blocks, let a
// playback thread pull transmit blocks, switch modes and unbind, and record
// what the mode sends them. Until the real windows exist, the tests of the
// mode host and of the receive window's contract drive the plug-ins
// through these.

#include "modehost/kovmode.h"
#include "modehost/modeexports.h"
#include "modehost/moderegistry.h"
#include "modehost/modesettings.h"

#include <QAtomicInt>
#include <QLabel>
#include <QLibrary>
#include <QMainWindow>
#include <QMutex>
#include <QStringList>

#include <thread>

// The transmit window: hands out queued characters to the mode, from the
// playback thread, under a lock of its own.
class CFakeTxView : public QMainWindow
{
    Q_OBJECT

public:
    void queueText(const QString &st)
    {
        QMutexLocker lock(&m_lock);
        m_stQueue += st;
    }
    int pending()
    {
        QMutexLocker lock(&m_lock);
        return m_stQueue.size();
    }

    // Detach from the previous mode and attach to pNew (may be null).
    void attach(CKovMode *pNew)
    {
        if (m_pMode) {
            m_pMode->setTxOn(false, false);
            m_pMode->removeControls(this, true);
            disconnect(m_pMode, &CKovMode::signalGetChar, this, &CFakeTxView::slotGetChar);
            disconnect(m_pMode, &CKovMode::signalGetData, this, &CFakeTxView::slotGetData);
            disconnect(m_pMode, &CKovMode::signalStopAutoCQ, this, &CFakeTxView::slotStopAutoCQ);
        }
        m_pMode = pNew;
        if (m_pMode) {
            connect(m_pMode, &CKovMode::signalGetChar, this, &CFakeTxView::slotGetChar, Qt::DirectConnection);
            connect(m_pMode, &CKovMode::signalGetData, this, &CFakeTxView::slotGetData, Qt::DirectConnection);
            connect(m_pMode, &CKovMode::signalStopAutoCQ, this, &CFakeTxView::slotStopAutoCQ);
            m_pMode->installControls(this, true);
        }
    }

    QAtomicInt m_iStops;

public slots:
    void slotGetChar(quint32 *pNext)
    {
        QMutexLocker lock(&m_lock);
        if (m_stQueue.isEmpty())
            return;
        const quint32 u = m_stQueue.at(0).unicode();
        m_stQueue.remove(0, 1);
        *pNext = u | (u << 16);
    }
    void slotGetData(uint32_t *pData, uint32_t *pCommand)
    {
        QMutexLocker lock(&m_lock);
        if (m_stQueue.isEmpty())
            return;
        const QChar ch = m_stQueue.at(0);
        m_stQueue.remove(0, 1);
        *pData = ch.unicode();
        *pCommand = (ch == QChar(0xB0) || ch == QChar(0xAE)) ? 1u : 0u;
    }
    void slotStopAutoCQ() { m_iStops.ref(); }

private:
    QMutex m_lock;
    QString m_stQueue;
    CKovMode *m_pMode = nullptr;
};

// The receive window's side of binding, running, switching and unbinding.
class CFakeRxView : public QMainWindow
{
    Q_OBJECT

public:
    CFakeRxView(CFakeTxView *pTx, QString stPluginDir) : m_pTx(pTx), m_stPluginDir(std::move(stPluginDir))
    {
        setCentralWidget(new QLabel(QStringLiteral("rx text")));
    }
    ~CFakeRxView() override
    {
        QMutexLocker lock(&m_sampleLock);
        DeleteMode(false);
    }

    CKovMode *mode() const { return m_pMode; }
    QString displayedMode() const { return m_stDisplayed; }

    bool bind(const QString &stName)
    {
        QMutexLocker lock(&m_sampleLock);
        m_stModeName = stName;
        InitMode(stName);
        m_pTx->attach(m_pMode);
        return m_pMode != nullptr;
    }
    void unbind()
    {
        QMutexLocker lock(&m_sampleLock);
        DeleteMode(true);
        m_stModeName.clear();
    }

    bool SetMode(const QString &stName)
    {
        if (!modeRegistry().contains(stName) || stName == m_stModeName)
            return false;
        if (!m_sampleLock.tryLock(100))
            return false;
        const double dRx = m_pMode ? m_pMode->rxFrequency() : 0.0;
        DeleteMode(true);
        m_stModeName = stName;
        InitMode(stName);
        m_pTx->attach(m_pMode);
        if (m_bContest && m_pMode) {
            m_pMode->setTxFrequency(dRx, false);
            m_pMode->setRxFrequency(dRx, false);
        }
        if (m_pMode) {
            m_pMode->setShiftTxEnabled(true);
            m_pMode->setShiftTxOptimalAudioFq(1500.0);
        }
        m_sampleLock.unlock();
        return true;
    }

    // Capture side, GUI thread: a block reaches the mode only when the lock
    // is free at once.
    bool feed(short *pBlock, int iCount)
    {
        if (!m_sampleLock.tryLock())
            return false;
        if (m_pMode)
            m_pMode->processRxSamples(pBlock, iCount);
        m_sampleLock.unlock();
        return true;
    }

    // A test block that must arrive: try again while the playback thread
    // holds the lock for a moment.
    void deliver(short *pBlock, int iCount)
    {
        while (!feed(pBlock, iCount))
            std::this_thread::yield();
    }

    // Playback thread; 0 samples without a mode or while a switch runs.
    int pullTx(short *pBuffer, int iCount)
    {
        if (!m_sampleLock.tryLock())
            return 0;
        const int iResult = m_pMode ? m_pMode->getTxSamples(pBuffer, iCount) : 0;
        m_sampleLock.unlock();
        return iResult;
    }

    void changeInputDevice(int iDevice, int iChannel, double dRate)
    {
        m_dRxRate = dRate;
        if (!m_pMode)
            return;
        m_pMode->m_iInputDevice = iDevice;
        m_pMode->m_iInputChannel = iChannel;
        m_pMode->setRxSampleRate(dRate);
    }

    bool m_bContest = false;
    QString m_stReceived;
    QList<QPair<uint, uint>> m_aData;
    QStringList m_aEvents;
    int m_iModeChanged = 0;
    int m_iChecks = 0;
    QStringList m_aLogData; // "DataType|Data|Info" per slotJTSetLogData call

public slots:
    void slotCharReceived(QChar ch)
    {
        if (sender() == m_pMode && !m_pMode->m_bTxOn)
            m_stReceived += ch;
    }
    void slotModeDataReceived(uint32_t uData, uint32_t uStatus)
    {
        if (sender() == m_pMode && !m_pMode->m_bTxOn)
            m_aData.append({uData, uStatus});
    }
    void slotModeChanged(CKovMode *pMode)
    {
        if (pMode == m_pMode && sender() == m_pMode) {
            ++m_iModeChanged;
            m_stDisplayed = hostOwnedCopy(m_pMode->subModeName());
        }
    }
    void slotModePTTChanged(QObject *pSender, bool bOn)
    {
        if (pSender == m_pMode)
            m_aEvents << QStringLiteral("ptt %1 %2").arg(bOn).arg(m_pMode->txFrequency());
    }
    void slotModeTxChanged(QObject *pSender, bool bOn)
    {
        if (pSender == m_pMode)
            m_aEvents << QStringLiteral("send %1").arg(bOn);
    }
    void slotCheckCall(QString stCall, double, bool, int &iResult)
    {
        ++m_iChecks;
        iResult = stCall == QLatin1String("DL1ABC") ? 3 : 0;
    }
    // Connected by the plug-in's Init, by signature text.
    void slotJTSetLogData(qint32 DataType, QString Data, QString Info)
    {
        m_aLogData << QStringLiteral("%1|%2|%3").arg(DataType).arg(Data, Info);
    }

private:
    void InitMode(const QString &stName)
    {
        if (m_pMode)
            DeleteMode(true);
        CKovMode *pMode = nullptr;
        const SModePluginInfo info = modeRegistry().value(stName);
        if (!info.fileName.isEmpty()) {
            m_pLibrary = new QLibrary(m_stPluginDir + QLatin1Char('/') + info.fileName, this);
            if (!m_pLibrary->load()) {
                delete m_pLibrary;
                m_pLibrary = nullptr;
            } else if (auto pInit = reinterpret_cast<KovModeInitFunc>(m_pLibrary->resolve(KOVA_MODE_INIT_SYMBOL))) {
                pMode = pInit(0, this, "");
            }
        }
        if (pMode) {
            pMode->setRxSampleRate(m_dRxRate);
            pMode->setTxSampleRate(static_cast<double>(static_cast<qint64>(m_dTxRate)));
            loadModeSettings(pMode);
            pMode->installControls(this, false);
            connect(pMode, &CKovMode::signalCharReceived, this, &CFakeRxView::slotCharReceived);
            connect(pMode, &CKovMode::signalDataReceived, this, &CFakeRxView::slotModeDataReceived);
            connect(pMode, &CKovMode::signalModeChanged, this, &CFakeRxView::slotModeChanged);
            connect(pMode, &CKovMode::signalPTTChanged, this, &CFakeRxView::slotModePTTChanged);
            connect(pMode, &CKovMode::signalTxChanged, this, &CFakeRxView::slotModeTxChanged);
            connect(pMode, &CKovMode::signalCheckCall, this, &CFakeRxView::slotCheckCall, Qt::DirectConnection);
            pMode->setShiftTxEnabled(true);
            pMode->setShiftTxOptimalAudioFq(1500.0);
        }
        // The name outlives the library when the mode is unbound.
        m_stDisplayed = pMode ? hostOwnedCopy(pMode->subModeName()) : QString();
        m_pMode = pMode;
    }

    void DeleteMode(bool bRestore)
    {
        if (!m_pMode)
            return;
        CKovMode *pMode = m_pMode;
        m_pMode = nullptr;
        m_pTx->attach(nullptr);
        disconnect(pMode, nullptr, this, nullptr);
        pMode->removeControls(this, false);
        saveModeSettings(pMode);
        delete pMode;
        if (m_pLibrary) {
            m_pLibrary->unload();
            delete m_pLibrary;
            m_pLibrary = nullptr;
        }
        if (bRestore && !centralWidget())
            setCentralWidget(new QLabel(QStringLiteral("rx text")));
    }

    CFakeTxView *m_pTx;
    QString m_stPluginDir;
    QMutex m_sampleLock;
    CKovMode *m_pMode = nullptr;
    QLibrary *m_pLibrary = nullptr;
    QString m_stModeName;
    QString m_stDisplayed;
    double m_dRxRate = 12000.0;
    double m_dTxRate = 48000.7;
};
