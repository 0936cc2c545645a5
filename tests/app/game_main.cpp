#include <GL/freeglut.h>

#include "game_fixture.h"

namespace quorvex::testing {

int runGameTests(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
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
    return status;
}

}  // namespace quorvex::testing

int main(int argc, char** argv) {
    return quorvex::testing::runGameTests(argc, argv);
}
