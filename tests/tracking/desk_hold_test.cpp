// Holding the table card with the desk while an arm covers it: the desk's
// motion from the other cards (a carried card left out, one card not
// enough, cards that disagree), and rendered reaches over the desk: the
// table stays on its card under full cover, and goes when its card was
// lifted away under the arm or another card lies at its place.
#include <gtest/gtest.h>

#include <cmath>
#include <opencv2/imgproc.hpp>

#include "sources/desk_hand.h"
#include "sources/virtual_desk.h"
#include "tracking/desk_hold.h"
#include "tracking_fixtures.h"

namespace quorvex {
namespace {

constexpr int kTable = kTableMarkerCode;
constexpr int kBumper2 = gameCard(CardRole::Bumper2).code;
constexpr int kBumper3 = gameCard(CardRole::Bumper3).code;
// A held table's corners against the truth: the table is drawn from them,
// and a table more than about 3 px off its card shows.
constexpr double kHoldTolerancePx = 3.0;

double worstCornerError(const cv::Point2f a[4], const cv::Point2f b[4]) {
    double worst = 0.0;
    for (int k = 0; k < 4; ++k) {
        worst = std::max(worst, cv::norm(a[k] - b[k]));
    }
    return worst;
}

// --- The desk's motion from the other cards ---

// About the metres a pixel spans on a desk 60 cm from the camera.
constexpr float kMetresPerPx = 0.0015f;

TrackedMarker square(int code, cv::Point2f topLeft, float sidePx) {
    TrackedMarker m;
    m.code = code;
    m.pose.t = {topLeft.x * kMetresPerPx, topLeft.y * kMetresPerPx, 0.6f};
    m.corners[0] = topLeft;
    m.corners[1] = topLeft + cv::Point2f(0.0f, sidePx);
    m.corners[2] = topLeft + cv::Point2f(sidePx, sidePx);
    m.corners[3] = topLeft + cv::Point2f(sidePx, 0.0f);
    return m;
}

// The same cards seen after the desk moved by `motion`, one of them
// (`moved`, 0: none) carried `carry` pixels farther.
std::vector<TrackedMarker> seenAfter(const std::vector<TrackedMarker>& cards,
                                     const cv::Matx33d& motion, int moved, cv::Point2f carry) {
    std::vector<TrackedMarker> after = cards;
    for (TrackedMarker& m : after) {
        for (cv::Point2f& c : m.corners) {
            const cv::Vec3d p = motion * cv::Vec3d(c.x, c.y, 1.0);
            c = cv::Point2f(static_cast<float>(p[0] / p[2]), static_cast<float>(p[1] / p[2]));
            c += m.code == moved ? carry : cv::Point2f(0.0f, 0.0f);
        }
        // The camera's motion leaves the cards where they lie on the desk.
        if (m.code == moved) {
            m.pose.t.x += carry.x * kMetresPerPx;
            m.pose.t.y += carry.y * kMetresPerPx;
        }
    }
    return after;
}

TEST(DeskMotion, RestsOnTheCardsThatAgree) {
    // A camera that turned a little and came nearer: a homography of the
    // picture.
    const cv::Matx33d motion(1.02, 0.03, 6.0, -0.02, 1.01, -4.0, 2e-5, -1e-5, 1.0);
    const std::vector<TrackedMarker> cards = {square(kTable, {250, 200}, 60),
                                              square(1, {100, 80}, 30), square(2, {480, 90}, 30),
                                              square(3, {140, 380}, 40), square(4, {460, 390}, 40)};
    struct Case {
        const char* what;
        std::vector<int> codes;  // the cards other than the table seen now
        int carried;             // the card a hand moved (0: none)
        bool held;
        std::vector<int> kept;
    };
    const Case cases[] = {
        {"four cards agree", {1, 2, 3, 4}, 0, true, {1, 2, 3, 4}},
        {"two cards agree", {1, 4}, 0, true, {1, 4}},
        {"a carried card is left out", {1, 2, 3, 4}, 2, true, {1, 3, 4}},
        {"a carried card among three is left out", {1, 2, 3}, 3, true, {1, 2}},
        {"one card alone is not enough", {3}, 0, false, {}},
        {"two cards that disagree cannot be told apart", {1, 2}, 1, false, {}},
        {"nor two cards near each other", {3, 4}, 4, false, {}},
        {"no card", {}, 0, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<TrackedMarker> then = {cards[0]};
        for (int code : c.codes) {
            then.push_back(cards[static_cast<size_t>(code)]);
        }
        // Now: the table is not seen, the others moved with the desk.
        // Carried 2 cm (about 25 px from 60 cm) while the arm crossed the table.
        std::vector<TrackedMarker> now = seenAfter(then, motion, c.carried, {20.0f, 15.0f});
        now.erase(now.begin());
        cv::Matx33d fitted;
        std::vector<int> kept;
        ASSERT_EQ(fitDeskMotion(then, now, kTable, TrackerParams(), fitted, &kept), c.held);
        if (!c.held) {
            continue;
        }
        std::sort(kept.begin(), kept.end());
        EXPECT_EQ(kept, c.kept);
        // The table moves with the desk.
        const std::vector<TrackedMarker> truth = seenAfter({cards[0]}, motion, 0, {});
        for (int k = 0; k < 4; ++k) {
            const cv::Vec3d p =
                fitted * cv::Vec3d(cards[0].corners[k].x, cards[0].corners[k].y, 1.0);
            const cv::Point2f moved(static_cast<float>(p[0] / p[2]),
                                    static_cast<float>(p[1] / p[2]));
            EXPECT_LT(cv::norm(moved - truth[0].corners[k]), 0.1) << "corner " << k;
        }
    }
}

TEST(DeskMotion, TheCardItselfDoesNotCarryItself) {
    // Detected now (a look-alike read where it lay) and in the last frame:
    // the card to hold never counts among the cards that carry it.
    const std::vector<TrackedMarker> then = {square(kTable, {250, 200}, 60),
                                             square(1, {100, 80}, 30)};
    cv::Matx33d fitted;
    EXPECT_FALSE(fitDeskMotion(then, then, kTable, TrackerParams(), fitted));
}

// --- Rendered reaches ---

// The game's desk filmed from its drifting camera with an arm reaching over
// the table card: a hand wider than the card, fingertips beyond its far
// edge, the forearm out of the picture on the player's side.
class Reach : public ::testing::Test {
  protected:
    Reach() : desk(gameCardEntries(), false) { testing::setUpAsTheGame(tracker); }

    // The desk at frame k with the arm over `cover` of the table card's
    // length from its near edge (0: no arm). The table's truth in `truth`
    // (false when the card is not on the desk).
    cv::Mat frameAt(int k, float cover, cv::Point2f truth[4], bool& onDesk) {
        desk.setTime(k / VirtualDesk::kFramesPerSecond);
        cv::Mat frame = desk.grabFrame().clone();
        onDesk = desk.cardCorners(kTable, truth);
        if (onDesk) {
            std::copy(truth, truth + 4, lastTruth);
        }
        if (cover > 0.0f) {
            HandPlacement arm = armOverCard(lastTruth, cover, armWidth);
            arm.textureSeed = static_cast<unsigned>(k + 1);
            drawHand(frame, arm);
        }
        return frame;
    }

    VirtualDesk desk;
    MarkerTracker tracker;
    cv::Point2f lastTruth[4];
    // The palm's width across the knuckles, in widths of the table card.
    float armWidth = 1.3f;
};

// How much of the table card the arm covers, frame by frame: uncovered, the
// arm crossing it in two frames (a reach is quick), resting over all of it,
// leaving as quickly.
std::vector<float> reachCover() {
    std::vector<float> cover(4, 0.0f);
    cover.push_back(0.6f);
    cover.insert(cover.end(), 30, 1.0f);
    cover.push_back(0.6f);
    cover.insert(cover.end(), 6, 0.0f);
    return cover;
}

TEST_F(Reach, TableStaysOnItsCardUnderTheArm) {
    const std::vector<float> cover = reachCover();
    int held = 0;
    for (size_t k = 0; k < cover.size(); ++k) {
        SCOPED_TRACE(::testing::Message() << "frame " << k << ", cover " << cover[k]);
        cv::Point2f truth[4], found[4];
        bool onDesk = false;
        tracker.processFrame(frameAt(static_cast<int>(k), cover[k], truth, onDesk));
        ASSERT_TRUE(onDesk);
        ASSERT_TRUE(tracker.getCorners(kTable, found));
        EXPECT_LT(worstCornerError(found, truth), kHoldTolerancePx);
        for (const TrackedMarker& m : tracker.trackedMarkers()) {
            held += m.code == kTable && m.held ? 1 : 0;
            EXPECT_TRUE(m.code == kTable || !m.held) << "card " << m.code;
        }
    }
    // Under the whole arm neither detection nor following sees the card.
    EXPECT_GE(held, 20);
}

TEST_F(Reach, CarriedBumperIsLeftOut) {
    // Bumper 3 is carried across the desk while the arm covers the table
    // card: the buttons still hold it.
    armWidth = 1.0f;  // a slender arm: bumper 3 beside the hand stays in sight
    const std::vector<float> cover = reachCover();
    int frames = 0, carriedInSight = 0, held = 0;
    for (size_t k = 0; k < cover.size(); ++k) {
        SCOPED_TRACE(::testing::Message() << "frame " << k << ", cover " << cover[k]);
        // 2 mm a frame: 6 cm a second.
        const float carried = cover[k] >= 1.0f ? 0.002f * static_cast<float>(++frames) : 0.0f;
        desk.setCardShift(kBumper3, carried, -0.5f * carried);
        cv::Point2f truth[4], found[4];
        bool onDesk = false;
        tracker.processFrame(frameAt(static_cast<int>(k), cover[k], truth, onDesk));
        ASSERT_TRUE(tracker.getCorners(kTable, found));
        EXPECT_LT(worstCornerError(found, truth), kHoldTolerancePx);
        carriedInSight += carried > 0.01f && tracker.isTracked(kBumper3) ? 1 : 0;
        for (const TrackedMarker& m : tracker.trackedMarkers()) {
            held += m.code == kTable && m.held ? 1 : 0;
        }
    }
    EXPECT_GE(held, 20);
    // Seen while it moves a centimetre and more from where it lay.
    EXPECT_GE(carriedInSight, 20);
}

TEST_F(Reach, CardLiftedAwayUnderTheArmIsGoneWhenTheArmLeaves) {
    const std::vector<float> cover = reachCover();
    bool lifted = false, armLeft = false;
    for (size_t k = 0; k < cover.size(); ++k) {
        SCOPED_TRACE(::testing::Message() << "frame " << k << ", cover " << cover[k]);
        if (cover[k] >= 1.0f && !lifted) {
            desk.setCardRemoved(kTable, true);
            lifted = true;
        }
        armLeft = armLeft || (lifted && cover[k] == 0.0f);
        cv::Point2f truth[4];
        bool onDesk = false;
        tracker.processFrame(frameAt(static_cast<int>(k), cover[k], truth, onDesk));
        if (armLeft) {
            EXPECT_FALSE(tracker.isTracked(kTable));
        }
    }
    EXPECT_TRUE(armLeft);
}

TEST_F(Reach, NoTableHeldWhereAnotherCardIsDetected) {
    // Under the arm the table card is lifted away and bumper 2 laid at its
    // place; the arm leaves it uncovered.
    const std::vector<float> cover = reachCover();
    MarkerPose relative;
    bool moved = false;
    int bumperThere = 0;
    for (size_t k = 0; k < cover.size(); ++k) {
        SCOPED_TRACE(::testing::Message() << "frame " << k << ", cover " << cover[k]);
        if (k > 0 && cover[k] >= 1.0f && !moved) {
            // Bumper 2 moved onto the table card's place, in the desk's plane.
            desk.setCardShift(kBumper2, -relative.t.x, -relative.t.y);
            desk.setCardRemoved(kTable, true);
            moved = true;
        }
        cv::Point2f truth[4];
        bool onDesk = false;
        tracker.processFrame(frameAt(static_cast<int>(k), cover[k], truth, onDesk));
        if (k == 0) {
            ASSERT_TRUE(tracker.getRelativePose(kTable, kBumper2, relative));
        }
        cv::Point2f bumper[4];
        if (moved && tracker.getCorners(kBumper2, bumper) && quadsOverlap(bumper, lastTruth)) {
            ++bumperThere;
            EXPECT_FALSE(tracker.isTracked(kTable));
        }
    }
    // The arm leaves it in view for six frames.
    EXPECT_GE(bumperThere, 4);
}

TEST_F(Reach, NothingIsHeldIntoAPictureOfAnotherSize) {
    // A picture of another size is not the camera's next frame (a folder of
    // pictures taken apart, a second camera): the cards' places in it say
    // nothing of where the covered card lies. Scaled, the other cards would
    // agree on a motion all the same.
    const std::vector<float> cover = reachCover();
    int covered = 0;
    for (size_t k = 0; k < 8; ++k) {
        SCOPED_TRACE(::testing::Message() << "frame " << k << ", cover " << cover[k]);
        cv::Point2f truth[4];
        bool onDesk = false;
        cv::Mat frame = frameAt(static_cast<int>(k), cover[k], truth, onDesk);
        if (cover[k] >= 1.0f) {
            cv::resize(frame, frame, cv::Size(800, 600), 0.0, 0.0, cv::INTER_AREA);
            ++covered;
        }
        tracker.processFrame(frame);
        if (cover[k] >= 1.0f) {
            EXPECT_FALSE(tracker.isTracked(kTable));
        }
    }
    ASSERT_GT(covered, 0);
}

}  // namespace
}  // namespace quorvex
