// The codes of the square markers as the tracker reads them: a card it is
// told of (code and size), a code turned by quarter turns, and the cards
// whose codes come so close that a glare or a shadow makes one read as the
// other. A marker list's file format, and which cards a game uses, are not
// the tracker's.
#pragma once

#include <vector>

namespace quorvex {

// One card of a marker list.
struct MarkerFileEntry {
    int code = 0;       // 1..0xffff, as the list writes it
    float size = 0.0f;  // edge of the black square (metres)
    int line = 0;       // 1-based line of the file it came from (0: not from a file)
};

// The code turned by n quarter turns (n mod 4; a negative n turns nothing);
// each turn moves inner cell (r, c) to (c, 3 - r) and keeps bits 0..15.
int rotateCode(int code, int n);

// Two listed cards whose codes differ in fewer than kLookAlikeCells code
// cells, one of them turned the way that comes closest: a glare or a shadow
// over those cells makes one read as the other. The game's own table and
// bumper 2 cards differ in two.
constexpr int kLookAlikeCells = 3;
struct LookAlikeCards {
    int first = 0;   // the code listed first
    int second = 0;  // the code listed later
    int cells = 0;   // the cells they differ in
};
std::vector<LookAlikeCards> findLookAlikes(const std::vector<MarkerFileEntry>& entries);

}  // namespace quorvex
