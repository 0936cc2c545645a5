// Which marker list quorvex-track, quorvex-calibrate and quorvex-markers
// read, in the game's order, so that an installed tool run from any folder
// finds the player's cards: --markers FILE; else marker.cfg in the working folder; else
// data/marker.cfg below it (a source tree's top folder, the tools' old
// default); else the player's $XDG_CONFIG_HOME/quorvex/marker.cfg
// (~/.config/quorvex/); else the default installed beside the program
// (PREFIX/share/quorvex/marker.cfg).
#pragma once

#include <iosfwd>
#include <string>

#include "folders/user_folders.h"

namespace quorvex::tools {

// The list to read, searching the program's and the player's folders
// `places` (UserFolders::ofThisProcess(); tests give their own). `given`
// (--markers) is taken as it is, even when missing (its reader names it). A
// list found outside the working folder is named on `notes` ("TOOL: marker
// list PATH"). Throws std::runtime_error naming every place tried when none
// holds a list.
std::string findMarkerList(const char* tool, const std::string& given, const UserFolders& places,
                           std::ostream& notes);

}  // namespace quorvex::tools
