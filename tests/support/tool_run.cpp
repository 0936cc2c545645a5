/*
 * Runs programs through the shell and returns their exit status and output: runCommand reads
 * standard output through a pipe, while runTool sends both streams to files and reads them back
 * once the tool has ended.
 */
#include "tool_run.h"

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "temp_folder.h"

namespace quorvex::testing {

std::string shellQuote(const std::string& text) {
    std::string quoted = "'";
    for (char c : text) {
        if (c == '\'') {
            // Closes the quotes, adds an escaped quote and reopens them: it's becomes 'it'\''s'.
            quoted += "'\\''";
        } else {
            quoted += c;
        }
    }
    return quoted + "'";
}

CommandResult runCommand(const std::string& commandLine) {
    CommandResult result;
    FILE* pipe = popen(commandLine.c_str(), "r");
    if (pipe == nullptr) {
        return result;
    }
    char buffer[4096];
    size_t count = 0;
    while ((count = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) {
        result.output.append(buffer, count);
    }
    const int status = pclose(pipe);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

ToolRun runTool(const std::string& exe, const std::string& args, const std::string& cwd,
                const std::string& scratch) {
    const std::string out = scratch + "/stdout.txt";
    const std::string err = scratch + "/stderr.txt";
    // The shell opens the output files after the cd, but readFile resolves paths from the test's
    // own folder, so scratch should be absolute.
    const std::string command = "cd " + shellQuote(cwd) + " && " + shellQuote(exe) + " " + args +
                                " > " + shellQuote(out) + " 2> " + shellQuote(err);
    const int raw = std::system(command.c_str());
    ToolRun run;
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    std::istringstream lines(readFile(out));
    for (std::string line; std::getline(lines, line);) {
        run.lines.push_back(line);
    }
    run.errors = readFile(err);
    return run;
}

}  // namespace quorvex::testing
