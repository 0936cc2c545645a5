// The marker renderer that the tracking tests and the virtual desk rely on:
// where it puts the corners, which way up the print lands in a stored frame,
// and that its pixels are exact area averages.
#include <gtest/gtest.h>

#include <opencv2/imgproc.hpp>

#include "sources/marker_renderer.h"

namespace quorvex {
namespace {

// A white 640 x 480 BGR frame.
cv::Mat whiteFrame() {
    return cv::Mat(480, 640, CV_8UC3, cv::Scalar::all(255));
}

// Total darkness of a frame in square pixels: each pixel adds the fraction of
// the way from white to black that it is.
double inkArea(const cv::Mat& frame) {
    cv::Mat grey;
    cv::cvtColor(frame, grey, cv::COLOR_BGR2GRAY);
    return cv::sum(255 - grey)[0] / 255.0;
}

TEST(MarkerRenderer, CornersFollowTheCameraModel) {
    // Facing the camera 0.5 m away, 0.1 m edge: 80 pixels, centred on pixel
    // (320, 240); the printed top lies at higher stored rows (bottom row first).
    cv::Mat frame = whiteFrame();
    cv::Point2f corners[4];
    ASSERT_TRUE(renderMarker(frame, 102, 0.1f, viewPose(0, 0, 0.5f, 0, 0, 0), corners));
    const cv::Point2f expected[4] = {{280, 280}, {280, 200}, {360, 200}, {360, 280}};
    for (int k = 0; k < 4; ++k) {
        EXPECT_NEAR(corners[k].x, expected[k].x, 1e-3) << "corner " << k;
        EXPECT_NEAR(corners[k].y, expected[k].y, 1e-3) << "corner " << k;
    }
    // Shifted right and up in the camera frame: higher column and row.
    ASSERT_TRUE(renderMarker(frame, 102, 0.1f, viewPose(0.05f, 0.025f, 0.5f, 0, 0, 0), corners));
    EXPECT_NEAR(corners[0].x, 320.0f, 1e-3);
    EXPECT_NEAR(corners[0].y, 300.0f, 1e-3);
}

TEST(MarkerRenderer, OtherFocalLengthsScaleAboutTheCentre) {
    // The same card 0.5 m away, 0.1 m edge, through cameras of other focal
    // lengths: half-edge f * 0.05 / 0.5 px about pixel (320, 240), and the
    // ink lands where markerCorners and projectToPixel say.
    const struct {
        float focalPx;
        const char* what;
    } cases[] = {
        {400.0f, "the designed camera, given explicitly"},
        {520.0f, "a typical webcam"},
        {700.0f, "a narrow webcam"},
    };
    for (const auto& c : cases) {
        CameraModel camera;
        camera.focalPx = c.focalPx;
        cv::Mat frame = whiteFrame();
        cv::Point2f corners[4];
        const MarkerPose pose = viewPose(0, 0, 0.5f, 0, 0, 0);
        ASSERT_TRUE(renderMarker(frame, 0xFFFF, 0.1f, pose, corners, MarkerAppearance(), camera))
            << c.what;
        const float half = c.focalPx * 0.1f;
        EXPECT_NEAR(corners[0].x, 320.0f - half, 1e-3) << c.what;
        EXPECT_NEAR(corners[0].y, 240.0f + half, 1e-3) << c.what;
        EXPECT_NEAR(corners[2].x, 320.0f + half, 1e-3) << c.what;
        EXPECT_NEAR(corners[2].y, 240.0f - half, 1e-3) << c.what;
        cv::Point2f same[4];
        ASSERT_TRUE(markerCorners(pose, 0.1f, frame.size(), same, camera)) << c.what;
        cv::Point2f centre;
        ASSERT_TRUE(
            projectToPixel(markerPointToCamera(pose, 0.04f, 0.04f), frame.size(), centre, camera))
            << c.what;
        EXPECT_NEAR(same[3].x, corners[3].x, 1e-4) << c.what;
        EXPECT_NEAR(centre.x, 320.0f + 0.8f * half, 1e-3) << c.what;
        // A solid card of (2 half)^2 ink pixels, up to the byte rounding of
        // its edge pixels (at most 1/510 each).
        EXPECT_NEAR(inkArea(frame), 4.0 * half * half, 8.0 * half / 255.0 + 0.5) << c.what;
    }
}

TEST(MarkerRenderer, PrintedCellsLandWhereTheCodeSays) {
    // One black inner cell at a time; its centre in the marker frame is
    // (-h + (c + 0.5) s, h - (r + 0.5) s) for grid row r, column c.
    const float edge = 0.12f, h = edge / 2, s = edge / 6;
    for (int bit = 0; bit < 16; ++bit) {
        cv::Mat frame = whiteFrame();
        cv::Point2f corners[4];
        const MarkerPose pose = viewPose(0.01f, -0.02f, 0.5f, 0.4f, 0.3f, 1.0f);
        ASSERT_TRUE(renderMarker(frame, 1 << bit, edge, pose, corners));
        for (int r = 1; r <= 4; ++r) {
            for (int c = 1; c <= 4; ++c) {
                cv::Point2f pixel;
                ASSERT_TRUE(projectToPixel(
                    markerPointToCamera(pose, -h + (c + 0.5f) * s, h - (r + 0.5f) * s),
                    frame.size(), pixel));
                const bool black = 15 - 4 * (r - 1) - (c - 1) == bit;
                EXPECT_EQ(frame.at<cv::Vec3b>(cvRound(pixel.y), cvRound(pixel.x))[0],
                          black ? 0 : 255)
                    << "bit " << bit << " cell " << r << "," << c;
            }
        }
    }
}

TEST(MarkerRenderer, PixelsAreExactAreaAverages) {
    // Facing the camera, a 96-pixel black square at any sub-pixel offset and
    // turn: its ink is the black square less the light inner cells.
    struct Case {
        int code, lightCells;
        float x, y, roll;
    };
    // 0x5a5a has 8 bits set.
    const Case cases[] = {{0xFFFF, 0, 0.0f, 0.0f, 0.0f},
                          {0x0066, 12, 0.00123f, -0.00071f, 0.0f},
                          {0x0000, 16, 0.0031f, 0.0017f, 0.37f},
                          {0x5a5a, 8, -0.0052f, 0.0011f, 1.1f}};
    for (const Case& c : cases) {
        cv::Mat frame = whiteFrame();
        cv::Point2f corners[4];
        ASSERT_TRUE(
            renderMarker(frame, c.code, 0.12f, viewPose(c.x, c.y, 0.5f, c.roll, 0, 0), corners));
        const double side = 96.0, cell = side / 6;
        EXPECT_NEAR(inkArea(frame), side * side - c.lightCells * cell * cell, 1.0)
            << "code " << c.code;
    }
}

TEST(MarkerRenderer, QuadCoverageAndClipping) {
    cv::Mat frame(100, 120, CV_8UC3, cv::Scalar::all(255));
    // A slanted quad of area 0.5 * |d1 x d2| for its diagonals.
    const cv::Point2f quad[4] = {{20.3f, 30.7f}, {70.1f, 20.2f}, {90.6f, 70.4f}, {30.2f, 80.9f}};
    fillConvexQuad(frame, quad, cv::Vec3b(0, 0, 0));
    const cv::Point2f d1 = quad[2] - quad[0], d2 = quad[3] - quad[1];
    EXPECT_NEAR(inkArea(frame), 0.5 * std::fabs(d1.x * d2.y - d1.y * d2.x), 0.5);
    // Reaching far past the frame: only the frame is touched, all of it.
    frame.setTo(255);
    const cv::Point2f huge[4] = {{-1e6f, -1e6f}, {1e6f, -1e6f}, {1e6f, 1e6f}, {-1e6f, 1e6f}};
    fillConvexQuad(frame, huge, cv::Vec3b(0, 0, 0));
    EXPECT_NEAR(inkArea(frame), 120.0 * 100.0, 1e-6);
}

TEST(MarkerRenderer, SheetBehindTheCameraIsNotDrawn) {
    cv::Mat frame = whiteFrame();
    cv::Point2f corners[4];
    EXPECT_FALSE(renderMarker(frame, 102, 0.1f, viewPose(0, 0, -0.5f, 0, 0, 0), corners));
    // Standing on edge through the camera's plane: part of it is behind.
    EXPECT_FALSE(renderMarker(frame, 102, 0.1f, viewPose(0, 0, 0.02f, 0, 1.5f, 0), corners));
    EXPECT_EQ(inkArea(frame), 0.0);
    // Half outside the frame: drawn and clipped.
    EXPECT_TRUE(renderMarker(frame, 102, 0.1f, viewPose(0.4f, 0, 0.5f, 0, 0, 0), corners));
    EXPECT_GT(inkArea(frame), 0.0);
}

}  // namespace
}  // namespace quorvex
