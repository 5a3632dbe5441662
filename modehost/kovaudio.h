#pragma once

#include <QAudioDeviceInfo>
#include <QList>
#include <QObject>

// CKovAudio: one snapshot of the Qt Multimedia audio devices, kept for the
// whole process. Direction 0 holds the input devices, direction 1 the output
// devices; devices() returns each direction newest first, i.e. in the
// reverse of the platform's order. Devices plugged in later are not seen.
//
// Threading: GUI thread (construction refreshes the process-wide snapshot).
class CKovAudio : public QObject
{
    Q_OBJECT
public:
    explicit CKovAudio(QObject *parent = nullptr);

    // Every device under that direction, most recently inserted first; empty
    // for any other number.
    static QList<QAudioDeviceInfo> devices(int direction);
    // Inputs and outputs together.
    static int deviceCount();

    // Rebuilds the snapshot from the given platform lists (platform order).
    static void setSnapshot(const QList<QAudioDeviceInfo> &inputs, const QList<QAudioDeviceInfo> &outputs);
    static void refresh();
};
