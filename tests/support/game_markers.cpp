#include "game_markers.h"

namespace quorvex::testing {

const char kGameMarkerConfig[] =
    "66#0.08; table\n"
    "9dd0#0.05; bumper 1\n"
    "6066#0.05; bumper 2\n"
    "3bb8#0.05; bumper 3\n"
    "b3ce#0.05; left button\n"
    "8dff#0.05; right button\n";

}  // namespace quorvex::testing
