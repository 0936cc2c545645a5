#include "bench_sequences.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>

#include "sources/desk_hand.h"
#include "sources/marker_renderer.h"

namespace quorvex {
namespace bench {

namespace {

constexpr float kDeg = static_cast<float>(CV_PI / 180.0);
constexpr double kFps = 30.0;
constexpr float kTableEdge = gameCard(CardRole::Table).sizeM;  // black square (m)
constexpr float kPalmWidth = 0.088f;  // an adult's palm across the knuckles (m)
// The buttons' places on the desk (table frame, m), as in the layout.
const cv::Point2f kButtonAt[2] = {
    {gameCard(CardRole::LeftButton).deskX, gameCard(CardRole::LeftButton).deskY},
    {gameCard(CardRole::RightButton).deskX, gameCard(CardRole::RightButton).deskY}};
constexpr int kShakeFrames = 6;        // a short shake of the camera
constexpr float kShakeShift = 0.012f;  // m at the aim point
constexpr float kShakeYaw = 2.0f * kDeg;

// The camera's slow drift for one sequence (phases drawn per sequence) and
// its shakes: a quick back-and-forth lasting kShakeFrames.
struct CameraPath {
    double phase[6];
    std::vector<int> shakeStarts;

    DeskView at(int frame) const {
        const double t = frame / kFps;
        DeskView v{static_cast<float>(0.525 + 0.075 * std::sin(0.7 * t + phase[0])),
                   static_cast<float>((37.5 + 7.5 * std::sin(0.5 * t + phase[1])) * kDeg),
                   static_cast<float>(10.0 * std::sin(0.3 * t + phase[2]) * kDeg),
                   static_cast<float>(3.0 * std::sin(0.9 * t + phase[3]) * kDeg),
                   static_cast<float>(0.02 * std::sin(0.4 * t + phase[4])),
                   static_cast<float>(0.015 * std::sin(0.6 * t + phase[5]))};
        for (int start : shakeStarts) {
            const int k = frame - start;
            if (k >= 0 && k < kShakeFrames) {
                const float s = static_cast<float>(std::sin(CV_PI * k / 2.0));
                v.shiftX += kShakeShift * s;
                v.shiftY += 0.5f * kShakeShift * s;
                v.yaw += kShakeYaw * s;
            }
        }
        return v;
    }
};

CameraPath randomPath(cv::RNG& rng, int length, int shakes) {
    CameraPath path;
    for (double& p : path.phase) {
        p = rng.uniform(0.0, 2.0 * CV_PI);
    }
    for (int s = 0; s < shakes; ++s) {
        path.shakeStarts.push_back(rng.uniform(0, std::max(1, length - kShakeFrames)));
    }
    return path;
}

cv::Point2f deskPixel(const MarkerPose& table, cv::Point2f p) {
    cv::Point2f px;
    projectToPixel(markerPointToCamera(table, p.x, p.y), cv::Size(640, 480), px);
    return px;
}

// The hand lying on the desk: middle fingertip at `tip`, arm running along
// the unit desk direction `arm` (table frame, m); drawn flat in the picture at
// the palm's width seen where the palm lies.
HandPlacement handOnDesk(const MarkerPose& table, cv::Point2f tip, cv::Point2f arm, bool left,
                         unsigned seed) {
    const cv::Point2f palm = tip + arm * (1.4f * kPalmWidth);
    const cv::Point2f half = arm * (0.5f * kPalmWidth);
    const cv::Point2f across(-half.y, half.x);
    HandPlacement h;
    h.fingertip = deskPixel(table, tip);
    h.armDirection = deskPixel(table, palm) - h.fingertip;
    h.widthPx =
        0.5f * static_cast<float>(
                   cv::norm(deskPixel(table, palm + half) - deskPixel(table, palm - half)) +
                   cv::norm(deskPixel(table, palm + across) - deskPixel(table, palm - across)));
    h.leftHand = left;
    h.shadowOffset = deskPixel(table, palm + cv::Point2f(0.008f, -0.01f)) - deskPixel(table, palm);
    h.shadowStrength = 0.4f;
    h.textureSeed = seed;
    return h;
}

cv::Mat squareMask(const cv::Point2f corners[4]) {
    cv::Mat mask = cv::Mat::zeros(480, 640, CV_8UC1);
    std::vector<cv::Point> quad;
    for (int k = 0; k < 4; ++k) {
        quad.emplace_back(cvRound(corners[k].x), cvRound(corners[k].y));
    }
    cv::fillConvexPoly(mask, quad, cv::Scalar(255));
    return mask;
}

double shareUnder(const cv::Mat& hand, const cv::Point2f corners[4]) {
    const cv::Mat square = squareMask(corners);
    const int area = cv::countNonZero(square);
    if (area == 0) {
        return 0.0;
    }
    cv::Mat both;
    cv::bitwise_and(hand, square, both);
    return static_cast<double>(cv::countNonZero(both)) / area;
}

// Where the hand is in frame k of a hand sequence: absent, coming in,
// pressing the button card with the fingertips on the table card's near
// corner, reaching over the table card to `reach` metres past that corner,
// holding there, leaving. Returns false while the hand is away.
struct HandPath {
    int side;     // 0 left, 1 right
    float reach;  // m past the corner, toward the table card's middle
    cv::Point2f corner, arm;
    int length;

    bool tipAt(int k, cv::Point2f& tip) const {
        // Phases as shares of the sequence.
        const double s = static_cast<double>(k) / length;
        const cv::Point2f outside = corner + arm * 0.38f;  // off the picture, player's side
        const cv::Point2f deep = corner - arm * reach;
        auto mix = [](cv::Point2f a, cv::Point2f b, double w) {
            const float e =
                static_cast<float>(0.5 - 0.5 * std::cos(CV_PI * std::clamp(w, 0.0, 1.0)));
            return a + (b - a) * e;
        };
        if (s < 0.1 || s >= 0.9) {
            return false;
        }
        if (s < 0.27) {
            tip = mix(outside, corner, (s - 0.1) / 0.17);
        } else if (s < 0.44) {
            tip = corner;
        } else if (s < 0.6) {
            tip = mix(corner, deep, (s - 0.44) / 0.16);
        } else if (s < 0.72) {
            tip = deep;
        } else {
            tip = mix(deep, outside, (s - 0.72) / 0.18);
        }
        return true;
    }
};

const MarkerTruth* truthOf(const BenchFrame& f, int code) {
    for (const MarkerTruth& t : f.markers) {
        if (t.code == code) {
            return &t;
        }
    }
    return nullptr;
}

// How far past the corner the fingertips must reach for `share` of the table
// card's black square to lie under the hand, seen from `table`.
float reachFor(double share, const HandPath& path, const MarkerPose& table, unsigned seed) {
    cv::Point2f square[4];
    markerCorners(table, kTableEdge, cv::Size(640, 480), square);
    float lo = -0.01f, hi = 0.09f;
    for (int i = 0; i < 20; ++i) {
        const float mid = 0.5f * (lo + hi);
        const HandPlacement h =
            handOnDesk(table, path.corner - path.arm * mid, path.arm, path.side == 0, seed);
        (shareUnder(handMask(cv::Size(640, 480), h), square) < share ? lo : hi) = mid;
    }
    return 0.5f * (lo + hi);
}

// Blurs along the picture's motion `motion` (pixels per frame) over `length`
// pixels, centred, as a camera moving during its exposure smears the picture.
void motionBlur(cv::Mat& frame, cv::Point2f motion, double length) {
    const double n = std::hypot(motion.x, motion.y);
    const cv::Point2d d = n > 1e-3 ? cv::Point2d(motion.x / n, motion.y / n) : cv::Point2d(1, 0);
    const int size = 2 * static_cast<int>(std::ceil(length / 2.0)) + 3;
    cv::Mat kernel = cv::Mat::zeros(size, size, CV_32F);
    const cv::Point2d c(size / 2, size / 2);
    const int steps = 8 * size;
    for (int i = 0; i <= steps; ++i) {
        const cv::Point2d p = c + d * (length * (static_cast<double>(i) / steps - 0.5));
        // Bilinear splat of each sample keeps the line's centre exact.
        const int x = static_cast<int>(std::floor(p.x)), y = static_cast<int>(std::floor(p.y));
        const float fx = static_cast<float>(p.x - x), fy = static_cast<float>(p.y - y);
        kernel.at<float>(y, x) += (1 - fx) * (1 - fy);
        kernel.at<float>(y, x + 1) += fx * (1 - fy);
        kernel.at<float>(y + 1, x) += (1 - fx) * fy;
        kernel.at<float>(y + 1, x + 1) += fx * fy;
    }
    kernel /= cv::sum(kernel)[0];
    cv::filter2D(frame, frame, -1, kernel, cv::Point(-1, -1), 0, cv::BORDER_REFLECT);
}

Sequence makeSequence(SequenceKind kind, int length, cv::RNG& rng, int index) {
    cv::Mat desk(480, 640, CV_8UC3);
    drawClutteredDesk(desk, rng);
    const int shakes = kind == SequenceKind::MotionBlur ? 4 : 2;
    const CameraPath camera = randomPath(rng, length, shakes);
    Sequence seq(length);

    HandPath hand{};
    const bool withHand = kind == SequenceKind::HandQuarter || kind == SequenceKind::HandHalf;
    const unsigned seed = static_cast<unsigned>(index + 1);
    if (withHand) {
        hand.side = index % 2;
        const float sign = hand.side == 0 ? -1.0f : 1.0f;
        hand.corner = cv::Point2f(sign * 0.5f * kTableEdge, -0.5f * kTableEdge);
        cv::Point2f arm = kButtonAt[hand.side] - hand.corner;
        arm *= 1.0f / static_cast<float>(cv::norm(arm));
        hand.arm = arm;
        hand.length = length;
        const double target =
            kind == SequenceKind::HandQuarter ? rng.uniform(0.1, 0.25) : rng.uniform(0.3, 0.5);
        // Reach measured where the hand holds still over the table card.
        const int holdFrame = static_cast<int>(0.66 * length);
        hand.reach = reachFor(target, hand, deskTablePose(camera.at(holdFrame)), seed);
    }
    // The table card off the desk for the middle third.
    const int awayFrom = length / 3, awayTo = 2 * length / 3;

    for (int k = 0; k < length; ++k) {
        SequenceFrame& f = seq[k];
        f.frame.stored = desk.clone();
        const bool away = kind == SequenceKind::TableAway && k >= awayFrom && k < awayTo;
        f.tableOnDesk = !away;
        f.framesSinceTableLeft = away ? k - awayFrom + 1 : 0;
        const DeskView view = camera.at(k);
        const MarkerPose table = drawLayout(f.frame, view, !away);
        cv::Point2f tip;
        if (withHand && hand.tipAt(k, tip)) {
            const HandPlacement h = handOnDesk(table, tip, hand.arm, hand.side == 0, seed);
            drawHand(f.frame.stored, h);
            const cv::Mat mask = handMask(f.frame.stored.size(), h);
            if (const MarkerTruth* t = truthOf(f.frame, kTableMarkerCode)) {
                f.tableCovered = shareUnder(mask, t->corners);
            }
            const int buttons[2] = {kLeftButtonCode, kRightButtonCode};
            for (int b = 0; b < 2; ++b) {
                if (const MarkerTruth* t = truthOf(f.frame, buttons[b])) {
                    f.buttonCovered[b] = shareUnder(mask, t->corners);
                }
            }
        }
        if (kind == SequenceKind::MotionBlur) {
            // The layout's middle moves this far in the picture over the
            // frame's exposure: its direction sets the smear's.
            const cv::Point2f before =
                deskPixel(deskTablePose(camera.at(std::max(0, k - 1))), {0, -0.035f});
            const cv::Point2f after = deskPixel(deskTablePose(camera.at(k + 1)), {0, -0.035f});
            applyDeskLight(f.frame.stored, DeskLight::Normal, k / kFps);
            motionBlur(f.frame.stored, after - before, rng.uniform(5.0, 20.0));
            addNoise(f.frame.stored, rng.uniform(2.0, 4.0), rng);
        } else {
            finishFrame(f.frame.stored, DeskLight::Normal, k / kFps, rng);
        }
    }
    return seq;
}

}  // namespace

const char* sequenceKindName(SequenceKind kind) {
    switch (kind) {
        case SequenceKind::HandQuarter:
            return "hand <25%";
        case SequenceKind::HandHalf:
            return "hand 25-50%";
        case SequenceKind::MotionBlur:
            return "blur";
        case SequenceKind::TableAway:
            return "away";
    }
    return "?";
}

std::vector<Sequence> makeSequences(SequenceKind kind, int count, int length, uint64_t seed) {
    cv::RNG rng(seed);
    std::vector<Sequence> out;
    for (int i = 0; i < count; ++i) {
        out.push_back(makeSequence(kind, length, rng, i));
    }
    return out;
}

}  // namespace bench
}  // namespace quorvex
