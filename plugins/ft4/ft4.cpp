// The exports of the FT4 plug-in library.

#include "modehost/modeexports.h"
#include "modehost/rxviewcontract.h"
#include "plugins/ft4/ft4kovmode.h"
#include "plugins/ft4/ft4widget.h"
#include "plugins/weaksignal/engine/ft8clock.h"

#include <QMainWindow>

KOVA_MODE_EXPORT CKovMode *Init(int, QObject *pHost, const char *)
{
    if (!pHost)
        return nullptr;
    auto *pMode = new FT4_KovMode(pHost);
    if (auto *pWindow = qobject_cast<QMainWindow *>(pHost))
        pWindow->setCentralWidget(pMode->widget);
    // Hosts that are no receive window (a test, a dialog) have no log slot.
    rxViewConnectIfServed(kRxViewLogDataConnection, pMode, pHost, "FT4");
    return pMode;
}

KOVA_MODE_EXPORT void Delete(CKovMode *pMode)
{
    if (!pMode)
        return;
    rxViewDisconnectFromParent(kRxViewLogDataConnection, pMode);
    delete pMode;
}

// Installs a clock into this library's own copy of the engine (null restores
// the system clock): the library keeps its symbols hidden, so a clock
// installed by a program that links the engine itself would not reach the
// loaded mode. The clock must outlive its use and answer from any thread.
KOVA_MODE_EXPORT void SetEngineClock(const FT8V2_Clock *pClock)
{
    FT8V2_Clock::Install(pClock);
}
