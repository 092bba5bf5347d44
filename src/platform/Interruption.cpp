#include "platform/Interruption.h"

#include <atomic>
#include <csignal>

#include <unistd.h>

namespace {

// 0: no request; a signal number; or kRequestedByProgram.
constexpr int kRequestedByProgram = -1;
std::atomic<int> g_nRequest{0};
static_assert(std::atomic<int>::is_always_lock_free, "the signal handler needs a lock-free flag");
// A child between fork and exec still has the handler: only this process records.
pid_t g_nOwnPid = 0;

void RecordSignal(int nSignal)
{
    if (::getpid() != g_nOwnPid)
        return;
    int nNone = 0;
    g_nRequest.compare_exchange_strong(nNone, nSignal);
}

const char* SignalName(int nSignal)
{
    switch (nSignal) {
    case SIGINT:
        return "SIGINT";
    case SIGTERM:
        return "SIGTERM";
    case SIGHUP:
        return "SIGHUP";
    default:
        return nullptr;
    }
}

} // namespace

void InstallInterruptionHandlers()
{
    g_nOwnPid = ::getpid();
    for (const int nSignal : {SIGINT, SIGTERM, SIGHUP}) {
        struct sigaction previous = {};
        if (::sigaction(nSignal, nullptr, &previous) == 0 && previous.sa_handler == SIG_IGN)
            continue;
        struct sigaction action = {};
        action.sa_handler = RecordSignal;
        sigemptyset(&action.sa_mask);
        // Interrupted system calls go on; the second signal of a kind takes its default.
        action.sa_flags = SA_RESTART | SA_RESETHAND;
        ::sigaction(nSignal, &action, nullptr);
    }
}

void RequestInterruption()
{
    int nNone = 0;
    g_nRequest.compare_exchange_strong(nNone, kRequestedByProgram);
}

bool IsInterrupted()
{
    return g_nRequest.load() != 0;
}

int InterruptionSignal()
{
    const int nRequest = g_nRequest.load();
    return nRequest > 0 ? nRequest : 0;
}

QString InterruptionReason()
{
    const char* pszName = SignalName(InterruptionSignal());
    return pszName ? QStringLiteral("interrupted by %1").arg(QLatin1String(pszName)) : QStringLiteral("interrupted");
}

void ClearInterruption()
{
    g_nRequest.store(0);
}
