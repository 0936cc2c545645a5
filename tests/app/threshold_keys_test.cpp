// The threshold keys' rules (q, w, a), as a table of single presses and as
// the sequences a player types, and applied to a tracker.
#include <gtest/gtest.h>

#include "app/threshold_keys.h"
#include "tracking/marker_tracker.h"

namespace quorvex {
namespace {

constexpr ThresholdMode kAuto = ThresholdMode::Automatic;
constexpr ThresholdMode kManual = ThresholdMode::Manual;

TEST(ThresholdKeys, OnePress) {
    struct Case {
        const char* what;
        ThresholdSetting now;
        ThresholdKey key;
        ThresholdSetting expected;
    };
    const Case cases[] = {
        // From automatic the fixed level starts at 120, whatever was kept.
        {"q from automatic", {kAuto, 120}, ThresholdKey::Raise, {kManual, 130}},
        {"w from automatic", {kAuto, 120}, ThresholdKey::Lower, {kManual, 110}},
        {"q from automatic, 200 kept", {kAuto, 200}, ThresholdKey::Raise, {kManual, 130}},
        {"w from automatic, 30 kept", {kAuto, 30}, ThresholdKey::Lower, {kManual, 110}},
        // Manual: steps of ten.
        {"q at 140", {kManual, 140}, ThresholdKey::Raise, {kManual, 150}},
        {"w at 140", {kManual, 140}, ThresholdKey::Lower, {kManual, 130}},
        // Raising wraps past 255.
        {"q at 250 wraps", {kManual, 250}, ThresholdKey::Raise, {kManual, 4}},
        {"q at 246 stays below 256", {kManual, 246}, ThresholdKey::Raise, {kManual, 0}},
        {"q at 245", {kManual, 245}, ThresholdKey::Raise, {kManual, 255}},
        // Lowering stops at 0.
        {"w at 4 stops at 0", {kManual, 4}, ThresholdKey::Lower, {kManual, 0}},
        {"w at 0 stays", {kManual, 0}, ThresholdKey::Lower, {kManual, 0}},
        {"w at 10", {kManual, 10}, ThresholdKey::Lower, {kManual, 0}},
        // a keeps the level for the next manual setting to show.
        {"a from manual", {kManual, 140}, ThresholdKey::Automatic, {kAuto, 140}},
        {"a while automatic", {kAuto, 100}, ThresholdKey::Automatic, {kAuto, 100}},
    };
    for (const Case& c : cases) {
        const ThresholdSetting after = afterThresholdKey(c.now, c.key);
        EXPECT_EQ(after.mode, c.expected.mode) << c.what;
        EXPECT_EQ(after.level, c.expected.level) << c.what;
    }
}

// Key sequences on a tracker, as the game presses them: the tracker starts
// automatic at 120.
TEST(ThresholdKeys, SequencesOnATracker) {
    struct Press {
        const char* what;
        ThresholdKey key;
        int times;
        ThresholdMode mode;
        int level;
    };
    const Press presses[] = {
        {"first q from automatic", ThresholdKey::Raise, 1, kManual, 130},
        {"second q", ThresholdKey::Raise, 1, kManual, 140},
        {"a", ThresholdKey::Automatic, 1, kAuto, 140},
        {"first w from automatic", ThresholdKey::Lower, 1, kManual, 110},
        {"w", ThresholdKey::Lower, 1, kManual, 100},
        {"a again", ThresholdKey::Automatic, 1, kAuto, 100},
        {"a while automatic", ThresholdKey::Automatic, 1, kAuto, 100},
        {"thirteen q from automatic", ThresholdKey::Raise, 13, kManual, 250},
        {"q past 255 wraps", ThresholdKey::Raise, 1, kManual, 4},
        {"w stops at 0", ThresholdKey::Lower, 1, kManual, 0},
        {"w at 0 stays", ThresholdKey::Lower, 1, kManual, 0},
        {"three q", ThresholdKey::Raise, 3, kManual, 30},
        {"w", ThresholdKey::Lower, 1, kManual, 20},
    };
    MarkerTracker tracker;
    ASSERT_EQ(tracker.getThresholdMode(), kAuto) << "the default";
    ASSERT_EQ(tracker.getThreshold(), 120) << "the default";
    for (const Press& p : presses) {
        for (int k = 0; k < p.times; ++k) {
            pressThresholdKey(tracker, p.key);
        }
        EXPECT_EQ(tracker.getThresholdMode(), p.mode) << p.what;
        EXPECT_EQ(tracker.getThreshold(), p.level) << p.what;
    }
}

}  // namespace
}  // namespace quorvex
