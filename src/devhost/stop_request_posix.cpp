/*
 * Blocks SIGTERM and SIGINT in the constructing thread, whose later threads inherit the mask, and
 * then takes one of them with sigwait.
 */
#include <pthread.h>
#include <signal.h>

#include "stop_request.hpp"

namespace tessary::devhost {
namespace {

sigset_t stop_signals() {
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGTERM);
    sigaddset(&signals, SIGINT);
    return signals;
}

}  // namespace

StopRequest::StopRequest() {
    const sigset_t signals = stop_signals();
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
}

void StopRequest::wait() {
    const sigset_t signals = stop_signals();
    int signal = 0;
    // A signal that came before this call stays pending while blocked, so it ends the wait at
    // once.
    sigwait(&signals, &signal);
}

}  // namespace tessary::devhost
