// Short desk videos for the tracking benchmark, to be tracked frame after
// frame on one tracker as the game does: the six cards laid out for play on a
// cluttered desk, the camera drifting 45 to 60 cm away with short shakes, and
// in each kind one thing that makes the table card hard to see:
//   - a player's hand (desk_hand) that comes in from the player's side,
//     presses a button card, reaches over the table card and leaves; the
//     share of the table card's black square under it peaks at 0 to 25 % or
//     25 to 50 %,
//   - motion blur of 5 to 20 px along the camera's move,
//   - the table card taken off the desk for a second and laid back.
// Every frame carries its truth. The same seed gives the same frames.
#pragma once

#include <vector>

#include "bench_scenes.h"

namespace quorvex {
namespace bench {

enum class SequenceKind { HandQuarter, HandHalf, MotionBlur, TableAway };

// "hand <25%", "hand 25-50%", "blur", "away".
const char* sequenceKindName(SequenceKind kind);

struct SequenceFrame {
    // The picture; `markers` holds the cards on the desk whose whole sheet is
    // in the picture, covered or not.
    BenchFrame frame;
    bool tableOnDesk = true;
    // Share of the table card's black square under the hand (0 to 1).
    double tableCovered = 0.0;
    // Share of each button card's black square under the hand (left, right).
    double buttonCovered[2] = {0.0, 0.0};
    // Frames since the table card left the desk (0 while it is on it).
    int framesSinceTableLeft = 0;
};

using Sequence = std::vector<SequenceFrame>;

// `count` sequences of `length` frames (at 30 per second) of one kind.
std::vector<Sequence> makeSequences(SequenceKind kind, int count, int length, uint64_t seed);

}  // namespace bench
}  // namespace quorvex
