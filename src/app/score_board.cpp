#include "app/score_board.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <ostream>
#include <sstream>
#include <system_error>

#include "folders/user_folders.h"

namespace quorvex {

namespace fs = std::filesystem;

namespace {

// How many damaged files may lie beside the list before the next one is
// not moved aside (and the list not written) any more.
constexpr int kMaxDamagedCopies = 100;

// A list of objects with a finite, non-negative "seconds" and a
// non-negative whole "score"; false when the text is anything else.
bool parseResults(const std::string& text, std::vector<GameResult>& out) {
    const nlohmann::json list = nlohmann::json::parse(text, nullptr, false);
    if (list.is_discarded() || !list.is_array()) {
        return false;
    }
    for (const nlohmann::json& entry : list) {
        if (!entry.is_object() || !entry.contains("seconds") || !entry.contains("score")) {
            return false;
        }
        const nlohmann::json& seconds = entry["seconds"];
        const nlohmann::json& score = entry["score"];
        if (!seconds.is_number() || !score.is_number_integer()) {
            return false;
        }
        GameResult result;
        result.seconds = seconds.get<double>();
        const long long hits = score.get<long long>();
        if (!std::isfinite(result.seconds) || result.seconds < 0.0 || hits < 0 ||
            hits > 1000000000LL) {
            return false;
        }
        result.score = static_cast<int>(hits);
        if (entry.contains("date") && entry["date"].is_string()) {
            result.date = entry["date"].get<std::string>();
        }
        out.push_back(result);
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

}  // namespace

bool ranksAbove(const GameResult& a, const GameResult& b) {
    if (a.score != b.score) {
        return a.score > b.score;
    }
    return a.seconds > b.seconds;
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

ScoreBoard::ScoreBoard(std::string file, std::ostream& warningStream)
    : path(std::move(file)), warnings(warningStream) {}

void ScoreBoard::load() {
    results.clear();
    if (path.empty()) {
        return;
    }
    std::error_code error;
    const fs::file_status status = fs::status(path, error);
    if (!fs::exists(status)) {
        return;
    }
    // A named pipe would keep the game waiting for a writer, a device be read
    // without end: neither is read. (A folder reads as nothing and is moved
    // aside below like any other list that is not one.)
    if (!fs::is_regular_file(status) && !fs::is_directory(status)) {
        warnings << "Warning: could not read the best games in " << path
                 << " (not a regular file); it is left as it is and this run's games are not "
                    "saved."
                 << std::endl;
        writable = false;
        return;
    }
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    if (in) {
        text << in.rdbuf();
    }
    if (!in || in.bad()) {
        warnings << "Warning: could not read the best games in " << path << " ("
                 << std::strerror(errno)
                 << "); it is left as it is and this run's games are not saved." << std::endl;
        writable = false;
        return;
    }
    if (parseResults(text.str(), results)) {
        return;
    }
    results.clear();
    const std::string aside = damagedName(path);
    if (!aside.empty()) {
        fs::rename(path, aside, error);
    }
    if (aside.empty() || error) {
        warnings << "Warning: " << path
                 << " does not hold a list of games and could not be moved aside"
                 << (error ? " (" + error.message() + ")" : std::string())
                 << "; it is left as it is and this run's games are not saved." << std::endl;
        writable = false;
        return;
    }
    warnings << "Warning: " << path << " does not hold a list of games; kept it as " << aside
             << " and began a new list." << std::endl;
}

bool ScoreBoard::add(const GameResult& result) {
    bool record = true;
    for (const GameResult& earlier : results) {
        if (!ranksAbove(result, earlier)) {
            record = false;
            break;
        }
    }
    results.push_back(result);
    save();
    return record;
}

std::vector<GameResult> ScoreBoard::best(std::size_t count) const {
    std::vector<GameResult> sorted = results;
    std::stable_sort(sorted.begin(), sorted.end(), ranksAbove);
    if (sorted.size() > count) {
        sorted.resize(count);
    }
    return sorted;
}

bool ScoreBoard::save() {
    if (path.empty() || !writable) {
        return false;
    }
    nlohmann::json list = nlohmann::json::array();
    for (const GameResult& result : results) {
        list.push_back(
            {{"seconds", result.seconds}, {"score", result.score}, {"date", result.date}});
    }
    const std::string text = list.dump(1) + "\n";
    // Written beside the list and renamed over it: the old list stays whole
    // until the new one is on the disk.
    const std::string temporary = path + ".tmp";
    std::error_code error;
    fs::create_directories(fs::path(path).parent_path(), error);
    std::string reason;
    if (error) {
        reason = error.message();
    } else if (std::FILE* out = std::fopen(temporary.c_str(), "wb")) {
        const bool written = std::fwrite(text.data(), 1, text.size(), out) == text.size() &&
                             std::fflush(out) == 0 && ::fsync(::fileno(out)) == 0;
        const int writeError = errno;
        if (std::fclose(out) != 0 || !written) {
            reason = std::strerror(written ? errno : writeError);
        } else if (std::rename(temporary.c_str(), path.c_str()) != 0) {
            reason = std::strerror(errno);
        }
        if (!reason.empty()) {
            std::remove(temporary.c_str());
        }
    } else {
        reason = std::strerror(errno);
    }
    if (reason.empty()) {
        return true;
    }
    if (!saveWarned) {
        warnings << "Warning: could not save the best games to " << path << " (" << reason
                 << "); this run's games are kept until the game ends." << std::endl;
        saveWarned = true;
    }
    return false;
}

}  // namespace quorvex
