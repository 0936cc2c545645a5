// The marker tracker: finds the printed square markers in the frame it is
// handed, reads their codes, looks them up in the marker
// configuration and keeps the pose of every configured marker it found.
//
// Pixel coordinates are those of the stored frame (bottom row first): x the
// column, y the row in storage order, pixel centres on whole numbers.
#pragma once

#include <map>
#include <opencv2/core.hpp>
#include <string>
#include <vector>

#include "pose/camera_model.h"
#include "pose/pose_types.h"
#include "tracking/marker_config.h"

namespace quorvex {

// One key of the marker configuration: every configured code is registered
// under each of its four quarter turns.
struct MarkerConfigEntry {
    int code = 0;       // the code as written in the configuration file
    float size = 0.0f;  // edge length of the black square (metres)
    int rotation = 0;   // 0..3: picture corner (i + rotation) mod 4 is model corner i
};

// A configured marker found in the frame processed last.
struct TrackedMarker {
    int code = 0;  // configured code
    MarkerPose pose;
    cv::Point2f corners[4];  // model corners 0..3, stored-frame pixels
};

class MarkerTracker {
  public:
    // Grey levels of the binarisation threshold move by this much per key press.
    static constexpr int kThresholdStep = 10;

    MarkerTracker();
    MarkerTracker(const MarkerTracker&) = delete;
    MarkerTracker& operator=(const MarkerTracker&) = delete;

    // Analyses `frame` (stored bottom row first; 8-bit BGR or grey, other
    // depths brought to 8 bits) and rebuilds the registry of tracked markers.
    // An empty frame detects nothing. The frame is not kept.
    void processFrame(const cv::Mat& frame);

    // The camera's focal length for a 640-pixel-wide picture (default 400 px);
    // poses of a frame of another width use it scaled to that width.
    void setFocalLength(float focalPxAt640) { focalAt640Px = focalPxAt640; }
    float getFocalLength() const { return focalAt640Px; }

    // Threshold keys: raise wraps modulo 256 (250 -> 4), lower stops at 0.
    void raiseThreshold();
    void lowerThreshold();
    int getThreshold() const { return threshold; }

    // Registers every card of a marker file under its four quarter turns,
    // in place of the cards registered before.
    void setMarkerConfig(const std::vector<MarkerFileEntry>& entries);
    // setMarkerConfig of the free readMarkerConfig (tracking/marker_config.h);
    // throws its MarkerConfigError, leaving the configuration as it was.
    void readMarkerConfig(const std::string& fileName);
    const std::map<int, MarkerConfigEntry>& getMarkerConfig() const { return markerConfig; }

    // The code turned by n quarter turns (n mod 4; a negative n turns nothing);
    // each turn moves inner cell (r, c) to (c, 3 - r) and keeps bits 0..15.
    static int rotateCode(int code, int n);

    // Sub-pixel corners of the candidate quadrilateral `polygon` (4 vertices in
    // the order the contour search gives a hole contour) from the tracker's
    // grey image. Corner k lies where the lines fitted to sides k and k + 1
    // meet. False rejects the candidate (weak or flat edges, parallel sides).
    bool refineCorners(const std::vector<cv::Point>& polygon, cv::Point2f corners[4]);

    // The code of the 6 x 6 grid whose outer corners (-0.5, -0.5), (-0.5, 5.5),
    // (5.5, 5.5), (5.5, -0.5) lie at corners[0..3] of the grey image. Returns
    // -1 unless all 20 border cells are dark and every cell could be sampled.
    int readCode(const cv::Point2f corners[4]) const;

    // Stages of the refinement, public so that they can be checked alone.
    // Samples across an edge for a quadrilateral of the given perimeter (px):
    // perimeter / 15 truncated, made odd, at least 5; 0 when no frame could
    // hold such a quadrilateral (more than maxLength samples).
    static int stripeLength(double perimeter, int maxLength);
    // Position of the steepest fall among `count` responses (the most negative,
    // the earlier on ties but index 1 before 0), refined by the parabola
    // through it and its neighbours. At either end of the stripe the whole
    // index is used. False when the minimum lies in a flat run.
    static bool stripePeak(const int* responses, int count, float& position, int& peak);
    // Meeting point of two lines (vx, vy, x0, y0); false when parallel or not
    // finite.
    static bool intersectLines(const cv::Vec4f& first, const cv::Vec4f& second, cv::Point2f& out);

    // Registry of the frame processed last, keyed by configured code.
    bool isTracked(int code) const;
    bool getPose(int code, MarkerPose& pose) const;
    // Pose of marker b in the frame of marker a; false (output untouched)
    // unless both are tracked.
    bool getRelativePose(int a, int b, MarkerPose& pose) const;
    int trackedCount() const { return static_cast<int>(tracked.size()); }
    // The four refined corners of a tracked marker, model corners 0..3
    // (printed top-left, bottom-left, bottom-right, top-right).
    bool getCorners(int code, cv::Point2f out[4]) const;
    std::vector<int> trackedCodes() const;
    const std::vector<TrackedMarker>& trackedMarkers() const { return tracked; }

    // The grey image of the frame processed last (refineCorners and readCode
    // read it). Tests may fill it directly.
    cv::Mat& greyFrame() { return greyImage; }
    const cv::Mat& greyFrame() const { return greyImage; }

  private:
    const TrackedMarker* find(int code) const;
    bool toGrey(const cv::Mat& frame);
    void examineCandidate(const std::vector<cv::Point>& contour);
    // One stripe's responses (n - 2 values) from its three rows.
    void edgeResponses(const unsigned char* rows, int n, int* responses) const;
    void sampleStripe(cv::Point2f centre, cv::Point2f along, int n, unsigned char* rows) const;

    cv::Mat greyImage;                   // 8-bit grey of the frame processed last
    cv::Mat binaryImage;                 // thresholded greyImage
    cv::Mat wideImage;                   // 8-bit copy of frames of other depths
    int minQuadArea = 500;               // smallest bounding-box area of a candidate (px^2)
    int minEdgeContrast = 200;           // smallest mean steepest fall of the edge stripes
    int threshold = 120;                 // binarisation level
    std::vector<TrackedMarker> tracked;  // registry, one entry per configured code
    std::map<int, MarkerConfigEntry> markerConfig;

    float focalAt640Px = CameraModel::kDesignedFocalPx;

    // Work buffers, reused from frame to frame.
    std::vector<std::vector<cv::Point>> contours;
    std::vector<cv::Vec4i> hierarchy;
    std::vector<cv::Point> polygon;
    std::vector<unsigned char> stripeSamples;
    std::vector<int> stripeResponses;
};

}  // namespace quorvex
