// The game's rules on their own: balls, clock, score, the game-over blink
// and the return to the menu, driven frame by frame with made-up pass times.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "app/game_rules.h"

namespace quorvex {
namespace {

// Seconds of one played pass in these tests.
constexpr double kPassSeconds = 0.01;

// Drawn frames after the balls run out until the return to the menu is due.
int framesUntilMenuReturn(GameRules& rules) {
    for (int frame = 1; frame <= 1000; ++frame) {
        rules.advanceFrame(kPassSeconds, 0);
        if (rules.isMenuReturnDue()) {
            return frame;
        }
    }
    return -1;
}

TEST(GameRules, AFreshGameHasTwoBallsLeftAndNoResult) {
    GameRules rules;
    EXPECT_EQ(rules.getBallsLeft(), kBallsAtGameStart);
    EXPECT_EQ(rules.getBallsLeft(), 2);
    EXPECT_FALSE(rules.isGameOver());
    EXPECT_FALSE(rules.hasResult());
    // Starting and stopping without a drawn frame measures nothing.
    rules.startGame();
    rules.stopGame();
    EXPECT_EQ(rules.getTimePassed(), 0.0f);
    EXPECT_EQ(rules.getScore(), 0);
    EXPECT_FALSE(rules.hasResult());
}

TEST(GameRules, NegativeBallsShowAsZero) {
    const struct {
        int losses;
        int left, shown;
        bool over;
    } cases[] = {
        {0, 2, 2, false},  // a fresh game
        {2, 0, 0, false},  // the last ball in play
        {3, -1, 0, true},  // game over: -1 reads 0
        {5, -3, 0, true},  // r keeps counting after game over
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.losses << " balls lost");
        GameRules rules;
        rules.startGame();
        for (int i = 0; i < c.losses; ++i) {
            rules.loseBall();
        }
        EXPECT_EQ(rules.getBallsLeft(), c.left);
        EXPECT_EQ(rules.getBallsShown(), c.shown);
        EXPECT_EQ(rules.isGameOver(), c.over);
    }
}

TEST(GameRules, TheClockRunsUntilGameOverThenStops) {
    GameRules rules;
    rules.startGame();
    rules.advanceFrame(0.25, 3);
    EXPECT_FLOAT_EQ(rules.getTimePassed(), 0.25f);
    EXPECT_EQ(rules.getScore(), 3);
    EXPECT_TRUE(rules.hasResult());
    for (int i = 0; i < 3; ++i) {
        rules.loseBall();
    }
    rules.advanceFrame(0.25, 4);
    rules.advanceFrame(7.5, 5);
    EXPECT_FLOAT_EQ(rules.getTimePassed(), 0.25f) << "stopped at game over";
    EXPECT_EQ(rules.getScore(), 4) << "the score stops in the first game-over frame";
}

// The clock sums the real seconds of the passes that played; a pass in which
// the game stood still (the table out of view) brings 0 and adds nothing.
TEST(GameRules, TheClockCountsOnlyPlayedPasses) {
    const struct {
        const char* what;
        std::vector<double> passes;
        float shown;
    } cases[] = {
        {"steady 30 a second", std::vector<double>(30, 1.0 / 30.0), 1.0f},
        {"a hidden stretch between", {0.5, 0.0, 0.0, 0.0, 0.25}, 0.75f},
        {"only hidden passes", {0.0, 0.0}, 0.0f},
        {"a long game keeps its milliseconds", std::vector<double>(360000, 0.01), 3600.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        GameRules rules;
        rules.startGame();
        for (double seconds : c.passes) {
            rules.advanceFrame(seconds, 0);
        }
        EXPECT_NEAR(rules.getTimePassed(), c.shown, 0.0005f);
        EXPECT_EQ(rules.hasResult(), c.shown != 0.0f);
    }
}

// The picture blinks three times: raised to 0.8, faded by 0.05 per drawn
// frame (16 frames a blink); the return is due in the 48th frame.
TEST(GameRules, GameOverBlinksThreeTimesThenTheMenuIsDue) {
    GameRules rules;
    rules.startGame();
    rules.advanceFrame(kPassSeconds, 0);
    EXPECT_EQ(rules.getGameOverAlpha(), 0.0f) << "no picture before game over";
    for (int i = 0; i < 3; ++i) {
        rules.loseBall();
    }
    rules.advanceFrame(kPassSeconds, 0);
    EXPECT_EQ(rules.getGameOverAlpha(), 0.8f) << "first game-over frame";
    rules.advanceFrame(kPassSeconds, 0);
    EXPECT_FLOAT_EQ(rules.getGameOverAlpha(), 0.75f);
    EXPECT_EQ(framesUntilMenuReturn(rules), 46) << "the 48th game-over frame";
    EXPECT_GT(rules.getGameOverAlpha(), 0.0f) << "the last frame still shows the picture";
    rules.stopGame();
    EXPECT_FALSE(rules.isMenuReturnDue());
    EXPECT_TRUE(rules.hasResult()) << "the menu shows the last result";
}

// A new game counts its blinks from zero and its clock from its start.
TEST(GameRules, ANewGameStartsAfresh) {
    GameRules rules;
    rules.startGame();
    rules.advanceFrame(2.0, 7);
    for (int i = 0; i < 3; ++i) {
        rules.loseBall();
    }
    ASSERT_EQ(framesUntilMenuReturn(rules), 48);
    rules.stopGame();

    rules.startGame(7);
    EXPECT_EQ(rules.getBallsLeft(), 2);
    EXPECT_FALSE(rules.isMenuReturnDue());
    EXPECT_EQ(rules.getScore(), 0);
    rules.advanceFrame(0.03, 9);
    EXPECT_FLOAT_EQ(rules.getTimePassed(), 0.03f);
    EXPECT_EQ(rules.getScore(), 2) << "hits since this game started";
    EXPECT_EQ(rules.getGameOverAlpha(), 0.0f);
    for (int i = 0; i < 3; ++i) {
        rules.loseBall();
    }
    EXPECT_EQ(framesUntilMenuReturn(rules), 48) << "the second game over blinks as long";
}

// The world's hit count runs on over games; each game's score, and the
// result it hands over, counts from its own start.
TEST(GameRules, EachGameCountsItsOwnHits) {
    GameRules rules;
    std::vector<std::pair<double, int>> kept;
    rules.setResultKeeper([&kept](double seconds, int score) {
        kept.emplace_back(seconds, score);
        return kept.size() == 1;  // the first result is the record
    });
    const struct {
        int hitsAtStart;  // the world's count when the game starts
        int hitsAtEnd;    // ... and in its game-over frame
        int score;        // what the HUD, the game-over picture and the menu show
        bool record;
    } games[] = {
        {0, 19, 19, true},   // the first game: the world's count
        {19, 19, 0, false},  // no touch: 0, not the 19 of the game before
        {19, 25, 6, false},  // the third counts its own six
    };
    for (const auto& game : games) {
        SCOPED_TRACE(::testing::Message() << "game from " << game.hitsAtStart);
        rules.startGame(game.hitsAtStart);
        EXPECT_EQ(rules.getScore(), 0);
        EXPECT_FALSE(rules.isNewRecord());
        rules.advanceFrame(1.0, game.hitsAtStart);
        for (int i = 0; i < 3; ++i) {
            rules.loseBall();
        }
        rules.advanceFrame(1.0, game.hitsAtEnd);
        rules.advanceFrame(1.0, game.hitsAtEnd + 4);  // hits during the blink do not count
        EXPECT_EQ(rules.getScore(), game.score);
        EXPECT_EQ(rules.isNewRecord(), game.record);
        ASSERT_FALSE(kept.empty());
        EXPECT_EQ(kept.back(), std::make_pair(1.0, game.score)) << "kept once, as shown";
        rules.stopGame();
        EXPECT_EQ(rules.getScore(), game.score) << "the menu's last result";
    }
    EXPECT_EQ(kept.size(), 3u);
}

// p stops the clock of a game going on and starts it again; a new game, the
// menu and game over end a pause.
TEST(GameRules, PauseStopsTheClock) {
    GameRules rules;
    rules.togglePause();
    EXPECT_FALSE(rules.isPaused()) << "nothing to pause in the menu";
    rules.startGame();
    rules.advanceFrame(1.0, 0);
    rules.togglePause();
    ASSERT_TRUE(rules.isPaused());
    rules.advanceFrame(5.0, 0);
    EXPECT_FLOAT_EQ(rules.getTimePassed(), 1.0f) << "paused";
    rules.togglePause();
    EXPECT_FALSE(rules.isPaused());
    rules.advanceFrame(0.5, 0);
    EXPECT_FLOAT_EQ(rules.getTimePassed(), 1.5f) << "running again";
    rules.togglePause();
    rules.stopGame();
    EXPECT_FALSE(rules.isPaused()) << "back in the menu";
    rules.startGame();
    EXPECT_FALSE(rules.isPaused()) << "a new game runs";
    for (int i = 0; i < 3; ++i) {
        rules.loseBall();
    }
    rules.togglePause();
    EXPECT_FALSE(rules.isPaused()) << "nothing to pause after game over";
}

// Starting and ending a game is one call: the mode changes and every
// follower is told the new mode, in the order they were added, after the
// rules' own state is reset (a follower reads the fresh game).
TEST(GameRules, FollowersHearEveryStartAndEndInOrder) {
    GameRules rules;
    EXPECT_EQ(rules.getMode(), Mode::Menu);
    std::vector<std::string> heard;
    for (const char* name : {"scene", "sound"}) {
        rules.addModeFollower([&heard, &rules, name](Mode mode) {
            heard.push_back(std::string(name) + (mode == Mode::Game ? " game " : " menu ") +
                            std::to_string(rules.getBallsLeft()));
        });
    }
    rules.loseBall();
    const struct {
        bool start;
        Mode mode;
        std::vector<std::string> heard;
    } steps[] = {
        {true, Mode::Game, {"scene game 2", "sound game 2"}},
        {false, Mode::Menu, {"scene menu 2", "sound menu 2"}},
        {true, Mode::Game, {"scene game 2", "sound game 2"}},
    };
    for (const auto& step : steps) {
        heard.clear();
        if (step.start) {
            rules.startGame();
        } else {
            rules.stopGame();
        }
        EXPECT_EQ(rules.getMode(), step.mode);
        EXPECT_EQ(heard, step.heard);
    }
}

}  // namespace
}  // namespace quorvex
