// The game rules as the main loop carries them out, on the virtual desk with
// the whole table.
#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/videoio.hpp>
#include <optional>
#include <string>
#include <vector>

#include "game_fixture.h"
#include "physics/bumper.h"
#include "render/overlay_picture.h"
#include "sound/sound_system.h"
#include "sources/frame_pacer.h"
#include "sources/video_source.h"
#include "sources/virtual_desk.h"
#include "temp_folder.h"

namespace quorvex {
namespace {

// Key releases waiting in SDL's queue.
int keyReleasesQueued() {
    SDL_PumpEvents();
    SDL_Event events[16];
    return SDL_PeepEvents(events, 16, SDL_PEEKEVENT, SDL_KEYUP, SDL_KEYUP);
}

using GameRules = testing::GameFixture;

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

// A pause holds the ball: r neither puts it back nor costs a ball, then or
// when the game goes on; the other keys keep working (q switches the
// threshold, m ends the game). Out of the pause r acts again.
TEST_F(GameRules, RDoesNothingInAPause) {
    startGame();
    passes(3);
    tap(SDLK_p);
    passes(1);
    ASSERT_TRUE(rules().isPaused());
    // Away from every place r puts the ball back to.
    ball()->setPosition(0.03, 0.05, ball()->getBodyPosition()[2]);
    const std::vector<double> held(ball()->getBodyPosition(), ball()->getBodyPosition() + 3);
    const int balls = rules().getBallsLeft();
    tap(SDLK_r);
    passes(1);
    tap(SDLK_r);
    tap(SDLK_q);
    passes(2);
    EXPECT_EQ(rules().getBallsLeft(), balls) << "no ball lost in the pause";
    EXPECT_EQ(std::vector<double>(ball()->getBodyPosition(), ball()->getBodyPosition() + 3), held)
        << "the ball stays where the pause holds it";
    EXPECT_TRUE(rules().isPaused());
    EXPECT_EQ(app->getTracker()->getThresholdMode(), ThresholdMode::Manual) << "q works in a pause";

    tap(SDLK_p);
    passes(1);
    ASSERT_FALSE(rules().isPaused());
    EXPECT_EQ(rules().getBallsLeft(), balls) << "the r's in the pause were not kept for later";
    tap(SDLK_r);
    passes(1);
    EXPECT_EQ(rules().getBallsLeft(), balls - 1) << "r in the game going on";
    tap(SDLK_p);
    passes(1);
    tap(SDLK_m);
    passes(1);
    EXPECT_EQ(rules().getMode(), Mode::Menu) << "m works in a pause";
}

// Starting a game takes the ball's speed away before it is placed; r does not.
TEST_F(GameRules, StartingAGameStopsTheBallAndPlacesIt) {
    ball()->setVelocity(1.0, 2.0, 3.0);
    tap(SDLK_r);
    passes(1);
    EXPECT_GT(ballSpeed(), 3.0) << "r keeps the ball's velocity";

    ball()->setVelocity(1.0, 2.0, 3.0);
    startGame();
    // One game step of gravity (8 and 6 m/s^2 for 0.01 s) at most.
    EXPECT_LT(ballSpeed(), 0.2);
    const double* p = ball()->getBodyPosition();
    EXPECT_NEAR(p[1], 0.05, 0.01);
    EXPECT_GE(p[0], -0.001);
    EXPECT_LE(p[0], 0.011);
}

TEST_F(GameRules, ALostBallCostsExactlyOneBall) {
    startGame();
    passes(3);
    ASSERT_EQ(rules().getBallsLeft(), 2);
    ball()->setPosition(0.0, -0.2, 0.02);
    ball()->readPoseFromBody();
    ball()->putBodyOnFloor();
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
    for (int pass = 0; pass < 200 && rules().getMode() == Mode::Game; ++pass) {
        ASSERT_TRUE(app->runPass());
        if (rules().getMode() == Mode::Game && rules().isGameOver()) {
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
    EXPECT_EQ(rules().getMode(), Mode::Menu);
    EXPECT_EQ(scene()->getMode(), Mode::Menu) << "the scene follows the rules";
    EXPECT_EQ(std::string(SDL_GetWindowTitle(app->getWindow())), "GUI");
    passes(3);
    EXPECT_FALSE(rules().isMenuReturnDue());
    EXPECT_EQ(rules().getMode(), Mode::Menu);
}

// After the game is over the clock stands still while the picture blinks.
TEST_F(GameRules, TheClockStopsWhenTheGameIsOver) {
    startGame();
    clockSeconds += 0.03;
    passes(1);
    tap(SDLK_r);
    tap(SDLK_r);
    tap(SDLK_r);
    clockSeconds += 0.02;
    passes(1);
    const float frozen = rules().getTimePassed();
    // One step a pass (unpaced), a thirtieth of a second of play each; the
    // pass that started the game counts none.
    EXPECT_NEAR(frozen, 1.0f / 30.0f, 1e-5f) << "the pass in which the game ended does not count";
    for (int pass = 0; pass < 5; ++pass) {
        clockSeconds += 0.03;
        passes(1);
    }
    EXPECT_EQ(rules().getTimePassed(), frozen);
}

// The score is the world's bumper-hit count: it is not reset by a new game,
// while the clock of a new game starts from zero.
TEST_F(GameRules, EachGameScoresItsOwnHitsAndTheClockRestarts) {
    startGame();
    const double* bumper = table()->getBumper(0).getBodyPosition();
    ball()->setPosition(bumper[0], bumper[1], bumper[2]);
    passes(1);
    const int hits = app->getBumperHits();
    EXPECT_GT(hits, 0) << "the ball met a bumper";
    EXPECT_EQ(rules().getScore(), hits);
    clockSeconds += 0.15;
    passes(1);
    // One step a pass (unpaced) plays a thirtieth of a second, whatever the
    // clock did: two passes after the starting one.
    const float firstGame = rules().getTimePassed();
    EXPECT_NEAR(firstGame, 2.0f / 30.0f, 1e-5f);

    tap(SDLK_m);
    passes(1);
    ASSERT_EQ(rules().getMode(), Mode::Menu);
    EXPECT_EQ(rules().getTimePassed(), firstGame) << "the menu keeps the last result";
    // The clock restarts with the game: time spent in the menu is not counted.
    clockSeconds += 2.0;
    passes(1);
    clockSeconds += 0.5;
    startGame();
    EXPECT_EQ(rules().getTimePassed(), 0.0f);
    EXPECT_EQ(rules().getScore(), 0) << "the first game's hits are not the second's";
    const int hitsBefore = app->getBumperHits();
    EXPECT_GE(hitsBefore, hits) << "the world's count runs on";
    ball()->setPosition(bumper[0], bumper[1], bumper[2]);
    clockSeconds += 0.04;
    passes(1);
    EXPECT_NEAR(rules().getTimePassed(), 1.0f / 30.0f, 1e-5f);
    EXPECT_GT(app->getBumperHits(), hitsBefore);
    EXPECT_EQ(rules().getScore(), app->getBumperHits() - hitsBefore)
        << "the second game counts from its start";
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

// The game stepped by the clock, as the program runs it, on the test's clock.
class ClockedGame : public testing::GameFixture {
  protected:
    // ODE's random numbers (the ball's placement, the solver's order) from
    // here on, so that two programs play the same game.
    static constexpr unsigned long kRandomSeed = 20;

    void chooseOptions(Options& options) override {
        options.stepPerPass = false;
        options.speed = speed;
    }
    // A fresh program at the given game speed.
    void restartProgram(double gameSpeed) {
        TearDown();
        speed = gameSpeed;
        SetUp();
        seedSolverRandom(kRandomSeed);
    }
    // One pass at `seconds` on the test's clock, the virtual desk held still.
    void passAt(double seconds) {
        clockSeconds = seconds;
        app->getVirtualDesk()->setTime(0.0);
        ASSERT_TRUE(app->runPass());
    }
    // Starts a game with m in a pass at the clock's current reading.
    void startGameNow() {
        tap(SDLK_m);
        passAt(clockSeconds);
        ASSERT_EQ(rules().getMode(), Mode::Game);
    }
    double speed = 1.0;
};

struct PlayedGame {
    long steps = 0;           // physics steps taken in the game
    cv::Vec3d ballAt;         // the ball's body at kCompareSeconds
    double firstLoss = -1.0;  // seconds of real time to the first lost ball
    int ballsLeft = 0;
    float timePassed = 0.0f;
};

// The same game at 15, 30 and 60 passes a second: the physics takes the same
// steps, so after the same real time the ball is at the same place, the first
// ball is lost at about the same time, and the clock shows the real
// time played. The place is compared before the ball first leaves the table
// (a lost ball is noticed once per pass and falls on until then) and within
// a millimetre (the scene keeps the ball on the table's plane once per pass);
// a game that stepped once per pass would be centimetres off.
TEST_F(ClockedGame, TheSameGameAtAnyPassRate) {
    constexpr double kPlaySeconds = 2.0;
    constexpr double kCompareSeconds = 0.6;
    constexpr double kSamePlaceMetres = 0.001;
    // A loss is noticed in the pass after the step that took the ball out
    // (up to a pass late at 15 a second), and the ball kept on the plane per
    // pass may cross the line a step apart: two passes at 15 a second. A
    // game that stepped once per pass would lose it 0.7 s apart.
    constexpr double kSameLossSeconds = 2.0 / 15.0;
    std::optional<PlayedGame> reference;
    for (const int rate : {30, 15, 60}) {
        SCOPED_TRACE(::testing::Message() << rate << " passes a second");
        restartProgram(1.0);
        const double start = clockSeconds;
        startGameNow();
        const long stepsBefore = app->getStepsTaken();
        PlayedGame game;
        const int passCount = static_cast<int>(kPlaySeconds * rate);
        for (int pass = 1; pass <= passCount; ++pass) {
            passAt(start + static_cast<double>(pass) / rate);
            if (game.firstLoss < 0.0 && rules().getBallsLeft() < kBallsAtGameStart) {
                game.firstLoss = static_cast<double>(pass) / rate;
            }
            if (pass == static_cast<int>(kCompareSeconds * rate)) {
                const double* p = ball()->getBodyPosition();
                game.ballAt = cv::Vec3d(p[0], p[1], p[2]);
            }
        }
        game.steps = app->getStepsTaken() - stepsBefore;
        game.ballsLeft = rules().getBallsLeft();
        game.timePassed = rules().getTimePassed();

        EXPECT_EQ(game.steps, 60) << "0.6 s of game time in 2 s";
        EXPECT_NEAR(game.timePassed, kPlaySeconds, 1e-4);
        ASSERT_GT(game.firstLoss, kCompareSeconds) << "the ball left the table too early";
        if (!reference) {
            reference = game;
            continue;
        }
        EXPECT_LT(cv::norm(game.ballAt - reference->ballAt), kSamePlaceMetres)
            << game.ballAt << " against " << reference->ballAt;
        EXPECT_NEAR(game.firstLoss, reference->firstLoss, kSameLossSeconds);
        EXPECT_EQ(game.ballsLeft, reference->ballsLeft);
    }
}

// A stall of a second takes five steps, not thirty; the passes after it take
// their usual one. The clock counts the steps played, a thirtieth of a
// second each: a game stopped for 10 s (Ctrl+Z, then fg) adds a sixth of a
// second, not ten.
TEST_F(ClockedGame, AStallOfASecondTakesFiveSteps) {
    const double start = clockSeconds;
    startGameNow();
    passAt(start + 1.0 / 30.0);
    const struct {
        double after;  // seconds since the last pass
        long steps;
    } passes[] = {{1.0 / 30.0, 1}, {1.0, 5},  {1.0 / 30.0, 1}, {1.0 / 30.0, 1},
                  {0.25, 5},       {10.0, 5}, {1.0 / 30.0, 1}};
    double now = clockSeconds;
    for (const auto& pass : passes) {
        SCOPED_TRACE(::testing::Message() << "a pass " << pass.after << " s after the last");
        const long before = app->getStepsTaken();
        const float clockBefore = rules().getTimePassed();
        now += pass.after;
        passAt(now);
        EXPECT_EQ(app->getStepsTaken() - before, pass.steps);
        EXPECT_NEAR(rules().getTimePassed() - clockBefore, pass.steps / 30.0, 1e-4);
        EXPECT_LE(rules().getTimePassed() - clockBefore, 0.2);
    }
}

// --speed scales game time: half and double the steps in the same real time,
// and the clock the same real time.
TEST_F(ClockedGame, SpeedScalesTheSteps) {
    const struct {
        double speed;
        long steps;  // in 2 s at 30 passes a second
    } cases[] = {{0.5, 30}, {1.0, 60}, {2.0, 120}};
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "speed " << c.speed);
        restartProgram(c.speed);
        const double start = clockSeconds;
        startGameNow();
        const long before = app->getStepsTaken();
        for (int pass = 1; pass <= 60; ++pass) {
            passAt(start + pass / 30.0);
        }
        EXPECT_EQ(app->getStepsTaken() - before, c.steps);
        // The steps count at the game's speed: the clock shows the 2 s played
        // (unless the game ended in them).
        if (!rules().isGameOver()) {
            EXPECT_NEAR(rules().getTimePassed(), 2.0, 1e-4);
        }
    }
}

// A slow source played at its own pace: the program's clock is the test's,
// and the source waits for its next frame on that clock (a wait moves it
// on), as a camera's frames would come.
class SlowSource : public testing::GameFixture {
  protected:
    void chooseOptions(Options& options) override {
        options.unpaced = false;
        options.stepPerPass = false;
        options.speed = speed;
        options.framesPerSecond = framesPerSecond;
        if (!videoPath.empty()) {
            options.source = SourceKind::Video;
            options.videoPath = videoPath;
        }
    }
    // A fresh program on the source the members name.
    void restartProgram() {
        TearDown();
        SetUp();
        const PacingClock pacing{
            [this] { return clockSeconds; },
            [this](double until) { clockSeconds = std::max(clockSeconds, until); }};
        if (app->getVirtualDesk() != nullptr) {
            app->getVirtualDesk()->setPacingClock(pacing);
        } else {
            dynamic_cast<VideoSource&>(*app->getSource()).setPacingClock(pacing);
        }
    }
    double speed = 1.0;
    double framesPerSecond = 0.0;  // --fps; 0: the source's own
    std::string videoPath;         // empty: the virtual desk
    testing::TempFolder folder;
};

// Every frame of a slow source owes its frame's game time, 0.3 s a real
// second times the speed, as at a camera's rate; a stall of 20 s (Ctrl+Z,
// then fg) adds two frames' worth, not 20 s.
TEST_F(SlowSource, EveryFrameOwesItsGameTime) {
    // A lossless video stating 2 frames a second, of the desk held still.
    const std::string video = folder.file("desk.avi");
    {
        cv::Mat desktop;
        cv::flip(VirtualDesk("marker.cfg", false).currentFrame(), desktop, 0);
        cv::VideoWriter writer(video, cv::VideoWriter::fourcc('F', 'F', 'V', '1'), 2.0,
                               desktop.size());
        ASSERT_TRUE(writer.isOpened());
        for (int frame = 0; frame < 3; ++frame) {
            writer.write(desktop);
        }
    }
    const struct {
        const char* what;
        std::string video;
        double framesPerSecond, speed;
        double periodSeconds;  // what the source's pace should be
    } cases[] = {
        {"the virtual desk at --fps 1", "", 1.0, 1.0, 1.0},
        {"the virtual desk at --fps 1, speed 2", "", 1.0, 2.0, 1.0},
        {"the virtual desk at --fps 1, speed 0.25", "", 1.0, 0.25, 1.0},
        {"the virtual desk at --fps 5", "", 5.0, 1.0, 0.2},
        {"a video at its own 2 frames a second", video, 0.0, 1.0, 0.5},
        {"a video at --fps 1", video, 1.0, 0.25, 1.0},
    };
    constexpr int kPasses = 8;
    constexpr double kStallSeconds = 20.0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        videoPath = c.video;
        framesPerSecond = c.framesPerSecond;
        speed = c.speed;
        restartProgram();
        const double gameStart = clockSeconds;
        startGame();
        const long before = app->getStepsTaken();
        double lastPassStart = gameStart;
        for (int pass = 0; pass < kPasses; ++pass) {
            lastPassStart = clockSeconds;
            passes(1);
        }
        // The first grab of the game comes at once, then one a period.
        const double played = lastPassStart - gameStart;
        ASSERT_NEAR(played, (kPasses - 1) * c.periodSeconds, 1e-9) << "the source's pace";
        ASSERT_TRUE(app->getDeskState().tableTracked);
        // Whole steps: a quarter speed's half step waits for the next pass.
        const long steps = std::lround(std::floor(30.0 * c.speed * played + 1e-6));
        EXPECT_EQ(app->getStepsTaken() - before, steps);
        if (!rules().isGameOver()) {
            EXPECT_NEAR(rules().getTimePassed(), steps / (30.0 * c.speed), 1e-4)
                << "the clock counts the real time played";
        }

        const long beforeStall = app->getStepsTaken();
        clockSeconds += kStallSeconds;
        passes(1);
        EXPECT_EQ(app->getStepsTaken() - beforeStall,
                  std::lround(std::floor(30.0 * c.speed * 2.0 * c.periodSeconds + 1e-6)))
            << "two frames' time";
    }
}

// A game whose table card leaves the picture: a video of the desk, then of
// the bare desk, then of the desk again, one picture a pass. While the table
// is out of view the ball, the clock and the balls left stand still; they
// all go on once it is back.
class HiddenTable : public testing::GameFixture {
  protected:
    static constexpr int kShownPasses = 15;  // game passes 1..15 see the table
    static constexpr int kHiddenPasses = 15;
    static constexpr int kBackPasses = 40;
    static constexpr unsigned long kRandomSeed = 20;

    void chooseOptions(Options& options) override {
        // The first picture is grabbed when the source opens, then one a
        // game pass: picture k is the k-th game pass's.
        VirtualDesk desk("marker.cfg", false);
        cv::Mat desktop;
        cv::flip(desk.currentFrame(), desktop, 0);  // files hold the top row first
        const cv::Mat bare(desktop.size(), desktop.type(), cv::Scalar(120, 150, 170));
        const std::string shown = folder.writeImage("shown.png", desktop);
        const std::string hidden = folder.writeImage("hidden.png", bare);
        std::filesystem::create_directory(folder.file("video"));
        for (int k = 0; k <= kShownPasses + kHiddenPasses + kBackPasses; ++k) {
            const bool inView = k <= kShownPasses || k > kShownPasses + kHiddenPasses;
            char name[32];
            std::snprintf(name, sizeof name, "video/%03d.png", k);
            std::filesystem::create_symlink(inView ? shown : hidden, folder.file(name));
        }
        options.source = SourceKind::Video;
        options.videoPath = folder.file("video");
        options.stepPerPass = false;
    }
    void passAt(double seconds) {
        clockSeconds = seconds;
        ASSERT_TRUE(app->runPass());
    }
    testing::TempFolder folder;
};

TEST_F(HiddenTable, BallClockAndBallsStandStillWhileTheTableIsHidden) {
    constexpr double kPassSeconds = 1.0 / 30.0;
    const double start = clockSeconds;
    // A ball placed where it falls between the flippers (ODE's random
    // numbers place it).
    seedSolverRandom(kRandomSeed);
    tap(SDLK_m);
    passAt(start + kPassSeconds);  // game pass 1 (pass k at start + k / 30 s)
    ASSERT_EQ(rules().getMode(), Mode::Game);
    int pass = 1;
    while (pass < kShownPasses) {
        ++pass;
        passAt(start + pass * kPassSeconds);
        ASSERT_TRUE(app->getTracker()->isTracked(kTableMarkerCode)) << "pass " << pass;
    }
    const double* body = ball()->getBodyPosition();
    const cv::Vec3d ballAt(body[0], body[1], body[2]);
    const long steps = app->getStepsTaken();
    const float timePassed = rules().getTimePassed();
    ASSERT_EQ(rules().getBallsLeft(), kBallsAtGameStart);
    EXPECT_NEAR(timePassed, (kShownPasses - 1) * kPassSeconds, 1e-4);
    EXPECT_GE(steps, kShownPasses - 2) << "the ball was in play";

    for (int hidden = 0; hidden < kHiddenPasses; ++hidden) {
        ++pass;
        passAt(start + pass * kPassSeconds);
        SCOPED_TRACE(::testing::Message() << "game pass " << pass);
        ASSERT_FALSE(app->getTracker()->isTracked(kTableMarkerCode));
        const double* p = ball()->getBodyPosition();
        EXPECT_EQ(cv::Vec3d(p[0], p[1], p[2]), ballAt);
        EXPECT_EQ(app->getStepsTaken(), steps);
        EXPECT_EQ(rules().getTimePassed(), timePassed);
        EXPECT_EQ(rules().getBallsLeft(), kBallsAtGameStart);
    }

    int firstLossPass = 0;
    for (int back = 1; back <= kBackPasses; ++back) {
        ++pass;
        passAt(start + pass * kPassSeconds);
        SCOPED_TRACE(::testing::Message() << "game pass " << pass);
        ASSERT_TRUE(app->getTracker()->isTracked(kTableMarkerCode));
        EXPECT_NEAR(rules().getTimePassed(), timePassed + back * kPassSeconds, 1e-4)
            << "the clock goes on from where it stood";
        if (firstLossPass == 0 && rules().getBallsLeft() < kBallsAtGameStart) {
            firstLossPass = back;
        }
    }
    EXPECT_EQ(app->getStepsTaken(), steps + kBackPasses) << "one step a pass once back";
    const double* p = ball()->getBodyPosition();
    EXPECT_NE(cv::Vec3d(p[0], p[1], p[2]), ballAt) << "the ball moves again";
    EXPECT_GT(firstLossPass, 0) << "the ball is lost in the end";
}

}  // namespace
}  // namespace quorvex
