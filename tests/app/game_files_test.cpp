// Where the game finds marker.cfg and its media: the designed places first,
// then the player's config folder and the installed data folder, with the
// default marker list copied once. Each case builds a small tree in a fresh
// temporary folder and runs the search from its work/ folder:
//   work/              the working folder (marker.cfg here when asked)
//   data/              ../data/ seen from work/ (images/ here when asked)
//   prefix/bin/        the program's folder
//   prefix/share/quorvex/   the installed data folder (images/, marker.cfg)
//   config/            the XDG config folder (quorvex/marker.cfg when asked)
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>

#include "app/game_files.h"
#include "game_markers.h"
#include "temp_folder.h"

namespace quorvex {
namespace {

namespace fs = std::filesystem;

std::string readAll(const fs::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

void writeFile(const fs::path& path, const std::string& text) {
    if (path.has_parent_path()) {
        fs::create_directories(path.parent_path());
    }
    std::ofstream(path) << text;
}

class GameFilesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        root = folder.path();
        previous = fs::current_path();
        fs::create_directories(root / "work");
        fs::create_directories(root / "prefix/bin");
        fs::current_path(root / "work");
        places.programFolder = (root / "prefix/bin").string();
        places.configHome = (root / "config").string();
    }
    void TearDown() override { fs::current_path(previous); }

    fs::path installed() const { return root / "prefix/share/quorvex"; }
    std::string userFile() const { return (root / "config/quorvex/marker.cfg").string(); }
    fs::path cardsToldStamp() const { return root / "config/quorvex/printable-cards-told"; }

    // The message findGameFiles fails with; "" and a test failure saying
    // `whenFound` when it finds the files after all.
    std::string failureText(const Options& options, std::ostream& notes, std::ostream& warnings,
                            const char* whenFound) const {
        try {
            findGameFiles(options, places, notes, warnings);
        } catch (const std::runtime_error& failure) {
            return failure.what();
        }
        ADD_FAILURE() << whenFound;
        return "";
    }

    testing::TempFolder folder;
    fs::path root;
    fs::path previous;
    UserFolders places;
};

// Which marker list is read, from which places.
TEST_F(GameFilesTest, MarkerListSearchOrder) {
    enum class Found { Working, Config, Option, Default };
    const struct {
        const char* name;
        bool inWorking;  // work/marker.cfg
        bool inConfig;   // config/quorvex/marker.cfg
        bool option;     // --markers ../mine.cfg
        bool noConfigHome;
        Found found;
    } cases[] = {
        {"the working folder first", true, true, false, false, Found::Working},
        {"then the config folder", false, true, false, false, Found::Config},
        {"--markers before all", true, true, true, false, Found::Option},
        {"--markers, nothing else there", false, false, true, false, Found::Option},
        {"no config folder: the default where it lies", false, false, false, true, Found::Default},
    };
    fs::create_directories(installed() / "images");
    writeFile(installed() / "marker.cfg", "66#0.08\n");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(root / "config");
        fs::remove("marker.cfg");
        writeFile(cardsToldStamp(), "");  // the first start's word on the cards is not asked here
        if (c.inWorking) {
            writeFile("marker.cfg", "66#0.08\n");
        }
        if (c.inConfig) {
            writeFile(userFile(), "66#0.09\n");
        }
        Options options;
        if (c.option) {
            options.markersPath = "../mine.cfg";
        }
        UserFolders search = places;
        if (c.noConfigHome) {
            search.configHome.clear();
        }
        std::ostringstream notes;
        std::ostringstream warnings;
        const GameFiles files = findGameFiles(options, search, notes, warnings);
        const std::string expected[] = {"marker.cfg", userFile(), "../mine.cfg",
                                        (installed() / "marker.cfg").string()};
        EXPECT_EQ(files.markerFile, expected[static_cast<int>(c.found)]);
        EXPECT_EQ(notes.str(), "");
        EXPECT_EQ(warnings.str(), "");
        EXPECT_EQ(fs::exists(userFile()), c.inConfig) << "nothing is copied when a list is found";
    }
}

// No list anywhere: the installed default is copied to the config folder, the
// player is told once, and the next start reads the copy without a word.
TEST_F(GameFilesTest, DefaultMarkerListCopiedOnce) {
    fs::create_directories(installed() / "sound");
    writeFile(installed() / "marker.cfg", testing::gameMarkerConfig());
    for (int start = 1; start <= 2; ++start) {
        SCOPED_TRACE("start " + std::to_string(start));
        std::ostringstream notes;
        std::ostringstream warnings;
        const GameFiles files = findGameFiles(Options{}, places, notes, warnings);
        EXPECT_EQ(files.markerFile, userFile());
        EXPECT_EQ(readAll(userFile()), testing::gameMarkerConfig());
        EXPECT_EQ(warnings.str(), "");
        if (start == 1) {
            EXPECT_NE(notes.str().find("copied the default card list to " + userFile()),
                      std::string::npos)
                << notes.str();
        } else {
            EXPECT_EQ(notes.str(), "");
        }
    }
}

// The installed game says on its first start where the printable card sheets
// are, and never again; a game that reads its media from a source tree or
// --data says nothing, and one that cannot leave its stamp says it again on
// the next start.
TEST_F(GameFilesTest, PrintableCardsToldOnceByTheInstalledGame) {
    const struct {
        const char* name;
        bool sourceTree;    // ../data/images exists, so the media come from there
        bool dataOption;    // --data names a folder of the player's
        bool stampBlocked;  // config/quorvex is a file: no stamp can be left
        bool toldOnFirst;
        bool toldOnSecond;
    } cases[] = {
        {"installed: told on the first start only", false, false, false, true, false},
        {"source tree: never told", true, false, false, false, false},
        {"--data: never told", false, true, false, false, false},
        {"no stamp can be left: told again", false, false, true, true, true},
    };
    const std::string sheet = (installed() / "markers.pdf").string();
    writeFile("marker.cfg", "66#0.08\n");  // the list is found at once: only the cards are told
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(root / "config");
        fs::remove_all(root / "data");
        fs::create_directories(installed() / "images");
        writeFile(installed() / "marker.cfg", "66#0.08\n");
        if (c.sourceTree) {
            fs::create_directories(root / "data/images");
        }
        if (c.stampBlocked) {
            writeFile(root / "config/quorvex", "a file, not a folder");
        }
        Options options;
        if (c.dataOption) {
            fs::create_directories(root / "mine/sound");
            options.dataDir = (root / "mine").string();
        }
        for (int start = 1; start <= 2; ++start) {
            std::ostringstream notes;
            std::ostringstream warnings;
            findGameFiles(options, places, notes, warnings);
            const bool told = notes.str().find("The printable cards are " + sheet + " (A4) and ") !=
                              std::string::npos;
            EXPECT_EQ(told, start == 1 ? c.toldOnFirst : c.toldOnSecond)
                << "start " << start << ": " << notes.str();
        }
    }
}

// A config folder that cannot be made (a file stands in its way): a warning
// naming both paths, and the default is read where it lies.
TEST_F(GameFilesTest, CopyThatFailsReadsTheDefault) {
    fs::create_directories(installed() / "images");
    writeFile(installed() / "marker.cfg", "66#0.08\n");
    writeFile(root / "config/quorvex", "a file, not a folder");
    std::ostringstream notes;
    std::ostringstream warnings;
    const GameFiles files = findGameFiles(Options{}, places, notes, warnings);
    EXPECT_EQ(files.markerFile, (installed() / "marker.cfg").string());
    EXPECT_EQ(notes.str().find("copied"), std::string::npos) << notes.str();
    EXPECT_NE(warnings.str().find("could not copy the default marker list " +
                                  (installed() / "marker.cfg").string() + " to " + userFile()),
              std::string::npos)
        << warnings.str();
}

// Files this process writes are held to `bytes` for the object's life; a
// write past the limit fails (its signal ignored) as on a full disk.
class FileSizeLimit {
  public:
    explicit FileSizeLimit(rlim_t bytes) {
        ::getrlimit(RLIMIT_FSIZE, &before);
        previousHandler = std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limited{bytes, before.rlim_max};
        ::setrlimit(RLIMIT_FSIZE, &limited);
    }
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &before);
        std::signal(SIGXFSZ, previousHandler);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

  private:
    rlimit before{};
    void (*previousHandler)(int) = SIG_DFL;
};

// A copy of the default list cut short (the disk full half way) leaves no
// list in the config folder, not even a temporary one: the default is read
// where it lies, and the next start copies it whole. A list cut short would
// have been taken for the player's on every later start.
TEST_F(GameFilesTest, ACopyCutShortLeavesNoListBehind) {
    fs::create_directories(installed() / "images");
    writeFile(installed() / "marker.cfg", testing::gameMarkerConfig());
    ASSERT_GT(testing::gameMarkerConfig().size(), 40u);
    {
        std::ostringstream notes;
        std::ostringstream warnings;
        GameFiles files;
        {
            const FileSizeLimit limit(40);
            files = findGameFiles(Options{}, places, notes, warnings);
        }
        EXPECT_EQ(files.markerFile, (installed() / "marker.cfg").string());
        EXPECT_NE(warnings.str().find("could not copy the default marker list " +
                                      (installed() / "marker.cfg").string() + " to " + userFile() +
                                      ": writing the temporary file "),
                  std::string::npos)
            << warnings.str();
        EXPECT_TRUE(fs::is_empty(root / "config/quorvex"));
    }
    std::ostringstream notes;
    std::ostringstream warnings;
    const GameFiles files = findGameFiles(Options{}, places, notes, warnings);
    EXPECT_EQ(files.markerFile, userFile());
    EXPECT_EQ(readAll(userFile()), testing::gameMarkerConfig());
    EXPECT_EQ(warnings.str(), "");
}

// A link left at the stamp's name, leading nowhere: the stamp is a file of
// its own, never written through the link to wherever it leads.
TEST_F(GameFilesTest, TheStampIsNeverWrittenThroughALink) {
    fs::create_directories(installed() / "images");
    writeFile("marker.cfg", "66#0.08\n");
    fs::create_directories(root / "config/quorvex");
    fs::create_symlink(root / "elsewhere.txt", cardsToldStamp());
    for (int start = 1; start <= 2; ++start) {
        std::ostringstream notes;
        std::ostringstream warnings;
        findGameFiles(Options{}, places, notes, warnings);
        EXPECT_EQ(notes.str().find("The printable cards are ") != std::string::npos, start == 1)
            << "start " << start << ": " << notes.str();
    }
    EXPECT_FALSE(fs::exists(root / "elsewhere.txt"));
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(cardsToldStamp())));
}

// A marker list that is a symbolic link to a missing file, in the working
// folder or the config folder: named as such, nothing copied through it.
TEST_F(GameFilesTest, DanglingLinkIsNamed) {
    fs::create_directories(installed() / "images");
    writeFile(installed() / "marker.cfg", "66#0.08\n");
    const struct {
        fs::path link;
        const char* what;
    } cases[] = {
        {root / "work/marker.cfg", "in the working folder"},
        {root / "config/quorvex/marker.cfg", "in the config folder"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::create_directories(c.link.parent_path());
        fs::create_symlink(root / "nowhere.cfg", c.link);
        std::ostringstream notes;
        std::ostringstream warnings;
        const std::string text =
            failureText(Options{}, notes, warnings, "a dangling link was taken");
        EXPECT_NE(text.find("a symbolic link to a missing file"), std::string::npos) << text;
        EXPECT_NE(text.find((root / "nowhere.cfg").string()), std::string::npos) << text;
        EXPECT_EQ(notes.str(), "") << "nothing was copied";
        EXPECT_FALSE(fs::exists(root / "nowhere.cfg"));
        fs::remove(c.link);
    }
}

TEST_F(GameFilesTest, NoMarkerListAnywhereNamesThePlacesTried) {
    fs::create_directories(installed() / "images");
    std::ostringstream sink;
    const std::string text = failureText(Options{}, sink, sink, "no marker list, yet no failure");
    EXPECT_EQ(text.rfind("readMarkerConfig: Could not open file!", 0), 0u) << text;
    for (const std::string& place :
         {(root / "work").string(), userFile(), (installed() / "marker.cfg").string()}) {
        EXPECT_NE(text.find(place), std::string::npos) << place << " in: " << text;
    }
    EXPECT_FALSE(fs::exists(userFile()));
}

// Which media folder is used: --data, then ../data/, then the installed one.
TEST_F(GameFilesTest, MediaFolderSearchOrder) {
    const struct {
        const char* name;
        const char* designed;    // what ../data/ holds: "images", "sound" or ""
        bool installedMedia;     // prefix/share/quorvex/images
        const char* dataOption;  // --data, relative to work/
        const char* expected;    // relative to root; "" for ../data/ as written
    } cases[] = {
        {"../data/ first", "images", true, nullptr, ""},
        {"../data/ with sounds only", "sound", true, nullptr, ""},
        {"the installed folder next", "", true, nullptr, "prefix/share/quorvex/"},
        {"--data before all", "images", true, "../own", "own"},
    };
    writeFile(root / "own/images/ball.bmp", "");
    writeFile("marker.cfg", "66#0.08\n");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(root / "data");
        fs::remove_all(installed());
        if (c.designed[0] != '\0') {
            fs::create_directories(root / "data" / c.designed);
        }
        if (c.installedMedia) {
            fs::create_directories(installed() / "images");
        }
        Options options;
        if (c.dataOption != nullptr) {
            options.dataDir = c.dataOption;
        }
        std::ostringstream sink;
        const GameFiles files = findGameFiles(options, places, sink, sink);
        if (c.expected[0] == '\0') {
            EXPECT_EQ(files.mediaFolder, "../data/");
        } else if (c.dataOption != nullptr) {
            EXPECT_EQ(files.mediaFolder, std::string(c.dataOption) + "/");
        } else {
            EXPECT_EQ(files.mediaFolder, (root / c.expected).string());
        }
        EXPECT_EQ(files.markerFile, "marker.cfg");
    }
}

// Media nowhere: one failure that names every folder tried, with the
// working folder for the relative one, and how to name the right one.
TEST_F(GameFilesTest, MediaNowhereNamesTheFoldersTried) {
    writeFile("marker.cfg", "66#0.08\n");
    fs::create_directories(root / "data");  // there, but without images/ or sound/
    const struct {
        const char* name;
        const char* dataOption;
        std::vector<std::string> named;
    } cases[] = {
        {"searched",
         nullptr,
         {"../data/ in " + (root / "work").string(), installed().string() + "/", "--data DIR"}},
        {"--data without media", "../data", {"../data/ in " + (root / "work").string(), "--data"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Options options;
        if (c.dataOption != nullptr) {
            options.dataDir = c.dataOption;
        }
        std::ostringstream sink;
        const std::string text = failureText(options, sink, sink, "no media, yet no failure");
        EXPECT_EQ(text.rfind("Could not load the game's pictures and sounds", 0), 0u) << text;
        for (const std::string& part : c.named) {
            EXPECT_NE(text.find(part), std::string::npos) << part << " in: " << text;
        }
        EXPECT_EQ(sink.str(), "");
    }
}

}  // namespace
}  // namespace quorvex
