// The whole table as Scene::buildTable builds it, from pictures this test
// writes into a folder laid out as the program expects ("../data/images/"
// seen from the working directory).
#include <gtest/gtest.h>
#include <ode/ode.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/scene.h"
#include "bmp_writer.h"
#include "gl_window.h"
#include "physics/ball.h"
#include "physics/bumper.h"
#include "physics/flipper.h"
#include "physics/physics_world.h"
#include "physics/side_box.h"
#include "physics/table_frame.h"
#include "render/texture.h"

namespace quorvex {
namespace {

namespace fs = std::filesystem;
using testing::GlWindow;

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
        root = fs::temp_directory_path() / ("quorvex_table_" + std::to_string(::getpid()));
        fs::create_directories(root / "data" / "images");
        for (const char* name : kPictures) {
            if (GetParam().missing && std::string(name) == GetParam().missing) {
                continue;
            }
            testing::writePlainBmp(
                (root / "data" / "images" / (std::string(name) + ".bmp")).string(), 8, 8,
                {120, 60, 30});
        }
        previous = fs::current_path();
        fs::current_path(root / "data");
    }
    void TearDown() override {
        fs::current_path(previous);
        fs::remove_all(root);
    }
    fs::path root, previous;
};

TEST_P(BuildTableTest, PiecesInLayoutOrderWithTheirLoadingMessages) {
    PhysicsWorld world;
    Scene scene(640, 480, nullptr, &world);
    ::testing::internal::CaptureStdout();
    scene.buildTable();
    const std::string out = ::testing::internal::GetCapturedStdout();

    // One message per textured piece, in the order of the layout, one line.
    // The menu's picture is a texture, the rest are pieces.
    ASSERT_NE(scene.getMenuBackground(), nullptr);
    struct Loaded {
        const char* file;
        const TableObject* piece;  // null for the menu's picture
        unsigned textureId;
    };
    auto piece = [](const char* file, const TableObject* p) {
        return Loaded{file, p, p != nullptr ? p->getTextureId() : 0u};
    };
    const Loaded loaded[] = {
        {"gui_bg2", nullptr, scene.getMenuBackground()->getTextureId()},
        piece("windows", scene.getTableFrame()),
        piece("panel", scene.getLeftFlipper()),
        piece("panel", scene.getRightFlipper()),
        piece("bumper", scene.getBumper(0)),
        piece("bumper", scene.getBumper(1)),
        piece("bumper", scene.getBumper(2)),
        piece("ball", scene.getBall()),
    };
    std::string expected;
    for (const Loaded& l : loaded) {
        if (std::string(l.file) != "gui_bg2") {
            ASSERT_NE(l.piece, nullptr) << l.file;
        }
        const bool isMissing = GetParam().missing && std::string(l.file) == GetParam().missing;
        EXPECT_EQ(l.textureId == 0, isMissing) << l.file;
        expected += "Loading ../data/images/" + std::string(l.file) + ".bmp to textureID " +
                    std::to_string(l.textureId);
    }
    EXPECT_EQ(out, expected);

    // Each piece has a texture of its own.
    for (int i = 0; i < 8; ++i) {
        for (int j = i + 1; j < 8; ++j) {
            if (loaded[i].textureId != 0) {
                EXPECT_NE(loaded[i].textureId, loaded[j].textureId);
            }
        }
    }

    ASSERT_NE(scene.getGoodLuckOverlay(), nullptr);
    ASSERT_NE(scene.getGameOverOverlay(), nullptr);
    EXPECT_EQ(scene.getGoodLuckOverlay()->getAlpha(), 1.0f);
    EXPECT_EQ(scene.getGameOverOverlay()->getAlpha(), 0.0f);

    // Places, widened from single precision.
    auto f = [](float v) { return static_cast<double>(v); };
    const double bumperAt[3][3] = {
        {f(-0.03f), f(0.05f), f(0.02f)}, {f(0.03f), f(0.03f), f(0.02f)}, {f(0.03f), 0, f(0.02f)}};
    for (int i = 0; i < 3; ++i) {
        for (int k = 0; k < 3; ++k) {
            EXPECT_EQ(scene.getBumper(i)->getBodyPosition()[k], bumperAt[i][k]) << i << "," << k;
        }
    }
    dVector3 anchor;
    dJointGetHingeAnchor(scene.getLeftFlipper()->getHinge(), anchor);
    EXPECT_NEAR(anchor[0], -0.08, 1e-7);
    dJointGetHingeAnchor(scene.getRightFlipper()->getHinge(), anchor);
    EXPECT_NEAR(anchor[0], 0.08, 1e-7);
    EXPECT_EQ(scene.getLeftFlipper()->getDrawAngle(), 0.0f);
    EXPECT_EQ(scene.getRightFlipper()->getDrawAngle(), 180.0f);
    EXPECT_EQ(scene.getLeftSideBox()->getBodyPosition()[0], f(-0.08f));
    EXPECT_EQ(scene.getRightSideBox()->getBodyPosition()[0], f(0.08f));
    EXPECT_EQ(scene.getRightSideBox()->getBodyPosition()[1], f(-0.065f));
    EXPECT_EQ(scene.getBall()->getBodyPosition()[1], f(0.05f));
    EXPECT_EQ(world.getBallGeom(), scene.getBall()->getGeom(0));
}

INSTANTIATE_TEST_SUITE_P(Pictures, BuildTableTest,
                         ::testing::Values(BuildCase{"all_present", nullptr},
                                           BuildCase{"no_ball", "ball"},
                                           BuildCase{"no_panel", "panel"}),
                         [](const ::testing::TestParamInfo<BuildCase>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
}  // namespace quorvex
