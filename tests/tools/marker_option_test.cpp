// Every tool names its marker list as the game does: --markers FILE, with
// --config FILE, the tools' first name for it, the same. Each case runs a
// tool in a fresh folder whose own marker.cfg would be read without the
// option, and names a list that does not exist: the tool must try that one
// (status 1, its name on standard error), or refuse the line (status 2).
#include <gtest/gtest.h>

#include <string>

#include "temp_folder.h"
#include "tool_run.h"

namespace quorvex::testing {
namespace {

struct Program {
    const char* name;
    const char* exe;
    const char* rest;  // what else the line needs to get as far as the list
};

const Program kPrograms[] = {
    {"quorvex-track", QUORVEX_TRACK_EXE, "card.png"},
    {"quorvex-calibrate", QUORVEX_CALIBRATE_EXE, "card.png"},
    {"quorvex-markers", QUORVEX_MARKERS_EXE, "--output sheet.pdf"},
};

TEST(MarkerListOption, EveryToolTakesBothNames) {
    const struct {
        const char* name;
        const char* args;
        int status;
        const char* said;  // on standard error
    } cases[] = {
        // Both names, with the value as the next word or after '='.
        {"--markers", "--markers nowhere.cfg", 1, "nowhere.cfg"},
        {"--config", "--config nowhere.cfg", 1, "nowhere.cfg"},
        {"--markers=", "--markers=nowhere.cfg", 1, "nowhere.cfg"},
        {"--config=", "--config=nowhere.cfg", 1, "nowhere.cfg"},
        // One list: the later name overrides the earlier, in either order.
        {"--config after --markers", "--markers marker.cfg --config nowhere.cfg", 1, "nowhere.cfg"},
        {"--markers after --config", "--config marker.cfg --markers nowhere.cfg", 1, "nowhere.cfg"},
        // A missing or empty name is refused with the name as it was given.
        {"--markers without a value", "--markers", 2, "--markers needs a value"},
        {"--config= with nothing after it", "--config= nowhere.cfg", 2, "--config needs a value"},
        {"--markers with an empty value", "--markers ''", 2, "--markers takes a file, not ''"},
    };
    for (const Program& program : kPrograms) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(program.name) + ": " + c.name);
            TempFolder folder;
            folder.writeText("marker.cfg", "66#0.08\n");
            // The value-less rows end the line with the option.
            const bool last = c.status == 2 && std::string(c.args) == "--markers";
            const std::string args = last ? std::string(program.rest) + " " + c.args
                                          : c.args + (" " + std::string(program.rest));
            const ToolRun run = runTool(program.exe, args, folder.path(), folder.path());
            EXPECT_EQ(run.status, c.status) << run.errors;
            EXPECT_NE(run.errors.find(c.said), std::string::npos) << run.errors;
        }
    }
}

TEST(MarkerListOption, EveryToolsHelpNamesIt) {
    for (const Program& program : kPrograms) {
        SCOPED_TRACE(program.name);
        TempFolder folder;
        const ToolRun run = runTool(program.exe, "--help", folder.path(), folder.path());
        ASSERT_EQ(run.status, 0) << run.errors;
        std::string text;
        for (const std::string& line : run.lines) {
            text += line + "\n";
        }
        EXPECT_NE(text.find("--markers FILE"), std::string::npos) << text;
        EXPECT_NE(text.find("--config FILE is the same"), std::string::npos) << text;
    }
}

}  // namespace
}  // namespace quorvex::testing
