#include <GL/freeglut.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "game_fixture.h"

namespace quorvex::testing {

int runGameTests(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // The games played here keep their results in a folder of this run, never
    // in the tester's own list; it starts empty, so the menu lists only them.
    const std::filesystem::path dataHome = std::filesystem::temp_directory_path() /
                                           ("quorvex_game_tests_" + std::to_string(::getpid()));
    std::filesystem::remove_all(dataHome);
    ::setenv("XDG_DATA_HOME", dataHome.c_str(), 1);
    if (::testing::GTEST_FLAG(list_tests)) {
        return RUN_ALL_TESTS();  // listing needs no display
    }
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_AUDIO) < 0 && SDL_Init(SDL_INIT_VIDEO) < 0) {
        std::fprintf(stderr, "SDL: %s\n", SDL_GetError());
        return 1;
    }
    int glutArgc = 1;
    glutInit(&glutArgc, argv);
    const int status = RUN_ALL_TESTS();
    SDL_Quit();
    std::filesystem::remove_all(dataHome);
    return status;
}

}  // namespace quorvex::testing

int main(int argc, char** argv) {
    return quorvex::testing::runGameTests(argc, argv);
}
