// The game on the virtual desk filmed through a webcam's lens (--lens): the
// window shows the picture straightened into the game's pinhole, the table
// card's pose is that of the desk, and the table stands on its card.
#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <opencv2/core.hpp>
#include <vector>

#include "cards/marker_list.h"
#include "game_fixture.h"
#include "render/overlay_picture.h"
#include "sources/lens_pictures.h"
#include "sources/marker_renderer.h"
#include "sources/virtual_desk.h"

namespace quorvex::testing {
namespace {

// A webcam's lens, as the bench's lens sets have it.
constexpr double kLensK1 = -0.25;
constexpr double kLensK2 = 0.08;
constexpr int kWidth = 640;
constexpr int kHeight = 480;
// Two pictures' pixels differ when their channels differ by more than this
// in sum (levels); they agree below kSameLevels.
constexpr int kDifferentLevels = 60;
constexpr int kSameLevels = 30;
// Where the cards are moved on the desk (metres, table frame).
constexpr float kCardShiftXM = -0.14f;
constexpr float kCardShiftYM = -0.06f;
// Half the side of the square looked at around the table card's centre (px).
constexpr int kProbeHalf = 30;

int levelsApart(const unsigned char* rgb, const cv::Vec3b& bgr) {
    return std::abs(rgb[0] - bgr[2]) + std::abs(rgb[1] - bgr[1]) + std::abs(rgb[2] - bgr[0]);
}

class LensOnTheDesk : public GameFixture {
  protected:
    void chooseOptions(Options& options) override {
        options.lensK1 = kLensK1;
        options.lensK2 = kLensK2;
    }

    // One pass drawn into the back buffer, not swapped, and read back
    // (bottom row first, as frames are stored).
    std::vector<unsigned char> passReadBack() {
        scene()->setWindow(nullptr);
        passes(1);
        std::vector<unsigned char> rgb(kWidth * kHeight * 3);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadBuffer(GL_BACK);
        glReadPixels(0, 0, kWidth, kHeight, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
        scene()->setWindow(app->getWindow());
        return rgb;
    }
};

TEST_F(LensOnTheDesk, ShowsTheStraightenedPictureWithTheTableOnItsCard) {
    // The cards moved together toward the picture's near left, where the
    // lens bends most: the table card's pose with the lens ignored is
    // degrees off there.
    auto* desk = dynamic_cast<VirtualDesk*>(app->getSource());
    ASSERT_NE(desk, nullptr);
    for (const MarkerFileEntry& card : gameCardEntries()) {
        desk->setCardShift(card.code, kCardShiftXM, kCardShiftYM);
    }
    startGame();
    scene()->overlays().getGoodLuck()->setAlpha(0.0f);  // the picture and table in plain view
    clockSeconds += 2.0;                                // past the start's fade
    passes(12);
    const std::vector<unsigned char> rgb = passReadBack();
    ASSERT_EQ(scene()->getWidth(), kWidth);
    ASSERT_EQ(scene()->getHeight(), kHeight);

    // The frame of that pass as the desk filmed it through the lens, and as
    // a pinhole of the game's focal length would have seen it.
    const cv::Mat raw = app->getSource()->currentFrame().clone();
    ASSERT_EQ(raw.size(), cv::Size(kWidth, kHeight));
    PictureStraightener straightener;
    straightener.setLens(
        LensModel::radial(kWidth, kHeight, CameraModel::kDesignedFocalPx, kLensK1, kLensK2),
        CameraModel::kDesignedFocalPx);
    const cv::Mat straight = straightener.straighten(raw).clone();

    // Where the straightened and the raw picture differ (the cards' edges,
    // moved by the lens), the window shows the straightened one.
    int likeStraight = 0, likeRaw = 0;
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            const cv::Vec3b& s = straight.at<cv::Vec3b>(y, x);
            const cv::Vec3b& r = raw.at<cv::Vec3b>(y, x);
            if (std::abs(s[0] - r[0]) + std::abs(s[1] - r[1]) + std::abs(s[2] - r[2]) <=
                kDifferentLevels) {
                continue;
            }
            const unsigned char* shown = &rgb[3 * (y * kWidth + x)];
            likeStraight += levelsApart(shown, s) < kSameLevels;
            likeRaw += levelsApart(shown, r) < kSameLevels;
        }
    }
    EXPECT_GT(likeStraight, 1000) << "pixels shown as straightened: " << likeStraight;
    EXPECT_GT(likeStraight, 5 * likeRaw) << likeStraight << " straightened, " << likeRaw << " raw";

    // The table card's pose through the lens is the desk's (the lens
    // ignored puts it degrees and centimetres off).
    MarkerPose truth, seen;
    ASSERT_TRUE(desk->cardPose(kTableMarkerCode, truth));
    ASSERT_TRUE(app->getTracker()->getPose(kTableMarkerCode, seen));
    const double dot = std::fabs(seen.q.x * truth.q.x + seen.q.y * truth.q.y +
                                 seen.q.z * truth.q.z + seen.q.w * truth.q.w);
    EXPECT_LT(2.0 * std::acos(std::min(1.0, dot)) * 180.0 / CV_PI, 0.5) << "degrees off";
    EXPECT_NEAR(seen.t.x, truth.t.x, 0.003f);
    EXPECT_NEAR(seen.t.y, truth.t.y, 0.003f);
    EXPECT_NEAR(seen.t.z, truth.t.z, 0.003f);

    // The table stands on its card: around where the pinhole sees the card's
    // centre, most pixels are the table's, not the straightened picture's.
    cv::Point2f centre;
    ASSERT_TRUE(projectToPixel(truth.t, raw.size(), centre, CameraModel()));
    int covered = 0, probed = 0;
    for (int y = static_cast<int>(centre.y) - kProbeHalf; y < centre.y + kProbeHalf; ++y) {
        for (int x = static_cast<int>(centre.x) - kProbeHalf; x < centre.x + kProbeHalf; ++x) {
            ASSERT_TRUE(x >= 0 && x < kWidth && y >= 0 && y < kHeight) << "the card in view";
            covered +=
                levelsApart(&rgb[3 * (y * kWidth + x)], straight.at<cv::Vec3b>(y, x)) > kSameLevels;
            ++probed;
        }
    }
    EXPECT_GT(covered, probed / 2) << "the table over its card at " << centre;
}

}  // namespace
}  // namespace quorvex::testing
