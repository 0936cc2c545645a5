// The menu with the whole program on the virtual desk: the threshold keys
// show their notice there too, the best games a restart finds are listed
// with the last of them as the last game, and games rank and are kept with
// the speed they were played at.
#include <GL/gl.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <opencv2/core.hpp>
#include <string>
#include <vector>

#include "app/hud.h"
#include "app/hud_text.h"
#include "app/menu_screen.h"
#include "app/score_board.h"
#include "game_fixture.h"
#include "tracking/marker_tracker.h"

namespace quorvex {
namespace {

// Yellow pixels of the strip under the menu picture's table (x 0 to 320,
// y 330 to 384 from the top of a 640 x 480 picture), read back from the menu
// drawn without a swap.
int menuNoticeInk(Scene* scene, const GameRules& rules, const DeskState& desk) {
    scene->setWindow(nullptr);
    scene->drawFrame(cv::Mat(), rules, desk);
    glFinish();
    const int width = 320;
    const int rows = 384 - 330;
    std::vector<unsigned char> rgb(width * rows * 3);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_BACK);
    glReadPixels(0, scene->getHeight() - 384, width, rows, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
    int yellow = 0;
    for (size_t i = 0; i < rgb.size(); i += 3) {
        yellow += rgb[i] > 200 && rgb[i + 1] > 200 && rgb[i + 2] < 80;
    }
    return yellow;
}

using MenuGame = testing::GameFixture;

// q, w and a act in the menu as in a game, and the menu shows the new
// threshold for two seconds under its table.
TEST_F(MenuGame, TheThresholdKeysShowTheirNoticeInTheMenu) {
    ASSERT_EQ(rules().getMode(), Mode::Menu);
    passes(1);
    EXPECT_EQ(menuNoticeInk(scene(), rules(), app->getDeskState()), 0) << "before any key";
    scene()->setWindow(app->getWindow());
    app->getTracker()->setAutomaticThreshold();
    const struct {
        SDL_Keycode key;
        const char* text;
    } cases[] = {
        {SDLK_q, "Threshold 130"}, {SDLK_w, "Threshold 120"}, {SDLK_a, "Threshold: automatic"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        tap(c.key);
        passes(1);
        ASSERT_EQ(rules().getMode(), Mode::Menu);
        char shown[32];
        formatThreshold(shown, app->getDeskState().threshold);
        EXPECT_STREQ(shown, c.text);
        EXPECT_TRUE(scene()->hud().isThresholdNoticeVisible(clockMs(clockSeconds)));
        EXPECT_GT(menuNoticeInk(scene(), rules(), app->getDeskState()), 40) << "no notice drawn";
        const HudPlace place = scene()->hud().getThresholdPlace();
        EXPECT_GE(place.baselinePx, 0.7 * scene()->getHeight()) << "under the table";
        EXPECT_LE(place.baselinePx, 0.8 * scene()->getHeight()) << "above the last game's box";
        EXPECT_TRUE(hudTextInside(scene()->hud().getThresholdFont(), place,
                                  hudTextWidth(scene()->hud().getThresholdFont(), shown),
                                  scene()->getWidth() / 2, scene()->getHeight()))
            << "in the picture's left half";
        scene()->setWindow(app->getWindow());
    }
    // Gone two seconds after the last key, on the game's clock.
    clockSeconds += 2.01;
    passes(1);
    EXPECT_FALSE(scene()->hud().isThresholdNoticeVisible(clockMs(clockSeconds)));
    EXPECT_EQ(menuNoticeInk(scene(), rules(), app->getDeskState()), 0) << "still shown";
    scene()->setWindow(app->getWindow());
}

// The list an earlier run left, in place before the program starts.
void writeScores(const std::string& text) {
    std::filesystem::create_directories(std::filesystem::path(defaultScoresPath()).parent_path());
    std::ofstream(defaultScoresPath()) << text;
}

// After a restart the menu shows the list's last game and its best games.
class RestartedMenu : public testing::GameFixture {
  protected:
    void chooseOptions(Options& /*options*/) override {
        writeScores(R"([
            {"seconds": 30.0, "score": 9, "date": "2026-01-01 10:00", "speed": 1.0},
            {"seconds": 41.25, "score": 6, "date": "2026-01-01 10:05", "speed": 1.0}
        ])");
    }
};

TEST_F(RestartedMenu, ShowsTheListsLastGame) {
    passes(1);
    const MenuShown& shown = scene()->menu().getShown();
    EXPECT_EQ(shown.survived, "You survived 000041.250 seconds");
    EXPECT_EQ(shown.score, "Your last score was: 6 bumper hits");
    EXPECT_EQ(shown.bestRows, 2);
    EXPECT_EQ(shown.saveError, "");
}

// A game at --speed 0.5 ranks among the list's slow games only, and keeps
// its speed in the file; the games of other speeds stay there.
class SlowMenu : public testing::GameFixture {
  protected:
    void chooseOptions(Options& options) override {
        options.speed = 0.5;
        writeScores(R"([
            {"seconds": 30.0, "score": 9},
            {"seconds": 60.0, "score": 2, "speed": 0.5},
            {"seconds": 20.0, "score": 4, "speed": 2.0}
        ])");
    }
};

TEST_F(SlowMenu, RanksAndKeepsGamesAtItsSpeed) {
    passes(1);
    EXPECT_EQ(scene()->menu().getShown().bestRows, 1) << "the one game at 0.5";
    startGame();
    clockSeconds += 0.5;
    passes(1);
    for (int i = 0; i < 3; ++i) {
        tap(SDLK_r);
    }
    for (int i = 0; i < 200 && rules().getMode() == Mode::Game; ++i) {
        passes(1);
    }
    ASSERT_EQ(rules().getMode(), Mode::Menu);
    EXPECT_EQ(scene()->menu().getShown().bestRows, 2);
    std::ifstream in(defaultScoresPath());
    const nlohmann::json list = nlohmann::json::parse(in, nullptr, false);
    ASSERT_TRUE(list.is_array());
    ASSERT_EQ(list.size(), 4u);
    EXPECT_EQ(list.back()["speed"], 0.5);
    EXPECT_EQ(list.front()["speed"], 1.0) << "a game without a speed was at 1";
    EXPECT_EQ(list[2]["speed"], 2.0);
}

}  // namespace
}  // namespace quorvex
