/*
 * Starts and stops PortAudio through a replaceable pair of function pointers. The default start
 * function first tries to connect to the JACK server's socket and enters the library only when
 * that succeeds. Sessions share the two file-level pointers, which are read and written without a
 * lock.
 */
#include "modehost/portaudiosession.h"

#include "modehost/modehostlog.h"

#include <QByteArray>

#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {
bool (*g_pJackCheck)() = &PortAudioSession::jackServerAnswers;

// PortAudio's initialisation, left out when no JACK server answers: its
// JACK probes are what can take the process down then.
PaError initializeUnlessJackIsMissing()
{
    // The check is looked up at each start, so replacing it also affects sessions that already
    // exist.
    if (!g_pJackCheck())
        return paNotInitialized;
    return Pa_Initialize();
}

const PortAudioSession::Calls kLibraryCalls = {&initializeUnlessJackIsMissing, &Pa_Terminate};
const PortAudioSession::Calls *g_pCalls = &kLibraryCalls;
} // namespace

void PortAudioSession::setCalls(const Calls *calls)
{
    // Only the pointer is kept, so the caller's struct must outlive each session construction that
    // follows, until the next setCalls.
    g_pCalls = calls ? calls : &kLibraryCalls;
}

bool PortAudioSession::jackServerAnswers()
{
    // The JACK 2 server's request socket: <dir>/jack_<server>_<uid>_0.
    QByteArray baServer = qgetenv("JACK_DEFAULT_SERVER");
    if (baServer.isEmpty())
        baServer = "default";
    // With the variable unset and user id 1000 this gives /dev/shm/jack_default_1000_0.
    const QByteArray baPath = "/dev/shm/jack_" + baServer + '_' + QByteArray::number(uint(getuid())) + "_0";
    sockaddr_un addr {};
    addr.sun_family = AF_UNIX;
    // A path that fills sun_path exactly is refused too, which keeps a terminating zero from the
    // zeroed address.
    if (size_t(baPath.size()) >= sizeof(addr.sun_path))
        return false;
    std::memcpy(addr.sun_path, baPath.constData(), size_t(baPath.size()));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    const bool bAnswers = ::connect(fd, reinterpret_cast<const sockaddr *>(&addr), sizeof(addr)) == 0;
    ::close(fd);
    return bAnswers;
}

void PortAudioSession::setJackCheck(bool (*answers)())
{
    g_pJackCheck = answers ? answers : &PortAudioSession::jackServerAnswers;
}

// Copies the pair, so a later setCalls cannot separate this session's terminate from its
// initialize.
PortAudioSession::PortAudioSession() : m_calls(*g_pCalls) {}

PortAudioSession::~PortAudioSession()
{
    terminate();
}

bool PortAudioSession::initialize()
{
    if (m_bInitialized)
        return true;
    m_lastError = m_calls.initialize();
    m_bInitialized = m_lastError == paNoError;
    if (m_lastError == paNotInitialized) {
        qCInfo(lcModeHost) << "PortAudio not initialised: no JACK server answers";
    } else if (!m_bInitialized) {
        qCWarning(lcModeHost).noquote() << QStringLiteral("Pa_Initialize failed (%1): %2")
                                               .arg(m_lastError)
                                               .arg(QString::fromLatin1(Pa_GetErrorText(m_lastError)));
    }
    return m_bInitialized;
}

void PortAudioSession::terminate()
{
    if (!m_bInitialized)
        return;
    // Cleared first, so a repeated call or the destructor does nothing, while a new initialize()
    // may start again.
    m_bInitialized = false;
    m_calls.terminate();
}
