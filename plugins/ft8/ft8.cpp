// The exports of the FT8 plug-in library.

#include "modehost/modeexports.h"
#include "modehost/rxviewcontract.h"
#include "plugins/ft8/ft8kovmode.h"
#include "plugins/weaksignal/engine/ft8clock.h"

#include <QMainWindow>

KOVA_MODE_EXPORT CKovMode *Init(int, QObject *pHost, const char *)
{
    if (!pHost)
        return nullptr;
    auto *pMode = new FT8V2_KovMode(pHost);
    if (auto *pWindow = qobject_cast<QMainWindow *>(pHost))
        pWindow->setCentralWidget(pMode->Container);
    // Hosts that are no receive window (a test, a dialog) have no log slot.
    rxViewConnectIfServed(kRxViewLogDataConnection, pMode, pHost, "FT8");
    return pMode;
}

KOVA_MODE_EXPORT void Delete(CKovMode *pMode)
{
    if (!pMode)
        return;
    rxViewDisconnectFromParent(kRxViewLogDataConnection, pMode);
    delete pMode;
}

KOVA_MODE_EXPORT const char *GetName()
{
    return "FT8";
}

// Installs a clock into this library's own copy of the engine (null restores
// the system clock): the library keeps its symbols hidden, so a clock
// installed by a program that links the engine itself would not reach the
// loaded mode. A test uses it to step whole QSOs by hand; the clock must
// outlive its use and answer from any thread.
KOVA_MODE_EXPORT void SetEngineClock(const FT8V2_Clock *pClock)
{
    FT8V2_Clock::Install(pClock);
}
