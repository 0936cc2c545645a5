// The game rules as the main loop carries them out, on the virtual desk with
// the whole table.
#include <SDL.h>

#include "game_fixture.h"
#include "physics/bumper.h"
#include "render/texture.h"
#include "sound/sound_system.h"

namespace quorvex {
namespace {

// Key releases waiting in SDL's queue.
int keyReleasesQueued() {
    SDL_PumpEvents();
    SDL_Event events[16];
    return SDL_PeepEvents(events, 16, SDL_PEEKEVENT, SDL_KEYUP, SDL_KEYUP);
}

using GameRules = testing::GameFixture;

// The game clock counts whole milliseconds of SDL_GetTicks.
constexpr float kClockToleranceSeconds = 0.002f;

TEST_F(GameRules, TheDeskShowsTheTableMarker) {
    passes(2);
    EXPECT_TRUE(app->getTracker()->isTracked(kTableMarkerCode));
    EXPECT_EQ(app->getTracker()->trackedCount(), 6);
}

TEST_F(GameRules, RCostsOneBallInEitherMode) {
    EXPECT_EQ(rules().getBallsLeft(), 2);
    tap(SDLK_r);
    passes(1);
    EXPECT_EQ(rules().getBallsLeft(), 1) << "r in the menu";
    EXPECT_EQ(rules().getBallsShown(), 1);
    tap(SDLK_r);
    tap(SDLK_r);
    passes(1);
    EXPECT_EQ(rules().getBallsLeft(), -1) << "r keeps counting below zero";

    startGame();
    EXPECT_EQ(rules().getBallsLeft(), 2) << "a game starts with two balls left";
    tap(SDLK_r);
    passes(1);
    EXPECT_EQ(rules().getBallsLeft(), 1) << "r in a game";
    EXPECT_EQ(rules().getBallsShown(), 1);
}

// Starting a game takes the ball's speed away before it is placed; r does not.
TEST_F(GameRules, StartingAGameStopsTheBallAndPlacesIt) {
    dBodySetLinearVel(ball()->getBody(), 1.0, 2.0, 3.0);
    tap(SDLK_r);
    passes(1);
    EXPECT_GT(ballSpeed(), 3.0) << "r keeps the ball's velocity";

    dBodySetLinearVel(ball()->getBody(), 1.0, 2.0, 3.0);
    startGame();
    // One game step of gravity (8 and 6 m/s^2 for 0.01 s) at most.
    EXPECT_LT(ballSpeed(), 0.2);
    const dReal* p = ball()->getBodyPosition();
    EXPECT_NEAR(p[1], 0.05, 0.01);
    EXPECT_GE(p[0], -0.001);
    EXPECT_LE(p[0], 0.011);
}

TEST_F(GameRules, ALostBallCostsExactlyOneBall) {
    startGame();
    passes(3);
    ASSERT_EQ(rules().getBallsLeft(), 2);
    ball()->setPosition(0.0, -0.2, 0.02);
    ball()->syncFromBody();
    ASSERT_FALSE(ball()->isOnTable());
    passes(1);
    EXPECT_EQ(rules().getBallsLeft(), 1);
    EXPECT_TRUE(ball()->isOnTable()) << "the ball is back on the table";
    passes(5);
    EXPECT_EQ(rules().getBallsLeft(), 1) << "one loss, one ball";
}

// Once the balls are used up the game-over picture blinks; its third fade
// makes the return to the menu due, in the 48th game-over frame, and the
// next pass goes back to the menu.
TEST_F(GameRules, GameOverReturnsToTheMenuAfterThreeBlinks) {
    startGame();
    for (int i = 0; i < 3; ++i) {
        tap(SDLK_r);
    }
    int gameOverFrames = 0;
    int dueInFrame = 0;
    int dueCount = 0;
    for (int pass = 0; pass < 200 && scene()->getMode() == Mode::Game; ++pass) {
        ASSERT_TRUE(app->runPass());
        if (scene()->getMode() == Mode::Game && rules().isGameOver()) {
            ++gameOverFrames;
            EXPECT_EQ(keyReleasesQueued(), 0) << "no key is made up";
            if (rules().isMenuReturnDue()) {
                ++dueCount;
                if (dueInFrame == 0) {
                    dueInFrame = gameOverFrames;
                }
            }
        }
    }
    EXPECT_EQ(dueInFrame, 48);
    EXPECT_EQ(dueCount, 1) << "the return is due in exactly one drawn frame";
    EXPECT_EQ(scene()->getMode(), Mode::Menu);
    passes(3);
    EXPECT_FALSE(rules().isMenuReturnDue());
    EXPECT_EQ(scene()->getMode(), Mode::Menu);
}

// After the game is over the clock stands still while the picture blinks.
TEST_F(GameRules, TheClockStopsWhenTheGameIsOver) {
    startGame();
    SDL_Delay(30);
    passes(1);
    tap(SDLK_r);
    tap(SDLK_r);
    tap(SDLK_r);
    passes(1);
    const float frozen = rules().getTimePassed();
    EXPECT_GT(frozen, 0.0f);
    SDL_Delay(30);
    passes(5);
    EXPECT_EQ(rules().getTimePassed(), frozen);
}

// The score is the world's bumper-hit count: it is not reset by a new game,
// while the clock of a new game starts from zero.
TEST_F(GameRules, ScoreCountsAcrossGamesAndTheClockRestarts) {
    startGame();
    const dReal* bumper = scene()->getBumper(0)->getBodyPosition();
    ball()->setPosition(bumper[0], bumper[1], bumper[2]);
    passes(1);
    const int hits = app->getPhysics()->getHitCount();
    EXPECT_GT(hits, 0) << "the ball met a bumper";
    EXPECT_EQ(rules().getScore(), hits);
    SDL_Delay(150);
    passes(1);
    const float firstGame = rules().getTimePassed();
    EXPECT_GE(firstGame, 0.15f);

    tap(SDLK_m);
    passes(1);
    ASSERT_EQ(scene()->getMode(), Mode::Menu);
    EXPECT_EQ(rules().getTimePassed(), firstGame) << "the menu keeps the last result";
    // The clock restarts with the game: it shows no more than the time the
    // starting pass took (measured here, since a busy machine draws slowly).
    const Uint32 beforeStartMs = SDL_GetTicks();
    startGame();
    const float startingPassSeconds = static_cast<float>(SDL_GetTicks() - beforeStartMs) / 1000.0f;
    EXPECT_LT(rules().getTimePassed(), firstGame);
    EXPECT_LE(rules().getTimePassed(), startingPassSeconds + kClockToleranceSeconds);
    EXPECT_GE(rules().getScore(), hits) << "the score counts every game";
}

// A covered button card forces its flipper in every pass and writes its
// letter; the flipper sound plays on the first forced pass only. A visible
// card keeps its flipper at rest and the sound armed.
TEST_F(GameRules, CoveredButtonCardsForceTheirFlippers) {
    startGame();
    passes(2);
    ASSERT_TRUE(app->getSound()->isLeftArmed());

    push(SDL_KEYDOWN, SDLK_LEFT);  // the hand over the left card
    ::testing::internal::CaptureStdout();
    passes(1);  // the hand hides the card in the next grabbed frame
    passes(4);
    const std::string printed = ::testing::internal::GetCapturedStdout();
    size_t leftCount = 0;
    for (size_t at = printed.find(" L "); at != std::string::npos;
         at = printed.find(" L ", at + 1)) {
        ++leftCount;
    }
    EXPECT_GE(leftCount, 3u) << printed;
    EXPECT_EQ(printed.find(" R "), std::string::npos) << "the right card stays visible";
    EXPECT_FALSE(app->getSound()->isLeftArmed()) << "played once, then disarmed";
    EXPECT_TRUE(app->getSound()->isRightArmed());

    push(SDL_KEYUP, SDLK_LEFT);
    passes(3);
    EXPECT_TRUE(app->getSound()->isLeftArmed()) << "a visible card arms the sound again";
}

// Pressing the flipper keys again and again does not drain the balls: a
// flipper set back to rest keeps no speed.
TEST_F(GameRules, HammeringTheFlipperKeysKeepsTheBall) {
    startGame();
    double fastest = 0.0;
    for (int pass = 0; pass < 600; ++pass) {
        if (pass % 5 == 0) {
            tap(pass % 10 == 0 ? SDLK_u : SDLK_i);
        }
        ASSERT_TRUE(app->runPass());
        fastest = std::max(fastest, ballSpeed());
    }
    EXPECT_LT(fastest, 10.0) << "m/s";
    EXPECT_GE(rules().getBallsLeft(), 0) << "three balls lost in 600 passes";
}

}  // namespace
}  // namespace quorvex
