// The whole table as the Scene loads its pictures,
// from pictures this test writes into a folder laid out as the program
// expects ("../data/images/" seen from the working directory).
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/scene.h"
#include "app/table_view.h"
#include "bmp_writer.h"
#include "gl_window.h"
#include "physics/ball.h"
#include "physics/bumper.h"
#include "physics/flipper.h"
#include "physics/physics_world.h"
#include "physics/side_box.h"
#include "physics/table.h"
#include "render/overlay_picture.h"
#include "render/piece_looks.h"

namespace quorvex {
namespace {

namespace fs = std::filesystem;
using testing::GlWindow;

// The first five stems are expected in the loading messages. The last two are written as well but
// appear in no expected message, so loading them must print nothing or the exact comparison of the
// output fails.
const char* const kPictures[] = {"gui_bg2", "windows",  "panel",   "bumper",
                                 "ball",    "goodluck", "gameover"};

struct BuildCase {
    const char* name;
    const char* missing;  // picture left out, or null
};

class BuildTableTest : public ::testing::TestWithParam<BuildCase> {
  protected:
    void SetUp() override {
        ASSERT_TRUE(GlWindow::ensureShared());
        // The process id keeps parallel test processes apart. Cases run in one process share this
        // name, so TearDown has to delete the folder, or a picture from an earlier case would
        // stand in for the missing one.
        root = fs::temp_directory_path() / ("quorvex_table_" + std::to_string(::getpid()));
        fs::create_directories(root / "data" / "images");
        for (const char* name : kPictures) {
            // The null check comes first because comparing a std::string with a null pointer is
            // undefined.
            if (GetParam().missing && std::string(name) == GetParam().missing) {
                continue;
            }
            testing::writePlainBmp(
                (root / "data" / "images" / (std::string(name) + ".bmp")).string(), 8, 8,
                {120, 60, 30});
        }
        previous = fs::current_path();
        // From root/data, "../data/images/" climbs to root and comes back down into the folder
        // just filled.
        fs::current_path(root / "data");
    }
    void TearDown() override {
        // Step out before deleting, so the process is not left in a removed directory.
        fs::current_path(previous);
        fs::remove_all(root);
    }
    fs::path root, previous;
};

TEST_P(BuildTableTest, PiecesInLayoutOrderWithTheirLoadingMessages) {
    PhysicsWorld world;
    Table table(&world);
    Scene scene(640, 480, CameraModel(), &table);
    ::testing::internal::CaptureStdout();
    scene.loadPictures("../data/");
    // Ending the capture before the first assertion restores stdout even if an ASSERT returns
    // early.
    const std::string out = ::testing::internal::GetCapturedStdout();

    // One message per picture, in the order of the layout, one line: the
    // menu's picture, then the pieces' looks.
    ASSERT_NE(scene.menu().getPicture(), nullptr);
    ASSERT_NE(scene.getTableView(), nullptr);
    const TableView& view = *scene.getTableView();
    struct Loaded {
        const char* file;
        unsigned textureId;
    };
    // One row per loaded texture, in message order. A picture used by several pieces is repeated,
    // so without "panel" both flipper rows expect id 0.
    const Loaded loaded[] = {
        {"gui_bg2", scene.menu().getPicture()->getId()},
        {"windows", view.getFrameLook().getTextureId()},
        {"panel", view.getLeftFlipperLook().getTextureId()},
        {"panel", view.getRightFlipperLook().getTextureId()},
        {"bumper", view.getBumperLook(0).getTextureId()},
        {"bumper", view.getBumperLook(1).getTextureId()},
        {"bumper", view.getBumperLook(2).getTextureId()},
        {"ball", view.getBallLook().getTextureId()},
    };
    std::string expected;
    for (const Loaded& l : loaded) {
        const bool isMissing = GetParam().missing && std::string(l.file) == GetParam().missing;
        EXPECT_EQ(l.textureId == 0, isMissing) << l.file;
        // No newline is added, so the eight messages must run together. A missing picture still
        // has its message: "Loading ../data/images/ball.bmp to textureID 0".
        expected += "Loading ../data/images/" + std::string(l.file) + ".bmp to textureID " +
                    std::to_string(l.textureId);
    }
    EXPECT_EQ(out, expected);

    // Each piece has a texture of its own, and the drawn models their lists.
    for (int i = 0; i < 8; ++i) {
        for (int j = i + 1; j < 8; ++j) {
            // Pieces without a picture share id 0, as both flippers do in no_panel, so they are
            // left out. A zero at j needs no check, since it differs from a nonzero id at i.
            if (loaded[i].textureId != 0) {
                EXPECT_NE(loaded[i].textureId, loaded[j].textureId);
            }
        }
    }
    // These hold in every case, so a piece whose picture is missing still needs its display list.
    EXPECT_EQ(glIsList(view.getLeftFlipperLook().getDisplayList()), GL_TRUE);
    EXPECT_EQ(glIsList(view.getBumperLook(2).getDisplayList()), GL_TRUE);
    EXPECT_EQ(glIsList(view.getBallLook().getDisplayList()), GL_TRUE);
    // The right paddle is the left one turned round to point inwards.
    EXPECT_EQ(view.getLeftFlipperLook().getTurnDegrees(), 0.0f);
    EXPECT_EQ(view.getRightFlipperLook().getTurnDegrees(), 180.0f);

    ASSERT_NE(scene.overlays().getGoodLuck(), nullptr);
    ASSERT_NE(scene.overlays().getGameOver(), nullptr);
    // After loading and before any game, the good luck picture is opaque and the game over picture
    // fully transparent.
    EXPECT_EQ(scene.overlays().getGoodLuck()->getAlpha(), 1.0f);
    EXPECT_EQ(scene.overlays().getGameOver()->getAlpha(), 0.0f);
}

INSTANTIATE_TEST_SUITE_P(Pictures, BuildTableTest,
                         ::testing::Values(BuildCase{"all_present", nullptr},
                                           BuildCase{"no_ball", "ball"},
                                           BuildCase{"no_panel", "panel"}),
                         [](const ::testing::TestParamInfo<BuildCase>& info) {
                             // This becomes the test name's suffix, which GoogleTest limits to
                             // unique names of letters, digits and underscores.
                             return std::string(info.param.name);
                         });

}  // namespace
}  // namespace quorvex
