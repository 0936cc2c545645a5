// A card is one card: short desk videos in which another card could be
// taken for the table card (the game's bumper 2 differs from it in two code
// cells), and the stage functions that keep one card per code and per place.
#include <gtest/gtest.h>

#include <cmath>
#include <iostream>
#include <opencv2/imgproc.hpp>

#include "sources/virtual_desk.h"
#include "tracking/card_face.h"
#include "tracking/tracker_stages.h"
#include "tracking_fixtures.h"

namespace quorvex {
namespace {

constexpr int kTable = kTableMarkerCode;
constexpr int kBumper2 = gameCard(CardRole::Bumper2).code;
// A table drawn more than this off its card is on the wrong card.
constexpr double kWrongPlacePx = 10.0;
// TrackerParams::minFollowTellingCells that leaves look-alikes to the other rules.
constexpr int kNoTellingCells = -16;

using testing::addGlare;
using testing::coverNearPart;
using testing::worstCornerError;

// The game's cards with bumper 2 printed at the table card's size.
std::vector<MarkerFileEntry> bigBumper2Desk() {
    std::vector<MarkerFileEntry> entries = gameCardEntries();
    entries[static_cast<int>(CardRole::Bumper2)].size = gameCard(CardRole::Table).sizeM;
    return entries;
}

// What a video showed of the table: how far it was drawn off its card at
// worst, and how many frames it was shown once its card had left.
struct Figures {
    double worstOffPx = 0.0;
    int framesShownAfterLeaving = 0;
    int framesOnItsCard = 0;
};

class LookAlikeVideo : public ::testing::Test {
  protected:
    LookAlikeVideo() { testing::setUpAsTheGame(tracker); }

    // One frame tracked: `truth` the table card's corners, null when it is
    // off the desk.
    void track(const cv::Mat& frame, const cv::Point2f* truth, int frame_index) {
        tracker.processFrame(frame);
        cv::Point2f found[4];
        if (!tracker.getCorners(kTable, found)) {
            return;
        }
        if (truth == nullptr) {
            ++figures.framesShownAfterLeaving;
            ADD_FAILURE() << "frame " << frame_index << ": a table with its card off the desk";
            return;
        }
        const double off = worstCornerError(found, truth);
        figures.worstOffPx = std::max(figures.worstOffPx, off);
        figures.framesOnItsCard += off <= kWrongPlacePx;
        EXPECT_LE(off, kWrongPlacePx)
            << "frame " << frame_index << ": the table is on another card";
    }

    void report(const char* video, int frames) const {
        std::cout << "[ figures  ] " << video << ": " << frames << " frames, table on its card in "
                  << figures.framesOnItsCard << ", worst " << figures.worstOffPx
                  << " px off, shown " << figures.framesShownAfterLeaving
                  << " frames after its card left\n";
    }

    MarkerTracker tracker;
    Figures figures;
};

// The table card taken off the desk; a moment later bumper 2, printed at the
// table's size (held until then: at that size it would cover the table
// card's margin where it rests), laid where the table card was, then left
// there. Two rules keep the table off it, each checked alone: a face is
// followed only when the cells that tell the table from bumper 2 read the
// table's way (while the player's hand still lies over bumper 2's near part,
// so that it is not detected), and a followed face is refused where another
// card is detected (with the first rule off: no cells needed to tell).
TEST_F(LookAlikeVideo, Bumper2LaidWhereTheTableWas) {
    struct Case {
        bool handWhileLaying;
        int tellingCells;  // TrackerParams::minFollowTellingCells
        const char* what;
    };
    const Case cases[] = {
        {true, TrackerParams().minFollowTellingCells, "laid by hand, the cells tell"},
        {false, kNoTellingCells, "laid, detected as itself; no cells needed to tell"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        tracker.setMarkerConfig(gameCardEntries());
        tracker.forgetHistory();
        // Tunables set only where they differ from the designed ones: the
        // first case follows with the rival codes the marker list made.
        if (c.tellingCells != tracker.params().minFollowTellingCells) {
            TrackerParams params = tracker.params();
            params.minFollowTellingCells = c.tellingCells;
            tracker.setParams(params);
        }
        figures = Figures();
        VirtualDesk desk(bigBumper2Desk(), false);
        const GameCard& bumper2 = gameCard(CardRole::Bumper2);
        constexpr int kFrames = 80, kTableLeaves = 10, kBumperLaid = 13, kHandLeaves = 22;
        for (int k = 0; k < kFrames; ++k) {
            desk.setTime(k / VirtualDesk::kFramesPerSecond);
            desk.setCardRemoved(kTable, k >= kTableLeaves);
            // Bumper 2 is in the player's hand until it is laid.
            desk.setCardRemoved(kBumper2, k < kBumperLaid);
            if (k >= kBumperLaid) {
                desk.setCardShift(kBumper2, -bumper2.deskX, -bumper2.deskY);
            }
            cv::Mat frame = desk.grabFrame().clone();
            cv::Point2f table[4], bumper[4];
            const bool tableShown = desk.cardCorners(kTable, table);
            const bool covered = c.handWhileLaying && k >= kBumperLaid && k < kHandLeaves;
            if (covered && desk.cardCorners(kBumper2, bumper)) {
                coverNearPart(frame, bumper, 0.35f);
            }
            track(frame, tableShown ? table : nullptr, k);
            if (k >= kBumperLaid && !covered) {
                EXPECT_TRUE(tracker.isTracked(kBumper2)) << "frame " << k;
            }
        }
        report(c.what, kFrames);
        EXPECT_EQ(figures.framesShownAfterLeaving, 0);
    }
}

// A glare whitening the two cells of bumper 2 that tell it from the table,
// with the table card off the desk: bumper 2 is detected as the table where
// bumper 2 lay in the frame before. It is bumper 2, and stays bumper 2.
TEST_F(LookAlikeVideo, GlareOnBumper2WithTheTableAway) {
    VirtualDesk desk(gameCardEntries(), false);
    desk.setCardRemoved(kTable, true);
    constexpr int kFrames = 40, kGlareFrom = 5;
    for (int k = 0; k < kFrames; ++k) {
        desk.setTime(k / VirtualDesk::kFramesPerSecond);
        cv::Mat frame = desk.grabFrame().clone();
        cv::Point2f bumper[4];
        ASSERT_TRUE(desk.cardCorners(kBumper2, bumper));
        if (k >= kGlareFrom) {
            addGlare(frame, bumper, cv::Point2f(2.5f, 1.0f), 0.55f, 260.0f);
        }
        track(frame, nullptr, k);
        cv::Point2f found[4];
        ASSERT_TRUE(tracker.getCorners(kBumper2, found)) << "frame " << k;
        EXPECT_LT(worstCornerError(found, bumper), kWrongPlacePx) << "frame " << k;
    }
    report("glare on bumper 2, the table card away", kFrames);
}

// A hand over the table card while a glare whitens the two cells of
// bumper 2 that tell it from the table.
TEST_F(LookAlikeVideo, GlareOnBumper2WhileAHandCoversTheTable) {
    VirtualDesk desk(gameCardEntries(), false);
    constexpr int kFrames = 60, kHandFrom = 4, kGlareFrom = 8;
    int bumperReadAsTable = 0;
    for (int k = 0; k < kFrames; ++k) {
        desk.setTime(k / VirtualDesk::kFramesPerSecond);
        cv::Mat frame = desk.grabFrame().clone();
        cv::Point2f table[4], bumper[4];
        ASSERT_TRUE(desk.cardCorners(kTable, table));
        ASSERT_TRUE(desk.cardCorners(kBumper2, bumper));
        if (k >= kHandFrom) {
            coverNearPart(frame, table, 0.3f + 0.1f * static_cast<float>(k % 3));
        }
        if (k >= kGlareFrom) {
            // Between the two cells (columns 2 and 3 of the first code row).
            addGlare(frame, bumper, cv::Point2f(2.5f, 1.0f), 0.55f, 260.0f);
        }
        // The glare's success, read as detection alone would read it.
        MarkerTracker alone;
        testing::setUpAsTheGame(alone);
        alone.processFrame(frame);
        cv::Point2f read[4];
        bumperReadAsTable += k >= kGlareFrom && alone.getCorners(kTable, read) &&
                             worstCornerError(read, table) > kWrongPlacePx;
        track(frame, table, k);
    }
    report("glare on bumper 2, a hand over the table", kFrames);
    // The glare does make bumper 2 read as the table (else this shows nothing).
    EXPECT_GT(bumperReadAsTable, (kFrames - kGlareFrom) / 2);
    EXPECT_GT(figures.framesOnItsCard, kFrames / 2);
}

// A second printed table card beside the real one, a hand over the real one.
TEST_F(LookAlikeVideo, SecondTableCardWhileAHandCoversTheFirst) {
    VirtualDesk desk(gameCardEntries(), false);
    const MarkerPose second = viewPose(-0.16f, 0.05f, 0.55f, 0.2f, 0.0f, 0.0f);
    constexpr int kFrames = 60, kHandFrom = 4;
    for (int k = 0; k < kFrames; ++k) {
        desk.setTime(k / VirtualDesk::kFramesPerSecond);
        cv::Mat frame = desk.grabFrame().clone();
        cv::Point2f table[4], secondCorners[4];
        ASSERT_TRUE(desk.cardCorners(kTable, table));
        ASSERT_TRUE(renderMarker(frame, kTable, 0.08f, second, secondCorners));
        if (k >= kHandFrom) {
            coverNearPart(frame, table, 0.3f + 0.1f * static_cast<float>(k % 3));
        }
        track(frame, table, k);
    }
    report("a second table card, a hand over the first", kFrames);
    EXPECT_GT(figures.framesOnItsCard, kFrames / 2);
}

// The table card taken up and laid where bumper 2 lay, bumper 2 taken off
// the desk in the same moment. A table detected where a card now missing lay
// is that card misread only when the table's whole face does not read
// clearly there; here it does, and the table is at its new place at once.
TEST_F(LookAlikeVideo, TheTableCardLaidWhereBumper2Lay) {
    VirtualDesk desk(gameCardEntries(), false);
    const GameCard& bumper2 = gameCard(CardRole::Bumper2);
    constexpr int kFrames = 20, kMoved = 6;
    for (int k = 0; k < kFrames; ++k) {
        desk.setTime(k / VirtualDesk::kFramesPerSecond);
        const bool moved = k >= kMoved;
        desk.setCardRemoved(kBumper2, moved);
        desk.setCardShift(kTable, moved ? bumper2.deskX : 0.0f, moved ? bumper2.deskY : 0.0f);
        const cv::Mat frame = desk.grabFrame().clone();
        cv::Point2f table[4];
        ASSERT_TRUE(desk.cardCorners(kTable, table));
        track(frame, table, k);
        EXPECT_TRUE(tracker.isTracked(kTable)) << "frame " << k;
        EXPECT_EQ(tracker.isTracked(kBumper2), !moved) << "frame " << k;
    }
    report("the table card laid where bumper 2 lay", kFrames);
}

// Of several finds of one code the one nearest to the card's last place is
// kept, the later on a tie; without a last place, the later.
TEST(ChooseFind, NearestToTheLastPlaceLaterOnATie) {
    struct Case {
        std::vector<cv::Point2f> centres;
        bool hasLast;
        cv::Point2f last;
        int expected;
        const char* what;
    };
    const Case cases[] = {
        {{}, true, {0, 0}, -1, "no find"},
        {{{5, 5}}, true, {100, 100}, 0, "one find, however far"},
        {{{10, 0}, {50, 0}}, true, {0, 0}, 0, "the first nearer"},
        {{{50, 0}, {10, 0}}, true, {0, 0}, 1, "the second nearer"},
        {{{10, 0}, {0, 10}}, true, {0, 0}, 1, "a tie: the later"},
        {{{0, 10}, {10, 0}, {40, 0}}, true, {0, 0}, 1, "a tie of the first two: the later of them"},
        {{{10, 0}, {50, 0}}, false, {0, 0}, 1, "no last place: the later"},
        {{{10, 0}}, false, {0, 0}, 0, "no last place, one find"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(chooseFind(c.centres, c.hasLast ? &c.last : nullptr), c.expected) << c.what;
    }
}

TEST(QuadsOverlap, OnlyCardsInOnePlace) {
    const cv::Point2f card[4] = {{100, 100}, {100, 160}, {160, 160}, {160, 100}};
    struct Case {
        cv::Point2f other[4];
        bool expected;
        const char* what;
    };
    const Case cases[] = {
        {{{100, 100}, {100, 160}, {160, 160}, {160, 100}}, true, "the same place"},
        {{{160, 100}, {100, 100}, {100, 160}, {160, 160}}, true, "the same place, turned"},
        {{{100, 100}, {160, 100}, {160, 160}, {100, 160}}, true, "the other turning sense"},
        {{{115, 115}, {115, 145}, {145, 145}, {145, 115}}, true, "a smaller card on it"},
        {{{130, 100}, {130, 160}, {190, 160}, {190, 100}}, true, "half over it"},
        {{{150, 100}, {150, 160}, {210, 160}, {210, 100}}, false, "a sixth over its edge"},
        {{{170, 100}, {170, 160}, {230, 160}, {230, 100}}, false, "beside it"},
        {{{0, 0}, {0, 0}, {0, 0}, {0, 0}}, false, "no area"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(quadsOverlap(card, c.other), c.expected) << c.what;
        EXPECT_EQ(quadsOverlap(c.other, card), c.expected) << c.what << " (swapped)";
    }
}

// Reads of a face against look-alike codes: the cells that tell two codes
// apart must read clearly the followed code's way.
TEST(TellsApart, TheCellsThatDifferDecide) {
    // The table's face read in full, then changed per case.
    CellReads table{};
    for (int row = 0; row < 6; ++row) {
        for (int column = 0; column < 6; ++column) {
            table[row][column] = faceCellDark(kTable, column, row) ? -1 : 1;
        }
    }
    // Bumper 2 differs from the table in cells (column 2, row 1) and (3, 1).
    ASSERT_EQ(differingCells(kTable, kBumper2), 2);
    struct Case {
        std::vector<std::pair<int, int>> unclear;  // (column, row) read neither way
        std::vector<std::pair<int, int>> flipped;  // read the other way
        std::vector<int> rivals;
        bool expected;
        const char* what;
    };
    const int bumper1Turned = MarkerTracker::rotateCode(gameCard(CardRole::Bumper1).code, 3);
    const Case cases[] = {
        {{}, {}, {kBumper2}, true, "the whole face read"},
        {{}, {}, {}, true, "no rival"},
        {{{2, 1}}, {}, {kBumper2}, false, "one of two telling cells unclear"},
        {{}, {{2, 1}, {3, 1}}, {kBumper2}, false, "both telling cells read as bumper 2"},
        {{{3, 3}, {2, 4}}, {}, {kBumper2}, true, "a hand over cells that do not tell"},
        {{}, {}, {kTable, kBumper2}, true, "the code itself among the rivals"},
        // Bumper 1 turned differs in four cells: three clear ones tell.
        {{{1, 4}}, {}, {bumper1Turned}, true, "one of four telling cells unclear"},
        {{{1, 4}, {1, 1}}, {}, {bumper1Turned}, false, "two of four telling cells unclear"},
    };
    ASSERT_EQ(differingCells(kTable, bumper1Turned), 4);
    for (const Case& c : cases) {
        CellReads reads = table;
        for (auto [column, row] : c.unclear) {
            reads[row][column] = 0;
        }
        for (auto [column, row] : c.flipped) {
            reads[row][column] = static_cast<signed char>(-reads[row][column]);
        }
        int rival = -1;
        EXPECT_EQ(tellsApart(reads, kTable, c.rivals, 3, &rival), c.expected) << c.what;
        EXPECT_TRUE(tellsApart(reads, kTable, c.rivals, kNoTellingCells)) << c.what << ": off";
        if (!c.expected) {
            EXPECT_EQ(rival, c.rivals.back()) << c.what;
        }
    }
    // At 0 (a card placed in the very last frame) the telling cells read
    // clearly must only not favour the rival.
    CellReads hidden = table, flipped = table;
    hidden[1][2] = hidden[1][3] = 0;
    flipped[1][2] = static_cast<signed char>(-flipped[1][2]);
    flipped[1][3] = 0;
    EXPECT_TRUE(tellsApart(hidden, kTable, {kBumper2}, 0)) << "telling cells hidden";
    EXPECT_FALSE(tellsApart(flipped, kTable, {kBumper2}, 0)) << "one reads as bumper 2";
}

}  // namespace
}  // namespace quorvex
