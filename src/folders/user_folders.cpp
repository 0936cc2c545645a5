/*
 * Works out paths purely as text: no folder is created or looked for on the disk. ofThisProcess()
 * collects the environment values and the program's path and hands them to from(), which applies
 * the rules without reading the environment itself. An empty string means "no such folder" and
 * passes through ownFile() unchanged, so callers must test for it before opening a file.
 */
#include "folders/user_folders.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "build_info.h"

namespace quorvex {

namespace fs = std::filesystem;

namespace {

// Our folder below the player's config and data folders.
constexpr const char* kOwnFolder = "quorvex/";

bool isAbsolute(const char* path) {
    return path != nullptr && path[0] == '/';
}

// An empty folder turns into "/", the root, so a folder that may be missing has to be tested
// first, as ownFile() does.
std::string withSlash(std::string folder) {
    if (folder.empty() || folder.back() != '/') {
        folder += '/';
    }
    return folder;
}

// The XDG variable's folder when it is absolute, else HOME's `belowHome`.
std::string xdgFolder(const char* xdg, const char* home, const char* belowHome) {
    if (isAbsolute(xdg)) {
        return xdg;
    }
    if (isAbsolute(home)) {
        return withSlash(home) + belowHome;
    }
    return std::string();
}

std::string ownFile(const std::string& home, const std::string& name) {
    return home.empty() ? std::string() : withSlash(home) + kOwnFolder + name;
}

}  // namespace

std::string UserFolders::configFile(const std::string& name) const {
    return ownFile(configHome, name);
}

std::string UserFolders::dataFile(const std::string& name) const {
    return ownFile(dataHome, name);
}

UserFolders UserFolders::from(const FolderSurroundings& surroundings) {
    UserFolders folders;
    if (!surroundings.programFile.empty()) {
        folders.programFolder = fs::path(surroundings.programFile).parent_path().string();
    }
    folders.configHome = xdgFolder(surroundings.xdgConfigHome, surroundings.home, ".config");
    folders.dataHome = xdgFolder(surroundings.xdgDataHome, surroundings.home, ".local/share");
    return folders;
}

UserFolders UserFolders::ofThisProcess() {
    FolderSurroundings surroundings;
    // getenv() lends pointers into the environment; from() copies what it needs into strings
    // before it returns.
    surroundings.xdgConfigHome = std::getenv("XDG_CONFIG_HOME");
    surroundings.xdgDataHome = std::getenv("XDG_DATA_HOME");
    surroundings.home = std::getenv("HOME");
    std::error_code error;
    // The error_code form reports a failure instead of throwing; programFile and then
    // programFolder simply stay empty.
    const fs::path program = fs::read_symlink("/proc/self/exe", error);
    if (!error) {
        surroundings.programFile = program.string();
    }
    return from(surroundings);
}

std::string installedDataFolder(const std::string& programFolder) {
    // Any ".." is folded by text alone, without following links.
    return withSlash((fs::path(programFolder) / kDataFromProgram).lexically_normal().string());
}

}  // namespace quorvex
