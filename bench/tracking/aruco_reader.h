// OpenCV's ArUco detector set up for the six game markers: the printed layout
// is the same (one black border cell, 4 x 4 code cells), with ArUco's bit 1
// for a white cell where our code has 1 for a black one. ArUco expects
// pictures stored top row first, so frames are flipped before it sees them.
#pragma once

#include <opencv2/aruco.hpp>
#include <vector>

#include "bench_scenes.h"

namespace quorvex {
namespace bench {

struct Found {
    int code;
    cv::Point2f corners[4];  // model corners 0..3, stored-frame pixels
};

class ArucoReader {
  public:
    explicit ArucoReader(bool subPixel);
    // `upright`: the stored frame flipped to top row first.
    void detect(const cv::Mat& upright);
    // The detections in our corner order and stored-frame coordinates.
    std::vector<Found> results(int frameHeight) const;

  private:
    cv::Ptr<cv::aruco::Dictionary> dictionary;
    cv::Ptr<cv::aruco::DetectorParameters> parameters;
    std::vector<std::vector<cv::Point2f>> corners;
    std::vector<std::vector<cv::Point2f>> rejected;
    std::vector<int> ids;
};

}  // namespace bench
}  // namespace quorvex
