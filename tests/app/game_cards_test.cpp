// The cards on the desk drive the table: each bumper stands over its card
// wherever the card is moved, and stays where it was while its card is away.
#include <algorithm>
#include <cmath>

#include "game_fixture.h"
#include "physics/bumper.h"
#include "pose/pose_math.h"
#include "tracking/virtual_desk.h"

namespace quorvex {
namespace {

using BumperCards = testing::GameFixture;

// Where a card lies in the table card's frame, from the desk's truth of the
// frame rendered last (metres); false when either card is not shown.
bool cardOnTable(const VirtualDesk& desk, int code, Vector3& place) {
    MarkerPose table;
    MarkerPose card;
    if (!desk.cardPose(kTableMarkerCode, table) || !desk.cardPose(code, card)) {
        return false;
    }
    const Quaternion back{-table.q.x, -table.q.y, -table.q.z, table.q.w};
    place = rotateVector(back, {card.t.x - table.t.x, card.t.y - table.t.y, card.t.z - table.t.z});
    return true;
}

// Bumper positions are table-frame metres, like the card's place.
constexpr float kPlaceToleranceM = 0.004f;

TEST_F(BumperCards, EachBumperStandsOverItsCardWhereverTheCardIsMoved) {
    VirtualDesk* desk = app->getVirtualDesk();
    ASSERT_NE(desk, nullptr);
    startGame();
    const struct {
        float dx, dy;  // metres on the desk
    } shifts[] = {{0.0f, 0.0f}, {0.03f, 0.0f}, {-0.02f, 0.025f}, {0.0f, -0.03f}};
    for (int i = 0; i < 3; ++i) {
        const int code = kBumperMarkerCodes[i];
        const Bumper* bumper = scene()->getBumper(i);
        for (const auto& shift : shifts) {
            SCOPED_TRACE("bumper " + std::to_string(i + 1) + " moved by (" +
                         std::to_string(shift.dx) + ", " + std::to_string(shift.dy) + ") m");
            desk->setCardShift(code, shift.dx, shift.dy);
            passes(1);
            Vector3 truth;
            ASSERT_TRUE(cardOnTable(*desk, code, truth));
            ASSERT_TRUE(app->getTracker()->isTracked(code));
            const float* at = bumper->getPosition();
            EXPECT_NEAR(at[0], truth.x, kPlaceToleranceM);
            EXPECT_NEAR(at[1], truth.y, kPlaceToleranceM);
            EXPECT_NEAR(at[2], truth.z, kPlaceToleranceM);
        }
        desk->setCardShift(code, 0.0f, 0.0f);
    }
}

// While its card is off the desk, a bumper keeps the place it had, however
// the other cards and the camera move; put back, it follows its card again.
TEST_F(BumperCards, ABumperStaysWhereItWasWhileItsCardIsAway) {
    VirtualDesk* desk = app->getVirtualDesk();
    ASSERT_NE(desk, nullptr);
    startGame();
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE("bumper " + std::to_string(i + 1));
        const int code = kBumperMarkerCodes[i];
        const Bumper* bumper = scene()->getBumper(i);
        passes(1);
        const float last[3] = {bumper->getPosition()[0], bumper->getPosition()[1],
                               bumper->getPosition()[2]};
        desk->setCardRemoved(code, true);
        // Moved while away: a bumper that followed anything would move too.
        desk->setCardShift(code, 0.03f, -0.02f);
        for (int pass = 0; pass < 10; ++pass) {
            passes(1);
            ASSERT_FALSE(app->getTracker()->isTracked(code)) << "pass " << pass;
            EXPECT_EQ(bumper->getPosition()[0], last[0]) << "pass " << pass;
            EXPECT_EQ(bumper->getPosition()[1], last[1]) << "pass " << pass;
            EXPECT_EQ(bumper->getPosition()[2], last[2]) << "pass " << pass;
        }
        desk->setCardRemoved(code, false);
        passes(1);
        Vector3 truth;
        ASSERT_TRUE(cardOnTable(*desk, code, truth));
        EXPECT_NEAR(bumper->getPosition()[0], truth.x, kPlaceToleranceM) << "back on the desk";
        EXPECT_NEAR(bumper->getPosition()[1], truth.y, kPlaceToleranceM) << "back on the desk";
        EXPECT_GT(
            std::hypot(bumper->getPosition()[0] - last[0], bumper->getPosition()[1] - last[1]),
            0.02f)
            << "the bumper did not follow its card back";
        desk->setCardShift(code, 0.0f, 0.0f);
    }
}

}  // namespace
}  // namespace quorvex
