#pragma once

#include <portaudio.h>

// PortAudioSession: PortAudio's library initialisation around the sound
// device registry. No PortAudio stream is ever opened (every sound card goes
// through Qt Multimedia); the library is only initialised before the
// registry is built and terminated after it is deleted.
//
// PortAudio counts its initialisations: every Pa_Initialize that succeeded
// needs exactly one Pa_Terminate, and one that failed must not get one. A
// session therefore terminates only what it initialised, at most once, also
// from its destructor when terminate() was never reached.
//
// Threading: GUI thread.
class PortAudioSession
{
public:
    // The two library calls, replaceable so that tests can watch them and
    // make the initialisation fail.
    struct Calls
    {
        PaError (*initialize)();
        PaError (*terminate)();
    };
    // The calls of sessions created afterwards; null restores PortAudio's own.
    static void setCalls(const Calls *calls);

    // Whether a JACK server answers on its socket (the server named by
    // JACK_DEFAULT_SERVER, else "default", of this user). PortAudio probes
    // JACK inside Pa_Initialize twice (its JACK host API and ALSA's "jack"
    // device), and without a server libjack's probe thread has crashed the
    // process; so PortAudio's own initialisation runs only when a server
    // answers, and otherwise the session stays uninitialised with
    // paNotInitialized (no sound path needs PortAudio).
    static bool jackServerAnswers();
    // For tests: replaces the check above (null restores it).
    static void setJackCheck(bool (*answers)());

    PortAudioSession();
    ~PortAudioSession();
    PortAudioSession(const PortAudioSession &) = delete;
    PortAudioSession &operator=(const PortAudioSession &) = delete;

    // Pa_Initialize. A failure is logged as a warning with PortAudio's error
    // text and returns false; the program goes on, since no sound path needs
    // PortAudio.
    bool initialize();
    // Pa_Terminate, only after an initialize() that succeeded, once.
    void terminate();
    bool isInitialized() const { return m_bInitialized; }
    // The result of the last initialize(); paNoError before any.
    PaError lastError() const { return m_lastError; }

private:
    Calls m_calls;
    bool m_bInitialized = false;
    PaError m_lastError = paNoError;
};
