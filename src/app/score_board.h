// The best games, kept between runs in scores.json: a JSON list of objects
// {"seconds": survived, "score": bumper hits, "date": "YYYY-MM-DD HH:MM"}.
// The file is replaced whole (a temporary file renamed over it), so a crash
// never leaves half a list; a file that does not read as such a list is moved
// aside with a warning and a new list begun. A file that cannot be written
// is a warning: the game goes on and keeps this run's results in memory.
#pragma once

#include <cstddef>
#include <iosfwd>
#include <string>
#include <vector>

namespace quorvex {

struct GameResult {
    double seconds = 0.0;  // survived
    int score = 0;         // bumper hits
    std::string date;      // local time the game ended, "YYYY-MM-DD HH:MM"
};

// True when a ranks above b: more hits, then longer survived.
bool ranksAbove(const GameResult& a, const GameResult& b);

// The data folder's scores.json (folders/user_folders.h):
// $XDG_DATA_HOME/quorvex/scores.json, else ~/.local/share/quorvex/scores.json;
// empty when there is no data folder.
std::string defaultScoresPath();

// The local time now as GameResult::date writes it.
std::string currentDate();

class ScoreBoard {
  public:
    // An empty path keeps the results in memory only. Problems go to
    // `warnings` (the game's standard error), each once.
    ScoreBoard(std::string path, std::ostream& warnings);

    // Reads the file: a missing one is an empty list; a damaged one is moved
    // aside (scores.json.damaged, .damaged-2, ...) and the list starts empty;
    // an unreadable one is left alone and never written over.
    void load();
    // Adds a finished game and saves the list; true when no earlier game
    // ranks at or above it (a first game is a record).
    bool add(const GameResult& result);
    // The best `count` games, best first.
    std::vector<GameResult> best(std::size_t count) const;
    std::size_t size() const { return results.size(); }
    const std::string& getPath() const { return path; }

  private:
    bool save();

    std::string path;
    std::ostream& warnings;
    std::vector<GameResult> results;  // in the order played
    bool writable = true;             // false once the file must not be replaced
    bool saveWarned = false;
};

}  // namespace quorvex
