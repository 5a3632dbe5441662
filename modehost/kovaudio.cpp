#include "modehost/kovaudio.h"

#include <QMultiMap>
#include <QMutex>
#include <QMutexLocker>

namespace {
QMutex g_snapshotMutex;
QMultiMap<int, QAudioDeviceInfo> &snapshot()
{
    static QMultiMap<int, QAudioDeviceInfo> map;
    return map;
}
} // namespace

CKovAudio::CKovAudio(QObject *parent) : QObject(parent)
{
    refresh();
}

void CKovAudio::refresh()
{
    setSnapshot(QAudioDeviceInfo::availableDevices(QAudio::AudioInput),
                QAudioDeviceInfo::availableDevices(QAudio::AudioOutput));
}

void CKovAudio::setSnapshot(const QList<QAudioDeviceInfo> &inputs, const QList<QAudioDeviceInfo> &outputs)
{
    QMutexLocker lock(&g_snapshotMutex);
    QMultiMap<int, QAudioDeviceInfo> &map = snapshot();
    map.clear();
    for (const QAudioDeviceInfo &d : inputs)
        map.insert(0, d);
    for (const QAudioDeviceInfo &d : outputs)
        map.insert(1, d);
}

QList<QAudioDeviceInfo> CKovAudio::devices(int direction)
{
    QMutexLocker lock(&g_snapshotMutex);
    // QMultiMap::values(key) lists the values of a key newest first.
    return snapshot().values(direction);
}

int CKovAudio::deviceCount()
{
    return devices(0).size() + devices(1).size();
}
