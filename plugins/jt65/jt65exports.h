#pragma once

#include <QStringList>
#include <QtGlobal>

#include <cstdint>

class QMainWindow;

// Only declared here: a host that includes this header keeps its own
// meta-objects free of the older interface's.
namespace kovold {
class CKovMode;
}

// The exports of JT65.so, for hosts of the older mode interface. Plain C
// names except GetMacros and the class JT65, which are exported under their
// C++ (mangled) names. ModeCommand's a and result are pointer-sized: some
// commands carry a pointer in them.
extern "C" {
Q_DECL_EXPORT kovold::CKovMode *Init(int reserved, QMainWindow *host);
Q_DECL_EXPORT void Delete(kovold::CKovMode *mode);
Q_DECL_EXPORT void AddRxSamples(kovold::CKovMode *mode, const short *samples, int count);
Q_DECL_EXPORT int FillSoundBuffer(kovold::CKovMode *mode, short *buffer, int count);
Q_DECL_EXPORT intptr_t ModeCommand(kovold::CKovMode *mode, int type, intptr_t a, int b, int c);
Q_DECL_EXPORT void SetPtt(int on);
Q_DECL_EXPORT void SetSampleRate(int rate);
}

Q_DECL_EXPORT QStringList GetMacros();

class Q_DECL_EXPORT JT65
{
public:
    JT65();
    JT65 &operator=(const JT65 &other);
    JT65 &operator=(JT65 &&other) noexcept;
};

// The export types, as a host resolves them by name.
using Jt65InitFunc = kovold::CKovMode *(*)(int, QMainWindow *);
using Jt65DeleteFunc = void (*)(kovold::CKovMode *);
using Jt65AddRxSamplesFunc = void (*)(kovold::CKovMode *, const short *, int);
using Jt65FillSoundBufferFunc = int (*)(kovold::CKovMode *, short *, int);
using Jt65ModeCommandFunc = intptr_t (*)(kovold::CKovMode *, int, intptr_t, int, int);
using Jt65SetPttFunc = void (*)(int);
using Jt65SetSampleRateFunc = void (*)(int);
using Jt65GetMacrosFunc = QStringList (*)();
