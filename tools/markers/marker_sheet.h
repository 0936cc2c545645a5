// The printable marker sheet: cards laid out in columns on A4 or Letter pages.
#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "cards/marker_list.h"

namespace quorvex::markers {

// A card as the marker file lists it (code, size in metres, line).
using MarkerEntry = MarkerFileEntry;

struct Paper {
    std::string name;  // as shown on the sheet
    double widthMm = 0.0;
    double heightMm = 0.0;
};

// "a4" or "letter" (lower case); nothing for any other name.
std::optional<Paper> paperByName(const std::string& name);

// Where a card lands, in millimetres from the page's top-left corner.
struct CardPlacement {
    int page = 0;
    double x = 0.0;
    double y = 0.0;
};

// A card: the black square (6 cells), one white cell of quiet zone around it,
// a label band below it; the cut line is the card's outline.
double cellMm(const MarkerEntry& marker);
double cardWidthMm(const MarkerEntry& marker);
double cardHeightMm(const MarkerEntry& marker);
constexpr double kPageMarginMm = 10.0;
constexpr double kLabelBandMm = 6.0;

// Places the cards in config order, top to bottom in columns, left to right,
// starting a new page when a column no longer fits; the last entry of the
// result is the note with the print instructions, the scale bar and, when
// the list holds the game's six cards, the layout drawing. Throws
// std::runtime_error when a card is larger than the printable area, naming its
// line and its size in millimetres.
std::vector<CardPlacement> layoutSheet(const std::vector<MarkerEntry>& markers, const Paper& paper);

// Writes the sheet as a PDF at exact physical size. A file at `path` (or the
// one a link there leads to) is replaced whole, never cut off: until the new
// sheet is complete the old one stays; a device or a pipe is written into.
// Throws std::runtime_error with the reason when the sheet cannot be written
// completely.
void writeMarkerSheet(const std::vector<MarkerEntry>& markers, const Paper& paper,
                      const std::string& path);

}  // namespace quorvex::markers
