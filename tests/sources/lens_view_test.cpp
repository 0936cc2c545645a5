// The virtual desk through a lens: the tracker given the lens places the
// table card where it lies anywhere in the picture; the straightened picture
// shows the cards where the game's pinhole puts them; without a lens nothing
// changes.
#include <gtest/gtest.h>

#include <cmath>
#include <opencv2/core.hpp>

#include "cards/game_cards.h"
#include "sources/lens_pictures.h"
#include "sources/marker_renderer.h"
#include "sources/virtual_desk.h"
#include "tracking/marker_tracker.h"

namespace quorvex {
namespace {

constexpr double kWebcamK1 = -0.25, kWebcamK2 = 0.08;

double rotationErrorDegrees(const Quaternion& a, const Quaternion& b) {
    const double dot = std::fabs(a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w);
    return 2.0 * std::acos(std::min(1.0, dot)) * 180.0 / 3.14159265358979323846;
}

double distanceMm(const Vector3& a, const Vector3& b) {
    return 1000.0 * std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) +
                              (a.z - b.z) * (a.z - b.z));
}

// How far the cards' layout is moved on the desk (metres), so that the
// table card lies in the middle of the picture, near its left edge, near a
// corner.
const struct Shift {
    const char* where;
    float dx, dy;
} kShifts[] = {
    {"middle", 0.0f, 0.0f},
    {"left edge", -0.17f, 0.0f},
    {"far right corner", 0.16f, 0.11f},
};

// The webcam's lens as the tracker and the straightener take it: the desk's
// 640 x 480 pictures, focal length 400 px.
LensModel webcamLens() {
    return LensModel::radial(640, 480, 400.0, kWebcamK1, kWebcamK2);
}

// The desk filmed through the webcam's lens with the cards' layout moved by
// `s`, at time 0; false when the desk refuses the lens.
bool bentAndShifted(VirtualDesk& desk, const Shift& s) {
    if (!desk.setLens(kWebcamK1, kWebcamK2)) {
        return false;
    }
    for (const MarkerFileEntry& card : gameCardEntries()) {
        desk.setCardShift(card.code, s.dx, s.dy);
    }
    desk.setTime(0.0);
    return true;
}

// The desk through the webcam's lens with the cards' layout moved by `s`: its
// picture at time 0 and the table card's true pose.
struct BentView {
    cv::Mat frame;
    MarkerPose truth;
};

bool bentView(const Shift& s, BentView& view) {
    VirtualDesk desk(gameCardEntries(), false);
    if (!bentAndShifted(desk, s)) {
        return false;
    }
    view.frame = desk.grabFrame().clone();
    return desk.cardPose(kTableMarkerCode, view.truth);
}

TEST(LensView, TheTrackerGivenTheLensPlacesTheTableAnywhereInThePicture) {
    for (const Shift& s : kShifts) {
        SCOPED_TRACE(s.where);
        BentView view;
        ASSERT_TRUE(bentView(s, view));
        MarkerTracker withLens, without;
        withLens.setFollowedCode(kTableMarkerCode);
        without.setFollowedCode(kTableMarkerCode);
        withLens.setLens(webcamLens());
        for (MarkerTracker* tracker : {&withLens, &without}) {
            tracker->setMarkerConfig(gameCardEntries());
            tracker->processFrame(view.frame);
        }
        MarkerPose seen, unbent;
        ASSERT_TRUE(withLens.getPose(kTableMarkerCode, seen));
        EXPECT_LT(rotationErrorDegrees(seen.q, view.truth.q), 0.6);
        EXPECT_LT(distanceMm(seen.t, view.truth.t), 3.0);
        // The lens is what puts it there: a tracker without it is further off.
        if (s.dx != 0.0f && without.getPose(kTableMarkerCode, unbent)) {
            EXPECT_GT(distanceMm(unbent.t, view.truth.t), distanceMm(seen.t, view.truth.t));
        }
    }
}

TEST(LensView, TheStraightenedPictureShowsTheCardsWhereThePinholePutsThem) {
    for (const Shift& s : kShifts) {
        SCOPED_TRACE(s.where);
        BentView view;
        ASSERT_TRUE(bentView(s, view));
        PictureStraightener straightener;
        straightener.setLens(webcamLens(), 400.0f);
        const cv::Mat& straight = straightener.straighten(view.frame);
        ASSERT_EQ(straight.size(), view.frame.size());
        // The pinhole tracker finds the table card's corners in the
        // straightened picture where the pinhole projects the true pose.
        MarkerTracker pinhole;
        pinhole.setFollowedCode(kTableMarkerCode);
        pinhole.setMarkerConfig(gameCardEntries());
        pinhole.processFrame(straight);
        cv::Point2f found[4], expected[4];
        ASSERT_TRUE(pinhole.getCorners(kTableMarkerCode, found));
        ASSERT_TRUE(markerCorners(view.truth, gameCard(CardRole::Table).sizeM, view.frame.size(),
                                  expected));
        for (int k = 0; k < 4; ++k) {
            EXPECT_LT(cv::norm(found[k] - expected[k]), 0.6) << "corner " << k;
        }
    }
}

TEST(LensView, WithoutALensNothingChanges) {
    VirtualDesk plain(gameCardEntries(), false);
    plain.setTime(0.0);
    VirtualDesk noLens(gameCardEntries(), false);
    EXPECT_TRUE(noLens.setLens(0.0, 0.0));
    noLens.setTime(0.0);
    const cv::Mat a = plain.grabFrame().clone();
    const cv::Mat& b = noLens.grabFrame();
    EXPECT_EQ(cv::norm(a, b, cv::NORM_INF), 0.0);
    // A lens set and taken off again leaves the desk as it was.
    VirtualDesk back(gameCardEntries(), false);
    EXPECT_TRUE(back.setLens(kWebcamK1, kWebcamK2));
    EXPECT_TRUE(back.setLens(0.0, 0.0));
    back.setTime(0.0);
    EXPECT_EQ(cv::norm(a, back.grabFrame(), cv::NORM_INF), 0.0);
    // The straightener without a lens hands the very frame back.
    PictureStraightener none;
    EXPECT_EQ(none.straighten(a).data, a.data);
    PictureStraightener centred;
    centred.setLens(LensModel::radial(640, 480, 400.0, 0.0, 0.0), 400.0f);
    EXPECT_EQ(centred.straighten(a).data, a.data);
}

TEST(LensView, ALensThatFoldsThePictureOverIsRefused) {
    VirtualDesk desk(gameCardEntries(), false);
    EXPECT_FALSE(desk.setLens(-0.6, 0.0));  // bends back before the corners
    EXPECT_TRUE(desk.setLens(kWebcamK1, kWebcamK2));
}

}  // namespace
}  // namespace quorvex
