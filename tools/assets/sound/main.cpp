// quorvex-sound: synthesises the game's sounds.
//
//   quorvex-sound OUTPUT_DIR
//
// writes OUTPUT_DIR/bumper.wav, OUTPUT_DIR/pad.wav and OUTPUT_DIR/bg.wav
// (44100 Hz, 16-bit, stereo). bg.wav becomes data/sound/bg.ogg through
// oggenc; tools/assets/regenerate does all of it:
//   tools/assets/regenerate
#include <iostream>

#include "sounds.h"

int main(int argc, char** argv) {
    using namespace quorvex::assets;
    if (argc != 2) {
        std::cerr << "usage: quorvex-sound OUTPUT_DIR\n";
        return 2;
    }
    const std::string dir = argv[1];
    try {
        writeWav(dir + "/bumper.wav", makeBumperHit(), -3.0);
        writeWav(dir + "/pad.wav", makeFlipperClack(), -3.0);
        // The music sits under the effects.
        writeWav(dir + "/bg.wav", makeMusicLoop(), -6.0);
    } catch (const std::exception& error) {
        std::cerr << "quorvex-sound: " << error.what() << "\n";
        return 1;
    }
    return 0;
}
