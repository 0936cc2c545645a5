// The best games' list as scores.json holds it: a JSON list of objects
// {"seconds": survived, "score": bumper hits, "date": "YYYY-MM-DD HH:MM",
// "speed": --speed}, in the order the games were saved. What a game can
// make, how games rank, and which of them a saved list keeps; the file
// itself is the ScoreBoard's (score_board.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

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
// A --speed to the hundredth, as the list keeps it.
double roundedSpeed(double speed);

// A result as a game can make it: the values brought within their bounds,
// the seconds to the millisecond, the speed to the hundredth; a date not of
// currentDate's form is unknown (empty).
GameResult withinBounds(const GameResult& given);

// The games of a list's text; false when it is not a list, or one of its
// games holds a value no game makes: seconds outside 0 to a day, a score
// that is not whole or outside 0 to kMaxGameScore, a date that is neither
// of currentDate's form nor empty, a speed outside 0.25 to 2 (none: 1, from
// before speeds were kept).
bool parseScores(const std::string& text, std::vector<GameResult>& out);

// The list's text as it is written: the games in order, each's seconds
// rounded to the millisecond, its speed to the hundredth; no date when unknown.
std::string scoresText(const std::vector<GameResult>& games);

// The games a save keeps (their order kept): the best kBestGamesKept of each
// speed, and the last game.
std::vector<GameResult> trimmedGames(const std::vector<GameResult>& games);

}  // namespace quorvex
