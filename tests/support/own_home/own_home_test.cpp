// Every test runs on a home folder of its own (tests/support/own-home): HOME
// is a fresh, empty folder that is not the account's, and the XDG folders the
// game reads the camera and marker list from, and writes the best games to,
// lie inside it. CTest runs each case in a process of its own, as it runs
// every test, through the launcher.
#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "folders/user_folders.h"

namespace fs = std::filesystem;

namespace quorvex {
namespace {

std::string variable(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

// The home folder of the account the tests run as, from the password
// database, whatever HOME says.
std::string accountHome() {
    const passwd* entry = ::getpwuid(::getuid());
    return entry != nullptr && entry->pw_dir != nullptr ? entry->pw_dir : "";
}

bool samePlace(const std::string& a, const std::string& b) {
    std::error_code error;
    return fs::equivalent(a, b, error);
}

// `path` lies below `folder` (by name, after . and .. are taken out).
bool inside(const std::string& path, const std::string& folder) {
    const fs::path child = fs::path(path).lexically_normal();
    const fs::path parent = fs::path(folder).lexically_normal();
    const fs::path rest = child.lexically_relative(parent);
    return child.is_absolute() && !rest.empty() && *rest.begin() != ".." && rest != ".";
}

// What HOME held when this program started, before any case ran: a home
// shared with an earlier test holds the file that test left (below).
const std::vector<std::string>& homeAtStart() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> found;
        std::error_code error;
        for (const auto& entry : fs::directory_iterator(variable("HOME"), error)) {
            found.push_back(entry.path().filename().string());
        }
        return found;
    }();
    return names;
}

// Each case leaves a file in its home when it ends, so that a home that is
// not removed, or one given to more than one test, shows. Never in the
// account's own home.
class OwnHome : public ::testing::Test {
  protected:
    void SetUp() override {
        homeAtStart();
        home = variable("HOME");
    }
    void TearDown() override {
        if (home.empty() || samePlace(home, accountHome())) {
            return;
        }
        const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
        std::ofstream(fs::path(home) / (std::string("left-by-") + test->name()))
            << ::getpid() << '\n';
    }

    std::string home;
};

TEST_F(OwnHome, IsAFreshFolderThatIsNotTheAccounts) {
    ASSERT_FALSE(accountHome().empty()) << "the account has no home in the password database";
    ASSERT_FALSE(home.empty()) << "HOME is not set";
    EXPECT_TRUE(fs::path(home).is_absolute()) << home;
    ASSERT_TRUE(fs::is_directory(home)) << home;
    EXPECT_FALSE(samePlace(home, accountHome())) << "HOME is the account's home " << home;
    EXPECT_TRUE(homeAtStart().empty())
        << "HOME " << home << " held " << homeAtStart().size()
        << " entries when the test started, the first " << homeAtStart().front();
}

TEST_F(OwnHome, HoldsTheXdgFolders) {
    for (const char* name :
         {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME"}) {
        SCOPED_TRACE(name);
        const std::string folder = variable(name);
        EXPECT_TRUE(inside(folder, home))
            << name << "=" << folder << " is not inside HOME=" << home;
    }
    EXPECT_TRUE(homeAtStart().empty()) << "HOME " << home << " was not empty";
}

// The files the game reads and writes there: the camera, the marker list and
// the best games, none there yet.
TEST_F(OwnHome, GameFilesLieInsideAndAreNotThere) {
    const UserFolders folders = UserFolders::ofThisProcess();
    for (const std::string& file :
         {folders.configFile("camera.yml"), folders.configFile("marker.cfg"),
          folders.dataFile("scores.json")}) {
        SCOPED_TRACE(file);
        EXPECT_TRUE(inside(file, home)) << "HOME=" << home;
        EXPECT_FALSE(fs::exists(file));
    }
}

}  // namespace
}  // namespace quorvex

// GoogleTest's listing of the cases (CTest's discovery) runs through the
// launcher too; a listing on the account's home says it does not.
int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--gtest_list_tests") == 0 &&
            quorvex::samePlace(quorvex::variable("HOME"), quorvex::accountHome())) {
            std::cerr << "own_home_tests: listed on the account's home " << quorvex::accountHome()
                      << ", not through tests/support/own-home\n";
            return 1;
        }
    }
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
