#include "app/game_rules.h"

namespace quorvex {

void GameRules::announce() const {
    for (const ModeFollower& follow : followers) {
        follow(mode);
    }
}

void GameRules::startGame() {
    mode = Mode::Game;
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
    menuReturnDue = false;
    announce();
}

void GameRules::loseBall() {
    --ballsLeft;
}

void GameRules::advanceFrame(double passSeconds, int bumperHits) {
    if (ballsLeft >= 0) {
        if (passSeconds > 0.0) {
            playedSeconds += passSeconds;
        }
        timePassed = static_cast<float>(playedSeconds);
    } else if (gameOverAlpha == 0.0f) {
        gameOverAlpha = kGameOverRaisedAlpha;
    }
    score = bumperHits;
    gameOverShownAlpha = 0.0f;
    if (ballsLeft < 0) {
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
