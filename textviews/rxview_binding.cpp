// CRxView's sound-device binding: the input channel it takes blocks from,
// the output its transmit audio goes to, the release of a device, and the
// two audio-history actions.

#include "app/hub/mainservices.h"
#include "modehost/kovmode.h"
#include "modehost/sounddevice.h"
#include "modehost/sounddevices.h"
#include "platform/folders.h"
#include "textviews/rxview.h"
#include "textviews/rxviewdock.h"
#include "textviews/txview.h"

#include <QDesktopServices>
#include <QDockWidget>
#include <QLoggingCategory>
#include <QMetaMethod>
#include <QUrl>

Q_DECLARE_LOGGING_CATEGORY(lcRxView)

namespace {

// The dock title before its first ":" (a colon in front is no separator).
QString titleHead(const QString &stTitle)
{
    const int i = stTitle.indexOf(QLatin1Char(':'));
    return i > 0 ? stTitle.left(i) : stTitle;
}

QString bindingText(const QString &stName, int iIndex, int iChannel, const QString &stRate)
{
    return QStringLiteral("Device = %1; Index = %2; Channel = %3; Rate = %4")
        .arg(stName)
        .arg(iIndex)
        .arg(iChannel)
        .arg(stRate);
}

// The input device's blocks come from its capture worker, so they reach the
// view queued. Connected by meta-method, not by member-function pointer:
// Qt 5.15 loses a reference to a connection's slot object when the view is
// deleted while the worker is queueing a block for it, and the 32-byte slot
// object of each such connection leaked (seen at window teardown with the
// sound running). A meta-method connection has no slot object.
void connectInput(SoundDevice *pDevice, CRxView *pView, bool bConnect)
{
    static const QMetaMethod signal = QMetaMethod::fromSignal(&SoundDevice::signalInputReady);
    static const QMetaMethod slot = CRxView::staticMetaObject.method(
        CRxView::staticMetaObject.indexOfSlot("slotRxViewInputReady(int,short*,int,int)"));
    Q_ASSERT(signal.isValid() && slot.isValid());
    if (bConnect)
        QObject::connect(pDevice, signal, pView, slot);
    else
        QObject::disconnect(pDevice, signal, pView, slot);
}
} // namespace

void CRxView::CreateInputDevice(int iDeviceId, int iChannel)
{
    if (!g_pSoundDevices || iDeviceId < 0)
        return;
    m_iDeviceIndex = iDeviceId;
    m_iChannel = iChannel;
    if (auto *pDock = qobject_cast<QDockWidget *>(parentWidget()))
        pDock->setWindowTitle(tr("%1: %2").arg(titleHead(pDock->windowTitle()), m_stModeName));

    m_pOwnInputDevice = nullptr;
    SoundDeviceInfo *pInfo = g_pSoundDevices->deviceInfo(iDeviceId);
    if (pInfo && pInfo->deviceId >= 0)
        m_pOwnInputDevice = g_pSoundDevices->openDevice(*pInfo, nullptr);
    // Connected only when a spectrum window binds the window.
    m_pInputDevice = m_pOwnInputDevice;

    // Without a device (a descriptor without a host device) there is no rate
    // to pass and no name to write.
    if (m_pMode) {
        m_pMode->m_iInputDevice = iDeviceId;
        m_pMode->m_iInputChannel = iChannel;
        if (m_pOwnInputDevice)
            m_pMode->setRxSampleRate(m_pOwnInputDevice->deviceInfo().sampleRate);
    }
    addLogNote(QStringLiteral("CreateInputDevice"),
               bindingText(m_pOwnInputDevice ? m_pOwnInputDevice->deviceInfo().name : QString(), m_iDeviceIndex,
                           m_iChannel, QString::number(m_iSampleRate)));
}

void CRxView::setInputDevice(SoundDevice *pDevice, bool bTemporary)
{
    qCDebug(lcRxView) << "CRxView::setInputDevice";
    if (m_pOwnInputDevice)
        connectInput(m_pOwnInputDevice, this, false);
    if (m_pInputDevice)
        connectInput(m_pInputDevice, this, false);
    if (bTemporary) {
        m_pInputDevice = pDevice;
    } else {
        if (m_pInputDevice == m_pOwnInputDevice)
            m_pInputDevice = pDevice;
        m_pOwnInputDevice = pDevice;
    }
    if (m_pInputDevice) {
        connectInput(m_pInputDevice, this, true);
        const SoundDeviceInfo &info = m_pInputDevice->deviceInfo();
        m_iDeviceIndex = info.deviceId;
        m_iChannel = info.channel;
        m_stSoundInfoKey = info.key;
        m_iSampleRate = static_cast<int>(info.sampleRate);
        if (m_pMode) {
            m_pMode->setRxSampleRate(info.sampleRate);
            m_pMode->m_iInputDevice = m_iDeviceIndex;
            m_pMode->m_iInputChannel = m_iChannel;
        }
    }
    addLogNote(QStringLiteral("SetInputDevice"),
               bindingText(pDevice ? pDevice->deviceInfo().name : QString(), m_iDeviceIndex, m_iChannel,
                           QString::number(m_iSampleRate)));
}

void CRxView::SetOutputDevice(SoundDevice *pInputDevice, SoundDeviceInfo *pOutput)
{
    setInputDevice(pInputDevice, false);
    if (!pOutput)
        return;
    // The playback thread stops before its device changes.
    m_pAudioOut->stop();
    m_pAudioOut->setDevice(*pOutput);
    if (m_pAudioOut->isCreated())
        m_pAudioOut->start();
    if (m_pMode)
        m_pMode->setTxSampleRate(pOutput->sampleRate);
    if (m_pTxView)
        m_pTxView->update();
    addLogNote(QStringLiteral("SetOutputDevice"), bindingText(pOutput->name, pOutput->deviceId, pOutput->channel,
                                                              QString::number(pOutput->sampleRate, 'g', 6)));
}

void CRxView::slotDeviceReleased()
{
    clearReceiver();
    if (m_pInputDevice == m_pOwnInputDevice)
        m_pInputDevice = nullptr;
    m_pOwnInputDevice = nullptr;
    if (auto *pDock = qobject_cast<QDockWidget *>(parentWidget())) {
        pDock->setWindowTitle(titleHead(pDock->windowTitle()));
        pDock->setToolTip(QString());
    }
    emit deviceReleased();
}

void CRxView::slotSaveAudioHistory()
{
    if (!m_pOwnInputDevice)
        return;
    m_pOwnInputDevice->slotSaveHistory(m_iChannel - 1);
    if (CMainServices *pMain = CMainServices::instance())
        pMain->statusMessage(tr("Audio history saved!"));
}

void CRxView::slotBrowseAudioHistory()
{
    QDesktopServices::openUrl(QUrl::fromLocalFile(audioLogDir()));
}
