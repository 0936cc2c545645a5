// What a player sees around the game, with the whole program on the virtual
// desk: each game's result kept in scores.json, pause, the strip of cards the
// camera sees and the hint when the table card is out of view.
#include <GL/gl.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/message_box.h"
#include "app/score_board.h"
#include "game_fixture.h"
#include "render/overlay_picture.h"
#include "sources/virtual_desk.h"

namespace quorvex {
namespace {

using PlayerGame = testing::GameFixture;

struct Rgb {
    int r, g, b;
};

// The balls run out (three r's) and the game-over picture blinks out.
void playToTheMenu(const std::function<void(int)>& passes, const GameRules& rules) {
    for (int i = 0; i < 3; ++i) {
        SDL_Event event;
        SDL_zero(event);
        event.type = SDL_KEYUP;
        event.key.keysym.sym = SDLK_r;
        SDL_PushEvent(&event);
    }
    for (int i = 0; i < 200 && rules.getMode() == Mode::Game; ++i) {
        passes(1);
    }
}

nlohmann::json readScores() {
    std::ifstream in(defaultScoresPath());
    return nlohmann::json::parse(in, nullptr, false);
}

// Two games, two results in scores.json: the second counts its own hits
// only, though the world's count runs on; the menu's best list holds both.
TEST_F(PlayerGame, EachGameOverAddsItsOwnResultToTheScoresFile) {
    const std::size_t before = app->getScoreBoard().size();
    ASSERT_EQ(before, 0u) << "each test starts with an empty list";
    const auto run = [this](int n) { passes(n); };
    int results = 0;
    for (int game = 0; game < 2; ++game) {
        SCOPED_TRACE(game);
        startGame();
        const int hitsAtStart = app->getBumperHits();
        clockSeconds += 0.5;
        passes(1);
        // Hits the world counted before this game are not this game's.
        EXPECT_EQ(rules().getScore(), app->getBumperHits() - hitsAtStart);
        playToTheMenu(run, rules());
        ASSERT_EQ(rules().getMode(), Mode::Menu);
        ++results;
        const nlohmann::json list = readScores();
        ASSERT_TRUE(list.is_array()) << defaultScoresPath();
        ASSERT_EQ(list.size(), before + results);
        EXPECT_EQ(list.back()["score"], rules().getScore());
        EXPECT_NEAR(list.back()["seconds"].get<double>(), rules().getTimePassed(), 1e-3);
        EXPECT_TRUE(list.back()["date"].is_string());
        EXPECT_EQ(app->getScoreBoard().size(), before + results);
    }
}

// p stops the ball, the game clock and the physics steps; m still ends the
// game, and a new game is not paused.
TEST_F(PlayerGame, PauseStopsTheBallAndTheClock) {
    startGame();
    clockSeconds += 1.0;
    passes(5);
    tap(SDLK_p);
    passes(1);
    ASSERT_TRUE(rules().isPaused());
    const float time = rules().getTimePassed();
    const long steps = app->getStepsTaken();
    const std::vector<float> place(ball()->getPosition(), ball()->getPosition() + 3);
    for (int i = 0; i < 20; ++i) {
        clockSeconds += 0.5;
        passes(1);
    }
    EXPECT_EQ(rules().getTimePassed(), time) << "the clock stood";
    EXPECT_EQ(app->getStepsTaken(), steps) << "no physics step";
    EXPECT_EQ(std::vector<float>(ball()->getPosition(), ball()->getPosition() + 3), place);

    tap(SDLK_p);
    clockSeconds += 0.5;
    passes(1);
    EXPECT_FALSE(rules().isPaused());
    EXPECT_GT(app->getStepsTaken(), steps) << "running again";
    EXPECT_GT(rules().getTimePassed(), time);
    EXPECT_LT(rules().getTimePassed(), time + 1.0f) << "the paused time is not owed";

    tap(SDLK_p);
    passes(1);
    tap(SDLK_m);
    passes(1);
    EXPECT_EQ(rules().getMode(), Mode::Menu) << "m works while paused";
    startGame();
    EXPECT_FALSE(rules().isPaused());
}

// The colour at a strip box's left padding, read back from a HUD drawn over
// black (the scene draws without swapping meanwhile).
Rgb boxColour(Scene* scene, const GameRules& rules, const DeskState& desk, int card) {
    scene->setWindow(nullptr);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    scene->hud().draw(rules, desk, scene->overlays());
    glFinish();
    const CardBox& box = scene->hud().getCardStripLayout().box[card];
    unsigned char rgb[3] = {};
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_BACK);
    glReadPixels(box.xPx + 1, scene->getHeight() - 1 - (box.yPx + box.heightPx / 2), 1, 1, GL_RGB,
                 GL_UNSIGNED_BYTE, rgb);
    return {rgb[0], rgb[1], rgb[2]};
}

// Green while a card is tracked, orange for a covered button card, dim grey
// for a card off the desk.
TEST_F(PlayerGame, TheCardStripLightsTheCardsTheTrackerSees) {
    startGame();
    passes(2);
    scene()->overlays().getGoodLuck()->setAlpha(0.0f);
    VirtualDesk* desk = app->getVirtualDesk();
    const auto isGreen = [](Rgb c) { return c.g > 120 && c.r < 80 && c.b < 90; };
    const auto isOrange = [](Rgb c) { return c.r > 200 && c.g > 100 && c.g < 180 && c.b < 60; };
    const auto isDim = [](Rgb c) { return c.r < 40 && c.g < 40 && c.b < 40; };
    const struct {
        const char* name;
        bool leftHand;     // a hand on the left button card
        int removedCode;   // a card taken off the desk (0: none)
        CardRole changed;  // the card whose box changes
    } cases[] = {
        {"all on the desk", false, 0, CardRole::Bumper2},
        {"left button covered", true, 0, CardRole::LeftButton},
        {"bumper 2 taken away", false, kBumperMarkerCodes[1], CardRole::Bumper2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The Left arrow held lays the hand on the left button card.
        push(c.leftHand ? SDL_KEYDOWN : SDL_KEYUP, SDLK_LEFT);
        for (int code : kBumperMarkerCodes) {
            desk->setCardRemoved(code, code == c.removedCode);
        }
        passes(2);
        for (int i = 0; i < kGameCardCount; ++i) {
            const Rgb colour = boxColour(scene(), rules(), app->getDeskState(), i);
            SCOPED_TRACE(kGameCards[i].name);
            const bool changed =
                c.removedCode != 0 || c.leftHand ? kGameCards[i].role == c.changed : false;
            if (!changed) {
                EXPECT_TRUE(isGreen(colour)) << colour.r << "," << colour.g << "," << colour.b;
            } else if (c.leftHand) {
                EXPECT_TRUE(isOrange(colour)) << colour.r << "," << colour.g << "," << colour.b;
            } else {
                EXPECT_TRUE(isDim(colour)) << colour.r << "," << colour.g << "," << colour.b;
            }
        }
        scene()->setWindow(app->getWindow());
    }
}

// The hint shows once the table card has been away for a second (the
// application's clock) and goes when it is back.
TEST_F(PlayerGame, TheTableHintFollowsTheTableCardAfterASecond) {
    startGame();
    passes(2);
    VirtualDesk* desk = app->getVirtualDesk();
    desk->setCardRemoved(kTableMarkerCode, true);
    const struct {
        double secondsAway;
        bool tableBack;
        bool shown;
    } steps[] = {
        {0.0, false, false},  // just gone
        {0.9, false, false},  // not yet a second
        {1.05, false, true},  // a second away
        {5.0, false, true},   // still away
        {5.1, true, false},   // back in view
    };
    const double goneAt = clockSeconds;
    for (const auto& step : steps) {
        SCOPED_TRACE(step.secondsAway);
        desk->setCardRemoved(kTableMarkerCode, !step.tableBack);
        clockSeconds = goneAt + step.secondsAway;
        passes(1);
        EXPECT_EQ(app->getTracker()->isTracked(kTableMarkerCode), step.tableBack);
        EXPECT_EQ(scene()->hud().isTableHintShown(), step.shown);
    }
}

// A camera that cannot be opened: the designed message, with a second
// button that starts the game on the virtual desk.
TEST_F(PlayerGame, TheCameraFailureOffersTheVirtualDesk) {
    // gphoto2 would probe USB cameras and leak in its unloaded plugins.
    ::setenv("OPENCV_VIDEOIO_PRIORITY_GPHOTO2", "0", 1);
    const struct {
        const char* name;
        bool boxShown;   // false: no box could be shown (and no terminal)
        int pressed;     // the button's index in the box
        bool onTheDesk;  // the game starts on the virtual desk
    } cases[] = {
        {"OK", true, 0, false},
        {"Play on the virtual desk", true, 1, true},
        {"no box", false, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string text;
        std::vector<std::string> buttons;
        setMessageBoxHook([&](const SDL_MessageBoxData& box, int& buttonId) {
            text = box.message;
            for (int i = 0; i < box.numbuttons; ++i) {
                buttons.push_back(box.buttons[i].text);
            }
            buttonId = box.buttons[c.pressed].buttonid;
            return c.boxShown;
        });
        Options options = startOptions();
        options.source = SourceKind::Camera;
        options.cameraIndex = 97;  // no such camera
        ::testing::internal::CaptureStderr();
        std::unique_ptr<Application> built = buildApplication(options);
        ::testing::internal::GetCapturedStderr();
        setMessageBoxHook(nullptr);
        EXPECT_EQ(text.rfind("Camera could not be initialized properly.", 0), 0u) << text;
        EXPECT_EQ(buttons, (std::vector<std::string>{"OK", "Play on the virtual desk"}));
        EXPECT_EQ(built != nullptr, c.onTheDesk);
        if (built) {
            EXPECT_NE(built->getVirtualDesk(), nullptr);
            EXPECT_EQ(options.source, SourceKind::Virtual);
        }
    }
}

// F11 and Alt+Enter go to fullscreen on the desktop's size and back; the
// picture keeps its shape (the viewport fits the camera's 4:3 in the window).
TEST_F(PlayerGame, F11AndAltEnterToggleFullscreen) {
    SDL_Rect screen;
    ASSERT_EQ(SDL_GetDisplayBounds(0, &screen), 0);
    const struct {
        const char* name;
        SDL_Keycode key;
        Uint16 mod;
        bool fullscreen;
        int width, height;  // the window's size after the key
    } steps[] = {
        {"F11", SDLK_F11, KMOD_NONE, true, screen.w, screen.h},
        {"F11 again", SDLK_F11, KMOD_NONE, false, kWindowWidth, kWindowHeight},
        {"Alt+Enter", SDLK_RETURN, KMOD_LALT, true, screen.w, screen.h},
        {"Enter alone", SDLK_RETURN, KMOD_NONE, true, screen.w, screen.h},
        {"Alt+Enter again", SDLK_RETURN, KMOD_LALT, false, kWindowWidth, kWindowHeight},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        SDL_Event event;
        SDL_zero(event);
        event.type = SDL_KEYUP;
        event.key.keysym.sym = step.key;
        event.key.keysym.mod = step.mod;
        SDL_PushEvent(&event);
        passes(3);
        EXPECT_EQ((SDL_GetWindowFlags(app->getWindow()) & SDL_WINDOW_FULLSCREEN) != 0,
                  step.fullscreen);
        EXPECT_EQ(scene()->getWindowWidth(), step.width);
        EXPECT_EQ(scene()->getWindowHeight(), step.height);
        // 4:3 in any window: the height decides in a wide one.
        EXPECT_EQ(scene()->getWidth() * 3, scene()->getHeight() * 4);
    }
}

}  // namespace
}  // namespace quorvex
