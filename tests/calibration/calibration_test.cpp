// The focal length from the cards: the closed form and the tilt on exact
// corners, the whole calibration on what the tracker finds in rendered desk
// views, and the cases that cannot be calibrated.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <opencv2/calib3d.hpp>
#include <string>

#include "calibration/desk_views.h"
#include "calibration/joint_fit.h"
#include "calibration/tracked_views.h"
#include "calibration_fixtures.h"
#include "cards/marker_list.h"
#include "game_markers.h"
#include "sources/image_source.h"
#include "sources/marker_renderer.h"
#include "temp_folder.h"
#include "tracking/marker_tracker.h"

namespace quorvex {
namespace {

using calibrate::CameraPlacement;
using calibrate::CardView;
using calibrate::filmingPlacements;
using calibrate::handLaidCards;
using calibrate::Outcome;
using calibrate::PictureCards;

using testing::cameraOf;

// The exact corners of every card in every placement.
std::vector<PictureCards> exactViews(const CameraModel& camera,
                                     const std::vector<CameraPlacement>& placements,
                                     const LensModel* lens = nullptr) {
    std::vector<PictureCards> pictures;
    for (const CameraPlacement& p : placements) {
        PictureCards cards;
        calibrate::renderDeskView(handLaidCards(), p, camera, &cards, lens);
        pictures.push_back(cards);
    }
    return pictures;
}

// Every corner moved by Gaussian noise of sigmaPx.
std::vector<PictureCards> withNoise(std::vector<PictureCards> pictures, double sigmaPx,
                                    cv::RNG& rng) {
    for (PictureCards& cards : pictures) {
        for (CardView& card : cards) {
            for (cv::Point2f& p : card.corners) {
                p += cv::Point2f(static_cast<float>(rng.gaussian(sigmaPx)),
                                 static_cast<float>(rng.gaussian(sigmaPx)));
            }
        }
    }
    return pictures;
}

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
    return calibrate::trackedCardViews(tracker);
}

void configureGameCards(MarkerTracker& tracker) {
    testing::TempFolder folder;
    tracker.setMarkerConfig(
        readMarkerConfig(folder.writeText("marker.cfg", testing::gameMarkerConfig())));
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
        ASSERT_GE(views.size(), 40u) << c.what;
        const cv::Size size(c.widthPx, c.heightPx);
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
        MarkerTracker tracker;
        tracker.setFollowedCode(kTableMarkerCode);
        configureGameCards(tracker);
        cv::RNG rng(7);
        std::vector<PictureCards> pictures;
        for (const CameraPlacement& p : filmingPlacements()) {
            cv::Mat frame = calibrate::renderDeskView(handLaidCards(), p, cameraOf(focal), nullptr);
            blurFrame(frame, 0.7);
            addNoise(frame, 2.0, rng);
            pictures.push_back(trackCards(tracker, frame));
        }
        const calibrate::Calibration result = calibrate::calibrateFocal(pictures, {640, 480});
        ASSERT_EQ(result.outcome, Outcome::Calibrated) << focal << " px";
        EXPECT_NEAR(result.focalPx, focal, 0.02 * focal) << focal << " px";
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
    EXPECT_NEAR(result.focalPx, 520.0, 0.5);
}

TEST(Calibration, DropsAMisreadCard) {
    std::vector<PictureCards> pictures = exactViews(cameraOf(520.0f), filmingPlacements());
    const int total = static_cast<int>(flatten(pictures).size());
    pictures[3][1].corners[2] += cv::Point2f(9.0f, -7.0f);  // one corner far off
    const calibrate::Calibration result = calibrate::calibrateFocal(pictures, {640, 480});
    ASSERT_EQ(result.outcome, Outcome::Calibrated);
    EXPECT_EQ(result.cards, total - 1);
    EXPECT_NEAR(result.focalPx, 520.0, 0.5);
    EXPECT_LT(result.rmsPx, 0.01);
}

TEST(Calibration, SaysWhyItCannotCalibrate) {
    // Straight down from above: every card faces the camera.
    const std::vector<CameraPlacement> fromAbove = {{0.5f, 90.0f, 0.0f, 0.0f, 0.0f, 0.0f},
                                                    {0.55f, 89.0f, 30.0f, 0.0f, 0.01f, 0.0f},
                                                    {0.45f, 90.0f, 60.0f, 0.0f, 0.0f, 0.02f}};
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
        EXPECT_NE(calibrate::describe(result).find(c.message), std::string::npos)
            << c.what << ": " << calibrate::describe(result);
    }
}

// The joint fit reaches the minimum cv::calibrateCamera finds with the
// game's camera model (one focal length, principal point at the centre, no
// distortion) on the same corners; and with the principal point free.
TEST(Calibration, JointFitReachesOpenCvsOptimum) {
    const struct {
        float focalPx;
        double noisePx;
        bool principal;  // the principal point fitted
    } cases[] = {{450.0f, 0.3, false}, {800.0f, 0.5, false}, {450.0f, 0.3, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.principal ? "principal point free" : "principal point at the centre");
        cv::RNG rng(3);
        const std::vector<CameraPlacement> some(filmingPlacements().begin(),
                                                filmingPlacements().begin() + 4);
        const std::vector<CardView> views =
            flatten(withNoise(exactViews(cameraOf(c.focalPx), some), c.noisePx, rng));
        const cv::Size size(640, 480);
        const double start = calibrate::closedFormFocal(views, size);
        const calibrate::JointFit fit =
            calibrate::fitJointly(views, size, start, false, false, 0.0, 0.0,
                                  calibrate::Principal{-1.0, -1.0, c.principal});
        ASSERT_TRUE(fit.converged) << c.focalPx;

        std::vector<std::vector<cv::Point3f>> object;
        std::vector<std::vector<cv::Point2f>> image;
        calibrate::appendOpenCvViews(views, object, image);
        cv::Mat camera = (cv::Mat_<double>(3, 3) << start, 0, 320, 0, start, 240, 0, 0, 1);
        cv::Mat distortion = cv::Mat::zeros(5, 1, CV_64F);
        std::vector<cv::Mat> rotations, translations;
        const double cvRms = cv::calibrateCamera(
            object, image, size, camera, distortion, rotations, translations,
            cv::CALIB_USE_INTRINSIC_GUESS | (c.principal ? 0 : cv::CALIB_FIX_PRINCIPAL_POINT) |
                cv::CALIB_FIX_ASPECT_RATIO | cv::CALIB_ZERO_TANGENT_DIST | cv::CALIB_FIX_K1 |
                cv::CALIB_FIX_K2 | cv::CALIB_FIX_K3,
            cv::TermCriteria(cv::TermCriteria::COUNT + cv::TermCriteria::EPS, 200, 1e-14));
        EXPECT_NEAR(fit.focalPx[0], camera.at<double>(0, 0), 2e-4 * c.focalPx) << c.focalPx;
        EXPECT_EQ(fit.focalPx[0], fit.focalPx[1]) << c.focalPx;
        EXPECT_NEAR(fit.rmsPx, cvRms, 1e-3) << c.focalPx;
        EXPECT_NEAR(fit.cx, camera.at<double>(0, 2), 0.01) << c.focalPx;
        EXPECT_NEAR(fit.cy, camera.at<double>(1, 2), 0.01) << c.focalPx;
        EXPECT_EQ(fit.cxSd > 0.0, c.principal) << c.focalPx;
        EXPECT_NEAR(fit.focalPx[0], c.focalPx, 3.0 * fit.focalSdPx[0]) << c.focalPx;
        EXPECT_EQ(fit.viewRmsPx.size(), views.size());
    }
}

// Exact points along the cards' sides, as the tracker's stripes find them:
// `perSide` points a side, evenly between the corners, through `lens` from
// the pinhole views of its focal length.
std::vector<CardView> withExactSidePoints(const std::vector<CardView>& pinholeViews,
                                          const LensModel& lens, double focalPx, int perSide) {
    std::vector<CardView> views;
    for (const CardView& pinhole : pinholeViews) {
        CardView view = pinhole;
        view.sidePoints.clear();
        for (int k = 0; k < 4; ++k) {
            const cv::Point2d a = pinhole.corners[k], b = pinhole.corners[(k + 1) % 4];
            view.corners[k] = cv::Point2f(lens.rawFromPinhole(a, focalPx));
            // A straight side of the pinhole's picture: its points are those
            // of the card's side, bent through the lens.
            for (int m = 1; m <= perSide; ++m) {
                const double s = static_cast<double>(m) / (perSide + 1);
                const cv::Point2d raw = lens.rawFromPinhole(a + s * (b - a), focalPx);
                view.sidePoints.push_back({k, cv::Point2f(raw)});
            }
        }
        views.push_back(view);
    }
    return views;
}

// Fitted by exact side points, the camera comes back exactly, from a focal
// length 5 % off and k1 0.05 off, with the principal point off the centre
// and free, or held; the side points decide, not the corners (one moved off
// by half a pixel a card).
TEST(Calibration, JointFitOnSidePointsGivesAnExactCameraBack) {
    const struct {
        const char* what;
        double k1, k2, dx, dy;
        bool principal;
    } cases[] = {
        {"typical webcam, point off the centre, fitted", -0.25, 0.08, 9.0, -6.0, true},
        {"strong barrel, centred, held", -0.35, 0.12, 0.0, 0.0, false},
        {"pincushion, centred, fitted", 0.1, 0.0, 0.0, 0.0, true},
    };
    // The side points are stored in single precision (about 1e-5 px).
    constexpr double kFocalTolerancePx = 1e-2;
    constexpr double kTermTolerance = 1e-4;
    constexpr double kPointTolerancePx = 1e-2;
    const std::vector<CameraPlacement> some(filmingPlacements().begin(),
                                            filmingPlacements().begin() + 6);
    const std::vector<CardView> pinhole = flatten(exactViews(cameraOf(400.0f), some));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        LensModel lens = LensModel::radial(640, 480, 400.0, c.k1, c.k2);
        lens.cx += c.dx;
        lens.cy += c.dy;
        std::vector<CardView> views = withExactSidePoints(pinhole, lens, 400.0, 8);
        for (CardView& view : views) {
            view.corners[0] += cv::Point2f(0.5f, -0.5f);
        }
        const calibrate::JointFit fit =
            calibrate::fitJointly(views, {640, 480}, 380.0, false, true, c.k1 - 0.05, 0.0,
                                  calibrate::Principal{-1.0, -1.0, c.principal});
        ASSERT_TRUE(fit.converged);
        EXPECT_NEAR(fit.focalPx[0], 400.0, kFocalTolerancePx);
        EXPECT_NEAR(fit.k1, c.k1, kTermTolerance);
        EXPECT_NEAR(fit.k2, c.k2, kTermTolerance);
        EXPECT_NEAR(fit.cx, 320.0 + (c.principal ? c.dx : 0.0), kPointTolerancePx);
        EXPECT_NEAR(fit.cy, 240.0 + (c.principal ? c.dy : 0.0), kPointTolerancePx);
        EXPECT_LT(fit.rmsPx, 1e-3);
    }
}

// A lens the game's camera file would refuse is not kept: the calibration
// refuses it with the reader's reason rather than write a file the game then
// ignores. Exact side points through each lens, from cards that reach the
// picture's edges; the webcam's lens beside it is kept.
TEST(Calibration, RefusesALensTheGameCouldNotUse) {
    const struct {
        const char* what;
        double k1, k2;
        Outcome outcome;
    } cases[] = {
        {"typical webcam", -0.25, 0.08, Outcome::Calibrated},
        // Never folds, but takes the straightened corners past twice
        // their distance from the centre.
        {"stretching barrel", -0.33, 0.03, Outcome::LensUnusable},
    };
    const std::vector<PictureCards> pinhole =
        exactViews(cameraOf(400.0f), calibrate::edgeReachingPlacements(20, 7));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const LensModel truth = LensModel::radial(640, 480, 400.0, c.k1, c.k2);
        ASSERT_EQ(cameraRefusal(truth).empty(), c.outcome == Outcome::Calibrated)
            << cameraRefusal(truth);
        std::vector<PictureCards> pictures;
        for (const PictureCards& cards : pinhole) {
            pictures.push_back(withExactSidePoints(cards, truth, 400.0, 8));
        }
        const calibrate::Calibration result = calibrate::calibrateFocal(pictures, {640, 480});
        const std::string line = calibrate::describe(result);
        EXPECT_EQ(result.outcome, c.outcome) << line;
        EXPECT_TRUE(result.lensMeasured) << line;
        if (c.outcome == Outcome::LensUnusable) {
            EXPECT_NE(
                line.find("is not one the game can use: " + cameraRefusal(truth).substr(0, 20)),
                std::string::npos)
                << line;
            EXPECT_EQ(line.find("--focal"), std::string::npos) << line;
        }
    }
}

// The reported standard deviation is the scatter of the focal length over
// sets of views that differ only in their corners' noise.
TEST(Calibration, StandardDeviationMatchesTheScatter) {
    constexpr int kSets = 40;
    constexpr float kFocalPx = 520.0f;
    const std::vector<PictureCards> exact = exactViews(cameraOf(kFocalPx), filmingPlacements());
    cv::RNG rng(19);
    double sum = 0.0, sumSquares = 0.0, reportedSd = 0.0;
    int within = 0;
    for (int set = 0; set < kSets; ++set) {
        const calibrate::Calibration result =
            calibrate::calibrateFocal(withNoise(exact, 0.2, rng), {640, 480});
        ASSERT_EQ(result.outcome, Outcome::Calibrated)
            << "set " << set << ": " << calibrate::describe(result);
        sum += result.focalPx;
        sumSquares += result.focalPx * result.focalPx;
        reportedSd += result.focalSdPx / kSets;
        within += std::fabs(result.focalPx - kFocalPx) <= 2.0 * result.focalSdPx ? 1 : 0;
    }
    const double mean = sum / kSets;
    const double scatter = std::sqrt((sumSquares - kSets * mean * mean) / (kSets - 1));
    EXPECT_GT(reportedSd, 0.6 * scatter);
    EXPECT_LT(reportedSd, 1.6 * scatter);
    EXPECT_GE(within, 0.9 * kSets);
    std::printf("[ sd ] reported %.3f px, scatter %.3f px, truth within 2 sd in %d of %d\n",
                reportedSd, scatter, within, kSets);
}

// What the game could not use is never recommended: a focal length the views
// do not pin down, one outside what --focal takes, pictures whose pixels are
// not square. Square pixels within the noise pass.
TEST(Calibration, RecommendsOnlyWhatTheGameCanUse) {
    cv::RNG rng(23);
    // One far picture looking down at a steep angle.
    const std::vector<CameraPlacement> farAndSteep = {{1.3f, 62.0f, 8.0f, 0.0f, 0.0f, 0.0f}};
    // The filming placements from farther away, for a long lens.
    std::vector<CameraPlacement> far = filmingPlacements();
    for (CameraPlacement& p : far) {
        p.distance *= 16.0f;
    }
    // Pictures scaled in height by `squeeze` after they were taken.
    const auto squeezed = [&](float squeeze) {
        std::vector<PictureCards> pictures =
            withNoise(exactViews(cameraOf(520.0f), filmingPlacements()), 0.2, rng);
        for (PictureCards& cards : pictures) {
            for (CardView& card : cards) {
                for (cv::Point2f& p : card.corners) {
                    p.y *= squeeze;
                }
            }
        }
        return pictures;
    };
    const struct {
        std::vector<PictureCards> pictures;
        cv::Size size;
        Outcome outcome;
        const char* message;
        const char* what;
    } cases[] = {
        {withNoise(exactViews(cameraOf(600.0f), farAndSteep), 0.2, rng),
         {640, 480},
         Outcome::Uncertain,
         "the views do not pin the focal length down",
         "one far picture"},
        {exactViews(cameraOf(60.0f), filmingPlacements()),
         {640, 480},
         Outcome::OutOfRange,
         "is outside what the game takes (100 to 5000 px)",
         "60 px"},
        {exactViews(cameraOf(8000.0f), far),
         {640, 480},
         Outcome::OutOfRange,
         "is outside what the game takes (100 to 5000 px)",
         "8000 px"},
        {squeezed(0.75f),
         {640, 360},
         Outcome::Stretched,
         "the pictures look stretched",
         "4:3 as 16:9"},
        {squeezed(1.06f),
         {640, 509},
         Outcome::Stretched,
         "the pictures look stretched",
         "6 % taller"},
        {squeezed(1.0f), {640, 480}, Outcome::Calibrated, "focal length", "square"},
        {squeezed(1.01f), {640, 485}, Outcome::Calibrated, "focal length", "1 %"},
    };
    for (const auto& c : cases) {
        const calibrate::Calibration result = calibrate::calibrateFocal(c.pictures, c.size);
        const std::string line = calibrate::describe(result);
        EXPECT_EQ(result.outcome, c.outcome) << c.what << ": " << line;
        EXPECT_NE(line.find(c.message), std::string::npos) << c.what << ": " << line;
        if (c.outcome != Outcome::Calibrated) {
            EXPECT_EQ(line.find("--focal"), std::string::npos) << c.what << ": " << line;
        }
    }
}

TEST(Calibration, TheSizeWithTheMostCardsDecides) {
    const PictureCards two(2), five(5), none;
    const cv::Size small(320, 240), vga(640, 480), tiny(2, 2), hd(1280, 720);
    const struct {
        std::vector<cv::Size> sizes;
        std::vector<PictureCards> pictures;
        cv::Size decides;
        const char* what;
    } cases[] = {
        {{}, {}, cv::Size(), "no pictures"},
        {{tiny, vga, vga}, {none, two, two}, vga, "a tiny picture first"},
        {{small, vga, vga}, {five, two, two}, small, "more cards in the smaller ones"},
        {{vga, small, small}, {two, two, none}, small, "as many cards, more pictures"},
        {{vga, hd}, {none, none}, hd, "no cards at all: the larger"},
        {{tiny, tiny, tiny, vga}, {none, none, none, two}, vga, "many pictures without cards"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(calibrate::decidingSize(c.sizes, c.pictures), c.decides) << c.what;
    }
}

TEST(Calibration, PrintsTheResultForPeopleAndAsJson) {
    calibrate::Calibration result;
    result.outcome = Outcome::Calibrated;
    result.focalPx = 518.66;
    result.focalSdPx = 1.84;
    result.pictures = 23;
    result.cards = 120;
    result.rmsPx = 0.2149;
    result.pictureSize = cv::Size(640, 480);
    result.cxPx = 320.0;
    result.cyPx = 240.0;
    EXPECT_EQ(
        calibrate::describe(result),
        "focal length 518.7 \u00b1 1.8 px from 23 pictures, 120 cards (rms 0.21 px); principal "
        "point at the picture's centre; the lens was not measured (the cards stayed near the "
        "picture's centre): to measure it, film again letting the cards reach the picture's "
        "edges and corners");
    EXPECT_EQ(calibrate::toJson(result),
              "{\"focal_px\": 518.7, \"focal_sd_px\": 1.8, \"k1\": 0.0000, \"k1_sd\": 0.0000, "
              "\"k2\": 0.0000, \"k2_sd\": 0.0000, \"lens_measured\": false, \"cx_px\": 320.0, "
              "\"cy_px\": 239.0, \"cx_sd_px\": 0.0, \"cy_sd_px\": 0.0, "
              "\"principal_point_fitted\": false, \"pictures\": 23, \"cards\": 120, "
              "\"rms_px\": 0.21, \"camera_file\": null}");
    result.lensMeasured = true;
    result.k1 = -0.2481;
    result.k1Sd = 0.0042;
    result.k2 = 0.0793;
    result.k2Sd = 0.0101;
    // The principal point in OpenCV's pixels (top row first): stored row 232
    // of 480 is row 247 from the top (stored row 0 is row 479).
    result.principalFitted = true;
    result.cxPx = 331.26;
    result.cyPx = 232.0;
    result.cxSdPx = 0.84;
    result.cySdPx = 2.31;
    EXPECT_EQ(calibrate::describe(result),
              "focal length 518.7 \u00b1 1.8 px, lens k1 -0.248 \u00b1 0.004, k2 0.079 \u00b1 "
              "0.010 from 23 pictures, 120 cards (rms 0.21 px); principal point (331.3, 247.0) "
              "\u00b1 (0.8, 2.3) px");
    // The path as a JSON string, quotes and backslashes escaped.
    EXPECT_EQ(calibrate::toJson(result, "/home/a \"b\"\\c/camera.yml"),
              "{\"focal_px\": 518.7, \"focal_sd_px\": 1.8, \"k1\": -0.2481, \"k1_sd\": 0.0042, "
              "\"k2\": 0.0793, \"k2_sd\": 0.0101, \"lens_measured\": true, \"cx_px\": 331.3, "
              "\"cy_px\": 247.0, \"cx_sd_px\": 0.8, \"cy_sd_px\": 2.3, "
              "\"principal_point_fitted\": true, \"pictures\": 23, \"cards\": 120, "
              "\"rms_px\": 0.21, \"camera_file\": \"/home/a "
              "\\\"b\\\"\\\\c/camera.yml\"}");
}

}  // namespace
}  // namespace quorvex

namespace quorvex {
namespace {

// What the tracker finds in pictures of the hand-laid cards through `lens`
// (null: a pinhole) from each placement.
std::vector<PictureCards> trackedThroughLens(const std::vector<CameraPlacement>& placements,
                                             const CameraModel& camera, const LensModel* lens) {
    MarkerTracker tracker;
    tracker.setFollowedCode(kTableMarkerCode);
    configureGameCards(tracker);
    std::vector<PictureCards> pictures;
    for (const CameraPlacement& p : placements) {
        tracker.forgetHistory();
        pictures.push_back(trackCards(
            tracker, calibrate::renderDeskView(handLaidCards(), p, camera, nullptr, lens)));
    }
    return pictures;
}

double median(std::vector<double> values) {
    std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
    return values[values.size() / 2];
}

// From pictures whose cards reach the picture's edges and corners, the lens
// comes back: the rays within 0.6 px median and 1.2 px at most over the
// middle 90 % of the picture (its farthest corners lie beyond the cards), the
// focal length within 1 %, from 20 pictures as from 40; a pinhole's pictures
// give no lens.
TEST(CalibrationLens, MeasuresTheLensWhenTheCardsReachTheEdges) {
    const struct {
        const char* what;
        double k1, k2;
        int pictures;
    } cases[] = {
        {"typical webcam", -0.25, 0.08, 20},
        {"typical webcam", -0.25, 0.08, 40},
        {"mild barrel", -0.1, 0.0, 20},
        // Cards in its corners have sides bent too far for the tracker to read
        // well: those views are left out of the lens.
        {"strong barrel", -0.35, 0.12, 20},
        // The cards reach a narrower field than through a barrel lens: the
        // lens's uncertainty at the picture's corner is taken where the lens
        // puts that corner.
        {"pincushion", 0.1, 0.0, 20},
        {"no lens", 0.0, 0.0, 20},
    };
    constexpr double kMedianRayPx = 0.6;   // at most, over the middle 90 % of the picture
    constexpr double kLargestRayPx = 1.2;  // and nowhere more
    const CameraModel camera = cameraOf(400.0f);
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.what) + ", " + std::to_string(c.pictures) + " pictures");
        const std::vector<CameraPlacement> placements =
            calibrate::edgeReachingPlacements(c.pictures, 7);
        const LensModel truth = LensModel::radial(640, 480, 400.0, c.k1, c.k2);
        const std::vector<PictureCards> pictures = trackedThroughLens(placements, camera, &truth);
        const calibrate::Calibration result = calibrate::calibrateFocal(pictures, {640, 480});
        const std::string line = calibrate::describe(result);
        ASSERT_EQ(result.outcome, Outcome::Calibrated) << line;
        EXPECT_TRUE(result.lensMeasured) << line;
        EXPECT_EQ(calibrate::coveredCells(result.coverage), 9)
            << calibrate::describeCoverage(result.coverage);
        EXPECT_NEAR(result.focalPx, 400.0, 4.0) << line;
        const LensModel measured = calibrate::measuredLens(result);
        const std::vector<double> errors = calibrate::rayErrorsPx(measured, truth);
        EXPECT_LT(median(errors), kMedianRayPx) << line;
        EXPECT_LT(*std::max_element(errors.begin(), errors.end()), kLargestRayPx) << line;
        if (!truth.bends()) {
            // Found straight: the camera keeps no lens.
            EXPECT_TRUE(result.lensStraight) << line;
            EXPECT_FALSE(measured.bends()) << line;
            EXPECT_NE(line.find("the lens bends nothing measurable"), std::string::npos) << line;
        } else {
            EXPECT_NE(line.find("lens k1"), std::string::npos) << line;
        }
    }
}

// Pictures filmed through no lens, a few whose cards reach the picture's
// edges: the lens is measured and found straight. The JSON line says it was
// measured, with the fitted k1 and k2 and their real standard deviations (not
// 0 ± 0: the tracked corners carry noise), and the line for people gives the
// same figures, where it says that the camera keeps no lens, as its file
// does.
TEST(Calibration, AStraightLensIsToldWithItsFiguresAndKeptAsNone) {
    const std::vector<PictureCards> pictures =
        trackedThroughLens(calibrate::edgeReachingPlacements(4, 7), cameraOf(400.0f), nullptr);
    const calibrate::Calibration result = calibrate::calibrateFocal(pictures, {640, 480});
    const std::string line = calibrate::describe(result);
    ASSERT_EQ(result.outcome, Outcome::Calibrated) << line;
    ASSERT_TRUE(result.lensMeasured) << line;
    EXPECT_TRUE(result.lensStraight) << line;
    EXPECT_FALSE(calibrate::measuredLens(result).bends()) << "the camera keeps no lens";
    EXPECT_FALSE(calibrate::cameraFileOf(result, "today").lens.bends());
    for (const double sd : {result.k1Sd, result.k2Sd}) {
        EXPECT_GT(sd, 0.0) << line;
        EXPECT_LT(sd, 0.01) << line;
    }
    EXPECT_LT(std::fabs(result.k1), 0.005) << line;
    EXPECT_LT(std::fabs(result.k2), 0.005) << line;

    const nlohmann::json json = nlohmann::json::parse(calibrate::toJson(result));
    EXPECT_TRUE(json.at("lens_measured").get<bool>());
    const struct {
        const char* term;
        const char* sdName;
        double value, sd;
    } terms[] = {{"k1", "k1_sd", result.k1, result.k1Sd}, {"k2", "k2_sd", result.k2, result.k2Sd}};
    for (const auto& t : terms) {
        SCOPED_TRACE(t.term);
        const double printedSd = json.at(t.sdName).get<double>();
        EXPECT_NEAR(printedSd, t.sd, 0.1 * t.sd) << "two digits of the standard deviation";
        EXPECT_NEAR(json.at(t.term).get<double>(), t.value, 0.05 * t.sd);
    }
    // "... (k1 K1 ± S1, k2 K2 ± S2): the camera keeps none": a ± that shows
    // its first digit.
    double k1 = 0.0, k1Sd = 0.0, k2 = 0.0, k2Sd = 0.0;
    const std::string straight = "; the lens bends nothing measurable (";
    const size_t at = line.find(straight);
    ASSERT_NE(at, std::string::npos) << line;
    ASSERT_EQ(std::sscanf(line.c_str() + at + straight.size(),
                          "k1 %lf \u00b1 %lf, k2 %lf \u00b1 %lf", &k1, &k1Sd, &k2, &k2Sd),
              4)
        << line;
    EXPECT_NEAR(k1Sd, result.k1Sd, 0.5 * result.k1Sd) << line;
    EXPECT_NEAR(k2Sd, result.k2Sd, 0.5 * result.k2Sd) << line;
    EXPECT_NEAR(k1, result.k1, result.k1Sd) << line;
    EXPECT_NEAR(k2, result.k2, result.k2Sd) << line;
    EXPECT_NE(line.find("): the camera keeps none"), std::string::npos) << line;
    EXPECT_EQ(line.find(", lens k1"), std::string::npos) << "no lens beside the focal length";
}

// Cards that stay near the picture's centre cannot tell the lens from the
// focal length: the focal length alone, with the advice how to film.
TEST(CalibrationLens, CardsNearTheCentreGiveTheFocalLengthAloneWithAdvice) {
    const LensModel truth = LensModel::radial(640, 480, 400.0, -0.25, 0.08);
    std::vector<CameraPlacement> placements = filmingPlacements();
    for (CameraPlacement& p : placements) {
        p.distance *= 1.3f;  // the cards in the middle third
    }
    const calibrate::Calibration result = calibrate::calibrateFocal(
        trackedThroughLens(placements, cameraOf(400.0f), &truth), {640, 480});
    const std::string line = calibrate::describe(result);
    ASSERT_EQ(result.outcome, Outcome::Calibrated) << line;
    EXPECT_FALSE(result.lensMeasured);
    EXPECT_NE(line.find("film again letting the cards reach the picture's edges and corners"),
              std::string::npos)
        << line;
    EXPECT_LT(calibrate::coveredCells(result.coverage), 9);
    const std::string grid = calibrate::describeCoverage(result.coverage);
    EXPECT_NE(grid.find("missing: top left"), std::string::npos) << grid;
}

}  // namespace
}  // namespace quorvex

namespace quorvex {
namespace {

// A still camera's frames, or one picture given many times, are one view:
// counted once, and the result's uncertainty (or refusal) is that of one
// view, its words agreeing with its figures.
TEST(Calibration, PicturesOfTheSameViewCountOnce) {
    cv::RNG rng(31);
    const std::vector<PictureCards> one = exactViews(cameraOf(520.0f), {filmingPlacements()[1]});
    const struct {
        const char* what;
        int copies;
        double noisePx;
    } cases[] = {
        {"45 frames of one still view", 45, 0.05},
        {"one picture copied 50 times", 50, 0.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<PictureCards> pictures;
        for (int i = 0; i < c.copies; ++i) {
            pictures.push_back(withNoise(one, c.noisePx, rng)[0]);
        }
        const calibrate::Calibration result = calibrate::calibrateFocal(pictures, {640, 480});
        const std::string line = calibrate::describe(result);
        EXPECT_EQ(result.sameViews, c.copies - 1) << line;
        EXPECT_NE(result.outcome, Outcome::Stretched) << line;
        if (result.outcome == Outcome::Calibrated) {
            EXPECT_LE(std::fabs(result.focalPx - 520.0), 3.0 * result.focalSdPx) << line;
        }
        if (result.outcome == Outcome::Uncertain) {
            EXPECT_GT(result.focalSdPx, calibrate::kMaxRelativeSd * result.focalPx) << line;
        }
    }
    // Views from different places all count.
    const calibrate::Calibration all =
        calibrate::calibrateFocal(exactViews(cameraOf(520.0f), filmingPlacements()), {640, 480});
    EXPECT_EQ(all.sameViews, 0);
}

// A view that spoils the joint fit's start (a corner read absurdly far out)
// is not tilted: the fit is tried again with the tilted views alone.
TEST(Calibration, RetriesWithTheTiltedViewsWhenTheStartFails) {
    cv::RNG rng(3);
    std::vector<PictureCards> pictures =
        withNoise(exactViews(cameraOf(520.0f), filmingPlacements()), 0.1, rng);
    CardView absurd = pictures[0][0];
    absurd.corners[2] = cv::Point2f(1e20f, -1e20f);
    pictures.push_back({absurd});
    const calibrate::Calibration result = calibrate::calibrateFocal(pictures, {640, 480});
    ASSERT_EQ(result.outcome, Outcome::Calibrated) << calibrate::describe(result);
    EXPECT_NEAR(result.focalPx, 520.0, 0.01 * 520.0);
}

// The principal point comes back when the views pin it down, and stays at
// the picture's centre when they do not, or put it there within their
// noise. Off the centre, the truth is 10 to 14 px away (a webcam's sensor is
// seldom centred better).
TEST(CalibrationLens, FitsThePrincipalPointWhenTheViewsPinItDown) {
    enum class Set {
        Edges40,  // the tracker's corners, cards reaching the edges and corners
        Edges20,  // the same from 20 pictures
        Near,     // the tracker's corners, cards near the centre
        Exact,    // exact corners from the filming placements, no noise
    };
    const struct {
        const char* what;
        double k1, k2;
        double dx, dy;  // true principal point minus the centre, stored-frame px
        Set set;
        bool fitted;
    } cases[] = {
        {"typical webcam, off the centre", -0.25, 0.08, 14.0, -9.0, Set::Edges40, true},
        {"no lens, off the centre", 0.0, 0.0, -12.0, 10.0, Set::Edges40, true},
        {"typical webcam, centred", -0.25, 0.08, 0.0, 0.0, Set::Edges40, false},
        // A centred lens does not fit these pictures: the point is freed
        // with the lens.
        {"typical webcam, off the centre, 20 pictures", -0.25, 0.08, 14.0, -9.0, Set::Edges20,
         true},
        {"typical webcam, centred, 20 pictures", -0.25, 0.08, 0.0, 0.0, Set::Edges20, false},
        {"mild barrel, centred, 20 pictures", -0.1, 0.0, 0.0, 0.0, Set::Edges20, false},
        {"strong barrel, centred, 20 pictures", -0.35, 0.12, 0.0, 0.0, Set::Edges20, false},
        {"no lens, centred, 20 pictures", 0.0, 0.0, 0.0, 0.0, Set::Edges20, false},
        // Cards near the centre pin neither the lens nor the point down.
        {"cards near the centre", -0.25, 0.08, 14.0, -9.0, Set::Near, false},
        // Exact corners tell even a point 0.3 px off the centre, but a point
        // that close is the centre: no ray moves by half a pixel, and a
        // pinhole's camera file leaves the game's picture as it comes.
        {"exact corners, 0.3 px off", 0.0, 0.0, 0.3, 0.0, Set::Exact, false},
    };
    std::vector<CameraPlacement> near = filmingPlacements();
    for (CameraPlacement& p : near) {
        p.distance *= 1.3f;
    }
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        LensModel truth = LensModel::radial(640, 480, 400.0, c.k1, c.k2);
        truth.cx += c.dx;
        truth.cy += c.dy;
        const std::vector<PictureCards> pictures =
            c.set == Set::Exact  ? exactViews(cameraOf(400.0f), filmingPlacements(), &truth)
            : c.set == Set::Near ? trackedThroughLens(near, cameraOf(400.0f), &truth)
                                 : trackedThroughLens(calibrate::edgeReachingPlacements(
                                                          c.set == Set::Edges40 ? 40 : 20, 7),
                                                      cameraOf(400.0f), &truth);
        const calibrate::Calibration result = calibrate::calibrateFocal(pictures, {640, 480});
        const std::string line = calibrate::describe(result);
        ASSERT_EQ(result.outcome, Outcome::Calibrated) << line;
        EXPECT_EQ(result.principalFitted, c.fitted) << line;
        if (c.fitted) {
            // From cards reaching the edges, within 1.5 px: well below the
            // 10 to 14 px a centred point would be off, and no looser than
            // the noise allows (these sets give standard deviations of about
            // 0.3 to 0.8 px along x, 1.1 to 2.3 px along y).
            EXPECT_NEAR(result.cxPx, truth.cx, 1.5) << line;
            EXPECT_NEAR(result.cyPx, truth.cy, 1.5) << line;
            EXPECT_GT(result.cxSdPx, 0.0) << line;
            EXPECT_GT(result.cySdPx, 0.0) << line;
            EXPECT_NE(line.find("principal point ("), std::string::npos) << line;
        } else {
            EXPECT_EQ(result.cxPx, 320.0) << line;
            EXPECT_EQ(result.cyPx, 240.0) << line;
            EXPECT_NE(line.find("principal point at the picture's centre"), std::string::npos)
                << line;
        }
        if (c.set == Set::Edges40) {
            // The measured camera's rays, its principal point included.
            const LensModel measured = calibrate::measuredLens(result);
            const std::vector<double> errors = calibrate::rayErrorsPx(measured, truth);
            EXPECT_LT(median(errors), 0.6) << line;
            EXPECT_LT(*std::max_element(errors.begin(), errors.end()), 2.0) << line;
            EXPECT_NEAR(result.focalPx, 400.0, 4.0) << line;
        }
    }
}

}  // namespace
}  // namespace quorvex
