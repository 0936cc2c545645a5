// Binarisation against the local brightness: a pixel is light (255) when it
// is brighter than the mean of the square window around it less an offset,
// dark (0) otherwise. Near the picture's edges the window repeats the edge
// pixels. The work buffers are the caller's and are reused from frame to
// frame: after the first frame of a size nothing is allocated.
#pragma once

#include <opencv2/core.hpp>
#include <vector>

namespace quorvex {

struct LocalThresholdBuffers {
    cv::Mat rowSums;                  // CV_32SC1: sums along each row's window
    std::vector<int32_t> columnSums;  // the window's sum for each column of the current row
};

// `grey` CV_8UC1; `window` odd, at least 3 (px); `offset` in grey levels.
// Writes `binary` (CV_8UC1, the size of grey).
void localThreshold(const cv::Mat& grey, int window, int offset, LocalThresholdBuffers& buffers,
                    cv::Mat& binary);

}  // namespace quorvex
