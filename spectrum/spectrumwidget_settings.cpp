// The spectrum's settings group, its binding to the input and output sound
// devices, its device title, and the WAV file of the last 30 s of its input.

#include "app/hub/mainservices.h"
#include "config/settings.h"
#include "modehost/audiohistory.h"
#include "modehost/dialogsounddevice.h"
#include "modehost/sounddevice.h"
#include "modehost/sounddevices.h"
#include "platform/folders.h"
#include "platform/userprompt.h"
#include "spectrum/historywav.h"
#include "spectrum/magnifierwidget.h"
#include "spectrum/spectrumclient.h"
#include "spectrum/spectrumcontrols.h"
#include "spectrum/spectrumkiwititlebar.h"
#include "spectrum/spectrumtitlebar.h"
#include "spectrum/spectrumwidget.h"

#include <QDir>
#include <QDockWidget>
#include <QLoggingCategory>
#include <QSettings>
#include <QSlider>

#include <cmath>
#include <mutex>

// Restores and saves a spectrum's state in one settings group and ties the widget to its sound
// devices. Restoring reads the group first and then passes the device descriptors to
// hookUpSoundDevices(), which the device dialog and restoreSoundDevices() use as well. That method
// detaches the old device, opens the new one and hands the output to the bound receivers. Signals
// from the device then keep the sample rate and dock title current, with the input index -1
// meaning that no device is bound. The audio history is copied under the lock shared with the
// sound devices and written to disk afterwards.
Q_DECLARE_LOGGING_CATEGORY(lcSpectrum)

namespace {

constexpr int kKiwiGroupIndex = 999;

// One clock shared by all spectrum widgets, created on first use. While it holds no function,
// localNow() takes the system time.
std::function<QDateTime()> &localClock()
{
    static std::function<QDateTime()> clock;
    return clock;
}

QDateTime localNow()
{
    return localClock() ? localClock()() : QDateTime::currentDateTime();
}

// The Kiwi spectrum has a group name of its own: 999 gives "SpectrumKiwiSDR 999", while 2 gives
// "Spectrum 2". Load and save both come here, so the names cannot drift apart.
QString groupName(int iIndex)
{
    return iIndex == kKiwiGroupIndex ? QStringLiteral("SpectrumKiwiSDR %1").arg(iIndex)
                                     : QStringLiteral("Spectrum %1").arg(iIndex);
}

// A write of the group, skipped while the no-save flag is set.
void put(QSettings *pSettings, const QString &stKey, const QVariant &value)
{
    if (!Settings::isSavingDisabled())
        pSettings->setValue(stKey, value);
}

// Gives the text by which a device is found again at the next start. A missing registry or a
// negative number, such as the -1 left by onDeviceReleased(), gives an empty key. The answer of
// deviceInfo() is used unchecked, so it must not be null.
QString descriptorKey(int iNumber)
{
    if (!g_pSoundDevices || iNumber < 0)
        return QString();
    return g_pSoundDevices->deviceInfo(iNumber)->key;
}

} // namespace

// Replaces the time source for WAV names and headers in all spectrum widgets; an empty function
// brings back the system time.
void SpectrumWidget::setLocalClock(std::function<QDateTime()> clock)
{
    localClock() = std::move(clock);
}

// Reads the group in full before it acts on the devices, since the group must be closed again
// before code that may open others. Bookmarks are appended to those already held, so a second call
// on the same widget would add them twice.
void SpectrumWidget::restoreSettings(int iIndex, QSettings *pSettings, QDockWidget *pDock)
{
    const bool bKiwiGroup = iIndex == kKiwiGroupIndex;
    pSettings->beginGroup(groupName(iIndex));
    if (!bKiwiGroup)
        setZeroBeat(pSettings->value(QStringLiteral("ZeroBeat"), false).toBool());
    const double dDefaultRate = bKiwiGroup ? 12000 : 11025;
    const QByteArray baGeometry = pSettings->value(QStringLiteral("geometry")).toByteArray();
    const QByteArray baState = pSettings->value(QStringLiteral("state")).toByteArray();
    double dRate = pSettings->value(QStringLiteral("SampleRate"), dDefaultRate).toDouble();
    // The Kiwi group has a fixed rate; a different stored value is overridden.
    if (bKiwiGroup)
        dRate = 12000;
    setSampleRate(dRate);

    m_bLock = pSettings->value(QStringLiteral("Lock"), false).toBool();
    m_stBindCat = pSettings->value(QStringLiteral("bindCat"), QString()).toString();
    m_iCurVfo = pSettings->value(QStringLiteral("curVFO"), 1).toInt();
    bindCat();
    setTitleBar(m_pTitleBar);

    int iInput = kKiwiGroupIndex;
    if (!bKiwiGroup) {
        const int iCurrent = g_pSoundDevices ? g_pSoundDevices->defaultInputInfo()->deviceId : -1;
        const QString stKey = pSettings->value(QStringLiteral("soundInfoKey"), QString()).toString();
        const QString stKeyOut = pSettings->value(QStringLiteral("soundInfoKeyOut"), QString()).toString();
        // Devices are looked up by key, not by the stored index. If the input key is unknown, the
        // default input is taken; an unknown output key starts at descriptor 0, which the step
        // below corrects if it is an input.
        const int i = g_pSoundDevices ? g_pSoundDevices->deviceIdByKey(stKey) : -1;
        const int o = g_pSoundDevices ? g_pSoundDevices->deviceIdByKey(stKeyOut) : -1;
        m_iSoundOutInfoIndex = o < 0 ? 0 : o;
        // An unknown output key answers with the first descriptor, an
        // input; the first output is the one meant.
        if (g_pSoundDevices && g_pSoundDevices->deviceInfo(m_iSoundOutInfoIndex)->input) {
            for (const SoundDeviceInfo &d : g_pSoundDevices->listedDescriptors()) {
                if (!d.input) {
                    m_iSoundOutInfoIndex = d.deviceId;
                    break;
                }
            }
        }
        m_iSoundOutChannel = pSettings->value(QStringLiteral("soundOutChannel"), 1).toInt();
        if (m_pCatBar && m_pTitleBar)
            m_pTitleBar->slotVFOchanged(m_iCurVfo - 1);
        iInput = i < 0 ? iCurrent : i;
    }
    m_iSoundInfoIndex = iInput;
    m_iSoundChannel = pSettings->value(QStringLiteral("soundChannel"), 1).toInt();

    // saveSettings() puts a '^' after each bookmark, the last one included, so the empty part at
    // the end has to be skipped.
    const QStringList bookmarks =
        pSettings->value(QStringLiteral("Bookmark"), QString()).toString().split(QLatin1Char('^'), Qt::SkipEmptyParts);
    for (const QString &stLine : bookmarks) {
        Bookmark marker;
        marker.fromString(stLine);
        m_Bookmarks.append(marker);
    }
    const double dZoom = pSettings->value(QStringLiteral("ZoomFactor"), 1.0).toDouble();
    // The file holds the factor from the menu, not the internal zoom: factor 2 with scale 1
    // becomes 0.5. saveSettings() reverses it, 0.5 / 1 * 4 = 2.
    m_dZoom = dZoom * 0.25 * m_dZoomScale;
    if (!bKiwiGroup)
        MagnifierWidget::setLastSpectrumZoom(m_dZoom);
    dropScale();
    if (m_pControls)
        m_pControls->restoreSettings(pSettings);
    pSettings->endGroup();

    // Comes after the controls have restored their sliders, whose values are applied here. Without
    // controls the defaults are used.
    slotBrightness(m_pControls ? m_pControls->brightnessSlider()->value() : SpectrumLine::kDefaultBrightness);
    slotContrast(m_pControls ? m_pControls->contrastSlider()->value() : SpectrumLine::kDefaultContrast);

    // If a device is opened here, its descriptor replaces the sample rate, the channels and the
    // device indices read above.
    if (!m_bKiwi && g_pSoundDevices)
        hookUpSoundDevices(g_pSoundDevices->deviceInfo(m_iSoundInfoIndex),
                           g_pSoundDevices->deviceInfo(m_iSoundOutInfoIndex));
    if (pDock && !baGeometry.isEmpty())
        pDock->restoreGeometry(baGeometry);
    if (!baState.isEmpty())
        restoreState(baState);
}

// Mirrors restoreSettings(): a key written under another name or group here would no longer be
// found there. beginGroup() and endGroup() have to stay paired, or later settings end up in the
// wrong group.
void SpectrumWidget::saveSettings(int iIndex, QSettings *pSettings, QDockWidget *pDock)
{
    const bool bKiwiGroup = iIndex == kKiwiGroupIndex;
    pSettings->beginGroup(groupName(iIndex));
    // Without a dock an empty array is stored, which restoreSettings() recognises and skips.
    put(pSettings, QStringLiteral("geometry"), pDock ? pDock->saveGeometry() : QByteArray());
    put(pSettings, QStringLiteral("state"), saveState());
    put(pSettings, QStringLiteral("SampleRate"), m_dSampleRate);
    put(pSettings, QStringLiteral("Lock"), m_bLock);
    put(pSettings, QStringLiteral("soundInfoIndex"), m_iSoundInfoIndex);
    // The key is what restoreSettings() uses to find the device; the index stored beside it is not
    // read there.
    put(pSettings, QStringLiteral("soundInfoKey"), descriptorKey(bKiwiGroup ? kKiwiGroupIndex : m_iSoundInfoIndex));
    if (!bKiwiGroup) {
        put(pSettings, QStringLiteral("soundInfoKeyOut"), descriptorKey(m_iSoundOutInfoIndex));
        put(pSettings, QStringLiteral("soundOutInfoIndex"), m_iSoundOutInfoIndex);
        put(pSettings, QStringLiteral("soundOutChannel"), m_iSoundOutChannel);
        put(pSettings, QStringLiteral("bindCat"), m_stBindCat);
        put(pSettings, QStringLiteral("curVFO"), m_iCurVfo);
    }
    put(pSettings, QStringLiteral("soundChannel"), m_iSoundChannel);
    QString stBookmarks;
    for (const Bookmark &marker : qAsConst(m_Bookmarks)) {
        // Keeps just the markers with source 0; those from other sources are left out of the
        // settings.
        if (marker.m_iSource == 0)
            stBookmarks += marker.toString() + QLatin1Char('^');
    }
    put(pSettings, QStringLiteral("Bookmark"), stBookmarks);
    put(pSettings, QStringLiteral("ZoomFactor"), m_dZoom / m_dZoomScale * 4);
    put(pSettings, QStringLiteral("ZeroBeat"), m_bZeroBeat);
    if (m_pControls)
        m_pControls->saveSettings(pSettings);
    pSettings->endGroup();
}

// Cuts the connections in both directions and forgets the device, but does not give it back to the
// registry. A caller that has to release it must keep the pointer first, as hookUpSoundDevices()
// does. The Kiwi bar is detached while the pointer is still valid.
void SpectrumWidget::dropDevice()
{
    if (!m_pSoundDevice)
        return;
    disconnect(m_pSoundDevice, nullptr, this, nullptr);
    disconnect(this, nullptr, m_pSoundDevice, nullptr);
    if (auto *pKiwiBar = qobject_cast<CSpectrumKiwiTitleBar *>(m_pTitleBar))
        pKiwiBar->disconnectSoundInput(m_pSoundDevice->soundInput());
    m_pSoundDevice = nullptr;
}

// Binds the widget to an input and, except for a Kiwi, its receivers to an output. The input is
// required: without a usable one everything stays as it was. A null output is allowed and is
// passed on to the receivers as such.
void SpectrumWidget::hookUpSoundDevices(SoundDeviceInfo *pInput, SoundDeviceInfo *pOutput)
{
    // A descriptor without a host device (the registry's stand-in while it
    // lists nothing) or an output is no input to open.
    if (m_bKiwi || !pInput || !g_pSoundDevices || pInput->deviceId < 0 || !pInput->input)
        return;
    // The registry answers an unknown key with its first descriptor, which
    // may be an input: that is no output to play into.
    if (pOutput && pOutput->input)
        pOutput = nullptr;
    // Remembered because dropDevice() clears the member. Dropping comes before the connects below,
    // so a device that is opened again does not deliver its signals twice.
    SoundDevice *pOld = m_pSoundDevice;
    dropDevice();
    // The working rate is the nominal one plus the device's correction: 11025 with an adjustment
    // of -3 gives 11022.
    setSampleRate(pInput->sampleRate + pInput->adjustment);
    SoundDevice *pDevice = g_pSoundDevices->openDevice(*pInput, nullptr);
    m_pSoundDevice = pDevice;
    m_iSoundInfoIndex = pInput->deviceId;
    m_iSoundChannel = pInput->channel;
    // A direct connection runs slotSpectrumReady() in the thread that emits the signal, so that
    // slot must not assume it is in the GUI thread.
    connect(pDevice, &SoundDevice::signalSpectrumReady, this, &SpectrumWidget::slotSpectrumReady, Qt::DirectConnection);
    connect(pDevice, &SoundDevice::released, this, &SpectrumWidget::onDeviceReleased);
    connect(pDevice, &SoundDevice::changed, this, &SpectrumWidget::onDeviceChanged);
    connect(pDevice, &SoundDevice::signalInputLost, this, &SpectrumWidget::onDeviceLost);
    connect(this, &SpectrumWidget::signalPlayHistory, pDevice, &SoundDevice::slotPlayHistory);
    connect(this, &SpectrumWidget::signalWaterFallSpeed, pDevice, &SoundDevice::slotWaterFallSpeed);

    if (pInput->deviceId == kKiwiSdrDeviceId) {
        // From here on the checks at the top turn away further calls, so the widget stays with its
        // Kiwi input.
        m_bKiwi = true;
        auto *pKiwiBar = qobject_cast<CSpectrumKiwiTitleBar *>(m_pTitleBar);
        if (pKiwiBar && !pKiwiBar->connectSoundInput(pDevice->soundInput()))
            qCWarning(lcSpectrum) << "SpectrumWidget::hookUpSoundDevices: the KiwiSDR bar did not reach its input";
    } else {
        m_iSoundOutInfoIndex = pOutput ? pOutput->deviceId : -1;
        m_iSoundOutChannel = pOutput ? pOutput->channel : 0;
        for (CSpectrumClient *pClient : boundClients(this)) {
            pClient->spectrumClientSetOutputDevice(pDevice, pOutput);
            updateTitles(pClient->spectrumClientView());
        }
        // The old device is released after the receivers have been given the new one, and not at
        // all if the registry returned the same device again.
        if (pOld && pOld != pDevice)
            g_pSoundDevices->releaseDevice(pOld);
    }
    updateDeviceTitle();
}

void SpectrumWidget::restoreSoundDevices()
{
    if (m_bKiwi || !g_pSoundDevices)
        return;
    hookUpSoundDevices(g_pSoundDevices->deviceInfo(m_iSoundInfoIndex),
                       g_pSoundDevices->deviceInfo(m_iSoundOutInfoIndex));
}

// Lets the user choose a device pair. The registry is tested again after the dialog, since it is
// used right below. Without a chosen input nothing changes, even if an output was picked; an input
// without an output leaves the receivers with none.
void SpectrumWidget::selectSoundDevice()
{
    CDialogSoundDevice dialog(g_pSoundDevices, topWindow(), m_iSoundInfoIndex, m_iSoundOutInfoIndex);
    if (!UserPrompt::instance()->runDialog(&dialog) || !g_pSoundDevices)
        return;
    SoundDeviceInfo *pInput =
        dialog.selectedInput() >= 0 ? g_pSoundDevices->deviceInfo(dialog.selectedInput()) : nullptr;
    SoundDeviceInfo *pOutput =
        dialog.selectedOutput() >= 0 ? g_pSoundDevices->deviceInfo(dialog.selectedOutput()) : nullptr;
    if (pInput)
        hookUpSoundDevices(pInput, pOutput);
}

// Runs when the device itself reports its release, so it is just detached here and not released
// again. The index -1 makes a second call do nothing and has to be set before the title is
// updated, which then shows the sound as unknown.
void SpectrumWidget::onDeviceReleased()
{
    if (m_iSoundInfoIndex == -1)
        return;
    dropDevice();
    m_iSoundInfoIndex = -1;
    updateDeviceTitle();
}

// Uses the same sum of rate and adjustment as hookUpSoundDevices(), so a changed correction
// reaches the frequency scale without a new hook-up.
void SpectrumWidget::onDeviceChanged()
{
    if (m_pSoundDevice)
        setSampleRate(m_pSoundDevice->deviceInfo().sampleRate + m_pSoundDevice->deviceInfo().adjustment);
}

// Serves both the loss and the return of the input. The device stays connected in between, or the
// report of its return would not arrive here. The loss is shown as a lasting message, the return
// as an ordinary one.
void SpectrumWidget::onDeviceLost(bool bLost)
{
    updateDeviceTitle();
    // The waterfall stops while the device is gone: the status bar says
    // which device and that it is back.
    const QString stName = m_pSoundDevice ? m_pSoundDevice->deviceInfo().name : QString();
    if (CMainServices *pServices = CMainServices::instance()) {
        if (bLost)
            pServices->lastingStatusMessage(tr("Sound device lost: %1").arg(stName));
        else
            pServices->statusMessage(tr("Sound device back: %1").arg(stName));
    }
}

// The channel number can carry two channels, the first in the low four bits and the second in the
// next four. 0x21 reads as "channel 1+2", a plain 1 as "channel 1".
QString SpectrumWidget::deviceTitleText(const QString &stName, int iChannel)
{
    if (iChannel & 0xF0)
        return tr("%1 (channel %2+%3)").arg(stName).arg(iChannel & 0x0F).arg((iChannel & 0xF0) >> 4);
    return tr("%1 (channel %2)").arg(stName).arg(iChannel);
}

// Rebuilds the title from the current device state, so it is called after each change of that
// state. The dock is the parent widget; without one, just m_stDeviceTitle is updated, and with
// index -1 that text keeps its last value.
void SpectrumWidget::updateDeviceTitle()
{
    auto *pDock = qobject_cast<QDockWidget *>(parentWidget());
    if (m_iSoundInfoIndex == -1) {
        if (pDock) {
            pDock->setWindowTitle(tr("Unknown sound!"));
            pDock->setToolTip(QString());
        }
        return;
    }
    QString stName;
    if (g_pSoundDevices) {
        SoundDeviceInfo *pInfo = g_pSoundDevices->deviceInfo(m_iSoundInfoIndex);
        // Writes the open device's descriptor back into the registry's entry, so that both agree
        // before the name is read from it.
        if (m_pSoundDevice)
            *pInfo = m_pSoundDevice->deviceInfo();
        stName = pInfo->name;
    } else if (m_pSoundDevice) {
        stName = m_pSoundDevice->deviceInfo().name;
    }
    m_stDeviceTitle = deviceTitleText(stName, m_iSoundChannel);
    // Asks the device itself whether its input is lost, which is why onDeviceLost() does not have
    // to pass its flag on.
    if (m_pSoundDevice && m_pSoundDevice->isInputLost())
        m_stDeviceTitle = tr("%1: sound device lost").arg(m_stDeviceTitle);
    if (pDock) {
        pDock->setWindowTitle(m_stDeviceTitle);
        pDock->setToolTip(m_stDeviceTitle);
    }
}

// Writes the recent input of the chosen channel to a new WAV file. It gives up quietly without a
// device, with a channel of 0 or below, without a folder or without a ring; a failed write leaves
// a warning in the log.
void SpectrumWidget::saveAudioHistoryWav()
{
    if (!m_pSoundDevice || m_iSoundChannel <= 0)
        return;
    const QString stFolder = audioLogDir();
    if (!QDir().mkpath(stFolder) || !QDir(stFolder).exists())
        return;
    const int iRate = int(std::lround(m_pSoundDevice->deviceInfo().sampleRate));
    QByteArray baSamples;
    {
        // Guards the ring just while its samples are copied. The file is written after the block
        // ends, so slow disk access does not hold up whoever needs the same lock.
        std::lock_guard<std::mutex> lock(*SoundDevice::historyMutex());
        // A Kiwi has a single ring, used for channel 1. Sound card rings count from 0, so channel
        // 1 is ring 0.
        const AudioHistoryRing *pRing = m_pSoundDevice->isKiwi()
                                            ? (m_iSoundChannel == 1 ? SoundDevice::kiwiRing() : nullptr)
                                            : SoundDevice::soundCardRing(m_iSoundChannel - 1);
        if (!pRing)
            return;
        baSamples = pRing->lastSeconds(HistoryWav::kSeconds, iRate);
    }
    const QString stBase = HistoryWav::baseName(localNow(), m_iNumber, m_iSoundChannel);
    const QByteArray baHeader = HistoryWav::header(quint32(baSamples.size()), quint32(iRate), localNow());
    const QString stPath = HistoryWav::writeNew(stFolder, stBase, baHeader, baSamples);
    if (stPath.isEmpty())
        qCWarning(lcSpectrum) << "SpectrumWidget::saveAudioHistoryWav: no file written in" << stFolder;
    else
        qCInfo(lcSpectrum) << "SpectrumWidget::saveAudioHistoryWav:" << stPath;
}
