// Following the table card through a hand: rendered desk sequences with a
// hand shape over the table card at known poses, the card taken away, other
// cards laid in its place, unrelated pictures, look-alikes, two finds of one
// code, and button cards under a hand.
#include <gtest/gtest.h>

#include <cmath>
#include <opencv2/imgproc.hpp>

#include "sources/virtual_desk.h"
#include "tracking/card_face.h"
#include "tracking/card_follower.h"
#include "tracking_fixtures.h"

namespace quorvex {
namespace {

constexpr int kTable = kTableMarkerCode;
constexpr int kBumper = gameCard(CardRole::Bumper1).code;
constexpr int kLeftButton = kLeftButtonCode;
// A followed card's corners against the truth: the table is drawn from
// them, and a table more than about 3 px off its card shows.
constexpr double kFollowTolerancePx = 3.0;

// A desk of the game's six cards filmed from a drifting camera, one frame a
// thirtieth of a second apart, with the true corners of every card.
class DeskSequence : public ::testing::Test {
  protected:
    DeskSequence() : desk(gameCardEntries(), false) { testing::setUpAsTheGame(tracker); }

    // The desk at frame k; the table card's true corners in `table`.
    cv::Mat frameAt(int k, cv::Point2f table[4]) {
        desk.setTime(k / VirtualDesk::kFramesPerSecond);
        cv::Mat frame = desk.grabFrame().clone();
        EXPECT_TRUE(desk.cardCorners(kTable, table));
        return frame;
    }

    // A hand over the near part of the card at `corners` (model corners:
    // printed top-left, bottom-left, bottom-right, top-right): the band from
    // the printed bottom edge up `share` of the card, a palm's width across,
    // and the forearm beyond it out of the card toward the bottom of the
    // picture. Skin with a little shading, so that it is no flat patch.
    static void coverNearPart(cv::Mat& frame, const cv::Point2f corners[4], float share,
                              float across = 1.0f) {
        const cv::Point2f bottomLeft = corners[1], bottomRight = corners[2];
        const cv::Point2f up = share * (corners[0] - corners[1]);
        const cv::Point2f centre = 0.5f * (bottomLeft + bottomRight);
        const cv::Point2f half = 0.5f * across * 1.2f * (bottomRight - bottomLeft);
        const cv::Point2f palm[4] = {centre - half + up, centre - half - 0.6f * up / share * 0.5f,
                                     centre + half - 0.6f * up / share * 0.5f, centre + half + up};
        fillConvexQuad(frame, palm, cv::Vec3b(120, 150, 200));
        const cv::Point2f down = -3.0f * (corners[0] - corners[1]);
        const cv::Point2f arm[4] = {palm[1], palm[1] + down, palm[2] + down, palm[2]};
        fillConvexQuad(frame, arm, cv::Vec3b(110, 140, 190));
        cv::RNG rng(static_cast<uint64_t>(corners[0].x * 1000.0f));
        addNoise(frame, 3.0, rng);
    }

    static double worstCornerError(const cv::Point2f a[4], const cv::Point2f b[4]) {
        double worst = 0.0;
        for (int k = 0; k < 4; ++k) {
            worst = std::max(worst, cv::norm(a[k] - b[k]));
        }
        return worst;
    }

    VirtualDesk desk;
    MarkerTracker tracker;
};

TEST_F(DeskSequence, TableUnderAHandIsFollowedOnItsCard) {
    // Uncovered for three frames, then a hand over a growing part of the
    // table card (up to a half), held, then leaving.
    const float shares[] = {0.0f, 0.0f, 0.0f,  0.1f,  0.2f,  0.3f,  0.4f, 0.45f, 0.5f,
                            0.5f, 0.5f, 0.45f, 0.35f, 0.25f, 0.15f, 0.1f, 0.0f,  0.0f};
    int followed = 0;
    for (int k = 0; k < static_cast<int>(std::size(shares)); ++k) {
        SCOPED_TRACE(::testing::Message() << "frame " << k << ", hand over " << shares[k]);
        cv::Point2f truth[4];
        cv::Mat frame = frameAt(k, truth);
        if (shares[k] > 0.0f) {
            coverNearPart(frame, truth, shares[k]);
        }
        tracker.processFrame(frame);
        cv::Point2f found[4];
        ASSERT_TRUE(tracker.getCorners(kTable, found)) << "table lost";
        EXPECT_LT(worstCornerError(found, truth), kFollowTolerancePx);
        for (const TrackedMarker& m : tracker.trackedMarkers()) {
            followed += m.followed ? 1 : 0;
        }
    }
    // The hand breaks the outline in most covered frames: they were followed.
    EXPECT_GE(followed, 8);
}

TEST_F(DeskSequence, CardTakenAwayIsNotShown) {
    cv::Point2f truth[4];
    tracker.processFrame(frameAt(0, truth));
    ASSERT_TRUE(tracker.isTracked(kTable));
    // The table card lifted off the desk: the desk is drawn without it.
    std::vector<MarkerFileEntry> withoutTable = gameCardEntries();
    withoutTable.erase(withoutTable.begin() + static_cast<int>(CardRole::Table));
    VirtualDesk bare(withoutTable, false);
    for (int k = 1; k <= 10; ++k) {
        bare.setTime(k / VirtualDesk::kFramesPerSecond);
        tracker.processFrame(bare.grabFrame());
        EXPECT_FALSE(tracker.isTracked(kTable)) << "frame " << k << " after the card left";
    }
}

TEST_F(DeskSequence, AnotherCardInTheTablesPlaceIsNotTheTable) {
    cv::Point2f truth[4];
    tracker.processFrame(frameAt(0, truth));
    ASSERT_TRUE(tracker.isTracked(kTable));
    // A bumper card laid over the table card, a hand over its near part.
    cv::Point2f table[4];
    cv::Mat frame = frameAt(1, table);
    const cv::Point2f quad[4] = {table[0], table[1], table[2], table[3]};
    const cv::Point2f centre = 0.25f * (table[0] + table[1] + table[2] + table[3]);
    cv::Point2f paper[4];
    for (int k = 0; k < 4; ++k) {
        paper[k] = centre + 1.5f * (quad[k] - centre);  // the card with its white margin
    }
    fillConvexQuad(frame, paper, cv::Vec3b(250, 250, 250));
    // The other card's face in the same place: its code drawn cell by cell.
    for (int row = 0; row < 6; ++row) {
        for (int column = 0; column < 6; ++column) {
            if (!faceCellDark(kBumper, column, row)) {
                continue;
            }
            cv::Point2f cell[4];
            const float u[4] = {column / 6.0f, column / 6.0f, (column + 1) / 6.0f,
                                (column + 1) / 6.0f};
            const float v[4] = {row / 6.0f, (row + 1) / 6.0f, (row + 1) / 6.0f, row / 6.0f};
            for (int k = 0; k < 4; ++k) {
                const cv::Point2f top = quad[0] + u[k] * (quad[3] - quad[0]);
                const cv::Point2f bottom = quad[1] + u[k] * (quad[2] - quad[1]);
                cell[k] = top + v[k] * (bottom - top);
            }
            fillConvexQuad(frame, cell, cv::Vec3b(20, 20, 20));
        }
    }
    coverNearPart(frame, table, 0.3f);
    tracker.processFrame(frame);
    EXPECT_FALSE(tracker.isTracked(kTable));
}

TEST_F(DeskSequence, UnrelatedPicturesInARowFollowNothing) {
    // The same desk seen at moments far apart, each with a hand over the
    // table card: consecutive pictures that do not follow one another.
    cv::Point2f truth[4];
    tracker.processFrame(frameAt(0, truth));
    ASSERT_TRUE(tracker.isTracked(kTable));
    const cv::Mat empty = testing::whiteFrame();
    for (int k : {300, 900, 1500}) {
        cv::Mat frame = frameAt(k, truth);
        coverNearPart(frame, truth, 0.3f);
        tracker.processFrame(empty);
        tracker.processFrame(frame);
        for (const TrackedMarker& m : tracker.trackedMarkers()) {
            EXPECT_FALSE(m.followed) << "picture at frame " << k;
        }
    }
}

TEST_F(DeskSequence, ForgettingTheHistoryStopsFollowing) {
    cv::Point2f truth[4];
    tracker.processFrame(frameAt(0, truth));
    ASSERT_TRUE(tracker.isTracked(kTable));
    cv::Mat covered = frameAt(1, truth);
    coverNearPart(covered, truth, 0.4f);
    tracker.forgetHistory();
    tracker.processFrame(covered);
    EXPECT_FALSE(tracker.isTracked(kTable));
}

TEST_F(DeskSequence, ButtonCardUnderAHandIsNotFollowed) {
    // Pressed while covered: only the table card is followed.
    cv::Point2f table[4];
    tracker.processFrame(frameAt(0, table));
    cv::Point2f button[4];
    ASSERT_TRUE(tracker.getCorners(kLeftButton, button));
    for (int k = 1; k <= 5; ++k) {
        cv::Mat frame = frameAt(k, table);
        ASSERT_TRUE(desk.cardCorners(kLeftButton, button));
        coverNearPart(frame, button, 0.5f);
        tracker.processFrame(frame);
        EXPECT_FALSE(tracker.isTracked(kLeftButton)) << "frame " << k;
        EXPECT_TRUE(tracker.isTracked(kTable)) << "frame " << k;
    }
}

TEST_F(DeskSequence, OfTwoTablesTheOneAtTheLastPlaceWins) {
    // A second printed table card beside the real one: the first frame takes
    // the later find, the next frames keep to the place of the last.
    cv::Point2f truth[4];
    cv::Mat frame = frameAt(0, truth);
    MarkerPose second = viewPose(-0.16f, 0.05f, 0.55f, 0.2f, 0.0f, 0.0f);
    cv::Point2f secondCorners[4];
    ASSERT_TRUE(renderMarker(frame, kTable, 0.08f, second, secondCorners));
    tracker.processFrame(frame);
    cv::Point2f first[4];
    ASSERT_TRUE(tracker.getCorners(kTable, first));
    for (int k = 1; k <= 4; ++k) {
        cv::Mat next = frameAt(k, truth);
        ASSERT_TRUE(renderMarker(next, kTable, 0.08f, second, secondCorners));
        tracker.processFrame(next);
        cv::Point2f found[4];
        ASSERT_TRUE(tracker.getCorners(kTable, found));
        const bool atTruth = worstCornerError(first, truth) < 10.0;
        // Whichever the first frame took, the later frames stay with it.
        EXPECT_LT(worstCornerError(found, atTruth ? truth : secondCorners), kFollowTolerancePx)
            << "frame " << k;
    }
}

// Two finds of one code that is not followed (a second bumper 1 card laid
// on the desk beside the first): the one nearest the card's place in the
// last frame is the card. In the first frame only one of them is in view
// (the second card not yet laid, or a hand over the first); in the frames
// after, both. Without a last place the later find would be taken: in one
// of the two cases the card kept is the earlier find. (Following plays no
// part: a bumper is not followed.)
TEST_F(DeskSequence, OfTwoFindsOfABumperTheOneAtItsLastPlaceWins) {
    const struct {
        bool secondFirst;  // the second card alone in the first frame
        const char* what;
    } cases[] = {
        {false, "the desk's bumper 1 first"},
        {true, "the second bumper 1 first, the desk's under a hand"},
    };
    const MarkerPose second = viewPose(-0.3f, 0.2f, 0.55f, 0.2f, 0.0f, 0.0f);
    int keptTheEarlierFind = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        MarkerTracker fresh;
        fresh.setMarkerConfig(gameCardEntries());
        cv::Point2f table[4], truth[4], secondCorners[4];
        cv::Mat frame = frameAt(0, table);
        ASSERT_TRUE(desk.cardCorners(kBumper, truth));
        if (c.secondFirst) {
            coverNearPart(frame, truth, 1.3f);
            ASSERT_TRUE(renderMarker(frame, kBumper, 0.08f, second, secondCorners));
        }
        fresh.processFrame(frame);
        for (int k = 1; k <= 3; ++k) {
            cv::Mat next = frameAt(k, table);
            ASSERT_TRUE(renderMarker(next, kBumper, 0.08f, second, secondCorners));
            ASSERT_TRUE(desk.cardCorners(kBumper, truth));
            const cv::Point2f* kept = c.secondFirst ? secondCorners : truth;
            if (k == 1) {
                // Which of the two a tracker with no last place takes.
                MarkerTracker noHistory;
                noHistory.setMarkerConfig(gameCardEntries());
                noHistory.processFrame(next);
                cv::Point2f later[4];
                ASSERT_TRUE(noHistory.getCorners(kBumper, later));
                keptTheEarlierFind += worstCornerError(later, kept) > kFollowTolerancePx;
            }
            fresh.processFrame(next);
            cv::Point2f found[4];
            ASSERT_TRUE(fresh.getCorners(kBumper, found));
            EXPECT_LT(worstCornerError(found, kept), kFollowTolerancePx) << "frame " << k;
        }
    }
    EXPECT_EQ(keptTheEarlierFind, 1);
}

// The matchable places of a card's face: corners where the grey value changes
// in two directions, never points along a straight edge.
TEST(FaceFeatures, CornersOfTheFaceOnly) {
    struct Case {
        int code;
        int expected;
        const char* what;
    };
    const Case cases[] = {
        // All light inside: the four outer and the four inner corners of the ring.
        {0x0000, 8, "empty code"},
        // The table: outer and inner ring corners, and the four corners of
        // its dark 2 x 2 block that stand free of the ring.
        {kTable, 12, "table"},
        // All dark inside: a plain black square, its four outer corners.
        {0xFFFF, 4, "full code"},
        // A chequer of inner cells: the nine crossings between them, three
        // along each side of the ring's inside, and the two inner ring
        // corners whose code cell is light.
        {0xA5A5, 4 + 2 + 9 + 12, "chequer"},
    };
    for (const Case& c : cases) {
        const std::vector<cv::Point2f> features = faceFeatures(c.code);
        EXPECT_EQ(static_cast<int>(features.size()), c.expected) << c.what;
        const cv::Point2f outer[4] = {{-0.5f, -0.5f}, {-0.5f, 5.5f}, {5.5f, 5.5f}, {5.5f, -0.5f}};
        for (const cv::Point2f& corner : outer) {
            EXPECT_NE(std::find(features.begin(), features.end(), corner), features.end())
                << c.what << ": outer corner " << corner;
        }
        // The middle of the outer edges is a straight edge.
        EXPECT_EQ(std::find(features.begin(), features.end(), cv::Point2f(2.5f, -0.5f)),
                  features.end())
            << c.what;
    }
}

TEST(FollowCard, NothingToFollowOnABlankPicture) {
    cv::Mat grey(480, 640, CV_8UC1, cv::Scalar(200));
    const cv::Point2f predicted[4] = {{300, 200}, {300, 260}, {360, 260}, {360, 200}};
    TrackerParams params;
    FollowBuffers buffers;
    cv::Point2f corners[4];
    FollowEvidence evidence;
    EXPECT_FALSE(followCard(grey, kTable, predicted, params, {}, buffers, corners, &evidence));
    EXPECT_FALSE(followCard(cv::Mat(), kTable, predicted, params, {}, buffers, corners));
    // Corners on one point: no homography to draw the face with.
    const cv::Point2f collapsed[4] = {{300, 200}, {300, 200}, {300, 200}, {300, 200}};
    EXPECT_FALSE(followCard(grey, kTable, collapsed, params, {}, buffers, corners));
}

}  // namespace
}  // namespace quorvex

namespace quorvex {
namespace {

// A look-alike: a thick dark frame drawn on the desk whose inside happens to
// read as a card's code, but only faintly (cells of grey 110 and 140 between
// a ring of 20 and paper of 230), as clutter inside a drawn square does. It
// is not the table card; the same faint reading of another card's code is
// that card, as before.
TEST(LookAlike, FaintCodeInsideADrawnFrameIsNotTheTable) {
    struct Case {
        int code;
        bool found;
        const char* what;
    };
    const Case cases[] = {
        {kTable, false, "the table's code, read faintly"},
        {kBumper, true, "a bumper's code, read faintly"},
    };
    for (const Case& c : cases) {
        cv::Mat frame(480, 640, CV_8UC3, cv::Scalar(230, 230, 230));
        const int cell = 16, x0 = 272, y0 = 192;
        for (int row = 0; row < 6; ++row) {
            for (int column = 0; column < 6; ++column) {
                const bool ring = row == 0 || row == 5 || column == 0 || column == 5;
                const bool dark = faceCellDark(c.code, column, row);
                const int grey = ring ? 20 : dark ? 110 : 140;
                // Stored bottom row first: the printed top row is stored last.
                frame(cv::Rect(x0 + column * cell, y0 + (5 - row) * cell, cell, cell))
                    .setTo(cv::Scalar(grey, grey, grey));
            }
        }
        MarkerTracker tracker;
        tracker.setFollowedCode(kTableMarkerCode);
        tracker.setMarkerConfig(parseMarkerConfig(
            testing::gameMarkerConfig({CardRole::Table, CardRole::Bumper1}), "marker.cfg"));
        tracker.processFrame(frame);
        EXPECT_EQ(tracker.isTracked(c.code), c.found) << c.what;
    }
}

}  // namespace
}  // namespace quorvex
