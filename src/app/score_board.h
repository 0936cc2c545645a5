// The best games, kept between runs in scores.json (the list's form, the
// ranking and the trim: score_list.h).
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
#include <iosfwd>
#include <string>
#include <vector>

#include "app/score_list.h"
#include "folders/file_replace.h"

namespace quorvex {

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
