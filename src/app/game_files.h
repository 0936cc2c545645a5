// Where the game finds its marker list and its pictures and sounds.
//
// The designed places come first, so the game started in data/ of a source
// tree behaves as it always has: marker.cfg from the working folder, media
// from ../data/. An installed game finds them elsewhere: the player's own
// marker list in $XDG_CONFIG_HOME/quorvex/ (~/.config/quorvex/), and the media
// in the data folder installed beside the program's folder (PREFIX/games/
// or bin/; PREFIX/share/quorvex/, found from the program's own place, so a moved
// prefix still works). --data and --markers name them outright.
#pragma once

#include <iosfwd>
#include <string>

#include "app/options.h"
#include "folders/user_folders.h"

namespace quorvex {

struct GameFiles {
    std::string markerFile;   // the marker list to read
    std::string mediaFolder;  // holds images/ and sound/; ends in '/'
};

// Finds both, searching the program's and the player's folders `places`
// (UserFolders::ofThisProcess(); tests give their own). When no marker list is found anywhere, the
// default one of the media folder is copied into the player's config folder, which `notes` is told
// once; an installed game (media from installedDataFolder) tells `notes` once where the printable
// card sheets are (a stamp file in the config folder remembers it); a copy that fails is a warning
// and the default is read where it lies. Throws std::runtime_error, naming every place tried, when
// no folder holds the media or no marker list exists.
GameFiles findGameFiles(const Options& options, const UserFolders& places, std::ostream& notes,
                        std::ostream& warnings);

}  // namespace quorvex
