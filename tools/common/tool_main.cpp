#include "tool_main.h"

#include <opencv2/core/utility.hpp>

#include <exception>
#include <iostream>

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

bool readMarkerFile(MarkerTracker& tracker, const std::string& path, const std::string& prefix) {
    try {
        tracker.setMarkerConfig(readMarkerConfig(path));
    } catch (const std::exception& e) {
        std::cerr << prefix << e.what() << "\n";
        return false;
    }
    return true;
}

}  // namespace quorvex::tools
