// The tools find the marker list as the game does: each case builds a small
// tree in a fresh temporary folder and searches from its work/ folder:
//   work/                   the working folder (marker.cfg, data/marker.cfg when asked)
//   config/quorvex/         the XDG config folder's list when asked
//   prefix/bin/             the program's folder
//   prefix/share/quorvex/   the installed default when asked
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>

#include "marker_list.h"

namespace quorvex::tools {
namespace {

namespace fs = std::filesystem;

class MarkerListSearch : public ::testing::Test {
  protected:
    void SetUp() override {
        saved = fs::current_path();
        root = fs::temp_directory_path() / ("quorvex_marker_list_" + std::to_string(::getpid()));
        fs::remove_all(root);
        fs::create_directories(root / "work");
        fs::create_directories(root / "prefix" / "bin");
        fs::current_path(root / "work");
    }
    void TearDown() override {
        fs::current_path(saved);
        fs::remove_all(root);
    }
    void put(const fs::path& relative) {
        fs::create_directories((root / relative).parent_path());
        std::ofstream(root / relative) << "66#0.08\n";
    }
    fs::path saved;
    fs::path root;
};

// The tools take the config folder as the game does: $XDG_CONFIG_HOME when
// it is absolute; a relative or empty one is invalid (XDG) and ignored for
// $HOME/.config; with neither, none.
TEST(MarkerListPlaces, ConfigHomeFromAnAbsoluteXdgConfigHomeElseHome) {
    const char* savedXdg = std::getenv("XDG_CONFIG_HOME");
    const char* savedHome = std::getenv("HOME");
    const std::string xdg = savedXdg ? savedXdg : "";
    const std::string home = savedHome ? savedHome : "";
    const struct {
        const char* xdg;  // nullptr: unset
        const char* home;
        const char* configHome;
    } cases[] = {
        {"/x/config", "/home/p", "/x/config"},              // absolute: taken
        {"relative/config", "/home/p", "/home/p/.config"},  // relative: ignored
        {"", "/home/p", "/home/p/.config"},                 // empty: ignored
        {nullptr, "/home/p", "/home/p/.config"},            // unset: the default
        {"relative/config", "relative/home", ""},           // neither absolute: none
    };
    for (const auto& c : cases) {
        c.xdg ? ::setenv("XDG_CONFIG_HOME", c.xdg, 1) : ::unsetenv("XDG_CONFIG_HOME");
        c.home ? ::setenv("HOME", c.home, 1) : ::unsetenv("HOME");
        EXPECT_EQ(MarkerListPlaces::ofThisProcess().configHome, c.configHome)
            << "XDG_CONFIG_HOME " << (c.xdg ? c.xdg : "unset") << ", HOME "
            << (c.home ? c.home : "unset");
    }
    savedXdg ? ::setenv("XDG_CONFIG_HOME", xdg.c_str(), 1) : ::unsetenv("XDG_CONFIG_HOME");
    savedHome ? ::setenv("HOME", home.c_str(), 1) : ::unsetenv("HOME");
}

TEST_F(MarkerListSearch, FollowsTheGamesOrder) {
    const struct {
        const char* name;
        const char* given;  // --config; "" when not given
        bool work, sourceTree, config, installed;
        const char* found;  // relative to the tree's root, or as returned for the working folder
        bool noted;         // named on the notes
    } cases[] = {
        {"--config first", "mine.cfg", true, true, true, true, "mine.cfg", false},
        {"--config even when missing", "gone.cfg", false, false, true, true, "gone.cfg", false},
        {"the working folder's", "", true, true, true, true, "marker.cfg", false},
        {"a source tree's data/", "", false, true, true, true, "data/marker.cfg", false},
        {"the config folder's", "", false, false, true, true, "config/quorvex/marker.cfg", true},
        {"the installed default", "", false, false, false, true, "prefix/share/quorvex/marker.cfg",
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(root / "work");
        fs::remove_all(root / "config");
        fs::remove_all(root / "prefix" / "share");
        fs::create_directories(root / "work");
        fs::current_path(root / "work");  // the new folder, not the removed one
        if (c.work)
            put("work/marker.cfg");
        if (c.sourceTree)
            put("work/data/marker.cfg");
        if (c.config)
            put("config/quorvex/marker.cfg");
        if (c.installed)
            put("prefix/share/quorvex/marker.cfg");
        const MarkerListPlaces places{(root / "prefix" / "bin").string(),
                                      (root / "config").string()};
        std::ostringstream notes;
        const std::string found = findMarkerList("quorvex-track", c.given, places, notes);
        const std::string expected = c.noted ? (root / c.found).string() : std::string(c.found);
        EXPECT_EQ(found, expected);
        EXPECT_EQ(notes.str(), c.noted ? "quorvex-track: marker list " + expected + "\n" : "");
    }
}

TEST_F(MarkerListSearch, NoListAnywhereNamesEveryPlaceTried) {
    const MarkerListPlaces places{(root / "prefix" / "bin").string(), (root / "config").string()};
    std::ostringstream notes;
    try {
        findMarkerList("quorvex-calibrate", "", places, notes);
        FAIL() << "a list was found";
    } catch (const std::runtime_error& e) {
        const std::string text = e.what();
        for (const fs::path& place : {root / "work", root / "config" / "quorvex" / "marker.cfg",
                                      root / "prefix" / "share" / "quorvex" / "marker.cfg"}) {
            EXPECT_NE(text.find(place.string()), std::string::npos) << text;
        }
        EXPECT_NE(text.find("--config"), std::string::npos) << text;
    }
    // Without a config folder or a known program folder only the working
    // folder is searched.
    EXPECT_THROW(findMarkerList("quorvex-track", "", MarkerListPlaces{}, notes),
                 std::runtime_error);
}

}  // namespace
}  // namespace quorvex::tools
