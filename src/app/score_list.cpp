/*
 * Reads the saved list's text into games, writes it back and picks which games stay. parseScores
 * refuses the whole text at the first bad entry, while withinBounds brings a single result into
 * range instead. Speeds are compared through speedKey, so sameSpeed and the groups in trimmedGames
 * agree. The order of the list carries meaning: its last game counts as the most recent.
 */
#include "app/score_list.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <nlohmann/json.hpp>

#include "app/game_time.h"

namespace quorvex {

namespace {

// Whole hundredths can be compared with == and sorted: 0.7 and 0.701 both give 70. lround has no
// defined result for infinity or NaN, so withinBounds tests for those before it rounds.
long speedKey(double speed) {
    return std::lround(speed * kSpeedSteps);
}

// Whole milliseconds: 9.5 s stays 9.5 in the file, not 9.499999999999979.
double roundedMs(double seconds) {
    return std::round(seconds * 1000.0) / 1000.0;
}

// Both bounds are inclusive. The text must hold from + count characters, which isDate ensures by
// testing the length first.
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
    // The library holds a non-negative whole number from the text as unsigned. Read as long long,
    // 18446744073709551615 would become -1, so each kind is compared in its own type before the
    // cast to int.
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
        // Tested before rounding: 2.004 is refused although it would round to 2.
        if (!(value >= GameTime::kMinSpeed && value <= GameTime::kMaxSpeed)) {
            return false;
        }
        result.speed = roundedSpeed(value);
    }
    out = result;
    return true;
}

}  // namespace

double roundedSpeed(double speed) {
    return static_cast<double>(speedKey(speed)) / kSpeedSteps;
}

GameResult withinBounds(const GameResult& given) {
    GameResult result = given;
    // clamp would let NaN through, so finiteness is tested first. Infinity becomes 0 too, not a
    // full day; 90000 s becomes 86400.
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

bool parseScores(const std::string& text, std::vector<GameResult>& out) {
    // With false as the third argument, malformed text gives a discarded value instead of an
    // exception. In that case out keeps what it held, whereas a bad entry further on empties it.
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

// Equal games give false both ways round, the strict order that stable_sort requires.
bool ranksAbove(const GameResult& a, const GameResult& b) {
    if (a.score != b.score) {
        return a.score > b.score;
    }
    return a.seconds > b.seconds;
}

bool sameSpeed(double a, double b) {
    return speedKey(a) == speedKey(b);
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

// Sorts indices, not games, so that the survivors can be copied in their saved order. Seven games
// at one speed scoring 9, 8, 7, 6, 5, 4, 3 lose only the 4: five rank high enough, and the 3 is
// the last game.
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
    // back() needs at least one game, hence the early return above. A last game that also ranks is
    // marked twice but copied once.
    kept.back() = true;
    std::size_t rank = 0;
    for (std::size_t i = 0; i < order.size(); ++i) {
        const bool newSpeed =
            i == 0 || speedKey(games[order[i]].speed) != speedKey(games[order[i - 1]].speed);
        // After the sort each speed is one unbroken run, so the rank can restart at 0 where the
        // speed changes.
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

}  // namespace quorvex
