// Rendered desk frames for the tracking benchmark: a procedural desk (wood
// grain, paper texture) with clutter (dark rectangles, outlines, text, cables,
// noise patches) under one to six game markers at known poses, stored bottom
// row first like the program's frames. No photographs: every background is
// made here.
#pragma once

#include <array>
#include <opencv2/core.hpp>
#include <vector>

#include "cards/game_cards.h"
#include "pose/pose_types.h"
#include "sources/desk_light.h"

namespace quorvex {
namespace bench {

struct MarkerTruth {
    int code = 0;
    cv::Point2f corners[4];  // model corners 0..3, stored-frame pixels
};

struct BenchFrame {
    cv::Mat stored;  // 640 x 480 BGR, bottom row first
    std::vector<MarkerTruth> markers;
};

// The six game codes in the order of the cards' table, and a game card's
// edge length (metres).
constexpr std::array<int, kGameCardCount> gameCodes() {
    std::array<int, kGameCardCount> codes{};
    for (int i = 0; i < kGameCardCount; ++i) {
        codes[i] = kGameCards[i].code;
    }
    return codes;
}
inline constexpr std::array<int, kGameCardCount> kGameCodes = gameCodes();
float gameEdge(int code);

// `count` frames; frame i holds 1 + i mod 6 markers (fewer only when they
// would not fit without overlapping), at 0.3 to 0.8 m, in the given room
// light. The same seed gives the same frames.
std::vector<BenchFrame> makeBenchFrames(int count, uint64_t seed,
                                        DeskLight light = DeskLight::Normal);

// The six cards laid out for play, the desk seen from 45 to 65 cm at a slant
// (the 5 cm cards 25 to 40 px across), one random view per frame.
std::vector<BenchFrame> makeFarFrames(int count, uint64_t seed);

// Cluttered desks without any marker, the lights taken in turn.
std::vector<BenchFrame> makeEmptyFrames(int count, uint64_t seed);

// The pieces the scene makers share with the desk videos of bench_sequences.

// The camera over the cards laid out for play: `distance` metres from the
// middle of the layout, tilted from vertical, the desk turned about its
// normal and the picture rolled; the aim point shifted in the picture (m).
struct DeskView {
    float distance, tilt, yaw, roll, shiftX, shiftY;
};
// The table card's pose (camera frame) seen from `view`.
MarkerPose deskTablePose(const DeskView& view);
// A procedural desk with clutter over the whole picture.
void drawClutteredDesk(cv::Mat& frame, cv::RNG& rng);
// Draws the six cards laid out for play (the table card only `withTable`);
// the cards whose whole sheet is in the picture become truth. Returns the
// table card's pose.
MarkerPose drawLayout(BenchFrame& f, const DeskView& view, bool withTable = true);
// Room light, then the camera's slight blur and sensor noise.
void finishFrame(cv::Mat& frame, DeskLight light, double seconds, cv::RNG& rng);

// A desk video: the cards laid out for play, the camera drifting slowly
// between 42 and 62 cm and 25 to 50 degrees from vertical; frame k is
// k / 30 s into it. Only the cards wholly in the picture are in `markers`.
std::vector<BenchFrame> makeDeskVideo(int count, uint64_t seed);

}  // namespace bench
}  // namespace quorvex
