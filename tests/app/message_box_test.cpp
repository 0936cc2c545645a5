#include <gtest/gtest.h>

#include <cstdio>

#include "app/message_box.h"

namespace quorvex {
namespace {

// The terminal fallback of the fullscreen question: only a clear yes is Yes.
TEST(MessageBox, TerminalAnswers) {
    const struct {
        const char* typed;
        bool yes;
    } cases[] = {
        {"y\n", true}, {"Yes\n", true},   {"YES\r\n", true}, {"n\n", false},
        {"\n", false}, {"yess\n", false}, {"", false},       {"no thanks\n", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        std::FILE* in = std::tmpfile();
        ASSERT_NE(in, nullptr);
        std::fputs(c.typed, in);
        std::rewind(in);
        EXPECT_EQ(readYesNoAnswer(in), c.yes);
        std::fclose(in);
    }
}

}  // namespace
}  // namespace quorvex
