#include "platform/window/QuitSignals.h"

#include "platform/window/SdlEventTranslator.h"
#include "platform/window/Window.h"

#include <SDL.h>

#include <atomic>
#include <csignal>
#include <thread>

#include <pthread.h>

namespace {

std::atomic<bool> routed{false};
std::atomic<bool> pending{false};

/// The signal thread: takes each blocked SIGINT or SIGTERM and wakes a thread that waits for
/// messages, so that the pump sees the request at once.
void WaitForSignals(sigset_t signals) {
    for (;;) {
        int taken = 0;
        if (sigwait(&signals, &taken) != 0)
            continue;
        pending.store(true);
        SdlEventTranslator::pushWakeup();
    }
}

sigset_t QuitSignalSet() {
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    return signals;
}

} // namespace

void RouteQuitSignalsToWindows() {
    if (routed.exchange(true))
        return;
    const sigset_t signals = QuitSignalSet();
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1"); // SDL's own would never see a signal now
    std::thread(WaitForSignals, signals).detach();
}

bool TakeQuitSignal() {
    if (!pending.load() || Window::all().empty())
        return false;
    return pending.exchange(false);
}
