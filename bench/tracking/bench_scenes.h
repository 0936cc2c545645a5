// Rendered desk frames for the tracking benchmark: clutter (dark rectangles,
// outlines, text, noise textures) under one to six game markers at known
// poses, stored bottom row first like the program's frames.
#pragma once

#include <opencv2/core.hpp>
#include <vector>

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

// The six game codes and their edge lengths (metres).
extern const int kGameCodes[6];
float gameEdge(int code);

// `count` frames; frame i holds 1 + i mod 6 markers (fewer only when they
// would not fit without overlapping). The same seed gives the same frames.
std::vector<BenchFrame> makeBenchFrames(int count, uint64_t seed);

}  // namespace bench
}  // namespace quorvex
