// The marker list of a marker.cfg file, read for printing.
#pragma once

#include <istream>
#include <stdexcept>
#include <string>
#include <vector>

namespace quorvex::markers {

struct MarkerEntry {
    int code = 0;       // the 16 inner cells, bit 15 top-left as printed
    float size = 0.0f;  // edge of the black square, metres
};

// A line that cannot be printed; the message names the line.
class MarkerListError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// Reads marker.cfg lines the way the game reads them: a hexadecimal code, the
// first '#', the size, and an optional ';' after which the line is ignored.
// Both fields go through one stream, so text left after a number is read
// before the next field, exactly as in the game. Every line must carry both
// fields (a blank line is an error). On top of the game's rules the sheet
// needs a code that fits in 16 cells and a positive, finite size.
std::vector<MarkerEntry> parseMarkerList(std::istream& in);

// The card's name: the game's role for its six codes, "marker <code>" else.
std::string markerName(int code);

}  // namespace quorvex::markers
