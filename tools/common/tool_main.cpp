#include "tool_main.h"

#include <opencv2/core/utility.hpp>

#include <exception>
#include <iostream>

#include "cards/game_cards.h"
#include "cards/marker_list.h"
#include "tracking/marker_tracker.h"

namespace quorvex::tools {

int runGuarded(const char* name, const std::function<int()>& work) {
    cv::setNumThreads(1);
    try {
        return work();
    } catch (const std::exception& e) {
        std::cerr << name << ": " << e.what() << "\n";
        return 1;
    }
}

bool setUpGameTracker(MarkerTracker& tracker, const char* tool, const std::string& given) {
    tracker.setFollowedCode(kTableMarkerCode);
    const std::string path = findMarkerList(tool, given, UserFolders::ofThisProcess(), std::cerr);
    try {
        tracker.setMarkerConfig(readMarkerConfig(path));
    } catch (const std::exception& e) {
        std::cerr << tool << ": marker file " << path << ": " << e.what() << "\n";
        return false;
    }
    return true;
}

}  // namespace quorvex::tools
