#include "platform/quit_signals.h"

#include <SDL.h>
#include <pthread.h>

#include <csignal>
#include <initializer_list>

namespace {

volatile std::sig_atomic_t quitSignal = 0;

void onQuitSignal(int number)
{
    if (quitSignal == 0) {
        quitSignal = number;
        return;
    }
    // The second: die of the signal as if the game had never handled it. It is
    // blocked while this handler runs and delivered as soon as it returns.
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    sigaction(number, &fallback, nullptr);
    raise(number);
}

}  // namespace

void InstallQuitSignals()
{
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    for (int number : {SIGTERM, SIGINT, SIGHUP}) {
        struct sigaction current {};
        if (sigaction(number, nullptr, &current) != 0 || current.sa_handler == SIG_IGN) continue;
        struct sigaction handler {};
        handler.sa_handler = onQuitSignal;
        sigemptyset(&handler.sa_mask);
        handler.sa_flags = SA_RESTART;
        sigaction(number, &handler, nullptr);
    }
}

bool QuitSignalReceived()
{
    return quitSignal != 0;
}

void HoldQuitSignalsInThisThread()
{
    sigset_t held;
    sigemptyset(&held);
    for (int number : {SIGTERM, SIGINT, SIGHUP}) sigaddset(&held, number);
    pthread_sigmask(SIG_BLOCK, &held, nullptr);
}
