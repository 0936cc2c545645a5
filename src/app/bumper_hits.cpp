/*
 * Counts contacts, not distinct bumpers: two bumper contacts and one wall contact in a step give
 * 2.
 */
#include "app/bumper_hits.h"

#include <algorithm>

namespace quorvex {

int bumperHitsIn(const std::vector<BallContact>& contacts) {
    return static_cast<int>(
        std::count_if(contacts.begin(), contacts.end(),
                      [](const BallContact& c) { return c.partner == PieceKind::Bumper; }));
}

}  // namespace quorvex
