// The best games, kept between runs in scores.json: a JSON list of objects
// {"seconds": survived, "score": bumper hits, "date": "YYYY-MM-DD HH:MM",
// "speed": --speed}, in the order the games were saved.
//
// Several games may run at once on one data folder. Each save takes the
// list's lock (scores.json.lock), reads the file again, and writes what it
// holds plus this run's games not yet in it, so a game saved by another
// running program is never written over. The file is replaced whole (a new
// temporary file renamed over it, folders/file_replace.h), so a crash never
// leaves half a list; a file that does not read as such a list, or is too
// large to be one this program wrote, is moved aside with a warning and a new
// list begun. Anything but a regular file in the list's place (a folder, a
// named pipe, a device) is left alone: it is neither read nor replaced, and
// this run's games are not saved. A file that cannot be written is a
// warning: the game goes on, keeps this run's results in memory, and the
// menu says why (lastSaveError).
#pragma once

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

#include "folders/file_replace.h"

namespace quorvex {

struct GameResult {
    double seconds = 0.0;  // survived, real seconds while the game ran
    int score = 0;         // bumper hits
    std::string date;      // local time the game ended, "YYYY-MM-DD HH:MM"; empty: unknown
    double speed = 1.0;    // the --speed it was played at
};

// A game lasts three balls and runs only while the table card is in view;
// nobody keeps it going for a day. A list with a longer game was not written
// by this program; a longer game is kept as a day.
constexpr double kMaxGameSeconds = 24.0 * 60.0 * 60.0;
// At most three bumpers hit in each physics step: 60 steps a real second at
// the top speed (0.6 s of game time in 0.01 s steps), for a day, is under
// 16 million. A larger score is not one a game made.
constexpr int kMaxGameScore = 100000000;
// Speeds are kept to the hundredth (steps of a unit of speed): two games
// are played at the same speed when their speeds agree to it.
constexpr int kSpeedSteps = 100;
// The games kept of each speed when the list is saved: the menu shows the
// best five of the game's speed, and a record must beat the best of them; a
// game ranked below five others of its speed can never be shown or decide a
// record again, since later games only add to those above it. The most
// recent game is kept too, whatever its rank: the menu shows it as the last
// game after a restart.
constexpr std::size_t kBestGamesKept = 5;
// The largest list the trim leaves: five games of each speed from 0.25 to 2
// in hundredths (176 speeds), plus the most recent, each written in about
// 100 bytes at most, is under 90 KB. A file over this size is not one this program
// wrote, and it is not read into memory (a player's 100 MB file took seconds
// and a gigabyte to read).
constexpr std::uintmax_t kMaxScoresFileBytes = 128 * 1024;

// True when a ranks above b: more hits, then longer survived. Two games
// equal in both rank together.
bool ranksAbove(const GameResult& a, const GameResult& b);

// Whether two --speed values are the same to the hundredth.
bool sameSpeed(double a, double b);

// The data folder's scores.json (folders/user_folders.h):
// $XDG_DATA_HOME/quorvex/scores.json, else ~/.local/share/quorvex/scores.json;
// empty when there is no data folder.
std::string defaultScoresPath();

// The local time now as GameResult::date writes it.
std::string currentDate();

// The list's text as it is written: the games in order, each's seconds
// rounded to the millisecond, its speed to the hundredth; no date when unknown.
std::string scoresText(const std::vector<GameResult>& games);

// The games a save keeps (their order kept): the best kBestGamesKept of each
// speed, and the last game.
std::vector<GameResult> trimmedGames(const std::vector<GameResult>& games);

class ScoreBoard {
  public:
    // An empty path keeps the results in memory only. Problems go to
    // `warnings` (the game's standard error), each once.
    ScoreBoard(std::string path, std::ostream& warnings);

    // The system calls the saves make (tests make a step fail, or record
    // the order of the steps).
    void setFileCalls(FileCalls calls) { fileCalls = std::move(calls); }

    // Reads the file: a missing one is an empty list; a damaged or too large
    // one is moved aside (scores.json.damaged, .damaged-2, ...) and the list
    // starts empty; one that cannot be read, and anything but a regular file,
    // is left alone and never written over.
    void load();
    // Adds a finished game (its values brought within what a game makes)
    // and saves the list merged with the file's games as they are now; true
    // when no game of the same speed ranks at or above it (a first game at a
    // speed is a record).
    bool add(const GameResult& result);
    // The best `count` games played at `speed`, best first.
    std::vector<GameResult> best(std::size_t count, double speed) const;
    // The game that ended last: this run's last one, else the last in the
    // file; nullptr when there is none.
    const GameResult* lastGame() const;
    // The games known: the file's when last read or written, and this run's
    // not yet saved.
    std::size_t size() const { return saved.size() + unsaved.size(); }
    const std::string& getPath() const { return path; }
    // Why this run's games are not being saved (a few words, for the menu):
    // the last save's failure, or a file found in the list's place that must
    // be left alone; empty when the last save worked, and before any game
    // while nothing is wrong.
    const std::string& lastSaveError() const { return saveError; }

  private:
    enum class Found { Missing, List, SetAside, LeftAlone };
    // The file's list into `games`; a damaged one is moved aside (an empty
    // list), anything that must be left alone is named once and ends the saves.
    Found readFile(std::vector<GameResult>& games);
    Found setAside(const std::string& what);
    // No more saves in this run, for `reason`.
    void leaveAlone(const std::string& reason);
    // Takes the lock and reads the file again into `saved`; false with
    // `reason` when this run's games cannot be saved.
    bool readAgain(FileLock& lock, std::string& reason);
    // Writes `saved` and `unsaved`, trimmed; they are then `saved`.
    bool write(std::string& reason);

    std::string path;
    std::ostream& warnings;
    FileCalls fileCalls = FileCalls::system();
    std::vector<GameResult> saved;    // the file's list, as last read or written
    std::vector<GameResult> unsaved;  // this run's games not yet in the file
    bool writable = true;             // false once the file must not be replaced
    std::string leftAloneReason;      // why it must not
    bool saveWarned = false;
    std::string saveError;
};

}  // namespace quorvex
