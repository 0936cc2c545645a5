/*
 * Runs a tool's work with standard exceptions turned into a message and exit status 1, and loads
 * the game's marker list, on its own or into a tracker.
 */
#include "tool_main.h"

#include <opencv2/core/utility.hpp>

#include <exception>
#include <iostream>

#include "cards/game_cards.h"
#include "cards/marker_list.h"
#include "tracking/marker_tracker.h"

namespace quorvex::tools {

int runGuarded(const char* name, const std::function<int()>& work) {
    // Holds for the whole process, also after the work returns.
    cv::setNumThreads(1);
    try {
        return work();
    } catch (const std::exception& e) {
        std::cerr << name << ": " << e.what() << "\n";
        return 1;
    }
}

bool readGameMarkerList(const char* tool, const std::string& given,
                        std::vector<MarkerFileEntry>& entries) {
    // Outside the try: when no list is found, the exception passes to the caller, while a list
    // that cannot be read gives false.
    const std::string path = findMarkerList(tool, given, UserFolders::ofThisProcess(), std::cerr);
    try {
        entries = readMarkerConfig(path);
    } catch (const std::exception& e) {
        std::cerr << tool << ": marker file " << path << ": " << e.what() << "\n";
        return false;
    }
    return true;
}

bool setUpGameTracker(MarkerTracker& tracker, const char* tool, const std::string& given) {
    tracker.setFollowedCode(kTableMarkerCode);
    std::vector<MarkerFileEntry> entries;
    if (!readGameMarkerList(tool, given, entries)) {
        return false;
    }
    tracker.setMarkerConfig(entries);
    return true;
}

}  // namespace quorvex::tools
