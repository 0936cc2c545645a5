// GL tests of the scene: each test opens its own window; the bitmap-text
// library is set up once for the whole program.
#include <GL/freeglut.h>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    if (::testing::GTEST_FLAG(list_tests)) {
        return RUN_ALL_TESTS();  // listing needs no display
    }
    int glutArgc = 1;
    glutInit(&glutArgc, argv);
    return RUN_ALL_TESTS();
}
