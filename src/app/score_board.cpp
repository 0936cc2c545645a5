#include "app/score_board.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <ostream>
#include <system_error>

#include "app/game_time.h"
#include "folders/user_folders.h"

namespace quorvex {

namespace fs = std::filesystem;

namespace {

// How many damaged files may lie beside the list before the next one is
// not moved aside (and the list not written) any more.
constexpr int kMaxDamagedCopies = 100;

long speedKey(double speed) {
    return std::lround(speed * kSpeedSteps);
}

double roundedSpeed(double speed) {
    return static_cast<double>(speedKey(speed)) / kSpeedSteps;
}

// Whole milliseconds: 9.5 s stays 9.5 in the file, not 9.499999999999979.
double roundedMs(double seconds) {
    return std::round(seconds * 1000.0) / 1000.0;
}

bool digitsAt(const std::string& text, std::size_t from, std::size_t count, int low, int high) {
    int value = 0;
    for (std::size_t i = from; i < from + count; ++i) {
        if (!std::isdigit(static_cast<unsigned char>(text[i]))) {
            return false;
        }
        value = value * 10 + (text[i] - '0');
    }
    return value >= low && value <= high;
}

// "YYYY-MM-DD HH:MM", as currentDate writes it.
bool isDate(const std::string& text) {
    return text.size() == 16 && text[4] == '-' && text[7] == '-' && text[10] == ' ' &&
           text[13] == ':' && digitsAt(text, 0, 4, 0, 9999) && digitsAt(text, 5, 2, 1, 12) &&
           digitsAt(text, 8, 2, 1, 31) && digitsAt(text, 11, 2, 0, 23) &&
           digitsAt(text, 14, 2, 0, 59);
}

// A result as a game can make it: the values within their bounds, the
// seconds to the millisecond, the speed to the hundredth, an unknown date
// for one that is not a date.
GameResult withinBounds(const GameResult& given) {
    GameResult result = given;
    result.seconds = std::isfinite(given.seconds)
                         ? roundedMs(std::clamp(given.seconds, 0.0, kMaxGameSeconds))
                         : 0.0;
    result.score = std::clamp(given.score, 0, kMaxGameScore);
    if (!isDate(result.date)) {
        result.date.clear();
    }
    result.speed =
        std::isfinite(given.speed)
            ? roundedSpeed(std::clamp(given.speed, GameTime::kMinSpeed, GameTime::kMaxSpeed))
            : 1.0;
    return result;
}

// One entry of the list, refused when it holds anything a game cannot make:
// seconds from 0 to a day, a whole score from 0 to kMaxGameScore, a date of
// currentDate's form (missing or empty: unknown, as an earlier version wrote
// it), a speed from 0.25 to 2 (missing: 1, from before speeds were kept).
bool readGame(const nlohmann::json& entry, GameResult& out) {
    if (!entry.is_object()) {
        return false;
    }
    const auto seconds = entry.find("seconds");
    const auto score = entry.find("score");
    if (seconds == entry.end() || score == entry.end() || !seconds->is_number() ||
        !score->is_number_integer()) {
        return false;
    }
    const double secondsValue = seconds->get<double>();
    if (!(secondsValue >= 0.0 && secondsValue <= kMaxGameSeconds)) {
        return false;  // also infinite or not a number
    }
    const bool scoreInRange =
        score->is_number_unsigned()
            ? score->get<unsigned long long>() <= static_cast<unsigned long long>(kMaxGameScore)
            : score->get<long long>() >= 0 && score->get<long long>() <= kMaxGameScore;
    if (!scoreInRange) {
        return false;
    }
    GameResult result;
    result.seconds = roundedMs(secondsValue);
    result.score = static_cast<int>(score->get<long long>());
    const auto date = entry.find("date");
    if (date != entry.end()) {
        if (!date->is_string()) {
            return false;
        }
        result.date = date->get<std::string>();
        if (!result.date.empty() && !isDate(result.date)) {
            return false;
        }
    }
    const auto speed = entry.find("speed");
    if (speed != entry.end()) {
        if (!speed->is_number()) {
            return false;
        }
        const double value = speed->get<double>();
        if (!(value >= GameTime::kMinSpeed && value <= GameTime::kMaxSpeed)) {
            return false;
        }
        result.speed = roundedSpeed(value);
    }
    out = result;
    return true;
}

// A list of such entries; false when the text is anything else.
bool parseResults(const std::string& text, std::vector<GameResult>& out) {
    const nlohmann::json list = nlohmann::json::parse(text, nullptr, false);
    if (list.is_discarded() || !list.is_array()) {
        return false;
    }
    out.clear();
    out.reserve(list.size());
    for (const nlohmann::json& entry : list) {
        GameResult result;
        if (!readGame(entry, result)) {
            out.clear();
            return false;
        }
        out.push_back(std::move(result));
    }
    return true;
}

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

bool ranksAbove(const GameResult& a, const GameResult& b) {
    if (a.score != b.score) {
        return a.score > b.score;
    }
    return a.seconds > b.seconds;
}

bool sameSpeed(double a, double b) {
    return speedKey(a) == speedKey(b);
}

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

std::string scoresText(const std::vector<GameResult>& games) {
    nlohmann::json list = nlohmann::json::array();
    for (const GameResult& game : games) {
        nlohmann::json entry = {{"seconds", roundedMs(game.seconds)},
                                {"score", game.score},
                                {"speed", roundedSpeed(game.speed)}};
        if (!game.date.empty()) {
            entry["date"] = game.date;
        }
        list.push_back(std::move(entry));
    }
    return list.dump(1) + "\n";
}

std::vector<GameResult> trimmedGames(const std::vector<GameResult>& games) {
    if (games.empty()) {
        return games;
    }
    std::vector<std::size_t> order(games.size());
    for (std::size_t i = 0; i < order.size(); ++i) {
        order[i] = i;
    }
    // By speed, then best first; equal games in the order played, so the
    // earlier of two equal ones is kept, as best() lists it first.
    std::stable_sort(order.begin(), order.end(), [&games](std::size_t a, std::size_t b) {
        const long speedA = speedKey(games[a].speed);
        const long speedB = speedKey(games[b].speed);
        if (speedA != speedB) {
            return speedA < speedB;
        }
        return ranksAbove(games[a], games[b]);
    });
    std::vector<bool> kept(games.size(), false);
    kept.back() = true;
    std::size_t rank = 0;
    for (std::size_t i = 0; i < order.size(); ++i) {
        const bool newSpeed =
            i == 0 || speedKey(games[order[i]].speed) != speedKey(games[order[i - 1]].speed);
        rank = newSpeed ? 0 : rank + 1;
        if (rank < kBestGamesKept) {
            kept[order[i]] = true;
        }
    }
    std::vector<GameResult> trimmed;
    for (std::size_t i = 0; i < games.size(); ++i) {
        if (kept[i]) {
            trimmed.push_back(games[i]);
        }
    }
    return trimmed;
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
    if (parseResults(text, games)) {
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
