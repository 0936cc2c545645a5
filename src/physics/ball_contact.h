// What the ball met in one physics step, reported after the step: the app
// turns these into sounds and the score; physics plays and counts nothing.
#pragma once

namespace quorvex {

// The kinds of pieces in the world. A wall is one of the world's planes (the
// floor, the lid, the four sides and the two slants).
enum class PieceKind { Wall, Ball, Flipper, Bumper, SideBox };

// The ball and `partner` were a candidate pair of the collision pass: their
// bounding boxes overlapped in that step, whether or not the shapes touched.
// A ball resting against a bumper gives one such contact in every step.
struct BallContact {
    PieceKind partner = PieceKind::Wall;
};

inline bool operator==(const BallContact& a, const BallContact& b) {
    return a.partner == b.partner;
}

}  // namespace quorvex
