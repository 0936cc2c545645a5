// The hand drawn over a desk picture: skin where the hand lies, a shadow that
// darkens the desk without blacking it out, nothing touched far from it, and
// the mask telling the same story as the drawing.
#include <gtest/gtest.h>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <set>
#include <stdexcept>

#include "sources/desk_hand.h"

namespace quorvex {
namespace {

const cv::Vec3b kDesk(118, 158, 192);

cv::Mat emptyDesk() {
    return cv::Mat(480, 640, CV_8UC3, cv::Scalar(kDesk[0], kDesk[1], kDesk[2]));
}

double grey(const cv::Vec3b& p) {
    return 0.114 * p[0] + 0.587 * p[1] + 0.299 * p[2];
}

// A point in the hand's own frame: `along` palm widths from the middle
// fingertip toward the elbow, `across` widths toward the thumb side.
cv::Point handPoint(const HandPlacement& h, float along, float across) {
    const float n = std::hypot(h.armDirection.x, h.armDirection.y);
    const cv::Point2f a = h.armDirection * (1.0f / n);
    const cv::Point2f fingers = -a;
    const cv::Point2f thumb =
        h.leftHand ? cv::Point2f(fingers.y, -fingers.x) : cv::Point2f(-fingers.y, fingers.x);
    const cv::Point2f p = h.fingertip + h.widthPx * (along * a + across * thumb);
    return cv::Point(cvRound(p.x), cvRound(p.y));
}

struct Case {
    const char* name;
    HandPlacement hand;
};

HandPlacement placed(cv::Point2f tip, cv::Point2f arm, float width, bool left, cv::Point2f shadow) {
    HandPlacement h;
    h.fingertip = tip;
    h.armDirection = arm;
    h.widthPx = width;
    h.leftHand = left;
    h.shadowOffset = shadow;
    return h;
}

// Arms from the player's side (stored row 0), slanting in from a corner, from
// the far side; small and large hands; right and left.
const Case kCases[] = {
    {"right hand from the player's side", placed({320, 300}, {0, -1}, 80, false, {6, -9})},
    {"left hand slanting in from the lower left",
     placed({300, 260}, {-0.6f, -1}, 70, true, {8, -6})},
    {"small right hand from the right", placed({250, 240}, {1, -0.2f}, 45, false, {-5, -7})},
    {"large left hand from the far side", placed({330, 150}, {0.1f, 1}, 110, true, {7, 10})},
};

TEST(DeskHand, SkinAtTheFingertipsShadowBesideNothingFarAway) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        const HandPlacement& h = c.hand;
        cv::Mat frame = emptyDesk();
        drawHand(frame, h);
        const cv::Mat mask = handMask(frame.size(), h);

        // Just behind the middle fingertip, on the palm and on the forearm:
        // the hand, drawn well away from the desk's colour.
        for (float along : {0.06f, 1.4f, 2.6f}) {
            const cv::Point p = handPoint(h, along, 0.0f);
            ASSERT_TRUE(cv::Rect(0, 0, frame.cols, frame.rows).contains(p)) << "along " << along;
            EXPECT_EQ(mask.at<uchar>(p), 255) << "along " << along;
            const cv::Vec3b px = frame.at<cv::Vec3b>(p);
            EXPECT_GT(cv::norm(cv::Vec3d(px) - cv::Vec3d(kDesk)), 12.0) << "along " << along;
            EXPECT_GT(px[2], px[0]) << "skin is redder than blue, along " << along;
        }
        // Beyond the fingertips and far to the sides: the desk as it was.
        for (const cv::Point p :
             {handPoint(h, -0.8f, 0.0f), handPoint(h, 1.2f, 2.0f), handPoint(h, 1.2f, -2.0f)}) {
            ASSERT_TRUE(cv::Rect(0, 0, frame.cols, frame.rows).contains(p));
            EXPECT_EQ(frame.at<cv::Vec3b>(p), kDesk) << p;
            EXPECT_EQ(mask.at<uchar>(p), 0) << p;
        }
        // Where the hand's outline, moved by the shadow's offset, covers the
        // desk: in shadow, darker than the desk but far from black.
        cv::Mat moved, core;
        const cv::Matx23f shift(1, 0, h.shadowOffset.x, 0, 1, h.shadowOffset.y);
        cv::warpAffine(mask, moved, shift, mask.size(), cv::INTER_NEAREST);
        cv::erode(moved, core, cv::Mat(), cv::Point(-1, -1), 3);
        int shaded = 0;
        for (int r = 0; r < frame.rows; ++r) {
            for (int col = 0; col < frame.cols; ++col) {
                if (core.at<uchar>(r, col) == 0 || mask.at<uchar>(r, col) != 0) {
                    continue;
                }
                ++shaded;
                const double g = grey(frame.at<cv::Vec3b>(r, col));
                ASSERT_LT(g, grey(kDesk) - 10.0) << "at " << col << ", " << r;
                ASSERT_GT(g, grey(kDesk) * 0.4) << "at " << col << ", " << r;
            }
        }
        EXPECT_GT(shaded, 0);
    }
}

TEST(DeskHand, ThumbOnTheSideOfTheHandItBelongsTo) {
    // Seen from above, palm down, the right thumb lies on the left of a hand
    // reaching away from the player, the left thumb on the right. Frames are
    // stored bottom row first: "left" is toward column 0 whichever way the
    // rows are stored.
    for (bool left : {false, true}) {
        SCOPED_TRACE(left ? "left hand" : "right hand");
        const HandPlacement h = placed({320, 300}, {0, -1}, 80, left, {0, 0});
        const cv::Mat mask = handMask(cv::Size(640, 480), h);
        const int thumbSide = left ? 1 : -1;
        // The thumb lies beside the index finger, about 0.6 widths off the
        // middle finger's line, 1 to 1.3 widths behind its tip.
        const cv::Point thumb(320 + thumbSide * 48, 300 - 90);
        const cv::Point opposite(320 - thumbSide * 64, 300 - 90);
        EXPECT_EQ(mask.at<uchar>(thumb), 255);
        EXPECT_EQ(mask.at<uchar>(opposite), 0);
    }
}

TEST(DeskHand, ForearmRunsOutOfThePicture) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        const cv::Mat mask = handMask(cv::Size(640, 480), c.hand);
        // Walk from the wrist along the arm to the picture's edge: every step
        // on the arm.
        const HandPlacement& h = c.hand;
        int steps = 0;
        for (float along = 2.0f;; along += 0.1f) {
            const cv::Point p = handPoint(h, along, -0.1f);
            if (!cv::Rect(0, 0, mask.cols, mask.rows).contains(p)) {
                break;
            }
            ASSERT_EQ(mask.at<uchar>(p), 255) << "along " << along;
            ++steps;
        }
        EXPECT_GT(steps, 0);
    }
}

TEST(DeskHand, SkinIsShadedAndTexturedNotOneColour) {
    const HandPlacement h = placed({320, 420}, {0, -1}, 90, false, {6, -9});
    cv::Mat frame = emptyDesk();
    drawHand(frame, h);
    // The middle of the palm: a square of a third of a width.
    const cv::Point centre = handPoint(h, 1.35f, -0.1f);
    const cv::Rect palm(centre.x - 15, centre.y - 15, 30, 30);
    cv::Mat palmGrey;
    cv::cvtColor(frame(palm), palmGrey, cv::COLOR_BGR2GRAY);
    cv::Scalar mean, spread;
    cv::meanStdDev(palmGrey, mean, spread);
    EXPECT_GT(spread[0], 2.0);
    std::set<int> levels(palmGrey.begin<uchar>(), palmGrey.end<uchar>());
    EXPECT_GE(levels.size(), 8u);
    // Toward the outline the skin is darker than in the middle (rounding):
    // along the forearm, 0.05 widths inside its edge against its centre line.
    double middle = 0.0, edge = 0.0;
    for (float along = 2.6f; along <= 4.0f; along += 0.1f) {
        ASSERT_TRUE(cv::Rect(0, 0, frame.cols, frame.rows).contains(handPoint(h, along, 0.0f)));
        middle += grey(frame.at<cv::Vec3b>(handPoint(h, along, -0.11f)));
        const float halfWidth = 0.36f + 0.12f * std::min(1.0f, (along - 1.8f) / 2.5f);
        edge += grey(frame.at<cv::Vec3b>(handPoint(h, along, -0.11f + halfWidth - 0.05f)));
    }
    EXPECT_LT(edge, middle * 0.9);
}

TEST(DeskHand, SamePlacementSamePixelsOtherSeedOtherGrain) {
    const HandPlacement h = placed({320, 300}, {0.3f, -1}, 80, false, {6, -9});
    cv::Mat a = emptyDesk(), b = emptyDesk(), c = emptyDesk();
    drawHand(a, h);
    drawHand(b, h);
    HandPlacement other = h;
    other.textureSeed = 7;
    drawHand(c, other);
    EXPECT_EQ(cv::norm(a, b, cv::NORM_INF), 0.0);
    EXPECT_GT(cv::norm(a, c, cv::NORM_INF), 0.0);
    // The seed changes the skin, never the outline.
    EXPECT_EQ(cv::norm(handMask(a.size(), h), handMask(a.size(), other), cv::NORM_INF), 0.0);
}

TEST(DeskHand, HandOutsideThePictureChangesNothing) {
    // Fingertips below the picture, the arm running further away from it.
    const HandPlacement h = placed({320, -200}, {0, -1}, 80, false, {6, -9});
    cv::Mat frame = emptyDesk();
    drawHand(frame, h);
    EXPECT_EQ(cv::norm(frame, emptyDesk(), cv::NORM_INF), 0.0);
    EXPECT_EQ(cv::countNonZero(handMask(frame.size(), h)), 0);
}

TEST(DeskHand, RefusesWhatItCannotDraw) {
    cv::Mat greyFrame(480, 640, CV_8UC1, cv::Scalar(150));
    EXPECT_THROW(drawHand(greyFrame, HandPlacement()), std::invalid_argument);
    cv::Mat frame = emptyDesk();
    HandPlacement noWidth;
    noWidth.widthPx = 0.0f;
    EXPECT_THROW(drawHand(frame, noWidth), std::invalid_argument);
    HandPlacement noArm;
    noArm.armDirection = {0.0f, 0.0f};
    EXPECT_THROW(drawHand(frame, noArm), std::invalid_argument);
    EXPECT_THROW(handMask(frame.size(), noArm), std::invalid_argument);
    EXPECT_EQ(cv::norm(frame, emptyDesk(), cv::NORM_INF), 0.0);
}

}  // namespace
}  // namespace quorvex
