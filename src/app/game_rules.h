// The game's rules: whether a game is on (the mode), balls left, the game
// clock, the score, pause, game over with its blinking picture and the return
// to the menu after it, and the result the menu shows. The application owns the one
// GameRules and drives it; whoever must follow the mode (the scene, the
// music, the window's caption) is told by it; the HUD and the menu only draw
// what it holds.
#pragma once

#include <functional>
#include <vector>

namespace quorvex {

// Balls left when a game starts: the ball in play is not counted, so a game
// lasts three balls.
constexpr int kBallsAtGameStart = 2;

// Window caption "GUI" for Menu, "Game" for Game.
enum class Mode { Menu, Game };

class GameRules {
  public:
    // Told the new mode each time a game starts or ends, in the order the
    // followers were added.
    using ModeFollower = std::function<void(Mode)>;
    // Told a finished game's result once, at game over: seconds survived and
    // bumper hits; answers whether it is a new record.
    using ResultKeeper = std::function<bool(double seconds, int score)>;

    // The game-over picture is raised to this opacity each time it has faded
    // out, and fades by kGameOverFadeStep in every drawn frame.
    static constexpr float kGameOverRaisedAlpha = 0.8f;
    static constexpr float kGameOverFadeStep = 0.05f;
    // After this many complete fades of the game-over picture the game ends.
    static constexpr int kGameOverBlinks = 2;

    void addModeFollower(ModeFollower follower) { followers.push_back(std::move(follower)); }
    void setResultKeeper(ResultKeeper keeper) { resultKeeper = std::move(keeper); }

    // A new game: Game mode, all balls back, the clock from zero, the blink
    // count from zero, not paused; then the followers. bumperHitsSoFar is the
    // world's bumper-hit count now: the world goes on counting, the game's
    // score counts the hits from here.
    void startGame(int bumperHitsSoFar = 0);
    // Back in the menu: the result stays for the menu to show; then the
    // followers.
    void stopGame();
    // p: a game going on stops (the clock; the application stops the ball
    // and the flippers) or goes on. Nothing in the menu or after game over.
    void togglePause();
    bool isPaused() const { return paused; }
    Mode getMode() const { return mode; }
    // A lost ball, or the ball put back by hand. Counts on below zero: the
    // game is over once it is negative.
    void loseBall();
    // One drawn Game-mode frame with the world's bumper-hit count.
    // passSeconds: the game time this pass's physics steps played, as real
    // seconds at the game's speed (0 when the game did not run in it: the
    // table card out of view, or paused). The clock adds them until the game
    // is over, then the game-over picture blinks; after its last fade the
    // return to the menu is due. The first frame after game over hands the
    // result to the keeper.
    void advanceFrame(double passSeconds, int bumperHits);

    int getBallsLeft() const { return ballsLeft; }
    // What the HUD shows: a negative count reads 0.
    int getBallsShown() const { return ballsLeft < 0 ? 0 : ballsLeft; }
    bool isGameOver() const { return ballsLeft < 0; }
    // Seconds of the current or last game; it stops at game over.
    float getTimePassed() const { return timePassed; }
    // Bumper hits since this game started.
    int getScore() const { return score; }
    // The keeper called this game's result a new record.
    bool isNewRecord() const { return newRecord; }
    // The menu shows the last result once a game has measured some time.
    bool hasResult() const { return timePassed != 0.0f; }
    // Opacity of the game-over picture in the frame advanced last; 0 when it
    // is not drawn.
    float getGameOverAlpha() const { return gameOverShownAlpha; }
    // True from the frame of the last fade until stopGame: the application
    // goes back to the menu at the start of the next pass.
    bool isMenuReturnDue() const { return menuReturnDue; }

  private:
    void announce() const;

    Mode mode = Mode::Menu;
    std::vector<ModeFollower> followers;
    ResultKeeper resultKeeper;
    int ballsLeft = kBallsAtGameStart;
    double playedSeconds = 0.0;  // summed in double: a long game keeps its milliseconds
    float timePassed = 0.0f;
    int score = 0;
    int hitsAtStart = 0;  // the world's count when this game started
    bool paused = false;
    bool resultKept = false;
    bool newRecord = false;
    float gameOverAlpha = 0.0f;       // opacity for the next drawn frame
    float gameOverShownAlpha = 0.0f;  // opacity drawn in the frame advanced last
    int gameOverFades = 0;
    bool menuReturnDue = false;
};

}  // namespace quorvex
