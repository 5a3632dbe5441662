#include "modehost/kovaudio.h"

#include <QFuture>
#include <QMultiMap>
#include <QMutex>
#include <QMutexLocker>
#include <QtConcurrent>

namespace {
// Guards the snapshot and the listing started ahead.
QMutex g_snapshotMutex;
QMultiMap<int, QAudioDeviceInfo> &snapshot()
{
    static QMultiMap<int, QAudioDeviceInfo> map;
    return map;
}
QFuture<CKovAudio::Lists> &pending()
{
    static QFuture<CKovAudio::Lists> future;
    return future;
}
bool g_bPending = false;

// The caller holds the lock.
void install(const QList<QAudioDeviceInfo> &inputs, const QList<QAudioDeviceInfo> &outputs)
{
    QMultiMap<int, QAudioDeviceInfo> &map = snapshot();
    map.clear();
    for (const QAudioDeviceInfo &d : inputs)
        map.insert(0, d);
    for (const QAudioDeviceInfo &d : outputs)
        map.insert(1, d);
}

// The caller holds the lock; the worker never takes it, so waiting here
// cannot hold it up. A listing the pool has not started yet runs in the
// waiting thread. Returns whether there was one.
bool takePending(CKovAudio::Lists *pLists)
{
    if (!g_bPending)
        return false;
    g_bPending = false;
    pending().waitForFinished();
    if (pLists)
        *pLists = pending().result();
    pending() = QFuture<CKovAudio::Lists>();
    return true;
}
} // namespace

CKovAudio::CKovAudio(QObject *parent) : QObject(parent)
{
    {
        // A listing started ahead stays pending: its first reader takes it,
        // so the wait for it comes as late as the start allows.
        QMutexLocker lock(&g_snapshotMutex);
        if (g_bPending)
            return;
    }
    refresh();
}

CKovAudio::Lists CKovAudio::platformLists()
{
    return {QAudioDeviceInfo::availableDevices(QAudio::AudioInput),
            QAudioDeviceInfo::availableDevices(QAudio::AudioOutput)};
}

void CKovAudio::startRefresh(Lister lister)
{
    QAudioDeviceInfo::defaultInputDevice();
    QMutexLocker lock(&g_snapshotMutex);
    takePending(nullptr);
    pending() = QtConcurrent::run(lister);
    g_bPending = true;
}

void CKovAudio::waitForListing()
{
    QFuture<Lists> future;
    {
        QMutexLocker lock(&g_snapshotMutex);
        if (g_bPending)
            future = pending();
    }
    // Outside the lock: the first reader may take the listing meanwhile.
    future.waitForFinished();
}

void CKovAudio::refresh()
{
    {
        QMutexLocker lock(&g_snapshotMutex);
        Lists lists;
        if (takePending(&lists)) {
            install(lists.inputs, lists.outputs);
            return;
        }
    }
    const Lists lists = platformLists();
    QMutexLocker lock(&g_snapshotMutex);
    install(lists.inputs, lists.outputs);
}

void CKovAudio::setSnapshot(const QList<QAudioDeviceInfo> &inputs, const QList<QAudioDeviceInfo> &outputs)
{
    QMutexLocker lock(&g_snapshotMutex);
    takePending(nullptr);
    install(inputs, outputs);
}

QList<QAudioDeviceInfo> CKovAudio::devices(int direction)
{
    QMutexLocker lock(&g_snapshotMutex);
    Lists lists;
    if (takePending(&lists))
        install(lists.inputs, lists.outputs);
    // QMultiMap::values(key) lists the values of a key newest first.
    return snapshot().values(direction);
}

int CKovAudio::deviceCount()
{
    return devices(0).size() + devices(1).size();
}
