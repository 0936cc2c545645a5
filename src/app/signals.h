// SIGINT and SIGTERM. SDL's own handlers turn them into a quit event that a
// message box never reads, so the program installs its own: in the main loop
// a signal ends the program like closing the window; while a message box (or
// the terminal question that stands in for one) waits for an answer, it ends
// the process at once with status 128 + the signal number.
#pragma once

namespace quorvex {

// Tells SDL to leave the signals alone (call before SDL_Init) and installs
// the handlers.
void installSignalHandlers();

// True once SIGINT or SIGTERM has arrived.
bool quitSignalled();

// Marks the time a message box waits for an answer. Leaves the process at
// once if a signal came before the box went up.
class MessageBoxScope {
  public:
    MessageBoxScope();
    ~MessageBoxScope();
    MessageBoxScope(const MessageBoxScope&) = delete;
    MessageBoxScope& operator=(const MessageBoxScope&) = delete;
};

}  // namespace quorvex
