// The tracker's stages, each a function of its inputs: the grey picture, a
// candidate or a quad, the tunables, and work buffers the caller keeps from
// frame to frame so that nothing is allocated per frame once sizes settle.
// MarkerTracker::processFrame runs them in order; tests hand pictures to them
// directly.
//
// Pixel coordinates are those of the stored frame (bottom row first): x the
// column, y the row in storage order, pixel centres on whole numbers. Grid
// coordinates of a marker: x the column and y the row of its 6 x 6 cells,
// cell centres on whole numbers 0..5, so the black square's outer corners are
// at -0.5 and 5.5; grid corners (-0.5, -0.5), (-0.5, 5.5), (5.5, 5.5),
// (5.5, -0.5) are quad corners 0..3.
#pragma once

#include <memory>
#include <opencv2/core.hpp>
#include <vector>

#include "pose/lens_model.h"
#include "pose/pose_types.h"
#include "tracking/local_threshold.h"
#include "tracking/tracker_params.h"

struct CvMemStorage;

namespace quorvex {

// The black square's outer corners in grid coordinates, as quad corners 0..3.
inline const cv::Point2f kGridCorners[4] = {
    {-0.5f, -0.5f}, {-0.5f, 5.5f}, {5.5f, 5.5f}, {5.5f, -0.5f}};

// --- 1. Grey ---
// 8-bit grey of `frame` (BGR, BGRA or grey; other depths brought to 8 bits
// through `wide`). False for an empty or unusable frame.
bool toGrey(const cv::Mat& frame, cv::Mat& wide, cv::Mat& grey);

// --- 2. Binarise ---
enum class ThresholdMode {
    Automatic,  // against the mean brightness around each pixel: follows the room's light
    Manual,     // one fixed grey level for the whole picture, moved by the keys
};
// Dark pixels 0, light 255. Manual: light above `level`.
void binarise(const cv::Mat& grey, ThresholdMode mode, int level, const TrackerParams& params,
              LocalThresholdBuffers& buffers, cv::Mat& binary);

// --- 3. Candidates ---
// A dark, clearly four-sided region enclosed by lighter pixels: the outline
// of a marker's black square, or something that looks like one.
struct Candidate {
    cv::Point2f vertices[4];  // in the order the contour search gives a hole contour
    double perimeter = 0.0;   // of the polygon's contour (px)
    bool coarse = false;      // from a coarser tolerance or the hull: refine twice
};
// Frees OpenCV's C memory storage (it takes the pointer's address).
struct MemStorageRelease {
    void operator()(CvMemStorage* storage) const;
};

// Work buffers of the contour search; the memory storage is emptied, not
// freed, per frame. Moved, never copied.
class CandidateBuffers {
  public:
    CandidateBuffers();

    std::unique_ptr<CvMemStorage, MemStorageRelease> storage;
    std::vector<cv::Point> contour;
    std::vector<cv::Point> polygon;
    std::vector<cv::Point> hull;
};
// The candidates of `binary` in the order the contour search lists them.
// Works in place on `binary` (its outermost pixels are cleared).
void findCandidates(cv::Mat& binary, const TrackerParams& params, CandidateBuffers& buffers,
                    std::vector<Candidate>& candidates);

// --- 4. Corners ---
// Samples across an edge for a quadrilateral of the given perimeter (px):
// perimeter / 15 truncated, made odd, at least 5; 0 when no frame could hold
// such a quadrilateral (more than maxLength samples).
int stripeLength(double perimeter, int maxLength);
// Position of the steepest fall among `count` responses (the most negative,
// the earlier on ties but index 1 before 0), refined by the parabola through
// it and its neighbours. At either end of the stripe the whole index is used.
// False when the minimum lies in a flat run.
bool stripePeak(const int* responses, int count, float& position, int& peak);
// Meeting point of two lines (vx, vy, x0, y0); false when parallel or not finite.
bool intersectLines(const cv::Vec4f& first, const cv::Vec4f& second, cv::Point2f& out);

struct StripeBuffers {
    std::vector<unsigned char> samples;
    std::vector<int> responses;
};
// Sub-pixel corners of the quadrilateral `vertices` (perimeter px): stripes
// across each side find the outer edge of the black border, a line is fitted
// through the edge points of each side, and neighbouring lines meet at the
// corners. Corner k lies where sides k and k + 1 meet. False rejects the
// candidate (weak or flat edges, parallel sides).
bool refineCorners(const cv::Mat& grey, const cv::Point2f vertices[4], double perimeter,
                   const TrackerParams& params, StripeBuffers& buffers, cv::Point2f corners[4]);
// The same started from corners it gave before (`refined`, in its order), so
// that the stripes are laid along the card's sides rather than along a coarse
// polygon's; `corners` come in the same order.
bool refineAgain(const cv::Mat& grey, const cv::Point2f refined[4], const TrackerParams& params,
                 StripeBuffers& buffers, cv::Point2f corners[4]);

// --- 5. Code ---
// How the level between a marker's dark and light cells is placed.
enum class CodeLevels {
    // One level for the whole marker: midway between the median of the ring's
    // samples and the median of the margin's. Robust to a few stray samples.
    Flat,
    // A level per cell: midway between two planes (grey against grid column
    // and row) fitted to the ring's samples and to the margin's. Follows light
    // that changes across the card, such as the soft edge of a shadow lying
    // over half of it. Both planes must stay minCodeContrast apart at every
    // cell, and every margin sample must read light against them.
    Sloped,
};
// Margin samples of a code reading: grid rows and columns -1 and 6.
constexpr int kMarginSamples = 28;
// The grey samples of one quad's cells and of the margin around them, with
// the grid places (column, row) of the margin samples that fell inside the picture.
struct GridSamples {
    int cells[36];
    int margin[kMarginSamples];
    int marginPlaces[kMarginSamples][2];
    int marginCount = 0;
};
// False when a cell or more than half the margin cannot be sampled (the
// pixel nearest to each cell centre, no interpolation).
bool sampleGrid(const cv::Mat& grey, const cv::Point2f corners[4], GridSamples& grid);
struct CodeReading {
    int code = -1;         // -1: no code (levels too close, a ring cell not dark)
    double clarity = 0.0;  // the code cell nearest to its level, as a share of the contrast
};
// Each cell is dark when its sample lies below the midpoint of the marker's
// own levels (see CodeLevels).
CodeReading classifyCells(const GridSamples& grid, CodeLevels levels, const TrackerParams& params);
// sampleGrid, then classifyCells; the code or -1.
int readCode(const cv::Mat& grey, const cv::Point2f corners[4], const TrackerParams& params,
             CodeLevels levels = CodeLevels::Flat);

// --- 6. Pose ---
// The pose of a marker of edge `size` (m) whose model corners 0..3 lie at
// `ordered` in a picture of `pictureSize`, for a camera of focal length
// `focalAt640Px` at a 640-wide picture. With a measured `lens` (any size of
// the picture's shape) the corners, found in the raw picture, are first
// undistorted into that pinhole. False when no finite pose results.
bool poseFromCorners(const cv::Point2f ordered[4], float size, cv::Size pictureSize,
                     float focalAt640Px, MarkerPose& pose, const LensModel* lens = nullptr);

// --- 7. One card per code, one card per place ---
// Of several finds of one code (their centres, in the order found), the one
// kept: the nearest to `lastCentre`, the card's centre in the last frame,
// the later on a tie; without a last place (null) the later find.
// -1 when there is none.
int chooseFind(const std::vector<cv::Point2f>& centres, const cv::Point2f* lastCentre);
// Whether two cards' corner quads overlap by more than a quarter of the
// smaller one's area: two cards cannot lie in one place. Cards laid side by
// side, or a corner over another's margin, do not.
bool quadsOverlap(const cv::Point2f a[4], const cv::Point2f b[4]);
// How many times larger quad b is in the picture than quad a: the square
// root of the ratio of their areas (1: the same size, 0.5: half as wide).
// Turning a card in its own plane or moving it across the picture keeps it;
// a card brought nearer, or seen more squarely, grows. 0 when a has no area,
// or either is not finite.
double quadSizeRatio(const cv::Point2f a[4], const cv::Point2f b[4]);

}  // namespace quorvex
