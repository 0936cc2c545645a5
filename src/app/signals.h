// SIGINT and SIGTERM. SDL's own handlers turn them into a quit event that a
// message box never reads, so the program installs its own: in the main loop
// a signal ends the program like closing the window; during start-up (until
// endStartUp), and while a message box (or the terminal question that stands
// in for one) waits for an answer, it ends the process at once with status
// 128 + the signal number: a start-up step may wait on a device or a file
// for as long as it likes, and nothing of a game is lost yet.
#pragma once

namespace quorvex {

// Tells SDL to leave the signals alone (call before SDL_Init) and installs
// the handlers; start-up begins.
void installSignalHandlers();
// Start-up is over (the main loop is about to run): from now on a signal
// asks the main loop to end. A signal that came before ends the process now.
void endStartUp();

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
