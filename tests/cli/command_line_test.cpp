// The shared command-line parser: how it splits a line, how it words a
// refusal, what it hands on, and what every program answers the same way.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "build_info.h"
#include "cli/command_line.h"

namespace quorvex::cli {
namespace {

using Args = std::vector<std::string>;

// A tool's line: --name TEXT, --count N (1 to 9), --each, and INPUTs.
struct ToolLine {
    // The count reader captures `this`, and the other options are tied to this object's members,
    // so a copy's callback would write into the object it was copied from. Build a ToolLine in
    // place.
    explicit ToolLine(Wording wording = Wording::TakesNot) : line(wording) {
        line.text("--name", name);
        // The phrase goes into both wordings, "--count takes a number from 1 to 9, not '10'" and
        // "--count needs a number from 1 to 9". Nothing ties it to the bounds given to readCount,
        // so change the two together.
        line.value("--count", "a number from 1 to 9",
                   [this](const std::string& text) { return readCount(text, 1, 9, count); });
        line.flag("--each", each);
        line.inputs(inputs);
    }

    CommandLine line;
    std::string name;
    int count = 0;
    bool each = false;
    std::vector<std::string> inputs;
};

// Words and options in any order; after "--" every word is an input.
TEST(CommandLine, SplitsOptionsFromInputs) {
    const struct {
        Args args;
        std::string name;
        int count;
        bool each;
        Args inputs;
    } cases[] = {
        {{}, "", 0, false, {}},
        {{"a.png", "--each", "b.png"}, "", 0, true, {"a.png", "b.png"}},
        {{"--name", "x", "--count", "3", "in"}, "x", 3, false, {"in"}},
        {{"--name=x=y", "--count=4"}, "x=y", 4, false, {}},
        // The value is the next word whatever it looks like.
        {{"--name", "--each", "in"}, "--each", 0, false, {"in"}},
        {{"--name", ""}, "", 0, false, {}},
        {{"--count", "2", "--count", "7"}, "", 7, false, {}},
        {{"-", ""}, "", 0, false, {"-", ""}},
        {{"a", "--", "--each", "-x", "--"}, "", 0, false, {"a", "--each", "-x", "--"}},
        {{"--", "--name=", "b"}, "", 0, false, {"--name=", "b"}},
    };
    // Two rows to trace: "--name=x=y" is cut at its first '=', giving "x=y"; in "--count 2 --count
    // 7" the later value stays, giving 7. A lone "-" and an empty word count as inputs, not
    // options.
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.args));
        ToolLine tool;
        ASSERT_NO_THROW(tool.line.parse(c.args));
        EXPECT_EQ(tool.name, c.name);
        EXPECT_EQ(tool.count, c.count);
        EXPECT_EQ(tool.each, c.each);
        EXPECT_EQ(tool.inputs, c.inputs);
    }
}

// Gives the text of a UsageError, or "(taken)" when the line parses; no expected refusal equals
// that, so a refusal that fails to come shows as a mismatch. Other exceptions pass through and
// fail the test.
std::string refusalOf(CommandLine& line, const Args& args) {
    try {
        line.parse(args);
    } catch (const UsageError& error) {
        return error.what();
    }
    return "(taken)";
}

// Both wordings, for a missing value, a refused one, an unknown option and
// a word where no words are taken.
TEST(CommandLine, WordsRefusals) {
    using Refusals = std::vector<std::pair<Args, std::string>>;
    // TakesNot quotes the refused value and has a separate text for a missing one; Needs answers
    // both alike. "--count=" is a missing value, while "--count" followed by an empty word is a
    // value that readCount refuses, hence "not ''". In "--count -1" the "-1" is taken as the
    // value, not as an option.
    const std::pair<Wording, Refusals> wordings[] = {
        {Wording::TakesNot,
         {{{"in", "--count"}, "--count needs a value"},
          {{"--count="}, "--count needs a value"},
          // "--name=" is an empty value, never the next word.
          {{"--name=", "a.png"}, "--name needs a value"},
          {{"--count=", "5", "in"}, "--count needs a value"},
          {{"in", "--name=", "--each"}, "--name needs a value"},
          {{"--count", "10", "in"}, "--count takes a number from 1 to 9, not '10'"},
          {{"--count", "", "in"}, "--count takes a number from 1 to 9, not ''"},
          // The first refused value is the one told.
          {{"--count", "0", "--count", "99"}, "--count takes a number from 1 to 9, not '0'"},
          {{"in", "-x"}, "unknown option -x"},
          {{"in", "--each=no"}, "--each takes no value"}}},
        {Wording::Needs,
         {{{"in", "--count"}, "--count needs a number from 1 to 9"},
          {{"--count", "-1"}, "--count needs a number from 1 to 9"},
          {{"--frobnicate", "in"}, "unknown option --frobnicate"},
          {{"--count=", "3"}, "--count needs a number from 1 to 9"}}},
    };
    for (const auto& [wording, refusals] : wordings) {
        for (const auto& [args, refusal] : refusals) {
            SCOPED_TRACE(::testing::PrintToString(args));
            ToolLine tool(wording);
            EXPECT_EQ(refusalOf(tool.line, args), refusal);
        }
    }
    CommandLine noInputs(Wording::Needs);
    EXPECT_EQ(refusalOf(noInputs, {"play"}), "unexpected argument 'play'");
}

// Actions run as the line is read, so one may refuse what came before it.
TEST(CommandLine, ActionsRunInTheLinesOrder) {
    std::vector<std::string> met;
    CommandLine line(Wording::Needs);
    line.flag("--a", [&met] { met.push_back("a"); });
    line.value("--b", "a word", [&met](const std::string& text) {
        met.push_back("b " + text);
        return true;
    });
    line.flag("--c", [&met] {
        if (!met.empty() && met.back() == "a") {
            throw UsageError("--c may not follow --a");
        }
        met.push_back("c");
    });
    // When --c runs, the last entry is "b 2", so it is accepted although an --a came earlier. The
    // --a after it does no harm, because --c has already looked.
    line.parse({"--b", "1", "--a", "--b", "2", "--c", "--a"});
    EXPECT_EQ(met, (Args{"b 1", "a", "b 2", "c", "a"}));
    met.clear();
    EXPECT_EQ(refusalOf(line, {"--a", "--c"}), "--c may not follow --a");
}

// A benchmark's own options are taken out; Google Benchmark's flags and
// anything else unknown are handed on in order.
TEST(CommandLine, HandsOnWhatItDoesNotKnow) {
    bool accuracyOnly = false;
    int sets = 1;
    std::vector<std::string> others;
    CommandLine line(Wording::TakesNot);
    line.flag("--accuracy_only", accuracyOnly);
    line.value("--sets", "a number from 1 to 100",
               [&sets](const std::string& text) { return readCount(text, 1, 100, sets); });
    line.passOthers(others);
    // "--sets" takes the "3" with it, so neither reaches `others`. The "--" is used up by the
    // parser and the "x" after it is handed on.
    line.parse({"--benchmark_filter=BM_A", "--sets", "3", "--benchmark_min_time=0.1",
                "--accuracy_only", "--", "x"});
    EXPECT_TRUE(accuracyOnly);
    EXPECT_EQ(sets, 3);
    EXPECT_EQ(others, (Args{"--benchmark_filter=BM_A", "--benchmark_min_time=0.1", "x"}));
    EXPECT_EQ(refusalOf(line, {"--sets", "0"}), "--sets takes a number from 1 to 100, not '0'");
}

TEST(CommandLine, AsksForHelp) {
    // asksForHelp gets the bare words and no CommandLine, so it cannot know which options take a
    // value. That is why "--bogus --count --help" asks for help, though a parser would take
    // "--help" as the value of --count. A "--" ends the search.
    const struct {
        Args args;
        bool help;
    } cases[] = {
        {{"--help"}, true},    {{"-h"}, true},  {{"--bogus", "--count", "--help"}, true},
        {{"--helpme"}, false}, {{"-H"}, false}, {{"--", "--help"}, false},
        {{}, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(asksForHelp(c.args), c.help) << ::testing::PrintToString(c.args);
    }
}

TEST(ValueReaders, WholeNumbers) {
    // The text must be digits from end to end: "-1" is refused even with a range from -5, and
    // "010" is ten, not octal eight. Both bounds are allowed, as "0" and "255" show. "2147483648"
    // is one past the largest int and must be refused, not wrapped.
    const struct {
        const char* text;
        int low, high;
        bool ok;
        int value;
    } cases[] = {
        {"0", 0, 255, true, 0},
        {"255", 0, 255, true, 255},
        {"010", 0, 255, true, 10},
        {"256", 0, 255, false, 0},
        {"0", 1, 240, false, 0},
        {"2147483647", 0, std::numeric_limits<int>::max(), true, 2147483647},
        {"2147483648", 0, std::numeric_limits<int>::max(), false, 0},
        {"99999999999999999999999", 0, std::numeric_limits<int>::max(), false, 0},
        {"", 0, 9, false, 0},
        {"-1", -5, 9, false, 0},
        {"+1", 0, 9, false, 0},
        {" 1", 0, 9, false, 0},
        {"1 ", 0, 9, false, 0},
        {"0x1", 0, 9, false, 0},
        {"1.0", 0, 9, false, 0},
    };
    for (const auto& c : cases) {
        // No accepted row expects -42, so a reader that writes before it refuses is caught.
        // Starting from 0 would hide a stray 0.
        int value = -42;
        EXPECT_EQ(readCount(c.text, c.low, c.high, value), c.ok) << "'" << c.text << "'";
        EXPECT_EQ(value, c.ok ? c.value : -42) << "'" << c.text << "': untouched when refused";
    }
}

TEST(ValueReaders, Decimals) {
    // The loop reads these with the range 0.25 to 2.0, both ends allowed. "nan" compares false
    // with both bounds, so a test for too small or too large alone would let it in. The accepted
    // values are exact in binary, so EXPECT_EQ can compare them.
    const struct {
        const char* text;
        bool ok;
        double value;
    } cases[] = {
        {"0.25", true, 0.25}, {"2", true, 2.0},   {"1e0", true, 1.0}, {"0.2499", false, 0},
        {"2.0001", false, 0}, {"nan", false, 0},  {"-nan", false, 0}, {"inf", false, 0},
        {"1e999", false, 0},  {"", false, 0},     {"1,5", false, 0},  {"1.5 ", false, 0},
        {"x", false, 0},      {"-0.5", false, 0},
    };
    for (const auto& c : cases) {
        double value = -42.0;
        EXPECT_EQ(readDecimal(c.text, 0.25, 2.0, value), c.ok) << "'" << c.text << "'";
        EXPECT_EQ(value, c.ok ? c.value : -42.0) << "'" << c.text << "'";
    }
    float focal = 1.0f;
    EXPECT_TRUE(readDecimal("518.7", 100.0, 5000.0, focal));
    EXPECT_FLOAT_EQ(focal, 518.7f);
    EXPECT_FALSE(readDecimal("5000.1", 100.0, 5000.0, focal));
    EXPECT_FLOAT_EQ(focal, 518.7f);
}

// What a tool prints for help, its version and a bad line, and the status
// it ends with; a good line goes on.
TEST(Settle, AnswersHelpVersionAndBadLines) {
    // The third text decides two things: --help prints it after the usage and a blank line, and a
    // bad line then ends with a pointer to --help. With a usage alone both are left out.
    const ProgramText withHelp{"quorvex-demo", "Usage: quorvex-demo INPUT...\n", "Demonstrates.\n"};
    const ProgramText usageOnly{"quorvex-plain", "usage: quorvex-plain\n"};
    const std::string version = std::string(kVersion);
    const struct {
        const char* what;
        const ProgramText& text;
        Args args;
        int status;  // -1: goes on
        std::string out;
        std::string err;
    } cases[] = {
        {"help",
         withHelp,
         {"in", "--help"},
         0,
         "Usage: quorvex-demo INPUT...\n\nDemonstrates.\n",
         ""},
        {"help over a bad option",
         withHelp,
         {"--bogus", "-h"},
         0,
         "Usage: quorvex-demo INPUT...\n\nDemonstrates.\n",
         ""},
        {"help of a usage alone", usageOnly, {"--help"}, 0, "usage: quorvex-plain\n", ""},
        {"version", withHelp, {"--version"}, 0, "quorvex-demo " + version + "\n", ""},
        {"bad line with help to point to",
         withHelp,
         {"--count", "x", "in"},
         2,
         "",
         "quorvex-demo: --count takes a number from 1 to 9, not 'x'\n"
         "Usage: quorvex-demo INPUT...\nTry 'quorvex-demo --help' for more.\n"},
        {"bad line with a usage alone",
         usageOnly,
         {"--bogus", "in"},
         2,
         "",
         "quorvex-plain: unknown option --bogus\nusage: quorvex-plain\n"},
        {"the program's own check",
         withHelp,
         {"--each"},
         2,
         "",
         "quorvex-demo: no INPUT given\nUsage: quorvex-demo INPUT...\n"
         "Try 'quorvex-demo --help' for more.\n"},
        {"good line", withHelp, {"--each", "in"}, -1, "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ToolLine tool;
        // argv[0] is the same in all rows, yet the usageOnly rows expect "quorvex-plain": the name
        // printed comes from ProgramText, not from argv[0].
        std::vector<char*> argv{const_cast<char*>("quorvex-demo")};
        // settle() takes char pointers, and the table's strings are const. The copy gives writable
        // ones and must outlive the call, since argv points into it.
        Args args = c.args;
        for (std::string& arg : args) {
            argv.push_back(arg.data());
        }
        ::testing::internal::CaptureStdout();
        ::testing::internal::CaptureStderr();
        // The check runs once the line is parsed, when the inputs are filled. Its UsageError ends
        // like a parser's refusal: message and usage on stderr, status 2. "--version" alone has no
        // input either but ends with 0, so the check does not decide it.
        const std::optional<int> status =
            settle(tool.line, c.text, static_cast<int>(argv.size()), argv.data(), [&tool] {
                if (tool.inputs.empty()) {
                    throw UsageError("no INPUT given");
                }
            });
        const std::string out = ::testing::internal::GetCapturedStdout();
        const std::string err = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(status.value_or(-1), c.status);
        EXPECT_EQ(out, c.out);
        EXPECT_EQ(err, c.err);
    }
}

}  // namespace
}  // namespace quorvex::cli
