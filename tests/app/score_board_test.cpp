// The best games kept in scores.json: written whole and read back, ranked,
// a damaged file moved aside (never lost), and a place that cannot be
// written (the game goes on with one warning). Each test works in a fresh
// temporary folder.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "app/score_board.h"
#include "scoped_env.h"
#include "temp_folder.h"

namespace quorvex {
namespace {

namespace fs = std::filesystem;

class ScoreBoardTest : public ::testing::Test {
  protected:
    void SetUp() override {
        folder = fs::temp_directory_path() /
                 ("quorvex_scores_" + std::to_string(::getpid()) + "_" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(folder);
        fs::create_directories(folder);
        file = (folder / "quorvex" / "scores.json").string();
    }
    void TearDown() override {
        fs::permissions(folder, fs::perms::owner_all, fs::perm_options::add);
        fs::remove_all(folder);
    }
    fs::path folder;
    std::string file;
};

TEST_F(ScoreBoardTest, GamesAreWrittenAndReadBackBestFirst) {
    std::ostringstream warnings;
    {
        ScoreBoard board(file, warnings);
        board.load();
        EXPECT_EQ(board.size(), 0u) << "no file yet: an empty list";
        const struct {
            GameResult result;
            bool record;
        } games[] = {
            {{12.5, 3, "2026-12-16 04:00"}, true},   // the first game
            {{30.0, 2, "2026-12-16 04:05"}, false},  // longer, fewer hits
            {{8.0, 3, "2026-12-16 04:10"}, false},   // as many hits, shorter
            {{9.25, 7, "2026-12-16 04:15"}, true},   // beats them all
            {{9.25, 7, "2026-12-16 04:20"}, false},  // equal is no record
        };
        for (const auto& game : games) {
            EXPECT_EQ(board.add(game.result), game.record) << game.result.date;
        }
        EXPECT_FALSE(fs::exists(file + ".tmp")) << "the temporary file was renamed";
    }
    EXPECT_EQ(warnings.str(), "");
    const std::string text = testing::readFile(file);
    EXPECT_NE(text.find("\"seconds\": 9.25"), std::string::npos) << text;
    EXPECT_NE(text.find("\"score\": 7"), std::string::npos) << text;

    ScoreBoard again(file, warnings);
    again.load();
    ASSERT_EQ(again.size(), 5u);
    const auto best = again.best(4);
    ASSERT_EQ(best.size(), 4u);
    const std::string order[] = {"2026-12-16 04:15", "2026-12-16 04:20", "2026-12-16 04:00",
                                 "2026-12-16 04:10"};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(best[i].date, order[i]) << "rank " << i;
    }
    EXPECT_DOUBLE_EQ(best[0].seconds, 9.25);
    EXPECT_EQ(best[0].score, 7);
}

// Whatever does not read as a list of games is kept aside, named in a
// warning, and a new list begins beside it.
TEST_F(ScoreBoardTest, ADamagedFileIsKeptAsideAndANewListBegun) {
    const struct {
        const char* name;
        const char* text;
    } cases[] = {
        {"cut off mid-write", "[{\"seconds\": 3.5, \"sco"},
        {"not a list", "{\"seconds\": 3.5, \"score\": 1}"},
        {"a score that is not whole", "[{\"seconds\": 3.5, \"score\": 1.5}]"},
        {"no seconds", "[{\"score\": 4}]"},
        {"negative seconds", "[{\"seconds\": -1, \"score\": 4}]"},
        {"empty", ""},
    };
    int damaged = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::create_directories(fs::path(file).parent_path());
        std::ofstream(file) << c.text;
        std::ostringstream warnings;
        ScoreBoard board(file, warnings);
        board.load();
        EXPECT_EQ(board.size(), 0u);
        ++damaged;
        const std::string aside =
            file + ".damaged" + (damaged == 1 ? "" : "-" + std::to_string(damaged));
        EXPECT_EQ(testing::readFile(aside), c.text) << "the damaged file is kept whole";
        EXPECT_NE(warnings.str().find(aside), std::string::npos) << warnings.str();
        EXPECT_TRUE(board.add({1.0, 1, "d"}));
        ScoreBoard again(file, warnings);
        again.load();
        EXPECT_EQ(again.size(), 1u) << "the new list";
        fs::remove(file);
    }
}

// The folder cannot be made or the file cannot be written: one warning, the
// games of this run are still ranked, nothing is thrown.
TEST_F(ScoreBoardTest, AListThatCannotBeSavedWarnsOnceAndTheGameGoesOn) {
    const fs::path readOnly = folder / "read-only";
    fs::create_directories(readOnly);
    std::ofstream(folder / "a-file") << "x";
    const struct {
        const char* name;
        std::string path;
    } cases[] = {
        // A file where its folder should be: no user can make the folder.
        {"folder is a file", (folder / "a-file" / "quorvex" / "scores.json").string()},
        // A folder without write permission (root writes there anyway, so
        // this row then shows nothing more than the one above).
        {"read-only folder", (readOnly / "scores.json").string()},
    };
    fs::permissions(readOnly, fs::perms::owner_read | fs::perms::owner_exec);
    const bool rootWrites = ::access(readOnly.c_str(), W_OK) == 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (rootWrites && std::string(c.name) == "read-only folder") {
            continue;
        }
        std::ostringstream warnings;
        ScoreBoard board(c.path, warnings);
        board.load();
        EXPECT_TRUE(board.add({2.0, 1, "a"}));
        EXPECT_TRUE(board.add({3.0, 4, "b"}));
        EXPECT_FALSE(board.add({1.0, 0, "c"}));
        EXPECT_EQ(board.best(5).size(), 3u);
        EXPECT_EQ(board.best(5)[0].date, "b");
        const std::string text = warnings.str();
        EXPECT_NE(text.find("could not save the best games to " + c.path), std::string::npos)
            << text;
        EXPECT_EQ(text.find("could not save", text.find("could not save") + 1), std::string::npos)
            << "warned once: " << text;
        EXPECT_FALSE(fs::exists(c.path));
    }
}

// Something else in the list's place is kept too, whatever it holds.
TEST_F(ScoreBoardTest, AFolderInTheListsPlaceIsMovedAsideWhole) {
    fs::create_directories(fs::path(file).parent_path());
    // A folder in the file's place reads as nothing; it is not a list and is
    // moved aside whole, contents and all.
    fs::create_directories(file);
    std::ofstream(fs::path(file) / "inside") << "keep";
    std::ostringstream warnings;
    ScoreBoard board(file, warnings);
    board.load();
    EXPECT_EQ(testing::readFile(file + ".damaged/inside"), "keep");
    EXPECT_TRUE(board.add({1.0, 1, "d"}));
    EXPECT_TRUE(fs::is_regular_file(file));
}

// A named pipe or a device in the list's place is not read (a pipe would
// keep the game waiting for a writer, /dev/zero be read without end), nor
// written over: named once, and the games of this run are not saved.
TEST_F(ScoreBoardTest, APipeOrADeviceInTheListsPlaceIsNeitherReadNorReplaced) {
    const struct {
        const char* what;
        std::function<void(const std::string&)> make;
    } cases[] = {
        {"a named pipe",
         [](const std::string& path) { ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); }},
        {"/dev/zero", [](const std::string& path) { fs::create_symlink("/dev/zero", path); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(folder / "quorvex");
        fs::create_directories(folder / "quorvex");
        c.make(file);
        std::ostringstream warnings;
        ScoreBoard board(file, warnings);
        board.load();
        EXPECT_EQ(board.size(), 0u);
        EXPECT_EQ(warnings.str(), "Warning: could not read the best games in " + file +
                                      " (not a regular file); it is left as it is and this "
                                      "run's games are not saved.\n");
        board.add({1.0, 1, "d"});
        EXPECT_FALSE(fs::is_regular_file(fs::symlink_status(file))) << "replaced by a list";
        EXPECT_FALSE(fs::exists(file + ".damaged"));
    }
}

TEST(ScoreBoardPath, FollowsXdgDataHomeThenHome) {
    const testing::ScopedEnv xdg("XDG_DATA_HOME");
    const testing::ScopedEnv home("HOME");
    const struct {
        const char* xdg;  // nullptr: unset
        const char* home;
        const char* path;
    } cases[] = {
        {"/x/data", "/home/p", "/x/data/quorvex/scores.json"},                // XDG first
        {nullptr, "/home/p", "/home/p/.local/share/quorvex/scores.json"},     // the default
        {"relative", "/home/p", "/home/p/.local/share/quorvex/scores.json"},  // ignored
        {"", "/home/p", "/home/p/.local/share/quorvex/scores.json"},          // empty: ignored
        {"relative", "relative/home", ""},  // neither absolute: memory only
        {nullptr, nullptr, ""},             // nowhere: memory only
    };
    for (const auto& c : cases) {
        xdg.set(c.xdg);
        home.set(c.home);
        EXPECT_EQ(defaultScoresPath(), c.path) << (c.xdg ? c.xdg : "unset");
    }
}

}  // namespace
}  // namespace quorvex
