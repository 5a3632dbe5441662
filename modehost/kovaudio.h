#pragma once

#include <QAudioDeviceInfo>
#include <QList>
#include <QObject>

// CKovAudio: one snapshot of the Qt Multimedia audio devices, kept for the
// whole process. Direction 0 holds the input devices, direction 1 the output
// devices; devices() returns each direction newest first, i.e. in the
// reverse of the platform's order. Devices plugged in later are not seen.
//
// Listing the devices takes tens of milliseconds (each ALSA name is looked
// up again per device), so a start can have it read on a worker thread
// ahead of its first use (startRefresh): the snapshot is then taken from
// that listing, and whatever asks for it before the listing is done waits
// for it.
//
// Threading: construction and startRefresh in the GUI thread; the readers
// from any thread.
class CKovAudio : public QObject
{
    Q_OBJECT
public:
    // Construction refreshes the process-wide snapshot from the platform at
    // once, unless a listing started ahead is pending: the first reader of
    // the snapshot takes that one.
    explicit CKovAudio(QObject *parent = nullptr);

    // Every device under that direction, most recently inserted first; empty
    // for any other number.
    static QList<QAudioDeviceInfo> devices(int direction);
    // Inputs and outputs together.
    static int deviceCount();

    // Rebuilds the snapshot from the given platform lists (platform order).
    // A listing started ahead and not yet taken is dropped.
    static void setSnapshot(const QList<QAudioDeviceInfo> &inputs, const QList<QAudioDeviceInfo> &outputs);
    static void refresh();

    // The platform's two lists, in platform order.
    struct Lists
    {
        QList<QAudioDeviceInfo> inputs;
        QList<QAudioDeviceInfo> outputs;
    };
    using Lister = Lists (*)();
    static Lists platformLists();
    // Has lister read on a worker thread; the next refresh or read of the
    // snapshot takes its lists (waiting for them if need be). Before the
    // worker starts, the default input device is asked for here: that
    // starts the sound server's back end in this thread, whose event loop
    // it needs to reconnect after the server went away (the plain device
    // back ends keep no thread of their own).
    static void startRefresh(Lister lister = &platformLists);
    // Waits until a listing started ahead has been read, from any thread,
    // and leaves it for the snapshot's first reader; at once when there is
    // none.
    static void waitForListing();
};
