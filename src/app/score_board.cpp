#include "app/score_board.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <ostream>
#include <system_error>

#include "folders/user_folders.h"

namespace quorvex {

namespace fs = std::filesystem;

namespace {

// How many damaged files may lie beside the list before the next one is
// not moved aside (and the list not written) any more.
constexpr int kMaxDamagedCopies = 100;

// The first free name beside `path` for a damaged copy; empty when there is none.
std::string damagedName(const std::string& path) {
    for (int n = 1; n <= kMaxDamagedCopies; ++n) {
        const std::string name = path + ".damaged" + (n == 1 ? "" : "-" + std::to_string(n));
        std::error_code error;
        if (!fs::exists(fs::symlink_status(name, error))) {
            return name;
        }
    }
    return std::string();
}

// What a file that is not a regular file is, in a player's words.
const char* kindOf(mode_t mode) {
    if (S_ISDIR(mode)) {
        return "a folder";
    }
    if (S_ISFIFO(mode)) {
        return "a named pipe";
    }
    if (S_ISCHR(mode) || S_ISBLK(mode)) {
        return "a device";
    }
    if (S_ISSOCK(mode)) {
        return "a socket";
    }
    return "something else";
}

class OpenFile {
  public:
    explicit OpenFile(int descriptor) : fd(descriptor) {}
    ~OpenFile() {
        if (fd >= 0) {
            ::close(fd);
        }
    }
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;
    int get() const { return fd; }

  private:
    int fd;
};

}  // namespace

std::string defaultScoresPath() {
    return UserFolders::ofThisProcess().dataFile("scores.json");
}

std::string currentDate() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    char text[32] = "";
    if (localtime_r(&now, &local) != nullptr) {
        std::strftime(text, sizeof text, "%Y-%m-%d %H:%M", &local);
    }
    return text;
}

ScoreBoard::ScoreBoard(std::string file, std::ostream& warningStream)
    : path(std::move(file)), warnings(warningStream) {}

void ScoreBoard::leaveAlone(const std::string& reason) {
    writable = false;
    leftAloneReason = reason;
    // The menu says so from now on, not only once a game has ended.
    saveError = reason;
}

ScoreBoard::Found ScoreBoard::setAside(const std::string& what) {
    const std::string aside = damagedName(path);
    std::error_code error;
    if (!aside.empty()) {
        fs::rename(path, aside, error);
    }
    if (aside.empty() || error) {
        warnings << "Warning: " << path << " " << what << " and could not be moved aside"
                 << (error ? " (" + error.message() + ")" : std::string())
                 << "; it is left as it is and this run's games are not saved." << std::endl;
        leaveAlone(path + " " + what + " and could not be moved aside");
        return Found::LeftAlone;
    }
    warnings << "Warning: " << path << " " << what << "; kept it as " << aside
             << " and began a new list." << std::endl;
    return Found::SetAside;
}

ScoreBoard::Found ScoreBoard::readFile(std::vector<GameResult>& games) {
    games.clear();
    // Opened without waiting: a named pipe would hold the game until some
    // writer came. What was opened is then checked before a byte is read:
    // a pipe or a device could be read without end.
    const OpenFile file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    struct stat info {};
    std::string problem;
    if (file.get() < 0) {
        if (errno == ENOENT || errno == ENOTDIR) {
            return Found::Missing;
        }
        problem = std::strerror(errno);
        // A socket cannot be opened at all: named as what it is.
        if (::stat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode)) {
            problem = std::string("it is ") + kindOf(info.st_mode) + ", not a regular file";
        }
    } else if (::fstat(file.get(), &info) != 0) {
        problem = std::strerror(errno);
    } else if (!S_ISREG(info.st_mode)) {
        problem = std::string("it is ") + kindOf(info.st_mode) + ", not a regular file";
    }
    if (!problem.empty()) {
        warnings << "Warning: could not read the best games in " << path << " (" << problem
                 << "); it is left as it is and this run's games are not saved." << std::endl;
        leaveAlone(path + ": " + problem);
        return Found::LeftAlone;
    }
    const std::string tooLarge = "is larger than a list of games can be (over " +
                                 std::to_string(kMaxScoresFileBytes / 1024) + " KB)";
    if (static_cast<std::uintmax_t>(info.st_size) > kMaxScoresFileBytes) {
        return setAside(tooLarge);
    }
    // Never more than the cap, should the file have grown since fstat.
    std::string text(kMaxScoresFileBytes + 1, '\0');
    std::size_t got = 0;
    while (got < text.size()) {
        const ssize_t n = ::read(file.get(), &text[got], text.size() - got);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            const std::string error = std::strerror(errno);
            warnings << "Warning: could not read the best games in " << path << " (" << error
                     << "); it is left as it is and this run's games are not saved." << std::endl;
            leaveAlone(path + ": " + error);
            return Found::LeftAlone;
        }
        if (n == 0) {
            break;
        }
        got += static_cast<std::size_t>(n);
    }
    if (got > kMaxScoresFileBytes) {
        return setAside(tooLarge);
    }
    text.resize(got);
    if (parseScores(text, games)) {
        return Found::List;
    }
    return setAside("does not hold a list of games");
}

void ScoreBoard::load() {
    saved.clear();
    if (path.empty()) {
        return;
    }
    // Held while a damaged file is moved aside, so that a list another game
    // is saving meanwhile is not taken for it. Without a folder, or where the
    // lock cannot be made, the file is still read (saving will say why not).
    FileLock lock;
    std::string ignored;
    lock.acquire(path, ignored);
    readFile(saved);
}

bool ScoreBoard::readAgain(FileLock& lock, std::string& reason) {
    if (!writable) {
        reason = leftAloneReason;
        return false;
    }
    std::error_code error;
    const fs::path folder = fs::path(path).parent_path();
    fs::create_directories(folder, error);
    if (error) {
        reason = "could not make the folder " + folder.string() + " (" + error.message() + ")";
        return false;
    }
    if (!lock.acquire(path, reason)) {
        return false;
    }
    std::vector<GameResult> games;
    if (readFile(games) == Found::LeftAlone) {
        reason = leftAloneReason;
        return false;
    }
    saved = std::move(games);
    return true;
}

bool ScoreBoard::write(std::string& reason) {
    std::vector<GameResult> games = saved;
    games.insert(games.end(), unsaved.begin(), unsaved.end());
    games = trimmedGames(games);
    if (!replaceFile(path, scoresText(games), reason, fileCalls)) {
        return false;
    }
    saved = std::move(games);
    unsaved.clear();
    return true;
}

bool ScoreBoard::add(const GameResult& given) {
    const GameResult result = withinBounds(given);
    // The file is read again under its lock, held until the new list is in
    // place: another running game may have saved since, and its games are
    // kept, and ranked against, like this run's.
    FileLock lock;
    std::string reason;
    const bool fileRead = !path.empty() && readAgain(lock, reason);
    bool record = true;
    for (const std::vector<GameResult>* games : {&saved, &unsaved}) {
        for (const GameResult& earlier : *games) {
            if (sameSpeed(earlier.speed, result.speed) && !ranksAbove(result, earlier)) {
                record = false;
            }
        }
    }
    unsaved.push_back(result);
    if (path.empty()) {
        return record;
    }
    if (fileRead && write(reason)) {
        saveError.clear();
        return record;
    }
    saveError = reason;
    // A file left alone was named when it was found; anything else once.
    if (!saveWarned && writable) {
        warnings << "Warning: could not save the best games to " << path << " (" << reason
                 << "); this run's games are kept until the game ends." << std::endl;
        saveWarned = true;
    }
    return record;
}

std::vector<GameResult> ScoreBoard::best(std::size_t count, double speed) const {
    std::vector<GameResult> sorted;
    for (const std::vector<GameResult>* games : {&saved, &unsaved}) {
        for (const GameResult& game : *games) {
            if (sameSpeed(game.speed, speed)) {
                sorted.push_back(game);
            }
        }
    }
    std::stable_sort(sorted.begin(), sorted.end(), ranksAbove);
    if (sorted.size() > count) {
        sorted.resize(count);
    }
    return sorted;
}

const GameResult* ScoreBoard::lastGame() const {
    if (!unsaved.empty()) {
        return &unsaved.back();
    }
    return saved.empty() ? nullptr : &saved.back();
}

}  // namespace quorvex
