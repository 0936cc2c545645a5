// What the game makes of the ball's contacts in one step: only bumpers ring
// and score, each contact once.
#include <gtest/gtest.h>

#include <vector>

#include "app/bumper_hits.h"

namespace quorvex {
namespace {

TEST(BumperHits, OnlyBumperContactsCountEachOnce) {
    const struct {
        const char* what;
        std::vector<PieceKind> partners;
        int hits;
    } rows[] = {
        {"a step with no contact", {}, 0},
        {"the walls alone", {PieceKind::Wall, PieceKind::Wall}, 0},
        {"a flipper and a side box are silent", {PieceKind::Flipper, PieceKind::SideBox}, 0},
        {"one bumper among walls", {PieceKind::Wall, PieceKind::Bumper, PieceKind::Wall}, 1},
        {"two bumpers at once", {PieceKind::Bumper, PieceKind::Flipper, PieceKind::Bumper}, 2},
        {"a ball partner (never reported) is no hit", {PieceKind::Ball}, 0},
    };
    for (const auto& row : rows) {
        std::vector<BallContact> contacts;
        for (PieceKind kind : row.partners) {
            contacts.push_back(BallContact{kind});
        }
        EXPECT_EQ(bumperHitsIn(contacts), row.hits) << row.what;
    }
}

}  // namespace
}  // namespace quorvex
