#include "calibration/desk_views.h"

#include <cmath>

#include "cards/game_cards.h"
#include "pose/pose_math.h"
#include "sources/lens_pictures.h"
#include "sources/marker_renderer.h"

namespace quorvex::calibrate {
namespace {

constexpr double kRadiansPerDegree = 3.14159265358979323846 / 180.0;

// Camera axes and position in the desk frame.
struct CameraAxes {
    cv::Vec3d x, y, z, position;
};

CameraAxes axesOf(const CameraPlacement& p) {
    const double el = p.elevationDegrees * kRadiansPerDegree;
    const double az = p.azimuthDegrees * kRadiansPerDegree;
    const double roll = p.rollDegrees * kRadiansPerDegree;
    CameraAxes a;
    // z points from the target back to the camera (the camera looks along -z).
    a.z = cv::Vec3d(std::cos(el) * std::sin(az), -std::cos(el) * std::cos(az), std::sin(el));
    const cv::Vec3d level(std::cos(az), std::sin(az), 0.0);  // horizontal, to the right
    const cv::Vec3d up = a.z.cross(level);
    a.x = std::cos(roll) * level + std::sin(roll) * up;
    a.y = a.z.cross(a.x);
    a.position = cv::Vec3d(p.targetX, p.targetY, 0.0) + p.distance * a.z;
    return a;
}

// The card of `role` at its printed size, laid at (x, y) turned by
// turnDegrees: more askew than the virtual desk lays them, as a hand does.
DeskCard laid(CardRole role, float x, float y, float turnDegrees) {
    const GameCard& card = gameCard(role);
    return DeskCard{card.code, card.sizeM, x, y, turnDegrees};
}

}  // namespace

const std::vector<DeskCard>& handLaidCards() {
    static const std::vector<DeskCard> cards = {
        laid(CardRole::Table, 0.0f, 0.0f, 3.0f),             // nearly square to the player
        laid(CardRole::Bumper1, -0.09f, 0.07f, 17.0f),       // far left
        laid(CardRole::Bumper2, 0.01f, 0.10f, -8.0f),        // far middle
        laid(CardRole::Bumper3, 0.10f, 0.06f, 31.0f),        // far right
        laid(CardRole::LeftButton, -0.11f, -0.09f, -12.0f),  // in front
        laid(CardRole::RightButton, 0.12f, -0.085f, 6.0f),   // in front
    };
    return cards;
}

const std::vector<CameraPlacement>& filmingPlacements() {
    static const std::vector<CameraPlacement> placements = {
        {0.50f, 50.0f, 0.0f, 0.0f, 0.0f, 0.0f},       // the playing position
        {0.55f, 40.0f, -25.0f, 3.0f, 0.01f, 0.0f},    // from the front left, lower
        {0.55f, 40.0f, 25.0f, -4.0f, -0.01f, 0.0f},   // from the front right, lower
        {0.48f, 62.0f, 10.0f, 0.0f, 0.0f, 0.01f},     // higher
        {0.60f, 35.0f, -40.0f, 6.0f, 0.0f, 0.02f},    // low, far to the left
        {0.60f, 35.0f, 40.0f, -6.0f, 0.0f, 0.02f},    // low, far to the right
        {0.45f, 55.0f, -10.0f, 10.0f, -0.02f, 0.0f},  // close, rolled
        {0.52f, 45.0f, 15.0f, -10.0f, 0.02f, -0.01f},
        {0.58f, 38.0f, 0.0f, 0.0f, 0.0f, 0.03f},   // low from the front
        {0.50f, 70.0f, -20.0f, 0.0f, 0.0f, 0.0f},  // steep
        {0.53f, 48.0f, 30.0f, 2.0f, 0.01f, 0.01f},
        {0.57f, 42.0f, -30.0f, -2.0f, -0.01f, 0.01f},
    };
    return placements;
}

std::vector<CameraPlacement> edgeReachingPlacements(int count, unsigned seed) {
    cv::RNG rng(seed);
    std::vector<CameraPlacement> placements;
    // The camera looks past the cards toward one of eight directions in turn
    // (or at them), so the cards lie toward the opposite edge or corner.
    const float aims[9][2] = {{0, 0},  {1, 0},   {1, 1},  {0, 1}, {-1, 1},
                              {-1, 0}, {-1, -1}, {0, -1}, {1, -1}};
    for (int i = 0; i < count; ++i) {
        const float* aim = aims[i % 9];
        CameraPlacement p;
        p.distance = static_cast<float>(rng.uniform(0.30, 0.42));
        p.elevationDegrees = static_cast<float>(rng.uniform(38.0, 68.0));
        p.azimuthDegrees = static_cast<float>(rng.uniform(-35.0, 35.0));
        p.rollDegrees = static_cast<float>(rng.uniform(-12.0, 12.0));
        p.targetX = aim[0] * static_cast<float>(rng.uniform(0.15, 0.23));
        p.targetY = aim[1] * static_cast<float>(rng.uniform(0.11, 0.17));
        placements.push_back(p);
    }
    return placements;
}

std::vector<double> rayErrorsPx(const LensModel& measured, const LensModel& truth) {
    std::vector<double> errors;
    const int w = truth.widthPx, h = truth.heightPx;
    constexpr int kStepPx = 8;
    for (int y = h / 20; y <= h - h / 20; y += kStepPx) {
        for (int x = w / 20; x <= w - w / 20; x += kStepPx) {
            const cv::Point2d a = measured.undistortNormalised(
                {(x - measured.cx) / measured.fx, (y - measured.cy) / measured.fy});
            const cv::Point2d b =
                truth.undistortNormalised({(x - truth.cx) / truth.fx, (y - truth.cy) / truth.fy});
            errors.push_back(truth.fx * cv::norm(a - b));
        }
    }
    return errors;
}

MarkerPose cardPoseInCamera(const DeskCard& card, const CameraPlacement& placement) {
    const CameraAxes a = axesOf(placement);
    const double turn = card.turnDegrees * kRadiansPerDegree;
    // Desk-frame axes of the card: x and y in the desk plane, z up.
    const cv::Vec3d cx(std::cos(turn), std::sin(turn), 0.0);
    const cv::Vec3d cy(-std::sin(turn), std::cos(turn), 0.0);
    const cv::Vec3d cz(0.0, 0.0, 1.0);
    const cv::Vec3d axes[3] = {a.x, a.y, a.z};
    const cv::Vec3d cardAxes[3] = {cx, cy, cz};
    cv::Matx33f rotation;
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) {
            rotation(r, c) = static_cast<float>(axes[r].dot(cardAxes[c]));
        }
    }
    const cv::Vec3d offset = cv::Vec3d(card.x, card.y, 0.0) - a.position;
    const Quaternion q = rotationToQuaternion(rotation);
    MarkerPose pose;
    pose.t.x = static_cast<float>(a.x.dot(offset));
    pose.t.y = static_cast<float>(a.y.dot(offset));
    pose.t.z = static_cast<float>(a.z.dot(offset));
    pose.q.x = q.x;
    pose.q.y = q.y;
    pose.q.z = q.z;
    pose.q.w = q.w;
    return pose;
}

cv::Mat renderDeskView(const std::vector<DeskCard>& cards, const CameraPlacement& placement,
                       const CameraModel& camera, calibrate::PictureCards* truth,
                       const LensModel* lens) {
    // Through a lens: the pinhole's wider canvas first, bent into the picture.
    const bool bent = lens != nullptr && !lens->isCentredPinhole();
    const LensBending bending(
        bent ? *lens : LensModel::radial(camera.widthPx, camera.heightPx, camera.focalPx, 0.0, 0.0),
        camera.focalPx);
    const CameraModel& drawn = bent ? bending.canvasCamera() : camera;
    cv::Mat frame(drawn.heightPx, drawn.widthPx, CV_8UC3, cv::Scalar(120, 128, 136));
    const cv::Rect inside(2, 2, camera.widthPx - 4, camera.heightPx - 4);
    for (const DeskCard& card : cards) {
        calibrate::CardView view;
        view.edgeLength = card.size;
        if (!renderMarker(frame, card.code, card.size, cardPoseInCamera(card, placement),
                          view.corners, MarkerAppearance(), drawn)) {
            continue;
        }
        bool whole = true;
        for (cv::Point2f& p : view.corners) {
            p = bent ? bending.rawFromCanvas(p) : p;
            whole = whole && inside.contains(p);
        }
        if (truth != nullptr && whole) {
            truth->push_back(view);
        }
    }
    if (!bent) {
        return frame;
    }
    cv::Mat raw;
    bending.bend(frame, raw);
    return raw;
}

void appendOpenCvViews(const calibrate::PictureCards& cards,
                       std::vector<std::vector<cv::Point3f>>& object,
                       std::vector<std::vector<cv::Point2f>>& image) {
    for (const calibrate::CardView& c : cards) {
        const float h = 0.5f * c.edgeLength;
        object.push_back({{-h, h, 0.0f}, {-h, -h, 0.0f}, {h, -h, 0.0f}, {h, h, 0.0f}});
        image.emplace_back(c.corners, c.corners + 4);
    }
}

}  // namespace quorvex::calibrate
