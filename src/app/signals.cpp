#include "app/signals.h"

#include <SDL.h>
#include <pthread.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <csignal>

namespace quorvex {

namespace {

// Written by the handlers; the handlers only set flags or leave.
volatile std::sig_atomic_t signalNumber = 0;
volatile std::sig_atomic_t boxUp = 0;
volatile std::sig_atomic_t startingUp = 0;
pid_t boxOwner = 0;  // the process that put the box up

constexpr int kSignalStatusBase = 128;  // the shell's status for "ended by signal N"

void onQuitSignal(int number) {
    signalNumber = number;
    if (boxUp != 0 || startingUp != 0) {
        // The box's own event loop cannot be told to stop, nor can a start-up
        // step that waits: leave at once (async-signal-safe, no destructors,
        // no buffered output).
        _exit(kSignalStatusBase + number);
    }
}

// SDL's X11 message box runs in a forked child while the parent waits for
// it. The child must not outlive a parent that a signal ended: it is told to
// take SIGTERM (and so its inherited handler's _exit) when the parent goes.
void inForkedChild() {
    if (boxUp == 0) {
        return;
    }
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (getppid() != boxOwner) {
        _exit(kSignalStatusBase + SIGTERM);  // the parent went before the request
    }
}

}  // namespace

void installSignalHandlers() {
    static bool forkHandlerSet = false;
    if (!forkHandlerSet) {
        pthread_atfork(nullptr, nullptr, &inForkedChild);
        forkHandlerSet = true;
    }
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    startingUp = 1;
    struct sigaction action = {};
    action.sa_handler = &onQuitSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

void endStartUp() {
    startingUp = 0;
    if (signalNumber != 0) {
        _exit(kSignalStatusBase + signalNumber);
    }
}

bool quitSignalled() {
    return signalNumber != 0;
}

MessageBoxScope::MessageBoxScope() {
    boxOwner = getpid();
    boxUp = 1;
    if (signalNumber != 0) {
        _exit(kSignalStatusBase + signalNumber);
    }
}

MessageBoxScope::~MessageBoxScope() {
    boxUp = 0;
}

}  // namespace quorvex
