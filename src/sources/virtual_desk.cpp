#include "sources/virtual_desk.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>

#include "cards/game_cards.h"
#include "sources/marker_renderer.h"

namespace quorvex {

namespace {

constexpr double kTwoPi = 6.283185307179586;
constexpr float kDegree = 0.017453292f;

// Exposure: black ink and white paper come out well apart around the
// tracker's default threshold of 120; the desk lies between, above it.
const MarkerAppearance kLook{cv::Vec3b(30, 30, 30), cv::Vec3b(214, 222, 226), 1.0f};

// A player's hand over a pressed button card (metres, on the desk): an adult
// palm's width, the middle fingertip this far inside the table card's near
// corner, the shadow cast toward the player's right and the player (light
// from the far left).
constexpr float kPalmWidth = 0.088f;
constexpr float kFingertipInset = 0.012f;
constexpr float kShadowRight = 0.008f, kShadowNear = 0.010f;
constexpr float kShadowStrength = 0.4f;
constexpr float kTableSizeIfAbsent = 0.08f;  // where the fingers reach if no table card is laid

// The bumper cards slide slowly to and fro about their resting places, as if
// nudged now and then (amplitude in metres on the desk, period in seconds,
// phase in radians); the other cards lie still.
struct Slide {
    CardRole role;
    float x, y, period, phase;
};
const Slide kSlides[] = {
    {CardRole::Bumper1, 0.0f, 0.004f, 9.0f, 0.0f},  // left, across the table
    {CardRole::Bumper2, 0.004f, 0.0f, 8.0f, 1.0f},  // far, along it
    {CardRole::Bumper3, 0.0f, 0.004f, 7.0f, 2.0f},  // right
};

// Which hand covers a card: 0 none, 1 the left hand, 2 the right hand.
int handOf(CardRole role) {
    return role == CardRole::LeftButton ? 1 : role == CardRole::RightButton ? 2 : 0;
}

double wave(double t, double period, double phase) {
    return std::sin(kTwoPi * t / period + phase);
}

// Light wood: a mid tone with faint grain and a soft fall-off of the light
// toward the edges. No dark patches, so nothing on it looks like a marker.
cv::Mat renderBackground(const CameraModel& camera) {
    cv::Mat desk(camera.heightPx, camera.widthPx, CV_8UC3);
    cv::RNG rng(20261215);
    const double cx = camera.centreX(), cy = camera.centreY();
    for (int r = 0; r < desk.rows; ++r) {
        cv::Vec3b* row = desk.ptr<cv::Vec3b>(r);
        for (int c = 0; c < desk.cols; ++c) {
            const double grain = 5.0 * std::sin(c * 0.045 + 2.5 * std::sin(r * 0.011)) +
                                 2.5 * std::sin(c * 0.21 + r * 0.02);
            const double dx = (c - cx) / cx, dy = (r - cy) / cy;
            const double light = 1.0 - 0.1 * (dx * dx + dy * dy);
            const double noise = rng.gaussian(2.0);
            const double base[3] = {118.0, 158.0, 192.0};  // BGR, grey about 165
            for (int ch = 0; ch < 3; ++ch) {
                row[c][ch] = cv::saturate_cast<uchar>((base[ch] + grain) * light + noise);
            }
        }
    }
    return desk;
}

}  // namespace

VirtualDesk::VirtualDesk(const std::string& markerFile, bool paced, float focalPx,
                         double framesPerSecond) {
    build(readMarkerConfig(markerFile), paced, focalPx, framesPerSecond);
}

VirtualDesk::VirtualDesk(const std::vector<MarkerFileEntry>& markers, bool paced, float focalPx,
                         double framesPerSecond) {
    build(markers, paced, focalPx, framesPerSecond);
}

void VirtualDesk::build(const std::vector<MarkerFileEntry>& markers, bool paced, float focalPx,
                        double framesPerSecond) {
    if (std::isfinite(framesPerSecond) && framesPerSecond > 0.0) {
        deskFramesPerSecond = framesPerSecond;
    }
    camera = CameraModel::forPicture(CameraModel::kDesignedWidthPx, CameraModel::kDesignedHeightPx,
                                     focalPx);
    background = renderBackground(camera);
    for (const GameCard& place : kGameCards) {
        auto it = std::find_if(markers.begin(), markers.end(),
                               [&](const MarkerFileEntry& m) { return m.code == place.code; });
        if (it == markers.end() || !(it->size > 0.0f)) {
            continue;
        }
        Card card;
        card.code = place.code;
        card.size = it->size;
        card.x = place.deskX;
        card.y = place.deskY;
        card.turn = place.deskTurnDeg * kDegree;
        for (const Slide& slide : kSlides) {
            if (slide.role == place.role) {
                card.slideX = slide.x;
                card.slideY = slide.y;
                card.slidePeriod = slide.period;
                card.slidePhase = slide.phase;
            }
        }
        card.hiddenBy = handOf(place.role);
        if (place.role == CardRole::Table) {
            tableSize = card.size;
        }
        // The card printed flat, facing the camera, with about as many pixels
        // per cell as it gets on the desk, so that the per-frame warp neither
        // blurs nor skips much.
        const int perCell =
            std::clamp(static_cast<int>(std::lround(static_cast<double>(camera.focalPx) * it->size /
                                                    6.0 / 0.45)),
                       4, 16);
        const int side = 8 * perCell + 2;
        const float distance = CameraModel::kDesignedFocalPx * it->size / (6.0f * perCell);
        card.sheet.create(side, side, CV_8UC3);
        card.sheet.setTo(cv::Scalar(kLook.paper[0], kLook.paper[1], kLook.paper[2]));
        renderMarker(card.sheet, card.code, card.size,
                     MarkerPose{{0.0f, 0.0f, -distance}, Quaternion()}, card.sheetCorners, kLook);
        cards.push_back(card);
    }
    frame.create(camera.heightPx, camera.widthPx, CV_8UC3);
    grabFrame();
    readDimensions();
    pacer = FramePacer(paced ? deskFramesPerSecond : 0.0);
}

void VirtualDesk::setButtonsHidden(bool left, bool right) {
    leftHidden = left;
    rightHidden = right;
}

void VirtualDesk::setCardShift(int code, float dx, float dy) {
    for (Card& card : cards) {
        if (card.code == code) {
            card.shiftX = dx;
            card.shiftY = dy;
        }
    }
}

void VirtualDesk::setCardRemoved(int code, bool removed) {
    for (Card& card : cards) {
        if (card.code == code) {
            card.removed = removed;
        }
    }
}

void VirtualDesk::setTime(double seconds) {
    frameIndex = std::lround(seconds * deskFramesPerSecond);
}

double VirtualDesk::nextFrameTime() const {
    return static_cast<double>(frameIndex) / deskFramesPerSecond;
}

const cv::Mat& VirtualDesk::grabFrame() {
    renderDesk(nextFrameTime());
    ++frameIndex;
    pacer.wait();
    return frame;
}

const VirtualDesk::Card* VirtualDesk::seenCard(int code) const {
    for (const Card& card : cards) {
        if (card.code == code && card.seen) {
            return &card;
        }
    }
    return nullptr;
}

bool VirtualDesk::cardPose(int code, MarkerPose& pose) const {
    const Card* card = seenCard(code);
    if (card != nullptr) {
        pose = card->pose;
    }
    return card != nullptr;
}

bool VirtualDesk::cardCorners(int code, cv::Point2f corners[4]) const {
    const Card* card = seenCard(code);
    if (card != nullptr) {
        std::copy(card->corners, card->corners + 4, corners);
    }
    return card != nullptr;
}

// The table marker's pose: the camera looks down at the desk from the
// player's side, 29 to 37 degrees from vertical and about 0.45 m away,
// swaying slowly as a hand-held or loosely mounted webcam would.
MarkerPose VirtualDesk::tablePose(double t) const {
    const float tilt = static_cast<float>((33.0 + 4.0 * wave(t, 11.0, 0.0)) * kDegree);
    const float yaw = static_cast<float>(5.0 * wave(t, 17.0, 1.0) * kDegree);
    const float roll = static_cast<float>(2.0 * wave(t, 13.0, 2.0) * kDegree);
    const float distance = static_cast<float>(0.45 + 0.025 * wave(t, 19.0, 0.5));
    const float shiftX = static_cast<float>(0.012 * wave(t, 23.0, 0.0));
    const float shiftY = static_cast<float>(0.008 * wave(t, 29.0, 1.0));
    // Camera axes: a turn about x by -tilt tips the desk's far side (+y)
    // away from the camera; yaw turns the desk about its own normal.
    Quaternion q =
        multiplyQuaternions(axisAngleQuaternion({0.0f, 0.0f, 1.0f}, roll),
                            multiplyQuaternions(axisAngleQuaternion({1.0f, 0.0f, 0.0f}, -tilt),
                                                axisAngleQuaternion({0.0f, 0.0f, 1.0f}, yaw)));
    // The middle of the layout (a little in front of the table marker) is
    // where the camera looks.
    const Vector3 aim = markerPointToCamera(MarkerPose{Vector3{}, q}, 0.0f, -0.035f);
    return MarkerPose{{shiftX - aim.x, shiftY - aim.y, -distance - aim.z}, q};
}

bool VirtualDesk::setLens(double k1, double k2) {
    const CameraModel& picture = lens ? pinholeCamera : camera;
    const LensModel model =
        LensModel::radial(picture.widthPx, picture.heightPx, picture.focalPx, k1, k2);
    if (model.foldsWithinPicture()) {
        return false;
    }
    if (lens) {
        camera = pinholeCamera;
        background = pinholeBackground;
        lens.reset();
    }
    if (!model.bends()) {
        return true;
    }
    lens = std::make_unique<LensBending>(model, camera.focalPx);
    pinholeCamera = camera;
    pinholeBackground = background;
    // The desk is drawn on the canvas with its camera; renderDesk bends it.
    camera = lens->canvasCamera();
    background = renderBackground(camera);
    return true;
}

void VirtualDesk::renderDesk(double t) {
    // Through a lens the desk is drawn on the wider canvas and bent into the
    // frame at the end.
    if (lens) {
        std::swap(frame, canvas);
    }
    background.copyTo(frame);
    const MarkerPose table = tablePose(t);
    for (Card& card : cards) {
        card.seen = drawCard(card, table, t);
        if (card.seen) {
            if (lens) {
                for (cv::Point2f& corner : card.corners) {
                    corner = lens->rawFromCanvas(corner);
                }
            }
        }
    }
    hands.clear();
    for (const Card& card : cards) {
        if ((card.hiddenBy == 1 && leftHidden) || (card.hiddenBy == 2 && rightHidden)) {
            hands.push_back(handOver(card, table));
            drawHand(frame, hands.back());
        }
    }
    applyDeskLight(frame, light, t);
    if (lens) {
        lens->bend(frame, canvas);
        std::swap(frame, canvas);
    }
}

bool VirtualDesk::drawCard(Card& card, const MarkerPose& table, double t) {
    if (card.removed) {
        return false;
    }
    float x = card.x + card.shiftX, y = card.y + card.shiftY;
    if (card.slidePeriod > 0.0f) {
        const float s = static_cast<float>(wave(t, card.slidePeriod, card.slidePhase));
        x += card.slideX * s;
        y += card.slideY * s;
    }
    const Vector3 at = markerPointToCamera(table, x, y);
    const Quaternion q =
        multiplyQuaternions(table.q, axisAngleQuaternion({0.0f, 0.0f, 1.0f}, card.turn));
    card.pose = MarkerPose{at, q};
    if (!markerCorners(card.pose, card.size, frame.size(), card.corners, camera)) {
        return false;
    }
    const cv::Matx33d toFrame(cv::getPerspectiveTransform(card.sheetCorners, card.corners));
    // Bounding box of the whole sheet in the frame.
    const float last = static_cast<float>(card.sheet.cols) - 0.5f;
    const cv::Point2f sheetEdges[4] = {{-0.5f, -0.5f}, {last, -0.5f}, {last, last}, {-0.5f, last}};
    float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
    for (const cv::Point2f& e : sheetEdges) {
        const cv::Vec3d p = toFrame * cv::Vec3d(e.x, e.y, 1.0);
        if (!(p[2] > 0.0)) {
            return false;
        }
        x0 = std::min(x0, static_cast<float>(p[0] / p[2]));
        x1 = std::max(x1, static_cast<float>(p[0] / p[2]));
        y0 = std::min(y0, static_cast<float>(p[1] / p[2]));
        y1 = std::max(y1, static_cast<float>(p[1] / p[2]));
    }
    const cv::Rect box(
        cv::Point(static_cast<int>(std::floor(x0)), static_cast<int>(std::floor(y0))),
        cv::Point(static_cast<int>(std::ceil(x1)) + 1, static_cast<int>(std::ceil(y1)) + 1));
    const cv::Rect roi = box & cv::Rect(0, 0, frame.cols, frame.rows);
    if (roi.empty()) {
        return false;
    }
    const cv::Matx33d shift(1, 0, -roi.x, 0, 1, -roi.y, 0, 0, 1);
    cv::Mat target = frame(roi);
    cv::warpPerspective(card.sheet, target, shift * toFrame, roi.size(), cv::INTER_LINEAR,
                        cv::BORDER_TRANSPARENT);
    // A card under a hand lies on the desk but is not seen: the hand drawn
    // over it covers its black square.
    return !((card.hiddenBy == 1 && leftHidden) || (card.hiddenBy == 2 && rightHidden));
}

// The hand pressing `button`: the fingertips over the table card's near
// corner on the button's side, the palm over the button card, the forearm
// running on toward the player. The hand is drawn flat in the picture, its
// width the palm's width seen where the palm lies.
HandPlacement VirtualDesk::handOver(const Card& button, const MarkerPose& table) const {
    const float side = button.x < 0.0f ? -1.0f : 1.0f;
    const float half = 0.5f * (tableSize > 0.0f ? tableSize : kTableSizeIfAbsent) - kFingertipInset;
    const auto pixel = [&](float x, float y) {
        cv::Point2f p;
        projectToPixel(markerPointToCamera(table, x, y), frame.size(), p, camera);
        return p;
    };
    const cv::Point2f tip = pixel(side * half, -half);
    const cv::Point2f palm = pixel(button.x, button.y);
    // Desk directions at the palm: along the arm and across it.
    const float ax = button.x - side * half, ay = button.y + half;
    const float an = std::hypot(ax, ay);
    const float ux = ax / an * 0.5f * kPalmWidth, uy = ay / an * 0.5f * kPalmWidth;
    const float acrossPx = static_cast<float>(
        cv::norm(pixel(button.x - uy, button.y + ux) - pixel(button.x + uy, button.y - ux)));
    const float alongPx = static_cast<float>(
        cv::norm(pixel(button.x + ux, button.y + uy) - pixel(button.x - ux, button.y - uy)));
    HandPlacement hand;
    hand.fingertip = tip;
    hand.armDirection = palm - tip;
    hand.widthPx = 0.5f * (acrossPx + alongPx);
    hand.leftHand = side < 0.0f;
    hand.shadowOffset = pixel(button.x + kShadowRight, button.y - kShadowNear) - palm;
    hand.shadowStrength = kShadowStrength;
    hand.textureSeed = hand.leftHand ? 1u : 2u;
    return hand;
}

}  // namespace quorvex
