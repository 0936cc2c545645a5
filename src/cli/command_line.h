// One command-line parser for the game, the tools and the benchmarks, built
// on CLI11. CLI11 splits the line (options with their values, `--name=value`,
// `--` before words that only look like options, the words that are no
// option); the values are read by our own readers, because CLI11's number
// conversion takes "010" as octal and lets NaN through its range checks.
//
// Every option's action runs as it is met on the line, left to right: a
// later value overrides an earlier one, and the first refused value is the
// one reported.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace quorvex::cli {

// A command line that cannot be carried out; what() says why, in the
// program's wording.
class UsageError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// How a missing or refused value is told.
enum class Wording {
    // The game's: "--fps needs a frame rate from 1 to 240", for a missing
    // value as for a refused one.
    Needs,
    // The tools': "--focal takes a focal length from 100 to 5000 px, not
    // 'wide'"; a missing value: "--focal needs a value".
    TakesNot,
};

class CommandLine {
  public:
    explicit CommandLine(Wording wording);
    ~CommandLine();
    CommandLine(const CommandLine&) = delete;
    CommandLine& operator=(const CommandLine&) = delete;

    // A flag; `names` separated by commas ("--help,-h"). `given` runs each
    // time the flag is met and may throw UsageError (a combination refused).
    void flag(const std::string& names, std::function<void()> given);
    void flag(const std::string& names, bool& given);

    // An option with one value, the next word whatever it looks like.
    // `read` returns false on a value it refuses; `wants` says what the
    // option takes ("a frame rate from 1 to 240") in the refusal.
    void value(const std::string& name, const std::string& wants,
               std::function<bool(const std::string&)> read);
    // An option whose value is any text, the empty one too.
    void text(const std::string& name, std::string& target);

    // The words that are no option (INPUT...), and every word after "--".
    // Without it such a word is refused.
    void inputs(std::vector<std::string>& words);
    // Options nobody declared are handed on in order (to Google Benchmark)
    // instead of being refused.
    void passOthers(std::vector<std::string>& others);

    // Parses argv[1..]. Throws UsageError on an unknown option, a missing or
    // refused value, or whatever an action throws.
    void parse(const std::vector<std::string>& args);

  private:
    struct Parser;
    std::unique_ptr<Parser> parser;
};

// True when "--help" or "-h" stands on the line before any "--": help wins
// over everything else on it, also over options that would be refused.
bool asksForHelp(const std::vector<std::string>& args);

// The marker list's option, the same in every program: "--markers FILE",
// and "--config FILE", the name the tools first gave it. Either sets `path`
// (a later one overrides an earlier one); an empty name is refused, in the
// wording of the name given.
void markerListOption(CommandLine& line, std::string& path);

// A reader for value(): any text but the empty one, into `target`.
std::function<bool(const std::string&)> someText(std::string& target);
// A whole number of decimal digits (no sign, no spaces) from low to high.
bool readCount(const std::string& text, int low, int high, int& value);
// A decimal number from low to high; NaN and trailing text are refused.
bool readDecimal(const std::string& text, double low, double high, double& value);
bool readDecimal(const std::string& text, double low, double high, float& value);

// What every program answers the same way: --help, --version, a bad line.
struct ProgramText {
    const char* name;       // "quorvex-track": the version line and messages
    const char* usage;      // first for --help; after a bad line's message
    const char* help = "";  // after the usage for --help; when it is there,
                            // a bad line points to --help
};

// Prints the usage (and the help) to standard output; returns status 0.
int showHelp(const ProgramText& text);
// Prints "NAME VERSION" to standard output; returns status 0.
int showVersion(const ProgramText& text);
// Prints "NAME: problem" and the usage to standard error; returns status 2.
int refuse(const ProgramText& text, const std::string& problem);

// The start of a tool: answers --help or -h anywhere (asksForHelp), parses
// argv with `line` plus --version, then runs `check` (the combinations of options; it may throw
// UsageError). Returns the exit status when the program is done (after
// help, the version or a bad line), nothing when it goes on.
std::optional<int> settle(CommandLine& line, const ProgramText& text, int argc, char** argv,
                          const std::function<void()>& check = {});

}  // namespace quorvex::cli
