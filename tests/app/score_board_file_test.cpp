// scores.json on the disk: two games running at once each keep their games
// (the lock, the file read again before each save); a failing write leaves
// the old list whole and is said once, in the warnings and for the menu; the
// temporary file is new (a link left at its name is not followed); anything
// but a regular file in the list's place is left alone without waiting on
// it; a file too large to be a list this program wrote is set aside unread.
// Each test works in a fresh temporary folder.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "app/score_board.h"
#include "temp_folder.h"

namespace quorvex {
namespace {

namespace fs = std::filesystem;
using testing::readFile;

class ScoreFile : public ::testing::Test {
  protected:
    void SetUp() override { fs::create_directories(fs::path(file).parent_path()); }
    void writeList(const std::string& text) const { std::ofstream(file) << text; }
    // Names in the list's folder other than the list and its lock.
    std::vector<std::string> strayNames() const {
        std::vector<std::string> names;
        for (const fs::directory_entry& entry :
             fs::directory_iterator(fs::path(file).parent_path())) {
            const std::string name = entry.path().filename().string();
            if (name != "scores.json" && name != "scores.json.lock") {
                names.push_back(name);
            }
        }
        return names;
    }

    testing::TempFolder folder;
    const std::string file = folder.file("quorvex/scores.json");
};

std::vector<int> scoresIn(const std::string& path) {
    std::ostringstream ignored;
    ScoreBoard board(path, ignored);
    board.load();
    std::vector<int> scores;
    for (const GameResult& game : board.best(100, 1.0)) {
        scores.push_back(game.score);
    }
    return scores;
}

int count(const std::string& text, const std::string& part) {
    int n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
        ++n;
    }
    return n;
}

// Two games on one data folder, in every order their loads and saves can
// come in: neither loses the other's games.
TEST_F(ScoreFile, TwoRunningGamesKeepEachOthersGames) {
    const struct {
        const char* order;  // a, b: load; A, B: add a game
        std::vector<int> scores;
    } cases[] = {
        {"aAbB", {20, 10}},  // one after the other
        {"abAB", {20, 10}},  // both loaded before either saves
        {"abBA", {20, 10}},  // saved the other way round
        {"abABA", {30, 20, 10}}, {"abABBA", {40, 30, 20, 10}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.order);
        fs::remove(file);
        std::ostringstream warnings;
        ScoreBoard a(file, warnings);
        ScoreBoard b(file, warnings);
        int hits = 0;
        for (const char* step = c.order; *step != '\0'; ++step) {
            switch (*step) {
                case 'a':
                    a.load();
                    break;
                case 'b':
                    b.load();
                    break;
                default:
                    hits += 10;
                    (*step == 'A' ? a : b).add({1.0, hits, "2026-12-16 04:00"});
            }
        }
        EXPECT_EQ(warnings.str(), "");
        EXPECT_EQ(scoresIn(file), c.scores);
    }
}

// A game another running program saved counts against this one's record.
TEST_F(ScoreFile, ARecordIsRankedAgainstWhatTheOtherGameSaved) {
    std::ostringstream warnings;
    ScoreBoard a(file, warnings);
    ScoreBoard b(file, warnings);
    a.load();
    b.load();
    EXPECT_TRUE(a.add({5.0, 9, "2026-12-16 04:00"}));
    EXPECT_FALSE(b.add({5.0, 8, "2026-12-16 04:01"})) << "a's 9 hits stand";
    ASSERT_NE(b.lastGame(), nullptr);
    EXPECT_EQ(b.lastGame()->score, 8);
    EXPECT_EQ(b.best(5, 1.0).size(), 2u);
}

// Whether another open of the lock file would have to wait.
bool lockIsHeld(const std::string& path) {
    const int fd = ::open(FileLock::lockPathOf(path).c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    const bool held = ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    ::close(fd);
    return held;
}

// The lock is held from the file's reading to the rename, so a second game
// saving meanwhile waits; it is let go afterwards.
TEST_F(ScoreFile, TheListIsWrittenUnderItsLock) {
    std::ostringstream warnings;
    ScoreBoard board(file, warnings);
    board.load();
    FileCalls calls = FileCalls::system();
    std::vector<std::string> steps;
    const FileCalls system = FileCalls::system();
    calls.write = [&](int fd, const char* data, std::size_t size) {
        steps.push_back(lockIsHeld(file) ? "write, locked" : "write, not locked");
        return system.write(fd, data, size);
    };
    calls.rename = [&](const char* from, const char* to) {
        steps.push_back(lockIsHeld(file) ? "rename, locked" : "rename, not locked");
        return system.rename(from, to);
    };
    board.setFileCalls(calls);
    board.add({1.0, 1, "2026-12-16 04:00"});
    EXPECT_EQ(steps, (std::vector<std::string>{"write, locked", "rename, locked"}));
    EXPECT_FALSE(lockIsHeld(file));
    EXPECT_EQ(scoresIn(file), std::vector<int>{1});
}

// The new list is on the disk before its name is: written, flushed, then
// renamed, all through the one temporary file.
TEST_F(ScoreFile, TheNewListIsFlushedBeforeTheRename) {
    std::ostringstream warnings;
    ScoreBoard board(file, warnings);
    board.load();
    const FileCalls system = FileCalls::system();
    std::vector<std::string> steps;
    int writtenFd = -1;
    FileCalls calls;
    calls.write = [&](int fd, const char* data, std::size_t size) {
        steps.push_back("write");
        writtenFd = fd;
        return system.write(fd, data, size);
    };
    calls.fsync = [&](int fd) {
        steps.push_back(fd == writtenFd ? "fsync" : "fsync of another file");
        return system.fsync(fd);
    };
    calls.rename = [&](const char* from, const char* to) {
        steps.push_back(std::string(to) == file && std::string(from).rfind(file + ".tmp-", 0) == 0
                            ? "rename"
                            : std::string("rename ") + from + " to " + to);
        return system.rename(from, to);
    };
    board.setFileCalls(calls);
    board.add({1.0, 1, "2026-12-16 04:00"});
    EXPECT_EQ(steps, (std::vector<std::string>{"write", "fsync", "rename"}));
    EXPECT_EQ(scoresIn(file), std::vector<int>{1});
}

// A write, a flush or a rename that fails leaves the old list as it was and
// no temporary file behind; it is said once, naming the temporary file when
// the fault was there, and the menu learns why. The games wait in memory and
// go to the file with the next save that works.
TEST_F(ScoreFile, AFailedSaveLeavesTheOldListWhole) {
    const struct {
        const char* step;
        const char* named;  // in the reason
        std::function<void(FileCalls&)> breakIt;
    } cases[] = {
        {"write", "the temporary file",
         [](FileCalls& calls) {
             calls.write = [](int, const char*, std::size_t) {
                 errno = ENOSPC;
                 return -1L;
             };
         }},
        {"fsync", "the temporary file",
         [](FileCalls& calls) {
             calls.fsync = [](int) {
                 errno = EIO;
                 return -1;
             };
         }},
        {"rename", "could not rename",
         [](FileCalls& calls) {
             calls.rename = [](const char*, const char*) {
                 errno = EXDEV;
                 return -1;
             };
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.step);
        fs::remove(file);
        std::ostringstream warnings;
        ScoreBoard board(file, warnings);
        board.load();
        board.add({1.0, 1, "2026-12-16 04:00"});
        const std::string before = readFile(file);
        FileCalls broken = FileCalls::system();
        c.breakIt(broken);
        board.setFileCalls(broken);
        EXPECT_TRUE(board.add({2.0, 5, "2026-12-16 04:01"})) << "the game still ranks";
        EXPECT_FALSE(board.add({1.5, 3, "2026-12-16 04:02"}));
        EXPECT_EQ(readFile(file), before) << "the old list, whole";
        EXPECT_EQ(strayNames(), std::vector<std::string>{}) << "no temporary file left";
        EXPECT_EQ(count(warnings.str(), "could not save the best games"), 1) << warnings.str();
        EXPECT_NE(warnings.str().find(c.named), std::string::npos) << warnings.str();
        EXPECT_NE(board.lastSaveError().find(c.named), std::string::npos) << board.lastSaveError();
        EXPECT_NE(board.lastSaveError().find(file + ".tmp-"), std::string::npos)
            << "names the temporary file: " << board.lastSaveError();
        EXPECT_EQ(board.best(5, 1.0).size(), 3u);

        board.setFileCalls(FileCalls::system());
        board.add({1.0, 0, "2026-12-16 04:03"});
        EXPECT_EQ(board.lastSaveError(), "") << "saved again";
        EXPECT_EQ(scoresIn(file), (std::vector<int>{5, 3, 1, 0})) << "the waiting games too";
    }
}

// What someone left at the old temporary name (a link to another file, a
// folder) is neither written through nor in the way.
TEST_F(ScoreFile, ALinkAtTheTemporaryNameIsNotFollowed) {
    const std::string other = folder.writeText("other.txt", "someone's file\n");
    const std::string temporary = file + ".tmp";
    const struct {
        const char* what;
        std::function<void()> make;
        std::function<bool()> intact;
    } cases[] = {
        {"a link to another file", [&] { fs::create_symlink(other, temporary); },
         [&] { return fs::is_symlink(temporary) && fs::read_symlink(temporary) == other; }},
        {"a folder", [&] { fs::create_directory(temporary); },
         [&] { return fs::is_directory(fs::symlink_status(temporary)); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove(file);
        fs::remove_all(temporary);
        c.make();
        std::ostringstream warnings;
        ScoreBoard board(file, warnings);
        board.load();
        board.add({1.0, 7, "2026-12-16 04:00"});
        EXPECT_EQ(warnings.str(), "");
        EXPECT_EQ(board.lastSaveError(), "");
        EXPECT_EQ(readFile(other), "someone's file\n");
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(file))) << "the list, not a link";
        EXPECT_EQ(scoresIn(file), std::vector<int>{7});
        EXPECT_TRUE(c.intact());
        fs::remove_all(temporary);
    }
}

// Runs `body` in a child process that an alarm ends should it hang (a named
// pipe opened for reading waits for a writer); the body's failures come back
// as its text. Fails the test when the child hung or died.
void runGuarded(const std::function<std::string()>& body) {
    int pipeFds[2];
    ASSERT_EQ(::pipe(pipeFds), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(pipeFds[0]);
        // Far longer than any load takes, however busy the machine: only a
        // wait without end reaches it.
        ::alarm(60);
        const std::string failures = body();
        if (!failures.empty()) {
            const ssize_t ignored = ::write(pipeFds[1], failures.data(), failures.size());
            static_cast<void>(ignored);
        }
        ::_exit(failures.empty() ? 0 : 1);
    }
    ::close(pipeFds[1]);
    std::string failures;
    char buffer[512];
    for (ssize_t n; (n = ::read(pipeFds[0], buffer, sizeof buffer)) > 0;) {
        failures.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(pipeFds[0]);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_FALSE(WIFSIGNALED(status) && WTERMSIG(status) == SIGALRM)
        << "the list's load or save waited without end";
    ASSERT_TRUE(WIFEXITED(status)) << "the child died of signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0) << failures;
}

// A folder, a named pipe, a device or a socket in the list's place is left
// alone: not read (a pipe would keep the game waiting for a writer,
// /dev/zero be read without end), not moved aside, not replaced. It is
// named once; the run's games are ranked but not saved, and the menu learns
// why.
TEST_F(ScoreFile, AnythingButARegularFileIsLeftAlone) {
    const struct {
        const char* what;
        std::function<void(const std::string&)> make;
    } cases[] = {
        {"a folder",
         [](const std::string& path) {
             fs::create_directory(path);
             std::ofstream(path + "/inside") << "keep";
         }},
        {"a named pipe", [](const std::string& path) { ::mkfifo(path.c_str(), 0600); }},
        {"a device", [](const std::string& path) { fs::create_symlink("/dev/zero", path); }},
        {"a socket",
         [](const std::string& path) {
             sockaddr_un address{};
             address.sun_family = AF_UNIX;
             std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
             const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
             ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
             ::close(fd);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (std::string(c.what) == "a socket" && file.size() >= sizeof(sockaddr_un{}.sun_path)) {
            continue;  // a temporary folder too deep for a socket's name
        }
        fs::remove_all(file);
        c.make(file);
        ASSERT_TRUE(fs::exists(fs::symlink_status(file)));
        const fs::file_type before = fs::symlink_status(file).type();
        runGuarded([&]() -> std::string {
            std::ostringstream failures;
            std::ostringstream warnings;
            ScoreBoard board(file, warnings);
            board.load();
            if (board.size() != 0) {
                failures << "read " << board.size() << " games; ";
            }
            if (board.lastSaveError().find(c.what) == std::string::npos) {
                failures << "before a game the menu is told \"" << board.lastSaveError() << "\"; ";
            }
            const bool record = board.add({1.0, 1, "2026-12-16 04:00"});
            board.add({2.0, 2, "2026-12-16 04:01"});
            const std::string said = warnings.str();
            const std::string expected = "Warning: could not read the best games in " + file +
                                         " (it is " + c.what +
                                         ", not a regular file); it is left as it is and this "
                                         "run's games are not saved.\n";
            if (said != expected) {
                failures << "said \"" << said << "\", not \"" << expected << "\"; ";
            }
            if (!record || board.best(5, 1.0).size() != 2) {
                failures << "this run's games not ranked; ";
            }
            if (board.lastSaveError().find(c.what) == std::string::npos) {
                failures << "the menu is told \"" << board.lastSaveError() << "\"; ";
            }
            return failures.str();
        });
        EXPECT_EQ(fs::symlink_status(file).type(), before) << "left as it was";
        EXPECT_FALSE(fs::exists(fs::symlink_status(file + ".damaged"))) << "moved aside";
        if (std::string(c.what) == "a folder") {
            EXPECT_EQ(readFile(file + "/inside"), "keep");
        }
    }
}

// A folder that appears in the list's place while the game runs is found at
// the next save, and left alone as well.
TEST_F(ScoreFile, AFolderFoundAtASaveIsLeftAlone) {
    std::ostringstream warnings;
    ScoreBoard board(file, warnings);
    board.load();
    board.add({1.0, 1, "2026-12-16 04:00"});
    fs::remove(file);
    fs::create_directory(file);
    board.add({2.0, 2, "2026-12-16 04:01"});
    board.add({3.0, 3, "2026-12-16 04:02"});
    EXPECT_TRUE(fs::is_directory(fs::symlink_status(file)));
    EXPECT_FALSE(fs::exists(file + ".damaged"));
    EXPECT_EQ(count(warnings.str(), file), 1) << warnings.str();
    EXPECT_NE(board.lastSaveError().find("a folder"), std::string::npos);
    EXPECT_EQ(board.best(5, 1.0).size(), 3u);
}

// A list far larger than any this program writes (a few MB here; a player's
// 100 MB one took seconds and a gigabyte to read) is not read: it is set
// aside whole, named, and a new list begins. One under the cap is read.
TEST_F(ScoreFile, AListTooLargeToBeOursIsSetAsideUnread) {
    std::vector<GameResult> games(40000, GameResult{12.5, 3, "2026-12-16 04:00", 1.0});
    const std::string huge = scoresText(games);
    ASSERT_GT(huge.size(), 2'000'000u);
    writeList(huge);
    std::ostringstream warnings;
    ScoreBoard board(file, warnings);
    board.load();
    EXPECT_EQ(board.size(), 0u);
    EXPECT_EQ(readFile(file + ".damaged"), huge) << "kept whole";
    EXPECT_NE(warnings.str().find(file + " is larger than"), std::string::npos) << warnings.str();
    EXPECT_NE(warnings.str().find(file + ".damaged"), std::string::npos) << warnings.str();
    EXPECT_TRUE(board.add({1.0, 1, "2026-12-16 04:00"}));
    EXPECT_EQ(scoresIn(file), std::vector<int>{1});

    // Just over the cap and just under it.
    std::string over = scoresText({GameResult{1.0, 1, "", 1.0}});
    over.insert(1, kMaxScoresFileBytes + 1 - over.size(), ' ');
    std::string under = over;
    under.erase(1, 1);
    ASSERT_EQ(over.size(), kMaxScoresFileBytes + 1);
    for (const std::string* text : {&over, &under}) {
        fs::remove(file);
        fs::remove(file + ".damaged");
        writeList(*text);
        std::ostringstream said;
        ScoreBoard edge(file, said);
        edge.load();
        EXPECT_EQ(edge.size(), text == &over ? 0u : 1u) << text->size() << " bytes";
        EXPECT_EQ(fs::exists(file + ".damaged"), text == &over) << said.str();
    }
}

// The folder cannot be made or the file cannot be written: one warning, the
// games of this run are still ranked, nothing is thrown, and the menu learns
// why.
TEST_F(ScoreFile, AListThatCannotBeSavedWarnsOnceAndTheGameGoesOn) {
    const fs::path readOnly = fs::path(folder.path()) / "read-only";
    fs::create_directories(readOnly);
    std::ofstream(fs::path(folder.path()) / "a-file") << "x";
    const struct {
        const char* name;
        std::string path;
    } cases[] = {
        // A file where its folder should be: no user can make the folder.
        {"folder is a file", folder.file("a-file/quorvex/scores.json")},
        // A folder without write permission (root writes there anyway, so
        // this row then shows nothing more than the one above).
        {"read-only folder", (readOnly / "scores.json").string()},
    };
    fs::permissions(readOnly, fs::perms::owner_read | fs::perms::owner_exec);
    const bool rootWrites = ::access(readOnly.c_str(), W_OK) == 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (rootWrites && std::string(c.name) == "read-only folder") {
            continue;
        }
        std::ostringstream warnings;
        ScoreBoard board(c.path, warnings);
        board.load();
        EXPECT_TRUE(board.add({2.0, 1, "2026-12-16 04:00"}));
        EXPECT_TRUE(board.add({3.0, 4, "2026-12-16 04:01"}));
        EXPECT_FALSE(board.add({1.0, 0, "2026-12-16 04:02"}));
        EXPECT_EQ(board.best(5, 1.0).size(), 3u);
        EXPECT_EQ(board.best(5, 1.0)[0].date, "2026-12-16 04:01");
        const std::string text = warnings.str();
        EXPECT_NE(text.find("could not save the best games to " + c.path), std::string::npos)
            << text;
        EXPECT_EQ(count(text, "could not save"), 1) << "warned once: " << text;
        EXPECT_NE(board.lastSaveError(), "");
        EXPECT_NE(text.find(board.lastSaveError()), std::string::npos)
            << "the menu hears what the console heard: " << text;
        EXPECT_FALSE(fs::exists(c.path));
    }
    fs::permissions(readOnly, fs::perms::owner_all);
}

}  // namespace
}  // namespace quorvex
