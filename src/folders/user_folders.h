// Where the player's files and the installed program's own files are, for
// the game and the tools alike: the config folder ($XDG_CONFIG_HOME, else
// ~/.config) holds the marker list and the camera file, the data folder
// ($XDG_DATA_HOME, else ~/.local/share) the best games, each in a quorvex/
// folder of its own; the installed pictures, sounds and default marker list
// lie in share/quorvex/ beside the program's folder (PREFIX/bin/ or games/).
//
// The XDG rule: an $XDG_* value that is not an absolute path (empty or
// relative) is ignored, and so is a $HOME that is not absolute.
#pragma once

#include <string>

namespace quorvex {

// What the folders are found from; ofThisProcess() reads the process's own,
// tests give theirs.
struct FolderSurroundings {
    const char* xdgConfigHome = nullptr;  // nullptr: not set
    const char* xdgDataHome = nullptr;
    const char* home = nullptr;
    std::string programFile;  // the running program's absolute path; may be empty
};

struct UserFolders {
    std::string programFolder;  // absolute folder of the running program; empty when unknown
    std::string configHome;     // the XDG config folder; empty when there is none
    std::string dataHome;       // the XDG data folder; empty when there is none

    // CONFIG_HOME/quorvex/NAME, DATA_HOME/quorvex/NAME; empty when there is
    // no such folder.
    std::string configFile(const std::string& name) const;
    std::string dataFile(const std::string& name) const;

    static UserFolders from(const FolderSurroundings& surroundings);
    // From $XDG_CONFIG_HOME, $XDG_DATA_HOME, $HOME and /proc/self/exe.
    static UserFolders ofThisProcess();
};

// The data folder an installation puts beside programFolder (share/quorvex/
// beside bin/ or games/), ending in '/'.
std::string installedDataFolder(const std::string& programFolder);

}  // namespace quorvex
