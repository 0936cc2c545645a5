// Runs the command-line tools from tests and collects what they print.
#pragma once

#include <string>
#include <vector>

namespace quorvex::testing {

// `text` in single quotes for the shell.
std::string shellQuote(const std::string& text);

struct CommandResult {
    int status = -1;     // exit status, or -1 if the command did not exit normally
    std::string output;  // standard output only
};
// Runs a shell command line and collects its standard output.
CommandResult runCommand(const std::string& commandLine);

struct ToolRun {
    int status = -1;                 // exit status, or -1 if the tool did not exit normally
    std::vector<std::string> lines;  // standard output
    std::string errors;              // standard error
};
// Runs the program `exe` with `args` (already quoted) in the folder `cwd`;
// its standard output and error pass through files in `scratch`.
ToolRun runTool(const std::string& exe, const std::string& args, const std::string& cwd,
                const std::string& scratch);

}  // namespace quorvex::testing
