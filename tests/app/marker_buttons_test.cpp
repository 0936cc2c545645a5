// The button cards and the game's card check against the marker configuration.
#include <gtest/gtest.h>

#include <sstream>
#include <stdexcept>
#include <string>

#include "app/desk_state.h"
#include "app/marker_buttons.h"
#include "cards/game_cards.h"
#include "cards/marker_list.h"
#include "game_markers.h"
#include "tracking/marker_tracker.h"

namespace quorvex {
namespace {

using testing::gameMarkerConfig;
using Role = CardRole;

// No frame has been processed, so no card is seen: every configured button
// counts as covered in the desk state, and a button the configuration does not
// list must not; the buttons take what the desk says.
TEST(MarkerButtons, OnlyConfiguredButtonsCanBePressed) {
    struct Case {
        const char* what;
        std::string config;
        bool left, right;
    };
    const Case cases[] = {
        {"both buttons listed",
         gameMarkerConfig({Role::Table, Role::LeftButton, Role::RightButton}), true, true},
        {"no button listed", gameMarkerConfig({Role::Table, Role::Bumper1}), false, false},
        {"only the left button", gameMarkerConfig({Role::Table, Role::LeftButton}), true, false},
        {"only the right button", gameMarkerConfig({Role::Table, Role::RightButton}), false, true},
        // A quarter turn of the left button's code (b3ce) is another card: the
        // button's own code is never tracked.
        {"a turned left button",
         gameMarkerConfig({Role::Table}) + "dcb3#0.05\n" + gameMarkerConfig({Role::RightButton}),
         false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MarkerTracker tracker;
        tracker.setFollowedCode(kTableMarkerCode);
        tracker.setMarkerConfig(parseMarkerConfig(c.config, "marker.cfg"));
        MarkerButtons buttons;
        for (int pass = 0; pass < 3; ++pass) {
            const DeskState desk = readDesk(tracker);
            EXPECT_FALSE(desk.tableTracked);
            buttons.update(desk);
            EXPECT_EQ(buttons.isLeftPressed(), c.left) << "pass " << pass;
            EXPECT_EQ(buttons.isRightPressed(), c.right) << "pass " << pass;
        }
    }
}

TEST(GameCards, OneWarningPerMissingCard) {
    struct Case {
        const char* what;
        std::string config;
        std::string warnings;
    };
    // The game's own table and bumper 2 cards differ in two code cells, and
    // bumper 2 and bumper 1 turned a quarter in two: one warning a pair.
    const std::string lookAlikes =
        "Warning: the table (code 66) and the bumper 2 (code 6066) differ in only 2 code cells: a "
        "glare or a shadow on them can make one read as the other\n"
        "Warning: the bumper 2 (code 6066) and the bumper 1 (code 9dd0) differ in only 2 code "
        "cells: a glare or a shadow on them can make one read as the other\n";
    const Case cases[] = {
        {"all six cards", gameMarkerConfig(), lookAlikes},
        {"no buttons", gameMarkerConfig({Role::Table, Role::Bumper1, Role::Bumper2, Role::Bumper3}),
         "Warning: marker.cfg does not list the left button (code b3ce); its flipper moves only "
         "by key\n"
         "Warning: marker.cfg does not list the right button (code 8dff); its flipper moves "
         "only by key\n" +
             lookAlikes},
        {"one bumper missing",
         gameMarkerConfig(
             {Role::Table, Role::Bumper1, Role::Bumper3, Role::LeftButton, Role::RightButton}),
         "Warning: marker.cfg does not list the bumper 2 (code 6066); its bumper stays in its "
         "start place\n"},
        {"a card one cell off the table",
         "66#0.08\n9dd0#0.05\n3bb8#0.05\nb3ce#0.05\n8dff#0.05\n67#0.05\n",
         "Warning: marker.cfg does not list the bumper 2 (code 6066); its bumper stays in its "
         "start place\n"
         "Warning: the table (code 66) and the card (code 67) differ in only 1 code cell: a "
         "glare or a shadow on them can make one read as the other\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MarkerTracker tracker;
        tracker.setFollowedCode(kTableMarkerCode);
        tracker.setMarkerConfig(parseMarkerConfig(c.config, "marker.cfg"));
        std::ostringstream warnings;
        ASSERT_NO_THROW(checkGameCards(tracker, warnings));
        EXPECT_EQ(warnings.str(), c.warnings);
    }
}

TEST(GameCards, MissingTableCardIsAStartUpError) {
    const std::string configs[] = {
        gameMarkerConfig({Role::Bumper1, Role::LeftButton, Role::RightButton}),  // no table line
        "0cc0#0.08\n",  // a turned table code (66) is another card
    };
    for (const std::string& config : configs) {
        MarkerTracker tracker;
        tracker.setFollowedCode(kTableMarkerCode);
        tracker.setMarkerConfig(parseMarkerConfig(config, "marker.cfg"));
        std::ostringstream warnings;
        try {
            checkGameCards(tracker, warnings);
            ADD_FAILURE() << "no error for " << config;
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find("table (code 66)"), std::string::npos) << e.what();
        }
    }
}

}  // namespace
}  // namespace quorvex
