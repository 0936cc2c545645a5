// Every tool names its marker list as the game does: --markers FILE, with
// --config FILE, the tools' first name for it, the same. Each case runs a
// tool in a fresh folder whose own marker.cfg would be read without the
// option, and names a list that does not exist: the tool must try that one
// (status 1, its name on standard error), or refuse the line (status 2).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "scoped_env.h"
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

// Without --markers and without a list in the working folder, every tool
// reads the player's list in the config folder, $XDG_CONFIG_HOME/quorvex/
// marker.cfg, else ~/.config/quorvex/marker.cfg, and names it on standard
// error; with none anywhere it says where it looked. HOME and
// XDG_CONFIG_HOME are the test's own folders: the real home is never read.
TEST(MarkerListOption, EveryToolFindsThePlayersListInTheConfigFolder) {
    for (const Program& program : kPrograms) {
        for (const bool xdgSet : {true, false}) {
            SCOPED_TRACE(std::string(program.name) +
                         (xdgSet ? ": XDG_CONFIG_HOME" : ": HOME/.config"));
            TempFolder folder;
            std::filesystem::create_directories(folder.file("work"));
            const std::string configHome = folder.file(xdgSet ? "xdg" : "home/.config");
            std::filesystem::create_directories(configHome + "/quorvex");
            const std::string list = configHome + "/quorvex/marker.cfg";
            folder.writeText(list.substr(folder.path().size() + 1), "66#0.08; table\n");
            const ScopedEnv home("HOME", folder.file("home"));
            const ScopedEnv xdg("XDG_CONFIG_HOME", xdgSet ? configHome.c_str() : nullptr);
            const ToolRun run =
                runTool(program.exe, program.rest, folder.file("work"), folder.path());
            EXPECT_NE(run.errors.find(std::string(program.name) + ": marker list " + list),
                      std::string::npos)
                << run.errors;
            if (std::string(program.name) == "quorvex-markers") {
                EXPECT_EQ(run.status, 0) << run.errors;
                EXPECT_TRUE(std::filesystem::is_regular_file(folder.file("work/sheet.pdf")));
            }
        }
        SCOPED_TRACE(std::string(program.name) + ": no list anywhere");
        TempFolder folder;
        const ScopedEnv home("HOME", folder.file("home"));
        const ScopedEnv xdg("XDG_CONFIG_HOME", folder.file("xdg"));
        const ToolRun run = runTool(program.exe, program.rest, folder.path(), folder.path());
        EXPECT_EQ(run.status, 1) << run.errors;
        EXPECT_NE(run.errors.find("no marker list found"), std::string::npos) << run.errors;
        EXPECT_NE(run.errors.find(folder.file("xdg/quorvex/marker.cfg")), std::string::npos)
            << run.errors;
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
