// The calibration's words for people and its JSON line, and the camera file
// it writes.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "calibration/calibration.h"

namespace quorvex::calibrate {
namespace {

constexpr int kDesignedWidthPx = 640;  // --focal is given for this picture width

// Decimals that show the first `significant` digits of a standard deviation,
// and at least `fewest`: a lens term near 0 is printed with its real ±
// (k1 0.0001 ± 0.0002), never rounded to 0 ± 0.
int decimalsFor(double sd, int fewest, int significant) {
    constexpr int kMostDecimals = 9;
    if (!(sd > 0.0) || !std::isfinite(sd)) {
        return fewest;
    }
    const int needed = significant - 1 - static_cast<int>(std::floor(std::log10(sd)));
    return std::clamp(needed, fewest, kMostDecimals);
}

// The principal point's row as OpenCV and the camera file count it (top row
// first); the calibration keeps the stored frame's (bottom row first), whose
// row r is OpenCV's row height - 1 - r.
double topRowCy(const Calibration& c) {
    return c.pictureSize.height - 1.0 - c.cyPx;
}

}  // namespace

std::string describeCoverage(const Coverage& coverage) {
    static const char* const kCellNames[9] = {"top left",    "top",    "top right",
                                              "left",        "centre", "right",
                                              "bottom left", "bottom", "bottom right"};
    std::string text = "parts of the picture the cards covered (# covered, . missing):\n";
    std::string missing;
    for (int row = 0; row < 3; ++row) {
        text += "   ";
        for (int column = 0; column < 3; ++column) {
            const bool covered = coverage[3 * row + column] >= kCoveredCorners;
            text += covered ? " #" : " .";
            if (!covered) {
                missing += std::string(missing.empty() ? "" : ", ") + kCellNames[3 * row + column];
            }
        }
        text += "\n";
    }
    text += missing.empty() ? "every part covered"
                            : "missing: " + missing + " (let the cards reach these parts)";
    return text;
}

std::string describe(const Calibration& c) {
    char line[600];
    switch (c.outcome) {
        case Outcome::Calibrated: {
            // The words on the lens and the principal point are appended
            // whole, never cut to the line's buffer. A measured lens is told
            // with its figures: a lens the camera keeps after the focal
            // length, a straight one with the words that it keeps none (how
            // near none it is).
            std::string lens =
                "; the lens was not measured (the cards stayed near the picture's centre): to "
                "measure it, film again letting the cards reach the picture's edges and corners";
            char terms[120] = "";
            if (c.lensMeasured) {
                const int d1 = decimalsFor(c.k1Sd, 3, 1), d2 = decimalsFor(c.k2Sd, 3, 1);
                char figures[100];
                std::snprintf(figures, sizeof figures, "k1 %.*f \u00b1 %.*f, k2 %.*f \u00b1 %.*f",
                              d1, c.k1, d1, c.k1Sd, d2, c.k2, d2, c.k2Sd);
                lens = c.lensStraight ? "; the lens bends nothing measurable (" +
                                            std::string(figures) + "): the camera keeps none"
                                      : "";
                if (!c.lensStraight) {
                    std::snprintf(terms, sizeof terms, ", lens %s", figures);
                }
            }
            // The principal point as the camera file has it: OpenCV's pixels,
            // top row first.
            char centre[120] = "; principal point at the picture's centre";
            if (c.principalFitted) {
                std::snprintf(centre, sizeof centre,
                              "; principal point (%.1f, %.1f) \u00b1 (%.1f, %.1f) px", c.cxPx,
                              topRowCy(c), c.cxSdPx, c.cySdPx);
            }
            std::snprintf(line, sizeof line,
                          "focal length %.1f \u00b1 %.1f px%s from %d pictures, %d cards (rms "
                          "%.2f px)",
                          c.focalPx, c.focalSdPx, terms, c.pictures, c.cards, c.rmsPx);
            return std::string(line) + centre + lens;
        }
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
        case Outcome::Uncertain:
            std::snprintf(line, sizeof line,
                          "the views do not pin the focal length down (%.1f \u00b1 %.1f px from "
                          "%d cards, %.1f %% uncertain, more than %.0f %%): take more pictures, "
                          "tilt the camera more against the desk and bring the cards closer",
                          c.focalPx, c.focalSdPx, c.cards, 100.0 * c.focalSdPx / c.focalPx,
                          100.0 * kMaxRelativeSd);
            break;
        case Outcome::AspectUnclear:
            std::snprintf(line, sizeof line,
                          "the views cannot tell whether the pixels are square: the focal length "
                          "across is %.1f px, up %.1f px, %.1f \u00b1 %.1f px apart; take more "
                          "pictures from more angles, tilting the camera more against the desk",
                          c.focalXPx, c.focalYPx, std::fabs(c.focalXPx - c.focalYPx),
                          c.aspectDifferenceSdPx);
            break;
        case Outcome::OutOfRange:
            std::snprintf(line, sizeof line,
                          "focal length %.1f \u00b1 %.1f px is outside what the game takes "
                          "(%.0f to %.0f px): check that the pictures come from the webcam "
                          "itself, neither cropped nor scaled",
                          c.focalPx, c.focalSdPx, CameraModel::kMinFocalPx,
                          CameraModel::kMaxFocalPx);
            break;
        case Outcome::Stretched:
            std::snprintf(line, sizeof line,
                          "the pictures look stretched: the focal length across is %.1f px, up "
                          "%.1f px (%.0f %% apart, square pixels differ by at most %.0f %%); a "
                          "video scaled to another shape? take the pictures at the camera's own "
                          "size",
                          c.focalXPx, c.focalYPx,
                          200.0 * std::fabs(c.focalXPx - c.focalYPx) / (c.focalXPx + c.focalYPx),
                          100.0 * kMaxAspectDifference);
            break;
        case Outcome::LensUnusable:
            std::snprintf(line, sizeof line,
                          "the lens measured (k1 %.3f, k2 %.3f at %.1f px) is not one the game "
                          "can use: %s; check that the pictures come from the webcam itself, "
                          "neither cropped nor scaled, and film again",
                          c.k1, c.k2, c.focalPx, c.lensRefusal.c_str());
            break;
    }
    return line;
}

std::string toJson(const Calibration& c, const std::string& cameraFile) {
    // Only finite numbers reach here: a calibration's focal length is positive
    // and its error finite (failed ones print zeros).
    const auto finite = [](double v) { return std::isfinite(v) ? v : 0.0; };
    std::string path = "null";
    if (!cameraFile.empty()) {
        path = "\"";
        for (char ch : cameraFile) {
            if (ch == '"' || ch == '\\') {
                path += '\\';
                path += ch;
            } else if (static_cast<unsigned char>(ch) < 0x20) {
                char escaped[8];
                std::snprintf(escaped, sizeof escaped, "\\u%04x", ch);
                path += escaped;
            } else {
                path += ch;
            }
        }
        path += "\"";
    }
    // A lens term and its standard deviation to two of the latter's digits:
    // a lens not measured is 0 with 0, a straight one its small figures.
    const int d1 = decimalsFor(c.k1Sd, 4, 2), d2 = decimalsFor(c.k2Sd, 4, 2);
    char line[600];
    std::snprintf(line, sizeof line,
                  "{\"focal_px\": %.1f, \"focal_sd_px\": %.1f, \"k1\": %.*f, \"k1_sd\": %.*f, "
                  "\"k2\": %.*f, \"k2_sd\": %.*f, \"lens_measured\": %s, \"cx_px\": %.1f, "
                  "\"cy_px\": %.1f, \"cx_sd_px\": %.1f, \"cy_sd_px\": %.1f, "
                  "\"principal_point_fitted\": %s, \"pictures\": %d, \"cards\": %d, "
                  "\"rms_px\": %.2f, \"camera_file\": ",
                  finite(c.focalPx), finite(c.focalSdPx), d1, finite(c.k1), d1, finite(c.k1Sd), d2,
                  finite(c.k2), d2, finite(c.k2Sd), c.lensMeasured ? "true" : "false",
                  finite(c.cxPx), finite(topRowCy(c)), finite(c.cxSdPx), finite(c.cySdPx),
                  c.principalFitted ? "true" : "false", c.pictures, c.cards, finite(c.rmsPx));
    return std::string(line) + path + "}";
}

CameraFile cameraFileOf(const Calibration& c, const std::string& date) {
    CameraFile camera;
    const cv::Size size = c.pictureSize;
    camera.lens = measuredLens(c);
    camera.principalFitted = c.principalFitted;
    camera.cxSdPx = c.cxSdPx;
    camera.cySdPx = c.cySdPx;
    const double toPicture = static_cast<double>(size.width) / kDesignedWidthPx;
    camera.focalSdPx = c.focalSdPx * toPicture;
    camera.k1Sd = c.k1Sd;
    camera.k2Sd = c.k2Sd;
    camera.rmsPx = c.rmsPx;
    camera.pictures = c.pictures;
    camera.cards = c.cards;
    camera.lensFitted = c.lensMeasured;
    camera.calibratedOn = date;
    return camera;
}

}  // namespace quorvex::calibrate
