#include "app/game_rules.h"

namespace quorvex {

void GameRules::announce() const {
    for (const ModeFollower& follow : followers) {
        follow(mode);
    }
}

void GameRules::startGame(int bumperHitsSoFar) {
    mode = Mode::Game;
    hitsAtStart = bumperHitsSoFar;
    score = 0;
    paused = false;
    resultKept = false;
    newRecord = false;
    ballsLeft = kBallsAtGameStart;
    playedSeconds = 0.0;
    timePassed = 0.0f;
    gameOverFades = 0;
    gameOverShownAlpha = 0.0f;
    menuReturnDue = false;
    announce();
}

void GameRules::stopGame() {
    mode = Mode::Menu;
    paused = false;
    menuReturnDue = false;
    announce();
}

void GameRules::togglePause() {
    paused = mode == Mode::Game && !isGameOver() && !paused;
}

void GameRules::loseBall() {
    --ballsLeft;
}

void GameRules::advanceFrame(double passSeconds, int bumperHits) {
    if (ballsLeft >= 0) {
        if (passSeconds > 0.0 && !paused) {
            playedSeconds += passSeconds;
        }
        timePassed = static_cast<float>(playedSeconds);
    } else if (gameOverAlpha == 0.0f) {
        gameOverAlpha = kGameOverRaisedAlpha;
    }
    // The score stops with the clock: the result kept at game over is the
    // one the game-over picture and the menu show.
    if (!resultKept) {
        score = bumperHits - hitsAtStart;
    }
    gameOverShownAlpha = 0.0f;
    if (ballsLeft < 0) {
        paused = false;
        if (!resultKept) {
            resultKept = true;
            newRecord = resultKeeper && resultKeeper(playedSeconds, score);
        }
        // Drawn at its opacity, then faded; a fade that runs out counts as
        // one blink. Single precision, step by step: the frame in which the
        // game ends depends on it.
        if (gameOverAlpha > 0.0f) {
            gameOverShownAlpha = gameOverAlpha;
            gameOverAlpha = gameOverAlpha - kGameOverFadeStep;
            if (gameOverAlpha < 0.0f) {
                gameOverAlpha = 0.0f;
                ++gameOverFades;
            }
        }
        if (gameOverFades > kGameOverBlinks) {
            menuReturnDue = true;
        }
    }
}

}  // namespace quorvex
