// The best games kept in scores.json: what the list holds and how it ranks.
// Written whole and read back, ranked (hits, then the longer game), each
// speed among its own, values a game cannot make refused as damage (a
// damaged file moved aside, never lost), times to the millisecond, the list
// trimmed when saved. The file's own troubles (two games at once, a failing
// write, what else may lie in its place) are in score_board_file_test.cpp.
// Each test works in a fresh temporary folder.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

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
    void writeList(const std::string& text) const {
        fs::create_directories(fs::path(file).parent_path());
        std::ofstream(file, std::ios::binary) << text;
    }
    fs::path folder;
    std::string file;
};

// The dates of a list's games, in the order given.
std::vector<std::string> datesOf(const std::vector<GameResult>& games) {
    std::vector<std::string> dates;
    for (const GameResult& game : games) {
        dates.push_back(game.date);
    }
    return dates;
}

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
        EXPECT_EQ(board.lastSaveError(), "");
    }
    EXPECT_EQ(warnings.str(), "");
    const std::string text = testing::readFile(file);
    EXPECT_NE(text.find("\"seconds\": 9.25"), std::string::npos) << text;
    EXPECT_NE(text.find("\"score\": 7"), std::string::npos) << text;
    EXPECT_NE(text.find("\"speed\": 1.0"), std::string::npos) << text;
    EXPECT_NE(text.find("\"date\": \"2026-12-16 04:20\""), std::string::npos) << text;

    ScoreBoard again(file, warnings);
    again.load();
    ASSERT_EQ(again.size(), 5u);
    const auto best = again.best(4, 1.0);
    ASSERT_EQ(best.size(), 4u);
    EXPECT_EQ(datesOf(best), (std::vector<std::string>{"2026-12-16 04:15", "2026-12-16 04:20",
                                                       "2026-12-16 04:00", "2026-12-16 04:10"}));
    EXPECT_DOUBLE_EQ(best[0].seconds, 9.25);
    EXPECT_EQ(best[0].score, 7);
    ASSERT_NE(again.lastGame(), nullptr);
    EXPECT_EQ(again.lastGame()->date, "2026-12-16 04:20") << "the last saved is the last game";
}

// Equal hits rank by the longer game, whatever order the file gives them in.
TEST_F(ScoreBoardTest, EqualHitsRankTheLongerGameFirst) {
    writeList(R"([
        {"seconds": 5.0, "score": 3, "date": "2026-01-01 10:00"},
        {"seconds": 20.0, "score": 2, "date": "2026-01-01 10:01"},
        {"seconds": 8.0, "score": 3, "date": "2026-01-01 10:02"},
        {"seconds": 6.5, "score": 3, "date": "2026-01-01 10:03"}
    ])");
    std::ostringstream warnings;
    ScoreBoard board(file, warnings);
    board.load();
    EXPECT_EQ(warnings.str(), "");
    EXPECT_EQ(datesOf(board.best(5, 1.0)),
              (std::vector<std::string>{"2026-01-01 10:02", "2026-01-01 10:03", "2026-01-01 10:00",
                                        "2026-01-01 10:01"}));
    // A game as long as the best of its hits is no record; a longer one is.
    EXPECT_FALSE(board.add({8.0, 3, "2026-01-01 10:04"}));
    EXPECT_TRUE(board.add({8.001, 3, "2026-01-01 10:05"}));
}

// Whatever does not read as a list of games, or holds a value no game
// makes, is kept aside, named in a warning, and a new list begins beside it.
TEST_F(ScoreBoardTest, ADamagedFileIsKeptAsideAndANewListBegun) {
    const struct {
        const char* name;
        const char* text;
    } cases[] = {
        {"cut off mid-write", "[{\"seconds\": 3.5, \"sco"},
        {"not a list", "{\"seconds\": 3.5, \"score\": 1}"},
        {"a score that is not whole", "[{\"seconds\": 3.5, \"score\": 1.5}]"},
        {"no seconds", "[{\"score\": 4}]"},
        {"no score", "[{\"seconds\": 4}]"},
        {"seconds as text", "[{\"seconds\": \"4\", \"score\": 4}]"},
        {"negative seconds", "[{\"seconds\": -1, \"score\": 4}]"},
        {"seconds past any number", "[{\"seconds\": 1e308, \"score\": 4}]"},
        {"seconds over a day", "[{\"seconds\": 86400.5, \"score\": 4}]"},
        {"a negative score", "[{\"seconds\": 3, \"score\": -2}]"},
        {"a score no game makes", "[{\"seconds\": 3, \"score\": 100000001}]"},
        {"a score past any int", "[{\"seconds\": 3, \"score\": 18446744073709551615}]"},
        {"a date in words", "[{\"seconds\": 3, \"score\": 1, \"date\": \"yesterday\"}]"},
        {"a date as a number", "[{\"seconds\": 3, \"score\": 1, \"date\": 202612160400}]"},
        {"a thirteenth month", "[{\"seconds\": 3, \"score\": 1, \"date\": \"2026-13-16 04:00\"}]"},
        {"a date with seconds",
         "[{\"seconds\": 3, \"score\": 1, \"date\": \"2026-12-16 04:00:00\"}]"},
        {"a speed below 0.25", "[{\"seconds\": 3, \"score\": 1, \"speed\": 0.2}]"},
        {"a speed above 2", "[{\"seconds\": 3, \"score\": 1, \"speed\": 2.5}]"},
        {"a speed in words", "[{\"seconds\": 3, \"score\": 1, \"speed\": \"fast\"}]"},
        {"one bad game among good ones",
         "[{\"seconds\": 3, \"score\": 1}, {\"seconds\": 1e308, \"score\": 2}]"},
        {"empty", ""},
    };
    int damaged = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        writeList(c.text);
        std::ostringstream warnings;
        ScoreBoard board(file, warnings);
        board.load();
        EXPECT_EQ(board.size(), 0u);
        ++damaged;
        const std::string aside =
            file + ".damaged" + (damaged == 1 ? "" : "-" + std::to_string(damaged));
        EXPECT_EQ(testing::readFile(aside), c.text) << "the damaged file is kept whole";
        EXPECT_NE(warnings.str().find(aside), std::string::npos) << warnings.str();
        EXPECT_TRUE(board.add({1.0, 1, "2026-12-16 04:00"}));
        ScoreBoard again(file, warnings);
        again.load();
        EXPECT_EQ(again.size(), 1u) << "the new list";
        fs::remove(file);
    }
}

// The edges of what a game makes are read as they are.
TEST_F(ScoreBoardTest, TheBoundsOfAGameAreRead) {
    writeList(R"([
        {"seconds": 0, "score": 0},
        {"seconds": 86400, "score": 100000000, "date": "2026-12-31 23:59", "speed": 2},
        {"seconds": 1.5, "score": 1, "date": "", "speed": 0.25},
        {"seconds": 2.5, "score": 2, "date": "2026-01-01 00:00", "speed": 1.004}
    ])");
    std::ostringstream warnings;
    ScoreBoard board(file, warnings);
    board.load();
    EXPECT_EQ(warnings.str(), "");
    ASSERT_EQ(board.size(), 4u);
    const auto atOne = board.best(5, 1.0);
    ASSERT_EQ(atOne.size(), 2u) << "no speed is 1, and 1.004 is 1 to the hundredth";
    EXPECT_EQ(atOne[0].score, 2);
    EXPECT_EQ(atOne[0].speed, 1.0);
    EXPECT_EQ(atOne[1].date, "") << "no date: unknown";
    const auto atTwo = board.best(5, 2.0);
    ASSERT_EQ(atTwo.size(), 1u);
    EXPECT_EQ(atTwo[0].seconds, kMaxGameSeconds);
    EXPECT_EQ(atTwo[0].score, kMaxGameScore);
    ASSERT_EQ(board.best(5, 0.25).size(), 1u);
    EXPECT_EQ(board.best(5, 0.25)[0].date, "") << "an empty date: unknown";
}

// A result is stored as a game can make it, so the list always reads back:
// seconds within a day, to the millisecond; a score within its bound; a
// date of the right form or none; a speed from 0.25 to 2, to the hundredth.
TEST_F(ScoreBoardTest, AResultIsKeptWithinWhatAGameMakes) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const struct {
        const char* name;
        GameResult given;
        GameResult kept;
    } cases[] = {
        {"as it is", {12.345, 4, "2026-12-16 04:00", 0.5}, {12.345, 4, "2026-12-16 04:00", 0.5}},
        {"to the millisecond", {9.499999999999979, 1, "", 1.0}, {9.5, 1, "", 1.0}},
        {"rounded up", {12.3456, 1, "", 1.0}, {12.346, 1, "", 1.0}},
        {"past a day", {1e308, 1, "", 1.0}, {kMaxGameSeconds, 1, "", 1.0}},
        {"infinite", {inf, 1, "", 1.0}, {0.0, 1, "", 1.0}},
        {"not a number", {nan, 1, "", 1.0}, {0.0, 1, "", 1.0}},
        {"negative", {-3.0, -2, "", 1.0}, {0.0, 0, "", 1.0}},
        {"too many hits", {1.0, kMaxGameScore + 1, "", 1.0}, {1.0, kMaxGameScore, "", 1.0}},
        {"not a date", {1.0, 1, "d", 1.0}, {1.0, 1, "", 1.0}},
        {"a speed to the hundredth", {1.0, 1, "", 1.2345}, {1.0, 1, "", 1.23}},
        {"too slow", {1.0, 1, "", 0.1}, {1.0, 1, "", 0.25}},
        {"no speed at all", {1.0, 1, "", nan}, {1.0, 1, "", 1.0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(folder / "quorvex");
        std::ostringstream warnings;
        ScoreBoard board(file, warnings);
        board.load();
        board.add(c.given);
        ScoreBoard again(file, warnings);
        again.load();
        EXPECT_EQ(warnings.str(), "") << "read back without damage";
        ASSERT_NE(again.lastGame(), nullptr);
        const GameResult& kept = *again.lastGame();
        EXPECT_EQ(kept.seconds, c.kept.seconds);
        EXPECT_EQ(kept.score, c.kept.score);
        EXPECT_EQ(kept.date, c.kept.date);
        EXPECT_EQ(kept.speed, c.kept.speed);
        EXPECT_EQ(board.lastGame()->seconds, c.kept.seconds) << "the same in memory";
    }
}

// 9.5 s stays 9.5 in the file, not 9.499999999999979 (what a sum of game
// time makes of it).
TEST_F(ScoreBoardTest, TimesAreWrittenToTheMillisecond) {
    std::ostringstream warnings;
    ScoreBoard board(file, warnings);
    board.load();
    board.add({9.499999999999979, 3, "2026-12-16 04:00"});
    board.add({0.1 + 0.2, 1, "2026-12-16 04:01"});
    const std::string text = testing::readFile(file);
    EXPECT_NE(text.find("\"seconds\": 9.5,"), std::string::npos) << text;
    EXPECT_NE(text.find("\"seconds\": 0.3,"), std::string::npos) << text;
    EXPECT_EQ(text.find("9.49"), std::string::npos) << text;
    EXPECT_EQ(text.find("0.30000"), std::string::npos) << text;
}

// Each game keeps its speed; games rank among their own speed, in the
// menu's list and for a record. A list from before speeds were kept holds
// games at speed 1.
TEST_F(ScoreBoardTest, GamesRankAmongThoseOfTheirOwnSpeed) {
    writeList(R"([
        {"seconds": 40.0, "score": 9, "date": "2026-01-01 10:00"},
        {"seconds": 30.0, "score": 5, "date": "2026-01-01 10:01"}
    ])");
    std::ostringstream warnings;
    ScoreBoard board(file, warnings);
    board.load();
    // Slowly, fewer hits take longer: a record among the slow games only.
    EXPECT_TRUE(board.add({60.0, 4, "2026-01-01 10:02", 0.25}));
    EXPECT_FALSE(board.add({50.0, 3, "2026-01-01 10:03", 0.25}));
    EXPECT_TRUE(board.add({10.0, 1, "2026-01-01 10:04", 2.0}));
    EXPECT_FALSE(board.add({10.0, 6, "2026-01-01 10:05", 1.0})) << "9 hits at speed 1 stand";
    EXPECT_EQ(
        datesOf(board.best(5, 1.0)),
        (std::vector<std::string>{"2026-01-01 10:00", "2026-01-01 10:05", "2026-01-01 10:01"}));
    EXPECT_EQ(datesOf(board.best(5, 0.25)),
              (std::vector<std::string>{"2026-01-01 10:02", "2026-01-01 10:03"}));
    EXPECT_EQ(datesOf(board.best(5, 2.0)), (std::vector<std::string>{"2026-01-01 10:04"}));
    EXPECT_TRUE(board.best(5, 0.5).empty());

    ScoreBoard again(file, warnings);
    again.load();
    EXPECT_EQ(warnings.str(), "");
    EXPECT_EQ(again.size(), 6u) << "all speeds are kept in the file";
    EXPECT_EQ(datesOf(again.best(5, 0.25)),
              (std::vector<std::string>{"2026-01-01 10:02", "2026-01-01 10:03"}));
    const std::string text = testing::readFile(file);
    EXPECT_NE(text.find("\"speed\": 0.25"), std::string::npos) << text;
    EXPECT_NE(text.find("\"speed\": 2.0"), std::string::npos) << text;
}

// A game a day: twelve at speed 1 and three (every fifth day) at 0.5.
std::vector<GameResult> aMonthOfGames() {
    std::vector<GameResult> games;
    for (int day = 1; day <= 15; ++day) {
        char date[32];
        std::snprintf(date, sizeof date, "2026-03-%02d 20:00", day);
        const bool slow = day % 5 == 0;
        // Hits rise and fall: the best are days 6 to 10 at speed 1.
        const int hits = slow ? day : 20 - 2 * std::abs(day - 8);
        games.push_back({10.0 + day, hits, date, slow ? 0.5 : 1.0});
    }
    return games;
}

// Saved, the list keeps the five best of each speed and the last game, in
// the order they were played.
TEST_F(ScoreBoardTest, TheSavedListKeepsTheBestOfEachSpeedAndTheLastGame) {
    std::vector<GameResult> games = aMonthOfGames();
    games.push_back({1.0, 0, "2026-03-16 20:00", 1.0});  // the last: the worst of all
    const std::vector<GameResult> trimmed = trimmedGames(games);
    EXPECT_EQ(datesOf(trimmed), (std::vector<std::string>{
                                    "2026-03-05 20:00", "2026-03-06 20:00", "2026-03-07 20:00",
                                    "2026-03-08 20:00", "2026-03-09 20:00", "2026-03-10 20:00",
                                    "2026-03-11 20:00", "2026-03-15 20:00", "2026-03-16 20:00"}));
    // At speed 1 the five best are days 8 (20 hits), 7 and 9 (18), 6 (16)
    // and 11 (14); days 5, 10 and 15, the slow ones, are all kept; day 16,
    // though the worst, is the last.

    // The board writes that list, and keeps what it wrote.
    std::ostringstream warnings;
    ScoreBoard board(file, warnings);
    board.load();
    for (const GameResult& game : games) {
        board.add(game);
    }
    EXPECT_EQ(board.size(), trimmed.size());
    ScoreBoard again(file, warnings);
    again.load();
    EXPECT_EQ(datesOf(again.best(kBestGamesKept, 1.0)), datesOf(board.best(kBestGamesKept, 1.0)));
    ASSERT_NE(again.lastGame(), nullptr);
    EXPECT_EQ(again.lastGame()->date, "2026-03-16 20:00");
    EXPECT_EQ(again.size(), trimmed.size());
}

// An older list, never trimmed, is read whole and trimmed at the next save;
// nothing the menu shows is lost by it.
TEST_F(ScoreBoardTest, AnUntrimmedListIsTrimmedWhenSaved) {
    std::vector<GameResult> games;
    for (int i = 0; i < 600; ++i) {
        games.push_back({10.0 + i % 37, i % 23, "2026-03-01 20:00", 1.0});
    }
    writeList(scoresText(games));
    std::ostringstream warnings;
    ScoreBoard board(file, warnings);
    board.load();
    EXPECT_EQ(board.size(), 600u);
    const std::vector<GameResult> bestBefore = board.best(5, 1.0);
    board.add({1.0, 0, "2026-03-02 20:00"});
    EXPECT_EQ(warnings.str(), "");
    EXPECT_EQ(board.size(), kBestGamesKept + 1);
    const std::vector<GameResult> bestAfter = board.best(5, 1.0);
    ASSERT_EQ(bestAfter.size(), bestBefore.size());
    for (std::size_t i = 0; i < bestBefore.size(); ++i) {
        EXPECT_EQ(bestAfter[i].score, bestBefore[i].score);
        EXPECT_EQ(bestAfter[i].seconds, bestBefore[i].seconds);
    }
}

// The size cap sits a little over the largest list a save can leave: the
// five best of every speed from 0.25 to 2 and the last game, with the
// widest values a game makes.
TEST(ScoreBoardSize, TheFullestSavedListIsUnderTheCap) {
    std::vector<GameResult> games;
    for (int hundredths = 25; hundredths <= 200; ++hundredths) {
        for (std::size_t i = 0; i < kBestGamesKept + 2; ++i) {
            games.push_back({kMaxGameSeconds - 0.001 * static_cast<double>(i + 1),
                             kMaxGameScore - 1, "2026-12-16 04:00", hundredths / 100.0});
        }
    }
    games.push_back({kMaxGameSeconds - 0.123, 0, "2026-12-16 04:00", 0.33});
    const std::vector<GameResult> kept = trimmedGames(games);
    ASSERT_EQ(kept.size(), 176 * kBestGamesKept + 1);
    const std::size_t bytes = scoresText(kept).size();
    EXPECT_LT(bytes, kMaxScoresFileBytes);
    EXPECT_GT(bytes, kMaxScoresFileBytes / 2) << "the cap is a little over, not far over";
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

// Without a file the games are ranked in memory, and nothing is said.
TEST(ScoreBoardMemory, AnEmptyPathKeepsTheGamesInMemory) {
    std::ostringstream warnings;
    ScoreBoard board("", warnings);
    board.load();
    EXPECT_EQ(board.lastGame(), nullptr);
    EXPECT_TRUE(board.add({2.0, 1, "2026-12-16 04:00"}));
    EXPECT_TRUE(board.add({3.0, 4, "2026-12-16 04:01"}));
    EXPECT_EQ(board.best(5, 1.0).size(), 2u);
    EXPECT_EQ(board.lastGame()->date, "2026-12-16 04:01");
    EXPECT_EQ(board.lastSaveError(), "");
    EXPECT_EQ(warnings.str(), "");
}

}  // namespace
}  // namespace quorvex
