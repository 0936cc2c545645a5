// SIGTERM and SIGINT during start-up end the process at once, with status
// 128 + the signal; after start-up they only ask the main loop to end. Each
// case runs in a child process of its own: the handlers are the process's.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include "app/signals.h"

namespace quorvex {
namespace {

// What the child reports when a signal did not end it: whether the main
// loop was asked to end.
constexpr int kGoneOnAfterSignal = 3;
constexpr int kGoneOnUnasked = 4;

int childStatus(int signal, bool startUpOver) {
    const pid_t child = fork();
    if (child == 0) {
        installSignalHandlers();
        if (startUpOver) {
            endStartUp();
        }
        kill(getpid(), signal);
        // A start-up step that goes on waiting (a device, a camera).
        usleep(20000);
        _exit(quitSignalled() ? kGoneOnAfterSignal : kGoneOnUnasked);
    }
    int status = 0;
    EXPECT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status)) << "status " << status;
    return WEXITSTATUS(status);
}

TEST(Signals, EndTheProcessDuringStartUpAndAskTheLoopAfter) {
    const struct {
        int signal;
        bool startUpOver;
        int status;
        const char* what;
    } cases[] = {
        {SIGTERM, false, 128 + SIGTERM, "SIGTERM during start-up: ended at once"},
        {SIGINT, false, 128 + SIGINT, "SIGINT during start-up: ended at once"},
        {SIGTERM, true, kGoneOnAfterSignal, "SIGTERM in the main loop: the loop is asked"},
        {SIGINT, true, kGoneOnAfterSignal, "SIGINT in the main loop: the loop is asked"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(childStatus(c.signal, c.startUpOver), c.status) << c.what;
    }
}

}  // namespace
}  // namespace quorvex
