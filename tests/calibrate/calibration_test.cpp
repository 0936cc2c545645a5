// The focal length from the cards: the closed form and the tilt on exact
// corners, the whole calibration on what the tracker finds in rendered desk
// views, and the cases that cannot be calibrated.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "desk_views.h"
#include "game_markers.h"
#include "temp_folder.h"
#include "tracking/image_source.h"
#include "tracking/marker_renderer.h"
#include "tracking/marker_tracker.h"

namespace quorvex {
namespace {

using calibrate::CardView;
using calibrate::Outcome;
using calibrate::PictureCards;
using testing::CameraPlacement;
using testing::filmingPlacements;
using testing::handLaidCards;

// Checks the focal length calibration on card corners from two sources: the exact ones the
// renderer reports, and those a tracker finds in blurred, noisy renderings of the same placements.
// Either way the corners reach calibrateFocal as one list of card views for each picture, a view
// being four corners and the card's edge length. The closed form takes a single list, so its test
// joins the pictures first. Exact corners are held to tight bounds, tracked ones to 2 %. The last
// tests cover a displaced corner, inputs that must be refused with a reason, and the printed
// result.
CameraModel cameraOf(float focalPx, int widthPx = 640, int heightPx = 480) {
    CameraModel camera;
    camera.widthPx = widthPx;
    camera.heightPx = heightPx;
    camera.focalPx = focalPx;
    return camera;
}

// The exact corners of every card in every placement.
std::vector<PictureCards> exactViews(const CameraModel& camera,
                                     const std::vector<CameraPlacement>& placements) {
    std::vector<PictureCards> pictures;
    for (const CameraPlacement& p : placements) {
        PictureCards cards;
        // The rendered image is dropped here; only the corners written through the last argument
        // are kept.
        testing::renderDeskView(handLaidCards(), p, camera, &cards);
        pictures.push_back(cards);
    }
    return pictures;
}

// Keeps the order of the views but loses which picture each came from; a picture without cards
// adds nothing.
std::vector<CardView> flatten(const std::vector<PictureCards>& pictures) {
    std::vector<CardView> all;
    for (const PictureCards& cards : pictures) {
        all.insert(all.end(), cards.begin(), cards.end());
    }
    return all;
}

// What the game's tracker finds in a stored frame, with the configured sizes.
PictureCards trackCards(MarkerTracker& tracker, const cv::Mat& stored) {
    tracker.processFrame(stored);
    PictureCards cards;
    for (const TrackedMarker& m : tracker.trackedMarkers()) {
        CardView view;
        std::copy(m.corners, m.corners + 4, view.corners);
        // The edge length comes from the marker configuration, looked up by code, so
        // configureGameCards has to run before the first frame is tracked.
        view.edgeLength = tracker.getMarkerConfig().at(m.code).size;
        cards.push_back(view);
    }
    return cards;
}

void configureGameCards(MarkerTracker& tracker) {
    // The folder object lives only until this function returns, so the tracker has to read the
    // file within the call.
    testing::TempFolder folder;
    tracker.readMarkerConfig(folder.writeText("marker.cfg", testing::kGameMarkerConfig));
}

TEST(Calibration, ClosedFormAndTiltOnExactCorners) {
    const struct {
        float focalPx;
        int widthPx, heightPx;
        const char* what;
    } cases[] = {
        {450.0f, 640, 480, "wide webcam"},
        {520.0f, 640, 480, "typical webcam"},
        {700.0f, 640, 480, "narrow webcam"},
        {1040.0f, 1280, 960, "typical webcam at twice the size"},
    };
    for (const auto& c : cases) {
        const CameraModel camera = cameraOf(c.focalPx, c.widthPx, c.heightPx);
        const std::vector<CardView> views = flatten(exactViews(camera, filmingPlacements()));
        // Guards the check below against passing or failing on a handful of views.
        ASSERT_GE(views.size(), 40u) << c.what;
        const cv::Size size(c.widthPx, c.heightPx);
        // The bound is relative, 0.2 %: 1.04 px at a focal length of 520, 2.08 px at 1040.
        EXPECT_NEAR(calibrate::closedFormFocal(views, size), c.focalPx, 0.002 * c.focalPx)
            << c.what;
    }
    // A card facing the camera, then tilted by 30 and 55 degrees.
    const CameraModel camera = cameraOf(520.0f);
    const float tilts[] = {0.0f, 30.0f, 55.0f};
    for (float tilt : tilts) {
        cv::Mat frame(480, 640, CV_8UC3, cv::Scalar::all(128));
        CardView view;
        view.edgeLength = 0.05f;
        // The pose takes the tilt in radians, about 0.524 for 30 degrees, while viewTiltDegrees
        // answers in degrees. The call also fills view.corners, so the test stops if the marker is
        // not drawn. The 520 given to viewTiltDegrees has to match this camera's focal length.
        ASSERT_TRUE(
            renderMarker(frame, 0xFFFF, 0.05f,
                         viewPose(0.02f, -0.01f, 0.4f, 0.3f, tilt * 3.14159265f / 180, 0.7f),
                         view.corners, MarkerAppearance(), camera));
        EXPECT_NEAR(calibrate::viewTiltDegrees(view, 520.0, cv::Size(640, 480)), tilt, 0.05)
            << "tilt " << tilt;
    }
}

// The calibration on the corners the game's tracker finds in rendered desk
// views, slightly blurred and noisy as a webcam's pictures are.
TEST(Calibration, RecoversTheFocalLengthFromTrackedCards) {
    const float focalLengths[] = {450.0f, 520.0f, 700.0f};
    for (float focal : focalLengths) {
        // A new tracker for each focal length, so that nothing kept from the previous camera's
        // frames can affect this one.
        MarkerTracker tracker;
        configureGameCards(tracker);
        // The fixed seed gives the same noise on each run, so a failure can be repeated.
        cv::RNG rng(7);
        std::vector<PictureCards> pictures;
        for (const CameraPlacement& p : filmingPlacements()) {
            // No exact corners are asked for: the calibration has to live on what the tracker
            // finds.
            cv::Mat frame = testing::renderDeskView(handLaidCards(), p, cameraOf(focal), nullptr);
            blurFrame(frame, 0.7);
            addNoise(frame, 2.0, rng);
            pictures.push_back(trackCards(tracker, frame));
        }
        const calibrate::Calibration result = calibrate::calibrateFocal(pictures, {640, 480});
        ASSERT_EQ(result.outcome, Outcome::Calibrated) << focal << " px";
        EXPECT_NEAR(result.focalPx, focal, 0.02 * focal) << focal << " px";
        // No placement may drop out, even though a picture without tracked cards would still be
        // handed over as an empty list.
        EXPECT_EQ(result.pictures, static_cast<int>(filmingPlacements().size())) << focal;
        EXPECT_GE(result.cards, 50) << focal << " px";
        EXPECT_LT(result.rmsPx, 0.5) << focal << " px";
        std::printf("[ focal ] %.0f px: calibrated %.1f px (%+.2f %%), %d cards, rms %.3f px\n",
                    focal, result.focalPx, 100.0 * (result.focalPx - focal) / focal, result.cards,
                    result.rmsPx);
    }
}

TEST(Calibration, FollowsThePictureWidth) {
    // Pictures of 1280 x 960 from a camera of 1040 px there: 520 px at 640 wide.
    const calibrate::Calibration result = calibrate::calibrateFocal(
        exactViews(cameraOf(1040.0f, 1280, 960), filmingPlacements()), {1280, 960});
    ASSERT_EQ(result.outcome, Outcome::Calibrated);
    EXPECT_NEAR(result.focalAtPicturePx, 1040.0, 1.0);
    // focalAtPicturePx is in pixels of the pictures given, focalPx in those of a 640 wide one:
    // 1040 * 640 / 1280 = 520. The tolerance halves with the scale.
    EXPECT_NEAR(result.focalPx, 520.0, 0.5);
}

TEST(Calibration, DropsAMisreadCard) {
    std::vector<PictureCards> pictures = exactViews(cameraOf(520.0f), filmingPlacements());
    const int total = static_cast<int>(flatten(pictures).size());
    // Moves the corner by about 11.4 px, far beyond any error of exact corners. The indices need
    // four pictures and two cards in the fourth.
    pictures[3][1].corners[2] += cv::Point2f(9.0f, -7.0f);  // one corner far off
    const calibrate::Calibration result = calibrate::calibrateFocal(pictures, {640, 480});
    ASSERT_EQ(result.outcome, Outcome::Calibrated);
    // Only the damaged view is left out; the other cards of its picture still count.
    EXPECT_EQ(result.cards, total - 1);
    EXPECT_NEAR(result.focalPx, 520.0, 0.5);
    // With the remaining corners exact, a residual this small shows that the moved corner has no
    // part in the final fit.
    EXPECT_LT(result.rmsPx, 0.01);
}

TEST(Calibration, SaysWhyItCannotCalibrate) {
    // Straight down from above: every card faces the camera.
    const std::vector<CameraPlacement> fromAbove = {{0.5f, 90.0f, 0.0f, 0.0f, 0.0f, 0.0f},
                                                    {0.55f, 89.0f, 30.0f, 0.0f, 0.01f, 0.0f},
                                                    {0.45f, 90.0f, 60.0f, 0.0f, 0.0f, 0.02f}};
    // Taken from the tilted placements, so that the case with three cards is refused for their
    // number and not for being frontal: 2 + 1 views, one short of the 4 needed.
    const std::vector<PictureCards> tilted = exactViews(cameraOf(520.0f), filmingPlacements());
    const struct {
        std::vector<PictureCards> pictures;
        Outcome outcome;
        const char* message;
        const char* what;
    } cases[] = {
        {{}, Outcome::NoCardFound, "no card found", "no pictures"},
        {{{}, {}, {}}, Outcome::NoCardFound, "no card found", "pictures without cards"},
        {{{tilted[0][0], tilted[0][1]}, {tilted[1][0]}},
         Outcome::TooFewViews,
         "too few views: 3 card views found, at least 4",
         "three cards"},
        {exactViews(cameraOf(520.0f), fromAbove), Outcome::TooFrontal,
         "views too frontal to tell the focal length: 18 of 18", "filmed from straight above"},
    };
    for (const auto& c : cases) {
        const calibrate::Calibration result = calibrate::calibrateFocal(c.pictures, {640, 480});
        EXPECT_EQ(result.outcome, c.outcome) << c.what;
        // Looks for a part of the message only, so text may follow it.
        EXPECT_NE(calibrate::describe(result).find(c.message), std::string::npos)
            << c.what << ": " << calibrate::describe(result);
    }
}

TEST(Calibration, PrintsTheResultForPeopleAndAsJson) {
    calibrate::Calibration result;
    result.outcome = Outcome::Calibrated;
    // Filled in by hand to pin the rounding: 518.66 becomes 518.7 in the text and the JSON but 519
    // in the suggested option, and 0.2149 becomes 0.21.
    result.focalPx = 518.66;
    result.pictures = 23;
    result.cards = 120;
    result.rmsPx = 0.2149;
    EXPECT_EQ(calibrate::describe(result),
              "focal length 518.7 px from 23 pictures, 120 cards (rms 0.21 px): start the game "
              "with --focal 519");
    EXPECT_EQ(calibrate::toJson(result),
              "{\"focal_px\": 518.7, \"pictures\": 23, \"cards\": 120, \"rms_px\": 0.21}");
}

}  // namespace
}  // namespace quorvex
