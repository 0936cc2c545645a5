// The marker file "marker.cfg": one configured card per line,
//
//   HEXCODE # SIZE ; comment
//
// a hexadecimal code of the 16 inner cells (1 to ffff), the first '#', the
// edge length of the black square in metres (5 mm to 1 m), and an optional
// ';' after which the rest of the line is a comment. Blanks may surround
// both fields; nothing else may. Every line must carry a card, no code may be
// listed twice (nor a quarter turn of a listed code: the two cards could not
// be told apart), and the file must list at least one card.
//
// The list comes as the tracker takes it (MarkerFileEntry,
// tracking/marker_codes.h); where the game looks for the file is the app's.
#pragma once

#include <stdexcept>
#include <string>
#include <vector>

#include "tracking/marker_codes.h"

namespace quorvex {

// Edge lengths a card may have (metres).
constexpr float kMinMarkerSizeMetres = 0.005f;
constexpr float kMaxMarkerSizeMetres = 1.0f;
constexpr int kMaxMarkerCode = 0xffff;

// A marker file that cannot be read. The message starts with the designed
// words ("readMarkerConfig: Could not read marker size!") and adds, in
// parentheses, the file, the line and the reason.
class MarkerConfigError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// Reads the marker file at `fileName`. Throws MarkerConfigError when the file
// cannot be opened or read, or when any line breaks the format above.
std::vector<MarkerFileEntry> readMarkerConfig(const std::string& fileName);

// The same rules applied to the text of a file; `fileName` only names it in
// messages.
std::vector<MarkerFileEntry> parseMarkerConfig(const std::string& text,
                                               const std::string& fileName);

// The game's six cards (cards/game_cards.h) as the game's marker file lists
// them, one line each in the cards' order.
std::vector<MarkerFileEntry> gameCardEntries();

// The warning that names both cards of a pair that look alike
// (findLookAlikes), by the game's names where they are the game's cards;
// one line without a newline.
std::string lookAlikeWarning(const LookAlikeCards& pair);

}  // namespace quorvex
