#include "tracking/card_follower.h"

#include <algorithm>
#include <cmath>
#include <opencv2/calib3d.hpp>
#include <opencv2/imgproc.hpp>
#include <opencv2/video/tracking.hpp>

#include "pose/pose_homography.h"
#include "tracking/card_face.h"
#include "tracking/tracker_stages.h"

namespace quorvex {
namespace {

// The printed face is drawn once per code at this many pixels a cell: fine
// enough that drawing it smaller where the card is seen blurs rather than
// aliases.
constexpr int kFacePxPerCell = 12;
// The picture around the expected place that points are searched in (px on
// every side of the card with its margin): a hand's jolt between two frames
// beyond what the other cards' motion predicts.
constexpr int kSearchMarginPx = 32;
// The drawn face is softened like a camera's picture of a printed edge (px).
constexpr double kTemplateBlurSigmaPx = 0.8;
// Lucas-Kanade stops after this many iterations or below this step (px).
constexpr int kFlowIterations = 20;
constexpr double kFlowEpsilonPx = 0.03;
// Below this smallest eigenvalue of a window's gradient matrix (OpenCV's
// scaling) a point has no texture to follow.
constexpr double kFlowMinEigen = 1e-4;
// The homography from matched points needs at least this many that agree.
constexpr int kMinAgreeingPoints = 4;
// The light and dark levels are quartiles of the margin's and the ring's
// samples, not medians: a hand over up to half of either leaves them to the card.
constexpr double kLevelQuantile = 0.25;

// Edge alignment: places per cell side, the search along the normal in
// passes (px, each pass from the homography of the one before), and the
// distance within which a found edge supports the final fit (px). The first
// search stays within about a cell, so that it cannot reach the next edge of
// the same direction two cells on.
constexpr int kEdgePlacesPerCell = 3;
constexpr float kEdgeSearchPx[] = {6.0f, 3.0f, 2.0f, 1.5f};
constexpr float kEdgeSearchPerCell = 0.8f;
constexpr double kEdgeSupportPx = 1.0;
// A found edge must step by at least this share of the card's contrast over
// two pixels: printed edges blurred by focus do, texture and skin do not. An
// edge smeared by motion must rise by this share over five pixels about the
// card's mid grey.
constexpr double kEdgeStepShare = 0.3;
constexpr double kRampRiseShare = 0.2;

// A side of the black square counts as cut short when, of its four inner ring
// cells that read dark with paper inside them, at least two and at least
// three quarters have no paper beyond them: a fingertip on the margin covers
// one or two of four.
constexpr int kMinCutCells = 2;
constexpr double kCutShare = 0.75;

cv::Point2f apply(const cv::Matx33d& h, cv::Point2f p) {
    const double w = h(2, 0) * p.x + h(2, 1) * p.y + h(2, 2);
    return cv::Point2f(static_cast<float>((h(0, 0) * p.x + h(0, 1) * p.y + h(0, 2)) / w),
                       static_cast<float>((h(1, 0) * p.x + h(1, 1) * p.y + h(1, 2)) / w));
}

bool finite(cv::Point2f p) {
    return std::isfinite(p.x) && std::isfinite(p.y);
}

double quantile(std::vector<int>& values, double q) {
    const size_t k = static_cast<size_t>(q * static_cast<double>(values.size() - 1) + 0.5);
    std::nth_element(values.begin(), values.begin() + static_cast<long>(k), values.end());
    return values[k];
}

// Bilinear grey value; false outside the picture.
bool greyAt(const cv::Mat& grey, cv::Point2f p, float& value) {
    if (!(p.x >= 0.0f && p.y >= 0.0f && p.x < grey.cols - 1 && p.y < grey.rows - 1)) {
        return false;
    }
    const int x = static_cast<int>(p.x), y = static_cast<int>(p.y);
    const float fx = p.x - x, fy = p.y - y;
    const unsigned char* r0 = grey.ptr<unsigned char>(y) + x;
    const unsigned char* r1 = grey.ptr<unsigned char>(y + 1) + x;
    const float top = r0[0] + (r0[1] - r0[0]) * fx;
    const float bottom = r1[0] + (r1[1] - r1[0]) * fx;
    value = top + (bottom - top) * fy;
    return true;
}

// The dark and light levels of the card under h: a low quantile of the ring's
// samples and a high one of the margin's. False when they cannot be told apart.
bool cardLevels(const cv::Mat& grey, const cv::Matx33d& h, int minContrast, double& dark,
                double& light) {
    std::vector<int> ring, margin;
    for (int row = -1; row <= 6; ++row) {
        for (int column = -1; column <= 6; ++column) {
            const bool outer = row == -1 || row == 6 || column == -1 || column == 6;
            const bool onRing = !outer && (row == 0 || row == 5 || column == 0 || column == 5);
            float value = 0.0f;
            if ((outer || onRing) && greyAt(grey, apply(h, cv::Point2f(column, row)), value)) {
                (outer ? margin : ring).push_back(static_cast<int>(value + 0.5f));
            }
        }
    }
    if (ring.size() < 10 || margin.size() < 14) {
        return false;
    }
    dark = quantile(ring, kLevelQuantile);
    light = quantile(margin, 1.0 - kLevelQuantile);
    return light - dark >= minContrast;
}

// The homography from the grid to the picture that points of the face,
// matched from the face drawn at `h` into the picture, agree on. False when
// too few points match.
bool matchPoints(const cv::Mat& grey, int code, const cv::Matx33d& h, double dark, double light,
                 const TrackerParams& params, FollowBuffers& b, cv::Matx33d& matched) {
    const float end = kFaceOriginCells + kFaceCells;
    std::vector<cv::Point2f> outline = {apply(h, {kFaceOriginCells, kFaceOriginCells}),
                                        apply(h, {kFaceOriginCells, end}), apply(h, {end, end}),
                                        apply(h, {end, kFaceOriginCells})};
    const cv::Rect box = cv::boundingRect(outline);
    const cv::Rect roi = (box + cv::Size(2 * kSearchMarginPx, 2 * kSearchMarginPx) -
                          cv::Point(kSearchMarginPx, kSearchMarginPx)) &
                         cv::Rect(0, 0, grey.cols, grey.rows);
    if (roi.width < params.followWindowPx || roi.height < params.followWindowPx) {
        return false;
    }
    // The face drawn where the card is expected, in the region's pixels, with
    // the card's grey levels.
    if (b.faceCode != code) {
        drawFace(code, kFacePxPerCell, b.face);
        b.faceCode = code;
    }
    const double s = 1.0 / kFacePxPerCell;
    const double o = kFaceOriginCells + 0.5 * s;
    const cv::Matx33d faceToGrid(s, 0.0, o, 0.0, s, o, 0.0, 0.0, 1.0);
    const cv::Matx33d toRoi(1.0, 0.0, -roi.x, 0.0, 1.0, -roi.y, 0.0, 0.0, 1.0);
    const cv::Matx33d gridToRoi = toRoi * h;
    cv::warpPerspective(b.face, b.templ, cv::Mat(gridToRoi * faceToGrid), roi.size(),
                        cv::INTER_LINEAR, cv::BORDER_CONSTANT, cv::Scalar(255));
    b.templ.convertTo(b.templ, CV_8U, (light - dark) / 255.0, dark);
    cv::GaussianBlur(b.templ, b.templ, cv::Size(3, 3), kTemplateBlurSigmaPx);

    b.gridPoints.clear();
    b.templPoints.clear();
    const float inset = 0.5f * params.followWindowPx;
    for (const cv::Point2f& g : faceFeatures(code)) {
        const cv::Point2f t = apply(gridToRoi, g);
        if (t.x >= inset && t.y >= inset && t.x < roi.width - inset && t.y < roi.height - inset) {
            b.gridPoints.push_back(g);
            b.templPoints.push_back(t);
        }
    }
    if (static_cast<int>(b.templPoints.size()) < kMinAgreeingPoints) {
        return false;
    }
    const cv::Mat frameRoi = grey(roi);
    const cv::Size window(params.followWindowPx, params.followWindowPx);
    const cv::TermCriteria stop(cv::TermCriteria::COUNT | cv::TermCriteria::EPS, kFlowIterations,
                                kFlowEpsilonPx);
    cv::calcOpticalFlowPyrLK(b.templ, frameRoi, b.templPoints, b.framePoints, b.status, b.errors,
                             window, params.followPyramidLevels, stop, 0, kFlowMinEigen);
    cv::calcOpticalFlowPyrLK(frameRoi, b.templ, b.framePoints, b.backPoints, b.backStatus, b.errors,
                             window, params.followPyramidLevels, stop, 0, kFlowMinEigen);
    std::vector<cv::Point2f> gridMatched, frameMatched;
    for (size_t k = 0; k < b.templPoints.size(); ++k) {
        const cv::Point2f back = b.backPoints[k] - b.templPoints[k];
        if (b.status[k] != 0 && b.backStatus[k] != 0 &&
            std::hypot(back.x, back.y) <= params.followForwardBackwardPx) {
            gridMatched.push_back(b.gridPoints[k]);
            frameMatched.push_back(b.framePoints[k] + cv::Point2f(roi.tl()));
        }
    }
    if (static_cast<int>(gridMatched.size()) < kMinAgreeingPoints) {
        return false;
    }
    std::vector<unsigned char> inlier;
    const cv::Mat fitted =
        cv::findHomography(gridMatched, frameMatched, cv::RANSAC, params.followRansacPx, inlier);
    if (fitted.empty() || std::count(inlier.begin(), inlier.end(), static_cast<unsigned char>(1)) <
                              kMinAgreeingPoints) {
        return false;
    }
    matched = cv::Matx33d(fitted);
    return true;
}

// Where the picture's grey value steps from dark to light along `normal`
// (unit, image) within `range` px of `at`: the signed distance from `at`.
// A sharp edge is where the value rises most steeply (over two pixels, at
// least minStep); an edge smeared by motion into a long ramp has no steep
// place, and is where the ramp crosses `level` (the card's mid grey), which
// is the edge's place under a blur that is even about the frame's moment.
// Three parallel lines a pixel apart are averaged.
bool findEdge(const cv::Mat& grey, cv::Point2f at, cv::Point2f normal, float range, double level,
              double minStep, double minRampRise, float& offset) {
    constexpr int kMaxHalf = 12;
    const int n = static_cast<int>(std::ceil(range)) + 2;
    if (n > kMaxHalf) {
        return false;
    }
    const cv::Point2f along(-normal.y, normal.x);
    float profile[2 * kMaxHalf + 1];
    for (int t = -n; t <= n; ++t) {
        float sum = 0.0f;
        for (int s = -1; s <= 1; ++s) {
            float v = 0.0f;
            if (!greyAt(grey, at + static_cast<float>(t) * normal + static_cast<float>(s) * along,
                        v)) {
                return false;
            }
            sum += v;
        }
        profile[t + n] = sum / 3.0f;
    }
    const auto inRange = [&](int i) { return std::fabs(static_cast<float>(i - n)) <= range; };
    int best = -1;
    float bestStep = 0.0f;
    for (int i = 1; i < 2 * n; ++i) {
        const float d = profile[i + 1] - profile[i - 1];
        if (inRange(i) && d > bestStep) {
            bestStep = d;
            best = i;
        }
    }
    if (best >= 0 && bestStep >= minStep) {
        float refine = 0.0f;
        if (best > 1 && best < 2 * n - 1) {
            const float y1 = profile[best] - profile[best - 2];
            const float y3 = profile[best + 2] - profile[best];
            const float c = y1 - 2.0f * bestStep + y3;
            if (c < 0.0f) {
                refine = 0.5f * (y1 - y3) / c;
            }
        }
        offset = static_cast<float>(best - n) + std::clamp(refine, -0.5f, 0.5f);
        return true;
    }
    // A ramp: the rising crossing of the level with the longest rise around it.
    const float mid = static_cast<float>(level);
    float bestRise = 0.0f;
    for (int i = 2; i < 2 * n - 2; ++i) {
        if (!(profile[i] < mid && profile[i + 1] >= mid) || !inRange(i)) {
            continue;
        }
        const float rise = profile[i + 3 <= 2 * n ? i + 3 : 2 * n] - profile[i - 2];
        if (rise > bestRise) {
            bestRise = rise;
            offset = static_cast<float>(i - n) + (mid - profile[i]) / (profile[i + 1] - profile[i]);
        }
    }
    return bestRise >= minRampRise;
}

// Moves h so that the edges of the face lie on the picture's edges: for every
// edge place the picture's edge is searched along the normal, and the eight
// entries of h (h33 = 1) are fitted to the distances along the normals,
// robustly (Tukey weights), a few passes with a shrinking search. Writes the
// edge places that support the result.
bool alignEdges(const cv::Mat& grey, const std::vector<FaceEdge>& edges, double dark, double light,
                cv::Matx33d& h, std::vector<cv::Point2f>& support) {
    if (!(std::fabs(h(2, 2)) > 0.0)) {
        return false;
    }
    h *= 1.0 / h(2, 2);
    const cv::Point2f sideVector = apply(h, kGridCorners[3]) - apply(h, kGridCorners[0]);
    const float cellPx = std::hypot(sideVector.x, sideVector.y) / 6.0f;
    const double contrast = light - dark;
    const double level = 0.5 * (dark + light);
    const double minStep = kEdgeStepShare * contrast;
    const double minRampRise = kRampRiseShare * contrast;
    for (float search : kEdgeSearchPx) {
        const float range = std::min(search, std::max(1.5f, kEdgeSearchPerCell * cellPx));
        const double tukey = std::max(2.0, static_cast<double>(range));
        cv::Matx<double, 8, 8> normal = cv::Matx<double, 8, 8>::zeros();
        cv::Matx<double, 8, 1> right = cv::Matx<double, 8, 1>::zeros();
        support.clear();
        for (const FaceEdge& e : edges) {
            const cv::Point2f p = apply(h, e.at);
            cv::Point2f dir = apply(h, e.at + 0.1f * e.towardLight) - p;
            const float len = std::hypot(dir.x, dir.y);
            if (!finite(p) || !(len > 0.0f)) {
                continue;
            }
            dir *= 1.0f / len;
            float offset = 0.0f;
            if (!findEdge(grey, p, dir, range, level, minStep, minRampRise, offset)) {
                continue;
            }
            const double r = offset;
            if (std::fabs(r) >= tukey) {
                continue;
            }
            const double u = r / tukey;
            const double w = (1.0 - u * u) * (1.0 - u * u);
            if (std::fabs(r) <= kEdgeSupportPx) {
                support.push_back(e.at);
            }
            const double gx = e.at.x, gy = e.at.y;
            const double c = h(2, 0) * gx + h(2, 1) * gy + 1.0;
            const double nx = dir.x, ny = dir.y;
            const double np = (nx * p.x + ny * p.y);
            const cv::Matx<double, 8, 1> j(nx * gx / c, nx * gy / c, nx / c, ny * gx / c,
                                           ny * gy / c, ny / c, -np * gx / c, -np * gy / c);
            normal += w * (j * j.t());
            right += (w * r) * j;
        }
        // A little damping keeps directions the edges do not pin down still.
        double trace = 0.0;
        for (int k = 0; k < 8; ++k) {
            trace += normal(k, k);
        }
        if (!(trace > 0.0)) {
            return false;
        }
        for (int k = 0; k < 8; ++k) {
            normal(k, k) += 1e-9 * trace;
        }
        cv::Matx<double, 8, 1> delta;
        if (!cv::solve(normal, right, delta, cv::DECOMP_CHOLESKY)) {
            return false;
        }
        for (int k = 0; k < 8; ++k) {
            h.val[k] += delta(k);
        }
    }
    return true;
}

// Counts the cells of the black square at `corners` that read clearly and
// those of them that disagree with the printed face of `code`.
bool readFace(const cv::Mat& grey, int code, const cv::Matx33d& h, const TrackerParams& params,
              FollowEvidence& evidence) {
    double dark = 0.0, light = 0.0;
    if (!cardLevels(grey, h, params.minCodeContrast, dark, light)) {
        return false;
    }
    // Where a cell lies between the levels: -1 clearly dark, 1 clearly light,
    // 0 neither (a hand, a shadow's edge, blur), 2 outside the picture.
    const auto read = [&](int column, int row) {
        float value = 0.0f;
        if (!greyAt(grey, apply(h, cv::Point2f(column, row)), value)) {
            return 2;
        }
        const double twice = 2.0 * value;
        if (std::fabs(twice - (dark + light)) / (light - dark) < params.followCellClarity) {
            return 0;
        }
        return twice < dark + light ? -1 : 1;
    };
    int cells[6][6];
    for (int row = 0; row < 6; ++row) {
        for (int column = 0; column < 6; ++column) {
            const int r = read(column, row);
            if (r == 2) {
                return false;  // the card reaches out of the picture
            }
            cells[row][column] = r;
            evidence.reads[row][column] = static_cast<signed char>(r);
            if (r == 0) {
                continue;
            }
            ++evidence.clearCells;
            if (row >= 1 && row <= 4 && column >= 1 && column <= 4) {
                ++evidence.clearCodeCells;
            }
            if ((r < 0) != faceCellDark(code, column, row)) {
                ++evidence.mismatches;
            }
        }
    }
    // Paper lies outside the ring all round. A side along which the ring
    // reads dark but the margin beyond it does not read light, while the
    // card's own paper just inside reads light (so no shadow lies there), is
    // an outline cut short by something straight lying along the card (a
    // hand's edge): the card is larger than the corners say.
    for (int side = 0; side < 4; ++side) {
        int cut = 0, seen = 0;
        for (int k = 1; k <= 4; ++k) {
            const int column = side == 0 ? -1 : side == 1 ? 6 : k;
            const int row = side == 2 ? -1 : side == 3 ? 6 : k;
            // One step inward, across the side.
            const int stepColumn = side == 0 ? 1 : side == 1 ? -1 : 0;
            const int stepRow = side == 2 ? 1 : side == 3 ? -1 : 0;
            const int ringColumn = column + stepColumn, ringRow = row + stepRow;
            int paperColumn = ringColumn + stepColumn, paperRow = ringRow + stepRow;
            while (paperColumn >= 1 && paperColumn <= 4 && paperRow >= 1 && paperRow <= 4 &&
                   faceCellDark(code, paperColumn, paperRow)) {
                paperColumn += stepColumn;
                paperRow += stepRow;
            }
            const bool paperInside = paperColumn >= 1 && paperColumn <= 4 && paperRow >= 1 &&
                                     paperRow <= 4 && cells[paperRow][paperColumn] > 0;
            const int margin = read(column, row);
            if (paperInside && cells[ringRow][ringColumn] < 0 && margin != 2) {
                ++seen;
                cut += margin == 0;
            }
        }
        evidence.cutSides += cut >= kMinCutCells && cut >= kCutShare * seen;
    }
    return true;
}

// The card aligned from the start `h`, with the evidence for it.
// With `rivals` (may be null) a face whose cells do not tell it apart from
// every rival contradicts the card.
FaceCheck alignAndCheck(const cv::Mat& grey, int code, const std::vector<FaceEdge>& edges,
                        double dark, double light, cv::Matx33d h, const TrackerParams& params,
                        const std::vector<int>* rivals, std::vector<cv::Point2f>& support,
                        cv::Point2f corners[4], FollowEvidence& evidence) {
    evidence = FollowEvidence();
    if (!alignEdges(grey, edges, dark, light, h, support)) {
        return FaceCheck::Unsure;
    }
    evidence.points = static_cast<int>(support.size());
    if (support.size() >= 3) {
        std::vector<cv::Point2f> hull;
        cv::convexHull(support, hull);
        evidence.spread = cv::contourArea(hull) / 36.0;  // the black square is 6 x 6 cells
    }
    if (evidence.points < params.minFollowPoints || evidence.spread < params.minFollowSpread ||
        !readFace(grey, code, h, params, evidence) || evidence.clearCells < params.minFollowCells ||
        evidence.clearCodeCells < params.minFollowCodeCells) {
        return FaceCheck::Unsure;
    }
    if (evidence.mismatches > params.maxFollowMismatchShare * evidence.clearCells) {
        return FaceCheck::Contradicts;
    }
    if (rivals != nullptr &&
        !tellsApart(evidence.reads, code, *rivals, params.minFollowTellingCells, &evidence.rival)) {
        return FaceCheck::Contradicts;
    }
    for (int k = 0; k < 4; ++k) {
        corners[k] = apply(h, kGridCorners[k]);
        if (!finite(corners[k])) {
            return FaceCheck::Unsure;
        }
    }
    return FaceCheck::Agrees;
}

// The face of `code` laid at `corners`: the homography from the grid and the
// card's grey levels there, with the face's edge places ready in `buffers`.
// False when the corners give no homography or no card-like contrast.
bool placeFace(const cv::Mat& grey, int code, const cv::Point2f corners[4],
               const TrackerParams& params, FollowBuffers& buffers, cv::Matx33d& h, double& dark,
               double& light) {
    if (grey.empty() || grey.type() != CV_8UC1) {
        return false;
    }
    h = homographyFromFourPoints(kGridCorners, corners);
    if (!(std::fabs(cv::determinant(h)) > 0.0) ||
        !cardLevels(grey, h, params.minCodeContrast, dark, light)) {
        return false;
    }
    if (buffers.edgesCode != code) {
        buffers.edges = faceEdges(code, kEdgePlacesPerCell);
        buffers.edgesCode = code;
    }
    return true;
}

}  // namespace

bool followCard(const cv::Mat& grey, int code, const cv::Point2f predicted[4],
                const TrackerParams& params, const std::vector<int>& rivals, FollowBuffers& buffers,
                cv::Point2f corners[4], FollowEvidence* evidenceOut) {
    FollowEvidence evidence;
    const auto done = [&](bool found) {
        if (evidenceOut != nullptr) {
            *evidenceOut = evidence;
        }
        return found;
    };
    cv::Matx33d h;
    double dark = 0.0, light = 0.0;
    if (!placeFace(grey, code, predicted, params, buffers, h, dark, light)) {
        return done(false);  // nothing card-like where the card should be
    }
    // Start from the prediction; when that finds no card, from the matched
    // points' homography (the card moved farther than the prediction knew).
    // The prediction first: in a blurred frame the points match less well
    // than the other cards' motion predicts.
    cv::Matx33d starts[2] = {h, h};
    int startCount = 1;
    if (matchPoints(grey, code, h, dark, light, params, buffers, starts[1])) {
        ++startCount;
    }
    double perimeter = 0.0;
    for (int k = 0; k < 4; ++k) {
        const cv::Point2f side = predicted[(k + 1) % 4] - predicted[k];
        perimeter += std::hypot(side.x, side.y);
    }
    for (int s = 0; s < startCount; ++s) {
        cv::Point2f found[4];
        if (alignAndCheck(grey, code, buffers.edges, dark, light, starts[s], params, &rivals,
                          buffers.support, found, evidence) != FaceCheck::Agrees) {
            continue;
        }
        double jump = 0.0;
        for (int k = 0; k < 4; ++k) {
            const cv::Point2f move = found[k] - predicted[k];
            jump = std::max(jump, static_cast<double>(std::hypot(move.x, move.y)));
        }
        if (jump > params.maxFollowJumpShare * perimeter) {
            continue;
        }
        std::copy(found, found + 4, corners);
        return done(true);
    }
    return done(false);
}

FaceCheck checkOnFace(const cv::Mat& grey, int code, cv::Point2f corners[4],
                      const TrackerParams& params, FollowBuffers& buffers) {
    cv::Matx33d h;
    double dark = 0.0, light = 0.0;
    if (!placeFace(grey, code, corners, params, buffers, h, dark, light)) {
        return FaceCheck::Unsure;
    }
    cv::Point2f aligned[4];
    FollowEvidence evidence;
    const FaceCheck check = alignAndCheck(grey, code, buffers.edges, dark, light, h, params,
                                          nullptr, buffers.support, aligned, evidence);
    if (check == FaceCheck::Agrees && evidence.cutSides > 0) {
        return FaceCheck::CutShort;
    }
    if (check != FaceCheck::Agrees) {
        return check;
    }
    double moved = 0.0;
    for (int k = 0; k < 4; ++k) {
        const cv::Point2f d = aligned[k] - corners[k];
        moved = std::max(moved, static_cast<double>(std::hypot(d.x, d.y)));
    }
    if (moved <= params.faceAgreementPx) {
        return FaceCheck::Agrees;
    }
    std::copy(aligned, aligned + 4, corners);
    return FaceCheck::Corrected;
}

bool faceReadsWhole(const cv::Mat& grey, int code, const cv::Point2f corners[4],
                    const TrackerParams& params) {
    if (grey.empty() || grey.type() != CV_8UC1) {
        return false;
    }
    const cv::Matx33d h = homographyFromFourPoints(kGridCorners, corners);
    double dark = 0.0, light = 0.0;
    if (!(std::fabs(cv::determinant(h)) > 0.0) ||
        !cardLevels(grey, h, params.minCodeContrast, dark, light)) {
        return false;
    }
    // The centre and four places a quarter cell from it toward the corners:
    // far enough from the cell's sides that a printed edge's blur leaves them.
    constexpr float kWholeOffsetCells = 0.25f;
    const cv::Point2f places[5] = {{0.0f, 0.0f},
                                   {-kWholeOffsetCells, -kWholeOffsetCells},
                                   {kWholeOffsetCells, -kWholeOffsetCells},
                                   {-kWholeOffsetCells, kWholeOffsetCells},
                                   {kWholeOffsetCells, kWholeOffsetCells}};
    for (int row = 0; row < 6; ++row) {
        for (int column = 0; column < 6; ++column) {
            const bool printedDark = faceCellDark(code, column, row);
            for (const cv::Point2f& d : places) {
                float value = 0.0f;
                if (!greyAt(grey, apply(h, cv::Point2f(column, row) + d), value)) {
                    return false;
                }
                const double twice = 2.0 * value;
                if (std::fabs(twice - (dark + light)) / (light - dark) < params.followCellClarity ||
                    (twice < dark + light) != printedDark) {
                    return false;
                }
            }
        }
    }
    return true;
}

void predictCorners(const cv::Point2f last[4], const std::vector<cv::Point2f>& lastShared,
                    const std::vector<cv::Point2f>& nowShared, cv::Point2f predicted[4]) {
    std::copy(last, last + 4, predicted);
    if (lastShared.size() != nowShared.size() || lastShared.size() < 4) {
        return;
    }
    if (lastShared.size() >= 8) {
        const cv::Mat h = cv::findHomography(lastShared, nowShared, 0);
        if (!h.empty()) {
            std::vector<cv::Point2f> from(last, last + 4), to;
            cv::perspectiveTransform(from, to, h);
            if (std::all_of(to.begin(), to.end(), finite)) {
                std::copy(to.begin(), to.end(), predicted);
                return;
            }
        }
    }
    cv::Point2f shift(0.0f, 0.0f);
    for (size_t k = 0; k < lastShared.size(); ++k) {
        shift += nowShared[k] - lastShared[k];
    }
    shift *= 1.0f / static_cast<float>(lastShared.size());
    for (int k = 0; k < 4; ++k) {
        predicted[k] += shift;
    }
}

}  // namespace quorvex
