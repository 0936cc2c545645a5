// The player's folders as the XDG rules find them, and the installed data
// folder beside the program's: one table each, from given surroundings.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "folders/user_folders.h"
#include "scoped_env.h"

namespace quorvex {
namespace {

TEST(UserFolders, FollowTheXdgRules) {
    const struct {
        const char* name;
        FolderSurroundings given;
        const char* configFile;  // configFile("marker.cfg"); "" for none
        const char* dataFile;    // dataFile("scores.json"); "" for none
    } cases[] = {
        {"both XDG folders set",
         {"/x/config", "/x/data", "/home/p", ""},
         "/x/config/quorvex/marker.cfg",
         "/x/data/quorvex/scores.json"},
        {"neither set: below HOME",
         {nullptr, nullptr, "/home/p", ""},
         "/home/p/.config/quorvex/marker.cfg",
         "/home/p/.local/share/quorvex/scores.json"},
        // XDG: a relative or empty value is ignored, as if it were not set.
        {"relative XDG values",
         {"config", "./data", "/home/p", ""},
         "/home/p/.config/quorvex/marker.cfg",
         "/home/p/.local/share/quorvex/scores.json"},
        {"empty XDG values",
         {"", "", "/home/p", ""},
         "/home/p/.config/quorvex/marker.cfg",
         "/home/p/.local/share/quorvex/scores.json"},
        // Each variable on its own.
        {"only the config folder set",
         {"/x/config", nullptr, "/home/p", ""},
         "/x/config/quorvex/marker.cfg",
         "/home/p/.local/share/quorvex/scores.json"},
        // A folder named with its slash gets no second one.
        {"trailing slashes",
         {"/x/config/", nullptr, "/home/p/", ""},
         "/x/config/quorvex/marker.cfg",
         "/home/p/.local/share/quorvex/scores.json"},
        // Without an absolute HOME only the XDG variables count.
        {"no HOME", {"/x/config", nullptr, nullptr, ""}, "/x/config/quorvex/marker.cfg", ""},
        {"relative HOME", {nullptr, nullptr, "home/p", ""}, "", ""},
        {"nothing at all", {nullptr, nullptr, nullptr, ""}, "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const UserFolders folders = UserFolders::from(c.given);
        EXPECT_EQ(folders.configFile("marker.cfg"), c.configFile);
        EXPECT_EQ(folders.dataFile("scores.json"), c.dataFile);
    }
}

TEST(UserFolders, ProgramFolderFromItsFile) {
    FolderSurroundings given;
    given.programFile = "/usr/games/quorvex";
    EXPECT_EQ(UserFolders::from(given).programFolder, "/usr/games");
    given.programFile.clear();  // /proc/self/exe unreadable
    EXPECT_EQ(UserFolders::from(given).programFolder, "");
}

// This process's folders come from its environment; a relative value of
// either variable is passed over.
TEST(UserFolders, OfThisProcessReadsTheEnvironment) {
    const testing::ScopedEnv config("XDG_CONFIG_HOME", "/x/config");
    const testing::ScopedEnv data("XDG_DATA_HOME", "relative");
    const UserFolders folders = UserFolders::ofThisProcess();
    EXPECT_EQ(folders.configHome, "/x/config");
    EXPECT_NE(folders.dataHome, "relative");
    EXPECT_FALSE(folders.programFolder.empty());
    EXPECT_EQ(folders.programFolder[0], '/');
}

TEST(InstalledDataFolder, BesideTheProgramsFolder) {
    const struct {
        const char* program;
        const char* data;
    } cases[] = {
        {"/usr/bin", "/usr/share/quorvex/"},
        {"/usr/games", "/usr/share/quorvex/"},  // where the package puts the game
        {"/opt/games/quorvex/bin/", "/opt/games/quorvex/share/quorvex/"},
        {"/home/me/.local/bin", "/home/me/.local/share/quorvex/"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(installedDataFolder(c.program), c.data) << c.program;
    }
}

}  // namespace
}  // namespace quorvex
