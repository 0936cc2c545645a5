#include "marker_list.h"

#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <stdexcept>
#include <system_error>
#include <vector>

#include "build_info.h"

namespace quorvex::tools {

namespace fs = std::filesystem;

namespace {

bool isFile(const std::string& path) {
    std::error_code error;
    return fs::is_regular_file(path, error);
}

}  // namespace

MarkerListPlaces MarkerListPlaces::ofThisProcess() {
    MarkerListPlaces places;
    std::error_code error;
    const fs::path program = fs::read_symlink("/proc/self/exe", error);
    if (!error) {
        places.programFolder = program.parent_path().string();
    }
    // The XDG rule: a relative or empty $XDG_CONFIG_HOME is ignored.
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    const char* home = std::getenv("HOME");
    if (xdg != nullptr && xdg[0] == '/') {
        places.configHome = xdg;
    } else if (home != nullptr && home[0] == '/') {
        places.configHome = std::string(home) + "/.config";
    }
    return places;
}

std::string findMarkerList(const char* tool, const std::string& given,
                           const MarkerListPlaces& places, std::ostream& notes) {
    if (!given.empty()) {
        return given;
    }
    // In the working folder: read without a word, as always.
    for (const char* local : {"marker.cfg", "data/marker.cfg"}) {
        if (isFile(local)) {
            return local;
        }
    }
    std::vector<std::string> elsewhere;
    if (!places.configHome.empty()) {
        elsewhere.push_back((fs::path(places.configHome) / "quorvex" / "marker.cfg").string());
    }
    if (!places.programFolder.empty()) {
        elsewhere.push_back((fs::path(places.programFolder) / kDataFromProgram / "marker.cfg")
                                .lexically_normal()
                                .string());
    }
    for (const std::string& path : elsewhere) {
        if (isFile(path)) {
            notes << tool << ": marker list " << path << std::endl;
            return path;
        }
    }
    std::error_code error;
    std::string tried = "marker.cfg and data/marker.cfg in " + fs::current_path(error).string();
    for (const std::string& path : elsewhere) {
        tried += ", " + path;
    }
    throw std::runtime_error("no marker list found (tried " + tried +
                             "); name one with --markers FILE");
}

}  // namespace quorvex::tools
