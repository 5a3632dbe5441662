#pragma once

// Registry helpers of the sound tests: a device entry as the Qt lists give
// one, and a descriptor found by its name and direction.

#include "modehost/sounddevices.h"

#include <QString>

inline SoundCardEntry cardEntry(const QString &stName, int iChannels = 2)
{
    SoundCardEntry e;
    e.name = stName;
    e.channelCounts = iChannels;
    e.preferredRate = 48000;
    e.sampleRates = {12000, 44100, 48000};
    return e;
}

// Null when the registry has no such descriptor.
inline SoundDeviceInfo *findDescriptor(SoundDevices &registry, const QString &stName, bool bInput)
{
    for (SoundDeviceInfo &d : registry.descriptors()) {
        if (d.name == stName && d.input == bInput)
            return &d;
    }
    return nullptr;
}
