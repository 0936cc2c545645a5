// The marker tracker: finds the printed square markers in a frame, reads
// their codes, looks them up in the marker configuration and keeps the pose
// of every configured marker it found in its registry.
//
// Stages of one frame: grey image, binarisation (automatic: against the mean
// brightness around each pixel; manual: one fixed level), hole contours of
// dark regions, four-sided candidates, sub-pixel corners, the code read
// against the grey levels of the candidate's own ring and margin (one level
// for the card; when that gives no configured code, levels that follow the
// light across it), the configuration, the pose.
//
// Pixel coordinates are those of the stored frame (bottom row first): x the
// column, y the row in storage order, pixel centres on whole numbers.
#pragma once

#include <map>
#include <memory>
#include <opencv2/core.hpp>
#include <string>
#include <vector>

struct CvMemStorage;
struct CvSeq;

#include "pose/camera_model.h"
#include "pose/pose_types.h"
#include "tracking/local_threshold.h"
#include "tracking/marker_config.h"
#include "tracking/marker_registry.h"

namespace quorvex {

// One key of the marker configuration: every configured code is registered
// under each of its four quarter turns.
struct MarkerConfigEntry {
    int code = 0;       // the code as written in the configuration file
    float size = 0.0f;  // edge length of the black square (metres)
    int rotation = 0;   // 0..3: picture corner (i + rotation) mod 4 is model corner i
};

// How the grey image is binarised before the contour search.
enum class ThresholdMode {
    Automatic,  // against the mean brightness around each pixel: follows the room's light
    Manual,     // one fixed grey level for the whole picture, moved by the keys
};

// How readCode places the level between a marker's dark and light cells.
enum class CodeLevels {
    // One level for the whole marker: midway between the median of the ring's
    // samples and the median of the margin's. Robust to a few stray samples.
    Flat,
    // A level per cell: midway between two planes (grey against grid column
    // and row) fitted to the ring's samples and to the margin's. Follows light
    // that changes across the card, such as the soft edge of a shadow lying
    // over half of it, where white cells in the shadow are darker than the
    // one flat level. Both planes must stay kMinCodeContrast apart at every
    // cell, and every margin sample must read light against them.
    Sloped,
};

class MarkerTracker {
  public:
    // Grey levels of the binarisation threshold move by this much per key press.
    static constexpr int kThresholdStep = 10;
    // The fixed level that manual mode starts from when a key leaves automatic.
    static constexpr int kDefaultThreshold = 120;

    MarkerTracker();
    ~MarkerTracker();
    MarkerTracker(const MarkerTracker&) = delete;
    MarkerTracker& operator=(const MarkerTracker&) = delete;

    // Analyses `frame` (stored bottom row first; 8-bit BGR, BGRA or grey,
    // other depths brought to 8 bits) and rebuilds the registry of tracked
    // markers. An empty or unusable frame leaves the registry empty.
    void processFrame(const cv::Mat& frame);

    // The camera's focal length for a 640-pixel-wide picture (default 400 px);
    // poses of a frame of another width use it scaled to that width.
    void setFocalLength(float focalPxAt640) { focalAt640Px = focalPxAt640; }
    float getFocalLength() const { return focalAt640Px; }

    // Automatic is the default. raiseThreshold and lowerThreshold step the
    // fixed level (raise wraps modulo 256: 250 -> 4; lower stops at 0); from
    // automatic they first switch to manual at kDefaultThreshold, so the first
    // raise gives 130 and the first lower 110.
    void raiseThreshold();
    void lowerThreshold();
    // Manual mode at `level`; false (nothing changed) unless 0 <= level <= 255.
    bool setThreshold(int level);
    void setAutomaticThreshold() { mode = ThresholdMode::Automatic; }
    ThresholdMode getThresholdMode() const { return mode; }
    // The fixed level of manual mode (kept while automatic).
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
    // The same refinement started from corners it gave before (`refined`, in
    // its order), so that the stripes are laid along the card's sides rather
    // than along a coarse polygon's; `corners` come in the same order.
    bool refineAgain(const cv::Point2f refined[4], cv::Point2f corners[4]);

    // The code of the 6 x 6 grid whose outer corners (-0.5, -0.5), (-0.5, 5.5),
    // (5.5, 5.5), (5.5, -0.5) lie at corners[0..3] of the grey image. Each
    // cell is dark when its sample lies below the midpoint of this marker's
    // own levels, taken from the 20 border cells and the white margin one
    // cell outside them (see CodeLevels). Returns -1 when the two levels are
    // less than kMinCodeContrast apart, when a border cell is not dark, when a
    // cell could not be sampled or fewer than half the margin samples could.
    int readCode(const cv::Point2f corners[4], CodeLevels levels = CodeLevels::Flat) const;
    // Grey levels between a marker's ring and margin below which they cannot
    // be told apart from a flat patch with noise.
    static constexpr int kMinCodeContrast = 20;
    // Margin samples of a code reading: grid rows and columns -1 and 6.
    static constexpr int kMarginSamples = 28;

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

    // Registry of the frame processed last, keyed by configured code; the
    // shortcuts answer from it.
    const MarkerRegistry& registry() const { return tracked; }
    bool isTracked(int code) const { return tracked.isTracked(code); }
    bool getPose(int code, MarkerPose& pose) const { return tracked.getPose(code, pose); }
    bool getRelativePose(int a, int b, MarkerPose& pose) const {
        return tracked.getRelativePose(a, b, pose);
    }
    int trackedCount() const { return tracked.trackedCount(); }
    bool getCorners(int code, cv::Point2f out[4]) const { return tracked.getCorners(code, out); }
    std::vector<int> trackedCodes() const { return tracked.trackedCodes(); }
    const std::vector<TrackedMarker>& trackedMarkers() const { return tracked.trackedMarkers(); }

    // The grey image of the frame processed last (refineCorners and readCode
    // read it). Tests may fill it directly.
    cv::Mat& greyFrame() { return greyImage; }
    const cv::Mat& greyFrame() const { return greyImage; }

  private:
    bool toGrey(const cv::Mat& frame);
    void binarise();
    // False when the contour cannot be a marker's outline: too small, not a
    // clearly four-sided convex polygon.
    bool quadrilateral(CvSeq* contour);
    void examineCandidate();
    // The grey samples of one candidate's cells and of the margin around
    // them, with the grid places (column, row) of the margin samples that
    // fell inside the picture.
    struct GridSamples {
        int cells[36];
        int margin[kMarginSamples];
        int marginPlaces[kMarginSamples][2];
        int marginCount = 0;
    };
    // readCode's two stages: false when a cell or more than half the margin
    // cannot be sampled; the code read from the samples, or -1.
    bool sampleGrid(const cv::Point2f corners[4], GridSamples& grid) const;
    static int classifyCells(const GridSamples& grid, CodeLevels levels);
    // refineCorners from the four vertices `poly` whose closed perimeter is
    // `perimeter` pixels.
    bool refineFrom(const cv::Point2f poly[4], double perimeter, cv::Point2f corners[4]);
    // One stripe's responses (n - 2 values) from its three rows.
    void edgeResponses(const unsigned char* rows, int n, int* responses) const;
    void sampleStripe(cv::Point2f centre, cv::Point2f along, int n, unsigned char* rows) const;

    cv::Mat greyImage;    // 8-bit grey of the frame processed last
    cv::Mat binaryImage;  // binarised greyImage
    cv::Mat wideImage;    // 8-bit copy of frames of other depths
    ThresholdMode mode = ThresholdMode::Automatic;
    int threshold = kDefaultThreshold;  // manual mode's binarisation level
    MarkerRegistry tracked;             // markers of the frame processed last
    std::map<int, MarkerConfigEntry> markerConfig;
    float focalAt640Px = CameraModel::kDesignedFocalPx;

    // Work buffers, reused from frame to frame. The contour search writes its
    // contours into the memory storage, which is emptied (not freed) per
    // frame; only candidates that pass the size test are copied out.
    struct StorageRelease {
        void operator()(CvMemStorage* storage) const;
    };
    std::unique_ptr<CvMemStorage, StorageRelease> storage;
    LocalThresholdBuffers localBuffers;
    std::vector<cv::Point> contourPoints;
    std::vector<cv::Point> polygon;
    std::vector<cv::Point> hullPoints;
    bool polygonCoarsened = false;  // the candidate came from a coarser tolerance or the hull
    std::vector<unsigned char> stripeSamples;
    std::vector<int> stripeResponses;
};

}  // namespace quorvex
