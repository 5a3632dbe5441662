/*
 * Keeps the installed clock behind one atomic pointer, where null stands for the system clock.
 */
#include "plugins/weaksignal/engine/ft8clock.h"

#include <QDateTime>

#include <atomic>

namespace {
const FT8V2_Clock g_systemClock;
std::atomic<const FT8V2_Clock *> g_installed {nullptr};
} // namespace

FT8V2_Clock::~FT8V2_Clock() = default;

qint64 FT8V2_Clock::NowMs() const
{
    return QDateTime::currentMSecsSinceEpoch();
}

const FT8V2_Clock &FT8V2_Clock::Current()
{
    const FT8V2_Clock *p = g_installed.load(std::memory_order_acquire);
    return p ? *p : g_systemClock;
}

void FT8V2_Clock::Install(const FT8V2_Clock *pClock)
{
    // Pairs with the acquire load in Current: a thread that sees the new pointer also sees the
    // clock's earlier writes.
    g_installed.store(pClock, std::memory_order_release);
}
