#include "modehost/portaudiosession.h"

#include "modehost/modehostlog.h"

namespace {
const PortAudioSession::Calls kLibraryCalls = {&Pa_Initialize, &Pa_Terminate};
const PortAudioSession::Calls *g_pCalls = &kLibraryCalls;
} // namespace

void PortAudioSession::setCalls(const Calls *calls)
{
    g_pCalls = calls ? calls : &kLibraryCalls;
}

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
    if (!m_bInitialized) {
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
    m_bInitialized = false;
    m_calls.terminate();
}
