#include "tracking/marker_codes.h"

#include <algorithm>

namespace quorvex {

int rotateCode(int code, int n) {
    const int turns = n % 4;  // keeps the sign of n: negative n turns nothing
    for (int t = 0; t < turns; ++t) {
        int turned = 0;
        // Inner cell (r, c) is bit 15 - 4r - c; a quarter turn moves it to (c, 3 - r).
        for (int r = 0; r < 4; ++r) {
            for (int c = 0; c < 4; ++c) {
                if ((code >> (15 - 4 * r - c)) & 1) {
                    turned |= 1 << (15 - 4 * c - (3 - r));
                }
            }
        }
        code = turned;
    }
    return code;
}

std::vector<LookAlikeCards> findLookAlikes(const std::vector<MarkerFileEntry>& entries) {
    std::vector<LookAlikeCards> pairs;
    for (size_t a = 0; a < entries.size(); ++a) {
        for (size_t b = a + 1; b < entries.size(); ++b) {
            int fewest = 16;
            for (int turn = 0; turn < 4; ++turn) {
                const int differ = entries[a].code ^ rotateCode(entries[b].code, turn);
                int cells = 0;
                for (int bits = differ & 0xffff; bits != 0; bits &= bits - 1) {
                    ++cells;
                }
                fewest = std::min(fewest, cells);
            }
            if (fewest < kLookAlikeCells) {
                pairs.push_back({entries[a].code, entries[b].code, fewest});
            }
        }
    }
    return pairs;
}

}  // namespace quorvex
