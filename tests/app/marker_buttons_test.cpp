// The button cards and the game's card check against the marker configuration.
#include <gtest/gtest.h>

#include <sstream>
#include <stdexcept>
#include <string>

#include "app/marker_buttons.h"
#include "app/scene.h"
#include "tracking/marker_config.h"
#include "tracking/marker_tracker.h"

namespace quorvex {
namespace {

// No frame has been processed, so no card is seen: every configured button
// counts as covered, and a button the configuration does not list must not.
TEST(MarkerButtons, OnlyConfiguredButtonsCanBePressed) {
    struct Case {
        const char* what;
        const char* config;
        bool left, right;
    };
    const Case cases[] = {
        {"both buttons listed", "66#0.08\nb3ce#0.05\n8dff#0.05\n", true, true},
        {"no button listed", "66#0.08\n9dd0#0.05\n", false, false},
        {"only the left button", "66#0.08\nb3ce#0.05\n", true, false},
        {"only the right button", "66#0.08\n8dff#0.05\n", false, true},
        // A quarter turn of a button's code is another card: the button's own
        // code is never tracked.
        {"a turned left button", "66#0.08\ndcb3#0.05\n8dff#0.05\n", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MarkerTracker tracker;
        tracker.setMarkerConfig(parseMarkerConfig(c.config, "marker.cfg"));
        MarkerButtons buttons;
        buttons.setup(&tracker, kLeftButtonCode, kRightButtonCode);
        for (int pass = 0; pass < 3; ++pass) {
            buttons.update();
            EXPECT_EQ(buttons.isLeftPressed(), c.left) << "pass " << pass;
            EXPECT_EQ(buttons.isRightPressed(), c.right) << "pass " << pass;
        }
    }
}

TEST(GameCards, OneWarningPerMissingCard) {
    struct Case {
        const char* what;
        const char* config;
        const char* warnings;
    };
    const Case cases[] = {
        {"all six cards", "66#0.08\n9dd0#0.05\n6066#0.05\n3bb8#0.05\nb3ce#0.05\n8dff#0.05\n", ""},
        {"no buttons", "66#0.08\n9dd0#0.05\n6066#0.05\n3bb8#0.05\n",
         "Warning: marker.cfg does not list the left button (code b3ce); its flipper moves only "
         "by key\n"
         "Warning: marker.cfg does not list the right button (code 8dff); its flipper moves "
         "only by key\n"},
        {"one bumper missing", "66#0.08\n9dd0#0.05\n3bb8#0.05\nb3ce#0.05\n8dff#0.05\n",
         "Warning: marker.cfg does not list the bumper 2 (code 6066); its bumper stays in its "
         "start place\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MarkerTracker tracker;
        tracker.setMarkerConfig(parseMarkerConfig(c.config, "marker.cfg"));
        std::ostringstream warnings;
        ASSERT_NO_THROW(checkGameCards(tracker, warnings));
        EXPECT_EQ(warnings.str(), c.warnings);
    }
}

TEST(GameCards, MissingTableCardIsAStartUpError) {
    const char* configs[] = {
        "9dd0#0.05\nb3ce#0.05\n8dff#0.05\n",  // no table line
        "0cc0#0.08\n",                        // a turned table code is another card
    };
    for (const char* config : configs) {
        MarkerTracker tracker;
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
