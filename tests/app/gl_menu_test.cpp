// What the menu draws from the best games, read back from the window: the
// list's last game after a restart, the best games of the game's speed, and
// the line that says the list could not be saved.
#include <GL/gl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/game_rules.h"
#include "app/hud_text.h"
#include "app/menu_screen.h"
#include "app/score_board.h"
#include "gl_window.h"
#include "temp_folder.h"

namespace quorvex {
namespace {

namespace fs = std::filesystem;

constexpr int kWidth = testing::GlWindow::kWidth;
constexpr int kHeight = testing::GlWindow::kHeight;

struct Picture {
    std::vector<unsigned char> rgb;  // window pixels, bottom row first
    const unsigned char* at(int x, int y) const { return &rgb[3 * (y * kWidth + x)]; }
};

Picture readWindow() {
    glFinish();
    Picture picture;
    picture.rgb.resize(kWidth * kHeight * 3);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, kWidth, kHeight, GL_RGB, GL_UNSIGNED_BYTE, picture.rgb.data());
    return picture;
}

// Pixels for which `is` holds in rows top0..top1 (counted down from the
// top) and columns x0..x1.
template <typename Test>
int countIn(const Picture& picture, int x0, int top0, int x1, int top1, Test is) {
    int count = 0;
    for (int top = top0; top < top1; ++top) {
        for (int x = x0; x < x1; ++x) {
            count += is(picture.at(x, kHeight - 1 - top)) ? 1 : 0;
        }
    }
    return count;
}

bool isYellow(const unsigned char* p) {
    return p[0] > 200 && p[1] > 200 && p[2] < 80;
}

// The failed save's colour: orange.
bool isOrange(const unsigned char* p) {
    return p[0] > 200 && p[1] > 100 && p[1] < 180 && p[2] < 110;
}

class MenuDrawn : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_EQ(chdir(QUORVEX_SOURCE_DIR "/data"), 0);
        ::testing::internal::CaptureStdout();  // the loading message
        menu.loadPicture("../data/images/");
        ::testing::internal::GetCapturedStdout();
        fs::create_directories(fs::path(file).parent_path());
    }
    Picture draw(const GameRules& rules) {
        glClear(GL_COLOR_BUFFER_BIT);
        menu.draw(rules, kWidth, kHeight);
        return readWindow();
    }
    std::unique_ptr<ScoreBoard> boardOf(const std::string& list) {
        std::ofstream(file) << list;
        auto board = std::make_unique<ScoreBoard>(file, warnings);
        board->load();
        return board;
    }

    testing::GlWindow window;
    MenuScreen menu;
    testing::TempFolder folder;
    // Deep enough that a reason naming it does not fit on one line.
    const std::string file = folder.file(
        "a-data-folder-with-a-name-long-enough-to-need-shortening-in-the-menu/quorvex/"
        "scores.json");
    std::ostringstream warnings;
};

// After a restart the menu shows the list's last game in the last game's
// box, until a game of this run ends.
TEST_F(MenuDrawn, TheListsLastGameShowsAfterARestart) {
    GameRules rules;
    const int boxRows = 0.8 * kHeight;  // the two result lines, from the top
    menu.setScoreBoard(nullptr, 1.0);
    const int withoutList = countIn(draw(rules), 0, boxRows, kWidth / 2, kHeight, isYellow);
    EXPECT_EQ(menu.getShown().survived, "");

    const auto board = boardOf(R"([
        {"seconds": 30.0, "score": 9, "date": "2026-01-01 10:00"},
        {"seconds": 12.5, "score": 4, "date": "2026-01-01 10:01"}
    ])");
    menu.setScoreBoard(board.get(), 1.0);
    const int withList = countIn(draw(rules), 0, boxRows, kWidth / 2, kHeight, isYellow);
    EXPECT_EQ(menu.getShown().survived, "You survived 000012.500 seconds");
    EXPECT_EQ(menu.getShown().score, "Your last score was: 4 bumper hits");
    EXPECT_GT(withList, withoutList + 100) << "the lines are drawn";
    EXPECT_EQ(menu.getShown().bestRows, 2);

    // This run's game, once played, is the last game.
    rules.startGame();
    rules.advanceFrame(0.25, 0);
    rules.stopGame();
    draw(rules);
    EXPECT_EQ(menu.getShown().survived, "You survived 000000.250 seconds");
    EXPECT_EQ(menu.getShown().score, "Your last score was: 0 bumper hits");
}

// The best games listed are those of the game's speed, under a heading
// that says which when it is not 1.
TEST_F(MenuDrawn, TheBestGamesAreThoseOfTheGamesSpeed) {
    const auto board = boardOf(R"([
        {"seconds": 30.0, "score": 9, "speed": 1.0},
        {"seconds": 20.0, "score": 7, "speed": 0.5},
        {"seconds": 25.0, "score": 8},
        {"seconds": 22.0, "score": 5, "speed": 0.5},
        {"seconds": 21.0, "score": 5, "speed": 0.5}
    ])");
    GameRules rules;
    const struct {
        double speed;
        int rows;
    } cases[] = {{1.0, 2}, {0.5, 3}, {2.0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.speed);
        menu.setScoreBoard(board.get(), c.speed);
        draw(rules);
        EXPECT_EQ(menu.getShown().bestRows, c.rows);
    }
}

// A save that failed is said in one line along the picture's bottom, in
// orange, shortened to the picture's width; nothing is drawn there when the
// list was saved.
TEST_F(MenuDrawn, AFailedSaveIsSaidAtTheBottom) {
    GameRules rules;
    const auto saved = boardOf("[]");
    saved->add({3.0, 2, "2026-01-01 10:00"});
    ASSERT_EQ(saved->lastSaveError(), "");
    menu.setScoreBoard(saved.get(), 1.0);
    const int bottomRows = kHeight - 14;
    const Picture withoutLine = draw(rules);
    EXPECT_EQ(countIn(withoutLine, 0, bottomRows, kWidth, kHeight, isOrange), 0);
    EXPECT_EQ(menu.getShown().saveError, "");

    // A folder took the list's place: this run's games are not saved.
    fs::remove(file);
    fs::create_directory(file);
    ScoreBoard board(file, warnings);
    board.load();
    board.add({3.0, 2, "2026-01-01 10:00"});
    ASSERT_NE(board.lastSaveError(), "");
    menu.setScoreBoard(&board, 1.0);
    const Picture withLine = draw(rules);
    const int orange = countIn(withLine, 0, bottomRows, kWidth, kHeight, isOrange);
    const std::string line = menu.getShown().saveError;
    EXPECT_EQ(line.rfind(MenuScreen::kSaveFailedText, 0), 0u) << line;
    EXPECT_NE(line.find("..."), std::string::npos) << "the path makes it too long: " << line;
    EXPECT_NE(line.find("not a regular file"), std::string::npos) << "the end is kept: " << line;
    EXPECT_LE(hudTextWidth(HudFont::Helvetica10, line.c_str()), kWidth - 8);
    EXPECT_GT(orange, 100) << "the line is drawn";
    // The same last game and best games above it, untouched by the line.
    EXPECT_EQ(withLine.rgb.size(), withoutLine.rgb.size());
    EXPECT_TRUE(std::equal(withLine.rgb.begin() + 3 * kWidth * 14, withLine.rgb.end(),
                           withoutLine.rgb.begin() + 3 * kWidth * 14))
        << "only the bottom 14 rows change";
}

}  // namespace
}  // namespace quorvex
