// The six game markers in the marker file format: the table marker (102,
// 0.08 m) and five cards of 0.05 m, each with its name.
#pragma once

namespace quorvex::testing {

extern const char kGameMarkerConfig[];

}  // namespace quorvex::testing
