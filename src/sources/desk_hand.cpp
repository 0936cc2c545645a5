#include "sources/desk_hand.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <vector>

namespace quorvex {

namespace {

// The hand's outline in its own frame, in palm widths: u runs from the middle
// fingertip (u = 0) toward the elbow, v across the hand toward the thumb.
// Proportions of an adult hand lying flat, palm down, fingers together.
constexpr float kKnuckleU = 0.9f;     // knuckles behind the middle fingertip
constexpr float kWristU = 1.9f;       // where palm and forearm meet
constexpr float kFingerWidth = 0.2f;  // index to ring; the little finger is thinner

struct Finger {
    float v;       // centre line across the hand
    float length;  // tip to knuckle
    float width;
};
const Finger kFingers[] = {
    {0.25f, 0.8f, kFingerWidth},    // index
    {0.0f, 0.9f, kFingerWidth},     // middle
    {-0.25f, 0.83f, kFingerWidth},  // ring
    {-0.49f, 0.66f, 0.17f},         // little
};

// Palm, convex, from the index knuckle round the little-finger side.
const cv::Point2f kPalm[] = {
    {kKnuckleU, 0.35f},         {kKnuckleU - 0.03f, 0.1f},  {kKnuckleU, -0.45f},
    {kKnuckleU + 0.12f, -0.6f}, {kKnuckleU + 0.6f, -0.58f}, {kWristU, -0.46f},
    {kWristU, 0.24f},           {kKnuckleU + 0.55f, 0.44f}, {kKnuckleU + 0.1f, 0.42f},
};

// Thumb: two segments from the ball of the thumb to its tip beside the index.
const cv::Point2f kThumbJoints[] = {
    {kWristU - 0.15f, 0.2f}, {kKnuckleU + 0.45f, 0.55f}, {kKnuckleU + 0.05f, 0.64f}};
constexpr float kThumbWidth = 0.24f;

// Forearm: from the wrist it widens a little and runs out of the picture.
constexpr float kWristHalf = 0.36f, kForearmHalf = 0.48f;
constexpr float kArmCentreV = -0.11f;
constexpr float kForearmWidenLength = 2.5f;  // widths over which it widens

// Shading: the skin rolls off toward its outline (darker edges and creases
// between the fingers) over a tenth of a width, and a broad rounding over
// half a width makes the forearm and palm read as volumes.
constexpr float kEdgeRollOff = 0.1f, kBroadRollOff = 0.45f;
constexpr float kEdgeShade = 0.62f, kEdgeGain = 0.25f, kBroadGain = 0.13f;
// Skin tone (BGR) at full light; grey about 175, just above a light desk.
const cv::Vec3f kSkin(138.0f, 164.0f, 218.0f);
constexpr float kBlotchAmplitude = 0.045f;  // relative, over about 0.15 widths
constexpr float kGrainLevels = 3.0f;        // per-pixel noise, grey levels
constexpr float kShadowBlur = 0.1f;         // sigma of the shadow's edge, widths
constexpr int kShadowScale = 4;             // the shadow is made at 1 / 4 resolution
constexpr float kNoLight = 1.0f / 512.0f;   // shadow too faint to change a grey level

constexpr int kShift = 4;  // fixed-point bits for sub-pixel drawing
constexpr float kOne = 1 << kShift;

struct HandFrame {
    cv::Point2f tip, along, across;  // across points to the thumb side
    float width;
    cv::Point2f offset;  // subtracted from every point (the drawing window's origin)

    cv::Point2f at(float u, float v) const {
        return tip + width * (u * along + v * across) - offset;
    }
    static cv::Point fixed(cv::Point2f p) {
        return cv::Point(cvRound(p.x * kOne), cvRound(p.y * kOne));
    }
};

HandFrame handFrame(const HandPlacement& hand) {
    const float length = std::hypot(hand.armDirection.x, hand.armDirection.y);
    if (!(hand.widthPx > 0.0f) || !(length > 0.0f) || !std::isfinite(length)) {
        throw std::invalid_argument(
            "drawHand: the hand needs a positive width and an arm direction");
    }
    HandFrame f;
    f.tip = hand.fingertip;
    f.along = hand.armDirection * (1.0f / length);
    // Fingers point along -along. Frames are stored bottom row first, so the
    // stored frame is seen with y up: a right hand, palm down, has its thumb a
    // quarter turn counter-clockwise from where the fingers point.
    const cv::Point2f fingers = -f.along;
    f.across =
        hand.leftHand ? cv::Point2f(fingers.y, -fingers.x) : cv::Point2f(-fingers.y, fingers.x);
    f.width = hand.widthPx;
    return f;
}

void fillCapsule(cv::Mat& mask, const HandFrame& f, cv::Point2f a, cv::Point2f b, float width) {
    const cv::Point2f pa = f.at(a.x, a.y), pb = f.at(b.x, b.y);
    const float radius = 0.5f * width * f.width;
    cv::Point2f side = pb - pa;
    const float n = std::hypot(side.x, side.y);
    if (n > 0.0f) {
        side = cv::Point2f(-side.y, side.x) * (radius / n);
        const cv::Point quad[4] = {HandFrame::fixed(pa + side), HandFrame::fixed(pb + side),
                                   HandFrame::fixed(pb - side), HandFrame::fixed(pa - side)};
        cv::fillConvexPoly(mask, quad, 4, cv::Scalar(255), cv::LINE_AA, kShift);
    }
    const int r = cvRound(radius * kOne);
    cv::circle(mask, HandFrame::fixed(pa), r, cv::Scalar(255), cv::FILLED, cv::LINE_AA, kShift);
    cv::circle(mask, HandFrame::fixed(pb), r, cv::Scalar(255), cv::FILLED, cv::LINE_AA, kShift);
}

// How far the forearm must run to leave a picture of `size` from the tip.
float armLength(const HandFrame& f, cv::Size size) {
    const float w = static_cast<float>(size.width), h = static_cast<float>(size.height);
    float far = 0.0f;
    for (const cv::Point2f corner :
         {cv::Point2f(0, 0), cv::Point2f(w, 0), cv::Point2f(0, h), cv::Point2f(w, h)}) {
        far = std::max(far, std::hypot(corner.x - f.tip.x, corner.y - f.tip.y));
    }
    return far / f.width + 1.0f;
}

// Anti-aliased coverage of the hand (0..255) in the window of `f`.
void drawCoverage(cv::Mat& mask, const HandFrame& f, float armEndU) {
    for (const Finger& finger : kFingers) {
        const float tipU = kKnuckleU - finger.length + 0.5f * finger.width;
        fillCapsule(mask, f, {tipU, finger.v}, {kKnuckleU + 0.1f, finger.v}, finger.width);
    }
    std::vector<cv::Point> palm;
    for (const cv::Point2f& p : kPalm) {
        palm.push_back(HandFrame::fixed(f.at(p.x, p.y)));
    }
    cv::fillConvexPoly(mask, palm, cv::Scalar(255), cv::LINE_AA, kShift);
    fillCapsule(mask, f, kThumbJoints[0], kThumbJoints[1], kThumbWidth);
    fillCapsule(mask, f, kThumbJoints[1], kThumbJoints[2], kThumbWidth * 0.9f);
    const float widenEnd = kWristU + kForearmWidenLength;
    const cv::Point arm[6] = {
        HandFrame::fixed(f.at(kWristU - 0.1f, kArmCentreV + kWristHalf)),
        HandFrame::fixed(f.at(widenEnd, kArmCentreV + kForearmHalf)),
        HandFrame::fixed(f.at(std::max(armEndU, widenEnd), kArmCentreV + kForearmHalf)),
        HandFrame::fixed(f.at(std::max(armEndU, widenEnd), kArmCentreV - kForearmHalf)),
        HandFrame::fixed(f.at(widenEnd, kArmCentreV - kForearmHalf)),
        HandFrame::fixed(f.at(kWristU - 0.1f, kArmCentreV - kWristHalf)),
    };
    cv::fillConvexPoly(mask, arm, 6, cv::Scalar(255), cv::LINE_AA, kShift);
}

// The part of the picture the hand and its shadow can touch.
cv::Rect touchedWindow(const HandFrame& f, const HandPlacement& hand, cv::Size size,
                       float armEndU) {
    std::vector<cv::Point2f> points;
    for (float u : {-0.1f, kWristU, armEndU}) {
        for (float v : {-0.7f, 0.8f}) {
            const cv::Point2f p = f.at(u, v);
            points.push_back(p);
            points.push_back(p + hand.shadowOffset);
        }
    }
    const cv::Rect2f box = cv::boundingRect(points);
    const float margin = 3.0f * kShadowBlur * f.width + 2.0f;
    const cv::Rect window(cv::Point(static_cast<int>(std::floor(box.x - margin)),
                                    static_cast<int>(std::floor(box.y - margin))),
                          cv::Point(static_cast<int>(std::ceil(box.br().x + margin)) + 1,
                                    static_cast<int>(std::ceil(box.br().y + margin)) + 1));
    return window & cv::Rect(cv::Point(0, 0), size);
}

}  // namespace

cv::Mat handMask(cv::Size size, const HandPlacement& hand) {
    HandFrame f = handFrame(hand);
    cv::Mat coverage = cv::Mat::zeros(size, CV_8UC1);
    drawCoverage(coverage, f, armLength(f, size));
    cv::Mat mask;
    cv::threshold(coverage, mask, 127, 255, cv::THRESH_BINARY);
    return mask;
}

void drawHand(cv::Mat& frame, const HandPlacement& hand) {
    if (frame.type() != CV_8UC3) {
        throw std::invalid_argument("drawHand: the frame must be 8-bit BGR");
    }
    HandFrame f = handFrame(hand);
    const float armEndU = armLength(f, frame.size());
    const cv::Rect window = touchedWindow(f, hand, frame.size(), armEndU);
    if (window.empty()) {
        return;
    }
    f.offset = cv::Point2f(window.tl());
    cv::Mat coverage = cv::Mat::zeros(window.size(), CV_8UC1);
    drawCoverage(coverage, f, armEndU);

    // Shadow: the hand's outline moved by the offset, its edge blurred. The
    // edge is soft over several pixels, so the shadow is made at a quarter of
    // the resolution and enlarged (a full-size blur costs several ms a frame).
    const cv::Size small((window.width + kShadowScale - 1) / kShadowScale,
                         (window.height + kShadowScale - 1) / kShadowScale);
    cv::Mat smallCoverage, shadow;
    cv::resize(coverage, smallCoverage, small, 0, 0, cv::INTER_AREA);
    smallCoverage.convertTo(smallCoverage, CV_32F, 1.0 / 255.0);
    const float inv = 1.0f / kShadowScale;
    const cv::Matx23f move(1, 0, hand.shadowOffset.x * inv, 0, 1, hand.shadowOffset.y * inv);
    cv::warpAffine(smallCoverage, shadow, move, small, cv::INTER_LINEAR, cv::BORDER_REPLICATE);
    const double sigma = std::max(0.5, static_cast<double>(kShadowBlur * f.width * inv));
    cv::GaussianBlur(shadow, shadow, cv::Size(), sigma, sigma, cv::BORDER_REPLICATE);
    cv::resize(shadow, shadow, window.size(), 0, 0, cv::INTER_LINEAR);

    // Skin shading from the distance to the outline (pixels), measured at
    // half resolution: the shading changes over several pixels, and the
    // distance transform of the whole window costs a few ms a frame.
    cv::Mat half, inside, distance;
    cv::resize(coverage, half, cv::Size((window.width + 1) / 2, (window.height + 1) / 2), 0, 0,
               cv::INTER_AREA);
    cv::threshold(half, inside, 127, 255, cv::THRESH_BINARY);
    cv::distanceTransform(inside, distance, cv::DIST_L2, 3);
    cv::resize(distance, distance, window.size(), 0, 0, cv::INTER_LINEAR);
    distance *= 2.0;

    // Blotches: a coarse random field smoothly enlarged; grain per pixel.
    cv::RNG rng(0x9e3779b9u ^ hand.textureSeed);
    const int cell = std::max(2, cvRound(0.15f * f.width));
    cv::Mat blotch(window.height / cell + 2, window.width / cell + 2, CV_32FC1);
    rng.fill(blotch, cv::RNG::NORMAL, 0.0, kBlotchAmplitude);
    cv::resize(blotch, blotch, cv::Size(blotch.cols * cell, blotch.rows * cell), 0, 0,
               cv::INTER_LINEAR);

    const float strength = std::clamp(hand.shadowStrength, 0.0f, 1.0f);
    for (int r = 0; r < window.height; ++r) {
        cv::Vec3b* px = frame.ptr<cv::Vec3b>(window.y + r) + window.x;
        const uchar* cov = coverage.ptr<uchar>(r);
        const float* sh = shadow.ptr<float>(r);
        const float* dist = distance.ptr<float>(r);
        const float* bl = blotch.ptr<float>(r);
        for (int c = 0; c < window.width; ++c) {
            if (cov[c] == 0 && strength * sh[c] < kNoLight) {
                continue;  // neither hand nor shadow here
            }
            const float light = 1.0f - strength * sh[c];
            cv::Vec3f desk(px[c][0] * light, px[c][1] * light, px[c][2] * light);
            const float alpha = cov[c] / 255.0f;
            if (alpha > 0.0f) {
                const float d = dist[c] / f.width;
                const float edge = std::min(1.0f, d / kEdgeRollOff);
                const float broad = std::min(1.0f, d / kBroadRollOff);
                const float shade =
                    (kEdgeShade + kEdgeGain * edge * (2.0f - edge) + kBroadGain * broad) *
                    (1.0f + bl[c]);
                const float grain = static_cast<float>(rng.gaussian(kGrainLevels));
                const cv::Vec3f skin = kSkin * shade + cv::Vec3f(grain, grain, grain);
                desk = desk * (1.0f - alpha) + skin * alpha;
            }
            px[c] = cv::Vec3b(cv::saturate_cast<uchar>(desk[0]), cv::saturate_cast<uchar>(desk[1]),
                              cv::saturate_cast<uchar>(desk[2]));
        }
    }
}

HandPlacement armOverCard(const cv::Point2f card[4], float cover, float widthInCards) {
    const cv::Point2f centre = 0.25f * (card[0] + card[1] + card[2] + card[3]);
    float low = card[0].y, high = card[0].y, width = 0.0f;
    for (int i = 0; i < 4; ++i) {
        low = std::min(low, card[i].y);
        high = std::max(high, card[i].y);
        width = std::max(width, std::fabs(card[i].x - centre.x) * 2.0f);
    }
    HandPlacement arm;
    arm.widthPx = widthInCards * width;
    // The fingertips lie about 0.9 palm widths beyond the knuckles: at cover
    // 1 the knuckles have passed the card's far edge.
    const float reach = (high - low) + 0.9f * arm.widthPx;
    arm.fingertip = cv::Point2f(centre.x, low + cover * reach);
    arm.armDirection = cv::Point2f(0.0f, -1.0f);
    return arm;
}

}  // namespace quorvex
