// The cards on the desk drive the table: each bumper stands over its card
// wherever the card is moved, and stays where it was while its card is away.
#include <algorithm>
#include <cmath>

#include "game_fixture.h"
#include "physics/bumper.h"
#include "pose/pose_math.h"
#include "sources/virtual_desk.h"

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

// Slides a card to (dx, dy) from its place over `steps` passes, as a hand
// would, from where setCardShift last put it.
class Slider {
  public:
    Slider(VirtualDesk* desk, int code) : desk(desk), code(code) {}
    template <typename Passes>
    void slideTo(float dx, float dy, int steps, Passes passes) {
        for (int s = 1; s <= steps; ++s) {
            const float f = static_cast<float>(s) / static_cast<float>(steps);
            desk->setCardShift(code, x + (dx - x) * f, y + (dy - y) * f);
            passes(1);
        }
        x = dx;
        y = dy;
    }

  private:
    VirtualDesk* desk;
    int code;
    float x = 0.0f, y = 0.0f;
};

TEST_F(BumperCards, EachBumperStandsOverItsCardWhereverTheCardIsMoved) {
    VirtualDesk* desk = app->getVirtualDesk();
    ASSERT_NE(desk, nullptr);
    startGame();
    passes(1);
    for (int i = 0; i < 3; ++i) {
        const int code = kBumperMarkerCodes[i];
        const Bumper* bumper = &table()->getBumper(i);
        Vector3 rest;
        ASSERT_TRUE(cardOnTable(*desk, code, rest));
        const float length = std::hypot(rest.x, rest.y);
        const float out[2] = {rest.x / length, rest.y / length};
        const float across[2] = {-out[1], out[0]};
        // Out by 2 cm, then 1.5 cm to either side of that, then home.
        const float moves[][2] = {{0.02f, 0.0f}, {0.02f, 0.015f}, {0.02f, -0.015f}, {0.0f, 0.0f}};
        Slider slider(desk, code);
        for (const auto& move : moves) {
            const float dx = move[0] * out[0] + move[1] * across[0];
            const float dy = move[0] * out[1] + move[1] * across[1];
            SCOPED_TRACE("bumper " + std::to_string(i + 1) + " moved by (" + std::to_string(dx) +
                         ", " + std::to_string(dy) + ") m");
            slider.slideTo(dx, dy, 6, [this](int n) { passes(n); });
            Vector3 truth;
            ASSERT_TRUE(cardOnTable(*desk, code, truth));
            ASSERT_TRUE(app->getTracker()->isTracked(code));
            const float* at = bumper->getPosition();
            EXPECT_NEAR(at[0], truth.x, kPlaceToleranceM);
            EXPECT_NEAR(at[1], truth.y, kPlaceToleranceM);
            EXPECT_NEAR(at[2], truth.z, kPlaceToleranceM);
        }
    }
}

// While its card is off the desk, a bumper stays exactly where it was,
// however the camera, the other cards and the ball move (the ball knocks
// into it now and then); put back elsewhere, it follows its card again.
TEST_F(BumperCards, ABumperStaysWhereItWasWhileItsCardIsAway) {
    VirtualDesk* desk = app->getVirtualDesk();
    ASSERT_NE(desk, nullptr);
    startGame();
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE("bumper " + std::to_string(i + 1));
        const int code = kBumperMarkerCodes[i];
        const Bumper* bumper = &table()->getBumper(i);
        passes(1);
        Vector3 rest;
        ASSERT_TRUE(cardOnTable(*desk, code, rest));
        const float last[3] = {bumper->getPosition()[0], bumper->getPosition()[1],
                               bumper->getPosition()[2]};
        desk->setCardRemoved(code, true);
        // Moved while away (2 cm out from the table): a bumper that followed
        // anything would move too.
        const float length = std::hypot(rest.x, rest.y);
        desk->setCardShift(code, 0.02f * rest.x / length, 0.02f * rest.y / length);
        for (int pass = 0; pass < 40; ++pass) {
            passes(1);
            ASSERT_FALSE(app->getTracker()->isTracked(code)) << "pass " << pass;
            for (int k = 0; k < 3; ++k) {
                EXPECT_EQ(bumper->getPosition()[k], last[k]) << "pass " << pass << ", axis " << k;
            }
        }
        desk->setCardRemoved(code, false);
        passes(2);
        ASSERT_TRUE(app->getTracker()->isTracked(code)) << "back on the desk";
        Vector3 truth;
        ASSERT_TRUE(cardOnTable(*desk, code, truth));
        const float* at = bumper->getPosition();
        EXPECT_NEAR(at[0], truth.x, kPlaceToleranceM) << "back on the desk";
        EXPECT_NEAR(at[1], truth.y, kPlaceToleranceM) << "back on the desk";
        desk->setCardShift(code, 0.0f, 0.0f);
        passes(2);
    }
}

}  // namespace
}  // namespace quorvex
