#include "calibration.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <opencv2/calib3d.hpp>
#include <opencv2/imgproc.hpp>

namespace quorvex::calibrate {
namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int kDesignedWidthPx = 640;  // --focal is given for this picture width
// A view whose reprojection error is this many times the median (and above
// kOutlierFloorPx) is taken for a misread card and dropped.
constexpr double kOutlierFactor = 4.0;
constexpr double kOutlierFloorPx = 1.0;

// The homography from the unit square (corners (-1/2, 1/2), (-1/2, -1/2),
// (1/2, -1/2), (1/2, 1/2), the model corner order) onto the corners in
// centred pixels divided by the picture width; scaled to unit norm. The
// normalisation keeps every view's equations of the same weight.
cv::Matx33d unitHomography(const CardView& view, cv::Size size) {
    const cv::Point2f square[4] = {{-0.5f, 0.5f}, {-0.5f, -0.5f}, {0.5f, -0.5f}, {0.5f, 0.5f}};
    cv::Point2f image[4];
    const float scale = 1.0f / static_cast<float>(size.width);
    for (int k = 0; k < 4; ++k) {
        image[k] = cv::Point2f((view.corners[k].x - 0.5f * size.width) * scale,
                               (view.corners[k].y - 0.5f * size.height) * scale);
    }
    cv::Matx33d h = cv::getPerspectiveTransform(square, image);
    const double n = cv::norm(h);
    return n > 0 && std::isfinite(n) ? h * (1.0 / n) : cv::Matx33d::zeros();
}

bool isDegenerate(const CardView& view) {
    for (const cv::Point2f& p : view.corners) {
        if (!std::isfinite(p.x) || !std::isfinite(p.y)) {
            return true;
        }
    }
    // Twice the signed area of the quadrilateral: a collapsed card has none.
    double area = 0;
    for (int k = 0; k < 4; ++k) {
        const cv::Point2f& a = view.corners[k];
        const cv::Point2f& b = view.corners[(k + 1) % 4];
        area += static_cast<double>(a.x) * b.y - static_cast<double>(b.x) * a.y;
    }
    return !(std::fabs(area) > 1.0) || !(view.edgeLength > 0.0f);
}

std::vector<cv::Point3f> modelCorners(float edgeLength) {
    const float h = 0.5f * edgeLength;
    return {{-h, h, 0.0f}, {-h, -h, 0.0f}, {h, -h, 0.0f}, {h, h, 0.0f}};
}

struct Indexed {
    CardView view;
    int picture;
};

struct Refined {
    double focalPx = 0.0;
    double rmsPx = 0.0;
    std::vector<double> viewRmsPx;
};

// The views' poses for one focal length, each the best for its own corners;
// kept between calls as the next focal length's starting point.
class ViewFit {
  public:
    ViewFit(const std::vector<Indexed>& views, cv::Size size) : size(size) {
        for (const Indexed& v : views) {
            object.push_back(modelCorners(v.view.edgeLength));
            image.emplace_back(v.view.corners, v.view.corners + 4);
        }
        rotations.resize(views.size());
        translations.resize(views.size());
    }

    // Sum of squared reprojection errors (px^2) over every corner; each
    // view's error into viewSquares when it is given.
    double squaredError(double focalPx, std::vector<double>* viewSquares = nullptr) {
        const cv::Matx33d camera(focalPx, 0, 0.5 * size.width, 0, focalPx, 0.5 * size.height, 0, 0,
                                 1);
        const cv::Mat none;
        double total = 0.0;
        if (viewSquares != nullptr) {
            viewSquares->assign(object.size(), 0.0);
        }
        for (size_t i = 0; i < object.size(); ++i) {
            if (!started) {
                cv::solvePnP(object[i], image[i], camera, none, rotations[i], translations[i],
                             false, cv::SOLVEPNP_IPPE);
            }
            cv::solvePnPRefineLM(object[i], image[i], camera, none, rotations[i], translations[i]);
            std::vector<cv::Point2f> projected;
            cv::projectPoints(object[i], rotations[i], translations[i], camera, none, projected);
            double sum = 0.0;
            for (int k = 0; k < 4; ++k) {
                const cv::Point2f d = projected[k] - image[i][k];
                sum += d.dot(d);
            }
            total += sum;
            if (viewSquares != nullptr) {
                (*viewSquares)[i] = sum;
            }
        }
        started = true;
        return total;
    }

  private:
    cv::Size size;
    std::vector<std::vector<cv::Point3f>> object;
    std::vector<std::vector<cv::Point2f>> image;
    std::vector<cv::Mat> rotations, translations;
    bool started = false;
};

// The focal length that minimises the reprojection error of all views
// together, each view with its own pose: a golden-section search about the
// closed-form estimate (the error is smooth and has one minimum near it).
// Principal point, square pixels and no distortion stay fixed, as
// cv::calibrateCamera does with CALIB_FIX_PRINCIPAL_POINT,
// CALIB_FIX_ASPECT_RATIO, CALIB_ZERO_TANGENT_DIST and CALIB_FIX_K1..K3; a
// search in one unknown is far quicker than its solve in all of them.
Refined refine(const std::vector<Indexed>& views, cv::Size size, double focalGuess) {
    constexpr double kGolden = 0.6180339887498949;
    constexpr double kSearchFactor = 1.3;  // searched: guess / 1.3 .. guess * 1.3
    constexpr double kRelativeTolerance = 1e-5;
    ViewFit fit(views, size);
    fit.squaredError(focalGuess);
    double a = focalGuess / kSearchFactor, b = focalGuess * kSearchFactor;
    double c = b - kGolden * (b - a), d = a + kGolden * (b - a);
    double fc = fit.squaredError(c), fd = fit.squaredError(d);
    while (b - a > kRelativeTolerance * focalGuess) {
        if (fc < fd) {
            b = d;
            d = c;
            fd = fc;
            c = b - kGolden * (b - a);
            fc = fit.squaredError(c);
        } else {
            a = c;
            c = d;
            fc = fd;
            d = a + kGolden * (b - a);
            fd = fit.squaredError(d);
        }
    }
    Refined out;
    out.focalPx = 0.5 * (a + b);
    std::vector<double> squares;
    const double total = fit.squaredError(out.focalPx, &squares);
    out.rmsPx = std::sqrt(total / (4.0 * views.size()));
    for (double sq : squares) {
        out.viewRmsPx.push_back(std::sqrt(sq / 4.0));
    }
    return out;
}

std::vector<CardView> cardsOf(const std::vector<Indexed>& views) {
    std::vector<CardView> cards;
    for (const Indexed& v : views) {
        cards.push_back(v.view);
    }
    return cards;
}

}  // namespace

double closedFormFocal(const std::vector<CardView>& views, cv::Size pictureSize) {
    // Each view: h1' W h2 = 0 and h1' W h1 = h2' W h2 with W = diag(x, x, 1),
    // x = (width / f)^2; both are a x + b = 0.
    double aa = 0.0, ab = 0.0;
    for (const CardView& view : views) {
        if (isDegenerate(view)) {
            continue;
        }
        const cv::Matx33d h = unitHomography(view, pictureSize);
        const double a[2] = {
            h(0, 0) * h(0, 1) + h(1, 0) * h(1, 1),
            h(0, 0) * h(0, 0) + h(1, 0) * h(1, 0) - h(0, 1) * h(0, 1) - h(1, 1) * h(1, 1)};
        const double b[2] = {h(2, 0) * h(2, 1), h(2, 0) * h(2, 0) - h(2, 1) * h(2, 1)};
        for (int i = 0; i < 2; ++i) {
            aa += a[i] * a[i];
            ab += a[i] * b[i];
        }
    }
    if (!(aa > 0.0)) {
        return 0.0;
    }
    const double x = -ab / aa;
    if (!(x > 0.0) || !std::isfinite(x)) {
        return 0.0;
    }
    return pictureSize.width / std::sqrt(x);
}

double viewTiltDegrees(const CardView& view, double focalPx, cv::Size pictureSize) {
    if (isDegenerate(view) || !(focalPx > 0.0)) {
        return 0.0;
    }
    const cv::Matx33d h = unitHomography(view, pictureSize);
    const double f = focalPx / pictureSize.width;
    const cv::Vec3d r1 = cv::normalize(cv::Vec3d(h(0, 0) / f, h(1, 0) / f, h(2, 0)));
    const cv::Vec3d r2 = cv::normalize(cv::Vec3d(h(0, 1) / f, h(1, 1) / f, h(2, 1)));
    const cv::Vec3d normal = r1.cross(r2);
    const double length = cv::norm(normal);
    if (!(length > 0.0)) {
        return 0.0;
    }
    return std::acos(std::min(1.0, std::fabs(normal[2]) / length)) * 180.0 / kPi;
}

Calibration calibrateFocal(const std::vector<PictureCards>& pictures, cv::Size pictureSize) {
    Calibration result;
    std::vector<Indexed> found;
    for (size_t p = 0; p < pictures.size(); ++p) {
        for (const CardView& view : pictures[p]) {
            if (!isDegenerate(view)) {
                found.push_back({view, static_cast<int>(p)});
            }
        }
    }
    result.cardsFound = static_cast<int>(found.size());
    if (found.empty()) {
        result.outcome = Outcome::NoCardFound;
        return result;
    }
    if (result.cardsFound < kMinCardViews) {
        result.outcome = Outcome::TooFewViews;
        return result;
    }
    // The first estimate decides which views are tilted enough; the tilted
    // ones alone give the second.
    const double first = closedFormFocal(cardsOf(found), pictureSize);
    std::vector<Indexed> tilted;
    for (const Indexed& v : found) {
        if (first > 0.0 && viewTiltDegrees(v.view, first, pictureSize) >= kMinTiltDegrees) {
            tilted.push_back(v);
        }
    }
    result.frontalCards = result.cardsFound - static_cast<int>(tilted.size());
    const double second = closedFormFocal(cardsOf(tilted), pictureSize);
    if (static_cast<int>(tilted.size()) < kMinTiltedViews || !(second > 0.0)) {
        result.outcome = Outcome::TooFrontal;
        return result;
    }
    Refined refined = refine(tilted, pictureSize, second);
    // Misread cards (a wrong corner, a card half hidden) stand out by their
    // reprojection error; drop them once and refine again.
    std::vector<double> sorted = refined.viewRmsPx;
    std::nth_element(sorted.begin(), sorted.begin() + sorted.size() / 2, sorted.end());
    const double limit = std::max(kOutlierFloorPx, kOutlierFactor * sorted[sorted.size() / 2]);
    std::vector<Indexed> kept;
    for (size_t i = 0; i < tilted.size(); ++i) {
        if (refined.viewRmsPx[i] <= limit) {
            kept.push_back(tilted[i]);
        }
    }
    if (kept.size() < tilted.size() && static_cast<int>(kept.size()) >= kMinTiltedViews) {
        refined = refine(kept, pictureSize, refined.focalPx);
    } else {
        kept = tilted;
    }
    result.outcome = Outcome::Calibrated;
    result.focalAtPicturePx = refined.focalPx;
    result.focalPx = refined.focalPx * kDesignedWidthPx / pictureSize.width;
    result.rmsPx = refined.rmsPx;
    result.cards = static_cast<int>(kept.size());
    std::vector<int> used;
    for (const Indexed& v : kept) {
        used.push_back(v.picture);
    }
    std::sort(used.begin(), used.end());
    result.pictures = static_cast<int>(std::unique(used.begin(), used.end()) - used.begin());
    return result;
}

std::string describe(const Calibration& c) {
    char line[400];
    switch (c.outcome) {
        case Outcome::Calibrated:
            std::snprintf(line, sizeof line,
                          "focal length %.1f px from %d pictures, %d cards (rms %.2f px): start "
                          "the game with --focal %ld",
                          c.focalPx, c.pictures, c.cards, c.rmsPx, std::lround(c.focalPx));
            break;
        case Outcome::NoCardFound:
            std::snprintf(line, sizeof line,
                          "no card found: lay the cards of the marker file on the desk, well lit "
                          "and whole in the picture");
            break;
        case Outcome::TooFewViews:
            std::snprintf(line, sizeof line,
                          "too few views: %d card views found, at least %d are needed; take more "
                          "pictures of the cards",
                          c.cardsFound, kMinCardViews);
            break;
        case Outcome::TooFrontal:
            std::snprintf(line, sizeof line,
                          "views too frontal to tell the focal length: %d of %d card views are "
                          "tilted less than %.0f degrees; look at the desk from lower, slanted "
                          "angles",
                          c.frontalCards, c.cardsFound, kMinTiltDegrees);
            break;
    }
    return line;
}

std::string toJson(const Calibration& c) {
    // Only finite numbers reach here: a calibration's focal length is positive
    // and its error finite (failed ones print zeros).
    char line[200];
    std::snprintf(line, sizeof line,
                  "{\"focal_px\": %.1f, \"pictures\": %d, \"cards\": %d, \"rms_px\": %.2f}",
                  std::isfinite(c.focalPx) ? c.focalPx : 0.0, c.pictures, c.cards,
                  std::isfinite(c.rmsPx) ? c.rmsPx : 0.0);
    return line;
}

}  // namespace quorvex::calibrate
