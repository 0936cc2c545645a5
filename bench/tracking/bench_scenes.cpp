/*
 * Paints synthetic desk pictures and records where the cards in them lie. The four frame makers
 * follow one path: allocate a 640 x 480 picture, lay down clutter, draw cards over it where
 * wanted, then apply light, blur and noise. Cards go on after the clutter, so clutter does not
 * hide them, and before finishing, so they get the same light and blur as the desk. One generator
 * runs through each whole set, so an added or removed draw changes what is drawn after it.
 */
#include "bench_scenes.h"

#include <algorithm>
#include <cstdio>
#include <opencv2/imgproc.hpp>
#include <random>
#include <string>

#include "sources/marker_renderer.h"

namespace quorvex {
namespace bench {

// A code that is not in the cards' table gives an edge of 0.
float gameEdge(int code) {
    const GameCard* card = findGameCard(code);
    return card != nullptr ? card->sizeM : 0.0f;
}

namespace {

constexpr float kDeg = static_cast<float>(CV_PI / 180.0);

// Wood grain and paper fibre over a smooth base: texture at every scale, as
// a photographed desk has.
void drawDesk(cv::Mat& frame, cv::RNG& rng) {
    // Only 6 x 8 random colours, enlarged with cubic interpolation, give the slow shading of the
    // base. The frame must already be allocated, since its size sets the target.
    cv::Mat small(6, 8, CV_8UC3);
    rng.fill(small, cv::RNG::UNIFORM, 140, 235);
    cv::resize(small, frame, frame.size(), 0, 0, cv::INTER_CUBIC);
    const double period = rng.uniform(0.03, 0.08), wobble = rng.uniform(1.0, 4.0);
    const double slant = rng.uniform(-0.3, 0.3), grain = rng.uniform(4.0, 14.0);
    cv::Mat fibre(frame.size(), CV_8UC3);
    rng.fill(fibre, cv::RNG::NORMAL, 0, 6);
    for (int r = 0; r < frame.rows; ++r) {
        cv::Vec3b* row = frame.ptr<cv::Vec3b>(r);
        const cv::Vec3b* noise = fibre.ptr<cv::Vec3b>(r);
        for (int c = 0; c < frame.cols; ++c) {
            // The stripes run across the columns, 2 pi / period pixels apart: about 209 px at 0.03
            // and 79 px at 0.08. The slant shifts them from row to row, and the inner sine bends
            // them so that they are not straight lines.
            const double g = grain * std::sin(period * (c + slant * r) +
                                              wobble * std::sin(0.013 * r + 0.002 * c));
            for (int ch = 0; ch < 3; ++ch) {
                row[c][ch] =
                    cv::saturate_cast<uchar>(row[c][ch] + g + static_cast<schar>(noise[c][ch]));
            }
        }
    }
}

void drawClutter(cv::Mat& frame, cv::RNG& rng) {
    drawDesk(frame, rng);
    // Cables: long dark curves.
    for (int cable = rng.uniform(0, 3); cable > 0; --cable) {
        std::vector<cv::Point> pts;
        cv::Point2f p(rng.uniform(0.0f, 640.0f), rng.uniform(0.0f, 480.0f));
        float heading = rng.uniform(0.0f, 6.28f);
        for (int k = 0; k < 40; ++k) {
            pts.emplace_back(cvRound(p.x), cvRound(p.y));
            // The heading turns by at most 0.3 rad per 15 px step, which keeps the curve smooth.
            // The 40 points make 39 steps, about 585 px along the cable; parts outside the picture
            // are clipped when drawn.
            heading += rng.uniform(-0.3f, 0.3f);
            p += cv::Point2f(std::cos(heading), std::sin(heading)) * 15.0f;
        }
        cv::polylines(frame, pts, false, cv::Scalar::all(rng.uniform(10, 60)), rng.uniform(2, 7),
                      cv::LINE_AA);
    }
    const int items = rng.uniform(6, 14);
    for (int i = 0; i < items; ++i) {
        const cv::Point2f centre(rng.uniform(0.0f, 640.0f), rng.uniform(0.0f, 480.0f));
        const float w = rng.uniform(8.0f, 120.0f), h = rng.uniform(8.0f, 120.0f);
        const std::array<cv::Point2f, 4> quad =
            turnedRectangle(centre, w, h, rng.uniform(0.0f, 3.14f));
        const int dark = rng.uniform(0, 90);
        switch (rng.uniform(0, 4)) {
            case 0:  // dark rectangle: a candidate without a code
                fillConvexQuad(frame, quad.data(), cv::Vec3b::all(dark));
                break;
            case 1: {  // outline
                std::vector<cv::Point> pts;
                for (const cv::Point2f& p : quad) {
                    pts.emplace_back(cvRound(p.x), cvRound(p.y));
                }
                cv::polylines(frame, pts, true, cv::Scalar::all(dark), rng.uniform(1, 5),
                              cv::LINE_AA);
                break;
            }
            case 2: {  // printed text
                // A card's code as marker.cfg writes it, among other words.
                char code[8];
                // A 16-bit code needs at most 6 bytes here: the #, four hex digits and the closing
                // null.
                std::snprintf(code, sizeof code, "#%x", gameCard(CardRole::Bumper1).code);
                const std::string words[] = {"Quorvex", "TODO 42", "desk", code, "Monday"};
                cv::putText(frame, words[rng.uniform(0, 5)], cv::Point(centre),
                            cv::FONT_HERSHEY_SIMPLEX, rng.uniform(0.5, 2.0), cv::Scalar::all(dark),
                            rng.uniform(1, 4), cv::LINE_AA);
                break;
            }
            default: {  // noise texture patch
                // The drawn point is this patch's corner, not its middle, and the quad's turn is
                // not used.
                cv::Rect r(cv::Point(centre), cv::Size(cvRound(w), cvRound(h)));
                // Clipping comes first because taking a region that reaches outside the frame
                // throws. A point that rounds to column 640 leaves nothing, hence the check for an
                // empty rectangle.
                r &= cv::Rect(0, 0, frame.cols, frame.rows);
                if (!r.empty()) {
                    // The patch shares the frame's pixels, so filling it writes into the picture.
                    cv::Mat patch = frame(r);
                    rng.fill(patch, cv::RNG::UNIFORM, 0, 256);
                }
                break;
            }
        }
    }
}

}  // namespace

// Light, then the camera's blur and sensor noise.
void finishFrame(cv::Mat& frame, DeskLight light, double seconds, cv::RNG& rng) {
    // The noise comes last, so the blur does not smooth it and it stays sharp from pixel to pixel.
    applyDeskLight(frame, light, seconds);
    blurFrame(frame, rng.uniform(0.5, 0.8));
    addNoise(frame, rng.uniform(2.0, 4.0), rng);
}

MarkerPose deskTablePose(const DeskView& view) {
    const Quaternion q =
        multiplyQuaternions(axisAngleQuaternion({0.0f, 0.0f, 1.0f}, view.roll),
                            multiplyQuaternions(axisAngleQuaternion({1.0f, 0.0f, 0.0f}, -view.tilt),
                                                axisAngleQuaternion({0.0f, 0.0f, 1.0f}, view.yaw)));
    // The layout's middle, 3.5 cm from the table card's centre, is rotated on its own first.
    // Subtracting it from the wanted place puts that middle, not the card, at (shiftX, shiftY,
    // -distance). With no angles or shifts and a distance of 0.5, the card lands at (0, 0.035,
    // -0.5).
    const Vector3 aim = markerPointToCamera(MarkerPose{Vector3{0, 0, 0}, q}, 0.0f, -0.035f);
    return MarkerPose{Vector3{view.shiftX - aim.x, view.shiftY - aim.y, -view.distance - aim.z}, q};
}

void drawClutteredDesk(cv::Mat& frame, cv::RNG& rng) {
    drawClutter(frame, rng);
}

// Needs f.stored allocated at 640 x 480, as the bounds below are fixed to that size. Truths are
// appended to f.markers, which is not cleared first.
MarkerPose drawLayout(BenchFrame& f, const DeskView& view, bool withTable) {
    const MarkerPose table = deskTablePose(view);
    const Quaternion q = table.q;
    // Each card where a player lays it (the cards' table gives its place on
    // the desk, in the table card's frame).
    for (const GameCard& place : kGameCards) {
        if (place.role == CardRole::Table && !withTable) {
            continue;
        }
        // The card's place goes through the table card's pose, so the layout moves as one rigid
        // sheet. This works without the table card drawn too, since its pose is still computed.
        const Vector3 at = markerPointToCamera(table, place.deskX, place.deskY);
        const Quaternion turned = multiplyQuaternions(
            q, axisAngleQuaternion({0.0f, 0.0f, 1.0f}, place.deskTurnDeg * kDeg));
        const MarkerPose pose = MarkerPose{at, turned};
        const float edge = place.sizeM;
        cv::Point2f sheet[4];
        // The black square is 6 cells wide and the sheet adds a white cell on each side, hence 8 /
        // 6: a 6 cm square has an 8 cm sheet.
        if (!markerCorners(pose, edge * 8.0f / 6.0f, f.stored.size(), sheet)) {
            continue;
        }
        const cv::Rect box = cv::boundingRect(std::vector<cv::Point2f>(sheet, sheet + 4));
        MarkerTruth truth;
        truth.code = place.code;
        // The order of the two tests matters: rendering runs first, so a card partly outside the
        // picture is still drawn but gets no truth. The intersection equals the box only if the
        // box lies wholly inside columns 2 to 637 and rows 2 to 477.
        if (renderMarker(f.stored, place.code, edge, pose, truth.corners) &&
            (box & cv::Rect(2, 2, 636, 476)) == box) {
            f.markers.push_back(truth);
        }
    }
    return table;
}

std::vector<BenchFrame> makeBenchFrames(int count, uint64_t seed, DeskLight light) {
    cv::RNG rng(seed);
    std::vector<BenchFrame> frames(count);
    for (int i = 0; i < count; ++i) {
        BenchFrame& f = frames[i];
        f.stored.create(480, 640, CV_8UC3);
        drawClutter(f.stored, rng);
        std::vector<int> codes(std::begin(kGameCodes), std::end(kGameCodes));
        // Taking codes from a shuffled list, rather than drawing each one, keeps a code from
        // appearing twice in a frame. The shuffle's seed comes from rng, so it follows the set's
        // seed.
        std::shuffle(codes.begin(), codes.end(), std::mt19937(static_cast<unsigned>(rng.next())));
        // Frames 0 to 5 want 1 to 6 markers, and frame 6 starts again at 1.
        const int wanted = 1 + i % 6;
        std::vector<cv::Rect> taken;
        for (int m = 0; m < wanted; ++m) {
            const int code = codes[m];
            const float edge = gameEdge(code);
            // After 200 failed tries the card is left out and the next code gets its turn.
            for (int attempt = 0; attempt < 200; ++attempt) {
                const float distance = rng.uniform(0.3f, 0.8f);
                // The sideways range grows with the distance, as the camera's view does: at 0.5 m
                // it is 0.3 m to either side and 0.225 m up or down.
                const float spreadX = distance * 0.6f, spreadY = distance * 0.45f;
                const MarkerPose pose =
                    viewPose(rng.uniform(-spreadX, spreadX), rng.uniform(-spreadY, spreadY),
                             distance, rng.uniform(0.0f, 360.0f) * kDeg,
                             rng.uniform(0.0f, 50.0f) * kDeg, rng.uniform(0.0f, 360.0f) * kDeg);
                // The whole sheet (with its quiet zone) inside the frame and
                // clear of the markers placed so far.
                cv::Point2f sheet[4];
                // These checks come before rendering, so a rejected pose leaves no trace in the
                // picture.
                if (!markerCorners(pose, edge * 8.0f / 6.0f, f.stored.size(), sheet)) {
                    continue;
                }
                cv::Rect box = cv::boundingRect(std::vector<cv::Point2f>(sheet, sheet + 4));
                if ((box & cv::Rect(2, 2, 636, 476)) != box) {
                    continue;
                }
                bool clear = true;
                for (const cv::Rect& t : taken) {
                    // Upright bounding boxes are compared, so two turned sheets may be refused
                    // although they would not touch.
                    clear = clear && (box & t).empty();
                }
                if (!clear) {
                    continue;
                }
                MarkerTruth truth;
                truth.code = code;
                if (renderMarker(f.stored, code, edge, pose, truth.corners)) {
                    f.markers.push_back(truth);
                    // The place is reserved only once the marker has been drawn; a failed render
                    // goes on to another try.
                    taken.push_back(box);
                    break;
                }
            }
        }
        finishFrame(f.stored, light, i / 3.0, rng);
    }
    return frames;
}

std::vector<BenchFrame> makeEmptyFrames(int count, uint64_t seed) {
    cv::RNG rng(seed);
    std::vector<BenchFrame> frames(count);
    for (int i = 0; i < count; ++i) {
        frames[i].stored.create(480, 640, CV_8UC3);
        drawClutter(frames[i].stored, rng);
        // The markers list stays empty, so a marker reported in these frames is a false find. Time
        // advances by a third of a second per frame.
        finishFrame(frames[i].stored, static_cast<DeskLight>(i % kDeskLightCount), i / 3.0, rng);
    }
    return frames;
}

std::vector<BenchFrame> makeFarFrames(int count, uint64_t seed) {
    cv::RNG rng(seed);
    std::vector<BenchFrame> frames(count);
    for (int i = 0; i < count; ++i) {
        // Braces evaluate their values from left to right, so the six draws come in a fixed order:
        // distance, tilt, yaw, roll, then the two shifts.
        const DeskView view{rng.uniform(0.45f, 0.65f),         rng.uniform(30.0f, 55.0f) * kDeg,
                            rng.uniform(-20.0f, 20.0f) * kDeg, rng.uniform(-4.0f, 4.0f) * kDeg,
                            rng.uniform(-0.03f, 0.03f),        rng.uniform(-0.02f, 0.02f)};
        frames[i].stored.create(480, 640, CV_8UC3);
        drawClutter(frames[i].stored, rng);
        drawLayout(frames[i], view);
        finishFrame(frames[i].stored, DeskLight::Normal, 0.0, rng);
    }
    return frames;
}

std::vector<BenchFrame> makeDeskVideo(int count, uint64_t seed) {
    cv::RNG rng(seed);
    cv::Mat desk(480, 640, CV_8UC3);
    // The clutter is drawn once for the whole video, so the background stays the same while the
    // cards move over it.
    drawClutter(desk, rng);
    std::vector<BenchFrame> frames(count);
    for (int i = 0; i < count; ++i) {
        const double t = i / 30.0;
        // Each value swings at its own rate, so the views vary for a long time: the rates are all
        // multiples of 0.1 rad/s, and the whole motion repeats after about 63 s. At frame 0 the
        // distance is 0.52 m and the tilt about 48 degrees.
        const DeskView view{static_cast<float>(0.52 + 0.1 * std::sin(t * 0.7)),
                            static_cast<float>((37.5 + 12.5 * std::sin(t * 0.5 + 1.0)) * kDeg),
                            static_cast<float>(12.0 * std::sin(t * 0.3) * kDeg),
                            static_cast<float>(3.0 * std::sin(t * 0.9) * kDeg),
                            static_cast<float>(0.03 * std::sin(t * 0.4)),
                            static_cast<float>(0.02 * std::sin(t * 0.6 + 2.0))};
        // A deep copy, so the cards, light and noise of one frame do not build up on the shared
        // desk.
        desk.copyTo(frames[i].stored);
        drawLayout(frames[i], view);
        finishFrame(frames[i].stored, DeskLight::Normal, t, rng);
    }
    return frames;
}

}  // namespace bench
}  // namespace quorvex
