#include "tracking/local_threshold.h"

#include <algorithm>
#include <cstdint>

namespace quorvex {

void localThreshold(const cv::Mat& grey, int window, int offset, LocalThresholdBuffers& buffers,
                    cv::Mat& binary) {
    CV_Assert(grey.type() == CV_8UC1 && window >= 3 && window % 2 == 1);
    const int rows = grey.rows, cols = grey.cols, half = window / 2;
    buffers.rowSums.create(rows, cols, CV_32SC1);
    buffers.columnSums.resize(static_cast<size_t>(cols));
    binary.create(rows, cols, CV_8UC1);
    if (rows == 0 || cols == 0) {
        return;
    }
    // Running sums along each row, the edge pixels repeated past the ends.
    for (int r = 0; r < rows; ++r) {
        const uint8_t* g = grey.ptr<uint8_t>(r);
        int32_t* out = buffers.rowSums.ptr<int32_t>(r);
        int32_t sum = 0;
        for (int k = -half; k <= half; ++k) {
            sum += g[std::clamp(k, 0, cols - 1)];
        }
        // Where the window's ends stay inside the row the update needs no
        // clamping: that middle stretch is most of a picture.
        const int middleStart = std::min(half, cols);
        const int middleEnd = std::max(middleStart, cols - half - 1);
        int c = 0;
        for (; c < middleStart; ++c) {
            out[c] = sum;
            sum += g[std::min(c + half + 1, cols - 1)] - g[std::max(c - half, 0)];
        }
        for (; c < middleEnd; ++c) {
            out[c] = sum;
            sum += g[c + half + 1] - g[c - half];
        }
        for (; c < cols; ++c) {
            out[c] = sum;
            sum += g[std::min(c + half + 1, cols - 1)] - g[std::max(c - half, 0)];
        }
    }
    // Running sums down the columns; light where grey x area > sum - offset x area.
    const int32_t area = window * window;
    const int32_t offsetArea = offset * area;
    int32_t* columns = buffers.columnSums.data();
    std::fill(columns, columns + cols, 0);
    for (int k = -half; k <= half; ++k) {
        const int32_t* src = buffers.rowSums.ptr<int32_t>(std::clamp(k, 0, rows - 1));
        for (int c = 0; c < cols; ++c) {
            columns[c] += src[c];
        }
    }
    for (int r = 0; r < rows; ++r) {
        const uint8_t* g = grey.ptr<uint8_t>(r);
        uint8_t* out = binary.ptr<uint8_t>(r);
        for (int c = 0; c < cols; ++c) {
            out[c] = g[c] * area + offsetArea > columns[c] ? 255 : 0;
        }
        const int32_t* enter = buffers.rowSums.ptr<int32_t>(std::min(r + half + 1, rows - 1));
        const int32_t* leave = buffers.rowSums.ptr<int32_t>(std::max(r - half, 0));
        for (int c = 0; c < cols; ++c) {
            columns[c] += enter[c] - leave[c];
        }
    }
}

}  // namespace quorvex
