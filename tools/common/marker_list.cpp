/*
 * Settles which marker list a tool reads by testing candidate paths in order and returning the
 * first that is a regular file; the list itself is not parsed here.
 */
#include "marker_list.h"

#include <filesystem>
#include <ostream>
#include <stdexcept>
#include <system_error>
#include <vector>

namespace quorvex::tools {

namespace fs = std::filesystem;

namespace {

bool isFile(const std::string& path) {
    // With the error_code overload a path that cannot be examined counts as no file instead of
    // throwing, so the search goes on.
    std::error_code error;
    return fs::is_regular_file(path, error);
}

}  // namespace

std::string findMarkerList(const char* tool, const std::string& given, const UserFolders& places,
                           std::ostream& notes) {
    if (!given.empty()) {
        return given;
    }
    // In the working folder: read without a word, as always.
    for (const char* local : {"marker.cfg", "data/marker.cfg"}) {
        if (isFile(local)) {
            return local;
        }
    }
    // An empty folder setting adds no candidate, so it is neither tested nor named in the error.
    std::vector<std::string> elsewhere;
    if (!places.configHome.empty()) {
        elsewhere.push_back(places.configFile("marker.cfg"));
    }
    if (!places.programFolder.empty()) {
        elsewhere.push_back(installedDataFolder(places.programFolder) + "marker.cfg");
    }
    for (const std::string& path : elsewhere) {
        if (isFile(path)) {
            notes << tool << ": marker list " << path << std::endl;
            return path;
        }
    }
    // If the working folder cannot be determined, its name stays empty and the message below is
    // still thrown.
    std::error_code error;
    std::string tried = "marker.cfg and data/marker.cfg in " + fs::current_path(error).string();
    for (const std::string& path : elsewhere) {
        tried += ", " + path;
    }
    throw std::runtime_error("no marker list found (tried " + tried +
                             "); name one with --markers FILE");
}

}  // namespace quorvex::tools
