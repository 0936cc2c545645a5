#include "app/game_files.h"

#include <filesystem>
#include <fstream>
#include <ostream>
#include <sstream>
#include <stdexcept>
#include <system_error>
#include <vector>

#include "folders/file_replace.h"

namespace quorvex {

namespace fs = std::filesystem;

namespace {

// The designed places, relative to the working folder.
constexpr const char* kDesignedMarkerFile = "marker.cfg";
constexpr const char* kDesignedMediaFolder = "../data/";
// The player's marker list in our config folder.
constexpr const char* kUserMarkerFile = "marker.cfg";
// Left in our config folder once the installed game has told where the
// printable cards are, so that it tells it on the first start only.
constexpr const char* kCardsToldStamp = "printable-cards-told";

std::string withSlash(std::string folder) {
    if (folder.empty() || folder.back() != '/') {
        folder += '/';
    }
    return folder;
}

std::string workingFolder() {
    std::error_code error;
    const fs::path here = fs::current_path(error);
    return error ? std::string(".") : here.string();
}

// A relative place as the player would look for it: with the folder it is in.
std::string describe(const std::string& path) {
    if (!path.empty() && path[0] == '/') {
        return path;
    }
    return path + " in " + workingFolder();
}

// A media folder holds images/ or sound/; a damaged one still counts, and the
// files it lacks are named one by one as they fail to load.
bool holdsMedia(const std::string& folder) {
    std::error_code error;
    return fs::is_directory(folder + "images", error) || fs::is_directory(folder + "sound", error);
}

bool exists(const std::string& path) {
    std::error_code error;
    return fs::exists(path, error);
}

std::string findMediaFolder(const Options& options, const UserFolders& places) {
    if (!options.dataDir.empty()) {
        const std::string folder = withSlash(options.dataDir);
        if (!holdsMedia(folder)) {
            throw std::runtime_error("Could not load the game's pictures and sounds: " +
                                     describe(folder) + " (--data) holds no images/ or sound/.");
        }
        return folder;
    }
    std::vector<std::string> tried{kDesignedMediaFolder};
    if (!places.programFolder.empty()) {
        tried.push_back(installedDataFolder(places.programFolder));
    }
    std::string list;
    for (const std::string& folder : tried) {
        if (holdsMedia(folder)) {
            return folder;
        }
        list += (list.empty() ? "" : ", ") + describe(folder);
    }
    throw std::runtime_error(
        "Could not load the game's pictures and sounds: no images/ or sound/ in " + list +
        ". Name their folder with --data DIR.");
}

// The default list copied to the player's config folder; false with a
// warning when that cannot be done. The copy is written whole or not at all
// (folders/file_replace.h): a list cut short would be read as the player's
// on every later start.
bool copyDefault(const std::string& from, const std::string& to, std::ostream& warnings) {
    std::string reason;
    std::error_code error;
    fs::create_directories(fs::path(to).parent_path(), error);
    if (error) {
        reason = error.message();
    } else {
        std::ifstream in(from, std::ios::binary);
        std::ostringstream text;
        if (in) {
            text << in.rdbuf();
        }
        if (!in || in.bad()) {
            reason = "it could not be read";
        } else {
            replaceFile(to, text.str(), reason);
        }
    }
    if (!reason.empty()) {
        warnings << "Warning: could not copy the default marker list " << from << " to " << to
                 << ": " << reason << "; reading it from " << from << std::endl;
        return false;
    }
    return true;
}

// A marker list in one of the searched places that is a symbolic link to
// nothing: named as such, rather than passed over (the player made the link
// to be read) or written through.
void refuseDanglingLink(const std::string& path) {
    std::error_code error;
    if (!fs::is_symlink(fs::symlink_status(path, error)) || exists(path)) {
        return;
    }
    const fs::path target = fs::read_symlink(path, error);
    throw std::runtime_error("readMarkerConfig: Could not open file! (" + describe(path) +
                             ": a symbolic link to a missing file" +
                             (error ? "" : ", " + target.string()) + ")");
}

std::string findMarkerFile(const Options& options, const UserFolders& places,
                           const std::string& mediaFolder, std::ostream& notes,
                           std::ostream& warnings) {
    if (!options.markersPath.empty()) {
        return options.markersPath;  // its reader names it if it cannot be read
    }
    refuseDanglingLink(kDesignedMarkerFile);
    if (exists(kDesignedMarkerFile)) {
        return kDesignedMarkerFile;
    }
    const std::string userFile = places.configFile(kUserMarkerFile);
    if (!userFile.empty()) {
        refuseDanglingLink(userFile);
    }
    if (!userFile.empty() && exists(userFile)) {
        return userFile;
    }
    const std::string defaultFile = mediaFolder + "marker.cfg";
    if (!exists(defaultFile)) {
        throw std::runtime_error(
            "readMarkerConfig: Could not open file! (no marker.cfg in the working folder " +
            workingFolder() + (userFile.empty() ? "" : ", nor " + userFile) + ", nor " +
            describe(defaultFile) + "; name one with --markers FILE)");
    }
    if (userFile.empty() || !copyDefault(defaultFile, userFile, warnings)) {
        return defaultFile;
    }
    notes << "No marker.cfg yet: copied the default card list to " << userFile
          << " (edit the sizes there if your printed cards differ)." << std::endl;
    return userFile;
}

// An installed game's player may not know where the card sheets are: say it
// on the first start. A stamp that cannot be written only means saying it
// again next time.
void tellPrintableCards(const UserFolders& places, const std::string& mediaFolder,
                        std::ostream& notes) {
    if (places.configHome.empty() || places.programFolder.empty() ||
        mediaFolder != installedDataFolder(places.programFolder)) {
        return;
    }
    const std::string stamp = places.configFile(kCardsToldStamp);
    if (exists(stamp)) {
        return;
    }
    notes << "The printable cards are " << mediaFolder << "markers.pdf (A4) and " << mediaFolder
          << "markers-letter.pdf (Letter): print one at 100 % scale and cut out the six cards."
          << std::endl;
    std::error_code error;
    fs::create_directories(fs::path(stamp).parent_path(), error);
    // A new file, never written through a link left at its name.
    std::string reason;
    replaceFile(stamp, "The game has told where the printable cards are.\n", reason);
}

}  // namespace

GameFiles findGameFiles(const Options& options, const UserFolders& places, std::ostream& notes,
                        std::ostream& warnings) {
    GameFiles files;
    files.mediaFolder = findMediaFolder(options, places);
    files.markerFile = findMarkerFile(options, places, files.mediaFolder, notes, warnings);
    tellPrintableCards(places, files.mediaFolder, notes);
    return files;
}

}  // namespace quorvex
