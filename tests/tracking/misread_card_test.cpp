// A table detected where another card lay in the frame before is renamed
// after that card only when it could be that card misread. Two frames: a
// card in the first; in its place in the second the table card, half in a
// shadow so that its face does not read whole (the code and the size alone
// decide), or the same card under a glare. Only a look-alike card (its code
// within kLookAlikeCells of the table's) of the same size in the picture and
// at the same distance, measured with its own edge, is renamed.
#include <gtest/gtest.h>

#include <cmath>
#include <opencv2/imgproc.hpp>

#include "tracking/face_reading.h"
#include "tracking/tracker_stages.h"
#include "tracking_fixtures.h"

namespace quorvex {
namespace {

constexpr int kTable = kTableMarkerCode;
constexpr int kBumper2 = gameCard(CardRole::Bumper2).code;
constexpr int kBumper3 = gameCard(CardRole::Bumper3).code;
constexpr float kTableEdgeM = gameCard(CardRole::Table).sizeM;
constexpr float kBumperEdgeM = gameCard(CardRole::Bumper2).sizeM;
// A pose's distance may be off by this share of the true one.
constexpr double kDistanceShare = 0.03;

using testing::worstCornerError;

double distanceOf(const MarkerPose& pose) {
    return std::sqrt(double(pose.t.x) * pose.t.x + double(pose.t.y) * pose.t.y +
                     double(pose.t.z) * pose.t.z);
}

cv::Mat greyOf(const cv::Mat& colour) {
    cv::Mat grey;
    cv::cvtColor(colour, grey, cv::COLOR_BGR2GRAY);
    return grey;
}

// The same place in the picture, the card rolled a little, seen from
// `distance` metres and tilted `tilt` radians away from the camera.
MarkerPose placed(float distance, float tilt) {
    return viewPose(0.01f, -0.01f, distance, 0.3f, tilt, 0.4f);
}

// What lies where the first card lay in the second frame.
enum class Then {
    TableInAShadow,     // the table card, half in a shadow
    SameCardUnderGlare  // the first card, a glare over the cells that tell it from the table
};

struct Case {
    int before;  // the card in the first frame (a bumper: 5 cm)
    MarkerPose beforePose;
    Then then;
    MarkerPose thenPose;
    bool renamed;  // the table detection taken for the first card
    const char* what;
};

class MisreadCard : public ::testing::Test {
  protected:
    MisreadCard() { testing::setUpAsTheGame(tracker); }

    // Tracks the two frames of `c` and checks what the second shows.
    void run(const Case& c) {
        SCOPED_TRACE(c.what);
        tracker.forgetHistory();
        cv::Mat first = testing::whiteFrame();
        cv::Point2f beforeCorners[4];
        ASSERT_TRUE(renderMarker(first, c.before, kBumperEdgeM, c.beforePose, beforeCorners));
        tracker.processFrame(first);
        ASSERT_TRUE(tracker.isTracked(c.before));

        cv::Mat second = testing::whiteFrame();
        cv::Point2f corners[4];
        float edgeM = kBumperEdgeM;
        if (c.then == Then::TableInAShadow) {
            edgeM = kTableEdgeM;
            ASSERT_TRUE(renderMarker(second, kTable, edgeM, c.thenPose, corners));
            testing::shadowHalf(second, corners);
        } else {
            ASSERT_TRUE(renderMarker(second, c.before, edgeM, c.thenPose, corners));
            // Between the two cells (columns 2 and 3 of the first code row)
            // in which bumper 2 differs from the table.
            testing::addGlare(second, corners, cv::Point2f(2.5f, 1.0f), 0.55f, 260.0f);
        }
        // The second frame alone reads as the table there, with a face that
        // does not read whole (else the rule is not asked).
        MarkerTracker alone;
        testing::setUpAsTheGame(alone);
        alone.processFrame(second);
        cv::Point2f read[4];
        ASSERT_TRUE(alone.getCorners(kTable, read));
        ASSERT_LT(quadSizeRatio(read, corners), 1.02);
        ASSERT_GT(quadSizeRatio(read, corners), 0.98);
        ASSERT_FALSE(faceReadsWhole(greyOf(second), kTable, read, tracker.params()));

        tracker.processFrame(second);
        // A renamed card's distance is measured with its own edge.
        const double trueDistance =
            distanceOf(c.thenPose) * (c.renamed ? kBumperEdgeM / edgeM : 1.0f);
        MarkerPose pose;
        if (c.renamed) {
            EXPECT_FALSE(tracker.isTracked(kTable));
            ASSERT_TRUE(tracker.getPose(c.before, pose));
        } else {
            EXPECT_FALSE(tracker.isTracked(c.before)) << "renamed after the card before";
            ASSERT_TRUE(tracker.getPose(kTable, pose));
            cv::Point2f found[4];
            ASSERT_TRUE(tracker.getCorners(kTable, found));
            EXPECT_LT(worstCornerError(found, corners), 1.0);
        }
        EXPECT_NEAR(distanceOf(pose), trueDistance, kDistanceShare * trueDistance);
    }

    MarkerTracker tracker;
};

// The table card laid where bumper 3 lay. Bumper 3's code differs from the
// table's in many cells: however well its size fits, it is not renamed.
TEST_F(MisreadCard, AFarCodeIsNeverTheTableMisread) {
    const Case cases[] = {
        {kBumper3, placed(0.30f, 0.3f), Then::TableInAShadow,
         placed(0.30f * kTableEdgeM / kBumperEdgeM, 0.3f), false,
         "the table as large in the picture as bumper 3 was, farther away"},
        {kBumper3, placed(0.425f, 0.3f), Then::TableInAShadow, placed(0.425f, 0.3f), false,
         "the table as far away as bumper 3 was: 1.6 times as large"},
    };
    for (const Case& c : cases) {
        run(c);
    }
}

// Where bumper 2 (two cells from the table's code) lay, a table read at
// bumper 2's size and distance is bumper 2 misread; one whose size in the
// picture, or whose distance measured with bumper 2's edge, jumped since is
// the table card laid there.
TEST_F(MisreadCard, ALookAlikeIsRenamedOnlyAtItsSizeAndDistance) {
    const float tableFarther = kTableEdgeM / kBumperEdgeM;  // 1.6
    const Case cases[] = {
        {kBumper2, placed(0.30f, 0.3f), Then::SameCardUnderGlare, placed(0.30f, 0.3f), true,
         "bumper 2 under a glare: bumper 2 misread"},
        {kBumper2, placed(0.30f, 0.3f), Then::TableInAShadow, placed(0.30f * tableFarther, 0.3f),
         true, "the table at bumper 2's size and distance: cannot be told from bumper 2 misread"},
        {kBumper2, placed(0.30f, 0.3f), Then::TableInAShadow, placed(0.30f, 0.3f), false,
         "the table as far away as bumper 2 was: 1.6 times as large"},
        // Seen at a slant its picture shrinks: as large as bumper 2 seen
        // squarely was, but measured with bumper 2's edge 0.6 times as far.
        {kBumper2, placed(0.30f, 0.0f), Then::TableInAShadow, placed(0.30f, 1.05f), false,
         "the table at bumper 2's picture size, at a slant: a jump in distance"},
        // Bumper 2 was seen at a slant, the table squarely where bumper 2's
        // edge puts it as far as bumper 2 was: 1.4 times as large.
        {kBumper2, placed(0.30f, 1.05f), Then::TableInAShadow, placed(0.30f * tableFarther, 0.0f),
         false, "the table at bumper 2's distance, seen squarely: a jump in size"},
    };
    for (const Case& c : cases) {
        run(c);
    }
}

// The size of one quad in the picture against another's.
TEST(QuadSizeRatio, TheSquareRootOfTheAreas) {
    const cv::Point2f card[4] = {{100, 100}, {100, 160}, {160, 160}, {160, 100}};
    struct Case {
        cv::Point2f other[4];
        double expected;
        const char* what;
    };
    const Case cases[] = {
        {{{100, 100}, {100, 160}, {160, 160}, {160, 100}}, 1.0, "the same quad"},
        {{{300, 50}, {300, 110}, {360, 110}, {360, 50}}, 1.0, "moved"},
        {{{160, 100}, {100, 100}, {100, 160}, {160, 160}}, 1.0, "turned a quarter"},
        {{{100, 100}, {160, 100}, {160, 160}, {100, 160}}, 1.0, "the other turning sense"},
        {{{100, 100}, {100, 196}, {196, 196}, {196, 100}}, 1.6, "1.6 times as wide"},
        {{{100, 100}, {100, 130}, {160, 130}, {160, 100}}, std::sqrt(0.5), "half as high"},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(quadSizeRatio(card, c.other), c.expected, 1e-6) << c.what;
    }
    const cv::Point2f flat[4] = {{0, 0}, {0, 0}, {0, 0}, {0, 0}};
    EXPECT_EQ(quadSizeRatio(flat, card), 0.0) << "no area to compare with";
    EXPECT_EQ(quadSizeRatio(card, flat), 0.0) << "no area";
    const cv::Point2f lost[4] = {{NAN, 0}, {0, 1}, {1, 1}, {1, 0}};
    EXPECT_EQ(quadSizeRatio(card, lost), 0.0) << "not finite";
}

}  // namespace
}  // namespace quorvex
