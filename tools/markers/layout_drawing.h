// The drawing of how to lay the game's cards out: the table card, the table's
// outline as it stands on it, the three bumper cards on the table's far half
// and the two button cards in front, to scale, seen from above with the
// player at the bottom. It goes on the marker sheet beside the note and, as
// a picture, into the README.
#pragma once

#include <cairo.h>

#include <string>
#include <vector>

#include "marker_sheet.h"

namespace quorvex::markers {

// True when `markers` lists all six of the game's cards: only then is there
// a layout to draw.
bool listsEveryGameCard(const std::vector<MarkerEntry>& markers);

// What the drawing covers, in millimetres on the desk, with the table card's
// centre at (0, 0), x to the player's right and y toward the player (down
// the drawing).
struct DeskArea {
    double left = 0.0, top = 0.0, right = 0.0, bottom = 0.0;
    double width() const { return right - left; }
    double height() const { return bottom - top; }
};
DeskArea layoutArea(const std::vector<MarkerEntry>& markers);

// Draws the layout at 1:`scale` into `cr` (user units millimetres on paper)
// with the area's top-left corner at (x, y).
void drawLayout(cairo_t* cr, const std::vector<MarkerEntry>& markers, double scale, double x,
                double y);

// Writes the drawing as a PNG picture, `pixelsPerDeskCm` pixels for every
// centimetre on the desk, with a white margin. Throws std::runtime_error
// when the picture cannot be written.
void writeLayoutPicture(const std::vector<MarkerEntry>& markers, double pixelsPerDeskCm,
                        const std::string& path);

}  // namespace quorvex::markers
